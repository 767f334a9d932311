// The link state on the main window: opening the link and judging the version answer, the state
// drawing and the menus it switches, demo mode, and the two status timers against the simulator.

#include "mainwin_fixture.h"

#include "ButtonStrip.h"
#include "Larktab.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

class TestLinkState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void openComms_data();
    void openComms();
    void openCommsWithoutScaler();
    void stoppedOpenReportsFailure();
    void macroDisplays_data();
    void macroDisplays();
    void unitNameInCaption();
    void disableMenuWhileOffline();
    void demoMode();
    void statusPollShowsValues();
    void statusPollGoesOffline();
    void versionCheck_data();
    void versionCheck();

private:
    QTemporaryDir m_config;
};

namespace {
QString lbl(MainWinFixture& f, const char* name) {
    return f.c<QLabel>(QString::fromLatin1(name))->text();
}
QAction* menu(MainWinFixture& f, const char* name) {
    return f.win->menuItem(QString::fromLatin1(name));
}
} // namespace

void TestLinkState::initTestCase() {
    // Opening the link saves the configuration: into a store of this run only.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestLinkState::openComms_data() {
    QTest::addColumn<int>("fault"); // 0 none, 1 silent, 2 refused
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("online");
    QTest::newRow("answered") << 0 << 162 << true;
    QTest::newRow("old version still opens") << 0 << 161 << true;
    QTest::newRow("silent") << 1 << 162 << false;
    QTest::newRow("refused") << 2 << 162 << false;
}

void TestLinkState::openComms() {
    QFETCH(int, fault);
    QFETCH(int, version);
    QFETCH(bool, online);
    MainWinFixture f;
    QVERIFY(f.connectSim());
    f.sim.setFirmwareVersion(version);
    if (fault == 1)
        f.sim.setFault(q5sim::Fault::Silent);
    if (fault == 2)
        f.sim.setRefused(210, true);
    if (!online)
        f.prompter.answer(PromptAnswer::Ok); // "Scaler OFF-Line"
    QCOMPARE(f.win->Main_OpenComms(), online);
    QCOMPARE(f.sim.commands(), QList<QByteArray>{"F8000D252\r"});
    QCOMPARE(f.ctx.state.ScalerOnline, online);
    QCOMPARE(f.ctx.state.ScalerDisabled, online ? 0 : 1);
    if (online) {
        QVERIFY(f.prompter.asked().empty());
        QCOMPARE(lbl(f, "lbl_softwareversion"), QString::number(version));
        QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler ON-Line"));
        QVERIFY(f.win->tmr_readvariablesettings()->isActive());
    } else {
        // The read is quiet: the only box is the off-line state's.
        QCOMPARE(f.prompter.asked().size(), size_t(1));
        QCOMPARE(f.prompter.asked()[0].text, QStringLiteral("Scaler OFF-Line"));
        QCOMPARE(f.win->stateColour(), QColor(255, 0, 0));
    }
}

void TestLinkState::openCommsWithoutScaler() {
    MainWinFixture f;
    // A loopback port nobody listens on.
    f.ctx.state.CurrentLink.CommsType = 0;
    f.ctx.state.CurrentLink.CommsEthAddress = QStringLiteral("127.0.0.1");
    f.ctx.state.CurrentLink.CommsEthPort = QStringLiteral("1");
    f.ctx.state.ScalerDisabled = 1;
    f.prompter.answer(PromptAnswer::Ok); // " Error "
    f.prompter.answer(PromptAnswer::Ok); // "Scaler OFF-Line"
    f.prompter.answer(PromptAnswer::Ok); // "Could not bring scaler online ..."
    f.win->mnu_tools_online_Click();
    const auto& asked = f.prompter.asked();
    QCOMPARE(asked.size(), size_t(3));
    QCOMPARE(asked[0].title, QStringLiteral(" Error "));
    QCOMPARE(asked[0].text,
             QStringLiteral("Can't Open default communications port please select "
                            "Tools->Communications and set a new communications port"));
    QCOMPARE(asked[0].icon, PromptIcon::Critical);
    QCOMPARE(asked[1].text, QStringLiteral("Scaler OFF-Line"));
    QCOMPARE(asked[2].title, QStringLiteral("Communications"));
    QCOMPARE(asked[2].text, QStringLiteral("Could not bring scaler online check connections and "
                                           "communications settings"));
    QVERIFY(!f.ctx.state.ScalerOnline);
}

void TestLinkState::stoppedOpenReportsFailure() {
    // The configuration cannot be saved (its folder is taken by a file): the operator stops
    // the opening, which then counts as a failure, so the menu item says so.
    MainWinFixture f;
    const QString folder = m_config.filePath(QStringLiteral("OMBRA2"));
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.ctx.state.ScalerDisabled = 1;
    f.prompter.answer(PromptAnswer::No); // the save's error report: stop
    f.prompter.answer(PromptAnswer::Ok); // "Could not bring scaler online ..."
    f.win->mnu_tools_online_Click();
    QFile::remove(folder);
    const auto& asked = f.prompter.asked();
    QCOMPARE(asked.size(), size_t(2));
    QCOMPARE(asked[0].title, QStringLiteral("Application problem"));
    QVERIFY(asked[1].text.startsWith(QStringLiteral("Could not bring scaler online")));
}

void TestLinkState::macroDisplays_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("playing") << -1 << 2 << " Playing Macro" << QColor(0, 255, 0);
    QTest::newRow("recording") << 1 << 1 << " Recording Macro" << QColor(255, 0, 0);
    QTest::newRow("paused") << -1 << 4 << " Macro Paused" << QColor(255, 255, 0);
    QTest::newRow("other mode changes nothing") << 2 << 3 << "Scaler ON-Line" << QColor(0, 255, 0);
}

void TestLinkState::macroDisplays() {
    QFETCH(int, mode);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QColor, colour);
    MainWinFixture f;
    f.ctx.state.ScalerOnline = false;
    f.win->Main_scaler_State(mode, kind);
    QCOMPARE(f.win->stateCaption()->text(), caption);
    QCOMPARE(f.win->stateColour(), colour);
    // The macro displays leave the flags, the menus and the poll alone.
    QVERIFY(!f.ctx.state.ScalerOnline);
    QVERIFY(!f.win->tmr_readvariablesettings()->isActive());
    QVERIFY(f.prompter.asked().empty());
}

void TestLinkState::unitNameInCaption() {
    MainWinFixture f;
    f.ctx.state.MultiUnitArray.resize(2);
    f.ctx.state.MultiUnitArray[1].Enabled = VB_TRUE;
    f.ctx.state.MultiUnitArray[1].Link.CommsName = QStringLiteral("Rack A");
    f.ctx.state.CurrentLink.CommsActiveChannel = 1;
    f.win->Main_scaler_State(-1, 3);
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler ON-Line Channel : Rack A"));
    // A unit number beyond the configured units counts as not enabled.
    f.ctx.state.CurrentLink.CommsActiveChannel = 7;
    f.win->Main_scaler_State(-1, 3);
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler ON-Line"));
    QVERIFY(f.prompter.asked().empty());
}

void TestLinkState::disableMenuWhileOffline() {
    MainWinFixture f;
    f.prompter.answer(PromptAnswer::Ok);
    f.win->Main_scaler_State(0, 3);
    QVERIFY(!f.ctx.state.MenusEnabled);
    f.win->Main_DisableMenu(true, true);
    // Only File, Tools and Help come back while the scaler is off-line.
    for (const char* m : {"mnu_file", "mnu_tools", "mnu_help"})
        QVERIFY(menu(f, m)->isEnabled());
    QVERIFY(!f.ctx.state.MenusEnabled);
    QVERIFY(!f.win->pageSelector()->isEnabled());
    QVERIFY(!f.win->buttonStrip()->isEnabled());
    QCOMPARE(f.c<QLabel>(QStringLiteral("lbl_topoption(1)"))->palette().color(QPalette::WindowText),
             QColor(128, 128, 128));

    // Without the panel: menus and top options only.
    MainWinFixture g;
    double l = 0, t = 3;
    g.win->Main_SelectPage(l, t);
    g.win->Main_DisableMenu(false, false);
    QVERIFY(!menu(g, "mnu_tools")->isEnabled());
    QVERIFY(g.win->pageSelector()->isEnabled());
    QCOMPARE(g.win->pageFrame(3)->x(), 46);
}

void TestLinkState::demoMode() {
    MainWinFixture f;
    f.prompter.answer(PromptAnswer::Yes);
    f.win->mnu_help_demo_Click();
    QVERIFY(f.ctx.state.DemoMode);
    QVERIFY(menu(f, "mnu_help_demo")->isChecked());
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler *** DEMO MODE ***"));
    QVERIFY(!f.win->tmr_readvariablesettings()->isActive());
    QCOMPARE(f.prompter.asked()[0].title, QStringLiteral("Demo mode"));

    // Off-line in demo mode: no box, the demo caption, the menus and the poll on, the panel off.
    f.win->Main_scaler_State(0, 3);
    QCOMPARE(f.prompter.asked().size(), size_t(1));
    QCOMPARE(f.ctx.state.ScalerDisabled, 1);
    QVERIFY(!f.ctx.state.ScalerOnline);
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler *** DEMO MODE ***"));
    for (const char* m : {"mnu_file", "mnu_tools", "mnu_help", "mnu_tools_presets",
                          "mnu_tools_resolution", "mnu_tools_prefrences", "mnu_tools_testcard"})
        QVERIFY2(menu(f, m)->isEnabled(), m);
    QVERIFY(!f.win->pageSelector()->isEnabled());
    QVERIFY(f.win->tmr_readvariablesettings()->isActive());

    // Leaving demo mode draws the scaler off-line, with its box.
    f.prompter.answer(PromptAnswer::Ok);
    f.win->mnu_help_demo_Click();
    QVERIFY(!f.ctx.state.DemoMode);
    QCOMPARE(f.prompter.asked().back().text, QStringLiteral("Scaler OFF-Line"));
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler OFF-Line"));
    QVERIFY(!f.win->tmr_readvariablesettings()->isActive());
}

void TestLinkState::statusPollShowsValues() {
    MainWinFixture f;
    QVERIFY(f.connectSim());
    f.sim.setValue(136, 0, 469);
    f.sim.setValue(137, 0, 525);
    f.sim.setValue(227, 0, 1);
    f.sim.setValue(215, 0, 734);
    f.sim.setValue(205, 0, 0x00012C);
    f.sim.setValue(206, 0, 0x01012A);
    f.sim.setValue(213, 0, 7);
    f.sim.setValue(212, 0, 3);
    f.sim.setValue(211, 0, 5);
    f.win->tmr_readvariablesettings_Timer();
    QCOMPARE(lbl(f, "lbl_num_freq(0)"), QStringLiteral("469 Hz"));
    QCOMPARE(lbl(f, "lbl_num_freq(1)"), QStringLiteral("469"));
    QCOMPARE(lbl(f, "lbl_num_lines(0)"), QStringLiteral("525 Lines"));
    QCOMPARE(lbl(f, "lbl_num_lines(1)"), QStringLiteral("525"));
    QCOMPARE(f.ctx.state.dt(227).Value[0], 1);
    QCOMPARE(lbl(f, "lbl_num_hours(0)"), QStringLiteral("734"));
    QCOMPARE(lbl(f, "lbl_temprature(0)"), QStringLiteral("44"));
    QCOMPARE(lbl(f, "lbl_fan(0)"), QStringLiteral("298"));
    QCOMPARE(lbl(f, "lbl_swdate"), QStringLiteral("7-3-5"));
    QCOMPARE(f.win->tmr_readvariablesettings()->interval(), 10000);
    QVERIFY(f.prompter.asked().empty());

    // Seven digits show their first six.
    f.sim.setValue(136, 0, 1234567);
    f.win->tmr_readvariablesettings_Timer();
    QCOMPARE(lbl(f, "lbl_num_freq(0)"), QStringLiteral("123456 Hz"));
}

void TestLinkState::statusPollGoesOffline() {
    MainWinFixture f;
    QVERIFY(f.connectSim());
    f.win->Main_scaler_State(-1, 3);
    f.sim.setFault(q5sim::Fault::Silent);
    f.prompter.setDefaultAnswer(PromptAnswer::Ok);
    f.win->tmr_readvariablesettings_Timer();
    // Only the first read of each group goes out; each unanswered one is reported.
    QCOMPARE(f.sim.commands(), (QList<QByteArray>{"F80008808\r", "F8000D757\r", "F8000D555\r"}));
    QStringList titles;
    for (const PromptRequest& r : f.prompter.asked())
        titles << r.title;
    QCOMPARE(titles, (QStringList{"Application problem", "Application problem",
                                  "Application problem", "Communications"}));
    QVERIFY(!f.ctx.state.ScalerOnline);
    QVERIFY(!f.win->tmr_readvariablesettings()->isActive());
}

void TestLinkState::versionCheck_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("wrongVersion");
    QTest::newRow("current version") << 1 << 162 << QStringList() << false;
    QTest::newRow("old version") << 1 << 161
                                 << QStringList{"Wrong scaler version", "Communications"} << true;
    // An SDI scaler with the preference clear: OK, then No to the restart; the version follows.
    QTest::newRow("SDI type, restart declined")
        << 5 << 162 << QStringList{"Incompatable scaler type", "Preferences"} << false;
    QTest::newRow("unknown type asks nothing") << 8 << 162 << QStringList() << false;
}

void TestLinkState::versionCheck() {
    QFETCH(int, type);
    QFETCH(int, version);
    QFETCH(QStringList, boxes);
    QFETCH(bool, wrongVersion);
    MainWinFixture f;
    QVERIFY(f.connectSim());
    f.win->Main_scaler_State(-1, 3);
    f.sim.setScalerType(type);
    f.sim.setFirmwareVersion(version);
    f.prompter.answer(PromptAnswer::Ok);
    f.prompter.answer(type == 5 ? PromptAnswer::No : PromptAnswer::Ok);
    f.win->Tmr_checksdi()->start();
    f.win->Tmr_checksdi_Timer();
    QStringList titles;
    for (const PromptRequest& r : f.prompter.asked())
        titles << r.title;
    QCOMPARE(titles, boxes);
    QCOMPARE(f.sim.commands(), (QList<QByteArray>{"F8000C444\r", "F8000D252\r"}));
    QCOMPARE(lbl(f, "lbl_softwareversion"), QString::number(version));
    QVERIFY(!f.win->Tmr_checksdi()->isActive());
    QVERIFY(!f.terminator.requested());
    QCOMPARE(f.ctx.state.Settings.ShowSDI, false);
    if (wrongVersion) {
        QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler incorrect version"));
        QCOMPARE(menu(f, "mnu_tools_online")->text(), QStringLiteral("Wrong scaler Version"));
        QVERIFY(!menu(f, "mnu_tools_online")->isEnabled());
        QVERIFY(!f.ctx.state.ScalerOnline);
    } else {
        QVERIFY(f.ctx.state.ScalerOnline);
    }
}

QTEST_MAIN(TestLinkState)
#include "tst_link_state.moc"
