// The test-card stream: header, blank lines, picture lines, end code and padding, as bytes.
#include "testcard_stream.h"

#include <QTest>

namespace {
// QByteArray::fromHex skips characters that are not hex digits, so the spaces grouping the
// expected bytes below carry no meaning.
QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}
// Each element goes out with its values swapped in pairs: kRed's 82, 90, 82, 240 appear as 5A 52
// F0 52, and kBlack's as 80 10 80 10.
const PairElement kRed{82, 90, 82, 240};
const PairElement kBlack{16, 128, 16, 128};
} // namespace

class TestTestcardStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void header();
    void titleIsCutAndFilled();
    void blankLines_data();
    void blankLines();
    void pictureLine();
    void wholeStreamLayout();
    void endCodeOnBlockBoundary();
};

void TestTestcardStream::header() {
    const QByteArray title = TestcardStream::titleField(QStringLiteral("TEST"));
    const QByteArray h =
        TestcardStream::headerFirstHalf(title) + TestcardStream::headerSecondHalf(640, 480);
    // A 24-byte title field, then fixed and zero bytes; 640 (0x0280) and 480 (0x01E0) sit low byte
    // first as 80 02 and E0 01, and the header totals 64 bytes.
    const QByteArray expected = QByteArray("TEST") + QByteArray(20, ' ') + hex("2000280000040000") +
                                QByteArray(8, '\0') + hex("8002E00140000A00") +
                                QByteArray(16, '\0');
    QCOMPARE(h.toHex(' '), expected.toHex(' '));
}

void TestTestcardStream::titleIsCutAndFilled() {
    // Twenty-six letters are cut to the first 24.
    QCOMPARE(TestcardStream::titleField(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")),
             QByteArray("ABCDEFGHIJKLMNOPQRSTUVWX"));
    int bad = 0;
    // é has a Latin-1 byte and goes out as E9; € has none, so it becomes a zero byte and is
    // counted in bad, and spaces fill the rest.
    const QByteArray t = TestcardStream::titleField(QStringLiteral("\u00e9\u20ac"), &bad);
    QCOMPARE(bad, 1);
    QCOMPARE(t.left(3), QByteArray("\xe9\x00 ", 3));
}

void TestTestcardStream::blankLines_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("second");
    QTest::addColumn<QByteArray>("expected");
    // After the start code FF000080 comes one written pair, then run markers worth their value
    // plus one pair each: 640 pixels are 320 pairs, that is 1 + 256 (FF) + 63 (3E).
    QTest::newRow("640") << 640 << false
                         << hex("8010801 01DFF FF000080 80108010 FFFF 3EFF FF000090");
    // The second flag changes only the start and end codes, from 80 and 90 to A0 and B0.
    QTest::newRow("640 second line")
        << 640 << true << hex("80108010 1DFF FF0000A0 80108010 FFFF 3EFF FF0000B0");
    QTest::newRow("512: one marker")
        << 512 << false << hex("80108010 1DFF FF000080 80108010 FEFF FF000090");
    QTest::newRow("516: 512 then 2")
        << 516 << false << hex("80108010 1DFF FF000080 80108010 FFFF 00FF FF000090");
    QTest::newRow("4") << 4 << false << hex("80108010 1DFF FF000080 80108010 00FF FF000090");
}

void TestTestcardStream::blankLines() {
    QFETCH(int, width);
    QFETCH(bool, second);
    QFETCH(QByteArray, expected);
    const QByteArray line = TestcardStream::blankLine(width, second);
    QCOMPARE(line.toHex(' '), expected.toHex(' '));
    QCOMPARE(line.size(), TestcardStream::blankLineLength(width));
}

void TestTestcardStream::pictureLine() {
    // W = 4: two pure red pairs.
    const PairElement red[] = {kRed, kRed};
    QCOMPARE(TestcardStream::pictureLine(red, 2).toHex(' '),
             hex("80108010 1DFF FF000080 5A52F052 5A52F052 FF000090").toHex(' '));
    // A marker goes out as "n FF"; removed elements as nothing.
    const PairElement marked[] = {kRed, kRed, PairElement::marker(1), PairElement{}, kBlack};
    QCOMPARE(TestcardStream::pictureLine(marked, 5).toHex(' '),
             hex("80108010 1DFF FF000080 5A52F052 5A52F052 01FF 80108010 FF000090").toHex(' '));
}

void TestTestcardStream::wholeStreamLayout() {
    // W = 8, H = 4, every pair real: 64 + 11 * 20 + 4 * (14 + 16) + 2 = 406 bytes, padded to 416,
    // then the 32-byte closing block.
    const int w = 8, h = 4;
    // One element per pair of pixels, 4 * 4 = 16 here.
    const PairArray pairs(static_cast<size_t>(w / 2 * h), kBlack);
    const QByteArray s = TestcardStream::build(pairs, w, h, QStringLiteral("BARS"));
    QCOMPARE(s.size(), 448);
    // The first picture line starts after the 64-byte header and 11 blank lines of 20 bytes, at
    // 284; with four pairs it takes 14 + 16 = 30 bytes.
    QCOMPARE(s.mid(284, 30).toHex(' '),
             hex("80108010 1DFF FF000080 80108010 80108010 80108010 80108010 FF000090").toHex(' '));
    QCOMPARE(s.mid(404, 44), QByteArray(44, '\0')); // end code, padding, closing block
    // The second argument is the sum of the picture-line bytes, 4 * 30 here.
    QCOMPARE(TestcardStream::streamLength(w, 4 * 30), qint64(s.size()));
}

void TestTestcardStream::endCodeOnBlockBoundary() {
    // W = 12 (preamble 284), H = 4, ten real pairs and one marker: lines of 38, 32, 14 and 14
    // bytes, so the end code takes bytes 382 and 383 and the stream reaches 384 exactly.
    const int w = 12, h = 4;
    PairArray pairs(static_cast<size_t>(w / 2 * h), PairElement{});
    for (size_t i = 0; i < 10; ++i)
        pairs[i] = kRed;
    pairs[10] = PairElement::marker(3);
    const QByteArray s = TestcardStream::build(pairs, w, h, QString());
    // The stream ends exactly on a block boundary at 384, yet a whole 32-byte block of zeros still
    // follows before the closing block.
    QCOMPARE(s.size(), 384 + 32 + 32);
    QCOMPARE(s.mid(378, 4).toHex(' '), hex("FF000090").toHex(' ')); // last line's end code
    QCOMPARE(s.mid(382), QByteArray(2 + 32 + 32, '\0')); // end code, padding, closing block
    QCOMPARE(TestcardStream::streamLength(w, 38 + 32 + 14 + 14), qint64(s.size()));
}

// Runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestTestcardStream)
#include "tst_testcard_stream.moc"
