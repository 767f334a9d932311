// The "System" and "Settings" page commands against the simulator: Store's frame, Reset through
// the boot loader, the settings listing for a known table, Refresh and the report options under
// the hourglass, and printing the report into a PDF file read back with pdftotext.
#include "frm_programme.h"
#include "install_setups.h"
#include "install_transfers.h"
#include "line_printer.h"
#include "main_window_rig.h"
#include "outside_tool.h"
#include "qt_prompter.h"
#include "settings_view.h"
#include "sim_block_frames.h"
#include "sim_bootloader.h"
#include "test_records.h"
#include "window_services.h"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSemaphore>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>
#include <vector>

namespace {

// Every expected all-settings listing is this heading followed by the lines of the listed data
// types.
const QString kAllHeading =
    QStringLiteral("These are the setting last read from the scaler using the load command\r\n");

// A main window rig with the simulator's block frames and boot loader attached, recording in wire
// every frame sent on the scaler link, so a test can check what the link sent as well as what the
// simulator received.
struct Rig : MainWindowRig {
    q5sim::BlockFrames blocks{sim};
    // boot takes the address of blocks, which is declared above it and so is built first.
    q5sim::BootLoader boot{sim, &blocks};
    QList<QByteArray> wire;

    Rig() {
        // The window is shown so its widgets get laid-out sizes, which the print test measures.
        win->show();
        // Each frame the link emits through sent is appended in the order sent.
        QObject::connect(&ctx.link, &ScalerLink::sent,
                         [this](const QByteArray& b) { wire.append(b); });
    }
    void click(const QString& name) { QTest::mouseClick(c<QAbstractButton>(name), Qt::LeftButton); }
    QPlainTextEdit* box() { return c<QPlainTextEdit>(QStringLiteral("txt_settings")); }
    QAbstractButton* option(int i) {
        return c<QAbstractButton>(QStringLiteral("opt_settings_toshow(%1)").arg(i));
    }
    // Counts prompts titled Application problem, as raised for a data type the database does not
    // name.
    int reports() const {
        int n = 0;
        for (const PromptRequest& r : prompter.asked())
            n += r.title == QStringLiteral("Application problem");
        return n;
    }
    // Only the named data types are listed by the all-settings listing.
    void listOnly(std::initializer_list<int> dataTypes) {
        // Every record is first marked NotBulk and then only the named ones are cleared, so the
        // listing holds just those types whatever the built-in table holds.
        for (DataTypeRecord& r : ctx.state.DataTypeTable)
            r.NotBulk = VB_TRUE;
        for (int dt : dataTypes)
            ctx.state.dt(dt).NotBulk = VB_FALSE;
    }
    QString listing(int showAll) {
        // With false the rig's named connection is fetched without being opened again.
        QSqlDatabase db = QSqlDatabase::database(dbName, false);
        // A showAll of 0 gives the preset listing; any other value gives all settings.
        return settingsListing(ctx, db, showAll);
    }
    void sql(const QString& statement) {
        QSqlQuery q(QSqlDatabase::database(dbName, false));
        // A failing statement fails the test with the statement as its message.
        QVERIFY2(q.exec(statement), qPrintable(statement));
    }
};

// The text of a PDF file as pdftotext gives it, one entry a line, pages separated by "\f".
QString pdfText(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QProcess p;
    // -layout keeps the page layout, and "-" sends the text to standard output instead of a file.
    p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A missing tool, a run longer than 20 seconds or a failing exit returns this fixed text, so
    // the comparisons fail and show it.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// For its life the print system's client (CUPS) finds its server at a socket of the test's own,
// where a server on a thread of its own takes each connection, counts it and closes it unanswered,
// so that no printer is known; no printer is named by the environment either. What was set before
// comes back after.
class NoPrintServer : public QThread {
public:
    NoPrintServer() {
        // Each variable's earlier value, or its absence, is saved at the same index as in kNames
        // before it is removed.
        for (const char* name : kNames) {
            m_saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                              : std::nullopt);
            qunsetenv(name);
        }
        start();
        // Blocks until run has tried to listen, so the socket exists before the client is pointed
        // at it; CUPS_SERVER is set even when listening failed, which callers check with
        // listening().
        m_ready.acquire();
        qputenv("CUPS_SERVER", QFile::encodeName(m_socket));
    }
    ~NoPrintServer() override {
        // quit stops the thread's event loop and wait joins it before the environment is put back;
        // if listen failed, run has already returned.
        quit();
        wait();
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (m_saved[i])
                qputenv(kNames[i], *m_saved[i]);
            else
                qunsetenv(kNames[i]);
        }
    }
    NoPrintServer(const NoPrintServer&) = delete;
    NoPrintServer& operator=(const NoPrintServer&) = delete;

    bool listening() const { return m_listening; }
    // The connections the print system's client made so far.
    int asked() const { return m_asked; }

private:
    void run() override {
        QLocalServer server;
        // The server is created on this thread, so its connection signal is handled by the event
        // loop that exec runs here until quit.
        QObject::connect(&server, &QLocalServer::newConnection, [this, &server] {
            while (QLocalSocket* c = server.nextPendingConnection()) {
                ++m_asked;
                // Each connection is dropped at once without an answer, so the client learns of no
                // printer.
                c->abort();
                c->deleteLater();
            }
        });
        m_listening = server.listen(m_socket);
        // Released whether or not listen succeeded, so the constructor never waits forever.
        m_ready.release();
        if (m_listening)
            exec();
    }

    static constexpr const char* kNames[] = {"CUPS_SERVER", "PRINTER", "LPDEST"};
    // Declared before m_socket, whose path it supplies, because members are initialised in
    // declaration order.
    QTemporaryDir m_dir;
    const QString m_socket = m_dir.filePath(QStringLiteral("cups.sock"));
    std::vector<std::optional<QByteArray>> m_saved;
    QSemaphore m_ready;
    // Atomic because the server thread writes these while the test thread reads them.
    std::atomic<bool> m_listening{false};
    std::atomic<int> m_asked{0};
};

// Whether the print module (libq5print.so) is loaded in this process.
bool printModuleLoaded() {
    // /proc/self/maps lists the files mapped into this process, so a loaded shared library shows
    // up by its path; if the file cannot be opened the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libq5print.so");
}

} // namespace

class TestSystemSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageControls_data();
    void pageControls();
    void storeSendsOneWrite();
    void reset_data();
    void reset();
    void presetListing();
    void presetListingClampsCount();
    void allSettingsListing_data();
    void allSettingsListing();
    void builtInTableListsWithoutReports();
    void refreshAndOptions_data();
    void refreshAndOptions();
    void readingPresetsShowsThem();
    void print_data();
    void print();
    void noPrinterSaysSoAndPrintsNothing();
};

void TestSystemSettings::pageControls_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("Store") << "cmd_scalerstore"
                           << "&Store "
                           << "Store the current scaler setting to be power on defaults";
    QTest::newRow("Reset") << "cmd_scaler_reset"
                           << "&Reset"
                           << "Reset the scaler";
    QTest::newRow("Refresh") << "CMD_SETTINGS_REFRESH"
                             << "&Refresh"
                             << "Refresh the settings to reflect any recent changes";
    QTest::newRow("Print") << "cmd_settings_print"
                           << "&Print"
                           << "Send the current settings to the default printer";
    QTest::newRow("report box") << "txt_settings" << QString()
                                << "Settings for the scaler correct to last Load or Refresh";
}

void TestSystemSettings::pageControls() {
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(QString, toolTip);
    Rig r;
    QWidget* w = r.c<QWidget>(control);
    // The report box has no caption, so only buttons have their text compared.
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        QCOMPARE(b->text(), caption);
    QCOMPARE(w->toolTip(), toolTip);
}

void TestSystemSettings::storeSendsOneWrite() {
    Rig r;
    QVERIFY(r.connectSim());
    // Traffic from connecting is cleared so only Store's frame is compared.
    r.sim.clearCommands();
    const QString before = r.box()->toPlainText();
    r.click(QStringLiteral("cmd_scalerstore"));
    QCOMPARE(r.sim.commands(), (QList<QByteArray>{"F0000C8000001C9\r"}));
    QCOMPARE(r.box()->toPlainText(), before);
    QVERIFY(r.prompter.asked().empty());
}

void TestSystemSettings::reset_data() {
    QTest::addColumn<QByteArray>("unitSends");
    QTest::addColumn<QString>("status");
    QTest::newRow("unit identifies") << QByteArray("boot id=Q5SC\r") << "Q5SC";
    QTest::newRow("unit silent") << QByteArray()
                                 << "Failure, Please power cycle unit and try again";
}

void TestSystemSettings::reset() {
    QFETCH(QByteArray, unitSends);
    QFETCH(QString, status);
    Rig r;
    // The transfers install supplies the firmware window where Reset's outcome is shown.
    TransfersInstall* transfers = installTransfers(*r.win, r.ctx);
    r.ctx.link.timings().firmware.identListenMs = 400;
    QVERIFY(r.connectSim());
    r.boot.setIdentification(unitSends);
    // Answering without delay means the 400 ms bound comes from the listen window, not from the
    // unit.
    r.boot.setIdentificationDelayMs(0);
    QElapsedTimer clock;
    clock.start();
    r.click(QStringLiteral("cmd_scaler_reset"));
    // The handler returns only after the whole listen.
    QVERIFY(clock.elapsed() >= 400);
    // Exactly one frame goes out on the link, and the boot loader sees one restart.
    QCOMPARE(r.wire, QList<QByteArray>{QByteArray("\x53\x06\x04\x01\x55\xAA\x55\xB2", 8)});
    QCOMPARE(r.boot.restarts(), 1);
    // Nothing on the main window: the outcome waits in the hidden firmware window.
    QVERIFY(r.prompter.asked().empty());
    frm_programme* fw = transfers->loadedProgrammeWindow();
    QVERIFY(fw);
    QVERIFY(!fw->isVisible());
    // A unit that identifies itself gives its name as the status; a silent one gives the
    // power-cycle message.
    QCOMPARE(fw->lbl_firmware->text(), status);
}

void TestSystemSettings::presetListing() {
    Rig r;
    // Slot 0 is listed as Preset 1. The entry for 128 gives no line; a value with an option name
    // shows that name plus an extra CR, and a plain number does not.
    r.ctx.state.PresetArray[0] = preset({{203, 1}, {128, 5}, {134, 250}, {138, -3}});
    // Slot 2, holding one zero entry, prints its heading with no lines, unlike the empty slots
    // that print No Preset.
    r.ctx.state.PresetArray[2] = preset({{0, 0}});
    QCOMPARE(r.listing(0), QStringLiteral("These are the preset values\r\n"
                                          "Settings for Preset :1\r\n"
                                          "\tBuzzer\r\tOn\r\r\n"
                                          "\tZoom\r\t250\r\n"
                                          "\tVideo Standard\r\t-3\r\n"
                                          "\r\n"
                                          "Settings for Preset :2\r\nNo Preset\r\n\r\n"
                                          "Settings for Preset :3\r\n\r\n"
                                          "Settings for Preset :4\r\nNo Preset\r\n\r\n"
                                          "Settings for Preset :5\r\nNo Preset\r\n\r\n"));
    QCOMPARE(r.reports(), 0);
}

void TestSystemSettings::presetListingClampsCount() {
    Rig r;
    PresetRecord& p = r.ctx.state.PresetArray[1];
    p.DataType.fill(134);
    // Though Count says 30000, the listing stops at 101 entries, all of them Zoom because every
    // slot holds 134, and no report is raised.
    p.Count = 30000;
    QCOMPARE(r.listing(0).count(QStringLiteral("\tZoom\r")), 101);
    QCOMPARE(r.reports(), 0);
}

void TestSystemSettings::allSettingsListing_data() {
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("scalerType");
    QTest::addColumn<QList<int>>("values"); // channels 0..10
    QTest::addColumn<QString>("lines");     // after the heading

    // Values are given for channels 0 to 10; Phase lists only the three RGB channels, so the other
    // eight values do not appear.
    QTest::newRow("RGB inputs: RGB1 to RGB3")
        << 145 << 1 << QList<int>{5, -3, 7, 1, 1, 1, 1, 1, 1, 1, 1}
        << "\r\nPhase\r\t Channel:RGB1\t\t5"
           "\r\nPhase\r\t Channel:RGB2\t\t-3"
           "\r\nPhase\r\t Channel:RGB3\t\t7";
    // Video Standard lists channels 3 to 10; a value with an option name shows that name plus CR,
    // and 9, which has none, shows as a number.
    QTest::newRow("video inputs: CV1 to LOGO")
        << 138 << 1 << QList<int>{1, 1, 1, 1, 2, 3, 0, 4, 5, 6, 9}
        << "\r\nVideo Standard\r\t Channel:CV1\t\tPAL\r"
           "\r\nVideo Standard\r\t Channel:CV2\t\tNTSC\r"
           "\r\nVideo Standard\r\t Channel:CV3\t\tSECAM\r"
           "\r\nVideo Standard\r\t Channel:SV1\t\tAuto\r"
           "\r\nVideo Standard\r\t Channel:SV2\t\tPAL-M\r"
           "\r\nVideo Standard\r\t Channel:SV3\t\tPAL-N\r"
           "\r\nVideo Standard\r\t Channel:SDI\t\tNTSC 4.43\r"
           "\r\nVideo Standard\r\t Channel:LOGO\t\t9";
    // With scaler type 2 the SDI standard lists only channel 9, and value 5 has a name; with type
    // 1 the same value shows as a number.
    QTest::newRow("SDI input on an SDI scaler")
        << 240 << 2 << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 1}
        << "\r\nSDI Video Standard\r\t Channel:SDI\t\t1080i50\r";
    QTest::newRow("SDI option unknown to the scaler type")
        << 240 << 1 << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 1}
        << "\r\nSDI Video Standard\r\t Channel:SDI\t\t5";
    // A type listed on every channel shows all eleven values as numbers, negatives included.
    QTest::newRow("no range: RGB1 to LOGO")
        << 182 << 1 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, -9, 10}
        << "\r\nH Shift\r\t Channel:RGB1\t\t0"
           "\r\nH Shift\r\t Channel:RGB2\t\t1"
           "\r\nH Shift\r\t Channel:RGB3\t\t2"
           "\r\nH Shift\r\t Channel:CV1\t\t3"
           "\r\nH Shift\r\t Channel:CV2\t\t4"
           "\r\nH Shift\r\t Channel:CV3\t\t5"
           "\r\nH Shift\r\t Channel:SV1\t\t6"
           "\r\nH Shift\r\t Channel:SV2\t\t7"
           "\r\nH Shift\r\t Channel:SV3\t\t8"
           "\r\nH Shift\r\t Channel:SDI\t\t-9"
           "\r\nH Shift\r\t Channel:LOGO\t\t10";
    // A function number is shown as read: 65545 is no function 9; an SDI function on a scaler
    // without SDI and a number without a function show as numbers; channel 10 is no button.
    QTest::newRow("buttons 1 to 10")
        << 170 << 1 << QList<int>{0, 65545, 24, 10, 14, 15, 19, 22, 23, -1, 3}
        << "\r\nButton Option\r\t Button:1\t\t\tSelect RGB1\r"
           "\r\nButton Option\r\t Button:2\t\t\t65545"
           "\r\nButton Option\r\t Button:3\t\t\t24"
           "\r\nButton Option\r\t Button:4\t\t\tZoom In\r"
           "\r\nButton Option\r\t Button:5\t\t\tFreeze\r"
           "\r\nButton Option\r\t Button:6\t\t\tRecall Preset 1\r"
           "\r\nButton Option\r\t Button:7\t\t\tRecall Preset 5\r"
           "\r\nButton Option\r\t Button:8\t\t\tPreview Follow\r"
           "\r\nButton Option\r\t Button:9\t\t\tFilm Mode\r"
           "\r\nButton Option\r\t Button:10\t\t\t-1";
    // A single-value type lists channel 0 only, with four tabs and no channel label.
    QTest::newRow("one value") << 203 << 1 << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
                               << "\r\nBuzzer\r\t\t\t\tOn\r";
    QTest::newRow("scaler type without options")
        << 203 << 4 << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << "\r\nBuzzer\r\t\t\t\t1";
    // 65537 is no scaler type 1.
    QTest::newRow("scaler type above 16 bits")
        << 203 << 65537 << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << "\r\nBuzzer\r\t\t\t\t1";
}

void TestSystemSettings::allSettingsListing() {
    QFETCH(int, dataType);
    QFETCH(int, scalerType);
    QFETCH(QList<int>, values);
    QFETCH(QString, lines);
    Rig r;
    r.listOnly({dataType});
    // The scaler type is set on channel 0 of its data type and decides which option names apply.
    r.setValue(DT_SCALER_TYPE, 0, scalerType);
    for (int c = 0; c < values.size(); ++c)
        r.setValue(dataType, c, values.at(c));
    QCOMPARE(r.listing(1), kAllHeading + lines);
    // Any value other than 0 lists every setting.
    QCOMPARE(r.listing(5), kAllHeading + lines);
    QCOMPARE(r.reports(), 0);
}

// Every data type of the built-in table is named by the database; the command-only data type
// 200 ("Save") is not listed.
void TestSystemSettings::builtInTableListsWithoutReports() {
    Rig r;
    const QString all = r.listing(1);
    // Sharpness on CV1 opens the listing of the built-in table, and Phase appears for RGB3.
    QVERIFY(all.startsWith(kAllHeading + QStringLiteral("\r\nSharpness\r\t Channel:CV1\t\t")));
    QVERIFY(all.contains(QStringLiteral("\r\nPhase\r\t Channel:RGB3\t\t")));
    QVERIFY(!all.contains(QStringLiteral("\r\nSave\r")));
    QCOMPARE(r.reports(), 0);
}

void TestSystemSettings::refreshAndOptions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("selected"); // the option selected before the click
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("goOn"); // the operator's answer to the report of the unnamed type
    QTest::addColumn<QString>("shown");

    // In the box the lines end with LF alone, and the entry for the unnamed type 203 is absent.
    const QString presets = QStringLiteral("These are the preset values\n"
                                           "Settings for Preset :1\n\tZoom\t9\n\n"
                                           "Settings for Preset :2\nNo Preset\n\n"
                                           "Settings for Preset :3\nNo Preset\n\n"
                                           "Settings for Preset :4\nNo Preset\n\n"
                                           "Settings for Preset :5\nNo Preset\n\n");
    const QString all = QStringLiteral(
        "These are the setting last read from the scaler using the load command\n\nZoom\t\t\t\t80");
    // Clicking an option switches to its listing; Refresh redraws whichever option is selected.
    QTest::newRow("option: presets") << "opt_settings_toshow(0)" << 1 << 0 << true << presets;
    QTest::newRow("option: all") << "opt_settings_toshow(1)" << 0 << 1 << true << all;
    QTest::newRow("Refresh, presets selected")
        << "CMD_SETTINGS_REFRESH" << 0 << 0 << true << presets;
    QTest::newRow("Refresh, all selected") << "CMD_SETTINGS_REFRESH" << 1 << 1 << true << all;
    // Stopping at the report empties the box, removing the old report too.
    QTest::newRow("Refresh, operator stops") << "CMD_SETTINGS_REFRESH" << 1 << 1 << false << "";
}

// A data type the database does not name is reported once; going on leaves its line out,
// stopping leaves the box empty. The hourglass shows meanwhile and goes afterwards.
void TestSystemSettings::refreshAndOptions() {
    QFETCH(QString, control);
    QFETCH(int, selected);
    QFETCH(int, mode);
    QFETCH(bool, goOn);
    QFETCH(QString, shown);
    Rig r;
    // Deleting 203 from DataTypes makes it a type the database does not name.
    r.sql(QStringLiteral("DELETE FROM DataTypes WHERE dt = 203"));
    r.listOnly({203, 134});
    r.setValue(134, 0, 80);
    r.ctx.state.PresetArray[0] = preset({{203, 1}, {134, 9}});
    r.box()->setPlainText(QStringLiteral("old report"));
    r.option(selected)->setChecked(true);
    QList<int> pointers;
    // The pointer is sampled while each prompt is shown, which catches the hourglass during the
    // work.
    r.prompter.setWhileShown([&](const PromptRequest&) { pointers << currentScreenPointer(); });
    // The one report is answered Yes to go on or No to stop.
    r.prompter.answer(goOn ? PromptAnswer::Yes : PromptAnswer::No);
    r.click(control);
    QCOMPARE(r.box()->toPlainText(), shown);
    QCOMPARE(r.reports(), 1);
    QCOMPARE(pointers, QList<int>{ScreenPointer::Hourglass});
    QCOMPARE(currentScreenPointer(), ScreenPointer::Default);
    // Afterwards exactly one option is checked, the one matching the listing shown.
    QVERIFY(r.option(mode)->isChecked());
    QVERIFY(!r.option(1 - mode)->isChecked());
}

// Tools > Presets > Read shows the presets it read.
void TestSystemSettings::readingPresetsShowsThem() {
    Rig r;
    installSetups(*r.win, r.ctx);
    QVERIFY(r.connectSim());
    // Simulator entries at index 1 appear as Preset 2 once read.
    r.sim.presets().setEntries(1, {{203, 1}});
    // An empty file name declines the offer to save what was read.
    r.prompter.answerSaveFile(QString()); // the offer to save the presets read
    r.win->menuItem(QStringLiteral("mnu_tools_readpresets"))->trigger();
    QCOMPARE(r.box()->toPlainText(), QStringLiteral("These are the preset values\n"
                                                    "Settings for Preset :1\nNo Preset\n\n"
                                                    "Settings for Preset :2\n\tBuzzer\tOn\n\n"
                                                    "Settings for Preset :3\nNo Preset\n\n"
                                                    "Settings for Preset :4\nNo Preset\n\n"
                                                    "Settings for Preset :5\nNo Preset\n\n"));
    // Reading presets also selects the presets option.
    QVERIFY(r.option(0)->isChecked());
    QVERIFY(r.prompter.unexpected().isEmpty());
}

void TestSystemSettings::print_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("lines"); // the lines handed to the printer
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("paper"); // the lines pdftotext reads back, blanks simplified
    QTest::addColumn<int>("boxChars");      // the box's width in letters "A"; 0: as laid out

    const QString a100(100, QLatin1Char('A'));
    const QString a79(79, QLatin1Char('A'));
    // The 100-letter line is cut to 79 characters in a box wide enough to show it whole; tabs
    // reach the printer unchanged and come back from the PDF as spaces that simplified folds to
    // one.
    QTest::newRow("lines cut to 79 characters, tabs spaced")
        << QStringLiteral("These are the preset values\nSettings for Preset :1\n\tZoom\t9\n\n") +
               a100 + QStringLiteral("\nLast")
        << QStringList{"These are the preset values",
                       "Settings for Preset :1",
                       "\tZoom\t9",
                       "",
                       a79,
                       "Last"}
        << 1 << QStringList{"These are the preset values",
                            "Settings for Preset :1",
                            "Zoom 9",
                            "",
                            a79,
                            "Last"}
        << 120;
    // An empty report hands one empty line to the printer and reads back as no lines at all.
    QTest::newRow("empty report: one empty line")
        << QString() << QStringList{QString()} << 1 << QStringList() << 0;
    // A line too long for the box prints as the pieces the box wraps it into, also where the
    // box has not shown it yet (below the lines in view).
    const QString a30(30, QLatin1Char('A'));
    const QString b30(30, QLatin1Char('B'));
    const QString c30(30, QLatin1Char('C'));
    QString above;
    QStringList aboveLines;
    // Thirty lines above push the long line out of the box's view.
    for (int i = 1; i <= 30; ++i) {
        above += QStringLiteral("Line %1\n").arg(i);
        aboveLines << QStringLiteral("Line %1").arg(i);
    }
    // In a box 45 letters wide the 92-character line wraps at its spaces into three pieces; the
    // pieces handed over keep their trailing space, which simplified drops when read back.
    QTest::newRow("a line wider than the box: its wrapped pieces")
        << above + a30 + QLatin1Char(' ') + b30 + QLatin1Char(' ') + c30 + QStringLiteral("\nEnd")
        << aboveLines + QStringList{a30 + QLatin1Char(' '), b30 + QLatin1Char(' '), c30, "End"} << 1
        << aboveLines + QStringList{a30, b30, c30, "End"} << 45;
    QString many;
    QStringList manyLines;
    for (int i = 1; i <= 90; ++i) {
        many += QStringLiteral("Line %1\n").arg(i);
        manyLines << QStringLiteral("Line %1").arg(i);
    }
    // The ninety lines end with a newline, so an empty last line is handed over too, and they fill
    // two pages.
    QTest::newRow("two pages") << many << (manyLines + QStringList{QString()}) << 2 << manyLines
                               << 0;
}

void TestSystemSettings::print() {
    QFETCH(QString, report);
    QFETCH(QStringList, lines);
    QFETCH(int, pages);
    QFETCH(QStringList, paper);
    QFETCH(int, boxChars);
    Q5_REQUIRE_OUTSIDE_TOOL("pdftotext", "poppler-utils");
    Rig r;
    const QString pdf = r.dir.filePath(QStringLiteral("report.pdf"));
    // The prompter's printer writes into a PDF in the rig's directory, which is read back below.
    r.prompter.setPrinter(pdfPrinter(pdf));
    QPlainTextEdit* box = r.box();
    if (boxChars > 0) {
        const int letters =
            QFontMetrics(box->font()).horizontalAdvance(QString(boxChars, QLatin1Char('A')));
        // Everything around the text: the frame and any scroll bar (widget width minus viewport
        // width) plus the document margin on both sides.
        const int around =
            box->width() - box->viewport()->width() + 2 * int(box->document()->documentMargin());
        box->setFixedWidth(letters + around);
        // Activating the layout applies the fixed width now, before the text is set and wrapped;
        // the comparison checks that the layout kept it.
        box->parentWidget()->layout()->activate();
        QCOMPARE(box->width(), letters + around);
    }
    box->setPlainText(report);
    r.click(QStringLiteral("cmd_settings_print"));
    QCOMPARE(r.reports(), 0);
    // Exactly one job is handed over, carrying the expected lines.
    QCOMPARE(r.prompter.printed().size(), std::size_t(1));
    QCOMPARE(r.prompter.printed().at(0), lines);

    // pdftotext ends every page with a form feed.
    QString text = pdfText(pdf);
    QVERIFY2(text.endsWith(QLatin1Char('\f')), qPrintable(text));
    // Without the final form feed, one form feed is left between each pair of pages, so their
    // count plus one is the page count.
    text.chop(1);
    QCOMPARE(text.count(QLatin1Char('\f')) + 1, pages);
    QStringList got;
    // Form feeds are removed and each line's blanks collapsed, so the layout's spacing does not
    // matter.
    for (const QString& line : text.remove(QLatin1Char('\f')).split(QLatin1Char('\n')))
        got << line.simplified();
    // Trailing empty lines left by page padding are dropped before comparing.
    while (!got.isEmpty() && got.last().isEmpty())
        got.removeLast();
    // The whole text is logged on a mismatch to help read the failure.
    if (got != paper)
        qDebug() << text;
    QCOMPARE(got, paper);
}

// Without a usable printer every press says so in one plain box and prints nothing; it is not an
// error of the program, so five presses do not end it. The press goes to the operator's printer
// through the print module, loaded with the first press, which asks the print system (whose
// server here answers nothing) at every press.
void TestSystemSettings::noPrinterSaysSoAndPrintsNothing() {
    // Built before the rig so the print system's environment is in place before anything can ask
    // it.
    NoPrintServer noServer;
    QVERIFY(noServer.listening());
    Rig r;
    // The real prompter's printing is used so that the print module and the print system are
    // reached.
    r.prompter.setPrinter([](const QStringList& lines, QString& problem) {
        return QtPrompter().printLines(lines, problem);
    });
    r.box()->setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf\ng"));
    // Before the first press the print module is not loaded.
    QVERIFY(!printModuleLoaded());
    for (int press = 0; press < 5; ++press) {
        const int asked = noServer.asked();
        // Each press's message box is answered Ok.
        r.prompter.answer(PromptAnswer::Ok);
        r.click(QStringLiteral("cmd_settings_print"));
        QVERIFY(printModuleLoaded());
        // The server counts on its own thread, so the test waits until it has seen a new
        // connection from this press.
        QTRY_VERIFY2(noServer.asked() > asked, qPrintable(QStringLiteral("press %1").arg(press)));
    }
    QVERIFY(r.prompter.printed().empty());
    // No shutdown is requested and no error is counted, so five presses leave the program running.
    QVERIFY(!r.terminator.requested());
    QCOMPARE(r.ctx.errors.errorcount(), 0);
    QVERIFY2(r.prompter.unexpected().isEmpty(), qPrintable(r.prompter.unexpected().join("; ")));
    QStringList boxes;
    for (const PromptRequest& q : r.prompter.asked())
        if (q.kind == PromptKind::Message)
            boxes << q.title + QStringLiteral(" | ") + q.text;
    // Five identical boxes, one for each press.
    QCOMPARE(boxes, QStringList(5, QStringLiteral("Print | No default printer is set up\r\n"
                                                  "Nothing was printed.")));
    const PromptRequest& last = r.prompter.asked().back();
    // The box is informational and offers only Ok.
    QCOMPARE(last.icon, PromptIcon::Information);
    QCOMPARE(last.buttons, PromptButtons::Ok);
}

// QTEST_MAIN creates the application object that the widgets need.
QTEST_MAIN(TestSystemSettings)
#include "tst_system_settings.moc"
