/*
 * Builds the image information dialog from widgets placed in twips and ties it to the
 * TestcardModule it edits. Both card lists write the chosen index into TestcardNumber, and the way
 * the dialog closes decides ImageInfoResult. Form_Load must run before either list holds anything:
 * it asks the scaler for the card count and fills both lists. showProgramLayout and showReadLayout
 * swap which of the two frames sits at the origin, moving the other far to the right. Only OK with
 * a title leaves ImageInfoResult true; Cancel, Escape and the close box set it false.
 */
#include "frm_imageinfo.h"

#include "app_context.h"
#include "block_frames.h"
#include "testcard_module.h"
#include "window_services.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kModule = QStringLiteral("mod_imageinfo");

using Twips::px;

// Positions are in twips. With a width the label gets that fixed size; without one it sizes itself
// to its text.
QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top,
              int width = 0, int height = 0) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(px(left), px(top));
    if (width > 0)
        l->resize(px(width), px(height));
    else
        l->adjustSize();
    return l;
}

} // namespace

frm_imageinfo::frm_imageinfo(AppContext& ctx, TestcardModule& module, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_ctx(ctx), m_module(module) {
    setObjectName(QStringLiteral("frm_imageinfo"));
    setWindowTitle(QStringLiteral("Image Informaiton"));
    setModal(true);
    setFixedSize(px(6360), px(2910));

    m_loadFrame = new QFrame(this);
    m_loadFrame->setObjectName(QStringLiteral("fra_imageload"));
    // The left of 840 twips is temporary: showProgramLayout, called at the end of the constructor,
    // moves this frame to the origin.
    m_loadFrame->setGeometry(px(840), 0, px(6375), px(2295));
    label(m_loadFrame, "Label5", QStringLiteral("Filename :"), 120, 120);
    m_filename = label(m_loadFrame, "lbl_image_filename", QString(), 1440, 120, 4725, 375);
    label(m_loadFrame, "Label3", QStringLiteral("Image Size :"), 120, 600);
    m_size = label(m_loadFrame, "lbl_imagesize", QString(), 1440, 600);
    label(m_loadFrame, "Label1", QStringLiteral("Image Title (24 Characters)"), 120, 960);
    m_title = new QLineEdit(m_loadFrame);
    m_title->setObjectName(QStringLiteral("txt_image_title"));
    m_title->setGeometry(px(120), px(1200), px(6015), px(375));
    m_title->setMaxLength(24);
    label(m_loadFrame, "Label2", QStringLiteral("Testcard Number"), 120, 1680);
    m_programList = new QComboBox(m_loadFrame);
    m_programList->setObjectName(QStringLiteral("cmo_image_number"));
    m_programList->setGeometry(px(120), px(1920), px(1935), px(315));

    m_saveFrame = new QFrame(this);
    m_saveFrame->setObjectName(QStringLiteral("fra_imagesave"));
    m_saveFrame->setGeometry(0, 0, px(3255), px(2175));
    label(m_saveFrame, "Label4", QStringLiteral("Select testcard to read"), 120, 120);
    m_readList = new QComboBox(m_saveFrame);
    m_readList->setObjectName(QStringLiteral("cbo_testcardsave"));
    m_readList->setGeometry(px(120), px(360), px(1935), px(315));

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("cmd_program_image"));
    m_ok->setGeometry(px(1800), px(2400), px(1260), px(345));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmd_image_cancel"));
    m_cancel->setGeometry(px(3240), px(2400), px(1260), px(345));

    // Each choice names the card, counted from 0.
    auto choose = [this](int index) {
        // Index -1 comes from a list that was cleared or is still empty, and ignoring it keeps the
        // last card. Both lists share one TestcardNumber, so the list that changed last decides
        // it.
        if (index >= 0)
            m_module.TestcardNumber = index;
    };
    connect(m_programList, &QComboBox::currentIndexChanged, this, choose);
    connect(m_readList, &QComboBox::currentIndexChanged, this, choose);
    connect(m_ok, &QPushButton::clicked, this, &frm_imageinfo::cmd_program_image_Click);
    connect(m_cancel, &QPushButton::clicked, this, &frm_imageinfo::cmd_image_cancel_Click);
    showProgramLayout();
}

void frm_imageinfo::Form_Load() {
    // Set before the query, so that only a missing count turns the result false.
    m_module.ImageInfoResult = true;
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("Form_Load"));
    // A count the scaler did not give is told as the transfer run decides ("No Reply from
    // Scaler", or the loss of the scaler).
    std::optional<int> count;
    {
        // The hourglass is tied to the wait object in this block, so it covers only the query.
        cls_WaitCursor wait;
        wait.SetCursor(ScreenPointer::Hourglass);
        count = m_module.readCardCount(QStringLiteral("the count of test cards"));
    }
    if (!count) {
        m_module.ImageInfoResult = false;
        return;
    }
    // The scaler has fifteen cards: neither list offers more, whatever the count says.
    const int n = *count;
    step([&] {
        // The program list offers one card more than the scaler holds, so a new card can be added;
        // the read list offers only the existing ones. For a count of 3: program list 1 to 4, read
        // list 1 to 3. For 15: both 1 to 15. For 0: program list "1", read list empty.
        for (int i = 1; i <= qMin(n + 1, MaxCards); ++i)
            m_programList->addItem(QString::number(i));
        for (int i = 1; i <= qMin(n, MaxCards); ++i)
            m_readList->addItem(QString::number(i));
        m_programList->setCurrentIndex(0);
        if (m_readList->count() > 0)
            m_readList->setCurrentIndex(0);
        // Index 0 means card "1". It is set here as well, because filling the lists may already
        // have moved it through choose.
        m_module.TestcardNumber = 0;
    });
}

void frm_imageinfo::set_resolution(int height, int width) {
    // The parameters come height first, but the text shows width first: set_resolution(480, 640)
    // shows "640 X 480".
    m_size->setText(QStringLiteral("%1 X %2").arg(width).arg(height));
    m_size->adjustSize();
}

void frm_imageinfo::set_filename(const QString& fileName) {
    m_filename->setText(fileName);
}

void frm_imageinfo::showProgramLayout() {
    m_readLayout = false;
    m_loadFrame->move(0, 0);
    // 10000 twips lies beyond the dialog's fixed width of 6360, so the frame is out of sight
    // without being hidden. Its top is kept.
    m_saveFrame->move(px(10000), m_saveFrame->y());
}

void frm_imageinfo::showReadLayout() {
    m_readLayout = true;
    m_loadFrame->move(px(10000), m_loadFrame->y());
    m_saveFrame->move(0, 0);
    // The title box is in the frame that is now out of view. A preset title lets OK pass the
    // empty-title check.
    m_title->setText(QStringLiteral("Saved"));
}

void frm_imageinfo::cmd_program_image_Click() {
    // With no card to read there is nothing to choose.
    if (m_readLayout && m_readList->count() == 0) {
        // In the read layout with no cards, OK behaves as Cancel and the result is false.
        cmd_image_cancel_Click();
        return;
    }
    if (m_title->text().isEmpty()) {
        m_ctx.prompter.message(QStringLiteral("Image setup"),
                               QStringLiteral("Please enter a title for the image"),
                               PromptIcon::Warning, PromptButtons::Ok);
        return;
    }
    m_module.ImageTitle = m_title->text();
    m_module.ImageInfoResult = true;
    // Marks that this handler already decided the result, so closeEvent leaves it alone.
    m_closing = true;
    accept();
}

void frm_imageinfo::cmd_image_cancel_Click() {
    m_module.ImageInfoResult = false;
    m_closing = true;
    // Calls the base class directly, because reject() is overridden to come back here and would
    // call itself.
    QDialog::reject();
}

// Escape arrives here, so it clears ImageInfoResult just as Cancel does.
void frm_imageinfo::reject() {
    cmd_image_cancel_Click();
}

void frm_imageinfo::closeEvent(QCloseEvent* e) {
    // Only a close that did not pass through OK or Cancel, such as the title bar's close box,
    // lands here unmarked.
    if (!m_closing)
        m_module.ImageInfoResult = false;
    QDialog::closeEvent(e);
}
