// The ".q5s" codec: element layouts against bytes written out by hand, the header and section
// positions of written files, the version-1, version-2 and headerless fixtures, the records two
// sections share, save-load-save round trips, and every kind of damaged file refused.

#include "setup_file.h"
#include "test_records.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

using namespace setupfile;

namespace {

// Layouts below are written as hex groups, with each multi-byte number little-endian; "0f00 0000",
// for example, is the 32-bit value 15.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text)); // blanks are skipped
}

// Reads a fixture from the setups test-data folder. A missing fixture stops the whole run through
// qFatal instead of failing only the one test.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(Q5_TEST_DATA "/setups/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Records are numbered from 1 and are 128 bytes long, so record n starts at byte (n - 1) * 128;
// record 2 starts at byte 128. For a record past the end, mid gives a short or empty array, and
// the comparison then fails.
QByteArray record(const QByteArray& file, int n) {
    return file.mid((n - 1) * 128, 128);
}

// Overwrites bytes at an offset inside a record, using the same numbering as record(). patch(f, 7,
// 0, four bytes) rewrites bytes 768 to 771. Because the replacement has the same length, the file
// size does not change.
void patch(QByteArray& file, int recordNo, int offset, const QByteArray& bytes) {
    file.replace((recordNo - 1) * 128 + offset, bytes.size(), bytes);
}

// Builds a 32-code test-card segment whose bytes count up from `first` and wrap at 256. Segments
// with different starting values can then be told apart; segment(1) begins with 0x01, the byte
// checked after the segment header in record 1180.
QByteArray segment(int first) {
    QByteArray s(32, '\0');
    for (int i = 0; i < 32; ++i)
        s[i] = char((first + i) & 0xff);
    return s;
}

// Default rows as a start-up would give them, marked so a test can tell them from file rows.
DataTypeTableArray markedDefaults() {
    DataTypeTableArray d{};
    for (size_t i = 0; i < d.size(); ++i) {
        // Value[0] = -7 marks a default row. richTables only writes values of 0 and above, so a
        // row read back with -7 came from these defaults and not from the file.
        d[i].NotBulk = VB_TRUE;
        d[i].Value[0] = -7;
    }
    return d;
}

// Each field grows with n, so every entry is distinct. n = 2 gives HWidth 200, VHeight 100, HFreq
// 2001.0 and HTotal 220; sharedRecordsGiveSafeDefaults checks that HFreq.
ResolutionRecord resolution(int n, const char* name) {
    ResolutionRecord r;
    r.INumber = n;
    r.Name = QString::fromLatin1(name);
    r.Flags = QStringLiteral("R");
    r.HWidth = int16_t(100 * n);
    r.VHeight = int16_t(50 * n);
    r.HFreq = 1000.5 * n;
    r.VFreq = 60;
    r.HTotal = int16_t(110 * n);
    r.VTotal = int16_t(55 * n);
    r.Sync = QStringLiteral("PN");
    return r;
}

// Tables with something distinctive in every element a file can hold.
Tables richTables() {
    Tables t;
    // Runs from 0 to 128 inclusive, covering all 129 rows. Channel c of row i holds i * 1000 + c,
    // so row 127 channel 0 is 127000, and a row that reads back -7 cannot be mistaken for a file
    // row.
    for (int i = 0; i <= 128; ++i) {
        DataTypeRecord& r = t.dataTypes[size_t(i)];
        r.PerInput = (i % 3 == 0) ? VB_TRUE : VB_FALSE;
        r.ReadOnly = (i % 5 == 0) ? VB_TRUE : VB_FALSE;
        r.GroupFlag = int16_t(i);
        for (int c = 0; c < ChannelCount; ++c)
            r.Value[size_t(c)] = i * 1000 + c;
        r.Recordable = VB_TRUE;
        r.Reserved35 = 7;
    }
    // Only row 4 carries a spare text, so one element of variable length is present in every round
    // trip.
    t.dataTypes[4].SpareText = "kept";
    for (int j = 0; j <= 10; ++j) {
        ButtonDef& b = t.buttons[size_t(j)];
        b.command = int16_t(j);
        b.MessageType = int16_t(130 + j);
        b.setCaption(QStringLiteral("Button %1").arg(j));
        // Button 2 has no alias, so an unset alias must also survive encoding.
        // sharedRecordsGiveSafeDefaults expects its aliasText() to be empty.
        if (j != 2)
            b.setAlias(QStringLiteral("B%1").arg(j));
        b.max = 1000;
    }
    // Five presets of 101 entries each. DataType is 128 + j and Value is p * 100000 + j, so preset
    // 4 entry 100 is 400100 and preset 2 entry 7 has data type 135.
    for (int p = 0; p < 5; ++p) {
        t.presets[size_t(p)].Count = int16_t(p + 1);
        for (int j = 0; j < 101; ++j) {
            t.presets[size_t(p)].DataType[size_t(j)] = int16_t(128 + j);
            t.presets[size_t(p)].Value[size_t(j)] = p * 100000 + j;
        }
    }
    // Entry 0 is left empty and there are four entries, so the resolution bound written to the
    // header is 3.
    t.resolutions = {ResolutionRecord{}, resolution(1, "640x480"), resolution(2, "800x600"),
                     resolution(3, "1024x768")};
    // Card 0 has four segments and card 1 has an empty middle segment. Card 14 is the last card
    // and has three. Cards 2 to 13 hold one empty segment each.
    t.testcards[0] = {segment(0), segment(1), segment(2), segment(3)};
    t.testcards[1] = {segment(40), QByteArray(), segment(42)};
    t.testcards[14] = {segment(90), segment(91), segment(92)};
    for (int k = 2; k < 14; ++k)
        t.testcards[size_t(k)] = {QByteArray()};
    return t;
}

} // namespace

// Each private slot is a Qt Test case. A slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TestSetupFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void elementLayouts_data();
    void elementLayouts();
    void segmentConversions();
    void headerAndSectionPositions();
    void testcardsAloneKeepTheirPlaces();
    void chosenItemsWrittenEvenWhenEmpty();
    void oversizedElementSkipped();
    void roundTripIsByteIdentical_data();
    void roundTripIsByteIdentical();
    void sharedRecordsGiveSafeDefaults();
    void version2Fixture();
    void version1FixtureLeavesLastEntryEmpty();
    void headerlessFixture();
    void testcardFixture();
    void formsByFirstWord_data();
    void formsByFirstWord();
    void damagedFilesRefused_data();
    void damagedFilesRefused();
    void smallerTablesLoadAtTheFileBounds();
    void misfittingTextsCleared_data();
    void misfittingTextsCleared();
};

// Each row pairs an encoder's output with the bytes written out by hand for the same element.
void TestSetupFile::elementLayouts_data() {
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("expected");

    // A row starts with nine 16-bit flag words, where true is ffff. Eleven 32-bit channel values
    // follow, then a length-prefixed spare text, then three more words. With an empty spare text
    // that is 18 + 44 + 2 + 6 = 70 bytes, and PerInput and RgbInputs show as the first and fifth
    // words.
    DataTypeRecord row;
    row.PerInput = VB_TRUE;
    row.RgbInputs = VB_TRUE;
    for (int c = 0; c < ChannelCount; ++c)
        row.Value[size_t(c)] = 10 * c;
    row.Reserved9 = 99; // memory-only words are not in the file
    row.Reserved37 = 99;
    QTest::newRow("data-type row, 70 bytes") << encodeRow(row)
                                             << hex("ffff 0000 0000 0000 ffff 0000 0000 0000 0000"
                                                    "00000000 0a000000 14000000 1e000000 28000000"
                                                    "32000000 3c000000 46000000 50000000 5a000000"
                                                    "64000000"
                                                    "0000"
                                                    "0000 0000 0000");
    // The spare text's length word, 0200, comes at offset 62 and is followed by its bytes, so this
    // row is 72 bytes. Reserved35 = 0x0102 is stored as 0201 between the ffff words of Recordable
    // and NotBulk.
    DataTypeRecord spare;
    spare.SpareText = "AB";
    spare.Recordable = VB_TRUE;
    spare.Reserved35 = 0x0102;
    spare.NotBulk = VB_TRUE;
    QTest::newRow("row with spare text")
        << encodeRow(spare)
        << hex("0000 0000 0000 0000 0000 0000 0000 0000 0000"
               "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"
               "00000000 00000000 00000000"
               "0200 4142"
               "ffff 0201 ffff");

    // A button takes 48 bytes. Five words come first (MessageType 134 is 0x86 and RepeatInterval
    // 200 is 0xc8). Then come the caption, padded with spaces to 20 bytes, Mode and FunctionIndex,
    // the alias padded to 10 bytes, and max 1000 (e803) and min 100 (6400).
    ButtonDef b;
    b.MessageType = 134;
    b.Value = 100;
    b.Repeatable = VB_TRUE;
    b.RepeatInterval = 200;
    b.setCaption(QStringLiteral("Zoom"));
    b.Mode = 1;
    b.FunctionIndex = 3;
    b.setAlias(QStringLiteral("ZM"));
    b.max = 1000;
    b.min = 100;
    QTest::newRow("button, 48 bytes") << encodeButton(b)
                                      << hex("0000 8600 6400 ffff c800"
                                             "5a6f6f6d 20202020 20202020 20202020 20202020"
                                             "0100 0300"
                                             "5a4d 20202020 20202020"
                                             "e803 6400");
    // A button whose texts were never set is all zeros, including its caption and alias bytes;
    // space padding only appears once a text is set.
    QTest::newRow("button never assigned: zero texts")
        << encodeButton(ButtonDef{}) << QByteArray(48, '\0');

    // A resolution entry is 50 bytes. Its texts carry 16-bit length prefixes, with the name's
    // length word at offset 6 and the sync length at offset 44 here, which are the offsets
    // misfittingTextsCleared patches. HFreq is an 8-byte double placed between VHeight and VFreq.
    ResolutionRecord r = entry("640x480", 640, 480, 31469.0, 800, 525, 96, 2, 48, 33, "NN");
    r.INumber = 1;
    r.VFreq = 60;
    QTest::newRow("resolution entry, 50 bytes")
        << encodeResolution(r)
        << hex("0000 01000000 0700 36343078343830 0100 52 8002 e001 0000000040bbde40"
               "3c00 2003 0d02 6000 0200 3000 2100 0200 4e4e 0000");

    // The 32-bit count after the first word is the length of the segment's array: 33 (0x21) for 32
    // codes and 1 for none. This matches the arrays with one extra leading byte that
    // User_UnicodeArray builds. A segment is 11 bytes of header plus its codes.
    QByteArray codes(32, '\0');
    for (int i = 0; i < 32; ++i)
        codes[i] = char(i + 1);
    QTest::newRow("full segment, codes 1 to 32")
        << encodeSegment(codes)
        << hex("0100 21000000 00000000 00"
               "0102030405060708090a0b0c0d0e0f10 1112131415161718191a1b1c1d1e1f20");
    QTest::newRow("empty segment")
        << encodeSegment(QByteArray()) << hex("0100 01000000 00000000 00");
}

// Both sides are compared as spaced hex, so a failure prints byte groups that can be read against
// the expected layout.
void TestSetupFile::elementLayouts() {
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, expected);
    QCOMPARE(encoded.toHex(' '), expected.toHex(' '));
}

// User_UnicodeArray puts a zero byte in front of the codes. User_UnicodeString accepts only a
// 33-byte array and drops its first byte.
void TestSetupFile::segmentConversions() {
    QByteArray bytes;
    User_UnicodeArray("abc", bytes);
    QCOMPARE(bytes, QByteArray("\0abc", 4));

    QByteArray text = "old";
    // full[0] stays zero and bytes 1 to 32 hold 1 to 32, so the expected text is those 32 codes
    // without the leading byte.
    QByteArray full(33, '\0');
    for (int i = 1; i <= 32; ++i)
        full[i] = char(i);
    User_UnicodeString(text, full);
    QCOMPARE(text.toHex(), QByteArray("0102030405060708090a0b0c0d0e0f10"
                                      "1112131415161718191a1b1c1d1e1f20"));
    // Any other array shape gives the empty segment.
    User_UnicodeString(text, QByteArray(32, 'x'));
    QCOMPARE(text, QByteArray());
    // The text is reset to something non-empty so that the 34-byte case shows it being cleared,
    // rather than left as the previous call made it.
    text = "old";
    User_UnicodeString(text, QByteArray(34, 'x'));
    QCOMPARE(text, QByteArray());
}

void TestSetupFile::headerAndSectionPositions() {
    Tables t;
    t.resolutions = {ResolutionRecord{}, resolution(1, "a"), resolution(2, "b"),
                     resolution(3, "c")};
    t.testcards[0] = {segment(1), segment(2), segment(3), segment(4), segment(5), segment(6)};
    t.buttons[0].setCaption(QStringLiteral("First"));
    const QByteArray f = write(t, 15).bytes;

    // Five presets, Br = 3, card 0 of six segments: 1185 records, the last one card 0's segment 5.
    QCOMPARE(f.size(), 1185 * 128);
    // Header trace. Record 1 holds the version, 2. Record 2 holds the mask, 15. Records 4 to 7
    // hold the bounds 128 rows, 10 buttons, 4 presets and Br = 3. Record 8 holds card 0's bound,
    // 5. Record 23 holds the preset record count, 0x3f7 = 1015.
    QCOMPARE(record(f, 1).left(4), hex("0200 0000"));
    QCOMPARE(record(f, 2).left(4), hex("0f00 0000"));
    QCOMPARE(record(f, 3), QByteArray(128, '\0'));
    QCOMPARE(record(f, 4).left(6), hex("8000 0000 0000"));
    QCOMPARE(record(f, 5).left(4), hex("0a00 0000"));
    QCOMPARE(record(f, 6).left(4), hex("0400 0000"));
    QCOMPARE(record(f, 7).left(4), hex("0300 0000"));
    QCOMPARE(record(f, 8).left(4), hex("0500 0000"));
    // Record 22 holds card 14's bound. Card 14 is empty in these tables, so its bound is 0.
    QCOMPARE(record(f, 22).left(4), hex("0000 0000"));
    // The five presets take 203 records each, so 1015 records in all.
    QCOMPARE(record(f, 23).left(4), hex("f7030000"));
    // Row 128 (record 152) is covered by button 0.
    QCOMPARE(record(f, 152).mid(10, 5), QByteArray("First"));
    // Button 10 (record 162) is covered by preset 0's Count (0), and everything after it is zero.
    QCOMPARE(record(f, 162), QByteArray(128, '\0'));
    // Resolution entry 0 in 24 + 128 + 10 + 1015 = 1177; entry 1 after it.
    QCOMPARE(record(f, 1178).left(8), hex("0000 01000000 0100"));
    // Entry 3 (Br) shares record 1180 with card 0's first segment, which wins.
    QCOMPARE(record(f, 1180).left(12), hex("0100 21000000 00000000 00 01"));
    QCOMPARE(record(f, 1185).left(12), hex("0100 21000000 00000000 00 06"));
    // resolutionLeftOut reports the index of the resolution entry that card 0's first segment
    // covered, here 3, which is Br.
    QCOMPARE(write(t, 15).resolutionLeftOut, 3);
    // Without test cards, or without the resolutions, nothing is left out.
    QCOMPARE(write(t, ItemSettings | ItemResolution).resolutionLeftOut, -1);
    QCOMPARE(write(t, ItemTestcards).resolutionLeftOut, -1);
}

void TestSetupFile::testcardsAloneKeepTheirPlaces() {
    Tables t;
    t.resolutions.resize(4);
    t.testcards[0] = {segment(7), segment(8)};
    const QByteArray f = write(t, ItemTestcards).bytes;
    // Even with test cards alone, the header keeps every bound: 128 rows in record 4 and Br = 3 in
    // record 7. Only the preset count in record 23 is 0, because presets were not chosen.
    QCOMPARE(record(f, 2).left(2), hex("0800"));
    QCOMPARE(record(f, 4).left(2), hex("8000"));
    QCOMPARE(record(f, 7).left(2), hex("0300"));
    QCOMPARE(record(f, 23).left(4), hex("00000000"));
    // Card 0 at 24 + 128 + 10 + 0 + 3 = 165; the records of the sections left out stay zero.
    QCOMPARE(f.size(), 166 * 128);
    // Records 24 to 164 are the unchosen sections and must be all zeros. Resolutions still move
    // the cards by Br, but presets move them by nothing.
    QCOMPARE(f.mid(23 * 128, (164 - 23) * 128), QByteArray((164 - 23) * 128, '\0'));
    QCOMPARE(record(f, 165).left(12), hex("0100 21000000 00000000 00 07"));
}

void TestSetupFile::chosenItemsWrittenEvenWhenEmpty() {
    // Every card has the bound 0: nothing of the section is written, record 2 still says 8.
    Tables t;
    // With default tables every card's bound is 0, so the file is just the 23 header records.
    const QByteArray f = write(t, ItemTestcards).bytes;
    QCOMPARE(f.size(), 23 * 128);
    QCOMPARE(record(f, 2).left(2), hex("0800"));
    // Presets alone: the header and 1015 preset records.
    const QByteArray p = write(t, ItemPresets).bytes;
    // Preset records start at 24 + 128 + 10 = 162, so the file is the 161 records before that plus
    // the 1015 preset records.
    QCOMPARE(p.size(), (161 + 1015) * 128);
    QCOMPARE(record(p, 2).left(2), hex("0200"));
    QCOMPARE(record(p, 23).left(4), hex("f7030000"));
}

void TestSetupFile::oversizedElementSkipped() {
    Tables t = richTables();
    // A 90-character name makes the entry 50 - 7 + 90 = 133 bytes. A 59-byte spare text makes row
    // 9 70 + 59 = 129 bytes. Neither fits a 128-byte record.
    t.resolutions[2].Name = QString(90, QLatin1Char('n'));
    t.dataTypes[9].SpareText = QByteArray(59, 's');
    const WriteResult w = write(t, ItemSettings | ItemResolution);
    QCOMPARE(w.skipped.size(), size_t(2));
    // A row is named by 128 plus its index, so row 9 is "data type 137". Rows are reported before
    // resolution entries.
    QCOMPARE(w.skipped[0].what, QStringLiteral("data type 137"));
    QCOMPARE(w.skipped[1].what, QStringLiteral("resolution entry 2"));
    // Their records stay zero; their neighbours are written.
    QCOMPARE(record(w.bytes, 24 + 9), QByteArray(128, '\0'));
    QCOMPARE(record(w.bytes, 162 + 2), QByteArray(128, '\0'));
    QCOMPARE(record(w.bytes, 162 + 3).left(6), hex("0000 03000000"));
}

void TestSetupFile::roundTripIsByteIdentical_data() {
    QTest::addColumn<int>("mask");
    // Masks 1 to 15 cover every non-empty combination of the four items.
    for (int m = 1; m <= 15; ++m)
        QTest::addRow("mask %d", m) << m;
}

void TestSetupFile::roundTripIsByteIdentical() {
    QFETCH(int, mask);
    const Tables a = richTables();
    const QByteArray first = write(a, mask).bytes;

    // No element is cleared because every written element fits its record. The elements covered by
    // a later section are then written again with the same winning bytes, so the second write must
    // be identical to the first.
    ReadResult r = read(first, mask, markedDefaults());
    QVERIFY(r.ok);
    QCOMPARE(r.loaded, mask);
    QCOMPARE(r.clearedElements, 0);
    // Only the tables the mask loaded are taken from the read. The rest keep a's contents, which
    // the mask does not write anyway.
    Tables b = a;
    if (mask & ItemSettings) {
        b.dataTypes = r.tables.dataTypes;
        b.buttons = r.tables.buttons;
    }
    if (mask & ItemPresets)
        b.presets = r.tables.presets;
    if (mask & ItemResolution)
        b.resolutions = r.tables.resolutions;
    if (mask & ItemTestcards)
        b.testcards = r.tables.testcards;
    QCOMPARE(write(b, mask).bytes, first);

    // A file may end right after its last element.
    QByteArray cut = first;
    // Removing the trailing zeros leaves the file shorter than its last 128-byte record, and the
    // read must still produce the same tables.
    while (cut.endsWith('\0'))
        cut.chop(1);
    const ReadResult rc = read(cut, mask, markedDefaults());
    QVERIFY(rc.ok);
    QVERIFY(rc.tables.dataTypes == r.tables.dataTypes);
    QVERIFY(rc.tables.resolutions == r.tables.resolutions);
    QVERIFY(rc.tables.testcards == r.tables.testcards);
}

void TestSetupFile::sharedRecordsGiveSafeDefaults() {
    const Tables a = richTables();
    const ReadResult r = read(write(a, 15).bytes, 15, markedDefaults());
    QVERIFY(r.ok);
    // Row 128 shares its record with button 0: it gets its default row, not button 0's bytes.
    QCOMPARE(r.tables.dataTypes[128].Value[0], -7);
    QCOMPARE(r.tables.dataTypes[128].NotBulk, VB_TRUE);
    QCOMPARE(r.tables.dataTypes[127].Value[0], 127000);
    QCOMPARE(r.tables.dataTypes[4].SpareText, QByteArray("kept"));
    // Button 10 shares its record with preset 0's Count: cleared. Button 9 is read.
    QVERIFY(r.tables.buttons[10] == ButtonDef{});
    QCOMPARE(r.tables.buttons[9].captionText(), QStringLiteral("Button 9"));
    QCOMPARE(r.tables.buttons[2].aliasText(), QString());
    QCOMPARE(r.tables.presets[4].Value[100], 400100);
    QCOMPARE(r.tables.presets[2].DataType[7], int16_t(135));
    // The last resolution entry shares its record with card 0's first segment: cleared.
    QCOMPARE(r.tables.resolutions.size(), size_t(4));
    QCOMPARE(r.tables.resolutions[2].Name, QStringLiteral("800x600"));
    QCOMPARE(r.tables.resolutions[2].HFreq, 2001.0);
    // Entry 3 shares record 1180 with card 0's first segment, so it reads back as an empty entry.
    QVERIFY(r.tables.resolutions[3] == ResolutionRecord{});
    // Card 0's last segment shares its record with card 1's first: empty. Card 14 is last.
    QCOMPARE(r.tables.testcards[0].size(), 4);
    QCOMPARE(r.tables.testcards[0][2], segment(2));
    QCOMPARE(r.tables.testcards[0][3], QByteArray());
    QCOMPARE(r.tables.testcards[1][1], QByteArray());
    QCOMPARE(r.tables.testcards[14][2], segment(92));
}

void TestSetupFile::version2Fixture() {
    const QByteArray f = fixture("v2_settings_resolution.q5s");
    const Header h = readHeader(f);
    QVERIFY(h.refusal.isEmpty());
    // The fixture's header mask is 5, settings and resolution.
    QCOMPARE(h.mask, 5);

    // Presets are asked for but not in the file, so loaded stays 5.
    const ReadResult r = read(f, ItemSettings | ItemResolution | ItemPresets, markedDefaults());
    QVERIFY(r.ok);
    QCOMPARE(r.loaded, 5);
    const DataTypeRecord& row0 = r.tables.dataTypes[0];
    QCOMPARE(row0.PerInput, VB_TRUE);
    QCOMPARE(row0.RgbInputs, VB_TRUE);
    QCOMPARE(row0.NotBulk, VB_FALSE); // the file's flags replace the default ones
    QCOMPARE(row0.Value[10], 100);
    QCOMPARE(r.tables.dataTypes[6].Value[0], 250);
    QCOMPARE(r.tables.dataTypes[6].Recordable, VB_TRUE);
    QCOMPARE(r.tables.dataTypes[127].NotBulk, VB_TRUE);
    // Row 128's record holds button 0, so the marked default remains.
    QCOMPARE(r.tables.dataTypes[128].Value[0], -7); // covered by button 0 in the file

    const ButtonDef& b0 = r.tables.buttons[0];
    QCOMPARE(b0.MessageType, int16_t(134));
    QCOMPARE(b0.Repeatable, VB_TRUE);
    QCOMPARE(b0.RepeatInterval, int16_t(200));
    QCOMPARE(b0.captionText(), QStringLiteral("Zoom"));
    QCOMPARE(b0.aliasText(), QStringLiteral("ZM"));
    QCOMPARE(b0.max, int16_t(1000));
    QCOMPARE(b0.min, int16_t(100));
    QCOMPARE(r.tables.buttons[9].captionText(), QStringLiteral("Input 3"));
    // With no presets in the file, the resolution entries start at record 162, which is also
    // button 10's record.
    QVERIFY(r.tables.buttons[10] == ButtonDef{}); // covered by resolution entry 0

    QCOMPARE(r.tables.resolutions.size(), size_t(3));
    const ResolutionRecord& vga = r.tables.resolutions[1];
    QCOMPARE(vga.Name, QStringLiteral("640x480"));
    QCOMPARE(vga.HFreq, 31469.0);
    QCOMPARE(vga.VPos, int16_t(33));
    QCOMPARE(vga.Sync, QStringLiteral("NN"));
    QCOMPARE(r.tables.resolutions[2].Flags, QStringLiteral("RC"));
    QCOMPARE(r.tables.resolutions[2].HTotal, int16_t(1056));
    QCOMPARE(r.tables.resolutions[2].Mode, int16_t(5));

    // Only the items asked for are loaded.
    QCOMPARE(read(f, ItemSettings, markedDefaults()).loaded, 1);
}

void TestSetupFile::version1FixtureLeavesLastEntryEmpty() {
    const ReadResult r = read(fixture("v1_resolution.q5s"), ItemResolution, markedDefaults());
    QVERIFY(r.ok);
    // The resolution table has 41 entries, and the checks show entry 40 reading back as an empty
    // entry.
    QCOMPARE(r.tables.resolutions.size(), size_t(41));
    QCOMPARE(r.tables.resolutions[39].Name, QStringLiteral("R39"));
    QCOMPARE(r.tables.resolutions[39].HWidth, int16_t(139));
    QCOMPARE(r.tables.resolutions[39].Sync, QStringLiteral("NP"));
    QVERIFY(r.tables.resolutions[40] == ResolutionRecord{});
}

void TestSetupFile::headerlessFixture() {
    const QByteArray f = fixture("headerless.q5s");
    QCOMPARE(formOf(f), Form::Headerless);
    // Mask 0 is passed, yet settings and presets are reported as loaded. A headerless file's
    // contents are set by its form, not by the wanted items.
    const ReadResult r = read(f, 0, markedDefaults());
    QVERIFY(r.ok);
    QCOMPARE(r.loaded, ItemSettings | ItemPresets);
    QCOMPARE(r.tables.dataTypes[0].Value[3], 30);
    QCOMPARE(r.tables.dataTypes[6].Value[0], 250);
    QCOMPARE(r.tables.dataTypes[128].Value[0], -7);
    QCOMPARE(r.tables.buttons[0].captionText(), QStringLiteral("Zoom"));
    // Buttons are the last section of a headerless file: button 10 is in it.
    QCOMPARE(r.tables.buttons[10].captionText(), QStringLiteral("spare"));
    // Presets are reported as loaded but come back as empty presets.
    QVERIFY(r.tables.presets == PresetArrayType{});
}

void TestSetupFile::testcardFixture() {
    const ReadResult r = read(fixture("v2_testcards.q5s"), ItemTestcards, markedDefaults());
    QVERIFY(r.ok);
    const auto& c = r.tables.testcards;
    // A bound of 2 gives three segments; the checks show the third one empty.
    QCOMPARE(c[0], (TestcardSegments{segment(0), segment(10), QByteArray()}));
    // A bound of 1 is stored but loads as two empty segments; a bound of 0 as one.
    QCOMPARE(c[1], (TestcardSegments{QByteArray(), QByteArray()}));
    QCOMPARE(c[2], (TestcardSegments{segment(200), segment(210), segment(220), segment(230)}));
    QCOMPARE(c[3], TestcardSegments{QByteArray()});
    QCOMPARE(c[14], TestcardSegments{QByteArray()});
}

void TestSetupFile::formsByFirstWord_data() {
    // The form depends only on the first little-endian 16-bit word: 1 and 2 are the two versions,
    // 101 is headerless, and 0, 3, 100 and -1 are refused. A single byte is read as that word's
    // low byte, so "02" is version 2.
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("form");
    QTest::newRow("empty file") << QByteArray() << int(Form::NotSetup);
    QTest::newRow("0") << hex("0000") << int(Form::NotSetup);
    QTest::newRow("1") << hex("0100") << int(Form::Version1);
    QTest::newRow("2") << hex("0200") << int(Form::Version2);
    QTest::newRow("3") << hex("0300") << int(Form::NotSetup);
    QTest::newRow("100") << hex("6400") << int(Form::NotSetup);
    QTest::newRow("-1") << hex("ffff") << int(Form::NotSetup);
    QTest::newRow("101") << hex("6500") << int(Form::Headerless);
    QTest::newRow("one byte") << hex("02") << int(Form::Version2);
}

void TestSetupFile::formsByFirstWord() {
    QFETCH(QByteArray, start);
    QFETCH(int, form);
    QCOMPARE(int(formOf(start)), form);
    if (form == int(Form::NotSetup))
        QVERIFY(!read(start, 15, markedDefaults()).ok);
}

void TestSetupFile::damagedFilesRefused_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("refusal");
    // Each case damages one field of a valid full file, so the refusal names that field alone.
    const QByteArray good = write(richTables(), 15).bytes;
    auto patched = [&](int rec, int offset, const char* bytes) {
        QByteArray f = good;
        patch(f, rec, offset, hex(bytes));
        return f;
    };
    const QString notSetup = QStringLiteral("it is not a setup file");
    // Records 7 and 8 hold 32-bit bounds, and each must lie within 0 to 32767.
    QTest::newRow("negative bound")
        << patched(7, 0, "ffffffff")
        << "its header is damaged: record 7 gives the bound -1, outside 0 to 32767";
    QTest::newRow("bound above 32767")
        << patched(8, 0, "00800000")
        << "its header is damaged: record 8 gives the bound 32768, outside 0 to 32767";
    QTest::newRow("huge test-card bound")
        << patched(22, 0, "ffffff7f")
        << "its header is damaged: record 22 gives the bound 2147483647, outside 0 to 32767";
    // The largest a card may hold is 8449 segments.
    QTest::newRow("test card larger than a card")
        << patched(9, 0, "0221") << "test card 2 has 8450 segments, more than a card holds (8449)";
    // Records 4, 5 and 6 are the row, button and preset bounds. Each is compared with the
    // program's table size: 128, 10 and 4.
    QTest::newRow("more data types than the table")
        << patched(4, 0, "c800")
        << "its data-type table has the bound 200, above the program's 128";
    QTest::newRow("more buttons than the table")
        << patched(5, 0, "0b00") << "its button table has the bound 11, above the program's 10";
    QTest::newRow("more presets than the table")
        << patched(6, 0, "0500") << "its preset table has the bound 5, above the program's 4";
    // At 203 records per preset, bound 3 (four presets) needs 812 records, but record 23 still
    // says 1015.
    QTest::newRow("preset bound 3 with the records of five")
        << patched(6, 0, "0300")
        << "its header is damaged: it gives 1015 preset records where 812 "
           "belong";
    // Mask 0x0d = 13 drops the preset bit while record 23 still counts 1015, so the two disagree.
    QTest::newRow("preset records without presets in the mask")
        << patched(2, 0, "0d00")
        << "its header is damaged: it gives 1015 preset records where 0 belong";
    QTest::newRow("presets in the mask without records")
        << patched(23, 0, "00000000")
        << "its header is damaged: it gives 0 preset records where 1015 belong";
    QTest::newRow("preset record count off by one")
        << patched(23, 0, "f6030000")
        << "its header is damaged: it gives 1014 preset records where 1015 belong";
    // Record 27 is row 3, so the damaged flag word is reported for data type 131.
    QTest::newRow("flag word 5 in a row")
        << patched(27, 0, "0500")
        << "its data is damaged: data type 131 has flag words other than 0 and -1";
    QTest::newRow("headerless from a preset file")
        << QByteArray("OMNI presets\r\n<NEWPRESET0>\r\n128,5\r\n") << notSetup;
    // A first word of 128 makes the file headerless, and row 0 (data type 128) is then read from
    // the text, whose flag words are neither 0 nor -1.
    QTest::newRow("headerless, text after a plausible first word")
        << QByteArray("\x80\x00", 2) + QByteArray("some text that is not a setup ").repeated(200)
        << "its data is damaged: data type 128 has flag words other than 0 and -1";
    QTest::newRow("headerless with 20000 data types") << hex("204e") << notSetup;
    QTest::newRow("first word 3") << hex("0300") << notSetup;
}

void TestSetupFile::damagedFilesRefused() {
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    const ReadResult r = read(file, 15, markedDefaults());
    QVERIFY(!r.ok);
    QCOMPARE(r.refusal, refusal);
    // A refused file reports nothing as loaded.
    QCOMPARE(r.loaded, 0);
}

void TestSetupFile::smallerTablesLoadAtTheFileBounds() {
    // Bounds 128, 3 and 1 for rows, buttons and presets: each element from where the file's own
    // bounds place it; buttons and presets the file does not hold are cleared.
    const QByteArray f = fixture("v2_small_tables.q5s");
    const Header h = readHeader(f);
    QCOMPARE(h.refusal, QString());
    QCOMPARE(h.Bb, 3);
    QCOMPARE(h.Bp, 1);
    // Mask 7 asks for settings, presets and resolution.
    ReadResult r = read(f, 7, markedDefaults());
    QVERIFY(r.ok);
    QCOMPARE(r.loaded, 7);
    QCOMPARE(r.tables.dataTypes[6].Value[0], 250);
    // Buttons start at record 24 + 128 = 152, on row 128.
    QCOMPARE(r.tables.dataTypes[128].Value[0], -7); // covered by button 0
    for (int j = 0; j < 3; ++j) {
        QCOMPARE(r.tables.buttons[size_t(j)].captionText(), QStringLiteral("Small %1").arg(j));
        QCOMPARE(r.tables.buttons[size_t(j)].MessageType, int16_t(140 + j));
    }
    // Presets start at 152 + 3 = 155, which is button 3's record. Buttons 4 to 10 lie beyond the
    // file's button bound, so they are cleared too.
    for (int j = 3; j <= 10; ++j) // button 3 is covered by preset 0's count
        QVERIFY(r.tables.buttons[size_t(j)] == ButtonDef{});
    PresetRecord p0, p1;
    p0.Count = 2;
    p0.DataType[0] = 130;
    p0.Value[0] = 11;
    p0.DataType[1] = 131;
    p0.Value[1] = 12;
    p1.Count = 1;
    p1.DataType[0] = 140;
    p1.Value[0] = -5;
    QVERIFY(r.tables.presets[0] == p0);
    QVERIFY(r.tables.presets[1] == p1);
    // With Bp = 1 the file holds presets 0 and 1 only, so presets 2 to 4 are cleared.
    for (int p = 2; p < 5; ++p)
        QVERIFY(r.tables.presets[size_t(p)] == PresetRecord{});
    QCOMPARE(r.tables.resolutions.size(), size_t(3));
    QCOMPARE(r.tables.resolutions[1].Name, QStringLiteral("640x480"));
    QCOMPARE(r.tables.resolutions[2].HTotal, int16_t(1056));

    // Preset bound 0: no preset section, P = 0; every preset loads empty.
    r = read(fixture("v2_preset_bound_0.q5s"), ItemPresets, markedDefaults());
    QVERIFY(r.ok);
    QCOMPARE(r.loaded, ItemPresets);
    QVERIFY(r.tables.presets == PresetArrayType{});
}

void TestSetupFile::misfittingTextsCleared_data() {
    QTest::addColumn<int>("recordNo");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rowCleared");        // -1: none
    QTest::addColumn<int>("resolutionCleared"); // -1: none
    // Mask 5 with Br = 3: rows at 24.., resolution entries at 162...
    QTest::newRow("spare text longer than its record") << 29 << 62 << hex("3b00") << 5 << -1;
    QTest::newRow("spare text of negative length") << 29 << 62 << hex("ffff") << 5 << -1;
    // Record 163 is entry 1, where the name length is set to 127. Record 164 is entry 2, where the
    // sync length word 0xf000 reads as negative.
    QTest::newRow("resolution name past the record") << 163 << 6 << hex("7f00") << -1 << 1;
    QTest::newRow("resolution sync of negative length") << 164 << 44 << hex("00f0") << -1 << 2;
}

void TestSetupFile::misfittingTextsCleared() {
    QFETCH(int, recordNo);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(int, rowCleared);
    QFETCH(int, resolutionCleared);
    Tables t = richTables();
    // Row 4's spare text is removed here, before the file is written.
    t.dataTypes[4].SpareText.clear();
    QByteArray f = write(t, ItemSettings | ItemResolution).bytes;
    patch(f, recordNo, offset, bytes);

    const ReadResult r = read(f, ItemSettings | ItemResolution, markedDefaults());
    QVERIFY(r.ok);
    // Exactly one element is cleared, and the read still succeeds.
    QCOMPARE(r.clearedElements, 1);
    for (int i = 0; i < 128; ++i)
        QCOMPARE(r.tables.dataTypes[size_t(i)].Value[0], i == rowCleared ? -7 : i * 1000);
    for (int i = 1; i < 3; ++i)
        QCOMPARE(r.tables.resolutions[size_t(i)].INumber, i == resolutionCleared ? 0 : i);
}

QTEST_GUILESS_MAIN(TestSetupFile)
#include "tst_setup_file.moc"
