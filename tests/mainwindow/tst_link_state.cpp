// The link state on the main window: opening the link and judging the version answer, the state
// drawing and the menus it switches, demo mode, and the two status timers against the simulator.

#include "brief_deadlines.h"
#include "long_operation.h"
#include "main_window_rig.h"
#include "sim_frames.h"

#include "parameter_protocol.h"
#include "scaler_read.h"

#include "ButtonStrip.h"
#include "Larktab.h"
#include "ctl_ActiveLabel.h"
#include "frm_progress.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

Q_DECLARE_METATYPE(MacroDisplay)

class TestLinkState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openComms_data();
    void openComms();
    void openCommsWithoutScaler_data();
    void openCommsWithoutScaler();
    void droppedLinkGoesOffline_data();
    void droppedLinkGoesOffline();
    void versionAnswer_data();
    void versionAnswer();
    void noStatusReadsBehindTheOfflineBox();
    void stoppedOpenReportsFailure();
    void macroDisplays_data();
    void macroDisplays();
    void unitNameInCaption();
    void disableMenuWhileOffline();
    void longOperationEndsOnEveryWayOut_data();
    void longOperationEndsOnEveryWayOut();
    void readOfEverySettingIsALongOperation_data();
    void readOfEverySettingIsALongOperation();
    void demoMode();
    void statusPollShowsValues();
    void statusPollGoesOffline();
    void statusPollRefreshesControlsOnlyOnChange();
    void versionCheck_data();
    void versionCheck();
    void silentBeforeTheTypeCheck_data();
    void silentBeforeTheTypeCheck();
};

namespace {
QString lbl(MainWindowRig& f, const char* name) {
    return f.c<QLabel>(QString::fromLatin1(name))->text();
}
QAction* menu(MainWindowRig& f, const char* name) {
    return f.win->menuItem(QString::fromLatin1(name));
}
} // namespace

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
    MainWindowRig f;
    QVERIFY(f.connectSim());
    f.sim.setFirmwareVersion(version);
    if (fault == 1) {
        f.sim.setFault(q5sim::Fault::Silent);
        f.ctx.link.timings().answerMs = 100;
    }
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

// The link does not open: the " Error " box and "error.log" say why, in the link's own words.
// The lamp says off-line before the first box, and the status poll has stopped.
void TestLinkState::openCommsWithoutScaler_data() {
    QTest::addColumn<int>("type"); // 0 Ethernet, 1 serial
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("reason");
    // "closed": a port bound and closed again, nothing listens there.
    QTest::newRow("connection refused")
        << 0 << "127.0.0.1"
        << "closed"
        << "Cannot connect to 127.0.0.1 port %1: Connection refused";
    QTest::newRow("invalid address")
        << 0 << "127.0.0.300"
        << "10001"
        << "The Ethernet address \"127.0.0.300\" is not a valid IP address";
    QTest::newRow("invalid port")
        << 0 << "127.0.0.1"
        << "70000"
        << "The Ethernet port \"70000\" is not a port number (1 to 65535)";
    // "%1": this process's number. Copies of this test running at once would otherwise contend
    // for the serial port's lock file, and the one that loses reads "Permission denied".
    QTest::newRow("no such device") << 1 << ""
                                    << "/dev/q5-no-such-device-%1"
                                    << "The serial device /dev/q5-no-such-device-%1 does not exist";
}

void TestLinkState::openCommsWithoutScaler() {
    QFETCH(int, type);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, reason);
    MainWindowRig f;
    const q5sim::ClosedPort closedPort;
    if (port == QLatin1String("closed")) {
        const quint16 closed = closedPort.port();
        QVERIFY(closed != 0);
        port = QString::number(closed);
        reason = reason.arg(closed);
    } else if (port.contains(QLatin1String("%1"))) {
        const QString pid = QString::number(QCoreApplication::applicationPid());
        port = port.arg(pid);
        reason = reason.arg(pid);
    }
    LinkSettings& l = f.ctx.state.CurrentLink;
    l.CommsType = type;
    if (type == 0) {
        l.CommsEthAddress = address;
        l.CommsEthPort = port;
    } else {
        l.CommsSerPort = port;
    }
    f.ctx.state.ScalerDisabled = 1;
    f.win->tmr_readvariablesettings()->start();
    QStringList behindBoxes;
    f.prompter.setWhileShown([&f, &behindBoxes](const PromptRequest&) {
        behindBoxes << f.win->stateColour().name() + f.win->stateCaption()->text() +
                           (f.win->tmr_readvariablesettings()->isActive() ? " polling" : "");
    });
    f.prompter.answer(PromptAnswer::Ok); // " Error "
    f.prompter.answer(PromptAnswer::Ok); // "Scaler OFF-Line"
    f.prompter.answer(PromptAnswer::Ok); // "Could not bring scaler online ..."
    f.win->mnu_tools_online_Click();
    QCOMPARE(behindBoxes, QStringList(3, QStringLiteral("#ff0000 Scaler OFF-Line")));
    const auto& asked = f.prompter.asked();
    QCOMPARE(asked.size(), size_t(3));
    QCOMPARE(asked[0].title, QStringLiteral(" Error "));
    QCOMPARE(asked[0].text,
             QStringLiteral("Can't Open default communications port please select "
                            "Tools->Communications and set a new communications port\r\n\r\n") +
                 reason);
    QCOMPARE(asked[0].icon, PromptIcon::Critical);
    QCOMPARE(asked[1].text, QStringLiteral("Scaler OFF-Line"));
    QCOMPARE(asked[2].title, QStringLiteral("Communications"));
    QCOMPARE(asked[2].text, QStringLiteral("Could not bring scaler online check connections and "
                                           "communications settings"));
    QVERIFY(!f.ctx.state.ScalerOnline);

    QFile log(f.dir.filePath(QStringLiteral("error.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.contains(QStringLiteral(" FILE:Tamberlin - mod_Scaler_ControlMain (Code) "
                                          "SUB:Main_OpenComms Error:8018 Desc: ") +
                           reason + QLatin1Char('\n')),
             qPrintable(text));
}

// The scaler goes away while on-line (the TCP peer hangs up, the terminal's far end closes):
// the window goes off-line with its box at once, and "Bring scaler online" connects again.
void TestLinkState::droppedLinkGoesOffline_data() {
    QTest::addColumn<bool>("serial");
    QTest::newRow("tcp") << false;
    QTest::newRow("pty") << true;
}

void TestLinkState::droppedLinkGoesOffline() {
    QFETCH(bool, serial);
    MainWindowRig f;
    LinkSettings& l = f.ctx.state.CurrentLink;
    if (serial) {
        QVERIFY(f.sim.openPty());
        l.CommsType = 1;
        l.CommsSerPort = f.sim.ptyPath();
        l.CommsSerParam = QStringLiteral("57600,n,8,1");
    } else {
        QVERIFY(f.sim.listenTcp(0));
        l.CommsType = 0;
        l.CommsEthAddress = QStringLiteral("127.0.0.1");
        l.CommsEthPort = QString::number(f.sim.tcpPort());
    }
    QVERIFY(f.win->Main_OpenComms());
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler ON-Line"));

    f.prompter.answer(PromptAnswer::Ok); // "Scaler OFF-Line"
    f.sim.dropLink();
    QTRY_COMPARE_WITH_TIMEOUT(f.win->stateCaption()->text(), QStringLiteral(" Scaler OFF-Line"),
                              20000);
    QCOMPARE(f.prompter.asked().size(), size_t(1));
    QCOMPARE(f.prompter.asked()[0].title, QStringLiteral("Communications"));
    QCOMPARE(f.prompter.asked()[0].text, QStringLiteral("Scaler OFF-Line"));
    QVERIFY(!f.ctx.state.ScalerOnline);
    QVERIFY(!f.win->tmr_readvariablesettings()->isActive());
    QCOMPARE(menu(f, "mnu_tools_online")->text(), QStringLiteral("Bring scaler online"));
    // A change made now is not taken for sent.
    QByteArray reply;
    f.ctx.state.ScalerOnline = true;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 5, 134, reply, true), TXRX_FAILED);
    f.ctx.state.ScalerOnline = false;

    if (serial) {
        QVERIFY(f.sim.openPty());
        l.CommsSerPort = f.sim.ptyPath();
    }
    f.win->mnu_tools_online_Click();
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler ON-Line"));
    QVERIFY(f.ctx.state.ScalerOnline);
    QCOMPARE(f.prompter.asked().size(), size_t(1));
}

// The firmware-version answer as the opening reads it: the answer found where it stands on its
// line, its checksum right and its six value digits hex; anything else is no answer, and the
// scaler is drawn off-line.
void TestLinkState::versionAnswer_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("version"); // empty = not accepted
    QTest::newRow("16 characters") << QByteArray("F8000D20000A2F4\r") << "162";
    QTest::newRow("stray bytes before it") << QByteArray("\x00\xA5\x23"
                                                         "F8000D20000A2F4\r",
                                                         19)
                                           << "162";
    QTest::newRow("wrong checksum") << QByteArray("F8000D20000A2F5\r") << "";
    QTest::newRow("non-hex in the value") << QByteArray("F8000D200A2G1F4\r") << "";
    QTest::newRow("10 characters") << QByteArray("F8000D2AB\r") << "";
    QTest::newRow("9 characters") << QByteArray("F8000D2A\r") << "";
    QTest::newRow("over-long") << QByteArray("F8000D2000000A200000000123\r") << "";
    QTest::newRow("refusal") << QByteArray("F0000D20000A2F4\r") << "";
}

void TestLinkState::versionAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, version);
    MainWindowRig f;
    QVERIFY(f.connectSim());
    answerFrames(f.sim, [answer](const QByteArray&) { return answer; });
    f.c<QLabel>(QStringLiteral("lbl_softwareversion"))->setText(QStringLiteral("-"));
    // A line that is no answer is waited out briefly (a wait cut short fails the same way).
    if (version.isEmpty()) {
        f.prompter.answer(PromptAnswer::Ok); // "Scaler OFF-Line"
        f.ctx.link.timings().answerMs = 100;
    }
    QCOMPARE(f.win->Main_OpenComms(), !version.isEmpty());
    QCOMPARE(lbl(f, "lbl_softwareversion"), version.isEmpty() ? QStringLiteral("-") : version);
    QCOMPARE(f.win->stateCaption()->text(), version.isEmpty() ? QStringLiteral(" Scaler OFF-Line")
                                                              : QStringLiteral(" Scaler ON-Line"));
}

// While the off-line box of a failed opening waits for the operator, no status read goes out and
// none is reported: the poll has stopped, and the type check reads nothing.
void TestLinkState::noStatusReadsBehindTheOfflineBox() {
    MainWindowRig f;
    QVERIFY(f.connectSim());
    f.win->Main_scaler_State(ScalerState::Online);
    QVERIFY(f.win->tmr_readvariablesettings()->isActive());
    f.sim.setFault(q5sim::Fault::Silent);
    f.ctx.link.timings().answerMs = 100;
    bool pollActive = true;
    f.prompter.setWhileShown([&](const PromptRequest& r) {
        if (r.text != QStringLiteral("Scaler OFF-Line"))
            return;
        pollActive = f.win->tmr_readvariablesettings()->isActive();
        // The type check's tick comes while the box is open.
        f.win->Tmr_checksdi_Timer();
    });
    f.prompter.answer(PromptAnswer::Ok); // "Scaler OFF-Line"
    QVERIFY(!f.win->Main_OpenComms());
    QVERIFY(!pollActive);
    QCOMPARE(f.sim.commands(), QList<QByteArray>{"F8000D252\r"});
    QCOMPARE(f.prompter.asked().size(), size_t(1));
    QVERIFY(!f.win->tmr_readvariablesettings()->isActive());
}

void TestLinkState::stoppedOpenReportsFailure() {
    // The configuration cannot be saved (its folder is taken by a file): the operator stops
    // the opening, which then counts as a failure, so the menu item says so.
    MainWindowRig f;
    const QString folder = f.settings.filePath(QStringLiteral("OMBRA2"));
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
    QTest::addColumn<MacroDisplay>("shown");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("playing") << MacroDisplay::Playing << " Playing Macro" << QColor(0, 255, 0);
    QTest::newRow("recording") << MacroDisplay::Recording << " Recording Macro"
                               << QColor(255, 0, 0);
    QTest::newRow("paused") << MacroDisplay::Paused << " Macro Paused" << QColor(255, 255, 0);
}

void TestLinkState::macroDisplays() {
    QFETCH(MacroDisplay, shown);
    QFETCH(QString, caption);
    QFETCH(QColor, colour);
    MainWindowRig f;
    f.ctx.state.ScalerOnline = false;
    f.win->Main_scaler_State(shown);
    QCOMPARE(f.win->stateCaption()->text(), caption);
    QCOMPARE(f.win->stateColour(), colour);
    // The macro displays leave the flags, the menus and the poll alone.
    QVERIFY(!f.ctx.state.ScalerOnline);
    QVERIFY(!f.win->tmr_readvariablesettings()->isActive());
    QVERIFY(f.prompter.asked().empty());
}

void TestLinkState::unitNameInCaption() {
    MainWindowRig f;
    f.ctx.state.MultiUnitArray.resize(2);
    f.ctx.state.MultiUnitArray[1].Enabled = VB_TRUE;
    f.ctx.state.MultiUnitArray[1].Link.CommsName = QStringLiteral("Rack A");
    f.ctx.state.CurrentLink.CommsActiveChannel = 1;
    f.win->Main_scaler_State(ScalerState::Online);
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler ON-Line Channel : Rack A"));
    // A unit number beyond the configured units counts as not enabled.
    f.ctx.state.CurrentLink.CommsActiveChannel = 7;
    f.win->Main_scaler_State(ScalerState::Online);
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler ON-Line"));
    QVERIFY(f.prompter.asked().empty());
}

void TestLinkState::disableMenuWhileOffline() {
    MainWindowRig f;
    f.prompter.answer(PromptAnswer::Ok);
    f.win->Main_scaler_State(ScalerState::Offline);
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
    MainWindowRig g;
    double l = 0, t = 3;
    g.win->Main_SelectPage(l, t);
    g.win->Main_DisableMenu(false, false);
    QVERIFY(!menu(g, "mnu_tools")->isEnabled());
    QVERIFY(g.win->pageSelector()->isEnabled());
    QCOMPARE(g.win->pageFrame(3)->x(), 46);
}

// A long operation left at an error the operator stops at still gives the menus and the status
// poll back; one that drew the scaler off-line leaves the poll stopped and only the menus the
// off-line state allows.
void TestLinkState::longOperationEndsOnEveryWayOut_data() {
    QTest::addColumn<bool>("goesOffline");
    QTest::newRow("stopped at an error") << false;
    QTest::newRow("scaler drawn off-line meanwhile") << true;
}

void TestLinkState::longOperationEndsOnEveryWayOut() {
    QFETCH(bool, goesOffline);
    MainWindowRig f;
    QVERIFY(f.connectSim());
    f.win->Main_scaler_State(ScalerState::Online);
    QVERIFY(f.win->tmr_readvariablesettings()->isActive());
    f.prompter.answer(PromptAnswer::No); // "Attempt to continue?"
    if (goesOffline)
        f.prompter.answer(PromptAnswer::Ok); // "Scaler OFF-Line"
    bool during = true;
    bool longDuring = false;
    [&] {
        StepRunner step(f.ctx.errors, QStringLiteral("frm_main"), QStringLiteral("operation"));
        LongOperationGuard guard(f.ctx);
        during = menu(f, "mnu_tools")->isEnabled() || f.win->tmr_readvariablesettings()->isActive();
        longDuring = f.ctx.state.LongOperation;
        if (goesOffline)
            f.win->Main_scaler_State(ScalerState::Offline);
        if (!step([] { throw ScalerError(Err::InvalidCall, QStringLiteral("test")); }))
            return;
        QFAIL("the step was not left");
    }();
    QVERIFY(!during);
    QVERIFY(longDuring);
    QVERIFY(!f.ctx.state.LongOperation);
    QCOMPARE(f.win->tmr_readvariablesettings()->isActive(), !goesOffline);
    for (const char* m : {"mnu_file", "mnu_tools", "mnu_help"})
        QVERIFY(menu(f, m)->isEnabled());
    QCOMPARE(f.win->pageSelector()->isEnabled(), !goesOffline);
    QCOMPARE(f.win->buttonStrip()->isEnabled(), !goesOffline);
    QCOMPARE(f.ctx.state.MenusEnabled, !goesOffline);
    QVERIFY(f.prompter.allAnswered());
    QVERIFY(f.prompter.unexpected().isEmpty());
}

// The read of every setting (run when the link first comes on-line) is a long operation: menus,
// panel and status poll off while it reads, back at its end. Inside another long operation (the
// start-up opening the link) the flag stays set.
void TestLinkState::readOfEverySettingIsALongOperation_data() {
    QTest::addColumn<bool>("inside");
    QTest::newRow("on its own") << false;
    QTest::newRow("inside another long operation") << true;
}

void TestLinkState::readOfEverySettingIsALongOperation() {
    QFETCH(bool, inside);
    MainWindowRig f;
    QVERIFY(f.connectSim());
    f.win->Main_scaler_State(ScalerState::Online);
    QVERIFY(f.win->tmr_readvariablesettings()->isActive());
    std::optional<LongOperationGuard> outer;
    if (inside)
        outer.emplace(f.ctx);
    struct During {
        bool seen = false, longOperation = false, menus = true, poll = true;
    } during;
    connect(&f.sim, &q5sim::ScalerSim::commandReceived, this, [&](const QByteArray& c) {
        if (during.seen || !c.startsWith("F80"))
            return;
        during.seen = true;
        during.longOperation = f.ctx.state.LongOperation;
        during.menus = menu(f, "mnu_tools")->isEnabled();
        during.poll = f.win->tmr_readvariablesettings()->isActive();
    });
    QVERIFY(Main_ReadScalerSettings(*f.win));
    QVERIFY(during.seen);
    QVERIFY(during.longOperation);
    QVERIFY(!during.menus);
    QVERIFY(!during.poll);
    QCOMPARE(f.ctx.state.LongOperation, inside);
    QVERIFY(menu(f, "mnu_tools")->isEnabled());
    QVERIFY(f.win->pageSelector()->isEnabled());
    QVERIFY(f.win->tmr_readvariablesettings()->isActive());
    QVERIFY(!f.win->progressWindow()->isLoaded());
    outer.reset();
    QVERIFY(!f.ctx.state.LongOperation);
    QVERIFY(f.prompter.unexpected().isEmpty());
}

void TestLinkState::demoMode() {
    MainWindowRig f;
    f.prompter.answer(PromptAnswer::Yes);
    f.win->mnu_help_demo_Click();
    QVERIFY(f.ctx.state.DemoMode);
    QVERIFY(menu(f, "mnu_help_demo")->isChecked());
    QCOMPARE(f.win->stateCaption()->text(), QStringLiteral(" Scaler *** DEMO MODE ***"));
    QVERIFY(!f.win->tmr_readvariablesettings()->isActive());
    QCOMPARE(f.prompter.asked()[0].title, QStringLiteral("Demo mode"));

    // Off-line in demo mode: no box, the demo caption, the menus and the poll on, the panel off.
    f.win->Main_scaler_State(ScalerState::Offline);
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
    MainWindowRig f;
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
    MainWindowRig f;
    QVERIFY(f.connectSim());
    f.win->Main_scaler_State(ScalerState::Online);
    f.sim.setFault(q5sim::Fault::Silent);
    f.ctx.link.timings().answerMs = 100;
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
    // Given up as a transfer gives a silent scaler up: the link is let go, and the loss, told,
    // is told no more (the link's own report of it comes to nothing).
    QVERIFY(f.ctx.link.wasLost());
    QVERIFY(!f.ctx.link.IsOpen());
    QCoreApplication::processEvents();
    QCOMPARE(f.prompter.asked().size(), size_t(4));
}

void TestLinkState::statusPollRefreshesControlsOnlyOnChange() {
    // Of the polled values only the film mode is shown through the table: the controls are
    // brought in line with the table when it changed, and left alone otherwise.
    MainWindowRig f;
    QVERIFY(f.connectSim());
    f.sim.setValue(227, 0, 0);
    auto* freeze = f.c<QCheckBox>(QStringLiteral("chk_freeze(1)"));
    auto* filmMode = f.c<ctl_ActiveLabel>(QStringLiteral("actl_filemode"));
    QVERIFY(!freeze->isChecked());
    // A table value no control shows yet: only a refresh would show it.
    f.setValue(156, 0, 1);
    f.win->tmr_readvariablesettings_Timer();
    QVERIFY(!freeze->isChecked());
    QVERIFY(!filmMode->Value());

    f.sim.setValue(227, 0, 1);
    f.win->tmr_readvariablesettings_Timer();
    QVERIFY(filmMode->Value());
    QVERIFY(freeze->isChecked());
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
    MainWindowRig f;
    QVERIFY(f.connectSim());
    f.win->Main_scaler_State(ScalerState::Online);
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

// The scaler falls silent before the type check has had its answer. The check's unanswered read
// leaves the verdict to the status poll at once: its three reports, then off-line; the next tick
// of the check reads and says nothing. A scaler that leaves only the type read unanswered is not
// reported at all and stays on-line; the check tries again.
void TestLinkState::silentBeforeTheTypeCheck_data() {
    QTest::addColumn<bool>("allSilent");
    QTest::addColumn<QList<QByteArray>>("wire");
    QTest::addColumn<QStringList>("boxes");
    // The exchanges the scaler leaves unanswered, counted over both ticks of the check.
    QTest::addColumn<QList<int>>("unanswered");
    QTest::newRow("scaler silent")
        << true << QList<QByteArray>{"F8000C444\r", "F80008808\r", "F8000D757\r", "F8000D555\r"}
        << QStringList{"Application problem | Error 9007", "Application problem | Error 9007",
                       "Application problem | Error 9007", "Communications | Scaler OFF-Line"}
        << QList<int>{1, 2, 3, 4};
    QTest::newRow("only the type read unanswered")
        << false << QList<QByteArray>{"F8000C444\r", "F80008808\r", "F80008909\r", "F8000E363\r",
                                      "F8000D757\r", "F8000CD4D\r", "F8000CE4E\r", "F8000D555\r",
                                      "F8000D454\r", "F8000D353\r"}
        << QStringList{} << QList<int>{1, 11};
}

void TestLinkState::silentBeforeTheTypeCheck() {
    QFETCH(bool, allSilent);
    QFETCH(QList<QByteArray>, wire);
    QFETCH(QStringList, boxes);
    QFETCH(QList<int>, unanswered);
    MainWindowRig f;
    QVERIFY(f.connectSim());
    QVERIFY(f.win->Main_OpenComms());
    f.win->Tmr_checksdi()->start();
    f.sim.clearCommands();
    // The unanswered reads are what this is about: the program's own answer deadline. The
    // answered ones get patient deadlines.
    const BriefDeadlines deadlines(f.ctx.link, {unanswered.begin(), unanswered.end()},
                                   &LinkTimings::answerMs, 100);
    if (allSilent) {
        f.sim.setFault(q5sim::Fault::Silent);
    } else {
        answerFrames(f.sim, [&f](const QByteArray& frame) {
            return frame == "F8000C444\r" ? QByteArray() : f.sim.parameterAnswer(frame);
        });
    }
    f.prompter.setDefaultAnswer(PromptAnswer::Ok);
    // A real box lets the poll's timer fire while the operator reads it.
    f.prompter.setWhileShown([&f](const PromptRequest&) {
        if (f.win->tmr_readvariablesettings()->isActive())
            f.win->tmr_readvariablesettings_Timer();
    });

    f.win->Tmr_checksdi_Timer();
    QStringList shown;
    for (const PromptRequest& r : f.prompter.asked())
        shown << r.title + QStringLiteral(" | ") + r.text.section(QStringLiteral("\r\n"), 0, 0);
    QCOMPARE(shown, boxes);
    QCOMPARE(f.sim.commands(), wire);
    QCOMPARE(f.ctx.state.ScalerOnline, !allSilent);
    QCOMPARE(f.win->stateCaption()->text(),
             allSilent ? QStringLiteral(" Scaler OFF-Line") : QStringLiteral(" Scaler ON-Line"));
    QCOMPARE(f.win->stateColour(), allSilent ? QColor(255, 0, 0) : QColor(0, 255, 0));
    QCOMPARE(f.win->tmr_readvariablesettings()->isActive(), !allSilent);
    QVERIFY(f.win->Tmr_checksdi()->isActive());

    // Ten seconds later: the same failure is not shown again.
    f.sim.clearCommands();
    f.win->Tmr_checksdi_Timer();
    QCOMPARE(f.prompter.asked().size(), size_t(boxes.size()));
    if (allSilent)
        QCOMPARE(f.sim.commands(), QList<QByteArray>());
    else
        QCOMPARE(f.sim.commands().value(0), QByteArray("F8000C444\r"));
}

QTEST_MAIN(TestLinkState)
#include "tst_link_state.moc"
