// Test cards from picture files into the simulator: conversion, the ".tc" copy, the blocks that
// reach the scaler, the size refusals, lost blocks and abort.
#include "HiResPerc.h"
#include "brief_deadlines.h"
#include "file_bytes.h"
#include "frm_progress.h"
#include "testcard_module.h"
#include "testcard_rig.h"
#include "window_services.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtEndian>

namespace {

QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

QImage bars(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    const QRgb colours[] = {qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255),
                            qRgb(0, 255, 0),     qRgb(255, 0, 255), qRgb(255, 0, 0),
                            qRgb(0, 0, 255),     qRgb(0, 0, 0)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, y < h / 2 ? colours[x * 8 / w] : qRgb(x * 255 / w, y % 256, 128));
    return img;
}

QImage noise(int w, int h, quint32 seed = 7) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            img.setPixel(x, y, qRgb(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF));
        }
    return img;
}

// A BMP header that claims a picture of w x h, 24 bits, with no pixel data behind it.
QByteArray bmpHeaderOnly(int w, int h) {
    QByteArray b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(54u + 3u * w * h, b.data() + 2);
    qToLittleEndian<quint32>(54, b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(w, b.data() + 18);
    qToLittleEndian<qint32>(h, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(24, b.data() + 28);
    return b;
}

QByteArray bigEndian32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

quint32 crc32(const QByteArray& bytes) {
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    return bigEndian32(quint32(data.size())) + body + bigEndian32(crc32(body));
}

// A black PNG of w x h at one bit a pixel: the zero rows compress to almost nothing.
QByteArray blankPng(int w, int h) {
    const QByteArray header = bigEndian32(quint32(w)) + bigEndian32(quint32(h)) + hex("0100000000");
    const QByteArray rows(qsizetype(h) * (1 + (w + 7) / 8), '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4); // without Qt's length prefix
    return hex("89504E470D0A1A0A") + pngChunk("IHDR", header) + pngChunk("IDAT", zlib) +
           pngChunk("IEND", QByteArray());
}

} // namespace

class TestTestcardTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void programmedCardEqualsTcFile_data();
    void programmedCardEqualsTcFile();
    void tcFileCancelledOrReplaced();
    void pictureSizes_data();
    void pictureSizes();
    void undecodablePictureIsRefused();
    void tooLargeForAnyCardRefusedFromTheHeader_data();
    void tooLargeForAnyCardRefusedFromTheHeader();
    void tooLargeRefusedBeforeAnythingIsSent_data();
    void tooLargeRefusedBeforeAnythingIsSent();
    void lostBlock_data();
    void lostBlock();
    void abortDuringConversionAndTransfer();
    void endCodeSendsTwoBlocksInOneCall_data();
    void endCodeSendsTwoBlocksInOneCall();
    void lateOrCorruptAcknowledgementDoesNotCount();
    void progressSetters();
    void etaText_data();
    void etaText();
};

void TestTestcardTransfer::programmedCardEqualsTcFile_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("saveAs");
    QTest::newRow("bmp") << "bars.bmp"
                         << "out.tc";
    QTest::newRow("jpeg, name without extension") << "bars.jpg"
                                                  << "out";
    QTest::newRow("gif") << QStringLiteral(Q5_TEST_DATA "/testcard_pattern.gif") << "out.tc";
}

void TestTestcardTransfer::programmedCardEqualsTcFile() {
    QFETCH(QString, picture);
    QFETCH(QString, saveAs);
    TestcardRig c;
    if (!picture.contains(QLatin1Char('/'))) {
        QVERIFY(bars(66, 50).save(c.path(picture)));
        picture = c.path(picture);
    }
    // The step text while the 20th block goes out (inside the picture lines).
    QString during;
    QObject::connect(&c.rig.sim, &q5sim::ScalerSim::commandReceived, &c.progress, [&] {
        if (c.rig.blockWrites().size() == 20)
            during = c.text();
    });
    c.program(picture, 3, c.path(saveAs));
    QVERIFY(c.rig.prompter.unexpected().isEmpty());
    const QRegularExpression step(QStringLiteral("^Programming : Line : (\\d+) of (48|52)     ETA "
                                                 ": ( \\d+ Sec)?\r\n\\d+% of testcard 4  ") +
                                  QRegularExpression::escape(QFileInfo(picture).fileName()) +
                                  QStringLiteral("$"));
    QVERIFY2(step.match(during).hasMatch(), qPrintable(during));
    const bool gif = picture.endsWith(QStringLiteral(".gif")); // 68 x 52, the others 66 x 50
    QCOMPARE(c.module.ImageWidth, gif ? 68 : 64);
    QCOMPARE(c.module.ImageHeight, gif ? 52 : 48);

    const QByteArray file = readAll(c.path(QStringLiteral("out.tc")));
    QVERIFY(!file.isEmpty());
    QCOMPARE(file.size() % 32, 0);
    QCOMPARE(c.rig.blocks.testcard(3).toHex(), file.toHex());
    // Header: title, fixed bytes, W and H.
    QCOMPARE(file.left(32),
             QByteArray("TEST CARD") + QByteArray(15, ' ') + hex("2000280000040000"));
    QCOMPARE(file.mid(40, 4), QByteArray(gif ? hex("44003400") : hex("40003000")));
    // One block write per 32 bytes, numbered from 0, card 3; the last block is the closing block.
    const QList<QByteArray> writes = c.rig.blockWrites();
    QCOMPARE(writes.size(), file.size() / 32);
    QCOMPARE(writes[1].left(8).toHex(' '), hex("5327220003000100").toHex(' '));
    QCOMPARE(writes.back().mid(8, 32), QByteArray(32, '\0'));
    QCOMPARE(c.rig.sim.value(217, 0), 4);
    QCOMPARE(c.text(), QStringLiteral("Completed\r\nTestcard 4  ") + QFileInfo(picture).fileName());
    QVERIFY(!c.progress.cmd_progress_abort()->isEnabled());
    QVERIFY(!c.module.TestcardSaving);
}

void TestTestcardTransfer::tcFileCancelledOrReplaced() {
    TestcardRig c;
    QVERIFY(bars(64, 48).save(c.path("b.bmp")));
    // Yes to saving, then the save dialog is cancelled: nothing saved, the card still sent.
    // The picture's own path is the last one used: the dialog starts in its folder, not on it.
    c.rig.ctx.state.Settings.ImagePath = c.path("b.bmp");
    QVERIFY(c.module.Image_GetBitmapProp(c.path("b.bmp")));
    c.module.ImageTitle = QStringLiteral("TEST CARD");
    c.rig.prompter.answer(PromptAnswer::Yes);
    c.rig.prompter.answerSaveFile(QString());
    QString name = c.path("b.bmp");
    c.module.Image_ConvertandCompress(name, &c.progress);
    QVERIFY(c.rig.prompter.unexpected().isEmpty());
    QCOMPARE(c.rig.prompter.asked().back().kind, PromptKind::SaveFile);
    QCOMPARE(c.rig.prompter.asked().back().text, c.rig.dir.path() + QStringLiteral("/"));
    QVERIFY(!c.module.TestcardSaving);
    QVERIFY(c.text().startsWith(QStringLiteral("Completed")));
    const QByteArray card = c.rig.blocks.testcard(0);
    QVERIFY(!card.isEmpty());
    QCOMPARE(QDir(c.rig.dir.path()).entryList({QStringLiteral("*.tc")}), QStringList());
    // A longer file of the chosen name is replaced by the stream alone.
    QVERIFY(writeFile(c.path("old.tc"), QByteArray(100000, '\x77')));
    c.program(c.path("b.bmp"), 0, c.path("old.tc"));
    QCOMPARE(readAll(c.path("old.tc")).toHex(), card.toHex());
}

void TestTestcardTransfer::pictureSizes_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("641 x 483") << 641 << 483 << true << 640 << 480;
    QTest::newRow("4 x 4") << 4 << 4 << true << 4 << 4;
    QTest::newRow("3 wide") << 3 << 100 << false << 0 << 0;
    QTest::newRow("3 high") << 100 << 3 << false << 0 << 0;
    QTest::newRow("32768 wide") << 32768 << 4 << false << 0 << 0;
    // Whether a picture fits a card is the conversion's decision.
    QTest::newRow("4 x 17000") << 4 << 17000 << true << 4 << 17000;
}

void TestTestcardTransfer::pictureSizes() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, accepted);
    QFETCH(int, w);
    QFETCH(int, h);
    SimRig rig;
    TestcardModule m(rig.ctx);
    const QString file = rig.dir.filePath(QStringLiteral("p.bmp"));
    QImage img(width, height, QImage::Format_RGB888);
    img.fill(Qt::gray);
    QVERIFY(img.save(file));
    QCOMPARE(m.Image_GetBitmapProp(file), accepted);
    QCOMPARE(m.ImageWidth, w);
    QCOMPARE(m.ImageHeight, h);
    if (accepted) {
        QCOMPARE(m.ImageOriginalWidth, width);
        QCOMPARE(m.ImageOriginalHeight, height);
    }
}

void TestTestcardTransfer::undecodablePictureIsRefused() {
    TestcardRig c;
    // Not a picture at all, a missing file, a header only.
    QVERIFY(writeFile(c.path("junk.bmp"), QByteArray(300, '\x5A')));
    QVERIFY(!c.module.Image_GetBitmapProp(c.path("junk.bmp")));
    QVERIFY(!c.module.Image_GetBitmapProp(c.path("missing.jpg")));
    QVERIFY(writeFile(c.path("stub.jpg"), hex("FFD8FFE000104A464946")));
    QVERIFY(!c.module.Image_GetBitmapProp(c.path("stub.jpg")));
    // A picture that no longer decodes when it is converted.
    QVERIFY(bars(64, 48).save(c.path("gone.bmp")));
    QVERIFY(c.module.Image_GetBitmapProp(c.path("gone.bmp")));
    QVERIFY(writeFile(c.path("gone.bmp"), QByteArray(300, '\x5A')));
    c.rig.prompter.answer(PromptAnswer::Ok);
    QString name = c.path("gone.bmp");
    c.module.Image_ConvertandCompress(name, &c.progress);
    QCOMPARE(c.rig.prompter.asked().back().text, QStringLiteral("Could not get image paramteters"));
    QVERIFY(c.rig.prompter.unexpected().isEmpty());
    QVERIFY(c.rig.sim.commands().isEmpty());
    QVERIFY(!c.progress.cmd_progress_abort()->isEnabled());
}

void TestTestcardTransfer::tooLargeForAnyCardRefusedFromTheHeader_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    // Headers with no pixels behind them: a decoding would fail with another message.
    QTest::newRow("8 x 30000, header only")
        << "tall.bmp" << bmpHeaderOnly(8, 30000) << "Image too large - reduce by 62%";
    QTest::newRow("16000 x 16000, header only")
        << "huge.bmp" << bmpHeaderOnly(16000, 16000) << "Image too large - reduce by 95%";
    // A few kilobytes that would decode to 30 million pixels.
    QTest::newRow("6000 x 5000 of one colour")
        << "big.png" << blankPng(6000, 5000) << "Image too large - reduce by 60%";
}

void TestTestcardTransfer::tooLargeForAnyCardRefusedFromTheHeader() {
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    TestcardRig c;
    QVERIFY(file.size() < 10000);
    QVERIFY(writeFile(c.path(name), file));
    QVERIFY(c.module.Image_GetBitmapProp(c.path(name)));
    c.progress.progress_image()->setMax(7);
    c.rig.prompter.answer(PromptAnswer::Ok);
    name = c.path(name);
    c.module.Image_ConvertandCompress(name, &c.progress);
    QCOMPARE(c.rig.prompter.asked().size(), size_t(1));
    QCOMPARE(c.rig.prompter.asked()[0].title, QStringLiteral("Image Size"));
    QCOMPARE(c.rig.prompter.asked()[0].text, message);
    // The conversion never began.
    QCOMPARE(c.progress.progress_image()->max(), 7);
    QVERIFY(c.rig.sim.commands().isEmpty());
    QCOMPARE(c.text(), QString());
    QVERIFY(!c.progress.cmd_progress_abort()->isEnabled());
}

void TestTestcardTransfer::tooLargeRefusedBeforeAnythingIsSent_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("message");
    // No runs: estimate 621106 bytes.
    QTest::newRow("640 x 480 noise") << 640 << 480 << "Image too large - reduce by 56%";
    // Estimate 270306 bytes fits the card, but the whole stream takes 270656.
    QTest::newRow("148 x 872 noise, whole stream too long")
        << 148 << 872 << "Image too large - reduce by 0%";
}

void TestTestcardTransfer::tooLargeRefusedBeforeAnythingIsSent() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, message);
    TestcardRig c;
    QVERIFY(noise(width, height).save(c.path("n.bmp")));
    QVERIFY(c.module.Image_GetBitmapProp(c.path("n.bmp")));
    c.rig.prompter.answer(PromptAnswer::Ok);
    QString name = c.path("n.bmp");
    c.module.Image_ConvertandCompress(name, &c.progress);
    QCOMPARE(c.rig.prompter.asked().size(), size_t(1)); // no save question
    QCOMPARE(c.rig.prompter.asked()[0].text, message);
    QCOMPARE(c.rig.prompter.asked()[0].title, QStringLiteral("Image Size"));
    QVERIFY(c.rig.sim.commands().isEmpty());
    QCOMPARE(c.text(), QString());
    QCOMPARE(c.progress.progress_image()->Value(), 0);
}

void TestTestcardTransfer::lostBlock_data() {
    QTest::addColumn<bool>("saving");
    // The unacknowledged block: 12 holds picture-line bytes (the lines begin at byte 284), 4
    // blank-line bytes.
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("sent"); // block writes in all
    QTest::newRow("without the file, in the picture lines") << false << 12 << 13;
    QTest::newRow("without the file, in the blank lines") << false << 4 << 5;
    QTest::newRow("while saving the file, in the picture lines") << true << 12 << 13;
    QTest::newRow("while saving the file, in the blank lines") << true << 4 << 5;
}

void TestTestcardTransfer::lostBlock() {
    QFETCH(bool, saving);
    QFETCH(int, lost);
    QFETCH(int, sent);
    TestcardRig c;
    QVERIFY(bars(64, 48).save(c.path("b.bmp")));
    // A clean run first, for the stream the file must hold.
    c.program(c.path("b.bmp"), 1, c.path("good.tc"));
    const QByteArray good = readAll(c.path("good.tc"));
    QVERIFY(c.text().startsWith("Completed"));

    // The lost block's acknowledgement (block n is the exchange n + 1) is waited for briefly; the
    // others get patient deadlines.
    c.rig.blocks.setUnacknowledged({{0, lost}});
    const BriefDeadlines deadlines(c.rig.ctx.link, {lost + 1}, &LinkTimings::testcardAckMs, 100);
    c.rig.sim.clearCommands();
    c.program(c.path("b.bmp"), 0, saving ? c.path("lost.tc") : QString());
    QCOMPARE(c.text(), QStringLiteral("Communications fault\r\nPlease ensure no other applications "
                                      "are running."));
    QCOMPARE(c.progress.progress_image()->Value(), 0);
    const QList<QByteArray> writes = c.rig.blockWrites();
    // Saved or not, no block is sent after the lost one, which still counts.
    QCOMPARE(writes.size(), sent);
    QCOMPARE(c.module.TestcardBlockCount, sent);
    if (saving)
        QCOMPARE(readAll(c.path("lost.tc")).toHex(), good.toHex()); // the file is whole
    else
        QVERIFY(!QFileInfo::exists(c.path("lost.tc")));
    QVERIFY(!c.module.TestcardSaving);
}

void TestTestcardTransfer::abortDuringConversionAndTransfer() {
    TestcardRig c;
    QVERIFY(bars(1920, 1080).save(c.path("hd.bmp")));
    QVERIFY(c.module.Image_GetBitmapProp(c.path("hd.bmp")));
    // The Abort button is pressed while the picture is converted, under the hourglass.
    int32_t pointer = -1;
    QTimer::singleShot(0, &c.progress, [&] {
        pointer = currentScreenPointer();
        c.progress.cmd_progress_abort()->click();
    });
    QString name = c.path("hd.bmp");
    c.module.Image_ConvertandCompress(name, &c.progress);
    QVERIFY(c.rig.ctx.state.ImageAbort);
    QCOMPARE(pointer, ScreenPointer::Hourglass);
    QCOMPARE(currentScreenPointer(), ScreenPointer::Default);
    QCOMPARE(c.text(), QStringLiteral("Aborted"));
    QVERIFY(c.rig.sim.commands().isEmpty());
    QVERIFY(c.rig.prompter.asked().empty());

    // Pressed again after ten blocks of a transfer.
    c.progress.Unload();
    c.progress.Load();
    QVERIFY(!c.rig.ctx.state.ImageAbort);
    QVERIFY(bars(64, 48).save(c.path("b.bmp")));
    QObject::connect(&c.rig.sim, &q5sim::ScalerSim::commandReceived, &c.progress, [&] {
        if (c.rig.blockWrites().size() == 10)
            c.progress.cmd_progress_abort()->click();
    });
    c.program(c.path("b.bmp"), 2, QString());
    QCOMPARE(c.text(), QStringLiteral("Aborted at user request."));
    QVERIFY(c.rig.blockWrites().size() < 14);
}

void TestTestcardTransfer::endCodeSendsTwoBlocksInOneCall_data() {
    QTest::addColumn<int>("fill");
    QTest::addColumn<bool>("firstLost"); // block 300, the end code's, goes unacknowledged
    QTest::addColumn<int>("sent");       // block writes after the end code and the closing block
    QTest::newRow("end code takes the block's last two bytes") << 30 << false << 3;
    QTest::newRow("end code's second byte begins a block") << 31 << false << 3;
    // No block follows an unacknowledged one, not even the other block of the same piece.
    QTest::newRow("end code's block unacknowledged") << 30 << true << 1;
}

void TestTestcardTransfer::endCodeSendsTwoBlocksInOneCall() {
    QFETCH(int, fill);
    QFETCH(bool, firstLost);
    QFETCH(int, sent);
    TestcardRig c;
    if (firstLost)
        c.rig.blocks.setUnacknowledged({{2, 300}});
    const BriefDeadlines deadlines(c.rig.ctx.link, firstLost ? std::set<int>{1} : std::set<int>{},
                                   &LinkTimings::testcardAckMs, 100);
    c.module.TestcardNumber = 2;
    c.module.TestcardBlockCount = 300;
    c.module.TestcardTxBuffer = QByteArray(fill, '\x11');
    c.module.TestcardBlockFill = fill;
    QByteArray end(2, '\0');
    c.module.Image_StreamSaveandTX(end, true);
    QCOMPARE(end.size(), 2 + 32 - (fill + 2) % 32);
    const QList<QByteArray> writes = c.rig.blockWrites();
    QCOMPARE(writes.size(), firstLost ? 1 : 2);
    QCOMPARE(writes[0].left(8).toHex(' '), hex("5327220002002C01").toHex(' '));
    if (!firstLost) {
        QCOMPARE(writes[1].left(8).toHex(' '), hex("5327220002002D01").toHex(' '));
        QVERIFY(c.module.TestcardTxBuffer.isEmpty());
    }
    QByteArray closing(32, '\0');
    c.module.Image_StreamSaveandTX(closing, false);
    QCOMPARE(c.rig.blockWrites().size(), sent);
    QCOMPARE(c.module.TestcardCommsFault, firstLost);
}

void TestTestcardTransfer::lateOrCorruptAcknowledgementDoesNotCount() {
    TestcardRig c;
    // The blocks that go unacknowledged (0 and 1) or whose acknowledgement is damaged (3) are
    // waited out briefly; block 2's acknowledgement has a patient deadline.
    const BriefDeadlines deadlines(c.rig.ctx.link, {1, 2, 4}, &LinkTimings::testcardAckMs, 100);
    // Block 0 goes unacknowledged in its time; its acknowledgement comes only afterwards.
    c.rig.sim.setFault(q5sim::Fault::Silent, 1);
    QSignalSpy arrived(&c.rig.ctx.link, &ScalerLink::received);
    QVERIFY(!c.module.Image_ProtocolTransmit(QByteArray(32, '\x01')));
    // The late acknowledgement of block 0 arrives while nothing waits; it must not settle
    // block 1, which the scaler does not acknowledge.
    c.rig.sim.sendUnsolicited(QByteArray("\x53\x02\x40\x95", 4));
    QTRY_VERIFY(!arrived.isEmpty());
    c.rig.blocks.setUnacknowledged({{0, 1}});
    QVERIFY(!c.module.Image_ProtocolTransmit(QByteArray(32, '\x02')));
    c.rig.blocks.setUnacknowledged({});
    QVERIFY(c.module.Image_ProtocolTransmit(QByteArray(32, '\x03')));
    // An acknowledgement with a wrong checksum byte is no acknowledgement.
    c.rig.sim.setFault(q5sim::Fault::CorruptChecksum, 1);
    QVERIFY(!c.module.Image_ProtocolTransmit(QByteArray(32, '\x04')));
    QCOMPARE(c.module.TestcardBlockCount, 4);
    QCOMPARE(c.rig.blockWrites().size(), 4);
}

void TestTestcardTransfer::progressSetters() {
    SimRig rig;
    TestcardModule m(rig.ctx);
    frm_progress progress(rig.ctx.state);
    progress.Load();
    m.Image_SetProgressMax(40, &progress);
    m.Image_SetProgress(10, &progress);
    m.Image_SetProgressText(QStringLiteral("step"), &progress);
    QCOMPARE(progress.progress_image()->text(), QStringLiteral("25%"));
    QCOMPARE(progress.lbl_imgstate()->text(), QStringLiteral("step"));
    rig.ctx.state.ImageAbort = true;
    m.Image_SetProgressMax(80, &progress);
    QCOMPARE(progress.progress_image()->max(), 40);
    m.Image_SetAbortEnable(false, &progress);
    QVERIFY(!progress.cmd_progress_abort()->isEnabled());
    // The shared window has no Program button: nothing happens, nothing is reported.
    m.Image_SetProgramEnable(true, &progress);
    QWidget other;
    auto* program = new QPushButton(&other);
    program->setObjectName(QStringLiteral("cmd_program_image"));
    m.Image_SetProgramEnable(false, &other);
    QVERIFY(!program->isEnabled());
    QVERIFY(rig.prompter.asked().empty());
}

void TestTestcardTransfer::etaText_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("125 s") << 125.0 << " 2.05 Min";
    QTest::newRow("full card at row 0") << 189.2352 << " 3.09 Min";
    QTest::newRow("119.6 s rounds before splitting") << 119.6 << " 2.00 Min";
    QTest::newRow("45.3 s") << 45.3 << " 45 Sec";
    QTest::newRow("0.4 s") << 0.4 << " 0 Sec";
}

void TestTestcardTransfer::etaText() {
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(TestcardModule::etaText(seconds), text);
}

QTEST_MAIN(TestTestcardTransfer)
#include "tst_testcard_transfer.moc"
