#pragma once
// frm_progress: the one progress window that every long operation shows while it runs: a step
// text, a percentage bar and an Abort button. It owns the program-wide abort flags in AppState:
// loading the window clears AbortRequested and ImageAbort; its Abort button, its unloading and
// its destruction set both. Reading or setting any of its controls while it is not loaded loads
// it, hidden.
//
// ProgressWindow holds the program's one instance: it is created on first reference and kept;
// whoever owns the AppContext owns the ProgressWindow (declared after it, so it goes first).

#include <QDialog>
#include <QPointer>

struct AppState;
class HiResPerc;
class QLabel;
class QPushButton;

class frm_progress : public QDialog {
    Q_OBJECT
public:
    explicit frm_progress(AppState& state, QWidget* owner = nullptr);
    // Destroying the window sets both abort flags.
    ~frm_progress() override;

    // The window's controls. Each loads the window (hidden) when it is not loaded.
    QLabel* lbl_imgstate();
    HiResPerc* progress_image();
    QPushButton* cmd_progress_abort();
    // The window's caption; setting it loads the window like touching a control.
    void setCaption(const QString& caption);
    QString caption();

    // Loads the window when needed and shows it without waiting, centred on `owner` (no owner:
    // centred on the screen).
    void Show(QWidget* owner);
    // Hides the window; it stays loaded and the flags stay as they are.
    void Hide();
    // Loads the window (hidden) when it is not loaded: clears both abort flags.
    void Load();
    // Closes the window and sets both abort flags; the next touch loads it afresh.
    void Unload();
    bool isLoaded() const { return m_loaded; }

    // A window shown is a loaded window, whoever shows it (show() as well as Show()): its
    // unloading closes it.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape acts as Abort.
    void reject() override;

private:
    void cmd_progress_abort_Click();
    void setBothFlags(bool value);

    AppState& m_state;
    bool m_loaded = false;
    QLabel* m_lbl_imgstate = nullptr;
    HiResPerc* m_progress_image = nullptr;
    QPushButton* m_cmd_progress_abort = nullptr;
};

class ProgressWindow {
public:
    explicit ProgressWindow(AppState& state) : m_state(state) {}
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // The window, created on first reference (creating it does not load it).
    frm_progress& window();
    frm_progress* operator->() { return &window(); }
    bool exists() const { return !m_window.isNull(); }

private:
    AppState& m_state;
    QPointer<frm_progress> m_window;
};
