/*
 * Updates a Q5 unit's firmware over the scaler link and reads which firmware it runs. Free helpers
 * vet file names and find the firmware file in a folder. FirmwareModule reports through an
 * optional view and message boxes. Firmware_Programme runs restartUnit, identify, openUpload and
 * upload in order: it resets the unit, hears the boot loader's identification, finds its .q5 file,
 * exchanges S, Y and A, then sends 32-byte blocks, each answered by one byte, until E. The abort
 * request in the shared state is checked between steps, and openUpload's answer is carried into
 * the first block.
 */
#include "firmware_module.h"

#include "app_context.h"
#include "block_frames.h"
#include "transfer_run.h"
#include "window_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString kModule = QStringLiteral("mod_scaler_firmware");
const QString kBoxTitle = QStringLiteral("Firmware Update");
const QString kCrLf = QStringLiteral("\r\n");

QString latin1(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

} // namespace

namespace Firmware {

// Rejects an empty name, a leading dot, any slash or backslash, and C0, DEL and C1 control
// characters. Anything else passes, spaces included.
bool isPlainName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || c == QLatin1Char('/') ||
            c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

QString identificationFrom(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1String("id="));
    // Without "id=" the text is taken from its third character on, and the last character is
    // always dropped. For "xxid=ABC\r" (9 characters), from is 5 and the length 3, giving "ABC".
    const qsizetype from = at >= 0 ? at + 3 : 2;
    return from < text.size() ? text.mid(from, text.size() - 1 - from) : QString();
}

QString findFile(const QString& folder, const QString& fileName) {
    if (folder.isEmpty() || !isPlainName(fileName))
        return {};
    // The exact name is tried first; only when no such file exists is the folder listed.
    const QString exact = pathIn(folder, fileName);
    if (QFileInfo(exact).isFile())
        return exact;
    // Hidden files are listed too, sorted by name. Among names that differ only in case, the first
    // in that order is taken.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& n : names)
        if (n.compare(fileName, Qt::CaseInsensitive) == 0)
            return pathIn(folder, n);
    return {};
}

QString pathIn(const QString& folder, const QString& name) {
    // cleanPath drops a trailing slash and doubled separators; one slash is then put back before
    // the name.
    QString dir = QDir::cleanPath(folder);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + name;
}

} // namespace Firmware

FirmwareModule::FirmwareModule(AppContext& ctx, ViewProvider view)
    : m_ctx(ctx), m_view(std::move(view)) {}

void FirmwareModule::status(const QString& text) {
    // Each view call here does nothing when there is no view.
    if (FirmwareView* v = view())
        v->setFirmwareStatus(text);
}

void FirmwareModule::blockCounter(quint32 counter) {
    if (FirmwareView* v = view())
        v->setFirmwareBlockCounter(counter);
}

void FirmwareModule::progress(int percent) {
    if (FirmwareView* v = view())
        v->setFirmwareProgress(percent);
}

void FirmwareModule::buttons(bool programme, bool abort) {
    if (FirmwareView* v = view()) {
        v->setProgrammeEnabled(programme);
        v->setAbortEnabled(abort);
    }
}

void FirmwareModule::box(const QString& text, int style) {
    const FirmwareView* v = view();
    // Without a view, the box is given a default-constructed point.
    const QPoint at = v ? v->boxPlace() : QPoint();
    MsgBoxEx(m_ctx.prompter, text, style, kBoxTitle, at.x(), at.y());
}

const FirmwareTimings& FirmwareModule::timings() const {
    return m_ctx.link.timings().firmware;
}

int FirmwareModule::Firmware_GetPTBT(QString& text) {
    int result = 0;
    QString name;
    QByteArray answer;
    // The name and the version are asked separately, so an unanswered name query still leaves the
    // version query to run.
    if (m_ctx.link.SendAndReadFrame(SFrame::NameQuery(), answer, timings().queryMs, false)) {
        if (SFrame::isUnknownQueryAnswer(answer)) {
            // The firmware does not know the name query, nor then the version query.
            text = latin1(answer);
            return 0;
        }
        // The answer is logged as an invalid call and gives no name when it is shorter than eight
        // bytes or has no NUL from its eighth byte on.
        if (answer.size() < 8 || answer.indexOf('\0', 7) < 0)
            m_ctx.errors.Adderror(kModule, QStringLiteral("Firmware_GetPTBT"), Err::InvalidCall);
        else
            name = latin1(SFrame::nameFromAnswer(answer));
    }
    answer.clear();
    // The version is the answer's fifth byte. An answer too short for it is logged, and the result
    // stays 0.
    if (m_ctx.link.SendAndReadFrame(SFrame::VersionQuery(), answer, timings().queryMs, false)) {
        if (const auto version = SFrame::versionFromAnswer(answer))
            result = *version;
        else
            m_ctx.errors.Adderror(kModule, QStringLiteral("Firmware_GetPTBT"), Err::InvalidCall);
    }
    // A name that is empty or not a plain file name is no name.
    text = Firmware::isPlainName(name) ? name + QStringLiteral(".q5") : QString();
    // The result is 0 when no version came. The text names the .q5 file, so "ABC" gives "ABC.q5".
    return result;
}

bool FirmwareModule::Firmware_GetIdent(QString& ident) {
    ScalerLink::BlockTransfer transfer(m_ctx.link);
    status(QStringLiteral("Getting Id...."));
    QByteArray reply;
    // Whether the restart is acknowledged does not matter: the identification tells.
    m_ctx.link.SendAndWaitFor(SFrame::ResetFrame(), SFrame::AckFrame(), reply, timings().resetAckMs,
                              false);
    reply.clear();
    // Sending nothing and awaiting nothing listens for the whole identListenMs and keeps all that
    // arrives; the identification is cut from that.
    m_ctx.link.SendAndWaitFor(QByteArray(), QByteArray(), reply, timings().identListenMs, false);
    const QString text = latin1(reply);
    const QString id =
        text.contains(QLatin1String("id=")) ? Firmware::identificationFrom(text) : QString();
    // An empty identification fails here too, since an empty name is not plain.
    if (!Firmware::isPlainName(id)) {
        ident.clear();
        status(QStringLiteral("Failure, Please power cycle unit and try again"));
        return false;
    }
    ident = id;
    status(ident);
    return true;
}

bool FirmwareModule::Firmware_CheckAbort() {
    // The request is only read here, so once it is set every later check also returns true.
    if (!m_ctx.state.AbortRequested)
        return false;
    box(QStringLiteral("Scaler upload Aborted") + kCrLf + kCrLf +
            QStringLiteral("Please power cycle the Q5 unit"),
        MsgBoxStyle::Exclamation);
    // Programme is switched back on and Abort off, so the user can start again after power
    // cycling.
    if (FirmwareView* v = view()) {
        v->setAbortEnabled(false);
        v->setProgrammeEnabled(true);
    }
    status(QString());
    return true;
}

bool FirmwareModule::Firmware_Programme(const QString& folder) {
    // A unit that stops taking the upload, or whose link is lost under it, is lost at once, told
    // in one box with what to do.
    TransferRun run(m_ctx, QStringLiteral("Programming firmware"), kModule,
                    QStringLiteral("Firmware_Programme"));
    ScalerLink::BlockTransfer transfer(m_ctx.link);
    m_ctx.link.SetLinkParameter(5);
    if (FirmwareView* v = view())
        v->setAbortEnabled(true);
    progress(0);
    status(QString());
    // An empty folder ends the command before the Programme button is touched, with only Abort
    // switched back off.
    if (folder.isEmpty()) {
        if (FirmwareView* v = view())
            v->setAbortEnabled(false);
        return false;
    }
    if (FirmwareView* v = view())
        v->setProgrammeEnabled(false);
    QByteArray idText;
    QString path;
    QByteArray answer;
    // The steps run in order and stop at the first that fails. A failing step reports itself, so
    // nothing more is done here.
    return restartUnit() && identify(folder, idText, path) && openUpload(idText, answer) &&
           upload(run, path, answer);
}

bool FirmwareModule::restartUnit() {
    status(QStringLiteral("Resetting Unit...."));
    if (Firmware_CheckAbort())
        return false;
    QByteArray reply;
    // Without an acknowledgement the module listens for resetListenMs. Only when nothing at all
    // arrives does it ask for a power cycle, and then it goes on.
    if (!m_ctx.link.SendAndWaitFor(SFrame::ResetFrame(), SFrame::AckFrame(), reply,
                                   timings().resetAckMs, false)) {
        if (Firmware_CheckAbort())
            return false;
        reply.clear();
        m_ctx.link.SendAndWaitFor(QByteArray(), QByteArray(), reply, timings().resetListenMs,
                                  false);
        if (reply.isEmpty())
            box(QStringLiteral("Turn unit off, click OK, then turn unit on."));
    }
    return !Firmware_CheckAbort();
}

bool FirmwareModule::identify(const QString& folder, QByteArray& idText, QString& path) {
    ScalerLink& link = m_ctx.link;
    status(QStringLiteral("Waiting for ID..."));
    // Everything the boot loader sends within idListenMs is kept as the identification text.
    link.SendAndWaitFor(QByteArray(), QByteArray(), idText, timings().idListenMs, false);
    if (Firmware_CheckAbort())
        return false;
    auto noIdentification = [this] {
        box(QStringLiteral("Incorrect or no ID received.") + kCrLf +
            QStringLiteral("Ensure you have the correct firmware file"));
        buttons(true, false);
        status(QStringLiteral("Incorrect or no ID received"));
        return false;
    };
    if (idText.isEmpty())
        return noIdentification();
    // The pending input is dropped and "U" is sent as soon as anything was heard, before the
    // length check.
    link.FlushInput();
    link.SendText(QByteArrayLiteral("U"), false);
    // Three characters or fewer are no identification. With four and no "id=", identificationFrom
    // keeps only the third character.
    if (idText.size() <= 3)
        return noIdentification();
    const QString ident = Firmware::identificationFrom(latin1(idText));
    // The identification names a file: anything but a plain name is no identification.
    if (!ident.isEmpty() && !Firmware::isPlainName(ident))
        return noIdentification();
    if (Firmware_CheckAbort())
        return false;

    // The identification plus ".q5" is looked up in the folder, so "ABC" finds ABC.q5, or abc.Q5
    // by the case-blind search.
    path = ident.isEmpty() ? QString() : Firmware::findFile(folder, ident + QStringLiteral(".q5"));
    if (path.isEmpty()) {
        box(QStringLiteral("File does not exist"));
        status(QString());
        buttons(true, false);
        return false;
    }
    // The size is checked here, before anything is sent for the upload, and again once the file is
    // open.
    if (refusedAsTooLarge(path, QFileInfo(path).size()))
        return false;
    if (FirmwareView* v = view())
        v->setProgrammeEnabled(false);
    status(latin1(idText));
    return true;
}

bool FirmwareModule::refusedAsTooLarge(const QString& file, qint64 size) {
    // A file larger than any image the boot loader takes is not a firmware file: it is refused
    // before the upload starts.
    if (size <= Firmware::MaxImageBytes)
        return false;
    // The box names only the file, not its folder.
    box(QStringLiteral("%1 is %2 bytes, more than a firmware image can be (%3 bytes).")
            .arg(QFileInfo(file).fileName())
            .arg(size)
            .arg(Firmware::MaxImageBytes) +
        kCrLf + QStringLiteral("Nothing was programmed."));
    status(QString());
    buttons(true, false);
    return true;
}

bool FirmwareModule::openUpload(const QByteArray& idText, QByteArray& answer) {
    ScalerLink& link = m_ctx.link;
    QByteArray reply;
    // Nothing is sent here: the unit must send S by itself within startMs.
    if (!link.SendAndWaitFor(QByteArray(), QByteArrayLiteral("S"), reply, timings().startMs,
                             false)) {
        box(QStringLiteral("Unit did not reply with S ") + latin1(idText));
        buttons(true, false);
        return false;
    }
    status(QStringLiteral("Programming ..."));
    // The byte answering Y is kept in answer, and the first block goes out only when it is "A".
    if (!link.SendAndWaitFor(QByteArrayLiteral("Y"), QByteArrayLiteral("A"), answer,
                             timings().readyMs, false)) {
        box(QStringLiteral("Unit did not reply with Y"));
        buttons(true, false);
        return false;
    }
    return true;
}

bool FirmwareModule::upload(TransferRun& run, const QString& path, QByteArray& answer) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        m_ctx.errors.Adderror(
            kModule, QStringLiteral("Firmware_Programme <") + latin1(answer) + QLatin1Char('>'),
            Err::PermissionDenied, true, file.errorString());
    // A file that did not open counts as empty. No block is sent, and the end reports that the
    // file could not be read.
    const qint64 length = file.isOpen() ? file.size() : 0;
    if (refusedAsTooLarge(path, length))
        return false;
    // Blocks round up: a 100-byte file gives (100 + 31) / 32 = 4 blocks, the last holding 4 bytes
    // and 28 zeros.
    const qint64 blocks = (length + 31) / 32;
    quint32 counter = 0;
    int lastPercent = 0;
    // A failed upload leaves nothing usable in the unit: the bar goes back to 0 and the status
    // says where the upload stopped.
    auto failed = [&](const QString& text) {
        progress(0);
        status(text);
        buttons(true, false);
        return false;
    };
    auto where = [&] { return QStringLiteral("block %1 of %2").arg(counter).arg(blocks); };
    // A block the unit does not answer loses it at once: the boot loader answers nothing more.
    auto miss = [&] {
        TransferRun::Miss m;
        m.where = where();
        m.number = Err::UploadProblem;
        m.losesScalerAtOnce = true;
        return m;
    };
    // The link closed under the upload (found by the block's exchange, or between blocks), or the
    // unit stopped answering it: the run says where, in the one box that tells the loss, and the
    // log keeps it.
    const QString powerCycle = QStringLiteral("Please power cycle the Q5 unit");
    auto linkLost = [&] {
        run.setLossAdvice(QStringLiteral("Scaler upload NOT successful") + kCrLf + powerCycle);
        TransferRun::linkLost(m_ctx, miss());
        return failed(QStringLiteral("Upload failed: link lost at ") + where());
    };
    // A silent unit with its link still up only gets its advice and status here; unlike linkLost,
    // it does not call TransferRun::linkLost.
    auto silent = [&] {
        run.setLossAdvice(QStringLiteral("Scaler upload problem.") + kCrLf +
                          QStringLiteral("Ensure no other applications are running during the "
                                         "programming cycle") +
                          kCrLf + powerCycle);
        return failed(QStringLiteral("Upload failed: no answer at ") + where());
    };
    BlockExchange block;
    // One 32-byte frame is reused for every block, and each exchange awaits a single answer byte
    // within blockMs.
    block.frame = QByteArray(32, '\0');
    block.awaits = BlockExchange::Awaits::Count;
    block.count = 1;
    block.ms = timings().blockMs;
    while (file.isOpen() && file.pos() < length) {
        const qint64 got = file.read(block.frame.data(), 32);
        if (got <= 0)
            break;
        // A short last block is filled with zero bytes.
        std::fill(block.frame.begin() + got, block.frame.end(), '\0');
        // Each block needs "A" as the answer to what went before: the answer to Y for the first
        // block, to the previous block after that.
        if (answer != "A") {
            if (m_ctx.link.wasLost())
                return linkLost();
            // The answer goes into the log line, which writes control bytes as escapes.
            m_ctx.errors.Adderror(
                kModule, QStringLiteral("Firmware_Programme <") + latin1(answer) + QLatin1Char('>'),
                Err::UploadProblem);
            return failed(QStringLiteral("Upload failed at ") + where());
        }
        blockCounter(counter);
        // The block's miss says where the upload stood once it had gone out.
        ++counter;
        const Heard heard = TransferRun::exchange(m_ctx, block, miss, answer);
        if (heard == Heard::LinkLost)
            return linkLost();
        if (heard != Heard::Answer)
            return silent();
        if (Firmware_CheckAbort())
            return false;
        // Pending events run once per block, after the abort check and before the progress update.
        QCoreApplication::processEvents();
        // The percentage counts one byte past the position. For a 100-byte file, pos 32 after the
        // first block gives 33. The bar is redrawn only on a change, and length is never zero
        // inside the loop.
        const int percent = int(std::min<qint64>(100, (file.pos() + 1) * 100 / length));
        if (percent != lastPercent) {
            progress(percent);
            lastPercent = percent;
        }
    }
    // The file counts as read only when every block went out; this flag picks the failure text
    // below.
    const bool fileRead = file.isOpen() && counter == blocks;
    file.close();

    // Success needs "E" as the last answer; "A" after the final block is not enough.
    if (answer == "E") {
        progress(100);
        status(QStringLiteral("Programing Complete...."));
        buttons(true, false);
        return true;
    }
    // A lost link is checked before the generic box, so the loss is told by the run instead.
    if (m_ctx.link.wasLost())
        return linkLost();
    box(QStringLiteral("Scaler upload NOT successful"));
    return failed(fileRead ? QStringLiteral("Upload failed: ") + where() +
                                 QStringLiteral(" not confirmed")
                           : QStringLiteral("Upload failed: the file could not be read"));
}

// Builds a module with only the context, for this one call.
bool Firmware_GetIdent(AppContext& ctx, QString& ident) {
    FirmwareModule module(ctx);
    return module.Firmware_GetIdent(ident);
}
