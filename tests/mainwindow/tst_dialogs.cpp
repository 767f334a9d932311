// The dialogs around the main window, driven as an operator would: the link settings (what is
// typed ends in the settings file, and the link reopens on the simulator), the preferences, the
// Help and Tools menus, and the about, release notes and tip windows.

#include "dialogs_rig.h"
#include "fails_fast.h"

// The tests build either a bare context (Ctx) or a whole main window on a simulator
// (MainWindowRig), drive a dialog with QTest clicks and keys, then check the settings store, the
// ServiceLog counters and the questions the prompter recorded.
class TestDialogs : public DialogTest {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before every test function and every data row, so each row starts on fresh
    // settings; otherwise a value stored by one row would be read back by the next and break the
    // "nothing saved" checks.
    void init() { useFreshSettings(); }
    // Dropping the settings after each row leaves no store behind for the next row.
    void cleanup() { dropSettings(); }

    void linkSettingsSerial_data();
    void linkSettingsSerial();
    void linkSettingsRefusesBadEntries_data();
    void linkSettingsRefusesBadEntries();
    void linkSettingsReopensOnSimulator_data();
    void linkSettingsReopensOnSimulator();
    void linkSettingsCancelThenMenuStoresActiveUnit();

    void linkSettingsEthernetStillStoresSerial();

    void preferences_data();
    void preferences();
    void preferencesLeaveTheScalerAlone_data();
    void preferencesLeaveTheScalerAlone();

    void preferencesMenuStopsThePoll();
    void webPage_data();
    void webPage();
    void releaseNotes_data();
    void releaseNotes();
    void tipStoresAtOnce();
    void aboutBox();
    void screenshots();
};

// --- Link settings -------------------------------------------------------------------------------

void TestDialogs::linkSettingsSerial_data() {
    // port and params are the link as it stands when the dialog opens, selected names the buttons
    // the dialog must show checked, and storedPort and storedParams are what OK must write.
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("click"); // an option the operator picks, or a device typed
    QTest::addColumn<QString>("storedPort");
    QTest::addColumn<QString>("storedParams");

    // The dialog opens with ComPort(7) checked; clicking ComPort(10) stores "COM10:", and the
    // parity letter comes back upper case, "n" becoming "N". 57600 checks no baud button.
    QTest::newRow("Com7 selected, Com10 chosen")
        << "COM7:"
        << "57600,n,8,1" << QStringList{"ComPort(7)", "NoParity", "Stop1", "Data8", "opt_ethser(1)"}
        << "ComPort(10)"
        << "COM10:"
        << "57600,N,8,1";
    // Port 12 has no button, so no ComPort button is checked, yet "COM12:" passes through OK
    // unchanged.
    QTest::newRow("port 12 selects none and is kept")
        << "COM12:"
        << "57600,n,8,1" << QStringList{"NoParity", "Stop1", "Data8", "opt_ethser(1)"} << ""
        << "COM12:"
        << "57600,N,8,1";
    // Traced: "e" checks EvenParity, "2" Stop2, "8" Data8 and 115200 baud115; the text is stored
    // back as "115200,E,8,2".
    QTest::newRow("115200,e,8,2") << "COM1:"
                                  << "115200,e,8,2"
                                  << QStringList{"ComPort(1)", "EvenParity", "Stop2",
                                                 "Data8",      "baud115",    "opt_ethser(1)"}
                                  << ""
                                  << "COM1:"
                                  << "115200,E,8,2";
    // A path is typed rather than clicked and is stored as the port exactly as typed; "o,7" checks
    // OddParity and Data7, and 9600 checks baud96.
    QTest::newRow("device path typed")
        << "COM2:"
        << "9600,o,7,1"
        << QStringList{"ComPort(2)", "OddParity", "Stop1", "Data7", "baud96", "opt_ethser(1)"}
        << "/dev/ttyUSB3"
        << "/dev/ttyUSB3"
        << "9600,O,7,1";
    // A stored device path checks no ComPort button and is kept as it was.
    QTest::newRow("stored device path stays")
        << "/dev/ttyACM0"
        << "57600,n,8,1" << QStringList{"NoParity", "Stop1", "Data8", "opt_ethser(1)"} << ""
        << "/dev/ttyACM0"
        << "57600,N,8,1";
    // Without a comma only the port button is checked, and "57600" is stored unchanged after the
    // dialog reports it.
    QTest::newRow("parameters that cannot be split are kept")
        << "COM3:"
        << "57600" << QStringList{"ComPort(3)", "opt_ethser(1)"} << ""
        << "COM3:"
        << "57600";
}

void TestDialogs::linkSettingsSerial() {
    QFETCH(QString, port);
    QFETCH(QString, params);
    QFETCH(QStringList, selected);
    QFETCH(QString, click);
    QFETCH(QString, storedPort);
    QFETCH(QString, storedParams);

    Ctx c;
    // Only the row whose parameters lack a comma gets a question; Yes is queued for it, and the
    // check at the end expects no question the test did not queue.
    if (!params.contains(QLatin1Char(',')))
        c.prompter.answer(PromptAnswer::Yes); // the unsplittable text is reported, then goes on
    // Type 1 is the serial choice: the serial frame shows, the Ethernet frame is hidden, and
    // "Comms Type" is stored as "1".
    c.ctx.state.CurrentLink.CommsType = 1;
    c.ctx.state.CurrentLink.CommsSerPort = port;
    c.ctx.state.CurrentLink.CommsSerParam = params;
    c.ctx.state.CurrentLink.CommsEthAddress = QStringLiteral("192.0.2.7");
    ServiceLog log;
    frm_Commsettings d(c.ctx, log.services());
    d.show();
    // Sorting puts the row's names in alphabetical order before they are compared with
    // checkedNames.
    selected.sort();
    QCOMPARE(checkedNames(&d), selected);
    QVERIFY(d.comFrame()->isVisible());
    QVERIFY(!d.ethernetFrame()->isVisible());

    // A value beginning with '/' is a device path and goes into the device box's editor; any other
    // non-empty value is the object name of a radio button; an empty value presses OK on what was
    // loaded.
    if (click.startsWith(QLatin1Char('/')))
        QTest::keyClicks(d.deviceBox()->lineEdit(), click);
    else if (!click.isEmpty())
        QTest::mouseClick(d.findChild<QRadioButton*>(click), Qt::LeftButton);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("okbutton")), Qt::LeftButton);

    // An accepted result and exactly one openComms call show that the link was reopened once.
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(log.openComms, 1);
    QCOMPARE(stored(kProgram, QStringLiteral("Serial Port")), storedPort);
    QCOMPARE(stored(kProgram, QStringLiteral("Serial Parameters")), storedParams);
    QCOMPARE(stored(kProgram, QStringLiteral("Comms Type")), QStringLiteral("1"));
    // The Ethernet box is stored as it shows, also with the serial type.
    QCOMPARE(stored(kProgram, QStringLiteral("EthernetAddress")), QStringLiteral("192.0.2.7"));
    QVERIFY(c.prompter.unexpected().isEmpty());
}

// Each row picks the link type, the address, port and optional device to type, and the exact text
// of the one message expected.
void TestDialogs::linkSettingsRefusesBadEntries_data() {
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("message");

    // A part above 255, three parts and a host name are all refused with the same message, which
    // quotes what was typed.
    QTest::newRow("part above 255") << false << "192.168.1.256"
                                    << "10001"
                                    << ""
                                    << "\"192.168.1.256\" is not an IP address: type four numbers "
                                       "from 0 to 255 joined by dots, for example 192.168.1.1.";
    QTest::newRow("three parts") << false << "10.0.0"
                                 << "10001"
                                 << ""
                                 << "\"10.0.0\" is not an IP address: type four numbers from 0 to "
                                    "255 joined by dots, for example 192.168.1.1.";
    QTest::newRow("a name") << false << "scaler.local"
                            << "10001"
                            << ""
                            << "\"scaler.local\" is not an IP address: type four numbers from 0 "
                               "to 255 joined by dots, for example 192.168.1.1.";
    // The port must be 1 to 65535; 0 and 65536 lie just outside.
    QTest::newRow("port 0") << false << "192.0.2.1"
                            << "0"
                            << ""
                            << "\"0\" is not a TCP port: type a number from 1 to 65535, for "
                               "example 10001.";
    QTest::newRow("port 65536") << false << "192.0.2.1"
                                << "65536"
                                << ""
                                << "\"65536\" is not a TCP port: type a number from 1 to 65535, "
                                   "for example 10001.";
    // Text with a semicolon and a space is refused as a device, and so is a path that starts
    // outside /dev and climbs back through "..".
    QTest::newRow("not a device") << true << "192.0.2.1"
                                  << "10001"
                                  << "ttyS0; rm x"
                                  << "\"ttyS0; rm x\" is not a serial device: choose Com1 to "
                                     "Com10 or a device path such as /dev/ttyUSB0.";
    QTest::newRow("device outside /dev") << true << "192.0.2.1"
                                         << "10001"
                                         << "/tmp/../dev/ttyS0"
                                         << "\"/tmp/../dev/ttyS0\" is not a serial device: "
                                            "choose Com1 to Com10 or a device path such as "
                                            "/dev/ttyUSB0.";
}

// Ok is queued for the one message box; after it the dialog must still be open, with the link
// unchanged, nothing reopened and nothing written.
void TestDialogs::linkSettingsRefusesBadEntries() {
    QFETCH(bool, serial);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, device);
    QFETCH(QString, message);

    Ctx c;
    c.prompter.answer(PromptAnswer::Ok);
    // The copy taken before any typing lets the check at the end prove that a refused OK wrote
    // none of the boxes into CurrentLink.
    const LinkSettings before = c.ctx.state.CurrentLink;
    ServiceLog log;
    frm_Commsettings d(c.ctx, log.services());
    d.show();
    // Serial rows still type a valid address and port, so the device is their only bad entry.
    QTest::mouseClick(d.optEthSer(serial ? 1 : 0), Qt::LeftButton);
    d.addressBox()->clear();
    QTest::keyClicks(d.addressBox(), address);
    d.portBox()->clear();
    QTest::keyClicks(d.portBox(), port);
    // Ethernet rows leave the device box as it was loaded.
    if (!device.isEmpty())
        QTest::keyClicks(d.deviceBox()->lineEdit(), device);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("okbutton")), Qt::LeftButton);

    // One bad entry per row gives exactly one question, titled with the dialog's name.
    QCOMPARE(c.prompter.asked().size(), size_t(1));
    QCOMPARE(c.prompter.asked()[0].title, QStringLiteral("Communication Settings"));
    QCOMPARE(c.prompter.asked()[0].text, message);
    QVERIFY(d.isVisible());
    QVERIFY(c.ctx.state.CurrentLink == before);
    QCOMPARE(log.openComms, 0);
    // storeWritten being false shows that nothing reached the settings store.
    QVERIFY(!storeWritten());
}

// One row reopens over Ethernet to the simulator on loopback, the other over serial through the
// simulator's pseudo-terminal path.
void TestDialogs::linkSettingsReopensOnSimulator_data() {
    QTest::addColumn<bool>("serial");
    QTest::newRow("Ethernet on loopback") << false;
    QTest::newRow("serial device path (pseudo-terminal)") << true;
}

void TestDialogs::linkSettingsReopensOnSimulator() {
    QFETCH(bool, serial);
    MainWindowRig f;
    // The simulator reports version 170, which the label lbl_softwareversion must show once the
    // link is reopened.
    f.sim.setFirmwareVersion(170);
    QString port;
    if (serial) {
        QVERIFY(f.sim.openPty());
    } else {
        // The listener is asked for no fixed port; the port it reports is what the test types into
        // the port box.
        QVERIFY(f.sim.listenTcp(0));
        port = QString::number(f.sim.tcpPort());
    }
    // Parented to the main window and given its services, OK goes through the window's own reopen,
    // not a ServiceLog counter.
    frm_Commsettings d(f.ctx, f.win->services(), f.win.get());
    d.show();
    if (serial) {
        QTest::mouseClick(d.optEthSer(1), Qt::LeftButton);
        QTest::keyClicks(d.deviceBox()->lineEdit(), f.sim.ptyPath());
    } else {
        QTest::mouseClick(d.optEthSer(0), Qt::LeftButton);
        d.addressBox()->clear();
        QTest::keyClicks(d.addressBox(), QStringLiteral("127.0.0.1"));
        d.portBox()->clear();
        QTest::keyClicks(d.portBox(), port);
    }
    QTest::keyClick(&d, Qt::Key_Return); // OK is the default button

    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(f.ctx.link.IsOpen());
    QVERIFY(f.ctx.state.ScalerOnline);
    // The version read of the reopened link reached this simulator.
    QCOMPARE(f.sim.commands().value(0), QByteArray("F8000D252\r"));
    QCOMPARE(f.c<QLabel>(QStringLiteral("lbl_softwareversion"))->text(), QStringLiteral("170"));
    // What is stored depends on the transport: serial stores type "1" and the pseudo-terminal path
    // as the port; Ethernet stores type "0", the address and the port.
    if (serial) {
        QCOMPARE(stored(kProgram, QStringLiteral("Comms Type")), QStringLiteral("1"));
        QCOMPARE(stored(kProgram, QStringLiteral("Serial Port")), f.sim.ptyPath());
    } else {
        QCOMPARE(stored(kProgram, QStringLiteral("Comms Type")), QStringLiteral("0"));
        QCOMPARE(stored(kProgram, QStringLiteral("EthernetAddress")), QStringLiteral("127.0.0.1"));
        QCOMPARE(stored(kProgram, QStringLiteral("Ethernet Port")), port);
    }
    QVERIFY(f.prompter.unexpected().isEmpty());
}

void TestDialogs::linkSettingsCancelThenMenuStoresActiveUnit() {
    MainWindowRig f;
    QVERIFY(f.connectSim());
    // The active unit's stored link must end with an empty name, so this text shows the store
    // drops CommsName.
    f.ctx.state.CurrentLink.CommsName = QStringLiteral("ignored by the store");
    const LinkSettings before = f.ctx.state.CurrentLink;
    // Data type 134 on channel 0 is set to 77 so it can be found copied into the unit's record.
    f.setValue(134, 0, 77);
    bool checked = false;
    // The check runs while the modal dialog is open; checked proves it ran before trigger
    // returned.
    const auto cancelDialog = failsFast([&] {
        auto* d = qobject_cast<frm_Commsettings*>(QApplication::activeModalWidget());
        QVERIFY(d);
        // The menus are off while the dialog is open; the status timer runs on.
        QVERIFY(!f.win->menuItem(QStringLiteral("mnu_tools"))->isEnabled());
        // A new address is typed before Escape, so cancelling has a change to throw away.
        d->addressBox()->setText(QStringLiteral("192.0.2.99"));
        QTest::keyClick(d, Qt::Key_Escape);
        checked = true;
    });
    // Queued with zero delay before trigger, the check runs from the dialog's modal loop; set
    // after trigger it would run only once the dialog had closed.
    QTimer::singleShot(0, f.win.get(), cancelDialog);
    f.win->menuItem(QStringLiteral("mnu_tools_serialport"))->trigger();
    QVERIFY(checked);

    QVERIFY(f.ctx.state.CurrentLink == before);
    QVERIFY(f.ctx.link.IsOpen());
    // The Tools menu is enabled again once the dialog has gone.
    QVERIFY(f.win->menuItem(QStringLiteral("mnu_tools"))->isEnabled());
    // Cancelled, yet the current link and state went into the active unit and the store.
    const MultiUnitRecord& u = f.ctx.state.MultiUnitArray.at(0);
    QCOMPARE(u.DataValid, VB_TRUE);
    // The record's copy is indexed from data type 128: 134 - 128 = 6.
    QCOMPARE(u.DataTypesCopy[134 - 128].Value[0], 77);
    QCOMPARE(u.Link.CommsName, QString());
    QCOMPARE(stored(QStringLiteral("MultiUnitControl0"), QStringLiteral("CommsEthAddress")),
             QStringLiteral("127.0.0.1"));
    QCOMPARE(stored(QStringLiteral("MultiUnitControl0"), QStringLiteral("CommsType")),
             QStringLiteral("0"));
    QCOMPARE(stored(kProgram, QStringLiteral("Number of Channels")), QStringLiteral("0"));
    QVERIFY(f.prompter.unexpected().isEmpty());
}

// With Ethernet chosen, OK still rebuilds and stores the serial port and parameters.
void TestDialogs::linkSettingsEthernetStillStoresSerial() {
    // A serial link with full parameters is loaded, and the test then switches to Ethernet.
    Ctx c;
    LinkSettings& l = c.ctx.state.CurrentLink;
    l.CommsType = 1;
    l.CommsSerPort = QStringLiteral("COM7:");
    l.CommsSerParam = QStringLiteral("115200,e,8,2");
    l.CommsEthAddress = QStringLiteral("192.0.2.7");
    l.CommsEthPort = QStringLiteral("4001");
    ServiceLog log;
    frm_Commsettings d(c.ctx, log.services());
    d.show();
    // ComPort(10) is picked while the serial frame shows; after the switch to Ethernet that pick
    // still reaches the store.
    QTest::mouseClick(d.findChild<QRadioButton*>(QStringLiteral("ComPort(10)")), Qt::LeftButton);
    QTest::mouseClick(d.optEthSer(0), Qt::LeftButton);
    QVERIFY(d.ethernetFrame()->isVisible());
    QVERIFY(!d.comFrame()->isVisible());
    d.addressBox()->clear();
    QTest::keyClicks(d.addressBox(), QStringLiteral("192.0.2.8"));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("okbutton")), Qt::LeftButton);

    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(log.openComms, 1);
    QCOMPARE(stored(kProgram, QStringLiteral("Comms Type")), QStringLiteral("0"));
    QCOMPARE(stored(kProgram, QStringLiteral("EthernetAddress")), QStringLiteral("192.0.2.8"));
    // The port keeps the loaded "4001" because only the address was retyped.
    QCOMPARE(stored(kProgram, QStringLiteral("Ethernet Port")), QStringLiteral("4001"));
    QCOMPARE(stored(kProgram, QStringLiteral("Serial Port")), QStringLiteral("COM10:"));
    QCOMPARE(stored(kProgram, QStringLiteral("Serial Parameters")), QStringLiteral("115200,E,8,2"));
    QVERIFY(c.prompter.unexpected().isEmpty());
}

// --- Preferences ---------------------------------------------------------------------------------

void TestDialogs::preferences_data() {
    QTest::addColumn<QStringList>("click"); // boxes the operator changes
    QTest::addColumn<int>("answer");        // 0 no question, else the button pressed
    QTest::addColumn<QString>("savedSync"); // "" = nothing saved
    QTest::addColumn<QString>("savedAudio");
    QTest::addColumn<QString>("savedSdi");
    // rebuilds counts both the initMain and the setControls calls; open is whether the dialog is
    // still shown after OK; ended is whether the program was asked to end, with the database then
    // closed once.
    QTest::addColumn<int>("rebuilds");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("ended");

    // Without a change nothing is saved, so all three keys read "".
    QTest::newRow("no change") << QStringList{} << 0 << ""
                               << ""
                               << "" << 0 << false << false;
    // A saved change writes all three keys, the untouched ones as "False"; sync alone needs no
    // rebuild.
    QTest::newRow("sync only") << QStringList{"chk_preset_sync"} << 0 << "True"
                               << "False"
                               << "False" << 0 << false << false;
    // Audio alone rebuilds the main window once and asks nothing.
    QTest::newRow("audio only") << QStringList{"chk_audio"} << 0 << "False"
                                << "True"
                                << "False" << 1 << false << false;
    // SDI brings the restart question; after No the audio change is still saved and rebuilt, SDI
    // is not saved, and the dialog stays open.
    QTest::newRow("SDI and audio, No")
        << QStringList{"chk_sdi", "chk_audio"} << int(PromptAnswer::No) << "False"
        << "True"
        << "False" << 1 << true << false;
    // After Yes SDI is stored as "True" with no rebuild, and the program is asked to end.
    QTest::newRow("SDI, Yes") << QStringList{"chk_sdi"} << int(PromptAnswer::Yes) << "False"
                              << "False"
                              << "True" << 0 << false << true;
}

void TestDialogs::preferences() {
    QFETCH(QStringList, click);
    QFETCH(int, answer);
    QFETCH(QString, savedSync);
    QFETCH(QString, savedAudio);
    QFETCH(QString, savedSdi);
    QFETCH(int, rebuilds);
    QFETCH(bool, open);
    QFETCH(bool, ended);

    Ctx c;
    // The row keeps the answer as an int; 0 queues nothing, so any question in those rows would be
    // unexpected.
    if (answer)
        c.prompter.answer(PromptAnswer(answer));
    ServiceLog log;
    frm_preferences d(c.ctx, log.services());
    d.show();
    for (const QString& name : click)
        QTest::mouseClick(d.findChild<QCheckBox*>(name), Qt::LeftButton);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmd_ok")), Qt::LeftButton);

    QCOMPARE(stored(kProgram, QStringLiteral("AutoSyncPS")), savedSync);
    QCOMPARE(stored(kProgram, QStringLiteral("ShowAudio")), savedAudio);
    QCOMPARE(stored(kProgram, QStringLiteral("ShowSDI")), savedSdi);
    QCOMPARE(log.initMain, rebuilds);
    QCOMPARE(log.setControls, rebuilds);
    QCOMPARE(d.isVisible(), open);
    QCOMPARE(c.terminator.requested(), ended);
    // The database is closed once exactly when the program is asked to end.
    QCOMPARE(log.closeDb, ended ? 1 : 0);
    if (answer) {
        const PromptRequest& q = c.prompter.asked().at(0);
        QCOMPARE(q.title, QStringLiteral("Preferences"));
        QCOMPARE(q.buttons, PromptButtons::YesNo);
        QCOMPARE(q.text,
                 QStringLiteral("These changes will require a restart of the application.\n"
                                "The application will automatically close but will have to "
                                "be restarted manually\n\nAre you sure you wish to do this ?"));
    }
    if (open) // No: the SDI box goes back to the stored setting
        QVERIFY(!d.sdiBox()->isChecked());
    QVERIFY(c.prompter.unexpected().isEmpty());

    // Enter presses Cancel: nothing changes.
    Ctx e;
    // A second Ctx keeps this check apart from the first dialog; audioBox is clicked so that
    // Cancel has a change to discard.
    frm_preferences p(e.ctx, log.services());
    p.show();
    QTest::mouseClick(p.audioBox(), Qt::LeftButton);
    QTest::keyClick(&p, Qt::Key_Return);
    QCOMPARE(p.result(), int(QDialog::Rejected));
    QVERIFY(!e.ctx.state.Settings.ShowAudio);
}

// Switching the audio options on or off rebuilds the window's lists and shows the table again:
// that redraws the window only. Nothing goes on the wire, so a value changed on the unit since
// the last read stays as the unit has it, and the scaler is on-line again afterwards.
void TestDialogs::preferencesLeaveTheScalerAlone_data() {
    QTest::addColumn<bool>("audioBefore");
    // The two rows turn audio on and off, so both the enabled and the disabled audio frame are
    // checked.
    QTest::newRow("audio options ticked") << false;
    QTest::newRow("audio options cleared") << true;
}

void TestDialogs::preferencesLeaveTheScalerAlone() {
    QFETCH(bool, audioBefore);
    MainWindowRig f;
    QVERIFY(f.connectSim());
    // The window is rebuilt on the chosen audio setting before the test begins, so the dialog's
    // click really flips it.
    f.ctx.state.Settings.ShowAudio = audioBefore;
    f.win->Main_InitFrm_main();
    f.bindQuietly();
    // The panel last read brightness 40 and preview 2; the unit has been set to 55 since.
    f.setValue(134, 0, 40);
    // Preview 2 on data type 165 is checked later in cbo_set_preview(0).
    f.setValue(165, 0, 2);
    // The unit's own value differs from the panel's, so any read or write on the wire would show
    // in the panel, the simulator or both.
    f.sim.setValue(134, 0, 55);
    // Emptying the simulator's record of commands lets the check below see only what came from the
    // dialog.
    f.sim.clearCommands();
    QList<QByteArray> wire;
    // Every frame the link sends is captured, so an empty list shows nothing went out.
    QObject::connect(&f.ctx.link, &ScalerLink::sent,
                     [&wire](const QByteArray& b) { wire.append(b); });

    frm_preferences d(f.ctx, f.win->services(), f.win.get());
    d.show();
    QTest::mouseClick(d.audioBox(), Qt::LeftButton);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmd_ok")), Qt::LeftButton);

    QCOMPARE(wire, QList<QByteArray>());
    QCOMPARE(f.sim.commands(), QList<QByteArray>());
    QCOMPARE(f.sim.value(134, 0), 55);
    QVERIFY(f.ctx.state.ScalerOnline);
    QCOMPARE(f.ctx.state.Settings.ShowAudio, !audioBefore);
    QCOMPARE(stored(kProgram, QStringLiteral("ShowAudio")),
             audioBefore ? QStringLiteral("False") : QStringLiteral("True"));
    // The window was rebuilt and shows the table.
    QCOMPARE(f.c<QGroupBox>(QStringLiteral("fra_audio(0)"))->testAttribute(Qt::WA_Disabled),
             audioBefore);
    // The slider and combo show the values last read, 40 and 2, not the unit's 55.
    QCOMPARE(f.c<zetSlider>(QStringLiteral("slide_zoom(0)"))->Value(), 40);
    QCOMPARE(f.c<QComboBox>(QStringLiteral("cbo_set_preview(0)"))->currentIndex(), 2);
    QVERIFY(!d.isVisible());
    QVERIFY2(f.prompter.unexpected().isEmpty(), qPrintable(f.prompter.unexpected().join("; ")));
}

// --- Help and Tools menus ------------------------------------------------------------------------

void TestDialogs::preferencesMenuStopsThePoll() {
    MainWindowRig f;
    // The poll timer is started by hand so the test can see it stop and start again.
    f.win->tmr_readvariablesettings()->start();
    // The poll stops while the window is open and starts again when it closes.
    bool checked = false;
    // The check runs inside the preferences window and closes it with cmd_cancel.
    const auto cancelWindow = failsFast([&] {
        auto* p = f.win->findChild<frm_preferences*>();
        QVERIFY(p);
        QVERIFY(!f.win->tmr_readvariablesettings()->isActive());
        QVERIFY(!f.win->menuItem(QStringLiteral("mnu_help"))->isEnabled());
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("cmd_cancel")), Qt::LeftButton);
        checked = true;
    });
    QTimer::singleShot(0, f.win.get(), cancelWindow);
    f.win->menuItem(QStringLiteral("mnu_tools_prefrences"))->trigger();
    QVERIFY(checked);
    QVERIFY(f.win->tmr_readvariablesettings()->isActive());
    // Once closed, the form is no longer counted as loaded.
    QVERIFY(!f.ctx.forms.IsFormLoaded(QStringLiteral("frm_preferences")));
    QVERIFY2(f.prompter.unexpected().isEmpty(), qPrintable(f.prompter.unexpected().join("; ")));
}

// Only the https address is opened; a file address and a bare path bring a message instead.
void TestDialogs::webPage_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://www.ombra2.example/support" << true;
    QTest::newRow("a local program") << "file:///usr/bin/xterm" << false;
    QTest::newRow("no scheme") << "/usr/bin/xterm" << false;
}

void TestDialogs::webPage() {
    QFETCH(QString, address);
    QFETCH(bool, opened);
    MainWindowRig f;
    f.ctx.state.Settings.WebAddress = address;
    // Opened rows queue an accepted open-URL request; the others queue Ok for the message box.
    if (opened)
        f.prompter.answerOpenUrl(true);
    else
        f.prompter.answer(PromptAnswer::Ok);
    f.win->menuItem(QStringLiteral("mnu_help_larkweb"))->trigger();
    // Either way exactly one request is made.
    QCOMPARE(f.prompter.asked().size(), size_t(1));
    const PromptRequest& r = f.prompter.asked()[0];
    if (opened) {
        QCOMPARE(r.kind, PromptKind::OpenUrl);
        QCOMPARE(r.text, address);
    } else {
        QCOMPARE(r.kind, PromptKind::Message);
        QCOMPARE(r.title, QStringLiteral("ExecuteLink"));
    }
    QVERIFY(f.prompter.unexpected().isEmpty());
}

// --- About, release notes, tip -------------------------------------------------------------------

void TestDialogs::releaseNotes_data() {
    QTest::addColumn<QByteArray>("file"); // "-" = no file
    QTest::addColumn<QString>("shown");
    // Each item is shown after a CRLF, the space after the comma is dropped, and the final line
    // end adds nothing.
    QTest::newRow("items split at commas") << QByteArray("a, b\r\n") << "\r\na\r\nb";
    QTest::newRow("quoted item keeps its comma") << QByteArray("\"x, y\"\r\n") << "\r\nx, y";
    // Traced: the quoted first line stays whole, leading spaces and the space before a comma go,
    // "second, too" keeps its comma, and an unterminated last line is still shown.
    QTest::newRow("lines, quotes and blanks")
        << QByteArray("\"Version 1.0.0\"\n  first,\"second, too\" ,third\nlast")
        << "\r\nVersion 1.0.0\r\nfirst\r\nsecond, too\r\nthird\r\nlast";
    // An empty file and a missing file both show an empty text.
    QTest::newRow("empty file") << QByteArray("") << "";
    QTest::newRow("no file") << QByteArray("-") << "";
}

void TestDialogs::releaseNotes() {
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    Ctx c;
    QTemporaryDir dir;
    // ProgramFolder ends with '/' so that release.txt sits directly in the temporary folder, which
    // goes away after the test.
    c.ctx.state.ProgramFolder = dir.path() + QLatin1Char('/');
    if (file != "-") {
        QFile f(dir.filePath(QStringLiteral("release.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    // The window has no parent; the QPointer becomes null once it deletes itself, and QTRY_VERIFY
    // waits for that after the double-click.
    auto* notes = new frm_notes(c.ctx);
    QPointer<frm_notes> guard(notes);
    notes->show();
    QCOMPARE(notes->shownText(), shown);
    // A double-click in the text closes the window.
    QTest::mouseDClick(notes->text()->viewport(), Qt::LeftButton);
    QTRY_VERIFY(!guard);
}

// The tip stores NagScreen at each toggle of its box, "1" then "0", and closing with Escape leaves
// the value as it was.
void TestDialogs::tipStoresAtOnce() {
    Ctx c;
    auto* tip = new frm_Tip(c.ctx);
    QPointer<frm_Tip> guard(tip);
    tip->show();
    // The expected text includes the double spaces exactly as the form shows them.
    QVERIFY(tip->text()->toPlainText().startsWith(
        "In order for the scaler and this utility to be synchronised you must perform one of the "
        "following  actions :"));
    QVERIFY(tip->text()->toPlainText().contains(
        "2. Use the LOAD button to load a previously saved setup into the control    panel.  Then "
        "use the PROGRAM button to update the scaler with these settings."));
    QTest::mouseClick(tip->dontShowBox(), Qt::LeftButton);
    QCOMPARE(stored(kProgram, QStringLiteral("NagScreen")), QStringLiteral("1"));
    QTest::mouseClick(tip->dontShowBox(), Qt::LeftButton);
    QCOMPARE(stored(kProgram, QStringLiteral("NagScreen")), QStringLiteral("0"));
    QTest::keyClick(tip, Qt::Key_Escape);
    QTRY_VERIFY(!guard);
    QCOMPARE(stored(kProgram, QStringLiteral("NagScreen")), QStringLiteral("0"));
}

// The About box is modal; the queued check reads its title and version, then closes it with
// Return.
void TestDialogs::aboutBox() {
    MainWindowRig f;
    QString title, version;
    const auto closeBox = failsFast([&] {
        auto* a = qobject_cast<frm_About*>(QApplication::activeModalWidget());
        QVERIFY(a);
        title = a->windowTitle();
        version = a->versionLabel()->text();
        QTest::keyClick(a, Qt::Key_Return);
    });
    // Queued before trigger for the same reason as the link-settings cancel test: it must run from
    // the box's modal loop.
    QTimer::singleShot(0, f.win.get(), closeBox);
    f.win->menuItem(QStringLiteral("mnu_about"))->trigger();
    QCOMPARE(title, QStringLiteral("About Q5 Control Panel"));
    QCOMPARE(version, QStringLiteral("Version 1.0.0"));
    // After closing, frm_About is no longer counted as loaded.
    QVERIFY(!f.ctx.forms.IsFormLoaded(QStringLiteral("frm_About")));
}

void TestDialogs::screenshots() {
    // Pictures are made only when Q5_TEST_OUTPUT names a folder; otherwise the test is skipped.
    if (qEnvironmentVariableIsEmpty("Q5_TEST_OUTPUT"))
        QSKIP("set Q5_TEST_OUTPUT to a folder to keep pictures of the dialogs");
    MainWindowRig f;
    f.ctx.state.CurrentLink.CommsSerPort = QStringLiteral("COM3:");
    {
        // Empty services are given because the dialogs are only shown and pictured, never
        // confirmed; each block destroys its dialog on leaving.
        frm_Commsettings d(f.ctx, {});
        d.show();
        saveShot(&d, QStringLiteral("link-settings-serial"));
        d.optEthSer(0)->click();
        saveShot(&d, QStringLiteral("link-settings-ethernet"));
    }
    {
        frm_preferences d(f.ctx, {});
        d.show();
        saveShot(&d, QStringLiteral("preferences"));
    }
    {
        // Two enabled units with names, the second on Ethernet, give the switch window rows to
        // draw.
        f.ctx.state.MultiUnitArray.resize(2);
        f.ctx.state.MultiUnitArray[0].Enabled = VB_TRUE;
        f.ctx.state.MultiUnitArray[0].Link.CommsName = QStringLiteral("Studio A");
        f.ctx.state.MultiUnitArray[1].Enabled = VB_TRUE;
        f.ctx.state.MultiUnitArray[1].Link.CommsType = 0;
        f.ctx.state.MultiUnitArray[1].Link.CommsEthAddress = QStringLiteral("192.0.2.20");
        f.ctx.state.MultiUnitArray[1].Link.CommsName = QStringLiteral("Studio B");
        frm_multiunit_switch w(f.ctx, {});
        w.show();
        saveShot(&w, QStringLiteral("multi-unit"));
    }
    // These windows are made with new and closed after their picture.
    auto* about = new frm_About(f.ctx);
    about->show();
    saveShot(about, QStringLiteral("about"));
    about->close();
    auto* notes = new frm_notes(f.ctx);
    notes->show();
    saveShot(notes, QStringLiteral("release-notes"));
    notes->close();
    auto* tip = new frm_Tip(f.ctx);
    tip->show();
    saveShot(tip, QStringLiteral("tip"));
    tip->close();
}

// QTEST_MAIN makes the QApplication and runs every slot; the moc include supplies the Q_OBJECT
// code.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
