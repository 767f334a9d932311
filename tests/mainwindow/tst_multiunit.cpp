// The multi-unit window, driven as an operator would: units added and removed, each unit's
// values staying with its scaler (two simulators), a unit whose scaler is not there, and the
// window's look.

#include "dialogs_rig.h"
#include "fails_fast.h"

class TestMultiUnit : public DialogTest {
    Q_OBJECT
private Q_SLOTS:
    void init() { useFreshSettings(); }
    void cleanup() { dropSettings(); }

    void addingAndRemovingUnits();
    void unitsKeepTheirOwnScaler();
    void unitWithoutScalerEndsOffline();
    void unitsAddedOrRemovedOffline();
    void firstOpeningCopiesTheState();
    void readdingUnitKeepsTheOthers();
    void unitWindowLook();
};

void TestMultiUnit::addingAndRemovingUnits() {
    Ctx c;
    AppState& s = c.ctx.state;
    s.CurrentLink.CommsType = 0;
    s.CurrentLink.CommsEthAddress = QStringLiteral("192.0.2.10");
    s.CurrentLink.CommsEthPort = QStringLiteral("4001");
    s.dt(134).Value[0] = 5;
    ServiceLog log;
    frm_multiunit_switch w(c.ctx, log.services());
    w.show();
    QCOMPARE(w.addButton(2)->text(), QStringLiteral("Add"));
    QVERIFY(!w.selectButton(2)->isEnabled());

    // Cancelling the name leaves the row (beyond the array's end) unconfigured.
    c.prompter.answerInput(std::nullopt);
    QTest::mouseClick(w.addButton(3), Qt::LeftButton);
    QCOMPARE(c.prompter.asked().at(0).title, QStringLiteral("Identify scaler"));
    QCOMPARE(c.prompter.asked().at(0).text,
             QStringLiteral("Enter a Name to identify the scaler\r(Example: PIP Device A)\rMax 24 "
                            "Characters"));
    QVERIFY(!w.addButton(3)->isChecked());
    QCOMPARE(w.addButton(3)->text(), QStringLiteral("Add"));
    QCOMPARE(s.MultiUnitArray.size(), size_t(1));

    // Row 2 with a name of 30 characters: the array grows to 0..3, unit 0 keeps the old state,
    // unit 2 is a clone under the name's last 24 characters and becomes the active unit.
    c.prompter.answerInput(QStringLiteral("ABCDEF123456789012345678901234"));
    QTest::mouseClick(w.addButton(2), Qt::LeftButton);
    QCOMPARE(s.MultiUnitArray.size(), size_t(4));
    QCOMPARE(s.CurrentLink.CommsActiveChannel, int16_t(2));
    QCOMPARE(s.MultiUnitArray[0].DataValid, VB_TRUE);
    QCOMPARE(s.MultiUnitArray[0].DataTypesCopy[134 - 128].Value[0], 5);
    const MultiUnitRecord& u2 = s.MultiUnitArray[2];
    QCOMPARE(u2.Enabled, VB_TRUE);
    QCOMPARE(u2.Link.CommsName, QStringLiteral("123456789012345678901234"));
    QCOMPARE(u2.Link.CommsEthAddress, QStringLiteral("192.0.2.10"));
    QCOMPARE(w.addButton(2)->text(), QStringLiteral("Remove"));
    QVERIFY(w.selectButton(2)->isChecked());
    QCOMPARE(w.valueLabel(2, 0)->text(), QStringLiteral("Ethernet"));
    QCOMPARE(w.valueLabel(2, 1)->text(), QStringLiteral("4001"));
    QCOMPARE(w.valueLabel(2, 2)->text(), QStringLiteral("192.0.2.10"));
    QCOMPARE(w.valueLabel(2, 3)->text(), QStringLiteral("123456789012345678901234"));
    QCOMPARE(stored(kProgram, QStringLiteral("Number of Channels")), QStringLiteral("3"));
    QCOMPARE(stored(QStringLiteral("MultiUnitControl2"), QStringLiteral("Enabled")),
             QStringLiteral("True"));
    QCOMPARE(stored(QStringLiteral("MultiUnitControl2"), QStringLiteral("CommsName")),
             QStringLiteral("123456789012345678901234"));
    QCOMPARE(log.openComms, 1);
    // No link is open (the cancelled name above was a removal too): the state drawn is off-line,
    // never on-line.
    QCOMPARE(log.states, (QList<ScalerState>{ScalerState::Offline, ScalerState::Offline}));

    // Removing it forgets the unit; the element, the link and the active number stay.
    QTest::mouseClick(w.addButton(2), Qt::LeftButton);
    QCOMPARE(s.MultiUnitArray.size(), size_t(4));
    QCOMPARE(s.MultiUnitArray[2].Enabled, VB_FALSE);
    QCOMPARE(s.MultiUnitArray[2].Link.CommsName, QStringLiteral("123456789012345678901234"));
    QCOMPARE(s.CurrentLink.CommsActiveChannel, int16_t(2));
    QVERIFY(!w.selectButton(2)->isEnabled());
    QVERIFY(!w.selectButton(2)->isChecked());
    QCOMPARE(w.valueLabel(2, 0)->text(), QStringLiteral("-"));
    QCOMPARE(stored(QStringLiteral("MultiUnitControl2"), QStringLiteral("Enabled")),
             QStringLiteral("False"));

    // A unit number the array does not hold counts as not configured: storing is refused.
    s.CurrentLink.CommsActiveChannel = 9;
    c.prompter.answer(PromptAnswer::Ok);
    w.multiunit_store();
    QCOMPARE(c.prompter.asked().back().title, QStringLiteral("Application problem"));
    QCOMPARE(s.MultiUnitArray.size(), size_t(4));
    QVERIFY(c.prompter.unexpected().isEmpty());
}

void TestMultiUnit::unitsKeepTheirOwnScaler() {
    MainWindowRig f;
    q5sim::ScalerSim simB;
    QVERIFY(f.connectSim());
    QVERIFY(simB.listenTcp(0));
    AppState& s = f.ctx.state;
    f.win->Main_OpenComms();
    f.win->tmr_readvariablesettings()->stop();
    f.setValue(134, 0, 11);

    // Unit 0 is the scaler on the first simulator; unit 1 starts as its clone.
    f.win->menuItem(QStringLiteral("mnu_tools_multiunit"))->trigger();
    frm_multiunit_switch* w = f.win->multiUnitWindow();
    QVERIFY(w->isVisible());
    f.prompter.answerInput(QStringLiteral("Studio A"));
    QTest::mouseClick(w->addButton(0), Qt::LeftButton);
    f.prompter.answerInput(QStringLiteral("Studio B"));
    QTest::mouseClick(w->addButton(1), Qt::LeftButton);
    QCOMPARE(s.CurrentLink.CommsActiveChannel, int16_t(1));

    // The link settings point unit 1 at the second simulator; the menu stores it into the unit.
    const auto answerDialog = failsFast([&] {
        auto* d = qobject_cast<frm_Commsettings*>(QApplication::activeModalWidget());
        QVERIFY(d);
        d->portBox()->setText(QString::number(simB.tcpPort()));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("okbutton")), Qt::LeftButton);
    });
    QTimer::singleShot(0, f.win.get(), answerDialog);
    f.win->menuItem(QStringLiteral("mnu_tools_serialport"))->trigger();
    QCOMPARE(s.MultiUnitArray[1].Link.CommsEthPort, QString::number(simB.tcpPort()));
    QCOMPARE(stored(QStringLiteral("MultiUnitControl1"), QStringLiteral("CommsEthPort")),
             QString::number(simB.tcpPort()));

    // Unit 1's brightness goes to the second scaler only.
    QByteArray reply;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 22, 134, reply, false), TXRX_DONE);
    QCOMPARE(simB.value(134, 0), 22);
    QCOMPARE(f.sim.value(134, 0), 11);

    // Back to unit 0: its own value and its own scaler.
    QTest::mouseClick(w->selectButton(0), Qt::LeftButton);
    QCOMPARE(s.CurrentLink.CommsActiveChannel, int16_t(0));
    QCOMPARE(s.dt(134).Value[0], 11);
    QVERIFY(s.ScalerOnline);
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 12, 134, reply, false), TXRX_DONE);
    QCOMPARE(f.sim.value(134, 0), 12);
    QCOMPARE(simB.value(134, 0), 22);

    // And to unit 1 again: 22 came back with it, and its scaler answers.
    QTest::mouseClick(w->selectButton(1), Qt::LeftButton);
    QCOMPARE(s.CurrentLink.CommsActiveChannel, int16_t(1));
    QCOMPARE(s.dt(134).Value[0], 22);
    QCOMPARE(s.MultiUnitArray[0].DataTypesCopy[134 - 128].Value[0], 12);
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 23, 134, reply, false), TXRX_DONE);
    QCOMPARE(simB.value(134, 0), 23);
    QCOMPARE(f.sim.value(134, 0), 12);
    QCOMPARE(w->valueLabel(1, 3)->text(), QStringLiteral("Studio B"));
    QVERIFY(f.prompter.unexpected().isEmpty());
}

namespace {
QStringList boxTexts(const ScriptedPrompter& p, size_t from = 0) {
    QStringList texts;
    for (size_t i = from; i < p.asked().size(); ++i)
        texts << p.asked()[i].text.section(QStringLiteral("\r\n"), 0, 0);
    return texts;
}
} // namespace

// Selecting a unit whose scaler is not there says so and stays off-line: red lamp, no poll, the
// scaler not counted as on-line, and nothing the operator changes passes for sent. The unit with
// a scaler comes back on-line.
void TestMultiUnit::unitWithoutScalerEndsOffline() {
    MainWindowRig f;
    QVERIFY(f.connectSim());
    AppState& s = f.ctx.state;
    QVERIFY(f.win->Main_OpenComms());
    f.win->tmr_readvariablesettings()->stop();
    const q5sim::ClosedPort closed;
    QVERIFY(closed.port() != 0);
    const QString nobody = QString::number(closed.port());

    f.win->menuItem(QStringLiteral("mnu_tools_multiunit"))->trigger();
    frm_multiunit_switch* w = f.win->multiUnitWindow();
    f.prompter.answerInput(QStringLiteral("Studio A"));
    QTest::mouseClick(w->addButton(0), Qt::LeftButton);
    f.prompter.answerInput(QStringLiteral("Studio B"));
    QTest::mouseClick(w->addButton(1), Qt::LeftButton);
    QCOMPARE(s.CurrentLink.CommsActiveChannel, int16_t(1));
    // Unit 1 is pointed at a port where no scaler listens.
    s.CurrentLink.CommsEthPort = nobody;
    w->multiunit_store();
    QTest::mouseClick(w->selectButton(0), Qt::LeftButton);
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler ON-Line Channel : Studio A"));
    f.prompter.clear();
    f.sim.clearCommands();
    QList<QByteArray> wire;
    QObject::connect(&f.ctx.link, &ScalerLink::sent,
                     [&wire](const QByteArray& b) { wire.append(b); });

    f.prompter.answer(PromptAnswer::Ok); // " Error "
    f.prompter.answer(PromptAnswer::Ok); // "Scaler OFF-Line"
    QTest::mouseClick(w->selectButton(1), Qt::LeftButton);
    QCOMPARE(boxTexts(f.prompter),
             (QStringList{"Can't Open default communications port please select "
                          "Tools->Communications and set a new communications port",
                          "Scaler OFF-Line"}));
    QCOMPARE(s.CurrentLink.CommsActiveChannel, int16_t(1));
    QCOMPARE(s.CurrentLink.CommsEthPort, nobody);
    QVERIFY(!f.ctx.link.IsOpen());
    QVERIFY(!s.ScalerOnline);
    QCOMPARE(s.ScalerDisabled, 1);
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler OFF-Line"));
    QCOMPARE(f.win->stateColour(), QColor(255, 0, 0));
    QVERIFY(!f.win->tmr_readvariablesettings()->isActive());
    QCOMPARE(f.win->menuItem(QStringLiteral("mnu_tools_online"))->text(),
             QStringLiteral("Bring scaler online"));
    saveShot(f.win.get(), QStringLiteral("unit-without-scaler"));
    // A poll tick claims nothing, and a write is never taken for done.
    f.win->tmr_readvariablesettings_Timer();
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler OFF-Line"));
    QByteArray reply;
    s.ScalerOnline = true;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 5, 134, reply, false), TXRX_FAILED);
    s.ScalerOnline = false;
    QCOMPARE(wire, QList<QByteArray>());
    QCOMPARE(f.sim.commands(), QList<QByteArray>());
    QCOMPARE(f.prompter.asked().size(), size_t(2));

    // Back to the unit whose scaler answers.
    QTest::mouseClick(w->selectButton(0), Qt::LeftButton);
    QVERIFY(f.ctx.link.IsOpen());
    QVERIFY(s.ScalerOnline);
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler ON-Line Channel : Studio A"));
    QCOMPARE(f.win->stateColour(), QColor(0, 255, 0));
    QVERIFY(f.win->tmr_readvariablesettings()->isActive());
    QVERIFY(f.prompter.unexpected().isEmpty());
}

// Adding or removing a unit while the scaler is off-line draws nothing on-line.
void TestMultiUnit::unitsAddedOrRemovedOffline() {
    MainWindowRig f;
    AppState& s = f.ctx.state;
    LinkSettings& l = s.CurrentLink;
    l.CommsType = 0;
    l.CommsEthAddress = QStringLiteral("127.0.0.1");
    const q5sim::ClosedPort closed;
    QVERIFY(closed.port() != 0);
    l.CommsEthPort = QString::number(closed.port());
    f.prompter.setDefaultAnswer(PromptAnswer::Ok);
    QVERIFY(!f.win->Main_OpenComms());
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler OFF-Line"));

    f.win->menuItem(QStringLiteral("mnu_tools_multiunit"))->trigger();
    frm_multiunit_switch* w = f.win->multiUnitWindow();
    f.prompter.answerInput(QStringLiteral("Studio A"));
    QTest::mouseClick(w->addButton(0), Qt::LeftButton);
    QCOMPARE(s.MultiUnitArray.at(0).Enabled, VB_TRUE);
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler OFF-Line"));
    QVERIFY(!s.ScalerOnline);
    QVERIFY(!f.win->tmr_readvariablesettings()->isActive());

    const size_t boxes = f.prompter.asked().size();
    QTest::mouseClick(w->addButton(0), Qt::LeftButton); // Remove
    QCOMPARE(s.MultiUnitArray.at(0).Enabled, VB_FALSE);
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler OFF-Line"));
    QCOMPARE(f.win->stateColour(), QColor(255, 0, 0));
    QVERIFY(!s.ScalerOnline);
    QVERIFY(!f.win->tmr_readvariablesettings()->isActive());
    // Already off-line: not said again.
    QCOMPARE(f.prompter.asked().size(), boxes);
    QVERIFY(f.prompter.unexpected().isEmpty());
}

// The first opening of the window gives every configured unit without data a copy of the state
// the program holds, each an independent copy.
void TestMultiUnit::firstOpeningCopiesTheState() {
    Ctx c;
    AppState& s = c.ctx.state;
    s.CurrentLink.CommsType = 0;
    s.CurrentLink.CommsEthAddress = QStringLiteral("127.0.0.1");
    const q5sim::ClosedPort closed;
    QVERIFY(closed.port() != 0);
    s.CurrentLink.CommsEthPort = QString::number(closed.port());
    s.MultiUnitArray.resize(4);
    s.MultiUnitArray[0].Enabled = VB_TRUE;
    s.MultiUnitArray[0].Link = s.CurrentLink;
    s.MultiUnitArray[2].Enabled = VB_TRUE;
    s.MultiUnitArray[2].Link.CommsType = 1;
    s.MultiUnitArray[2].Link.CommsSerPort = QStringLiteral("COM3:");
    s.MultiUnitArray[2].Link.CommsName = QStringLiteral("Studio C");
    s.dt(134).Value[0] = 37;
    s.ButtonDefs[4].Value = 6;
    s.PresetArray[1].Count = 3;
    ServiceLog log;
    frm_multiunit_switch w(c.ctx, log.services());

    for (size_t u : {size_t(0), size_t(2)}) {
        const MultiUnitRecord& r = s.MultiUnitArray[u];
        QCOMPARE(r.DataValid, VB_TRUE);
        QCOMPARE(r.DataTypesCopy[134 - 128].Value[0], 37);
        QCOMPARE(r.ButtonsCopy[4].Value, int16_t(6));
        QCOMPARE(r.PresetsCopy[1].Count, int16_t(3));
    }
    QCOMPARE(s.MultiUnitArray[1].DataValid, VB_FALSE);
    QCOMPARE(s.MultiUnitArray[3].DataValid, VB_FALSE);
    s.dt(134).Value[0] = 38;
    QCOMPARE(s.MultiUnitArray[2].DataTypesCopy[134 - 128].Value[0], 37);
    QCOMPARE(w.valueLabel(2, 0)->text(), QStringLiteral("Serial"));
    QCOMPARE(w.valueLabel(2, 1)->text(), QStringLiteral("COM3:"));
    QCOMPARE(w.valueLabel(2, 3)->text(), QStringLiteral("Studio C"));
    QVERIFY(w.selectButton(0)->isChecked());
    QVERIFY(log.states.isEmpty());
    QCOMPARE(log.openComms, 0);
}

// With four units, removing unit 1 and adding it again leaves units 2 and 3 as they were.
void TestMultiUnit::readdingUnitKeepsTheOthers() {
    Ctx c;
    AppState& s = c.ctx.state;
    s.MultiUnitArray.resize(4);
    for (int i = 0; i < 4; ++i) {
        MultiUnitRecord& u = s.MultiUnitArray[size_t(i)];
        u.Enabled = VB_TRUE;
        u.Link.CommsType = 0;
        u.Link.CommsEthAddress = QStringLiteral("192.0.2.%1").arg(20 + i);
        u.Link.CommsEthPort = QStringLiteral("4001");
        u.Link.CommsName = QStringLiteral("Unit %1").arg(i);
    }
    s.CurrentLink = s.MultiUnitArray[0].Link;
    ServiceLog log;
    frm_multiunit_switch w(c.ctx, log.services());
    s.MultiUnitArray[2].DataTypesCopy[134 - 128].Value[0] = 52;
    s.MultiUnitArray[3].DataTypesCopy[134 - 128].Value[0] = 53;

    QTest::mouseClick(w.addButton(1), Qt::LeftButton); // Remove
    QCOMPARE(s.MultiUnitArray[1].Enabled, VB_FALSE);
    c.prompter.answerInput(QStringLiteral("Unit 1 again"));
    QTest::mouseClick(w.addButton(1), Qt::LeftButton); // Add
    QCOMPARE(s.MultiUnitArray.size(), size_t(4));
    QCOMPARE(s.MultiUnitArray[1].Enabled, VB_TRUE);
    QCOMPARE(s.MultiUnitArray[1].Link.CommsName, QStringLiteral("Unit 1 again"));
    QCOMPARE(s.CurrentLink.CommsActiveChannel, int16_t(1));
    for (int i : {2, 3}) {
        const MultiUnitRecord& u = s.MultiUnitArray[size_t(i)];
        QCOMPARE(u.Enabled, VB_TRUE);
        QCOMPARE(u.DataValid, VB_TRUE);
        QCOMPARE(u.Link.CommsName, QStringLiteral("Unit %1").arg(i));
        QCOMPARE(u.Link.CommsEthAddress, QStringLiteral("192.0.2.%1").arg(20 + i));
        QCOMPARE(u.DataTypesCopy[134 - 128].Value[0], 50 + i);
        QCOMPARE(w.addButton(i)->text(), QStringLiteral("Remove"));
        QVERIFY(w.selectButton(i)->isEnabled());
        QCOMPARE(w.valueLabel(i, 3)->text(), QStringLiteral("Unit %1").arg(i));
        QCOMPARE(stored(QStringLiteral("MultiUnitControl%1").arg(i), QStringLiteral("Enabled")),
                 QStringLiteral("True"));
        QCOMPARE(stored(QStringLiteral("MultiUnitControl%1").arg(i), QStringLiteral("CommsName")),
                 QStringLiteral("Unit %1").arg(i));
    }
    QCOMPARE(stored(kProgram, QStringLiteral("Number of Channels")), QStringLiteral("3"));
    QVERIFY(c.prompter.unexpected().isEmpty());
}

// The window opens over the main window, shows a name of 24 characters whole, and the rows
// beyond the configured units have their labels disabled.
void TestMultiUnit::unitWindowLook() {
    MainWindowRig f;
    LinkSettings& l = f.ctx.state.CurrentLink;
    l.CommsType = 0;
    l.CommsEthAddress = QStringLiteral("127.0.0.1");
    const q5sim::ClosedPort closed;
    QVERIFY(closed.port() != 0);
    l.CommsEthPort = QString::number(closed.port());
    f.ctx.state.MultiUnitArray[0].Enabled = VB_TRUE;
    f.ctx.state.MultiUnitArray[0].Link = l;
    f.ctx.state.MultiUnitArray[0].Link.CommsName = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW");
    f.win->move(300, 200);
    f.win->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.win.get()));
    f.win->menuItem(QStringLiteral("mnu_tools_multiunit"))->trigger();
    frm_multiunit_switch* w = f.win->multiUnitWindow();
    QVERIFY(w->isVisible());
    QVERIFY(w->pos() != QPoint(0, 0));
    QVERIFY(f.win->frameGeometry().contains(w->frameGeometry().center()));

    QLabel* name = w->valueLabel(0, 3);
    QCOMPARE(name->text(), QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW"));
    QVERIFY2(name->fontMetrics().horizontalAdvance(name->text()) <= name->width(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(name->fontMetrics().horizontalAdvance(name->text()))
                            .arg(name->width())));
    QVERIFY(name->geometry().right() < w->width());
    QVERIFY(name->isEnabled());
    for (int row = 1; row < frm_multiunit_switch::Rows; ++row)
        for (int k = 0; k < 4; ++k) {
            QVERIFY(!w->valueLabel(row, k)->isEnabled());
            QCOMPARE(w->valueLabel(row, k)->text(), QStringLiteral("-"));
        }
    for (QLabel* l : w->findChildren<QLabel*>(
             QRegularExpression(QStringLiteral("^lbl_(mode|Port|address|name)\\([123]\\)$"))))
        QVERIFY2(!l->isEnabled(), qPrintable(l->objectName()));
    QCOMPARE(w->findChildren<QLabel*>(
                  QRegularExpression(QStringLiteral("^lbl_(mode|Port|address|name)\\([123]\\)$")))
                 .size(),
             12);
    saveShot(w, QStringLiteral("multiunit"));
}

QTEST_MAIN(TestMultiUnit)
#include "tst_multiunit.moc"
