#pragma once
// The transfer item dialog: the operator ticks which items of a whole transfer (settings and
// buttons, presets, resolution table, test cards) take part. The caller offers a mask with
// set_options, sets the note, shows the dialog modally and reads get_options (0 = cancelled).
// OK remembers each offered item's tick in the program settings (an item not offered is remembered
// as not wanted); Cancel, Esc and the close box remember nothing.

#include <QDialog>
#include <exception>
#include <utility>

struct AppState;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

class frm_LoadSaveOptions : public QDialog {
    Q_OBJECT
public:
    explicit frm_LoadSaveOptions(AppState& state, QWidget* owner = nullptr);

    // Prepares the boxes for an offer (ItemMask bits; bits above 8 are ignored).
    void set_options(int i_options);
    // The ticked items, or 0 after Cancel.
    int get_options() const;
    // Raises, after the modal show, what went wrong while OK saved the choices.
    void rethrowFailure() {
        if (auto f = std::exchange(m_failure, nullptr))
            std::rethrow_exception(f);
    }

    QLabel* lbl_options_note() const { return m_note; }
    QCheckBox* chk_settings() const { return m_settings; }
    QCheckBox* chk_presets() const { return m_presets; }
    QCheckBox* chk_resolution() const { return m_resolution; }
    QCheckBox* chk_testcards() const { return m_testcards; }
    QPushButton* cmd_ok() const { return m_ok; }
    QPushButton* cmd_cancel() const { return m_cancel; }

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ok();

    AppState& m_state;
    QFrame* m_frame;
    QLabel* m_note;
    QCheckBox* m_settings;
    QCheckBox* m_resolution;
    QCheckBox* m_presets;
    QCheckBox* m_testcards;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    int m_offered = 0;
    bool m_cancelled = false;
    std::exception_ptr m_failure;
};

// Shows the dialog modally over `owner` with `offered` and `note`; the operator's choice.
int chooseTransferItems(AppState& state, QWidget* owner, int offered, const QString& note);
// The same, with the choice in `chosen` as soon as the dialog has closed: a caller that goes on
// after the failure this raises (the choices could not be stored) still has the operator's choice.
void chooseTransferItems(AppState& state, QWidget* owner, int offered, const QString& note,
                         int& chosen);
