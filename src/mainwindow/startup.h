#pragma once
// The program's entry and exit: one running instance, the splash window, the start-up sequence
// main_init (configuration, parameter database, main window, default setup, link, status timers)
// and the shut-down when the main window closes.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class InstanceLock;
class QLabel;
class QTimer;
class StepRunner;
class frm_Main;

// The splash window: shown by Main, it runs the start-up once it has been painted, on its first
// timer tick (50 ms) should the paint not come first, or on an earlier key press; once, and closes
// itself afterwards.
class frm_Splash : public QWidget {
    Q_OBJECT
public:
    explicit frm_Splash(std::function<void()> appinit, QWidget* parent = nullptr);
    QTimer* Tmr_splash_close() const { return m_timer; }
    // Runs the start-up (once) and closes the window.
    void appinit();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    std::function<void()> m_appinit;
    QTimer* m_timer;
    bool m_started = false;
    bool m_painted = false;
};

class Startup {
public:
    // Loads the default setup file's settings and buttons; false when it cannot be read.
    using SetupLoader = std::function<bool(frm_Main& owner, const QString& fileName, int items)>;

    explicit Startup(AppContext& ctx);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // The folder of the single-instance lock (default: the program folder).
    void setLockFolder(const QString& folder) { m_lockFolder = folder; }
    // The setup-file loader (User_LoadALL); without one the default setup counts as missing.
    void setSetupLoader(SetupLoader loader) { m_loadSetup = std::move(loader); }
    // Shows the tip window when "NagScreen" is "0".
    void setTipWindow(std::function<void()> showTip) { m_showTip = std::move(showTip); }
    // Called once the main window exists, before its lists are filled (other parts of the
    // program register their handlers here). Only the first page's controls exist yet: a part
    // that needs a control of another page asks for it with frm_Main::whenBuilt.
    void setMainWindowReady(std::function<void(frm_Main&)> f) { m_ready = std::move(f); }
    // Says whether a stop of the program was asked from outside (SIGINT, SIGTERM): the start-up
    // looks at it between its steps and goes no further once it holds.
    void setStopAsked(std::function<bool()> asked) { m_stopAsked = std::move(asked); }
    // Builds every page of the main window before it is first painted (by default only the page
    // shown first is; the others are built after the paint, before the link is opened).
    void setAllPagesBeforePaint(bool on) { m_allPagesFirst = on; }

    // The entry point: false when another instance runs (the "Start Error" box has been shown
    // and the program must end); otherwise the splash window is shown and start-up follows.
    bool Main();
    // The start-up sequence (normally run by the splash window).
    void main_init();
    // The shut-down steps of the main window's unloading.
    void shutdown();

    frm_Main* mainWindow() const { return m_main.get(); }
    frm_Splash* splash() const { return m_splash; }
    QString databaseConnection() const { return m_dbName; }

private:
    void appinit();
    // The program is ending (shut down, its end asked for, or a stop asked from outside): the
    // start-up goes no further.
    bool ending() const;
    // Runs one step of main_init under the start-up error rule; false when the start-up goes no
    // further (the operator stopped it, or the program is ending).
    template <class F> bool run(StepRunner& step, F&& f);

    // The phases of main_init, in its order; each but the first and the last answers whether the
    // start-up goes on.
    // The program folder (filled on first start) and its error log.
    void startErrorLog();
    // The configuration store's program section.
    bool loadConfiguration(StepRunner& step);
    // The parameter database, opened or rebuilt.
    bool openDbConnection(StepRunner& step);
    // ResolutionArray from the database.
    bool readResolutionArray(StepRunner& step);
    // The scaler held off-line and the main window loaded, not shown yet.
    bool loadMainWindow(StepRunner& step);
    // The shared tables and one unit record per configured unit.
    bool dimensionArrays(StepRunner& step);
    // The units' link settings.
    bool loadUnitSections(StepRunner& step);
    // The default setup file, or the default table (useDefaultTable) when it cannot be read.
    bool loadDefaultSetup(StepRunner& step);
    bool useDefaultTable(StepRunner& step);
    // The window's lists, first page and values.
    bool fillListsAndControls(StepRunner& step);
    // The scaler drawn on-line before the link decides.
    bool drawOnline(StepRunner& step);
    // The main window shown and painted (showMainWindow), its other pages built, the link opened.
    bool showWindowAndOpenLink(StepRunner& step);
    void showMainWindow();
    // The tip window and the status timers.
    void showTipAndStartTimers(StepRunner& step);
    // Opens the parameter database; a file that cannot serve as one is offered for rebuilding.
    // False when the operator declined (the program is ending).
    bool openDatabase();
    // Gives the painter's helper threads back the limit they had before Main.
    void restoreThreadPool();

    AppContext& m_ctx;
    QString m_lockFolder;
    std::unique_ptr<InstanceLock> m_lock;
    QPointer<frm_Splash> m_splash;
    std::unique_ptr<frm_Main> m_main;
    SetupLoader m_loadSetup;
    std::function<void()> m_showTip;
    std::function<void(frm_Main&)> m_ready;
    std::function<bool()> m_stopAsked;
    QString m_dbName;
    QString m_dbConnectionText;
    bool m_shutDown = false;
    bool m_allPagesFirst = false;
    // No setup was loaded: the first time the link comes on-line the scaler's values are read.
    bool m_readWhenOnline = false;
    std::optional<int> m_poolThreads;
};
