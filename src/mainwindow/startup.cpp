#include "startup.h"

#include "app_context.h"
#include "config_store.h"
#include "data_types.h"
#include "frm_main.h"
#include "link_state.h"
#include "long_operation.h"
#include "main_module.h"
#include "parameter_db.h"
#include "resolution_store.h"
#include "scaler_read.h"
#include "window_services.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlDatabase>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// Notes the first paint event of the watched window.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& window) : m_window(window) { window.installEventFilter(this); }
    ~FirstPaint() override { m_window.removeEventFilter(this); }
    // Runs the window events until the window has been painted; at once when it already was (a
    // platform may paint a window while showing it). A window the platform never exposes, or
    // one that is hidden meanwhile, ends the wait: the start-up goes on without its paint.
    void wait() {
        if (m_painted || !m_window.isVisible())
            return;
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(kLongestWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_loop = nullptr;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == &m_window && (e->type() == QEvent::Paint || e->type() == QEvent::Hide)) {
            m_painted = m_painted || e->type() == QEvent::Paint;
            if (m_loop)
                QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    // A platform that never paints the window costs the start-up no more than this.
    static constexpr int kLongestWaitMs = 400;
    QWidget& m_window;
    QEventLoop* m_loop = nullptr;
    bool m_painted = false;
};

const QString kProgramTitle = QStringLiteral("Q5 Control Panel");

QLabel* splashLabel(QWidget* parent, const QString& name, const QString& text, double points,
                    bool bold, Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(align);
    l->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    return l;
}
} // namespace

// --- The single-instance lock -----------------------------------------------------------------

// An exclusive lock on the lock file, held while the program runs. The system releases it when
// the process ends, however it ends, so a crashed run leaves no lock behind, and taking it writes
// nothing (a lock file with its owner written and synced to disk costs a disk flush at every
// start). The file itself stays: removing it on exit would let a starting instance lock a file
// that another one is about to replace.
class InstanceLock {
public:
    explicit InstanceLock(const QString& path) {
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return;
        }
        m_fd = fd;
    }
    ~InstanceLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// --- The splash window ------------------------------------------------------------------------

frm_Splash::frm_Splash(std::function<void()> appinit, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_appinit(std::move(appinit)),
      m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("frm_Splash"));
    setFixedSize(480, 280);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 16);
    v->addWidget(splashLabel(this, QStringLiteral("lblProductName"), kProgramTitle, 20.25, true,
                             Qt::AlignLeft));
    v->addStretch();
    v->addWidget(splashLabel(this, QStringLiteral("lblPlatform"), QStringLiteral("Win98\\WinXP"),
                             15.75, true, Qt::AlignRight));
    const QStringList parts = QStringLiteral(Q5_VERSION).split(QLatin1Char('.'));
    QString version = QStringLiteral("Version ");
    for (int i = 0; i < 3; ++i)
        version += (i ? QStringLiteral(".") : QString()) +
                   QString::number(parts.value(i, QStringLiteral("0")).toInt());
    v->addWidget(
        splashLabel(this, QStringLiteral("lblVersion"), version, 12, true, Qt::AlignRight));
    QLabel* company = splashLabel(this, QStringLiteral("lblCompany"), QStringLiteral("Ombra"), 8.25,
                                  false, Qt::AlignRight);
    company->hide();
    v->addWidget(company);
    v->addWidget(splashLabel(this, QStringLiteral("lblNotice"),
                             QStringLiteral("This program is protected by copyright law."), 8.25,
                             false, Qt::AlignRight));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_timer->setObjectName(QStringLiteral("Tmr_splash_close"));
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] { this->appinit(); });
    m_timer->start();
}

void frm_Splash::appinit() {
    // A tick or key press during the start-up's own message boxes starts nothing again.
    if (m_started)
        return;
    m_started = true;
    m_timer->stop();
    if (m_appinit)
        m_appinit();
    close();
    deleteLater();
}

void frm_Splash::keyPressEvent(QKeyEvent* e) {
    if (!e->text().isEmpty())
        appinit();
}

void frm_Splash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0, 40, 100));
    g.setColorAt(1, QColor(0, 110, 170));
    p.fillRect(rect(), g);
    // The start-up follows as soon as the window has been drawn; the timer's first tick is only
    // the latest it may begin.
    if (!m_painted) {
        m_painted = true;
        QMetaObject::invokeMethod(
            this, [this] { appinit(); }, Qt::QueuedConnection);
    }
}

// --- Start-up and shut-down
// -----------------------------------------------------------------------

Startup::Startup(AppContext& ctx) : m_ctx(ctx) {}

Startup::~Startup() {
    if (m_main && !m_shutDown)
        shutdown();
    m_main.reset();
    delete m_splash.data();
    m_lock.reset();
    restoreThreadPool();
}

bool Startup::Main() {
    AppState& s = m_ctx.state;
    if (s.ProgramFolder.isEmpty())
        s.ProgramFolder = ParameterDb::programFolder();
    QString folder = m_lockFolder.isEmpty() ? s.ProgramFolder : m_lockFolder;
    QDir().mkpath(folder);
    m_lock = std::make_unique<InstanceLock>(QDir(folder).filePath(QStringLiteral("q5panel.lock")));
    if (!m_lock->isHeld()) {
        m_ctx.prompter.message(QStringLiteral("Start Error"),
                               QStringLiteral("The Q5 Control Panel is already running\r\n"
                                              "Only one copy of the control panel can be run at a "
                                              "time"),
                               PromptIcon::Warning);
        m_lock.reset();
        return false;
    }
    // Until the start-up has ended, the painter fills with one helper thread at most: the splash
    // and the controls' pictures would otherwise start one per core (and each its own memory
    // arena) for fills of a few hundred rows, costing more than they save.
    m_poolThreads = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    m_splash = new frm_Splash([this] { appinit(); });
    m_splash->show();
    return true;
}

void Startup::restoreThreadPool() {
    if (m_poolThreads)
        QThreadPool::globalInstance()->setMaxThreadCount(*m_poolThreads);
    m_poolThreads.reset();
}

void Startup::appinit() {
    StepRunner step(m_ctx.errors, QStringLiteral("frm_splash"), QStringLiteral("appinit"));
    step([&] { main_init(); });
}

void Startup::main_init() {
    if (ending())
        return;
    // The helper threads' limit is given back however the start-up ends.
    const auto restorePool = qScopeGuard([this] { restoreThreadPool(); });
    // 1. The hourglass, until step 24.
    cls_WaitCursor wait;
    wait.SetCursor(ScreenPointer::Hourglass);
    // 2. The program folder and its error log.
    startErrorLog();
    // 3. From here on a failing step is reported; continuing runs the next step. Each phase
    // answers whether the start-up goes on.
    StepRunner step(m_ctx.errors, MainModule::ControlMain + QStringLiteral(": "),
                    QStringLiteral("main_init"));
    const bool goesOn = loadConfiguration(step) &&    // 4
                        openDbConnection(step) &&     // 5
                        readResolutionArray(step) &&  // 6, 7
                        loadMainWindow(step) &&       // 8-10
                        dimensionArrays(step) &&      // 11-14
                        loadUnitSections(step) &&     // 15
                        loadDefaultSetup(step) &&     // 16, 17
                        fillListsAndControls(step) && // 18-20
                        drawOnline(step) &&           // 21
                        showWindowAndOpenLink(step);  // 22, 23
    if (!goesOn)
        return;
    // 24. The pointer as it was.
    if (!run(step, [&] { wait.Restore(); }))
        return;
    showTipAndStartTimers(step);
}

template <class F> bool Startup::run(StepRunner& step, F&& f) {
    // A stop that arrives while a step waits (a message box runs its own event loop) shuts the
    // program down under the start-up's feet: no later step may use the link or the database.
    if (ending())
        return false;
    return step(std::forward<F>(f)) && !ending();
}

void Startup::startErrorLog() {
    AppState& s = m_ctx.state;
    if (s.ProgramFolder.isEmpty())
        s.ProgramFolder = ParameterDb::programFolder();
    // The program folder is filled on first start from the installed copies.
    ParameterDb::installProgramFolder(s.ProgramFolder);
    m_ctx.errors.starterrorhandler(s.ProgramFolder + QStringLiteral("error.log"), 2);
    m_ctx.errors.resetCount();
}

// 4. The configuration.
bool Startup::loadConfiguration(StepRunner& step) {
    return run(step, [&] { Reg_LoadSettings(m_ctx.state); });
}

// 5. The parameter database (or, when the file cannot serve, the offer to rebuild it).
bool Startup::openDbConnection(StepRunner& step) {
    bool dbReady = true;
    if (!run(step, [&] {
            m_dbConnectionText = m_ctx.state.ProgramFolder + ParameterDb::FileName;
            m_dbName = ParameterDb::ConnectionName;
            dbReady = openDatabase();
        }))
        return false;
    return dbReady;
}

// 6, 7. The resolution table, in INumber order.
bool Startup::readResolutionArray(StepRunner& step) {
    if (!run(step, [&] { m_ctx.state.ResolutionSortColumn = QStringLiteral("INumber"); }))
        return false;
    return run(step, [&] {
        QSqlDatabase db = QSqlDatabase::database(m_dbName, false);
        Main_ResDBtoResArray(db, m_ctx);
    });
}

// 8-10. The scaler held off-line; the main window, loaded but not shown, and its page area's
// corner.
bool Startup::loadMainWindow(StepRunner& step) {
    if (!run(step, [&] { setScalerState(m_ctx, ScalerState::Held); }))
        return false;
    if (!run(step, [&] {
            // Only the page shown first is built before the window is painted; the others follow
            // the paint, before the link is opened.
            m_main = std::make_unique<frm_Main>(m_ctx, nullptr,
                                                m_allPagesFirst ? frm_Main::Pages::All
                                                                : frm_Main::Pages::FirstShownOnly);
            m_main->setDatabaseConnection(m_dbName);
            m_main->setShutdownHandler([this] { shutdown(); });
            if (m_ready)
                m_ready(*m_main);
        }))
        return false;
    return run(step, [&] { m_main->setPageOrigin(); });
}

// 11-14. The shared tables; one unit record per configured unit (0 .. "Number of Channels").
bool Startup::dimensionArrays(StepRunner& step) {
    AppState& s = m_ctx.state;
    if (!run(step, [&] {
            for (TestcardSegments& b : s.TestcardBuffers)
                b = TestcardSegments{QByteArray()};
        }))
        return false;
    if (!run(step, [&] { s.ButtonDefs = ButtonDefsArray{}; }))
        return false;
    if (!run(step, [&] { s.PresetArray = PresetArrayType{}; }))
        return false;
    return run(step, [&] {
        // Read as the configuration store reads it.
        int error = 0;
        const std::optional<int> n =
            ConfigStore::unitUpperBound(s.Settings.NumberOfChannels, error);
        if (!n)
            throw ScalerError(error, errorDescription(error));
        s.MultiUnitArray.assign(static_cast<size_t>(*n) + 1, MultiUnitRecord{});
    });
}

// 15. The unit sections.
bool Startup::loadUnitSections(StepRunner& step) {
    return run(step, [&] { Reg_LoadMultiUnit(m_ctx.state); });
}

// 16, 17. The default setup's settings and buttons, or the default table.
bool Startup::loadDefaultSetup(StepRunner& step) {
    bool loaded = false;
    if (!run(step, [&] {
            if (m_loadSetup)
                loaded =
                    m_loadSetup(*m_main, m_ctx.state.ProgramFolder + QStringLiteral("default.q5s"),
                                ItemSettings);
        }))
        return false;
    return loaded || useDefaultTable(step);
}

// 17. No default setup: the box that says so, the default table, and the scaler's values read as
// soon as the link first comes on-line.
bool Startup::useDefaultTable(StepRunner& step) {
    AppState& s = m_ctx.state;
    if (!run(step, [&] {
            m_ctx.prompter.message(
                QStringLiteral("Startup error"),
                QStringLiteral("No default.q5s file found\r\n\r\nThe application will still "
                               "run, However you should use \r\nthe Read function to read "
                               "your default scaler settings.\r\nThen use Save to create the "
                               "default.q5s file"),
                PromptIcon::Information);
            s.DataTypeTable = DataTypeTableArray{};
            DataTypes_SetupArray(m_ctx);
        }))
        return false;
    // None of these zeros came from the scaler: they are never sent back by a resynchronisation,
    // and the scaler's own values are read as soon as the link first comes on-line, before the
    // operator can change anything.
    return run(step, [&] {
        s.markAllValuesUnread();
        m_readWhenOnline = true;
        m_main->setLinkOnlineHandler([this] {
            if (!m_readWhenOnline)
                return;
            m_readWhenOnline = false;
            Main_ReadScalerSettings(*m_main);
        });
    });
}

// 18-20. Lists, the first page, the values.
bool Startup::fillListsAndControls(StepRunner& step) {
    if (!run(step, [&] { m_main->Main_InitFrm_main(); }))
        return false;
    if (!run(step, [&] {
            double left = 0, top = 0;
            m_main->Main_SelectPage(left, top);
        }))
        return false;
    return run(step, [&] { m_main->Main_SetControls(); });
}

// 21. Drawn on-line (this starts the status poll) before the link decides.
bool Startup::drawOnline(StepRunner& step) {
    return run(step, [&] { m_main->Main_scaler_State(ScalerState::Online); });
}

// 22, 23. The window is painted before the link is opened: a scaler slow to answer leaves the
// operator looking at the panel, not at nothing. Until the link is open the start-up owns it: a
// poll tick that comes meanwhile (a slow machine, a scaler slow to accept the connection) finds a
// long operation, reads nothing and keeps its one-second start.
bool Startup::showWindowAndOpenLink(StepRunner& step) {
    // The menus and the poll stay as drawn: only the flag is set.
    const LongOperationGuard opening(m_ctx, LongOperationServices{},
                                     LongOperationGuard::Poll::OperationStops);
    if (!run(step, [&] { showMainWindow(); }))
        return false;
    // The pages the operator has not seen yet, with their lists, values and states.
    if (!run(step, [&] { m_main->buildParkedPages(); }))
        return false;
    return run(step, [&] { m_main->Main_OpenComms(); });
}

// 22. Centred on the screen, and painted before the start-up goes on.
void Startup::showMainWindow() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_main->move(screen->availableGeometry().center() - m_main->rect().center());
    // The pages parked beside the window cannot be seen: they wait until the window has been
    // painted (built then, or, when built already, laid out and polished). Nothing reaches them
    // meanwhile (the wait takes no operator input); they are shown again however the wait ends.
    struct ShownAgain {
        std::vector<QFrame*> pages;
        ~ShownAgain() {
            for (QFrame* page : pages)
                page->show();
        }
    } parked;
    for (int k = 0; k < m_main->pageCount(); ++k)
        if (QFrame* page = m_main->pageFrame(k); page->x() == frm_Main::PageParked) {
            page->hide();
            parked.pages.push_back(page);
        }
    FirstPaint paint(*m_main);
    m_main->show();
    paint.wait();
}

// 25, 26. The tip window when "NagScreen" is "0"; both status timers, the poll only in the states
// that run it (on-line, demo mode).
void Startup::showTipAndStartTimers(StepRunner& step) {
    AppState& s = m_ctx.state;
    if (!run(step, [&] {
            if (s.Settings.NagScreen == QLatin1String("0") && m_showTip)
                m_showTip();
        }))
        return;
    run(step, [&] {
        if (s.ScalerDisabled == 0 || s.DemoMode)
            frm_Main::enableTimer(m_main->tmr_readvariablesettings());
        frm_Main::enableTimer(m_main->Tmr_checksdi());
    });
}

bool Startup::ending() const {
    return m_shutDown || m_ctx.terminator.requested() || (m_stopAsked && m_stopAsked());
}

bool Startup::openDatabase() {
    const QString path = m_dbConnectionText;
    const QString cause = ParameterDb::openUsable(path, m_dbName);
    if (cause.isEmpty())
        return true;
    // Said once, in plain words. The damaged file may hold the operator's resolutions: it is kept
    // beside the new one under another name.
    const QString aside = ParameterDb::asideName(path);
    m_ctx.errors.logEntry(MainModule::ControlMain + QStringLiteral(": "),
                          QStringLiteral("main_init"), Err::DatabaseFailure,
                          QStringLiteral("The parameter database %1 cannot be used: %2")
                              .arg(QDir::toNativeSeparators(path), cause));
    const PromptAnswer a = m_ctx.prompter.message(
        QStringLiteral("Parameter database"),
        QStringLiteral("The parameter database cannot be used: %1.\r\n%2\r\n\r\n"
                       "Rebuild it from the installed copy? The damaged file is kept beside it "
                       "as %3.\r\nNo ends the program.")
            .arg(cause, QDir::toNativeSeparators(path), QFileInfo(aside).fileName()),
        PromptIcon::Warning, PromptButtons::YesNo);
    if (a != PromptAnswer::Yes) {
        m_ctx.terminator.terminate(0);
        return false;
    }
    if (!QDir().rename(path, aside))
        throw ScalerError(Err::PermissionDenied,
                          QStringLiteral("The damaged parameter database could not be moved to ") +
                              aside);
    ParameterDb::createDatabase(path);
    ParameterDb::open(path, m_dbName);
    return true;
}

void Startup::shutdown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    StepRunner step(m_ctx.errors, QStringLiteral("frm_main"), QStringLiteral("form_unload"));
    step([&] { m_ctx.link.CloseLink(); });
    step([&] {
        if (!m_dbConnectionText.isEmpty()) {
            // A database that failed to open at start-up is closed like any other, and that
            // close fails: the operator learns once more that this run had no database.
            QSqlDatabase db = QSqlDatabase::database(m_dbName, false);
            const bool wasOpen = db.isOpen();
            ParameterDb::close(db);
            if (!wasOpen)
                throw ScalerError(Err::DatabaseClosed,
                                  QStringLiteral("The parameter database %1 is not open: it "
                                                 "cannot be closed")
                                      .arg(QDir::toNativeSeparators(m_dbConnectionText)));
        }
    });
    step([&] {
        if (!m_dbName.isEmpty() && QSqlDatabase::contains(m_dbName))
            QSqlDatabase::removeDatabase(m_dbName);
    });
    QCoreApplication::quit();
}
