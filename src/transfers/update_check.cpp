/*
 * Runs an update check in a fixed order: load the settings, disable programming, open the link,
 * and read the scaler's firmware version and name. It then offers a newer program and, if no
 * installer was started, a newer firmware file. All downloads, comparisons and errors go through
 * the shared UpdateClient. After each step, its last error decides whether the check goes on,
 * shows a message or ends, and the session is ended before each return.
 */
#include "update_check.h"

#include "app_context.h"
#include "config_store.h"
#include "firmware_module.h"
#include "update_client.h"
#include "window_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kQuestion = MsgBoxStyle::YesNo | MsgBoxStyle::Question;        // 36
constexpr int kInfoQuestion = MsgBoxStyle::YesNo | MsgBoxStyle::Information; // 68

// The update server's folder of revision files and downloads.
QString updateBaseAddress() {
    QString base = UpdateSettings::load().server;
    // Every trailing slash is removed before "/updates/" is added, so a server ending in "//"
    // gives no empty segment. An empty setting gives a bare path with no host, which DownloadFile
    // refuses with error 3.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/updates/");
}

} // namespace

UpdateCheck::UpdateCheck(AppContext& ctx, FirmwareModule& firmware, UpdateClient& client,
                         Hooks hooks)
    : programVersion(QStringLiteral(Q5_VERSION)), m_ctx(ctx), m_firmware(firmware),
      m_client(client), m_hooks(std::move(hooks)) {}

int UpdateCheck::box(const QString& text, int style, const QString& title) {
    const QPoint at = m_hooks.boxPlace ? m_hooks.boxPlace() : QPoint();
    return MsgBoxEx(m_ctx.prompter, text, style, title, at.x(), at.y());
}

void UpdateCheck::showError(int code) {
    const QString text = m_client.lastErrorMessage();
    if (text.isEmpty())
        return;
    // The text comes from the client's own last error; `code` only picks the icon. An empty text,
    // as for error 0, shows no box at all.
    const bool ours = code == UpdateClient::NotAuthentic || code == UpdateClient::TooLarge;
    box(text, ours ? MsgBoxStyle::Exclamation : MsgBoxStyle::OkOnly, QStringLiteral("Update"));
}

QString UpdateCheck::downloadFolder(const QString& programFolder) {
    return QDir::cleanPath(programFolder + QStringLiteral("/updates"));
}

bool UpdateCheck::startDetached(const QString& path) {
    QFile f(path);
    // Execute rights are added without checking whether that worked; only the start is checked.
    // The process gets no arguments and the file's own folder as its working folder.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

void UpdateCheck::run(FirmwareView* view) {
    m_client.setSettings(UpdateSettings::load());
    if (view)
        view->setProgrammeEnabled(false);
    if (m_hooks.openComms)
        m_hooks.openComms();
    const QString folder = downloadFolder(m_ctx.state.ProgramFolder);
    m_client.SetLocalFolder(folder);
    const QString base = updateBaseAddress();

    QString name;
    const QString firmwareVersion = QString::number(m_firmware.Firmware_GetPTBT(name));
    // Below 120, askRestart supplies the name from the identification instead. Refusing or failing
    // there ends the session and the check.
    if (firmwareVersion.toInt() < 120 && !askRestart(name)) {
        m_client.EndSession();
        return;
    }
    // Firmware that reports no usable name: the program part still runs, the firmware part not.
    const bool haveName = Firmware::isPlainName(name) && name.size() > 3;
    if (!haveName)
        box(QStringLiteral("Failed to read scaler type"), MsgBoxStyle::Exclamation,
            QStringLiteral("Update"));
    name = name.toLower();

    if (offerProgram(base, folder, view))
        return; // the installer runs and the program ends
    // offerProgram has already shown any download error, so the check only ends here. Declining
    // the offer or a failed installer start leaves the error at 0, and the firmware part goes on.
    if (m_client.LastError() != 0) {
        m_client.EndSession();
        return;
    }
    m_client.ResetSession();

    const bool firmwareQuestion =
        haveName && offerFirmware(base, name, firmwareVersion, folder, view);
    // An error takes precedence over the finish message. A firmware question answered No ends the
    // check with no message.
    if (m_client.LastError() != 0)
        showError(m_client.LastError());
    else if (!firmwareQuestion)
        box(QStringLiteral("Check Update finished"), MsgBoxStyle::OkOnly, QStringLiteral("Update"));
    m_client.EndSession();
}

bool UpdateCheck::askRestart(QString& name) {
    name.clear();
    const QString q =
        QStringLiteral("Your current firmware requires a reboot of the scaler ") + kCrLf +
        QStringLiteral("in order to determine the scaler type. It is not possible to ") + kCrLf +
        QStringLiteral("determine the current software version of the device ") + kCrLf +
        QStringLiteral("so the latest will be downloaded") + kCrLf + kCrLf +
        QStringLiteral("Continue ?");
    if (box(q, kQuestion, QStringLiteral("Update")) != MsgBoxResult::Yes)
        return false;
    if (!m_firmware.Firmware_GetIdent(name)) {
        box(QStringLiteral("Failed to read scaler type"), MsgBoxStyle::Exclamation,
            QStringLiteral("Update"));
        return false;
    }
    // The suffix turns the identification into a firmware file name, which the ModeFirmware name
    // check requires; run lower-cases it afterwards.
    name += QStringLiteral(".q5");
    return true;
}

bool UpdateCheck::offerProgram(const QString& base, const QString& folder, FirmwareView* view) {
    if (!m_client.DownloadFile(base, QStringLiteral("ctlpanel.rev"), UpdateClient::ModeProgram,
                               view)) {
        showError(m_client.LastError());
        return false;
    }
    // A result of 1 means the server's version is higher. Only then is the question asked, and any
    // answer but Yes moves on to the firmware part.
    if (m_client.CompareVersion(programVersion, UpdateClient::KindProgram) != 1 ||
        box(QStringLiteral("Newer Version of Control Pannel availiable, download ?"), kInfoQuestion,
            QStringLiteral("Updates")) != MsgBoxResult::Yes)
        return false;
    const QString installer = m_client.UpdateFileName();
    if (!m_client.DownloadFile(base, installer, UpdateClient::ModeProgram, view)) {
        showError(m_client.LastError());
        return false;
    }
    box(QStringLiteral("The application will now exit and install the updates"),
        MsgBoxStyle::Information, QStringLiteral("Updates"));
    // Only the very file that was checked, checked again just before it starts.
    const QString path = m_client.verifiedFile(installer);
    if (path.isEmpty())
        QFile::remove(Firmware::pathIn(folder, installer));
    const bool started = !path.isEmpty() && m_hooks.startInstaller && m_hooks.startInstaller(path);
    if (!started) {
        box(QStringLiteral("The installer could not be started."), MsgBoxStyle::Exclamation,
            QStringLiteral("Updates"));
        return false;
    }
    m_client.EndSession();
    m_ctx.link.CloseLink();
    m_ctx.terminator.terminate(0);
    return true;
}

bool UpdateCheck::offerFirmware(const QString& base, const QString& name,
                                const QString& firmwareVersion, const QString& folder,
                                FirmwareView* view) {
    // The revision file takes the stem of the firmware name: "abc.q5" gives "abc.rev". A name
    // without a dot is kept whole, because left(-1) returns the entire string.
    const QString revision = name.left(name.indexOf(QLatin1Char('.'))) + QStringLiteral(".rev");
    if (!m_client.DownloadFile(base, revision, UpdateClient::ModeFirmwareRevision, view))
        return false;
    bool firmwareQuestion = false;
    int answer = 0;
    // Result 1 (server newer) and result 2 (same version) each ask a question. Result 0, as when
    // no version was recorded, asks nothing, and run then shows the finish message.
    if (m_client.CompareVersion(firmwareVersion, UpdateClient::KindFirmware) == 1) {
        answer = box(QStringLiteral("Newer Firmware availiable, download ?"), kInfoQuestion,
                     QStringLiteral("Updates"));
        firmwareQuestion = true;
    } else if (m_client.CompareVersion(firmwareVersion, UpdateClient::KindFirmware) == 2) {
        answer = box(QStringLiteral("You currently have the latest firmware.") + kCrLf +
                         QStringLiteral("Do you wish to download anyway?"),
                     kInfoQuestion, QStringLiteral("Updates"));
        firmwareQuestion = true;
    }
    // A No leaves the file undownloaded; a failed download leaves its error set for run to show.
    if (answer != MsgBoxResult::Yes ||
        !m_client.DownloadFile(base, name, UpdateClient::ModeFirmware, view))
        return firmwareQuestion;

    m_client.EndSession();
    AppState& s = m_ctx.state;
    s.Settings.FirmwarePath = folder;
    Reg_SaveSettings(s);
    if (view && !s.Settings.FirmwarePath.isEmpty())
        view->setProgrammeEnabled(true);
    if (box(QStringLiteral("Program scaler ?"), kQuestion, QStringLiteral("Program")) ==
            MsgBoxResult::Yes &&
        m_hooks.programme)
        m_hooks.programme();
    // Returns false even after programming, so run ends with the finish message.
    return false;
}
