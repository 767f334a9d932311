// Presets against the simulator: the frames that programming and reading put on the line, the
// scaler's refusals and damaged answers, reads stopped part-way, and a round trip through the
// scaler.
#include "brief_deadlines.h"
#include "bulk_transfer.h"
#include "data_types.h"
#include "presets.h"
#include "sim_frames.h"
#include "sim_link.h"
#include "test_records.h"

#include <QTest>

Q_DECLARE_METATYPE(Transport)

namespace {

using Entries = QList<q5sim::SimPresets::Entry>;

// Frames answered in place of the simulator: the first time `frame` comes, `answer` goes back
// (the simulator still sees the frame, so its place in the entry list moves on).
void replaceAnswer(SimLink& s, const QByteArray& frame, const QByteArray& answer) {
    auto done = std::make_shared<bool>(false);
    answerFrames(s.sim, [&s, frame, answer, done](const QByteArray& f) {
        const QByteArray own = s.sim.parameterAnswer(f);
        if (f != frame || *done)
            return own;
        *done = true;
        return answer;
    });
}

int countStarting(const QList<QByteArray>& frames, const QByteArray& head) {
    int n = 0;
    for (const QByteArray& f : frames)
        n += f.startsWith(head);
    return n;
}

int reports(const SimLink& s) {
    int n = 0;
    for (const PromptRequest& r : s.prompter.asked())
        n += r.title == QStringLiteral("Application problem");
    return n;
}

} // namespace

class TestPresetsScaler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void programmingFrames();
    void refusedStartWriteSkipsOnlyThatPreset();
    void roundTrip_data();
    void roundTrip();
    void unusableCountEmptiesPreset();
    void largeTypeNumberKeepsEntry();
    void countBeyond101IsClampedAndReportedOnce();
    void stoppedReadKeepsThePresets_data();
    void stoppedReadKeepsThePresets();
    void scalerSilentPartWayStopsOnce_data();
    void scalerSilentPartWayStopsOnce();
    void readProgramReadWithAnOddScaler_data();
    void readProgramReadWithAnOddScaler();
};

void TestPresetsScaler::programmingFrames() {
    SimLink s;
    QVERIFY(s.open(Transport::Tcp));
    s.ctx.state.PresetArray[2] = preset({{130, 1}, {0, 0}, {128, 5}, {185, 40}});
    User_ProgramPresets(s.ctx, nullptr);
    // Every preset gets its start write; preset 2's entries go last first, 0 and 128 left out.
    QCOMPARE(s.sim.commands(), (QList<QByteArray>{
                                   "F0000F1000001F2\r",
                                   "F0001F1000001F3\r",
                                   "F0002F1000001F4\r",
                                   "F0002F30000B9AE\r",
                                   "F0002F20000281C\r",
                                   "F0002F300008277\r",
                                   "F0002F2000001F5\r",
                                   "F0003F1000001F5\r",
                                   "F0004F1000001F6\r",
                               }));
    QCOMPARE(s.sim.presets().entries(2), (Entries{{130, 1}, {185, 40}}));
    QCOMPARE(reports(s), 0);
}

void TestPresetsScaler::refusedStartWriteSkipsOnlyThatPreset() {
    SimLink s;
    QVERIFY(s.open(Transport::Tcp));
    s.prompter.setDefaultAnswer(PromptAnswer::Ok);
    for (int p = 0; p < 5; ++p)
        s.ctx.state.PresetArray[std::size_t(p)] = preset({{150 + p, p}});
    replaceAnswer(s, "F0001F1000001F3\r", q5sim::ScalerSim::answerLine("0000F1", 0));
    // The refused write (preset 1's start) is waited out briefly; the acknowledged ones get
    // patient deadlines.
    const BriefDeadlines deadlines(s.ctx.link, {4}, &LinkTimings::answerMs, 100);
    User_ProgramPresets(s.ctx, nullptr);
    // The refusal is no acknowledgement: reported once, as every unacknowledged write is.
    QCOMPARE(reports(s), 1);
    QCOMPARE(s.sim.commands().size(), 5 + 4 * 2);
    QCOMPARE(s.sim.presets().entries(0), (Entries{{150, 0}}));
    QVERIFY(s.sim.presets().entries(1).isEmpty());
    QCOMPARE(s.sim.presets().entries(4), (Entries{{154, 4}}));
}

void TestPresetsScaler::roundTrip_data() {
    QTest::addColumn<Transport>("transport");
    QTest::newRow("tcp") << Transport::Tcp;
    QTest::newRow("pty") << Transport::Pty;
}

void TestPresetsScaler::roundTrip() {
    QFETCH(Transport, transport);
    SimLink s;
    QVERIFY(s.open(transport));
    PresetArrayType p{};
    p[0] = preset({{130, 1}, {134, 250}, {129, 0}});
    p[2] = preset({{185, 40}});
    for (int k = 0; k < 101; ++k) {
        p[3].DataType[std::size_t(k)] = int16_t(129 + k % 120);
        p[3].Value[std::size_t(k)] = k * 997;
    }
    p[3].Count = 101;
    s.ctx.state.PresetArray = p;
    User_ProgramPresets(s.ctx, nullptr);
    s.ctx.state.PresetArray = PresetArrayType{};
    int shown = 0;
    User_ReadPresets(s.ctx, nullptr, [&] { ++shown; });
    QCOMPARE(shown, 1);
    QVERIFY(s.ctx.state.PresetArray == p);
    QCOMPARE(reports(s), 0);
}

void TestPresetsScaler::unusableCountEmptiesPreset() {
    SimLink s;
    QVERIFY(s.open(Transport::Tcp));
    QList<q5sim::SimPresets::Entry> seven;
    for (int k = 0; k < 7; ++k)
        seven.append({140 + k, k});
    s.sim.presets().setEntries(2, seven);
    s.sim.presets().setEntries(3, {{150, 1}, {151, 2}});
    s.ctx.state.PresetArray[3] = preset({{199, 9}});
    replaceAnswer(s, "F8003F477\r", q5sim::ScalerSim::answerLine("0000F4", 0));
    User_ReadPresets(s.ctx, nullptr);
    QCOMPARE(int(s.ctx.state.PresetArray[2].Count), 7);
    QCOMPARE(int(s.ctx.state.PresetArray[3].Count), 0);
    for (const QByteArray& c : s.sim.commands())
        QVERIFY2(!c.startsWith("F8003F3") && !c.startsWith("F8003F2"), c.constData());
}

void TestPresetsScaler::largeTypeNumberKeepsEntry() {
    SimLink s;
    QVERIFY(s.open(Transport::Tcp));
    s.sim.presets().setEntries(2, {{140, 4}, {141, 5}});
    s.ctx.state.PresetArray[2] = preset({{199, 9}, {198, 8}});
    replaceAnswer(s, "F8002F375\r", q5sim::ScalerSim::answerLine("8002F3", 0x011170));
    User_ReadPresets(s.ctx, nullptr);
    const PresetRecord& r = s.ctx.state.PresetArray[2];
    QCOMPARE(int(r.Count), 2);
    QCOMPARE(int(r.DataType[0]), 199);
    QCOMPARE(r.Value[0], 9);
    QCOMPARE(int(r.DataType[1]), 141);
    QCOMPARE(r.Value[1], 5);
    // Preset 2: count, type (70000: no value read), type, value.
    QCOMPARE(countStarting(s.sim.commands(), "F8002"), 4);
}

void TestPresetsScaler::countBeyond101IsClampedAndReportedOnce() {
    SimLink s;
    QVERIFY(s.open(Transport::Tcp));
    s.sim.presets().setEntries(0, {{140, 4}});
    s.sim.presets().setCountOverride(0xFFFFFF);
    User_ReadPresets(s.ctx, nullptr);
    // One line in the log for the read, no box.
    QCOMPARE(reports(s), 0);
    QCOMPARE(s.log().count("Data type 244, channel 0: the value 16777215 is refused: a preset "
                           "holds at most 101 entries; 101 are read"),
             1);
    QCOMPARE(s.log().count("Data type 244"), 1);
    for (const PresetRecord& r : s.ctx.state.PresetArray)
        QCOMPARE(int(r.Count), 101);
    QCOMPARE(int(s.ctx.state.PresetArray[0].DataType[0]), 140);
    QCOMPARE(countStarting(s.sim.commands(), "F8001F3"), 101);
    QVERIFY(!s.terminator.requested());
}

void TestPresetsScaler::stoppedReadKeepsThePresets_data() {
    // The scaler holds presets of 3, 3 and 1 entries, so the read sends: 0 the count of preset 0,
    // 1..6 its entries (type, value, ...), 7 the count of preset 1, 8..13 its entries, 14 the
    // count of preset 2, 15..16 its entry, 17..18 the counts of presets 3 and 4. `fault` strikes
    // frame `at`: "abort" presses Abort as it goes out, "silent" leaves it unanswered. `boxes`: the
    // reports shown.
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("frames"); // sent: a missing answer does not end the read
    QTest::newRow("abort before the first entry") << 0 << "abort" << 0 << 1;
    QTest::newRow("abort amid preset 1's entries") << 10 << "abort" << 0 << 12;
    QTest::newRow("preset 2's count unanswered") << 14 << "silent" << 1 << 17;
    QTest::newRow("an entry's value unanswered") << 4 << "silent" << 1 << 19;
}

// A read that does not come to its end with every exchange answered replaces no preset: all five
// stay as they were.
void TestPresetsScaler::stoppedReadKeepsThePresets() {
    QFETCH(int, at);
    QFETCH(QString, fault);
    QFETCH(int, boxes);
    QFETCH(int, frames);
    SimLink s;
    QVERIFY(s.open(Transport::Tcp));
    s.sim.presets().setEntries(0, {{140, 4}, {141, 5}, {142, 6}});
    s.sim.presets().setEntries(1, {{150, 1}, {151, 2}, {152, 3}});
    s.sim.presets().setEntries(2, {{160, 7}});
    const auto held = [] {
        PresetArrayType p{};
        p[0] = preset({{199, 9}});
        p[1] = preset({{198, 8}});
        p[2] = preset({{197, 7}, {196, 6}});
        p[4] = preset({{195, 5}});
        return p;
    };
    s.ctx.state.PresetArray = held();
    s.prompter.setDefaultAnswer(PromptAnswer::Yes);
    auto seen = std::make_shared<int>(0);
    answerFrames(s.sim, [&s, at, fault, seen](const QByteArray& frame) {
        const QByteArray answer = s.sim.parameterAnswer(frame);
        if ((*seen)++ != at)
            return answer;
        if (fault == QStringLiteral("abort")) {
            s.ctx.state.AbortRequested = true;
            return answer;
        }
        return QByteArray();
    });
    // A short deadline for the unanswered read only (frame `at` is exchange at + 1).
    const BriefDeadlines deadlines(
        s.ctx.link, fault == QStringLiteral("silent") ? std::set{at + 1} : std::set<int>{},
        &LinkTimings::answerMs, 100);
    int shown = 0;
    QVERIFY(!User_ReadPresets(s.ctx, nullptr, [&] { ++shown; }));
    const PresetArrayType& p = s.ctx.state.PresetArray;
    QCOMPARE(int(p[0].Count), 1);
    QCOMPARE(int(p[0].DataType[0]), 199);
    QCOMPARE(p[0].Value[0], 9);
    QCOMPARE(int(p[2].Count), 2);
    QCOMPARE(int(p[2].DataType[1]), 196);
    QVERIFY(p == held());
    QCOMPARE(shown, 1);
    QCOMPARE(reports(s), boxes);
    QCOMPARE(s.sim.commands().size(), frames);
}

// The scaler stops answering part-way: the third exchange left unanswered in a row stops the
// presets there, with one box naming the first of them and the last, and the scaler off-line.
// A preset's entries share their data type and channel: the last may be the same place "again".
void TestPresetsScaler::scalerSilentPartWayStopsOnce_data() {
    QTest::addColumn<bool>("program");
    QTest::addColumn<int>("after"); // exchanges answered before the silence
    QTest::addColumn<QByteArray>("firstUnanswered");
    QTest::addColumn<QByteArray>("lastSent");
    QTest::addColumn<QString>("stoppedAt"); // the box's line that says where the answers stopped
    // Answered: the starts of presets 0, 1 and 2, and the type (185) of preset 2's last entry.
    // Unanswered: that entry's value (40), then the entry before it, its type (134) and its value
    // (250).
    QTest::newRow("programming")
        << true << 4 << QByteArray("F0002F20000281C\r") << QByteArray("F0002F20000FAEE\r")
        << "Programming presets: the first exchange without a usable answer was data type 242, "
           "channel 2; the last exchange sent was data type 242, channel 2 again, and nothing more "
           "of the transfer was sent.";
    // Answered: preset 0's count (2) and its first type (140). Unanswered: its first value, then
    // preset 0's second type and preset 1's count.
    QTest::newRow("reading") << false << 2 << QByteArray("F8000F272\r") << QByteArray("F8001F475\r")
                             << "Reading presets: the first exchange without a usable answer was "
                                "data type 242, channel 0; the last exchange sent was data type "
                                "244, channel 1, and nothing more of the transfer was sent.";
}

void TestPresetsScaler::scalerSilentPartWayStopsOnce() {
    QFETCH(bool, program);
    QFETCH(int, after);
    QFETCH(QByteArray, firstUnanswered);
    QFETCH(QByteArray, lastSent);
    QFETCH(QString, stoppedAt);
    SimLink s;
    QVERIFY(s.open(Transport::Tcp));
    s.ctx.state.PresetArray[2] = preset({{130, 1}, {134, 250}, {185, 40}});
    s.sim.presets().setEntries(0, {{140, 4}, {141, 5}});
    s.silentFrom(after);
    s.prompter.answer(PromptAnswer::Ok); // the one box
    if (program)
        User_ProgramPresets(s.ctx, nullptr);
    else
        User_ReadPresets(s.ctx, nullptr);
    QCOMPARE(s.sim.commands().size(), after + 3);
    QCOMPARE(s.sim.commands()[after], firstUnanswered);
    QCOMPARE(s.sim.commands().last(), lastSent);
    QCOMPARE(s.prompter.asked().size(), size_t(1));
    QCOMPARE(s.prompter.asked()[0].title, QStringLiteral("Communications"));
    QCOMPARE(s.prompter.asked()[0].text.section(QStringLiteral("\r\n"), 2, 2), stoppedAt);
    QVERIFY(s.ctx.link.wasLost());
    QVERIFY(!s.ctx.state.ScalerOnline);
}

// A scaler that puts stray bytes before every answer, or acknowledges a write with a line longer
// than a write (so that it falls behind, and the rests of its lines still arrive when the next
// transfer starts), whose rest begins "F0000": a Read of every setting and the presets, a Program
// of them all, and, with the link closed and opened again, a Read right after it. No box, the
// scaler holds what it held, and the second Read reads what the first did.
void TestPresetsScaler::readProgramReadWithAnOddScaler_data() {
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<bool>("junk");
    QTest::addColumn<bool>("bare");
    QTest::addColumn<int>("ackLength"); // 0: the whole 16-character line of the write
    for (Transport t : {Transport::Tcp, Transport::Pty}) {
        const char* name = t == Transport::Tcp ? "tcp" : "pty at 57600 baud";
        QTest::addRow("%s, stray bytes before every answer, bare acknowledgements", name)
            << t << true << true << 0;
        QTest::addRow("%s, stray bytes before every answer, 17-character acknowledgements", name)
            << t << true << false << 17;
        QTest::addRow("%s, 17-character acknowledgement lines", name) << t << false << false << 17;
        QTest::addRow("%s, 16-character acknowledgement lines", name) << t << false << false << 16;
    }
}

void TestPresetsScaler::readProgramReadWithAnOddScaler() {
    QFETCH(Transport, transport);
    QFETCH(bool, junk);
    QFETCH(bool, bare);
    QFETCH(int, ackLength);
    SimLink s;
    s.sim.setBaud(transport == Transport::Pty ? 57600 : 0);
    s.sim.setBareAcks(bare);
    s.sim.setAckLength(ackLength);
    if (junk) {
        s.sim.setJunk(QByteArray("\x00\xA5\x23", 3));
        s.sim.setFault(q5sim::Fault::Junk);
    }
    // Every value says where it came from, (data type << 8) | channel; data type 170 holds
    // function numbers.
    for (int dt = 128; dt <= 255; ++dt)
        for (int ch = 0; ch <= 10; ++ch)
            s.sim.setValue(dt, ch, dt == 170 ? 20 + ch : (dt << 8) | ch);
    const Entries p1{{140, 4}, {141, 5}, {142, 6}};
    const Entries p2{{150, 1}, {151, 2}, {152, 3}, {153, 0x123456}};
    const Entries p4{{160, 1}, {161, 2}, {162, 3}, {163, 4}, {164, 5}, {165, 6}};
    s.sim.presets().setEntries(1, p1);
    s.sim.presets().setEntries(2, p2);
    s.sim.presets().setEntries(4, p4);
    const auto simValues = [&s] {
        std::vector<int> values;
        for (int dt = 128; dt <= 256; ++dt)
            for (int ch = 0; ch <= 10; ++ch)
                values.push_back(s.sim.value(dt, ch));
        return values;
    };
    std::vector<int> held = simValues();
    QVERIFY(s.open(transport));
    DataTypes_SetupArray(s.ctx);
    AppState& st = s.ctx.state;
    // 7 wherever a read does not reach.
    for (DataTypeRecord& r : st.DataTypeTable)
        r.Value.fill(7);

    QVERIFY(User_ReadSettings(s.ctx, nullptr));
    QVERIFY(User_ReadPresets(s.ctx, nullptr));
    QCOMPARE(st.dt(128).Value[4], 32772);
    QCOMPARE(st.dt(187).Value[3], 47875);
    QCOMPARE(st.dt(240).Value[9], 61449);
    QCOMPARE(int(st.PresetArray[2].Count), 4);
    QCOMPARE(st.PresetArray[2].Value[3], 0x123456);
    const DataTypeTableArray read = st.DataTypeTable;
    const PresetArrayType presets = st.PresetArray;

    QVERIFY(scaler_program(s.ctx, nullptr));
    User_ProgramPresets(s.ctx, nullptr);
    s.ctx.link.CloseLink();
    QVERIFY(s.open(transport));
    for (DataTypeRecord& r : st.DataTypeTable)
        r.Value.fill(7);
    st.PresetArray = PresetArrayType{};
    QVERIFY(User_ReadSettings(s.ctx, nullptr));
    QVERIFY(User_ReadPresets(s.ctx, nullptr));

    QVERIFY(s.prompter.asked().empty());
    QCOMPARE(s.log(), QString());
    for (std::size_t k = 0; k < read.size(); ++k)
        QVERIFY2(st.DataTypeTable[k].Value == read[k].Value, qPrintable(QString::number(k + 128)));
    QVERIFY(st.PresetArray == presets);
    QCOMPARE(s.sim.presets().entries(0), Entries{});
    QCOMPARE(s.sim.presets().entries(1), p1);
    QCOMPARE(s.sim.presets().entries(2), p2);
    QCOMPARE(s.sim.presets().entries(4), p4);
    // The scaler holds what it held, but the SDI standard (240) on the channels a Read leaves
    // out (all but 9) and a Program writes: the panel's own 7 there.
    for (std::size_t ch = 0; ch <= 8; ++ch)
        held[(240 - 128) * 11 + ch] = 7;
    QVERIFY(simValues() == held);
}

QTEST_GUILESS_MAIN(TestPresetsScaler)
#include "tst_presets_scaler.moc"
