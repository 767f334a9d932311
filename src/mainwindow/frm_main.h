#pragma once
// The program's main window: the page selector with its eight page frames, the top option bar, the
// link state indicator, the engineering access box, the menus and the two status timers. Every
// control that holds a value is listed in control_catalogue.h; Main_SetControls shows
// DataTypeTable in the bound ones. The controls' change events go to page handlers registered by
// name
// ("slide_zoom_Adjusted"), which are the rules of what each control does.

#include "control_catalogue.h"
#include "link_state.h"
#include "main_services.h"
#include "programmable_buttons.h"
#include "property_bag.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct AppContext;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class ArrowControl;
class ButtonStrip;
class FlipPicture;
class Larktab;
class StateLamp;
class TopOption;
class cTransPictureBox;
class ctl_ActiveLabel;
class ProgressWindow;
class StepRunner;
class zetSlider;

class frm_multiunit_switch;
struct ScalerStatus;

class frm_Main : public QMainWindow {
    Q_OBJECT
public:
    // Design size of the client area in pixels, and the page frame size.
    static constexpr int ClientWidth = 662;
    static constexpr int ClientHeight = 486;
    static constexpr int PageWidth = 562;
    static constexpr int PageHeight = 354;
    static constexpr int PageParked = 100000;
    // The page the start-up shows first (the Application page).
    static constexpr int FirstShownPage = 0;

    // Which pages the window is made with: all of them, or only the one the start-up shows first
    // (the start-up builds the others with buildParkedPages() once the window has been painted).
    enum class Pages { All, FirstShownOnly };
    explicit frm_Main(AppContext& ctx, QWidget* parent = nullptr, Pages pages = Pages::All);
    ~frm_Main() override;

    AppContext& context() { return m_ctx; }

    // The open parameter database (DbConnection), by its Qt connection name; empty = none.
    void setDatabaseConnection(const QString& connectionName) { m_dbName = connectionName; }
    QString databaseConnection() const { return m_dbName; }

    // --- Page navigation and engineering access ---------------------------------------------
    // Sets PageOriginLeft/PageOriginTop from the page selector's place (start-up).
    void setPageOrigin();
    int PageOriginLeft() const { return m_pageOriginLeft; }
    int PageOriginTop() const { return m_pageOriginTop; }
    void Main_SelectPage(double& leftTab, double& topTab);
    void Main_ShowPageFrame(double leftTab, double topTab);
    void Larktab1_MouseDown(int button, int shift, double x, double y);
    void cTransPictureBox1_Click();
    void cTransPictureBox1_KeyDown(int keyCode, int shift);
    // The hidden Tools item "Auto Detect": does nothing.
    void Main_AutoDetect() {}
    QString typedCode() const { return m_typedCode; }

    // --- Pages built after the first paint ------------------------------------------------------
    // Builds the pages the window was made without and gives their controls what they would
    // have had from the start: the hooks that wait for them (whenBuilt), then the lists, ranges
    // and states of Main_InitFrm_main and the values of Main_SetControls when those have run.
    // Nothing when every page is built.
    void buildParkedPages();
    bool allPagesBuilt() const;
    // Runs `f` with the control `objectName` once: at once when it exists, otherwise as soon as
    // its page is built. A name no page has is never called.
    void whenBuilt(const QString& objectName, std::function<void(QWidget*)> f);

    // --- Control binding and list set-up -------------------------------------------------------
    void Main_SetControls();
    void Main_InitFrm_main();
    // The current input: the channel-0 value of data type 130 when it names an input (0..10).
    // Any other value, from the scaler or a loaded file, names no input: it is written to
    // "error.log" once (under `module` and `procedure`) and nullopt comes back; per-input
    // settings then have no channel to show or write.
    std::optional<int> knownInput(const QString& module, const QString& procedure);

    // --- Link state ----------------------------------------------------------------------------
    bool Main_OpenComms();
    // Draws the link state: setScalerState sets the flags and has drawLinkState draw lamp, menus
    // and status poll, and off-line the box.
    void Main_scaler_State(ScalerState to);
    // Draws a macro's state over the link state (Stopped: the scaler on-line again).
    void Main_scaler_State(MacroDisplay shown);
    void Main_DisableMenu(bool enabled, bool alsoPanel);
    // Rebuilds the settings listing in txt_settings (0: the presets, else every value) and
    // selects the option that names it.
    void Main_UpdateSettingsWindow(int showAll);
    // The report options: 0 lists the presets, 1 every value, under the hourglass.
    void opt_settings_toshow_Click(int index);
    // Selects the macro Stop button from code; its Click handler runs when Stop was not selected.
    void selectMacroStop();
    void mnu_tools_online_Click();
    void mnu_help_demo_Click();
    // The link closed under the program, or was given up on a silent scaler: unless a transfer
    // in progress tells it when it stops, the loss is told now (tellScalerLoss), once.
    void linkLost();
    // Draws the link state (AppContext::drawScaler): lamp, menus and status poll, and off-line
    // its box, `offlineBox` (empty: the off-line box).
    void drawLinkState(ScalerState to, const QString& offlineBox);

    // --- Status timers -------------------------------------------------------------------------
    void tmr_readvariablesettings_Timer();
    void Tmr_checksdi_Timer();
    QTimer* tmr_readvariablesettings() const { return m_tmrRead; }
    QTimer* Tmr_checksdi() const { return m_tmrCheckSdi; }
    // The picture-in-picture editor's random-position timer; stopped until the editor starts it.
    QTimer* tmr_screensave() const { return m_tmrScreensave; }
    // "Enable": starts a timer that is not running; a running one keeps its count.
    static void enableTimer(QTimer* t);

    // --- Handlers of other parts of the program --------------------------------------------
    // A page handler by its event name, e.g. "slide_zoom_Adjusted", "cbo_set_program_Click",
    // "arr_pan_change", "img_topoption_Click", "Form_KeyPress", "Form_KeyUp"; the argument is the
    // member index (the character code for the two key events).
    using PageHandler = std::function<void(int)>;
    void setPageHandler(const QString& eventName, PageHandler handler);
    // Whether an event has a handler: the window drops an event that has none.
    bool hasPageHandler(const QString& eventName) const { return m_handlers.contains(eventName); }
    // Menu items handled elsewhere, by the item's name ("mnu_tools_serialport").
    void setMenuHandler(const QString& itemName, std::function<void()> handler);
    // The front-panel strip's request to write a value (value, data type, channel).
    void setActionButtonHandler(std::function<void(int, int, int)> f) {
        m_actionButton = std::move(f);
    }
    // Called at the end of every complete binding run (picture-in-picture preview).
    void setUpdatePipHandler(std::function<void()> f) { m_updatePip = std::move(f); }
    // Called each time Main_OpenComms has brought the link on-line.
    void setLinkOnlineHandler(std::function<void()> f) { m_linkOnline = std::move(f); }
    // Shut-down steps run when the window closes (close the link and the database).
    void setShutdownHandler(std::function<void()> f) { m_shutdown = std::move(f); }
    // Asked to end the program (File > Exit and the close box run the shut-down first).
    void mnu_file_exit_Click();

    // --- Help and Tools menus (frm_main_menus.cpp) -----------------------------------------------
    void mnu_about_Click();
    void mnu_help_releasenotes_Click();
    void mnu_help_larkweb_Click();
    void mnu_help_contents_Click();
    void mnu_tools_multiunit_Click();
    void mnu_tools_serialport_Click();
    void mnu_tools_prefrences_Click();
    void mnu_tools_autodetect_Click();
    // The multi-unit window, loaded (hidden) when it is not.
    frm_multiunit_switch* multiUnitWindow();
    // What the link, multi-unit and preferences dialogs call back.
    MainWindowServices services();

    // --- Controls by name ----------------------------------------------------------------------
    QWidget* control(const QString& objectName) const { return m_named.value(objectName); }
    template <class T> T* ctl(const QString& objectName) const {
        return qobject_cast<T*>(m_named.value(objectName));
    }
    QWidget* boundWidget(size_t row) const { return m_bound.at(row); }
    QFrame* pageFrame(int k) const { return m_pages.at(static_cast<size_t>(k)); }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    Larktab* pageSelector() const { return m_larktab; }
    ButtonStrip* buttonStrip() const { return m_strip; }
    // The strip as the programmable buttons see it.
    ButtonStripTarget& stripTarget() { return *m_stripTarget; }
    cTransPictureBox* accessBox() const { return m_accessBox; }
    QAction* menuItem(const QString& name) const { return m_menus.value(name); }
    QLabel* stateCaption() const { return m_stateCaption; }
    QColor stateColour() const;
    bool reentryFlag() const { return m_setControlsRunning; }
    // The program's one progress window, created on first reference.
    ProgressWindow& progressWindow();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Layout (frm_main_layout.cpp; the pages in frm_main_layout_signal_pages.cpp and
    // frm_main_layout_unit_pages.cpp)
    void buildWindow(Pages pages);
    // Puts page k's controls into its frame.
    void buildPage(int k);
    QWidget* buildPageContents(int k);
    // Gives the controls of pages built after the others their place in the Tab key's order.
    void placeInTabOrder(const std::vector<QFrame*>& pages);
    // The catalogue's controls, in the binding's order (null for a control not built yet).
    void collectBound();
    // The controls Main_InitFrm_main and Main_SetControls reach: a control that exists and, while
    // the parked pages are being caught up, lies on one of them.
    bool inScope(const QWidget* w) const;
    bool wholeWindowInScope() const { return m_scope.empty(); }
    // Main_InitFrm_main's work (frm_main_init.cpp). The parts that return a flag return false when
    // the operator chose to leave, and then the remaining parts are not done.
    void initControls();
    // Fills list `name` (member 0) with the rows of `sql`.
    bool fillList(StepRunner& step, QSqlDatabase& db, const char* name, const QString& sql);
    // The lists that depend on the SDI preference, and the SDI-2 list shown only with it.
    bool initSdiLists(StepRunner& step, QSqlDatabase& db);
    // The lists filled whatever the preference says.
    bool initFixedLists(StepRunner& step, QSqlDatabase& db);
    // Slider ranges: Initial, then max, then Min (Min moves the value and raises Adjusted).
    bool initSliderRanges(StepRunner& step);
    // The picture-in-picture editor starts with its preset and random-position controls off.
    void initPipEditor(StepRunner& step);
    void buildMenus();
    void buildTopBar(QWidget* client);
    QWidget* buildApplicationPage();
    QWidget* buildInputPage();
    QWidget* buildOutputPage();
    QWidget* buildLockPage();
    QWidget* buildButtonsPage();
    QWidget* buildSystemPage();
    QWidget* buildSettingsPage();
    QWidget* buildEngineeringPage();
    QGroupBox* frame(const QString& name, const QString& caption);
    zetSlider* slider(const char* name, int index);
    QComboBox* list(const char* name, int index);
    QCheckBox* check(const char* name, int index, const QString& caption);
    ArrowControl* arrow(const char* name, const QString& title);
    QRadioButton* option(const char* name, int index, const QString& caption);
    QLabel* label(const char* name, int index, const QString& text);
    QLabel* caption(const QString& text);
    QLabel* reading(const char* name, int index);
    QWidget* flipRow(int index);
    void registerControl(QWidget* w, const QString& objectName);

    // Binding (control_binding.cpp)
    void bindControl(const ControlDef& d, QWidget* w, std::optional<int> input);
    void bindList(const ControlDef& d, QComboBox* cbo, std::optional<int> input);
    void bindButtonFunctions();
    bool sourceLookup(int dataType, int channel, QString& source);
    void selectFlip(int index, int v);
    void selectOption(const ControlDef& d, int v);
    void genlockRule(QComboBox* cbo);

    // A control's event goes to the page handler registered under its name; an event without
    // a handler does nothing.
    void raise(const QString& eventName, int index);

    void drawState(const QColor& colour, const QString& caption);
    // The parts of drawLinkState: on-line, off-line (or of a wrong version) with its box, and in
    // demo mode the demo caption over either. False when the operator stopped at an error.
    bool drawOnline();
    bool drawOffline(bool wrongVersion, const QString& offlineBox);
    void drawDemoMode();
    // Shows what a status poll has decoded so far (the film mode goes into the table).
    void showStatus(const ScalerStatus& status);
    // Runs the event loop until `window` is closed or destroyed; false when the program is ending.
    bool waitForWindow(QWidget* window);
    void runMenuItem(const QString& name);
    void setTopOptionsColour(bool enabled);

    AppContext& m_ctx;
    QString m_dbName;

    QHash<QString, QWidget*> m_named;
    std::vector<QWidget*> m_bound; // parallel to controlCatalogue()
    QHash<QString, PageHandler> m_handlers;
    QHash<QString, std::function<void()>> m_menuHandlers;
    QHash<QString, QAction*> m_menus;
    std::function<void()> m_updatePip;
    std::function<void(int, int, int)> m_actionButton;
    std::function<void()> m_shutdown;
    QPointer<frm_multiunit_switch> m_multiunit;
    std::function<void()> m_linkOnline;

    Larktab* m_larktab = nullptr;
    std::vector<QFrame*> m_pages;
    std::vector<bool> m_pageBuilt; // parallel to m_pages
    // The pages being caught up by buildParkedPages (empty: the whole window).
    std::vector<QFrame*> m_scope;
    bool m_buildingPage = false;
    bool m_initRun = false;
    bool m_bindRun = false;
    std::vector<std::pair<QString, std::function<void(QWidget*)>>> m_whenBuilt;
    ButtonStrip* m_strip = nullptr;
    std::unique_ptr<ButtonStripTarget> m_stripTarget;
    cTransPictureBox* m_accessBox = nullptr;
    StateLamp* m_stateLamp = nullptr;
    QLabel* m_stateCaption = nullptr;
    std::vector<TopOption*> m_topOptions;
    std::vector<QLabel*> m_topCaptions;
    QButtonGroup* m_macroButtons = nullptr;
    QTimer* m_tmrRead = nullptr;
    QTimer* m_tmrCheckSdi = nullptr;
    QTimer* m_tmrScreensave = nullptr;

    int m_pageOriginLeft = 0;
    int m_pageOriginTop = 0;
    int m_lastLeftTab = 0;
    QString m_typedCode;
    bool m_setControlsRunning = false;
    // The value of data type 130 last written to the log as naming no input.
    std::optional<int32_t> m_unknownInputLogged;
    std::unique_ptr<ProgressWindow> m_progress;
    bool m_closing = false;
    // The key events last handed to Form_KeyPress or Form_KeyUp, recognised while they travel on
    // to the parents of the widget that had them first.
    struct KeySeen {
        const QEvent* event = nullptr;
        int type = 0;
        quint64 timestamp = 0;
        QPointer<QWidget> by;
    };
    std::array<KeySeen, 8> m_keysSeen{};
    size_t m_keysSeenNext = 0;
};
