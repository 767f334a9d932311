// Start-up and shut-down against the scaler simulator on loopback: the splash window runs the
// start-up, the first frame on the wire is the firmware-version read and the status poll follows
// about a second after the timers start; a silent scaler leaves the window off-line with its box;
// a second start is refused.

#include "app_context.h"
#include "brief_deadlines.h"
#include "config_store.h"
#include "frm_main.h"
#include "frm_progress.h"
#include "install_pages.h"
#include "parameter_db.h"
#include "parameter_protocol.h"
#include "prompter.h"
#include "scaler_link.h"
#include "scaler_sim.h"
#include "startup.h"
#include "startup_rig.h"
#include "terminator.h"
#include "test_folders.h"

#include "ButtonStrip.h"
#include "Larktab.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void startsAgainstSimulator();
    void silentScalerStartsOffline();
    void loadedDefaultSetupShowsNoBox();
    void secondStartIsRefused();
    void keyBeforeFirstTickStartsOnce();
    void startsOncePaintedWithoutWaitingForTheTick();
    void windowIsPaintedBeforeTheLinkOpens();
    void everyPageIsShownBeforeTheLinkOpens();
    void helperThreadsLimitedUntilStartupEnds();
    void pollTickWhileTheLinkOpensReadsNothing();
    void withoutSetupReadsBeforeAnyResync();
    void offlineStartReadsWhenBroughtOnline();
    void firstStartStripNamesTheChosenFunctions_data();
    void firstStartStripNamesTheChosenFunctions();
    void unitCountReadAsTheStoreReadsIt();
    void damagedDatabase_data();
    void damagedDatabase();
    void shutdownReportsDatabaseNeverOpened_data();
    void shutdownReportsDatabaseNeverOpened();
    void stopDuringStartupEndsIt();
};

namespace {
const QByteArray kVersionRead = "F8000D252\r";
// The status reads of one poll tick: frequency, lines, film mode; hours, temperature, fan;
// day, month, year.
const QList<QByteArray> kStatusReads = {"F80008808\r", "F80008909\r", "F8000E363\r",
                                        "F8000D757\r", "F8000CD4D\r", "F8000CE4E\r",
                                        "F8000D555\r", "F8000D454\r", "F8000D353\r"};
// A whole read of the scaler's values: one read per channel of every bulk data type.
constexpr qsizetype kBulkReads = 252;
const QString kStartupError = QStringLiteral(
    "No default.q5s file found\r\n\r\nThe application will still run, However you should use "
    "\r\nthe Read function to read your default scaler settings.\r\nThen use Save to create the "
    "default.q5s file");

} // namespace

void TestStartup::init() {
    // Nothing reaches the user's own settings store.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, ConfigStore::Organisation,
                ConfigStore::Application);
    QVERIFY(s.fileName().startsWith(TestFolders::root()));
}

void TestStartup::startsAgainstSimulator() {
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    sim.setValue(136, 0, 469);
    sim.setValue(137, 0, 525);
    StartupRig app(sim.tcpPort());
    app.prompter.answer(PromptAnswer::Ok); // "Startup error": there is no default.q5s yet
    // The box stands over the main window before the link is opened: its lamp says off-line.
    QStringList behindBoxes;
    app.prompter.setWhileShown([&app, &behindBoxes](const PromptRequest&) {
        const frm_Main* w = app.window();
        behindBoxes << (w ? w->stateColour().name() + w->stateCaption()->text()
                          : QStringLiteral("no main window"));
    });
    // The timers start inside start(): the first poll comes at least 700 ms after the clock
    // started before it, from the poll timer running at its one-second start. The first status
    // read is the one after the version read and the whole read; it is caught as it arrives,
    // however long the machine takes to get here.
    QElapsedTimer beforeStart;
    beforeStart.start();
    int pollInterval = -1;
    qint64 earliest = -1;
    QObject::connect(&sim, &q5sim::ScalerSim::commandReceived, &sim, [&] {
        if (pollInterval < 0 && sim.commands().size() == 1 + kBulkReads + 1 && app.window()) {
            pollInterval = app.window()->tmr_readvariablesettings()->interval();
            earliest = beforeStart.elapsed();
        }
    });
    QVERIFY(app.start());

    QCOMPARE(app.prompter.asked().size(), size_t(1));
    QCOMPARE(app.prompter.asked()[0].title, QStringLiteral("Startup error"));
    QCOMPARE(app.prompter.asked()[0].text, kStartupError);
    QCOMPARE(behindBoxes, QStringList{QStringLiteral("#ff0000 Scaler OFF-Line")});
    QTRY_VERIFY(app.startup.splash() == nullptr);

    // The first frame on the wire is the firmware-version read; the scaler is on-line. With no
    // setup loaded, the whole read of the scaler's values follows at once.
    QCOMPARE(sim.commands().first(), kVersionRead);
    QCOMPARE(sim.commands().size(), 1 + kBulkReads);
    frm_Main* w = app.window();
    QVERIFY(app.ctx.state.ScalerOnline);
    QCOMPARE(w->stateCaption()->text(), QStringLiteral(" Scaler ON-Line"));
    QCOMPARE(w->stateColour(), QColor(0, 255, 0));
    QCOMPARE(w->ctl<QLabel>(QStringLiteral("lbl_softwareversion"))->text(), QStringLiteral("162"));
    QCOMPARE(w->menuItem(QStringLiteral("mnu_tools_online"))->text(),
             QStringLiteral("Take scaler offline"));
    QVERIFY(w->tmr_readvariablesettings()->isActive());
    QVERIFY(w->Tmr_checksdi()->isActive());
    // The default table after a missing default setup: default flags, the values read.
    QVERIFY(app.ctx.state.dt(187).PerInput != 0);
    QCOMPARE(app.ctx.state.dt(134).Value[0], 0);
    QCOMPARE(app.ctx.state.dt(136).Value[0], 469);

    // The status reads come about a second after the timers started.
    QTRY_VERIFY_WITH_TIMEOUT(pollInterval >= 0, 20000);
    QVERIFY2(earliest >= 700, qPrintable(QString::number(earliest)));
    QCOMPARE(pollInterval, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(sim.commands().size() >= 1 + kBulkReads + kStatusReads.size(), 20000);
    QTest::qWait(100); // the poll's binding echoes nothing: every control shows the table
    QCOMPARE(sim.commands().mid(1 + kBulkReads), kStatusReads);
    QCOMPARE(w->ctl<QLabel>(QStringLiteral("lbl_num_freq(0)"))->text(), QStringLiteral("469 Hz"));
    QCOMPARE(w->ctl<QLabel>(QStringLiteral("lbl_num_lines(1)"))->text(), QStringLiteral("525"));
    QCOMPARE(w->tmr_readvariablesettings()->interval(), 10000);
    const QString out = qEnvironmentVariable("Q5_TEST_OUTPUT");
    if (!out.isEmpty() && QDir().mkpath(out))
        w->grab().save(QDir(out).filePath(QStringLiteral("mainwindow-started-online.png")));

    // Closing the main window closes the link and the database.
    w->close();
    QVERIFY(!app.ctx.link.IsOpen());
    QVERIFY(!QSqlDatabase::contains(ParameterDb::ConnectionName));
    QVERIFY(app.prompter.unexpected().isEmpty());
}

void TestStartup::silentScalerStartsOffline() {
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    sim.setFault(q5sim::Fault::Silent);
    StartupRig app(sim.tcpPort());
    app.ctx.link.timings().answerMs = 100;
    app.prompter.answer(PromptAnswer::Ok); // "Startup error"
    app.prompter.answer(PromptAnswer::Ok); // "Scaler OFF-Line"
    QVERIFY(app.start());

    const auto& asked = app.prompter.asked();
    QCOMPARE(asked.size(), size_t(2));
    QCOMPARE(asked[1].title, QStringLiteral("Communications"));
    QCOMPARE(asked[1].text, QStringLiteral("Scaler OFF-Line"));
    QCOMPARE(asked[1].icon, PromptIcon::Information);
    QCOMPARE(sim.commands(), QList<QByteArray>{kVersionRead});

    frm_Main* w = app.window();
    const AppState& s = app.ctx.state;
    QVERIFY(!s.ScalerOnline);
    QCOMPARE(s.ScalerDisabled, 1);
    QCOMPARE(w->stateCaption()->text(), QStringLiteral(" Scaler OFF-Line"));
    QCOMPARE(w->stateColour(), QColor(255, 0, 0));
    QCOMPARE(w->menuItem(QStringLiteral("mnu_tools_online"))->text(),
             QStringLiteral("Bring scaler online"));
    QVERIFY(w->menuItem(QStringLiteral("mnu_tools_online"))->isEnabled());
    QVERIFY(!w->menuItem(QStringLiteral("mnu_tools_presets"))->isEnabled());
    QVERIFY(w->menuItem(QStringLiteral("mnu_tools"))->isEnabled());
    QVERIFY(!w->pageSelector()->isEnabled());
    // The end of the start-up leaves the poll off in the off-line state, and nothing is read.
    QVERIFY(!w->tmr_readvariablesettings()->isActive());
    QTest::qWait(1300);
    QCOMPARE(sim.commands().size(), 1);
    QVERIFY(app.prompter.unexpected().isEmpty());
}

void TestStartup::loadedDefaultSetupShowsNoBox() {
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    StartupRig app(sim.tcpPort());
    QString asked;
    app.startup.setSetupLoader([&](frm_Main&, const QString& file, int items) {
        asked = file;
        app.ctx.state.dt(134).Value[0] = 250;
        return items == ItemSettings;
    });
    QVERIFY(app.start());
    QCOMPARE(asked, app.ctx.state.ProgramFolder + QStringLiteral("default.q5s"));
    QVERIFY(app.prompter.asked().empty());
    QCOMPARE(app.ctx.state.dt(134).Value[0], 250);
}

void TestStartup::secondStartIsRefused() {
    QTemporaryDir lockFolder;
    const q5sim::ClosedPort closedPort;
    const quint16 closed = closedPort.port();
    auto first = std::make_unique<StartupRig>(closed);
    first->startup.setLockFolder(lockFolder.path());
    QVERIFY(first->startup.Main());
    // Showing a splash window lets events run: on a busy machine its first tick may already
    // have started the program inside Main(). Otherwise it is kept at its splash.
    if (first->startup.splash())
        first->startup.splash()->Tmr_splash_close()->stop();
    QVERIFY(first->startup.splash() || first->startup.mainWindow());
    const size_t firstAsked = first->prompter.asked().size();

    StartupRig second(closed);
    second.startup.setLockFolder(lockFolder.path());
    QVERIFY(!second.startup.Main());
    QCOMPARE(second.prompter.asked().size(), size_t(1));
    const PromptRequest& box = second.prompter.asked()[0];
    QCOMPARE(box.title, QStringLiteral("Start Error"));
    QCOMPARE(box.text, QStringLiteral("The Q5 Control Panel is already running\r\n"
                                      "Only one copy of the control panel can be run at a time"));
    QCOMPARE(box.icon, PromptIcon::Warning);
    QVERIFY(!second.startup.splash());
    QVERIFY(!second.startup.mainWindow());
    // The first instance is untouched and keeps the lock.
    QVERIFY(first->startup.splash() || first->startup.mainWindow());
    QCOMPARE(first->prompter.asked().size(), firstAsked);
    StartupRig third(closed);
    third.startup.setLockFolder(lockFolder.path());
    QVERIFY(!third.startup.Main());

    // Once the first has ended, its lock file left behind, the next start goes ahead.
    first.reset();
    StartupRig fourth(closed);
    fourth.startup.setLockFolder(lockFolder.path());
    QVERIFY(fourth.startup.Main());
    if (fourth.startup.splash())
        fourth.startup.splash()->Tmr_splash_close()->stop();
    QVERIFY(fourth.startup.splash() || fourth.startup.mainWindow());
    for (const PromptRequest& box : fourth.prompter.asked())
        QVERIFY(box.title != QStringLiteral("Start Error"));
}

// A stop while the start-up waits (here inside the default-setup step, as when the operator
// closes the program while the first start's box is up) closes the database; the rest of the
// start-up must not run against it and log errors.
void TestStartup::stopDuringStartupEndsIt() {
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    StartupRig app(sim.tcpPort());
    bool stopped = false;
    app.startup.setSetupLoader([&](frm_Main& window, const QString&, int) {
        window.close();
        stopped = true;
        return false;
    });
    QVERIFY(app.startup.Main());
    QTRY_VERIFY(stopped);
    QVERIFY(!QSqlDatabase::contains(ParameterDb::ConnectionName));
    QFile log(app.ctx.state.ProgramFolder + QStringLiteral("error.log"));
    QString logged;
    if (log.open(QIODevice::ReadOnly))
        logged = QString::fromUtf8(log.readAll());
    QCOMPARE(logged, QString());
    QVERIFY(app.prompter.asked().empty()); // no "Startup error" box after the stop
    QVERIFY(sim.commands().isEmpty());     // and no link opened
    QVERIFY(!app.window()->isVisible());
}

void TestStartup::keyBeforeFirstTickStartsOnce() {
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    StartupRig app(sim.tcpPort());
    app.prompter.answer(PromptAnswer::Ok); // "Startup error"
    QVERIFY(app.startup.Main());
    QTest::keyClick(app.startup.splash(), Qt::Key_A);
    // The start-up ran inside the key press.
    QVERIFY(app.window() && app.window()->isVisible());
    QTest::qWait(200); // the splash window's 50 ms tick would come in here
    QCOMPARE(sim.commands().first(), kVersionRead);
    QCOMPARE(sim.commands().size(), 1 + kBulkReads);
    QCOMPARE(app.prompter.asked().size(), size_t(1));
}

void TestStartup::startsOncePaintedWithoutWaitingForTheTick() {
    // The splash window's timer never ticks here: its paint alone starts the start-up.
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    StartupRig app(sim.tcpPort());
    app.prompter.answer(PromptAnswer::Ok); // "Startup error"
    QVERIFY(app.startup.Main());
    app.startup.splash()->Tmr_splash_close()->stop();
    QTRY_VERIFY(app.window() && app.window()->isVisible());
    QTRY_VERIFY(app.startup.splash() == nullptr);
    QCOMPARE(sim.commands().first(), kVersionRead);
    QCOMPARE(app.prompter.asked().size(), size_t(1));
}

// The status poll runs from the on-line drawing, a step before the link is opened; a tick that
// comes before the link is open (here every pass of the event loop) reads nothing, and the
// first poll follows the start-up on an open link.
void TestStartup::pollTickWhileTheLinkOpensReadsNothing() {
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    StartupRig app(sim.tcpPort());
    app.prompter.answer(PromptAnswer::Ok); // "Startup error"
    app.startup.setMainWindowReady(
        [](frm_Main& w) { w.tmr_readvariablesettings()->setInterval(0); });
    QVERIFY(app.start());
    QTRY_VERIFY_WITH_TIMEOUT(sim.commands().size() >= 1 + kBulkReads + kStatusReads.size(), 20000);

    QCOMPARE(app.prompter.asked().size(), size_t(1));
    QCOMPARE(app.prompter.asked()[0].title, QStringLiteral("Startup error"));
    QCOMPARE(sim.commands().first(), kVersionRead);
    QCOMPARE(sim.commands().mid(1 + kBulkReads, kStatusReads.size()), kStatusReads);
    QVERIFY(app.ctx.state.ScalerOnline);
    QVERIFY(!app.ctx.state.LongOperation);
    QCOMPARE(app.window()->stateCaption()->text(), QStringLiteral(" Scaler ON-Line"));
}

void TestStartup::windowIsPaintedBeforeTheLinkOpens() {
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    StartupRig app(sim.tcpPort());
    app.prompter.answer(PromptAnswer::Ok); // "Startup error"
    // Watches the main window's paints from its creation; notes whether it had been painted when
    // the first frame went out.
    struct PaintWatch : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* e) override {
            painted = painted || e->type() == QEvent::Paint;
            return false;
        }
    } watch;
    app.startup.setMainWindowReady([&watch](frm_Main& w) { w.installEventFilter(&watch); });
    std::optional<bool> paintedAtFirstFrame;
    QObject::connect(&app.ctx.link, &ScalerLink::sent, [&](const QByteArray&) {
        if (!paintedAtFirstFrame)
            paintedAtFirstFrame = watch.painted;
    });
    QVERIFY(app.start());
    QVERIFY(paintedAtFirstFrame.has_value());
    QVERIFY(*paintedAtFirstFrame);
}

// The pages parked beside the window wait for its first paint to be laid out; all eight are
// shown again, the first at the page area's corner, before the first frame goes out.
void TestStartup::everyPageIsShownBeforeTheLinkOpens() {
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    StartupRig app(sim.tcpPort());
    app.prompter.answer(PromptAnswer::Ok); // "Startup error"
    std::optional<QList<bool>> shownAtFirstFrame;
    QObject::connect(&app.ctx.link, &ScalerLink::sent, [&](const QByteArray&) {
        if (shownAtFirstFrame)
            return;
        shownAtFirstFrame.emplace();
        for (int k = 0; k < app.window()->pageCount(); ++k)
            shownAtFirstFrame->append(app.window()->pageFrame(k)->isVisible());
    });
    QVERIFY(app.start());
    QVERIFY(shownAtFirstFrame.has_value());
    QCOMPARE(*shownAtFirstFrame, QList<bool>({true, true, true, true, true, true, true, true}));
    QCOMPARE(app.window()->pageFrame(0)->pos(), QPoint(46, 102));
    for (int k = 1; k < 8; ++k)
        QCOMPARE(app.window()->pageFrame(k)->x(), frm_Main::PageParked);
}

// The painter's helper threads are held to one from the splash until the start-up ends, and
// get their limit back afterwards.
void TestStartup::helperThreadsLimitedUntilStartupEnds() {
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    QThreadPool::globalInstance()->setMaxThreadCount(5);
    {
        StartupRig app(sim.tcpPort());
        app.prompter.answer(PromptAnswer::Ok); // "Startup error"
        int duringStartup = 0;
        app.startup.setMainWindowReady(
            [&](frm_Main&) { duringStartup = QThreadPool::globalInstance()->maxThreadCount(); });
        QVERIFY(app.start());
        QCOMPARE(duringStartup, 1);
        QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), 5);
    }
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), 5);
}

namespace {
// The scaler's own per-input settings, which a new panel has never seen: brightness, sharpness
// and de-interlace on every input.
void setScalerOwn(q5sim::ScalerSim& sim) {
    for (int ch = 0; ch <= 10; ++ch) {
        sim.setValue(187, ch, 1 + ch);
        sim.setValue(128, ch, 2 + ch);
        sim.setValue(184, ch, 1 + ch % 2);
    }
}
void checkScalerOwn(const q5sim::ScalerSim& sim) {
    for (int ch = 0; ch <= 10; ++ch) {
        QCOMPARE(sim.value(187, ch), 1 + ch);
        QCOMPARE(sim.value(128, ch), 2 + ch);
        QCOMPARE(sim.value(184, ch), 1 + ch % 2);
    }
}

// The operator picks every program source in turn from the Input page's list.
void pickEverySource(frm_Main& w) {
    auto* list = w.ctl<QComboBox>(QStringLiteral("cbo_set_program(0)"));
    QVERIFY(list && list->count() > 1);
    for (int i = list->count() - 1; i >= 0; --i)
        list->setCurrentIndex(i);
}
} // namespace

void TestStartup::withoutSetupReadsBeforeAnyResync() {
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    setScalerOwn(sim);
    sim.setValue(130, 0, 4);
    StartupRig app(sim.tcpPort());
    app.startup.setMainWindowReady([&app](frm_Main& w) { installPages(w, app.ctx); });
    app.prompter.answer(PromptAnswer::Ok); // "Startup error"
    QVERIFY(app.start());
    frm_Main* w = app.window();
    const AppState& s = app.ctx.state;
    // Read under the progress window, which is gone again; the panel is operable.
    QCOMPARE(s.dt(187).Value[5], 6);
    QCOMPARE(s.currentInput(), 4);
    QVERIFY(!w->progressWindow().window().isLoaded());
    QVERIFY(w->pageSelector()->isEnabled());
    QVERIFY(w->tmr_readvariablesettings()->isActive());

    const qsizetype before = sim.commands().size();
    pickEverySource(*w);
    QVERIFY(sim.commands().size() > before); // the sources were written
    checkScalerOwn(sim);
    QCOMPARE(app.prompter.asked().size(), size_t(1));
}

void TestStartup::offlineStartReadsWhenBroughtOnline() {
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    setScalerOwn(sim);
    sim.setFault(q5sim::Fault::Silent, 1); // the start-up's version read
    StartupRig app(sim.tcpPort());
    // The silent read is waited out briefly; the answered ones get patient deadlines.
    const BriefDeadlines deadlines(app.ctx.link, {1}, &LinkTimings::answerMs, 100);
    app.startup.setMainWindowReady([&app](frm_Main& w) { installPages(w, app.ctx); });
    app.prompter.answer(PromptAnswer::Ok); // "Startup error"
    app.prompter.answer(PromptAnswer::Ok); // "Scaler OFF-Line"
    QVERIFY(app.start());
    frm_Main* w = app.window();
    QCOMPARE(sim.commands().size(), 1);
    QVERIFY(app.ctx.state.valueUnread(187, 5));

    // Brought on-line by the operator: the values are read first.
    w->mnu_tools_online_Click();
    QVERIFY(app.ctx.state.ScalerOnline);
    QCOMPARE(sim.commands().size(), 2 + kBulkReads);
    QCOMPARE(app.ctx.state.dt(187).Value[5], 6);
    QVERIFY(!app.ctx.state.valueUnread(187, 5));
    // Only the first time the link comes on-line.
    app.prompter.answer(PromptAnswer::Ok); // "Scaler OFF-Line"
    w->mnu_tools_online_Click();
    w->mnu_tools_online_Click();
    QCOMPARE(sim.commands().size(), 3 + kBulkReads);

    pickEverySource(*w);
    checkScalerOwn(sim);
}

// Without "default.q5s" each front-panel button takes the function the scaler holds for it, and
// the strip names it as the "Buttons" page does.
void TestStartup::firstStartStripNamesTheChosenFunctions_data() {
    QTest::addColumn<QList<int>>("functions"); // data type 170 on buttons 0..9
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("factory functions")
        << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
        << QStringList{"Select RGB1", "Select RGB1", "Select RGB1", "Select RGB1", "Select RGB1",
                       "Select RGB1", "Select RGB1", "Select RGB1", "Select RGB1", "Select RGB1"}
        << QStringList{"RGB1", "RGB1", "RGB1", "RGB1", "RGB1",
                       "RGB1", "RGB1", "RGB1", "RGB1", "RGB1"};
    QTest::newRow("the scaler's own functions")
        << QList<int>{3, 10, 14, 15, 0, 1, 2, 9, 11, 23}
        << QStringList{"Select CV1",  "Zoom In",     "Freeze",      "Recall Preset 1",
                       "Select RGB1", "Select RGB2", "Select RGB3", "Select LOGO",
                       "Zoom Out",    "Film Mode"}
        << QStringList{"CV1", "Z+", "FRZ", "P1", "RGB1", "RGB2", "RGB3", "LOGO", "Z-", "FILM"};
}

void TestStartup::firstStartStripNamesTheChosenFunctions() {
    QFETCH(QList<int>, functions);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, names);
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    for (int b = 0; b < 10; ++b)
        sim.setValue(170, b, functions[b]);
    StartupRig app(sim.tcpPort());
    app.startup.setMainWindowReady([&app](frm_Main& w) { installPages(w, app.ctx); });
    app.prompter.answer(PromptAnswer::Ok); // "Startup error"
    QVERIFY(app.start());
    frm_Main* w = app.window();
    QStringList shownListed, shownAliases, captions;
    for (int b = 0; b < 10; ++b) {
        shownListed << w->ctl<QComboBox>(controlObjectName("cbo_buttonSetup", b))->currentText();
        shownAliases << w->ctl<QLineEdit>(controlObjectName("lbl_buttonalias", b))->text();
        captions << w->buttonStrip()->lbl_bttn(b)->text();
    }
    QCOMPARE(shownListed, listed);
    QCOMPARE(shownAliases, names);
    QCOMPARE(captions, names);
    const QString out = qEnvironmentVariable("Q5_TEST_OUTPUT");
    if (!out.isEmpty() && QDir().mkpath(out)) {
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        w->grab().save(QDir(out).filePath(QStringLiteral("first-start-strip-%1.png").arg(tag)));
        w->Main_ShowPageFrame(0, 4);
        w->grab().save(QDir(out).filePath(QStringLiteral("first-start-buttons-%1.png").arg(tag)));
    }
    // Nothing went back to the scaler: it keeps its functions.
    for (int b = 0; b < 10; ++b)
        QCOMPARE(sim.value(170, b), functions[b]);
    QCOMPARE(app.prompter.asked().size(), size_t(1));
}

// "Number of Channels=1.0" loads as 1, and the start-up sizes the unit array by the same rule:
// no "Type mismatch" report.
void TestStartup::unitCountReadAsTheStoreReadsIt() {
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    StartupRig app(sim.tcpPort());
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, ConfigStore::Organisation,
                    ConfigStore::Application);
        s.setValue(QStringLiteral("SCALERControl/Number of Channels"), QStringLiteral("1.0"));
        s.sync();
    }
    app.prompter.answer(PromptAnswer::Ok); // "Startup error": there is no default.q5s
    QVERIFY(app.start());
    QCOMPARE(app.prompter.asked().size(), size_t(1));
    QCOMPARE(app.prompter.asked()[0].title, QStringLiteral("Startup error"));
    QCOMPARE(app.ctx.state.MultiUnitArray.size(), size_t(2));
}

// A parameter database that cannot serve (junk, empty, a folder): one box says why in plain words
// and offers to rebuild it; Yes keeps the damaged file beside the new one and starts as usual, No
// ends the program cleanly with nothing else shown.
void TestStartup::damagedDatabase_data() {
    QTest::addColumn<int>("kind"); // 0 junk, 1 empty, 2 folder, 3 another program's database
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("rebuild");
    const QString junk =
        QStringLiteral("the file is not a database (it is damaged, or it is some other file)");
    QTest::newRow("junk, rebuilt") << 0 << junk << true;
    QTest::newRow("junk, declined") << 0 << junk << false;
    QTest::newRow("empty, rebuilt") << 1 << QStringLiteral("the file is empty") << true;
    QTest::newRow("folder, rebuilt") << 2 << QStringLiteral("it is a folder, not a file") << true;
    QTest::newRow("another database, rebuilt")
        << 3 << QStringLiteral("it does not hold the program's tables") << true;
}

void TestStartup::damagedDatabase() {
    QFETCH(int, kind);
    QFETCH(QString, cause);
    QFETCH(bool, rebuild);
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    StartupRig app(sim.tcpPort());
    const QString path = app.folder.filePath(QStringLiteral("scaler2004.db"));
    if (kind == 2) {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
    } else if (kind == 3) {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE Resolution (Note TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Resolution VALUES ('mine')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kind == 0 ? QByteArray("my resolutions, mangled") : QByteArray());
    }
    QByteArray before;
    if (QFile f(path); kind != 2 && f.open(QIODevice::ReadOnly))
        before = f.readAll();
    app.prompter.answer(rebuild ? PromptAnswer::Yes : PromptAnswer::No);
    if (rebuild)
        app.prompter.answer(PromptAnswer::Ok); // "Startup error": there is no default.q5s
    app.startup.main_init();

    const auto& asked = app.prompter.asked();
    QVERIFY(!asked.empty());
    QCOMPARE(asked[0].title, QStringLiteral("Parameter database"));
    QVERIFY2(asked[0].text.startsWith(QStringLiteral("The parameter database cannot be used: ") +
                                      cause + QStringLiteral(".\r\n")),
             qPrintable(asked[0].text));
    QCOMPARE(asked[0].buttons, PromptButtons::YesNo);
    const QStringList aside = QDir(app.folder.path())
                                  .entryList({QStringLiteral("scaler2004.damaged-*.db")},
                                             QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    if (!rebuild) {
        QCOMPARE(asked.size(), size_t(1));
        QVERIFY(app.terminator.requested());
        QCOMPARE(app.terminator.exitCode(), 0);
        QVERIFY(app.window() == nullptr);
        QVERIFY(aside.isEmpty());
        return;
    }
    QCOMPARE(asked.size(), size_t(2));
    QCOMPARE(asked[1].title, QStringLiteral("Startup error"));
    QVERIFY(!app.terminator.requested());
    QVERIFY(app.window() != nullptr);
    QCOMPARE(aside.size(), 1);
    QVERIFY(asked[0].text.contains(aside[0]));
    if (kind == 0 || kind == 3) {
        // Kept as it was, byte for byte.
        QFile kept(app.folder.filePath(aside[0]));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
        if (kind == 0)
            QCOMPARE(before, QByteArray("my resolutions, mangled"));
    }
    {
        const QString check = QStringLiteral("rebuilt check");
        QVERIFY(ParameterDb::openUsable(path, check).isEmpty());
        QSqlDatabase::removeDatabase(check);
    }
    QVERIFY(app.window()->ctl<QComboBox>(QStringLiteral("cbo_set_opimage(0)"))->count() > 0);
}

void TestStartup::shutdownReportsDatabaseNeverOpened_data() {
    QTest::addColumn<bool>("goOn");
    QTest::newRow("continue") << true;
    QTest::newRow("stop") << false;
}

void TestStartup::shutdownReportsDatabaseNeverOpened() {
    QFETCH(bool, goOn);
    const QString unknownError =
        QStringLiteral("An Error Occured in the application\r\nAttempt to continue?");
    q5sim::ScalerSim sim;
    QVERIFY(sim.listenTcp(0));
    StartupRig app(sim.tcpPort());
    // A file stands where the program folder should be: neither the folder nor the database in
    // it can be made, so the database cannot be opened.
    const QString blocker = app.folder.filePath(QStringLiteral("blocked"));
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    }
    app.ctx.state.ProgramFolder = blocker + QLatin1Char('/');
    app.prompter.setDefaultAnswer(PromptAnswer::Yes); // the start-up goes on after every report
    app.startup.main_init();
    const auto& asked = app.prompter.asked();
    QVERIFY(!asked.empty());
    QCOMPARE(asked[0].text, unknownError); // the database that could not be opened
    QVERIFY(app.window() && app.window()->isVisible());
    QVERIFY(app.ctx.link.IsOpen());

    // The shut-down's report goes to a log the test can read.
    const QString logPath = app.folder.filePath(QStringLiteral("shutdown.log"));
    app.ctx.errors.starterrorhandler(logPath, 2);
    app.prompter.setDefaultAnswer(std::nullopt);
    app.prompter.answer(goOn ? PromptAnswer::Yes : PromptAnswer::No);
    const size_t before = asked.size();
    QVERIFY(app.window()->close());

    QCOMPARE(asked.size(), before + 1);
    QCOMPARE(asked.back().text, unknownError);
    QCOMPARE(asked.back().buttons, PromptButtons::YesNo);
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].endsWith(
                 QStringLiteral(
                     " FILE:frm_main SUB:form_unload Error:3704 Desc: The parameter database ") +
                 QDir::toNativeSeparators(blocker + QStringLiteral("/scaler2004.db")) +
                 QStringLiteral(" is not open: it cannot be closed")),
             qPrintable(lines[0]));
    // Either way the link is closed and the window is gone.
    QVERIFY(!app.ctx.link.IsOpen());
    QVERIFY(!app.window()->isVisible());
    QVERIFY(!QSqlDatabase::contains(ParameterDb::ConnectionName));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
