/*
 * Checks the data-type table that DataTypes_SetupArray fills in an AppContext's state for codes
 * 128 to 256. It covers each record's flags, which other words setup keeps or clears, and whether
 * the flags and per-input channel ranges add up to the expected bulk exchange counts. It also
 * checks perInputChannels for each channel use, dataTypeName for named, unnamed and out-of-table
 * codes, and DataTypeRecord's 76-byte serialisation in both directions.
 */
#include "app_context.h"
#include "data_types.h"

#include <QTest>

// The flag lists, names and channel ranges of the data-type table, and its record layout.
class TestDataTypes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setupFlags_data();
    void setupFlags();
    void setupLeavesValuesAndOtherRangeWords();
    void bulkExchangeCounts();
    void channelRanges_data();
    void channelRanges();
    void names_data();
    void names();
    void recordLayout();
};

namespace {
// The prompter and terminator are declared before ctx, so they are built first and exist when ctx
// is constructed from them.
struct Ctx {
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
};
} // namespace

void TestDataTypes::setupFlags_data() {
    // Flags as letters: P PerInput, 8 Signed8, 4 Signed24, O ReadOnly, R RgbInputs, V VideoInputs,
    // S SdiInput, X SpareRange, G GroupFlag, C Recordable, N NotBulk.
    QTest::addColumn<int>("dt");
    QTest::addColumn<QString>("flags");
    // Each row lists its set flags by letter, and every flag not named must be clear; "255", with
    // an empty list, has no flag set.
    QTest::newRow("128") << 128 << "PV4C";
    QTest::newRow("129") << 129 << "CN";
    QTest::newRow("137") << 137 << "GO";
    QTest::newRow("141") << 141 << "GOCN";
    QTest::newRow("145") << 145 << "PRC";
    QTest::newRow("170") << 170 << "P";
    QTest::newRow("196") << 196 << "OC";
    QTest::newRow("200") << 200 << "N";
    QTest::newRow("209") << 209 << "P4C";
    QTest::newRow("240") << 240 << "PSC";
    QTest::newRow("250") << 250 << "OC";
    QTest::newRow("253") << 253 << "4C";
    QTest::newRow("254") << 254 << "PRC";
    QTest::newRow("255") << 255 << "";
    QTest::newRow("256") << 256 << "CN";
}

void TestDataTypes::setupFlags() {
    QFETCH(int, dt);
    QFETCH(QString, flags);
    Ctx c;
    DataTypes_SetupArray(c.ctx);
    const DataTypeRecord& r = c.ctx.state.dt(dt);
    const std::pair<char, int16_t> got[] = {
        {'P', r.PerInput},  {'8', r.Signed8},     {'4', r.Signed24}, {'O', r.ReadOnly},
        {'R', r.RgbInputs}, {'V', r.VideoInputs}, {'S', r.SdiInput}, {'X', r.SpareRange},
        {'G', r.GroupFlag}, {'C', r.Recordable},  {'N', r.NotBulk}};
    for (const auto& [letter, value] : got) {
        // Set flags must be exactly -1 and clear ones 0, so any other value fails as well.
        const int16_t want = flags.contains(QLatin1Char(letter)) ? -1 : 0;
        if (value != want)
            QFAIL(qPrintable(QStringLiteral("flag %1 is %2").arg(letter).arg(value)));
    }
    // Building the table must never prompt the user.
    QVERIFY(c.prompter.asked().empty());
}

void TestDataTypes::setupLeavesValuesAndOtherRangeWords() {
    Ctx c;
    AppState& st = c.ctx.state;
    // As a setup file may leave them: flags of its own, values, reserved words.
    for (DataTypeRecord& r : st.DataTypeTable) {
        r.Signed8 = -1;
        r.SpareRange = -1;
        r.RgbInputs = -1;
        r.Reserved9 = 9;
        r.Value[10] = 1234;
    }
    DataTypes_SetupArray(c.ctx);
    for (int dt = 128; dt <= 256; ++dt) {
        const DataTypeRecord& r = st.dt(dt);
        // Signed8 is rebuilt for each code, while Reserved9 and Value survive setup.
        QCOMPARE(r.Signed8, int16_t(0));
        QCOMPARE(r.Reserved9, int16_t(9));
        QCOMPARE(r.Value[10], 1234);
    }
    // A ranged data type keeps the other words of the group; every other one has them cleared.
    QCOMPARE(st.dt(240).RgbInputs, int16_t(-1));
    QCOMPARE(st.dt(240).SpareRange, int16_t(-1));
    // 128 keeps RgbInputs although R is not among its letters; 240 likewise keeps SpareRange
    // without X. 130, which has no range flags in the rows above, has both cleared.
    QCOMPARE(st.dt(128).RgbInputs, int16_t(-1));
    QCOMPARE(st.dt(130).RgbInputs, int16_t(0));
    QCOMPARE(st.dt(130).SpareRange, int16_t(0));
}

// With the built flags a full bulk read makes 252 exchanges, a full program 220 (238 with the SDI
// option): this checks every flag list and range against each other.
void TestDataTypes::bulkExchangeCounts() {
    Ctx c;
    DataTypes_SetupArray(c.ctx);
    int reads = 0, writes = 0, writesSdi = 0;
    for (const DataTypeRecord& r : c.ctx.state.DataTypeTable) {
        const bool bulk = !r.NotBulk;
        const bool writable = bulk && !r.ReadOnly;
        if (r.PerInput) {
            const ChannelRange rd = perInputChannels(r, ChannelUse::BulkRead);
            // The program range depends on the SDI option, so it is counted both ways.
            const ChannelRange pg = perInputChannels(r, ChannelUse::BulkProgram, false);
            const ChannelRange pgSdi = perInputChannels(r, ChannelUse::BulkProgram, true);
            // A range is inclusive, so it adds last - first + 1 exchanges; RGB 0 to 2 adds 3.
            reads += bulk ? rd.last - rd.first + 1 : 0;
            writes += writable ? pg.last - pg.first + 1 : 0;
            writesSdi += writable ? pgSdi.last - pgSdi.first + 1 : 0;
        } else {
            // A record that is not per input counts one exchange, with the bool adding 0 or 1.
            reads += bulk;
            writes += writable;
            writesSdi += writable;
        }
    }
    QCOMPARE(reads, 252);
    QCOMPARE(writes, 220);
    QCOMPARE(writesSdi, 238);
}

void TestDataTypes::channelRanges_data() {
    QTest::addColumn<int>("rgb");
    QTest::addColumn<int>("video");
    QTest::addColumn<int>("sdi");
    QTest::addColumn<int>("use");
    QTest::addColumn<bool>("showSdi");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // The enum values are stored in int columns and turned back into ChannelUse in the test.
    const int read = int(ChannelUse::BulkRead), prog = int(ChannelUse::BulkProgram),
              list = int(ChannelUse::SettingsListing);
    // Expected inclusive ranges: RGB 0..2, video 3..10, SDI 9..9 and none 0..10 when reading or
    // listing. Programming drops channel 10 unless showSdi is on and treats an SDI-only record as
    // none; with all three flags set, RGB takes priority.
    QTest::newRow("read rgb") << -1 << 0 << 0 << read << false << 0 << 2;
    QTest::newRow("read video") << 0 << -1 << 0 << read << false << 3 << 10;
    QTest::newRow("read sdi") << 0 << 0 << -1 << read << false << 9 << 9;
    QTest::newRow("read none") << 0 << 0 << 0 << read << false << 0 << 10;
    QTest::newRow("read rgb wins") << -1 << -1 << -1 << read << false << 0 << 2;
    QTest::newRow("program rgb sdi on") << -1 << 0 << 0 << prog << true << 0 << 2;
    QTest::newRow("program video") << 0 << -1 << 0 << prog << false << 3 << 9;
    QTest::newRow("program video sdi on") << 0 << -1 << 0 << prog << true << 3 << 10;
    QTest::newRow("program sdi as none") << 0 << 0 << -1 << prog << false << 0 << 9;
    QTest::newRow("program none sdi on") << 0 << 0 << 0 << prog << true << 0 << 10;
    QTest::newRow("listing rgb") << -1 << 0 << 0 << list << false << 0 << 2;
    QTest::newRow("listing video") << 0 << -1 << 0 << list << false << 3 << 10;
    QTest::newRow("listing sdi") << 0 << 0 << -1 << list << false << 9 << 9;
    QTest::newRow("listing none") << 0 << 0 << 0 << list << false << 0 << 10;
}

void TestDataTypes::channelRanges() {
    QFETCH(int, rgb);
    QFETCH(int, video);
    QFETCH(int, sdi);
    QFETCH(int, use);
    QFETCH(bool, showSdi);
    QFETCH(int, first);
    QFETCH(int, last);
    DataTypeRecord r;
    // Only the three input words vary between rows; PerInput is set in every case.
    r.PerInput = -1;
    r.RgbInputs = int16_t(rgb);
    r.VideoInputs = int16_t(video);
    r.SdiInput = int16_t(sdi);
    QCOMPARE(perInputChannels(r, ChannelUse(use), showSdi), (ChannelRange{first, last}));
}

void TestDataTypes::names_data() {
    QTest::addColumn<int>("dt");
    QTest::addColumn<QString>("name");
    // Names run up to 248; from 249 to the end of the table, and below 128, the name is empty.
    QTest::newRow("first") << 128 << "Sharpness";
    QTest::newRow("debug") << 167 << "Debug";
    QTest::newRow("scaler type") << 196 << "Brightness";
    QTest::newRow("ip") << 230 << "Ip address 2";
    QTest::newRow("sdi") << 240 << "SDI Video Standard";
    QTest::newRow("reserved") << 243 << "Reserved";
    QTest::newRow("last named") << 248 << "Reserved";
    QTest::newRow("rgb lock") << 247 << "RGB Lock";
    QTest::newRow("unnamed") << 249 << "";
    QTest::newRow("table end") << 256 << "";
    QTest::newRow("below") << 127 << "";
}

void TestDataTypes::names() {
    QFETCH(int, dt);
    QFETCH(QString, name);
    QCOMPARE(dataTypeName(dt), name);
}

void TestDataTypes::recordLayout() {
    DataTypeRecord r;
    // Every field gets a distinct value, so a swapped or shifted field shows up as a byte
    // mismatch.
    r.PerInput = -1;
    r.Signed8 = 2;
    r.Signed24 = 3;
    r.ReadOnly = 4;
    r.RgbInputs = 5;
    r.VideoInputs = 6;
    r.SdiInput = 7;
    r.SpareRange = 8;
    r.GroupFlag = 9;
    r.Reserved9 = 10;
    r.Value[0] = 0x01020304;
    r.Value[1] = -2;
    r.Value[10] = 16777215;
    r.Reserved32 = 0x1122;
    r.Recordable = -1;
    r.NotBulk = -1;
    r.Reserved37 = 0x7fff;
    const QByteArray expected = QByteArray::fromHex(
        "ffff0200030004000500060007000800"                                 // PerInput .. SpareRange
        "09000a00"                                                         // GroupFlag, Reserved9
        "04030201feffffff"                                                 // Value(0), Value(1)
        "0000000000000000000000000000000000000000000000000000000000000000" // Value(2..9)
        "ffffff00"                                                         // Value(10)
        "22110000ffff0000ffffff7f"); // Reserved32 .. Reserved37
    // Guards the fixed record size before comparing contents.
    QCOMPARE(expected.size(), 76);
    QCOMPARE(r.toBytes(), expected);

    DataTypeRecord back;
    // A buffer of the full length is accepted and must rebuild an equal record.
    QVERIFY(DataTypeRecord::fromBytes(expected, back));
    QCOMPARE(back, r);
    DataTypeRecord untouched;
    // One byte short is refused, and the target is left equal to a default-constructed record.
    QVERIFY(!DataTypeRecord::fromBytes(expected.left(75), untouched));
    QCOMPARE(untouched, DataTypeRecord());
}

QTEST_GUILESS_MAIN(TestDataTypes)
#include "tst_data_types.moc"
