#pragma once
// frm_imageinfo: the image information dialog. In its program layout it names the picture or
// ".tc" file, its size and title and lets the operator choose the card to program; in its read
// layout it lets him choose a card to read. Loading it asks the scaler how many cards it holds
// and fills both lists; a scaler that does not answer leaves them empty.

#include <QDialog>

struct AppContext;
class TestcardModule;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frm_imageinfo : public QDialog {
    Q_OBJECT
public:
    // Lists hold at most one entry per card the scaler has.
    static constexpr int MaxCards = 15;

    frm_imageinfo(AppContext& ctx, TestcardModule& module, QWidget* owner = nullptr);

    // The load: the card-count query and the lists. ImageInfoResult is True unless the query
    // failed (after the "No Communiations" box).
    void Form_Load();
    void set_resolution(int height, int width);
    void set_filename(const QString& fileName);
    // Which frame is in view.
    void showProgramLayout();
    void showReadLayout();

    QLabel* lbl_image_filename() const { return m_filename; }
    QLabel* lbl_imagesize() const { return m_size; }
    QLineEdit* txt_image_title() const { return m_title; }
    QComboBox* cmo_image_number() const { return m_programList; }
    QComboBox* cbo_testcardsave() const { return m_readList; }
    QPushButton* cmd_program_image() const { return m_ok; }
    QPushButton* cmd_image_cancel() const { return m_cancel; }
    QFrame* fra_imageload() const { return m_loadFrame; }
    QFrame* fra_imagesave() const { return m_saveFrame; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void cmd_program_image_Click();
    void cmd_image_cancel_Click();

    AppContext& m_ctx;
    TestcardModule& m_module;
    bool m_readLayout = false;
    bool m_closing = false;
    QFrame* m_loadFrame;
    QFrame* m_saveFrame;
    QLabel* m_filename;
    QLabel* m_size;
    QLineEdit* m_title;
    QComboBox* m_programList;
    QComboBox* m_readList;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
