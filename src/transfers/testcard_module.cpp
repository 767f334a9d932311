#include "testcard_module.h"

#include "app_context.h"
#include "block_frames.h"
#include "testcard_picture.h"
#include "window_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <cmath>

namespace {

const QString kModule = QStringLiteral("mod_scaler_imageccir");
const QString kAppTitle = QStringLiteral("Q5 Control Panel");
const QString kNoImage = QStringLiteral("Could not get image paramteters");
constexpr int kPumpIntervalMs = 10;
// The most a picture may take decoded (MiB). No picture of more than 2 * 270336 * 254 / 10
// pixels (13.7 million) fits a card whatever its colours: 105 MiB at the 8 bytes a pixel of
// 16-bit colour channels, 53 MiB at the usual 4.
constexpr int kPictureLimitMiB = 128;

QString commsFaultText() {
    return QStringLiteral(
        "Communications fault\r\nPlease ensure no other applications are running.");
}

} // namespace

TestcardModule::TestcardModule(AppContext& ctx) : m_ctx(ctx) {
    m_setters.errors = &ctx.errors;
    m_setters.imageAbort = &ctx.state.ImageAbort;
    m_pumpTimer.start();
}

TestcardModule::~TestcardModule() = default;

bool TestcardModule::pumpDue() {
    if ((++m_pumpCalls & 63u) != 0)
        return false;
    if (m_pumpTimer.elapsed() < kPumpIntervalMs)
        return false;
    QCoreApplication::processEvents();
    m_pumpTimer.restart();
    return true;
}

QString TestcardModule::etaText(double seconds) {
    const long long s = std::llround(std::nearbyint(seconds));
    if (s >= 60)
        return QStringLiteral(" %1.%2 Min").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral(" %1 Sec").arg(s < 0 ? 0 : s);
}

int TestcardModule::reducePercent(qint64 size) {
    if (size <= 0)
        return 0;
    const double p = double(size - TestcardStream::CardLimit) / double(size) * 100.0;
    return static_cast<int>(std::nearbyint(p));
}

bool TestcardModule::Image_GetBitmapProp(const QString& fileName) {
    ImageWidth = 0;
    ImageHeight = 0;
    QImageReader reader(fileName);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(kPictureLimitMiB);
    QSize size = reader.size();
    if (!size.isValid()) {
        // Formats that cannot tell their size up front are decoded, within what a card can hold.
        const QImage probe = reader.read();
        if (probe.isNull())
            return false;
        size = probe.size();
    }
    const int w = size.width();
    const int h = size.height();
    if (w > TestcardPicture::MaxSide || h > TestcardPicture::MaxSide ||
        TestcardPicture::roundedSide(w) == 0 || TestcardPicture::roundedSide(h) == 0)
        return false;
    ImageOriginalWidth = w;
    ImageOriginalHeight = h;
    ImageWidth = TestcardPicture::roundedSide(w);
    ImageHeight = TestcardPicture::roundedSide(h);
    return true;
}

void TestcardModule::refuseTooLarge(qint64 size) {
    m_ctx.prompter.message(
        QStringLiteral("Image Size"),
        QStringLiteral("Image too large - reduce by %1%").arg(reducePercent(size)),
        PromptIcon::Warning, PromptButtons::Ok);
}

void TestcardModule::Image_ConvertandCompress(QString& fileName, QWidget* form) {
    // The picture goes out block by block while it is converted. A card that stops at an
    // unanswered block asks the scaler whether it is still there before anything else goes out:
    // the run ends after the block transfer.
    TransferRun run(m_ctx, QStringLiteral("Programming a test card"), kModule,
                    QStringLiteral("Image_ProtocolTransmit"));
    ScalerLink::BlockTransfer transfer(m_ctx.link);
    Image_SetAbortEnable(true, form);
    TestcardBlockFill = 0;
    Image_SetProgressText(QStringLiteral("Converting RGB :"), form);

    const int w = ImageWidth;
    const int h = ImageHeight;
    // A picture whose size alone makes its stream longer than a card is refused from its header,
    // before anything is decoded.
    const qint64 least = TestcardPicture::minimumStreamLength(w, h);
    if (w >= 4 && h >= 4 && least > TestcardStream::CardLimit) {
        refuseTooLarge(least);
        Image_SetProgressText(QString(), form);
        Image_SetProgramEnable(true, form);
        Image_SetProgress(0, form);
        Image_SetAbortEnable(false, form);
        return;
    }
    QImage image;
    if (w >= 4 && h >= 4) {
        QImageReader reader(fileName);
        reader.setAutoTransform(false);
        reader.setAllocationLimit(kPictureLimitMiB);
        image = reader.read();
    }
    if (image.isNull() || image.width() < w || image.height() < h) {
        // Unreadable or corrupt picture: nothing is converted or sent.
        m_ctx.prompter.message(kAppTitle, kNoImage, PromptIcon::None, PromptButtons::Ok);
        Image_SetProgressText(QString(), form);
        Image_SetAbortEnable(false, form);
        return;
    }

    PairArray pairs;
    if (!convertPicture(image, form, pairs)) {
        Image_SetAbortEnable(false, form);
        Image_SetProgressText(QStringLiteral("Aborted"), form);
        Image_SetProgress(0, form);
        return;
    }

    const qint64 size = TestcardPicture::estimateSize(pairs, h);
    // The whole stream: header, blank lines, every line's codes, end code, padding, closing block.
    const qint64 full = TestcardStream::streamLength(w, size + TestcardStream::LineCodeBytes);
    if (size > TestcardStream::CardLimit || full > TestcardStream::CardLimit) {
        refuseTooLarge(size > TestcardStream::CardLimit ? size : full);
        Image_SetProgressText(QString(), form);
        Image_SetProgramEnable(true, form);
        Image_SetProgress(0, form);
        Image_SetAbortEnable(false, form);
        return;
    }

    if (m_ctx.prompter.message(QStringLiteral("Save File"),
                               QStringLiteral("Save the compressed image?"), PromptIcon::Question,
                               PromptButtons::YesNo) == PromptAnswer::Yes)
        Image_TCSaveFilename(true);

    fileName = QFileInfo(QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/')))
                   .fileName()
                   .trimmed();
    const int percent =
        static_cast<int>(std::nearbyint(double(size) / double(TestcardStream::CardLimit) * 100.0));
    Image_SendCompressed422(pairs, w, h, ImageTitle, form, percent, fileName);
    Image_SetAbortEnable(false, form);
}

bool TestcardModule::convertPicture(QImage& image, QWidget* form, PairArray& pairs) {
    const AppState& st = m_ctx.state;
    const int w = ImageWidth;
    const int h = ImageHeight;
    Image_SetProgressText(QStringLiteral("Converting RGB :"), form);
    Image_SetProgressMax(w * h / 2 + 1, form);
    Image_SetProgress(0, form);
    cls_WaitCursor wait;
    wait.SetCursor(ScreenPointer::Hourglass);

    const int maxProgress = w * h / 2 + 1;
    int rowsDone = 0;
    auto stop = [&] {
        ++rowsDone;
        if (st.ImageAbort)
            return true;
        // Every row is checked, so window events run at least every 10 ms.
        m_pumpCalls = 63;
        if (pumpDue()) {
            Image_SetProgress(std::min(maxProgress, rowsDone * (w / 2) + 1), form);
            return st.ImageAbort;
        }
        return false;
    };
    const bool converted = TestcardPicture::convertImage(image, w, h, pairs, stop);
    image = QImage();
    if (!converted)
        return false;
    Image_SetProgress(maxProgress, form);
    return TestcardPicture::markRuns(pairs, w, h, [&] {
        if (st.ImageAbort)
            return true;
        return pumpDue() && st.ImageAbort;
    });
}

// Drives the progress window and the stop tests while the stream is written.
class TestcardModule::SendSink : public TestcardStream::PieceSink {
public:
    SendSink(TestcardModule& m, QWidget* form, int height, int percent, const QString& fileName)
        : m(m), form(form), height(height), percent(percent), fileName(fileName) {}

    bool piece(const QByteArray& p, bool final) override {
        QByteArray copy = p;
        m.Image_StreamSaveandTX(copy, final);
        return true;
    }
    bool afterFillMarker() override {
        m.pumpDue();
        return true;
    }
    void beforeElement(int row) override {
        if (row != textRow) {
            textRow = row;
            text = QStringLiteral(
                       "Programming : Line : %1 of %2     ETA : %3\r\n%4% of testcard %5  %6")
                       .arg(row)
                       .arg(height)
                       .arg(eta)
                       .arg(percent)
                       .arg(m.TestcardNumber + 1)
                       .arg(fileName);
            m.Image_SetProgressText(text, form);
        }
    }
    bool afterElement(int) override {
        if (stopped())
            return false;
        m.pumpDue();
        return !stopped();
    }
    void afterLine(int row) override {
        m.Image_SetProgress(row, form);
        const double e = (100.0 - 100.0 * row / height) *
                         (percent / 100.0 * TestcardStream::CardLimit * 0.007) / 1000.0;
        eta = etaText(e);
    }
    bool stopped() const {
        return m.m_ctx.state.ImageAbort || (m.TestcardCommsFault && !m.TestcardSaving);
    }

    TestcardModule& m;
    QWidget* form;
    int height;
    int percent;
    QString fileName;
    QString eta;
    QString text;
    int textRow = -1;
};

void TestcardModule::Image_SendCompressed422(const PairArray& pairs, int width, int height,
                                             QString& title, QWidget* form, int percent,
                                             const QString& fileName) {
    TestcardCommsFault = false;
    m_sendingStopped = false;
    m_headerWidth = width;
    m_headerHeight = height;
    TestcardBlockCount = 0;
    TestcardTxBuffer.clear();

    Image_SetProgressText(QStringLiteral("Programming :"), form);
    Image_SetProgressMax(height, form);
    Image_SetProgress(0, form);

    Image_CreateTCPropHeader(title);
    SendSink sink(*this, form, height, percent, fileName);
    const bool whole = TestcardStream::write(pairs, width, height, QByteArray(), sink, false);

    if (!whole || TestcardCommsFault) {
        stopTransfer(form);
        return;
    }
    if (TestcardSaving)
        Image_TCSaveFilename(false);
    Image_SetProgressText(
        QStringLiteral("Completed\r\nTestcard %1  %2").arg(TestcardNumber + 1).arg(fileName), form);
    Image_SetProgramEnable(true, form);
}

void TestcardModule::stopTransfer(QWidget* form) {
    Image_SetAbortEnable(false, form);
    Image_SetProgramEnable(true, form);
    Image_SetProgressText(m_ctx.state.ImageAbort ? QStringLiteral("Aborted at user request.")
                                                 : commsFaultText(),
                          form);
    Image_SetProgress(0, form);
    if (TestcardSaving)
        Image_TCSaveFilename(false);
}

void TestcardModule::Image_CreateTCPropHeader(QString& title) {
    int unencodable = 0;
    const QByteArray field = TestcardStream::titleField(title, &unencodable);
    title = (title + QString(24, QLatin1Char(' '))).left(24);
    if (unencodable > 0) {
        // A character that does not fit one byte is reported and written as 0.
        m_ctx.errors.Adderror(kModule, QStringLiteral("Image_CreateTCPropHeader"), Err::Overflow,
                              true);
    }
    QByteArray first = TestcardStream::headerFirstHalf(field);
    Image_StreamSaveandTX(first, false);
    QByteArray second = TestcardStream::headerSecondHalf(m_headerWidth, m_headerHeight);
    Image_StreamSaveandTX(second, false);
}

void TestcardModule::Image_StreamSaveandTX(QByteArray& piece, bool final) {
    TestcardBlockFill += static_cast<int>(piece.size());
    if (TestcardBlockFill >= TestcardStream::BlockSize)
        TestcardBlockFill -= TestcardStream::BlockSize;
    if (final) {
        piece.append(QByteArray(TestcardStream::BlockSize - TestcardBlockFill, '\0'));
        TestcardBlockFill = 0; // the stream now ends on a block boundary
    }

    if (TestcardSaving) {
        if (m_saveFile && m_saveFile->write(piece) != piece.size()) {
            // A file that cannot be written is reported once and dropped; an earlier file of the
            // same name stays as it was.
            StepRunner step(m_ctx.errors, kModule, QStringLiteral("Image_StreamSaveandTX"));
            step.fail(Err::PermissionDenied, m_saveFile->errorString());
            m_saveFile->cancelWriting();
            m_saveFile.reset();
            TestcardSaving = false;
        }
    }
    // After the first unacknowledged block nothing more is sent, whether or not a file is saved
    // (the file is still written whole); the writer stops at its next check.
    if (!m_sendingStopped && !Image_ProtocolTransmit(piece)) {
        m_sendingStopped = true;
        TestcardCommsFault = true;
    }
}

bool TestcardModule::Image_ProtocolTransmit(const QByteArray& text) {
    TestcardTxBuffer.append(text);
    while (TestcardTxBuffer.size() >= TestcardStream::BlockSize) {
        const QByteArray frame =
            SFrame::BlockWrite(SFrame::AreaTestcards, TestcardNumber, TestcardBlockCount,
                               TestcardTxBuffer.left(TestcardStream::BlockSize));
        BlockExchange block;
        block.frame = frame;
        block.endText = SFrame::AckFrame();
        block.ms = m_ctx.link.timings().testcardAckMs;
        // The progress window says the transfer failed; the run decides whether the scaler is
        // still there.
        const auto miss = [this] {
            TransferRun::Miss m;
            m.where = QStringLiteral("test card %1, block %2")
                          .arg(TestcardNumber + 1)
                          .arg(TestcardBlockCount);
            m.number = Err::WriteNotAcknowledged;
            m.quiet = true;
            return m;
        };
        QByteArray reply;
        const bool acknowledged = TransferRun::exchange(m_ctx, block, miss, reply) == Heard::Answer;
        TestcardTxBuffer.remove(0, TestcardStream::BlockSize);
        ++TestcardBlockCount;
        // No block follows an unacknowledged one, even of the same piece.
        if (!acknowledged)
            return false;
    }
    return true;
}

void TestcardModule::Image_TCSaveFilename(bool save) {
    if (!save) {
        TestcardSaving = false;
        if (m_saveFile) {
            if (!m_saveFile->commit()) {
                StepRunner step(m_ctx.errors, kModule, QStringLiteral("Image_TCSaveFilename"));
                step.fail(Err::PermissionDenied, m_saveFile->errorString());
            }
            m_saveFile.reset();
        }
        return;
    }
    TestcardSaving = false;
    m_saveFile.reset();
    const QString name = askTcSaveName();
    if (name.isEmpty())
        return;
    auto file = std::make_unique<QSaveFile>(name);
    if (!file->open(QIODevice::WriteOnly))
        return;
    m_saveFile = std::move(file);
    TestcardSaving = true;
}

QString TestcardModule::askTcSaveName() {
    // The dialog starts in the pictures' folder only: ImagePath may name the picture itself,
    // which the dialog would then offer to write over.
    QString folder = m_ctx.state.Settings.ImagePath;
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const qsizetype sep =
            std::max(folder.lastIndexOf(QLatin1Char('/')), folder.lastIndexOf(QLatin1Char('\\')));
        folder = sep >= 0 ? folder.left(sep + 1) : QString();
    }
    if (folder.isEmpty())
        folder = m_ctx.state.ProgramFolder;
    QString name = m_ctx.prompter
                       .saveFile(QStringLiteral("Save Q5 Image File"), folder,
                                 QStringLiteral("Testcard Files (*.tc)"))
                       .trimmed();
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".tc");
    return name;
}
