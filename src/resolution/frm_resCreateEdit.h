#pragma once
// The resolution editor window: the list of output resolutions (ResolutionArray) in a table, a
// quick tab that makes a resolution from width, height and frame rate by the VESA formulas, a
// detailed tab on which one timing is typed by hand, the Linux-modeline command, the resolution
// data files and the scaler's resolution table. The window hands back one thing, ResolutionArray
// as it leaves it; closing it writes and asks nothing.

#include "detailed_fields.h"
#include "frm_progress.h"
#include "resolution_editor_model.h"
#include "resolution_file.h"

#include <QDialog>
#include <QHash>
#include <QMainWindow>
#include <array>
#include <functional>

struct AppContext;
struct ResolutionRecord;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

// The window's Quick Guide ("Help > User Guide").
class frm_resCreateEdit_Tip : public QDialog {
    Q_OBJECT
public:
    explicit frm_resCreateEdit_Tip(QWidget* owner);
    static QString guideText();
};

class frm_resCreateEdit : public QMainWindow {
    Q_OBJECT
public:
    // Client area of the design (8790 x 7065 twips).
    static constexpr int ClientWidth = 586;
    static constexpr int ClientHeight = 471;

    // Builds and loads the window (its Form_Load runs); it registers as "frm_resCreateEdit" and is
    // destroyed when it closes.
    frm_resCreateEdit(AppContext& ctx, QWidget* owner = nullptr);
    ~frm_resCreateEdit() override;

    ResolutionEditorModel& model() { return m_model; }
    DetailedFields& fields() { return m_fields; }
    QTableWidget* grid() const { return m_grid; }
    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* box(DetailedBox b) const { return m_boxes[static_cast<size_t>(b)]; }
    QMenu* editMenu() const { return m_editMenu; }
    QAction* menuItem(const QString& name) const { return m_actions.value(name); }
    bool RowSelected() const { return m_rowSelected; }
    // The entry of the grid's current row; 0 when there is none.
    int currentEntry() const;
    // The window that shows the About box without waiting; not set: the item does nothing.
    void setAboutHandler(std::function<void(QWidget*)> f) { m_about = std::move(f); }

    // --- the table ----------------------------------------------------------------------------
    void Resolution_table_refresh();
    void Add_titles();
    void Update_resolution();
    void Add_resolution();
    void loadRow(); // grd_resolution_Click and grd_resolution_EnterCell

    // --- buttons and menus --------------------------------------------------------------------
    void cmd_update_Click();
    void cmd_validate_Click();
    void cmd_calcscreen_Click();
    void txtv_Click();
    void Option1_Click(int index);
    void mnu_edit_delete_Click();
    void mnu_file_load_Click();
    void mnu_file_save_Click();
    void mnu_modeline_Click();
    void mnu_scaler_read_Click();
    void mnu_scaler_program_Click();
    void mnu_about_guide_Click();
    void opt_calcmode_Click(int index);

    // True while a Scaler menu command runs: the menus and controls are off and closing waits.
    bool transferRunning() const { return m_transferRunning; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    QWidget* buildQuickTab();
    QWidget* buildDetailedTab();
    void buildHiddenControls(QWidget* client);
    void buildMenus();
    QLineEdit* detailedBox(DetailedBox b, const char* name, const QString& tip = {});
    void showBox(DetailedBox b);
    void syncFromModel();
    void Form_Load();
    void selectRow(int entry);
    bool ask(const QString& text);
    // The quick tab's height for its width at aspect `aspect` (1: 4:3, 2: 16:9, 3: the two typed
    // parts; 0: none), written to txtv; failures are reported under `procedure`.
    void fillHeight(int aspect, const QString& procedure);
    // Writes entry `e` from the editor's records; a value that does not fit is reported under
    // `procedure` and leaves the field as it was.
    bool writeEntry(ResolutionRecord& e, const QString& procedure);
    void gridContextMenu(const QPoint& pos);
    void setTransferRunning(bool running);
    // The detailed tab's three validation passes, its check and the detailed parameters computed
    // from it, as Update and Add run them before asking; false when the check or the computation
    // refuses.
    bool detailedChecked();
    // One table transfer on a link opened afresh, with the progress window up under `caption`
    // and the window held open; `doneText` is shown when the transfer succeeds. False when the
    // link did not open (the operator is told).
    bool runTransfer(const QString& caption, bool (*transfer)(AppContext&, QWidget*),
                     const QString& doneText);

    AppContext& m_ctx;
    ResolutionEditorModel m_model;
    DetailedFields m_fields;
    ResolutionDataFile m_file;
    ProgressWindow m_progress;
    std::function<void(QWidget*)> m_about;

    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_grid = nullptr;
    QMenu* m_editMenu = nullptr;
    QHash<QString, QAction*> m_actions;
    std::array<QLineEdit*, kDetailedBoxCount> m_boxes{};
    QHash<QObject*, int> m_boxIndex;
    QLineEdit* m_txtName = nullptr;
    QCheckBox* m_chkRgb = nullptr;
    QCheckBox* m_chkCcir = nullptr;
    QCheckBox* m_chkDInterlaced = nullptr;
    QCheckBox* m_chkInterlaced = nullptr;
    QButtonGroup* m_optDHPol = nullptr;
    QButtonGroup* m_optDVPol = nullptr;
    QButtonGroup* m_optHPol = nullptr;
    QButtonGroup* m_optVPol = nullptr;
    QGroupBox* m_fraHPol = nullptr;
    QGroupBox* m_fraVPol = nullptr;
    QButtonGroup* m_optCalcMode = nullptr;
    QButtonGroup* m_option1 = nullptr;
    QLineEdit* m_txth = nullptr;
    QLineEdit* m_txtv = nullptr;
    QLineEdit* m_txtf = nullptr;
    QLineEdit* m_aspa = nullptr;
    QLineEdit* m_aspb = nullptr;
    QHash<QString, QLabel*> m_labels; // the frame "Scaler - On screen values"
    QLineEdit* m_txtVml = nullptr;
    QLineEdit* m_txtModeline = nullptr;

    bool m_rowSelected = false;
    bool m_syncing = false;
    bool m_selecting = false;
    int m_enteredRow = -1;
    bool m_transferRunning = false;
};
