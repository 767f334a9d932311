#include "frm_progress.h"

#include "HiResPerc.h"
#include "app_state.h"
#include "controls_common.h"
#include "property_bag.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using Controls::px;

namespace {
const char* const DesignCaption = "Scaler Progress";
const char* const DesignStepText = "Reading current Scaler settings... please wait";
} // namespace

frm_progress::frm_progress(AppState& state, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_state(state) {
    setObjectName(QStringLiteral("frm_progress"));
    setModal(false);
    setFixedSize(px(4680), px(1665));

    m_lbl_imgstate = new QLabel(this);
    m_lbl_imgstate->setObjectName(QStringLiteral("lbl_imgstate"));
    m_lbl_imgstate->setGeometry(px(480), px(120), px(3615), px(615));
    m_lbl_imgstate->setWordWrap(true);
    m_lbl_imgstate->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_progress_image = new HiResPerc(this);
    m_progress_image->setObjectName(QStringLiteral("progress_image"));
    m_progress_image->setGeometry(px(480), px(720), px(3735), px(375));
    // The bar may be reached by name: setting it loads the window like any other touch.
    m_progress_image->setBeforeChange([this] { Load(); });
    // A transfer sets the bar once per line or block; drawing every one of them costs the link
    // as much time per block again, and no one reads a bar faster than this.
    m_progress_image->setMinDrawInterval(50);

    m_cmd_progress_abort = new QPushButton(QStringLiteral("&Abort"), this);
    m_cmd_progress_abort->setObjectName(QStringLiteral("cmd_progress_abort"));
    m_cmd_progress_abort->setGeometry(px(1680), px(1200), px(1260), px(345));
    m_cmd_progress_abort->setDefault(true);
    connect(m_cmd_progress_abort, &QPushButton::clicked, this,
            &frm_progress::cmd_progress_abort_Click);
}

frm_progress::~frm_progress() {
    setBothFlags(true);
}

void frm_progress::setBothFlags(bool value) {
    m_state.AbortRequested = value;
    m_state.ImageAbort = value;
}

void frm_progress::Load() {
    if (m_loaded)
        return;
    // A loaded window starts from its design state.
    setWindowTitle(QString::fromLatin1(DesignCaption));
    m_lbl_imgstate->setText(QString::fromLatin1(DesignStepText));
    PropertyBag bar;
    bar.WriteProperty(QStringLiteral("FontName"), QStringLiteral("MS Sans Serif"));
    bar.WriteProperty(QStringLiteral("FontSize"), 8.25);
    m_progress_image->readProperties(bar);
    m_cmd_progress_abort->setEnabled(true);
    m_loaded = true;
    setBothFlags(false);
}

void frm_progress::setVisible(bool visible) {
    if (visible)
        Load();
    QDialog::setVisible(visible);
}

void frm_progress::Unload() {
    if (!m_loaded)
        return;
    setBothFlags(true);
    m_loaded = false;
    hide();
}

QLabel* frm_progress::lbl_imgstate() {
    Load();
    return m_lbl_imgstate;
}

HiResPerc* frm_progress::progress_image() {
    Load();
    return m_progress_image;
}

QPushButton* frm_progress::cmd_progress_abort() {
    Load();
    return m_cmd_progress_abort;
}

void frm_progress::setCaption(const QString& caption) {
    Load();
    setWindowTitle(caption);
}

QString frm_progress::caption() {
    Load();
    return windowTitle();
}

void frm_progress::Show(QWidget* owner) {
    if (parentWidget() != owner)
        setParent(owner, windowFlags());
    Load();
    QRect around;
    if (owner)
        around = owner->window()->frameGeometry();
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        around = s->availableGeometry();
    if (around.isValid())
        move(around.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

void frm_progress::Hide() {
    hide();
}

void frm_progress::cmd_progress_abort_Click() {
    // The window stays open; the running operation sees the flags at its next test point.
    setBothFlags(true);
}

void frm_progress::closeEvent(QCloseEvent* event) {
    // The operator's close box unloads the window.
    event->accept();
    Unload();
}

void frm_progress::reject() {
    m_cmd_progress_abort->click();
}

ProgressWindow::~ProgressWindow() {
    delete m_window.data();
}

frm_progress& ProgressWindow::window() {
    if (m_window.isNull())
        m_window = new frm_progress(m_state);
    return *m_window;
}
