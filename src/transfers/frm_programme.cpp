/*
 * Runs the firmware programming window, which serves as the FirmwareView of its own
 * FirmwareModule, so an upload reports straight into its status label, bar and buttons. Programme
 * runs Firmware_Programme inside its click handler. The two busy flags, m_uploading and
 * m_checking, decide what Abort does, whether the File menu and the other button work, and whether
 * the window may close. Block counters and mid-upload percentages are held back by two single-shot
 * timers, so the label redraws about every 50 ms; other texts and the 0 and 100 percent values
 * show at once. frm_pathselect lets the operator choose a folder that holds ".q5" files as the
 * FirmwarePath.
 */
#include "frm_programme.h"

#include "HiResPerc.h"
#include "app_context.h"
#include "config_store.h"
#include "window_services.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>

namespace {

const QString kModule = QStringLiteral("frm_programme");
// The status before each block: "Programming... " and the block counter.
const QString kCounterStatus = QStringLiteral("Programming... ");
// Redrawing the status line and the bar for every block costs the upload time on a busy machine;
// no one reads a counter faster than this.
constexpr int kCounterIntervalMs = 50;

using Twips::px;

} // namespace

frm_programme::frm_programme(AppContext& ctx, QWidget* owner)
    : QMainWindow(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_firmware(ctx, [this] { return static_cast<FirmwareView*>(this); }) {
    setObjectName(QStringLiteral("frm_programme"));
    // Closing destroys the window, which is why closeEvent ignores the close while work is
    // running.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Programme Scaler"));

    mnu_programme_file = menuBar()->addMenu(QStringLiteral("&File"));
    mnu_programme_file->setObjectName(QStringLiteral("mnu_programme_file"));
    mnu_programme_file_load = mnu_programme_file->addAction(QStringLiteral("&Firmware file path"));
    mnu_programme_file_load->setObjectName(QStringLiteral("mnu_programme_file_load"));
    mnu_programme_exit = mnu_programme_file->addAction(QStringLiteral("&Exit"));
    mnu_programme_exit->setObjectName(QStringLiteral("mnu_programme_exit"));

    auto* client = new QWidget(this);
    client->setFixedSize(px(4680), px(1440));
    setCentralWidget(client);

    lbl_firmware = new QLabel(client);
    lbl_firmware->setObjectName(QStringLiteral("lbl_firmware"));
    lbl_firmware->setGeometry(px(480), 0, px(3495), px(495));
    // Two lines fit: a failure and where the upload stopped are not cut off.
    lbl_firmware->setWordWrap(true);
    ProgressBar1 = new HiResPerc(client);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(px(480), px(480), px(3855), px(375));
    ProgressBar1->setMax(100);
    ProgressBar1->setToolTip(QStringLiteral("Current progress"));
    // The bar limits its own redraws to the same interval as the counter.
    ProgressBar1->setMinDrawInterval(kCounterIntervalMs);
    auto button = [client](const char* name, const char* caption, int left, const char* tip) {
        auto* b = new QPushButton(QString::fromLatin1(caption), client);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(px(left), px(960), px(1260), px(345));
        b->setToolTip(QString::fromLatin1(tip));
        return b;
    };
    cmd_programme_prog =
        button("cmd_programme_prog", "&Programme", 240, "Program the firmware into the device");
    cmd_checkupdate =
        button("cmd_checkupdate", "&Check Update", 1680, "Check the internet for product updates");
    cmd_abort = button("cmd_abort", "&Abort", 3120, "Abort the programming cycle");
    // Programme stays off until Load or the folder chooser finds a firmware path. Abort is on only
    // while an upload or a check runs.
    cmd_programme_prog->setEnabled(false);
    cmd_abort->setEnabled(false);

    connect(cmd_programme_prog, &QPushButton::clicked, this,
            [this] { cmd_programme_prog_Click(); });
    connect(cmd_checkupdate, &QPushButton::clicked, this, [this] { cmd_checkupdate_Click(); });
    connect(cmd_abort, &QPushButton::clicked, this, [this] { cmd_abort_Click(); });
    connect(mnu_programme_file_load, &QAction::triggered, this,
            [this] { mnu_programme_file_load_Click(); });
    connect(mnu_programme_exit, &QAction::triggered, this, [this] { mnu_programme_exit_Click(); });

    // With a fixed size constraint the window takes exactly the size of the fixed client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (owner) {
        adjustSize();
        move(owner->geometry().center() - rect().center());
    }
    // On timeout it shows the newest pending counter, so counters that came in between are never
    // drawn.
    m_counterTimer.setSingleShot(true);
    connect(&m_counterTimer, &QTimer::timeout, this,
            [this] { showStatus(kCounterStatus + QString::number(m_pendingCounter)); });
    m_barTimer.setSingleShot(true);
    connect(&m_barTimer, &QTimer::timeout, this,
            [this] { ProgressBar1->setValue(m_pendingPercent); });

    // Registered before Load, so the form is known while Load runs.
    m_ctx.forms.add(this, QStringLiteral("frm_programme"));
    Load();
}

frm_programme::~frm_programme() = default;

void frm_programme::Load() {
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("form_load"));
    step([&] {
        // Clears an abort request left over from an earlier upload.
        m_ctx.state.AbortRequested = false;
        cmd_programme_prog->setEnabled(false);
        // Only an empty path keeps Programme off; whether the folder still holds files is not
        // checked here.
        if (!m_ctx.state.Settings.FirmwarePath.isEmpty())
            cmd_programme_prog->setEnabled(true);
    });
}

void frm_programme::cmd_programme_prog_Click() {
    // One upload at a time (the button is off while one runs; a call from the update check
    // meets the same rule).
    if (m_uploading)
        return;
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("cmd_programme_prog"));
    m_ctx.state.AbortRequested = false;
    cmd_checkupdate->setEnabled(false);
    cmd_abort->setEnabled(true);
    cls_WaitCursor wait;
    wait.SetCursor(ScreenPointer::Hourglass);
    // Set before the upload starts. setFirmwareProgress relies on it to defer mid values, and
    // closeEvent and cmd_abort_Click rely on it to refuse closing and to ask before aborting.
    m_uploading = true;
    mnu_programme_file->setEnabled(false);
    // The result is not used here, because the module reports success or failure itself through
    // the view and its boxes.
    step([&] { m_firmware.Firmware_Programme(m_ctx.state.Settings.FirmwarePath); });
    m_uploading = false;
    mnu_programme_file->setEnabled(true);
    cmd_abort->setEnabled(false);
    cmd_checkupdate->setEnabled(true);
}

void frm_programme::cmd_abort_Click() {
    // If the check starts an upload, m_uploading is true at that moment, and Abort then asks for
    // confirmation as it does for any upload.
    if (m_checking && !m_uploading) {
        // A download of the update check: stopping it harms nothing.
        if (m_abortDownload)
            m_abortDownload();
        return;
    }
    // After a confirmed Yes, further clicks do nothing: the request already stands.
    if (m_ctx.state.AbortRequested)
        return;
    const PromptAnswer a = m_ctx.prompter.message(
        QStringLiteral("Warning"),
        QStringLiteral("Aborting the programming cycle will leave the Scaler in an unuseable "
                       "state.\r\n\r\n Are you Sure ?"),
        PromptIcon::Warning, PromptButtons::YesNo);
    if (a != PromptAnswer::Yes)
        return;
    // Only the flag is set. The upload stops when the module checks it, and the status says to
    // wait until then.
    m_ctx.state.AbortRequested = true;
    showStatus(QStringLiteral("Aborting please wait..."));
}

void frm_programme::cmd_checkupdate_Click() {
    // With no check routine set the button does nothing. A second check, or a check during an
    // upload, is refused.
    if (!m_checkUpdate || m_checking || m_uploading)
        return;
    m_checking = true;
    mnu_programme_file->setEnabled(false);
    cmd_checkupdate->setEnabled(false);
    cmd_abort->setEnabled(true);
    m_checkUpdate();
    m_checking = false;
    mnu_programme_file->setEnabled(true);
    cmd_checkupdate->setEnabled(true);
    cmd_abort->setEnabled(false);
}

void frm_programme::mnu_programme_file_load_Click() {
    if (busy())
        return;
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("mnu_programme_file_load"));
    step([&] { frm_pathselect::Show(m_ctx); });
    // An earlier path also passes this test when the operator cancels the chooser, so the settings
    // are saved in that case too.
    if (!m_ctx.state.Settings.FirmwarePath.isEmpty()) {
        step([&] { Reg_SaveSettings(m_ctx.state); });
        cmd_programme_prog->setEnabled(true);
    }
}

void frm_programme::mnu_programme_exit_Click() {
    close();
}

void frm_programme::closeEvent(QCloseEvent* e) {
    if (m_uploading) {
        // Closing under a running upload would leave the unit half programmed: ask to abort.
        e->ignore();
        cmd_abort_Click();
        return;
    }
    if (m_checking) {
        // The check runs inside this window's handler: stop its download, keep the window.
        e->ignore();
        if (m_abortDownload)
            m_abortDownload();
        return;
    }
    QMainWindow::closeEvent(e);
}

void frm_programme::setFirmwareStatus(const QString& text) {
    showStatus(text);
}

void frm_programme::setFirmwareBlockCounter(quint32 counter) {
    // The first counter after another text is shown at once.
    if (!m_statusShown.isValid() || !lbl_firmware->text().startsWith(kCounterStatus)) {
        showStatus(kCounterStatus + QString::number(counter));
        return;
    }
    m_pendingCounter = counter;
    if (!m_counterTimer.isActive())
        m_counterTimer.start(int(qMax<qint64>(0, kCounterIntervalMs - m_statusShown.elapsed())));
}

void frm_programme::showStatus(const QString& text) {
    // Drops any pending counter, so a late timeout cannot overwrite a newer text such as "Aborting
    // please wait...". It also restarts the clock that the counter interval is measured from.
    m_counterTimer.stop();
    lbl_firmware->setText(text);
    m_statusShown.start();
}

void frm_programme::setFirmwareProgress(int percent) {
    // Where an upload starts and ends, the bar shows at once.
    if (m_uploading && percent > 0 && percent < 100) {
        // Only the latest percent is kept. The timer runs it on the next pass of the event loop.
        m_pendingPercent = percent;
        if (!m_barTimer.isActive())
            m_barTimer.start(0);
        return;
    }
    // Stops a deferred mid value from landing after, and overwriting, the final 0 or 100.
    m_barTimer.stop();
    ProgressBar1->setValue(percent);
}

void frm_programme::setProgrammeEnabled(bool enabled) {
    cmd_programme_prog->setEnabled(enabled);
}

void frm_programme::setAbortEnabled(bool enabled) {
    cmd_abort->setEnabled(enabled);
}

QPoint frm_programme::boxPlace() const {
    // Turns the window's position from pixels into twips, the unit boxPlace gives its callers.
    return QPoint(int(pos().x() * twipsPerPixelX()), int(pos().y() * twipsPerPixelY()));
}

// --- Folder chooser ---------------------------------------------------------------------------

bool frm_pathselect::holdsFirmware(const QString& folder) {
    // An empty path holds nothing, so the folder cannot be accepted.
    if (folder.isEmpty())
        return false;
    // Hidden and system files count as well; subfolders never do.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : files)
        if (f.endsWith(QLatin1String(".q5"), Qt::CaseInsensitive))
            return true;
    return false;
}

void frm_pathselect::Show(AppContext& ctx) {
    QString start = ctx.state.Settings.FirmwarePath;
    // A path that is empty or no longer exists makes the chooser start in the program's folder.
    if (start.isEmpty() || !QDir(start).exists())
        start = ctx.state.ProgramFolder;
    for (;;) {
        const QString chosen = ctx.prompter.chooseFolder(QStringLiteral("Path Selection"), start);
        if (chosen.isEmpty())
            return; // cancelled: the folder stays as it was
        if (holdsFirmware(chosen)) {
            // Without a trailing separator, except for the root.
            ctx.state.Settings.FirmwarePath = QDir::cleanPath(chosen);
            return;
        }
        ctx.prompter.message(QStringLiteral("Error"),
                             QStringLiteral("No Q5 files found please select another directory"),
                             PromptIcon::Warning, PromptButtons::Ok);
        // The chooser reopens at the folder just rejected, until the operator picks one with ".q5"
        // files or cancels.
        start = chosen;
    }
}
