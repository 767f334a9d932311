// The test-card module's read-back of cards, ".tc" files, resending, and the "Program Testcard"
// command with its image information dialog.
#include "testcard_module.h"

#include "app_context.h"
#include "block_frames.h"
#include "config_store.h"
#include "frm_imageinfo.h"
#include "parameter_protocol.h"
#include "testcard_files.h"
#include "testcard_stream.h"
#include "window_services.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Module name given to every run, step and miss raised in this file, so their error reports name
// it.
const QString kModule = QStringLiteral("mod_scaler_imageccir");
const QString kProgrammingCard = QStringLiteral("Programming a test card");
// Seconds one block is reckoned to take in the time estimates: a full card of 8448 blocks gives
// 8448 × 0.014 = 118.272, rounded to 118 s.
constexpr double kSecondsPerBlock = 0.014;
// Minimum gap between two redraws of the segment text while a card is read.
constexpr int kSegmentTextIntervalMs = 50;

// Halves to even, as every rounding of the test-card texts.
long long roundEven(double v) {
    // nearbyint follows the current floating-point rounding mode, so this halves to even only
    // under the default round-to-nearest mode: 2.5 gives 2 and 3.5 gives 4.
    return std::llround(std::nearbyint(v));
}

} // namespace

// The report attached to every miss from missAt; it only shows the warning box and changes no
// state.
void TestcardModule::noCommunications() {
    m_ctx.prompter.message(
        QStringLiteral("No Communiations"),
        QStringLiteral(
            "No Reply from Scaler\r\nEnsure the unit is on and the serial port is connected"),
        PromptIcon::Warning, PromptButtons::Ok);
}

// The report lambda captures this, so the module must outlive any miss it hands out.
TransferRun::Miss TestcardModule::missAt(const QString& where) {
    TransferRun::Miss miss;
    miss.where = where;
    miss.number = Err::ReadNotAnswered;
    miss.report = [this] { noCommunications(); };
    return miss;
}

// The miss is built in a lambda, so it is only made when the exchange actually needs to report
// one.
std::optional<int> TestcardModule::readCardCount(const QString& where) {
    // Sent as the scaler takes it, as a literal frame, also inside a card's block transfer.
    const QByteArray frame = QByteArray::fromHex(SFrame::TestcardCountRead());
    QByteArray reply;
    int32_t value = 0;
    // On an answer, exchange fills both reply and value; only value is used here.
    const Heard heard = TransferRun::exchange(
        m_ctx, ParameterExchange{frame, true, m_ctx.link.timings().testcardCountMs},
        [&] {
            TransferRun::Miss miss = missAt(where);
            miss.module = kModule;
            miss.procedure = QStringLiteral("Image_ReadTestcardCount");
            return miss;
        },
        reply, &value);
    // The count is the value's low byte; a refusal counts no card.
    if (heard == Heard::Refusal)
        return 0;
    if (heard != Heard::Answer)
        return std::nullopt;
    // Only the low byte counts: a value of 0x0103 gives 3 cards.
    return int(value & 0xFF);
}

bool TestcardModule::Image_ReadTestcard(TestcardSegments& segments, int card, QWidget* form) {
    // A card that stops at an unanswered block asks the scaler whether it is still there before
    // anything else goes out: the run ends after the block transfer.
    TransferRun run(m_ctx, QStringLiteral("Reading a test card"), kModule,
                    QStringLiteral("Image_ReadTestcard"));
    ScalerLink::BlockTransfer transfer(m_ctx.link);
    cls_WaitCursor wait;
    wait.SetCursor(ScreenPointer::Hourglass);
    const QString cardText = QStringLiteral("Reading testcard %1").arg(card + 1);
    // Drops any pending input before the first question goes out.
    m_ctx.link.FlushInput();
    Image_SetProgressMax(100, form);
    Image_SetProgressText(cardText, form);
    Image_SetProgress(0, form);
    if (form)
        form->show();

    // The scaler must answer before anything is asked of it.
    const QString where = QStringLiteral("test card %1").arg(card + 1);
    // Only nullopt stops the read here; a refusal counts 0 cards, which still lets the read go on.
    if (!readCardCount(where))
        return false;
    Image_SetProgressText(cardText, form);
    QByteArray reply;

    // The segment in hand is shown at most every 50 ms (redrawing the window for every block
    // would slow the read down), and always the one the read ends on.
    QElapsedTimer shown;
    // With always set, the text is redrawn whatever the timer says.
    auto showSegment = [&](int i, bool always) {
        if (!always && shown.isValid() && shown.elapsed() < kSegmentTextIntervalMs)
            return;
        Image_SetProgressText(cardText + QStringLiteral("\r\nSegment %1").arg(i), form);
        shown.start();
    };
    // The card is read into an array of its own, which replaces the caller's only once the read
    // has come to the card's end: a read that fails or is aborted leaves no part of a card.
    TestcardSegments read;
    // A transmission fault left from an earlier send does not concern a read.
    qint64 preamble = TestcardFile::preambleEnd(0);
    // Progress is reckoned against 8448 blocks, so block 4224 shows 50 %.
    for (int i = 0; i <= TestcardFile::LastReadBlock; ++i) {
        showSegment(i, i == TestcardFile::LastReadBlock);
        Image_SetProgress(int(roundEven(i * 100.0 / 8448.0)), form);
        BlockExchange block;
        block.frame = SFrame::BlockRead(SFrame::AreaTestcards, card, i);
        block.awaits = BlockExchange::Awaits::Frame;
        block.ms = m_ctx.link.timings().testcardBlockReadMs;
        std::optional<QByteArray> segment;
        // An answer that segmentOf rejects leaves segment empty and is not usable, so exchange
        // does not return an Answer for it.
        block.usable = [&segment](const QByteArray& answer) {
            segment = TestcardFile::segmentOf(answer);
            return segment.has_value();
        };
        const auto miss = [&] { return missAt(where + QStringLiteral(", block %1").arg(i)); };
        // Any result other than an answer ends the read. The caller's segments stay untouched,
        // because the blocks so far are only held in read.
        if (TransferRun::exchange(m_ctx, block, miss, reply) != Heard::Answer)
            return false;
        // Keeps one slot past block i and clears it, so read always ends with the single empty
        // element the header promises.
        if (read.size() < i + 2)
            read.resize(i + 2);
        read[i] = *segment;
        read[i + 1].clear();
        // Segment 1 carries the width. Until it arrives, the preamble end is the one for width 0.
        if (i == 1)
            preamble = TestcardFile::preambleEnd(TestcardFile::widthFromSegment1(*segment));
        if (TestcardFile::endsRead(*segment, i, preamble)) {
            // The card is kept as its whole stream, without erased memory.
            read.resize(i + 1);
            TestcardFile::completeRead(read);
            read.append(QByteArray());
            segments = std::move(read);
            showSegment(i, true);
            Image_SetProgress(100, form);
            return true;
        }
        // Abort is checked only after a block has been stored. The partial card is discarded and
        // the caller's segments keep their old contents.
        if (m_ctx.state.ImageAbort) {
            stopTransfer(form);
            return false;
        }
    }
    // No end mark was found by block LastReadBlock: the blocks read so far, with their trailing
    // empty element, replace the caller's segments.
    segments = std::move(read);
    Image_SetProgress(100, form);
    return true;
}

bool TestcardModule::Image_SaveTestcardSegments(const TestcardSegments& segments) {
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("Image_TCSaveFilename"));
    QString name;
    // A step that fails, or an empty name from a cancelled dialog, ends the save without writing
    // anything.
    if (!step([&] { name = askTcSaveName(); }) || name.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only at commit, so an existing
    // file survives a failed save.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        step.fail(Err::PermissionDenied, file.errorString());
        return false;
    }
    // The bound i + 1 < size skips the trailing empty element. The index is signed, so an empty
    // array writes nothing.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        // Each segment is cut or padded to 32 bytes: a 20-byte segment gets 12 zero bytes.
        QByteArray block = segments[i].left(TestcardFile::SegmentBytes);
        block.append(TestcardFile::SegmentBytes - block.size(), '\0');
        file.write(block);
    }
    if (!file.commit()) {
        step.fail(Err::PermissionDenied, file.errorString());
        return false;
    }
    return true;
}

QString TestcardModule::Image_ReadTestcardHeader(const QString& path, int& height, int& width) {
    QFile file(path.trimmed());
    if (!file.open(QIODevice::ReadOnly))
        throw ScalerError(Err::FileNotFound, file.errorString());
    const std::optional<TestcardFile::Header> h =
        TestcardFile::readHeader(file.read(TestcardFile::HeaderBytes));
    if (!h)
        throw ScalerError(Err::InputPastEnd, QStringLiteral("Input past end of file"));
    height = h->height;
    width = h->width;
    return h->title;
}

std::optional<QByteArray> TestcardModule::readCardFile(const QString& path) {
    QFile file(path.trimmed());
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(TestcardFile::MaxBytes + 1);
    else
        throw ScalerError(Err::FileNotFound, file.errorString());
    if (bytes.size() >= TestcardFile::HeaderBytes && bytes.size() <= TestcardFile::MaxBytes)
        return bytes;
    m_ctx.prompter.message(QStringLiteral("Program Testcard"),
                           QStringLiteral("%1 is not a test card file.\r\nA test card file holds "
                                          "64 to 270336 bytes; nothing was sent.")
                               .arg(QFileInfo(path.trimmed()).fileName()),
                           PromptIcon::Warning, PromptButtons::Ok);
    return std::nullopt;
}

void TestcardModule::Image_SendTestcardFile(const QString& path, QWidget* form) {
    TransferRun run(m_ctx, kProgrammingCard, kModule, QStringLiteral("Image_ProtocolTransmit"));
    ScalerLink::BlockTransfer transfer(m_ctx.link);
    const std::optional<QByteArray> file = readCardFile(path);
    if (!file)
        return;
    const qint64 length = file->size();
    TestcardBlockCount = 0;
    TestcardTxBuffer.clear();
    TestcardCommsFault = false;
    // Blocks left for the estimate: 270336 bytes / 32 = 8448.
    long long remaining = roundEven(double(length) / 32.0);
    // Share of a full card that this file fills: 135168 bytes gives 50.
    const long long percentOfCard = roundEven(double(length) * 100.0 / 270336.0);
    const QString name = QFileInfo(path.trimmed()).fileName();
    Image_SetProgress(0, form);
    QString eta;
    int shown = -1;
    for (qint64 at = 0; at < length; at += TestcardFile::SegmentBytes) {
        QByteArray block = file->mid(at, TestcardFile::SegmentBytes);
        // A short last block is filled with zero bytes.
        block.append(TestcardFile::SegmentBytes - block.size(), '\0');
        // A failed block only sets the fault here. The progress text is still updated before the
        // check below stops the send.
        if (!Image_ProtocolTransmit(block))
            TestcardCommsFault = true;
        // Progress counts one byte past the block just sent: a 64-byte file shows 51 % after its
        // first block (100 × 33 / 64) and is capped at 100 after the second.
        const qint64 next = at + TestcardFile::SegmentBytes + 1;
        const int percent = int(qMin<qint64>(100, 100 * next / length));
        // The bar is redrawn only when the whole percent changes.
        if (percent != shown) {
            Image_SetProgress(percent, form);
            shown = percent;
        }
        // The ETA shown is the one computed after the previous block, so it is empty for the first
        // block.
        Image_SetProgressText(QStringLiteral("Programming : %1%     ETA : %2\r\n%3% of testcard "
                                             "%4  %5")
                                  .arg(percent)
                                  .arg(eta)
                                  .arg(percentOfCard)
                                  .arg(TestcardNumber + 1)
                                  .arg(name),
                              form);
        --remaining;
        // Estimate from the blocks still to go: 8447 × 0.014 = 118.258, rounded to 118 s.
        eta = etaText(double(roundEven(double(remaining) * kSecondsPerBlock)));
        // Abort or a transmit fault stops the send after the current block; blocks already sent
        // stay on the scaler.
        if (m_ctx.state.ImageAbort || TestcardCommsFault) {
            stopTransfer(form);
            return;
        }
    }
}

void TestcardModule::Image_ResendTestcard(const TestcardSegments& segments, int cardNumber,
                                          QWidget* form) {
    TransferRun run(m_ctx, kProgrammingCard, kModule, QStringLiteral("Image_ProtocolTransmit"));
    ScalerLink::BlockTransfer transfer(m_ctx.link);
    // cardNumber counts from 1; TestcardNumber counts from 0.
    TestcardNumber = cardNumber - 1;
    TestcardBlockCount = 0;
    TestcardTxBuffer.clear();
    TestcardCommsFault = false;
    // upper excludes the trailing empty element from the count, but the loop below runs to upper
    // inclusive, so that empty element is also passed to the transmitter.
    const qsizetype upper = segments.size() - 1;
    Image_SetProgressMax(int(upper), form);
    Image_SetProgress(0, form);
    // upper segments of 32 bytes, as a share of a full card: 4224 segments gives 50.
    const long long percentOfCard = roundEven(double(upper) * 32.0 * 100.0 / 270336.0);
    QString eta;
    // An abort still pending from an earlier operation stops the resend before any block goes out.
    if (m_ctx.state.ImageAbort) {
        stopTransfer(form);
        return;
    }
    for (qsizetype i = 0; i <= upper; ++i) {
        if (!Image_ProtocolTransmit(segments[i]))
            TestcardCommsFault = true;
        // The bar counts segments, its maximum being upper.
        Image_SetProgress(int(i), form);
        Image_SetProgressText(QStringLiteral("Programming   ETA : %1\r\n%2% of testcard %3  ")
                                  .arg(eta)
                                  .arg(percentOfCard)
                                  .arg(TestcardNumber + 1),
                              form);
        // Estimate from the segments left: upper - i blocks × 0.014 s.
        eta = etaText(double(roundEven(double(upper - i) * kSecondsPerBlock)));
        if (m_ctx.state.ImageAbort || TestcardCommsFault) {
            stopTransfer(form);
            return;
        }
    }
}

// --- The "Program Testcard" command -------------------------------------------------------------

bool TestcardModule::Image_LoadFilename(QWidget* progressForm, QWidget* ownerForm) {
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("Image_LoadFilename"));
    // Kept so that Image_RequestImageTitle can use it as the dialog's owner.
    m_dialogOwner = ownerForm;
    // With no saved image folder, the dialog opens in the program's folder.
    const QString folder = s.Settings.ImagePath.isEmpty() ? s.ProgramFolder : s.Settings.ImagePath;
    const QString chosen = m_ctx.prompter.openFile(
        QStringLiteral("Open Image File"), folder,
        QStringLiteral("All Compatible Image Files (*.JPG *.GIF *.BMP *.tc *.jpg *.gif *.bmp "
                       "*.TC);;JPG Image Files (*.jpg) (*.JPG *.jpg);;GIF Image Files (*.GIF) "
                       "(*.GIF *.gif);;BMP Image Files (*.BMP) (*.BMP *.bmp);;Testcard Files "
                       "(*.tc) (*.tc *.TC)"));
    // Cancelling the open dialog is the only path that returns false; every later failure or
    // cancel still returns true.
    if (chosen.isEmpty())
        return false;
    const QString path = chosen.trimmed();
    // The folder is saved before the file is examined. A failing settings save ends the command.
    if (!step([&] {
            s.Settings.ImagePath = path;
            Reg_SaveSettings(s);
        }))
        return true;

    // The suffix is compared without regard to case; any other file is treated as a picture.
    if (QFileInfo(path).suffix().compare(QLatin1String("tc"), Qt::CaseInsensitive) == 0) {
        // A file that cannot be a card is refused before the dialog.
        std::optional<QByteArray> file;
        // An unopenable file throws inside the step. A file of the wrong size has already been
        // reported by readCardFile, which returns nullopt.
        if (!step([&] { file = readCardFile(path); }) || !file)
            return true;
        frm_imageinfo dialog(m_ctx, *this, ownerForm);
        if (!step([&] { dialog.Form_Load(); }))
            return true;
        if (!step([&] {
                dialog.set_filename(path);
                int height = 0, width = 0;
                // The title comes from the file's header and cannot be edited; the dialog only
                // confirms the card number.
                dialog.txt_image_title()->setText(Image_ReadTestcardHeader(path, height, width));
                dialog.set_resolution(height, width);
                dialog.txt_image_title()->setEnabled(false);
                dialog.showProgramLayout();
            }))
            return true;
        dialog.exec();
        if (progressForm)
            progressForm->show();
        if (ImageInfoResult)
            step([&] { Image_SendTestcardFile(path, progressForm); });
        return true;
    }

    bool readable = false;
    // Also fills ImageOriginalWidth and ImageOriginalHeight, which Image_RequestImageTitle shows.
    if (!step([&] { readable = Image_GetBitmapProp(path); }))
        return true;
    if (!readable) {
        m_ctx.prompter.message(QStringLiteral("Q5 Control Panel"),
                               QStringLiteral("Could not get image paramteters"), PromptIcon::None,
                               PromptButtons::Ok);
        return true;
    }
    bool ok = false;
    if (!step([&] { ok = Image_RequestImageTitle(path, progressForm); }) || !ok)
        return true;
    if (progressForm)
        progressForm->show();
    step([&] {
        // A copy is passed, because Image_ConvertandCompress replaces its argument with the bare
        // file name.
        QString name = path;
        Image_ConvertandCompress(name, progressForm);
    });
    return true;
}

bool TestcardModule::Image_RequestImageTitle(const QString& fileName, QWidget* /*progressForm*/) {
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("Image_RequestImageTitle"));
    // progressForm is unused; the owner set by Image_LoadFilename is used instead.
    frm_imageinfo dialog(m_ctx, *this, m_dialogOwner);
    step([&] { dialog.Form_Load(); });
    // Shown even when the count query failed: its lists are then empty.
    dialog.set_filename(fileName);
    // Shows the picture's unrounded sizes, so Image_GetBitmapProp must run first.
    dialog.set_resolution(ImageOriginalHeight, ImageOriginalWidth);
    dialog.showProgramLayout();
    dialog.exec();
    return ImageInfoResult;
}

bool TestcardModule::Image_RequestTestcardToRead(int& card) {
    frm_imageinfo dialog(m_ctx, *this, m_dialogOwner);
    dialog.Form_Load();
    // Form_Load leaves ImageInfoResult false when the card count was not answered; the dialog is
    // then not shown.
    if (!ImageInfoResult)
        return false;
    dialog.showReadLayout();
    dialog.exec();
    // TestcardNumber is copied even after a cancel; the return value says whether card is meant.
    card = TestcardNumber;
    return ImageInfoResult;
}
