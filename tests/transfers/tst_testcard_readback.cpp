// Test cards read back from the simulator, saved as ".tc" files and sent again: where a read ends,
// a silent scaler, abort, the files the program refuses, and cards that come back byte for byte.
#include "HiResPerc.h"
#include "brief_deadlines.h"
#include "fails_fast.h"
#include "file_bytes.h"
#include "frm_imageinfo.h"
#include "frm_progress.h"
#include "testcard_files.h"
#include "testcard_module.h"
#include "testcard_rig.h"
#include "window_services.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

QByteArray joined(const TestcardSegments& s) {
    QByteArray out;
    for (const QByteArray& b : s)
        out += b;
    return out;
}

// A card 4 pixels wide: its header and blank lines end at byte 284, inside segment 8.
// `blocks` blocks of 11 hex, then (unwritten) zero blocks.
QByteArray narrowCard(int blocks) {
    QByteArray card(blocks * 32, '\x11');
    card.replace(40, 4, hex("04000400"));
    return card;
}

// Runs `f` on the image information dialog once it is shown (modal); the link's waits before it
// run events too, so the timer looks until the dialog is there.
template <class F> void onDialog(F f) {
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, f] {
        auto* d = qobject_cast<frm_imageinfo*>(QApplication::activeModalWidget());
        if (!d)
            return;
        t->stop();
        t->deleteLater();
        failsFast(f)(*d);
    });
    t->start();
}

QStringList items(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

class TestTestcardReadback : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endMarks_data();
    void endMarks();
    void readBackCardKeepsItsClosingBlock();
    void failedReadKeepsTheHeldCard_data();
    void failedReadKeepsTheHeldCard();
    void pictureRoundTripsThroughScalerAndFiles_data();
    void pictureRoundTripsThroughScalerAndFiles();
    void fileSend_data();
    void fileSend();
    void refusedFiles_data();
    void refusedFiles();
    void header();
    void resend();
    void resendStops_data();
    void resendStops();
    void saveSegments();
    void dialogLists_data();
    void dialogLists();
    void dialogCountUnanswered();
    void programTcFileThroughDialog_data();
    void programTcFileThroughDialog();
    void emptyTitleKeepsDialogOpen();
    void readLayoutChoosesCard();
};

void TestTestcardReadback::endMarks_data() {
    QTest::addColumn<int>("segment"); // where the mark is written
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("at");   // its offset in the segment
    QTest::addColumn<int>("read"); // blocks read
    QTest::addColumn<int>("kept"); // bytes of the card kept before the zeros the read adds
    QTest::addColumn<int>("length");

    // The card's 20 blocks end without a mark: the read stops at the first zero block after them
    // (672 bytes read) and keeps the whole stream, end code, padding and closing block: 704.
    QTest::newRow("no mark") << 0 << QByteArray() << 0 << 21 << 640 << 704;
    // Erased memory is not part of the card.
    QTest::newRow("FF FF FF after the blank lines") << 9 << hex("FFFFFF") << 0 << 10 << 288 << 288;
    QTest::newRow("FF FF FF inside the blank lines") << 8 << hex("FFFFFF") << 0 << 21 << 640 << 704;
    QTest::newRow("FF FF then 00") << 12 << hex("FFFF00") << 0 << 21 << 640 << 704;
    // The end code is where the zeros begin; padding to its block, then the closing block.
    QTest::newRow("20 zeros from byte 9") << 10 << QByteArray(20, '\0') << 8 << 11 << 330 << 384;
    QTest::newRow("20 zeros from byte 13") << 10 << QByteArray(20, '\0') << 12 << 11 << 334 << 384;
    QTest::newRow("20 zeros from byte 1") << 10 << QByteArray(20, '\0') << 0 << 21 << 640 << 704;
    QTest::newRow("19 zeros from byte 9") << 10 << QByteArray(19, '\0') << 8 << 21 << 640 << 704;
    QTest::newRow("20 zeros inside the blank lines")
        << 7 << QByteArray(20, '\0') << 8 << 21 << 640 << 704;
    // The last block's zeros began in the block before: the closing block was read already.
    QTest::newRow("end code and padding in the last block")
        << 19 << QByteArray(3, '\0') << 29 << 21 << 637 << 672;
    // The end code fills its block: a whole block of padding, then the closing block.
    QTest::newRow("end code closing its block")
        << 19 << QByteArray(2, '\0') << 30 << 21 << 638 << 704;
}

void TestTestcardReadback::endMarks() {
    QFETCH(int, segment);
    QFETCH(QByteArray, bytes);
    QFETCH(int, at);
    QFETCH(int, read);
    QFETCH(int, kept);
    QFETCH(int, length);
    TestcardRig r;
    QByteArray card = narrowCard(20);
    card.replace(segment * 32 + at, bytes.size(), bytes);
    r.rig.blocks.setTestcard(14, card);
    r.module.TestcardCommsFault = true; // left from an earlier send: a read ignores it

    TestcardSegments segments;
    QVERIFY(r.module.Image_ReadTestcard(segments, 14, &r.progress));
    QCOMPARE(segments.size(), length / 32 + 1);
    QVERIFY(segments.last().isEmpty());
    for (qsizetype i = 0; i + 1 < segments.size(); ++i)
        QCOMPARE(segments[i].size(), 32);
    QCOMPARE(joined(segments).toHex(), (card.left(kept) + QByteArray(length - kept, '\0')).toHex());
    QCOMPARE(r.text(), QStringLiteral("Reading testcard 15\r\nSegment %1").arg(read - 1));
    QCOMPARE(r.bar(), 100);
    QVERIFY(r.progress.isVisible());
    // The count probe, then one read per block.
    QCOMPARE(r.rig.sim.commands().first(), QByteArray("F8000D9??\r"));
    QCOMPARE(r.rig.sim.commands()[1], hex("5307A2000E0000003F"));
    QCOMPARE(r.rig.sim.commands().size(), read + 1);
}

// A card 4 pixels wide and 2 high whose end code sits early in its block: the read stops at that
// block, and the card saved and programmed again still holds its closing block.
void TestTestcardReadback::readBackCardKeepsItsClosingBlock() {
    TestcardRig r;
    const QByteArray blank = hex("80108010"
                                 "1DFF"
                                 "FF000080"
                                 "80108010"
                                 "00FF"
                                 "FF000090");
    const QByteArray stream = QByteArray("TEST") + QByteArray(20, ' ') + hex("2000280000040000") +
                              QByteArray(8, '\0') + hex("0400020040000A00") + QByteArray(16, '\0') +
                              blank +
                              hex("80108010"
                                  "1DFF"
                                  "FF0000A0"
                                  "80108010"
                                  "00FF"
                                  "FF0000B0") +
                              blank.repeated(9) +
                              hex("80108010"
                                  "1DFF"
                                  "FF000080"
                                  "5A52F052"
                                  "5A52F052"
                                  "FF000090")
                                  .repeated(2) +
                              QByteArray(2 + 22 + 32, '\0');
    QCOMPARE(stream.size(), 384);
    r.rig.blocks.setTestcard(3, stream);

    TestcardSegments segments;
    QVERIFY(r.module.Image_ReadTestcard(segments, 3, &r.progress));
    QCOMPARE(r.rig.sim.commands().size(), 1 + 11); // blocks 0..10: block 10 holds the mark
    QCOMPARE(joined(segments).toHex(), stream.toHex());

    r.rig.prompter.answerSaveFile(r.path(QStringLiteral("card.tc")));
    QVERIFY(r.module.Image_SaveTestcardSegments(segments));
    QCOMPARE(readAll(r.path(QStringLiteral("card.tc"))).toHex(), stream.toHex());
    r.module.Image_ResendTestcard(segments, 5, &r.progress);
    QCOMPARE(r.rig.blockWrites().size(), 12);
    QCOMPARE(r.rig.blocks.testcard(4).toHex(), stream.toHex());
}

void TestTestcardReadback::failedReadKeepsTheHeldCard_data() {
    // "silent": the scaler stops answering at `from` (-1: the count query, else that block);
    // "abort": Abort is pressed as block `from` is asked for.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("frames"); // sent: the count query and the block reads
    QTest::newRow("no answer to the count") << "silent" << -1 << 1;
    QTest::newRow("no answer to block 0") << "silent" << 0 << 2;
    QTest::newRow("no answer from block 5 on") << "silent" << 5 << 7;
    QTest::newRow("abort after segment 100") << "abort" << 100 << 102;
}

// A read that does not come to the card's end leaves the array it was given as it was: no part of
// a card takes the place of what it held.
void TestTestcardReadback::failedReadKeepsTheHeldCard() {
    QFETCH(QString, fault);
    QFETCH(int, from);
    QFETCH(int, frames);
    TestcardRig r;
    r.rig.blocks.setTestcard(2, narrowCard(300));
    const bool silent = fault == QStringLiteral("silent");
    if (silent && from < 0) {
        r.rig.ctx.link.timings().testcardCountMs = 100;
        r.rig.sim.setFault(q5sim::Fault::Silent);
    } else if (silent) {
        // A short deadline for the block that goes unanswered only: it is set as the block before
        // it is answered.
        if (from == 0)
            r.rig.ctx.link.timings().testcardBlockReadMs = 100;
        r.rig.sim.setHandler('S', [&r, from](const QByteArray& in) {
            q5sim::ScalerSim::Handled h = r.rig.blocks.handle(in);
            if (h.consumed != 9)
                return h;
            const int block = quint8(in[6]) + 256 * quint8(in[7]);
            if (block == from - 1)
                r.rig.ctx.link.timings().testcardBlockReadMs = 100;
            if (block >= from)
                h.answer.clear();
            return h;
        });
    } else {
        r.abortAtBlock(from);
    }
    if (silent)
        r.rig.prompter.answer(PromptAnswer::Ok);
    // The pointer as each frame reaches the scaler, and while each box is shown.
    QList<int32_t> atFrames, atBoxes;
    QObject::connect(&r.rig.sim, &q5sim::ScalerSim::commandReceived, &r.progress,
                     [&] { atFrames << currentScreenPointer(); });
    r.rig.prompter.setWhileShown([&](const PromptRequest&) { atBoxes << currentScreenPointer(); });
    TestcardSegments segments{QByteArray(32, '\x77'), QByteArray(32, '\x66'), QByteArray()};
    QVERIFY(!r.module.Image_ReadTestcard(segments, 2, &r.progress));
    QCOMPARE(atFrames, QList<int32_t>(frames, ScreenPointer::Hourglass));
    QCOMPARE(currentScreenPointer(), ScreenPointer::Default);
    QCOMPARE(segments,
             (TestcardSegments{QByteArray(32, '\x77'), QByteArray(32, '\x66'), QByteArray()}));
    QCOMPARE(r.rig.sim.commands().size(), frames);
    QVERIFY(r.rig.prompter.allAnswered());
    if (silent) {
        QCOMPARE(r.rig.prompter.asked().size(), size_t(1));
        const PromptRequest& box = r.rig.prompter.asked()[0];
        QCOMPARE(box.title, QStringLiteral("No Communiations"));
        QCOMPARE(box.text,
                 QStringLiteral("No Reply from Scaler\r\nEnsure the unit is on and the serial "
                                "port is connected"));
        QCOMPARE(box.icon, PromptIcon::Warning);
        // Told once the read is over, with the pointer back.
        QCOMPARE(atBoxes, QList<int32_t>{ScreenPointer::Default});
    } else {
        QVERIFY(r.rig.prompter.asked().empty());
        QCOMPARE(r.text(), QStringLiteral("Aborted at user request."));
        QCOMPARE(r.bar(), 0);
        QVERIFY(!r.progress.cmd_progress_abort()->isEnabled());
    }
}

void TestTestcardReadback::pictureRoundTripsThroughScalerAndFiles_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("length"); // of the stream, 0 = not checked
    QTest::newRow("66 x 50") << 66 << 50 << 0;
    // Its blank lines hold runs of FF FF fill markers: the card must still come back whole.
    QTest::newRow("1920 x 8") << 1920 << 8 << 0;
    // Its last line ends early in a block, so the read stops before the closing block.
    QTest::newRow("8 x 8") << 8 << 8 << 576;
}

// A picture programmed, read back, saved as ".tc", sent again to another card, and read back
// again: the bytes are the same at each step.
void TestTestcardReadback::pictureRoundTripsThroughScalerAndFiles() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, length);
    TestcardRig r;
    QImage img(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x / 8) % 2 ? 200 : 30));
    const QString picture = r.path(QStringLiteral("pic.bmp"));
    QVERIFY(img.save(picture));
    QVERIFY(r.module.Image_GetBitmapProp(picture));
    r.module.TestcardNumber = 1;
    r.module.ImageTitle = QStringLiteral("ROUND TRIP");
    r.rig.prompter.answer(PromptAnswer::Yes);
    r.rig.prompter.answerSaveFile(r.path(QStringLiteral("programmed.tc")));
    QString name = picture;
    r.module.Image_ConvertandCompress(name, &r.progress);
    const QByteArray programmed = readAll(r.path(QStringLiteral("programmed.tc")));
    QCOMPARE(r.rig.blocks.testcard(1), programmed);

    // Read back: the whole stream, closing block included.
    TestcardSegments back;
    r.progress.Load();
    QVERIFY(r.module.Image_ReadTestcard(back, 1, &r.progress));
    const QByteArray first = joined(back);
    QCOMPARE(first.toHex(), programmed.toHex());
    if (length > 0)
        QCOMPARE(first.size(), length);

    r.rig.prompter.answerSaveFile(r.path(QStringLiteral("readback")));
    QVERIFY(r.module.Image_SaveTestcardSegments(back));
    QCOMPARE(readAll(r.path(QStringLiteral("readback.tc"))), first);

    // The file sent to card 6, then read back again.
    r.module.TestcardNumber = 5;
    r.module.Image_SendTestcardFile(r.path(QStringLiteral("readback.tc")), &r.progress);
    QCOMPARE(r.rig.blocks.testcard(5), first);
    TestcardSegments again;
    QVERIFY(r.module.Image_ReadTestcard(again, 5, &r.progress));
    QCOMPARE(joined(again), first);

    // And the segments resent as they are, to card 7.
    r.module.Image_ResendTestcard(again, 7, &r.progress);
    QCOMPARE(r.rig.blocks.testcard(6), first);
    QVERIFY(r.rig.prompter.unexpected().isEmpty());
}

void TestTestcardReadback::fileSend_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QByteArray>("lastHead"); // the last block write's first 8 bytes
    QTest::addColumn<QString>("lastText");

    QTest::newRow("96 bytes: 3 blocks, the percentage stops at 100")
        << 96 << 3 << hex("5327220002000200")
        << "Programming : 100%     ETA :  0 Sec\r\n0% of testcard 3  card.tc";
    QTest::newRow("100 bytes: a short last block")
        << 100 << 4 << hex("5327220002000300")
        << "Programming : 100%     ETA :  0 Sec\r\n0% of testcard 3  card.tc";
    QTest::newRow("a whole card")
        << 270336 << 8448 << hex("532722000200FF20")
        << "Programming : 100%     ETA :  0 Sec\r\n100% of testcard 3  card.tc";
}

void TestTestcardReadback::fileSend() {
    QFETCH(int, size);
    QFETCH(int, blocks);
    QFETCH(QByteArray, lastHead);
    QFETCH(QString, lastText);
    TestcardRig r;
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 1);
    QVERIFY(writeFile(r.path(QStringLiteral("card.tc")), bytes));
    r.module.TestcardNumber = 2;
    QString firstText;
    int received = 0;
    QObject::connect(&r.rig.sim, &q5sim::ScalerSim::commandReceived, &r.progress,
                     [&](const QByteArray& c) {
                         if (c.startsWith("\x53\x27\x22") && ++received == 2)
                             firstText = r.text();
                     });
    r.module.Image_SendTestcardFile(QStringLiteral(" ") + r.path(QStringLiteral("card.tc")),
                                    &r.progress);
    const QList<QByteArray> writes = r.rig.blockWrites();
    QCOMPARE(writes.size(), blocks);
    QCOMPARE(writes.last().left(8), lastHead);
    QByteArray padded = bytes;
    padded.append((32 - size % 32) % 32, '\0');
    QCOMPARE(r.rig.blocks.testcard(2), padded);
    // The first block's text has no estimate yet.
    QVERIFY2(firstText.startsWith(QStringLiteral("Programming : ")) &&
                 firstText.contains(QStringLiteral("%     ETA : \r\n")),
             qPrintable(firstText));
    QCOMPARE(r.text(), lastText);
}

void TestTestcardReadback::refusedFiles_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("63 bytes") << 63;
    QTest::newRow("270337 bytes") << 270337;
}

void TestTestcardReadback::refusedFiles() {
    QFETCH(int, size);
    TestcardRig r;
    QVERIFY(writeFile(r.path(QStringLiteral("bad.tc")), QByteArray(size, 'x')));
    r.rig.prompter.answer(PromptAnswer::Ok);
    r.module.Image_SendTestcardFile(r.path(QStringLiteral("bad.tc")), &r.progress);
    QVERIFY(r.rig.sim.commands().isEmpty());
    QCOMPARE(r.rig.prompter.asked().size(), size_t(1));
    QCOMPARE(r.rig.prompter.asked()[0].text,
             QStringLiteral("bad.tc is not a test card file.\r\nA test card file holds 64 to "
                            "270336 bytes; nothing was sent."));
}

void TestTestcardReadback::header() {
    TestcardRig r;
    QByteArray h = QByteArray("Colour bars") + QByteArray(13, ' ') + QByteArray(16, '\0') +
                   hex("D0024002") + QByteArray(20, '\0');
    QVERIFY(writeFile(r.path(QStringLiteral("a.tc")), h));
    int height = 0, width = 0;
    QCOMPARE(r.module.Image_ReadTestcardHeader(r.path(QStringLiteral("a.tc")), height, width),
             QStringLiteral("Colour bars             "));
    QCOMPARE(width, 720);
    QCOMPARE(height, 576);
    // Sizes are unsigned: FF FF is 65535, not an overflow.
    h.replace(40, 4, hex("FFFF0080"));
    QVERIFY(writeFile(r.path(QStringLiteral("a.tc")), h));
    r.module.Image_ReadTestcardHeader(r.path(QStringLiteral("a.tc")), height, width);
    QCOMPARE(width, 65535);
    QCOMPARE(height, 32768);
    // Shorter than its header, or missing: an error for the caller.
    QVERIFY(writeFile(r.path(QStringLiteral("a.tc")), h.left(63)));
    QVERIFY_THROWS_EXCEPTION(ScalerError, r.module.Image_ReadTestcardHeader(
                                              r.path(QStringLiteral("a.tc")), height, width));
    QVERIFY_THROWS_EXCEPTION(ScalerError, r.module.Image_ReadTestcardHeader(
                                              r.path(QStringLiteral("none.tc")), height, width));
}

void TestTestcardReadback::resend() {
    TestcardRig r;
    TestcardSegments segments;
    for (int i = 0; i < 5; ++i)
        segments << QByteArray(32, char(0x40 + i));
    segments << QByteArray();
    r.module.Image_ResendTestcard(segments, 4, &r.progress);
    const QList<QByteArray> writes = r.rig.blockWrites();
    QCOMPARE(writes.size(), 5);
    QCOMPARE(writes[0].left(9), hex("532722000300000040"));
    QCOMPARE(writes[4].left(9), hex("532722000300040044"));
    QCOMPARE(r.progress.progress_image()->max(), 5);
    QCOMPARE(r.bar(), 5);
    QCOMPARE(r.text(), QStringLiteral("Programming   ETA :  0 Sec\r\n0% of testcard 4  "));
}

void TestTestcardReadback::resendStops_data() {
    QTest::addColumn<bool>("abortSet");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QString>("text");
    QTest::newRow("abort already set") << true << 0 << "Aborted at user request.";
    QTest::newRow("second block unacknowledged")
        << false << 2 << "Communications fault\r\nPlease ensure no other applications are running.";
}

void TestTestcardReadback::resendStops() {
    QFETCH(bool, abortSet);
    QFETCH(int, blocks);
    QFETCH(QString, text);
    TestcardRig r;
    r.rig.blocks.setUnacknowledged({{0, 1}});
    r.rig.ctx.state.ImageAbort = abortSet;
    TestcardSegments segments(6, QByteArray(32, 'z'));
    segments.last().clear();
    {
        // The second block goes unacknowledged and is waited out briefly; the first one's
        // acknowledgement has a patient deadline.
        const BriefDeadlines deadlines(r.rig.ctx.link, {2}, &LinkTimings::testcardAckMs, 100);
        r.module.Image_ResendTestcard(segments, 1, &r.progress);
    }
    QCOMPARE(r.rig.blockWrites().size(), blocks);
    QCOMPARE(r.text(), text);
    QCOMPARE(r.bar(), 0);
    // The next transfer starts with the fault cleared.
    r.rig.blocks.setUnacknowledged({});
    r.rig.ctx.state.ImageAbort = false;
    r.module.Image_ResendTestcard(segments, 1, &r.progress);
    QVERIFY(!r.module.TestcardCommsFault);
    QCOMPARE(r.rig.blockWrites().size(), blocks + 5);
}

void TestTestcardReadback::saveSegments() {
    TestcardRig r;
    QVERIFY(writeFile(r.path(QStringLiteral("old.tc")), QByteArray(1000, 'o')));
    TestcardSegments segments = {QByteArray(32, 'a'), QByteArray(32, 'b'), QByteArray()};
    r.rig.prompter.answerSaveFile(r.path(QStringLiteral("old.tc")));
    QVERIFY(r.module.Image_SaveTestcardSegments(segments));
    QCOMPARE(readAll(r.path(QStringLiteral("old.tc"))), QByteArray(32, 'a') + QByteArray(32, 'b'));
    const PromptRequest& dialog = r.rig.prompter.asked()[0];
    QCOMPARE(dialog.title, QStringLiteral("Save Q5 Image File"));
    // Cancelled: nothing written.
    r.rig.prompter.answerSaveFile(QString());
    QVERIFY(!r.module.Image_SaveTestcardSegments(segments));
}

void TestTestcardReadback::dialogLists_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("program");
    QTest::addColumn<QStringList>("read");
    QTest::newRow("3 cards") << 3 << QStringList{"1", "2", "3", "4"} << QStringList{"1", "2", "3"};
    QTest::newRow("none") << 0 << QStringList{"1"} << QStringList{};
    // The answer "F8000D9F000034C": "F0000" inside its value, not at the start of the line.
    QTest::newRow("3 cards, the value holding F0000")
        << 0xF00003 << QStringList{"1", "2", "3", "4"} << QStringList{"1", "2", "3"};
    QTest::newRow("15 cards: all readable")
        << 15 << QStringList{"1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                             "9", "10", "11", "12", "13", "14", "15"}
        << QStringList{"1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                       "9", "10", "11", "12", "13", "14", "15"};
    QTest::newRow("a count beyond the cards")
        << 200 << QStringList{"1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                              "9", "10", "11", "12", "13", "14", "15"}
        << QStringList{"1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                       "9", "10", "11", "12", "13", "14", "15"};
}

void TestTestcardReadback::dialogLists() {
    QFETCH(int, count);
    QFETCH(QStringList, program);
    QFETCH(QStringList, read);
    TestcardRig r;
    r.rig.sim.setValue(217, 0, count);
    r.module.TestcardNumber = 9;
    frm_imageinfo d(r.rig.ctx, r.module);
    d.Form_Load();
    QVERIFY(r.module.ImageInfoResult);
    QCOMPARE(items(d.cmo_image_number()), program);
    QCOMPARE(items(d.cbo_testcardsave()), read);
    QCOMPARE(r.module.TestcardNumber, 0);
    QCOMPARE(d.windowTitle(), QStringLiteral("Image Informaiton"));
    d.cmo_image_number()->setCurrentIndex(program.size() > 2 ? 2 : 0);
    QCOMPARE(r.module.TestcardNumber, program.size() > 2 ? 2 : 0);
    QVERIFY(r.rig.prompter.asked().empty());
}

// The count the dialog asks for goes unanswered: the box is told under the hourglass, the pointer
// is back once the dialog has loaded, and neither list offers a card.
void TestTestcardReadback::dialogCountUnanswered() {
    TestcardRig r;
    r.rig.ctx.link.timings().testcardCountMs = 100;
    r.rig.sim.setFault(q5sim::Fault::Silent);
    r.rig.prompter.answer(PromptAnswer::Ok);
    QList<int32_t> pointers;
    r.rig.prompter.setWhileShown([&](const PromptRequest&) { pointers << currentScreenPointer(); });
    frm_imageinfo d(r.rig.ctx, r.module);
    d.Form_Load();
    QVERIFY(!r.module.ImageInfoResult);
    QCOMPARE(items(d.cmo_image_number()), QStringList{});
    QCOMPARE(items(d.cbo_testcardsave()), QStringList{});
    QCOMPARE(r.rig.prompter.asked().size(), size_t(1));
    QCOMPARE(r.rig.prompter.asked()[0].text,
             QStringLiteral("No Reply from Scaler\r\nEnsure the unit is on and the serial port is "
                            "connected"));
    QCOMPARE(pointers, QList<int32_t>{ScreenPointer::Hourglass});
    QCOMPARE(currentScreenPointer(), ScreenPointer::Default);
}

void TestTestcardReadback::programTcFileThroughDialog_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("blocks");
    QTest::newRow("OK, card 3") << "card.tc" << true << 3;
    QTest::newRow("suffix in capitals") << "CARD.TC" << true << 3;
    QTest::newRow("Cancel") << "card.tc" << false << 0;
}

void TestTestcardReadback::programTcFileThroughDialog() {
    QFETCH(QString, fileName);
    QFETCH(bool, ok);
    QFETCH(int, blocks);
    TestcardRig r;
    r.rig.sim.setValue(217, 0, 3);
    QByteArray card = QByteArray("Bars") + QByteArray(20, ' ') + QByteArray(16, '\0') +
                      hex("D0024002") + QByteArray(52, '\x22');
    const QString path = r.path(fileName);
    QVERIFY(writeFile(path, card));
    r.rig.prompter.answerOpenFile(path + QStringLiteral("  "));
    QString title, size;
    bool titleEnabled = true;
    onDialog([&](frm_imageinfo& d) {
        title = d.txt_image_title()->text();
        titleEnabled = d.txt_image_title()->isEnabled();
        size = d.lbl_imagesize()->text();
        d.cmo_image_number()->setCurrentIndex(2);
        (ok ? d.cmd_program_image() : d.cmd_image_cancel())->click();
    });
    QVERIFY(r.module.Image_LoadFilename(&r.progress, nullptr));
    QCOMPARE(title, QStringLiteral("Bars                    "));
    QVERIFY(!titleEnabled);
    QCOMPARE(size, QStringLiteral("720 X 576"));
    QCOMPARE(r.rig.ctx.state.Settings.ImagePath, path);
    QCOMPARE(r.rig.blockWrites().size(), blocks);
    if (ok)
        QCOMPARE(r.rig.blocks.testcard(2), card);
    QVERIFY(r.rig.prompter.unexpected().isEmpty());
}

void TestTestcardReadback::emptyTitleKeepsDialogOpen() {
    TestcardRig r;
    r.rig.sim.setValue(217, 0, 1);
    r.module.ImageOriginalWidth = 640;
    r.module.ImageOriginalHeight = 480;
    r.rig.prompter.answer(PromptAnswer::Ok);
    bool stillOpen = false;
    QString size;
    onDialog([&](frm_imageinfo& d) {
        size = d.lbl_imagesize()->text();
        d.cmd_program_image()->click();
        stillOpen = d.isVisible();
        d.txt_image_title()->setText(QStringLiteral("  "));
        d.cmd_program_image()->click();
    });
    QVERIFY(r.module.Image_RequestImageTitle(QStringLiteral("x.bmp"), &r.progress));
    QVERIFY(stillOpen);
    QCOMPARE(size, QStringLiteral("640 X 480"));
    QCOMPARE(r.rig.prompter.asked()[0].text, QStringLiteral("Please enter a title for the image"));
    QCOMPARE(r.rig.prompter.asked()[0].title, QStringLiteral("Image setup"));
    QCOMPARE(r.module.ImageTitle, QStringLiteral("  "));
}

void TestTestcardReadback::readLayoutChoosesCard() {
    TestcardRig r;
    r.rig.sim.setValue(217, 0, 4);
    onDialog([](frm_imageinfo& d) {
        QCOMPARE(d.fra_imagesave()->x(), 0);
        QVERIFY(d.fra_imageload()->x() > d.width());
        d.cbo_testcardsave()->setCurrentIndex(3);
        d.cmd_program_image()->click();
    });
    int card = -1;
    QVERIFY(r.module.Image_RequestTestcardToRead(card));
    QCOMPARE(card, 3);
    QCOMPARE(r.module.ImageTitle, QStringLiteral("Saved"));
    // A silent scaler: the box, and no dialog.
    r.rig.sim.setFault(q5sim::Fault::Silent);
    r.rig.ctx.link.timings().testcardCountMs = 100;
    r.rig.prompter.answer(PromptAnswer::Ok);
    QVERIFY(!r.module.Image_RequestTestcardToRead(card));
    QCOMPARE(r.rig.prompter.asked().back().title, QStringLiteral("No Communiations"));
}

QTEST_MAIN(TestTestcardReadback)
#include "tst_testcard_readback.moc"
