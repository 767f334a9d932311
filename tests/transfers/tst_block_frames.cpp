// Block frames and the ready-made count reads, restated byte by byte.
#include "block_frames.h"

#include <QTest>

namespace {
// Turns hex text into raw bytes, so each expected frame can be written the way it appears in a
// byte listing.
QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}
// Builds a 32-byte payload of 0x01 to 0x20; every byte differs, so a shifted or cut payload fails
// the comparison.
QByteArray ramp32() {
    QByteArray d;
    for (int i = 0; i < 32; ++i)
        d.append(static_cast<char>(i + 1));
    return d;
}
} // namespace

class TestBlockFrames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedFrames_data();
    void fixedFrames();
    void blockFrames_data();
    void blockFrames();
    void checksums();
    void countReads();
    void parseCount_data();
    void parseCount();
    void answers();
};

void TestBlockFrames::fixedFrames_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("start") << SFrame::StartFrame() << hex("530324043F");
    QTest::newRow("start as hex text") << SFrame::StartFrameHex() << QByteArray("530324043F");
    QTest::newRow("ack") << SFrame::AckFrame() << hex("53024095");
    QTest::newRow("reset") << SFrame::ResetFrame() << hex("5306040155AA55B2");
    QTest::newRow("name query") << SFrame::NameQuery() << hex("5303A4073F");
    QTest::newRow("version query") << SFrame::VersionQuery() << hex("5303811BF2");
}

void TestBlockFrames::fixedFrames() {
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    QCOMPARE(frame, expected);
    // Frames beginning with 0x53 carry a length byte counting everything after the first two
    // bytes: ack 53 02 40 95 is 4 bytes long, with length 2. The hex-text start frame begins with
    // '5', so it skips this check.
    if (frame.startsWith('S'))
        QCOMPARE(static_cast<int>(frame.at(1)), frame.size() - 2);
}

void TestBlockFrames::blockFrames_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    // Block numbers go low byte first: 300 = 0x012C gives 2C 01, and 8447 = 0x20FF gives FF 20.
    // The length byte 0x27 = 39 is the 41-byte frame less two.
    QTest::newRow("card 3 block 300") << SFrame::BlockWrite(0, 3, 300, ramp32())
                                      << hex("5327220003002C01") + ramp32() + hex("3F");
    QTest::newRow("card 14 block 8447") << SFrame::BlockWrite(0, 14, 8447, ramp32())
                                        << hex("532722000E00FF20") + ramp32() + hex("3F");
    QTest::newRow("resolution entry 1 page 1")
        << SFrame::BlockWrite(1, 0, 1, QByteArray(32, '\0'))
        << hex("5327220100000100") + QByteArray(32, '\0') + hex("3F");
    // A read of block 8448 = 0x2100 puts 00 21 last. A read frame is 9 bytes, so its length byte
    // is 07.
    QTest::newRow("read card 0 block 8448") << SFrame::BlockRead(0, 0, 8448)
                                            << hex("5307A20000000021"
                                                   "3F");
    QTest::newRow("read resolution item 255 page 0")
        << SFrame::BlockRead(1, 255, 0) << hex("5307A201FF0000003F");
}

void TestBlockFrames::blockFrames() {
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // Compares spaced hex text, so a failure message shows which byte differs.
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
    QCOMPARE(static_cast<int>(frame.at(1)), frame.size() - 2);
}

void TestBlockFrames::checksums() {
    // Each case is the byte sum kept to its low 8 bits: 0x53 + 0x02 + 0x40 = 0x95, and the reset
    // sum 0x1B2 keeps B2.
    QCOMPARE(SFrame::checksum(hex("530240")), quint8(0x95)); // the acknowledgement 53 02 40
    QCOMPARE(SFrame::checksum(hex("5303811B")), quint8(0xF2));
    QCOMPARE(SFrame::checksum(hex("5306040155AA55")), quint8(0xB2)); // 0x1B2
}

void TestBlockFrames::countReads() {
    // "F", "80", "00", "D8"/"D9", "??", CR as hex text.
    QCOMPARE(SFrame::ResolutionCountRead(), QByteArray("463830303044383F3F0D"));
    QCOMPARE(SFrame::TestcardCountRead(), QByteArray("463830303044393F3F0D"));
    // Decoding the hex text back gives the ASCII command and its carriage return.
    QCOMPARE(QByteArray::fromHex(SFrame::ResolutionCountRead()), QByteArray("F8000D8??\r"));
}

void TestBlockFrames::parseCount_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("count"); // -1 = no answer
    // In these 16-character answers the count comes from the two hex digits at positions 11 and 12
    // (from 0): "0C", "00", "FF", "ab". A 'G' there gives no value.
    QTest::newRow("16-char answer, low byte") << QByteArray("F8000D800010C4A\r") << 0x0C;
    QTest::newRow("count 0") << QByteArray("F8000D8000000B1\r") << 0;
    QTest::newRow("count 255") << QByteArray("F8000D80000FF2F\r") << 255;
    QTest::newRow("lower-case digits") << QByteArray("F8000D80000ab2F\r") << 0xAB;
    QTest::newRow("too short") << QByteArray("F0\r") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("not hex") << QByteArray("F8000D80000G12F\r") << -1;
}

void TestBlockFrames::parseCount() {
    QFETCH(QByteArray, answer);
    QFETCH(int, count);
    const auto got = SFrame::parseCount(answer);
    // No value maps to -1, so one int column covers both outcomes.
    QCOMPARE(got.has_value() ? *got : -1, count);
}

void TestBlockFrames::answers() {
    // Block data stand at positions 9..40 of a 41-byte answer.
    const QByteArray answer = hex("5327220003002C01") + ramp32() + hex("3F");
    QCOMPARE(SFrame::blockData(answer), ramp32());
    // An answer of 39 bytes is shorter than 41, so it yields no data rather than a partial block.
    QVERIFY(SFrame::blockData(answer.left(39)).isEmpty());
    // Name query: "unknown" answer, and a name from position 8 up to the NUL.
    QVERIFY(SFrame::isUnknownQueryAnswer(hex("53020055")));
    QVERIFY(SFrame::nameFromAnswer(hex("53020055")).isEmpty());
    // Seven header bytes come before the name. Trailing blanks are dropped, and everything after
    // the NUL ("xyz") is ignored.
    const QByteArray named =
        hex("530DA407000000") + QByteArray("ABC  ") + QByteArray(1, '\0') + "xyz";
    QCOMPARE(SFrame::nameFromAnswer(named), QByteArray("ABC"));
    // The version is the byte after 53 03 81 1B. A two-byte answer has no such byte, so it gives
    // no value.
    QCOMPARE(SFrame::versionFromAnswer(hex("5303811B78")).value_or(-1), 0x78);
    QVERIFY(!SFrame::versionFromAnswer(hex("5303")).has_value());
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestBlockFrames)
#include "tst_block_frames.moc"
