// Presets against the simulator: the frames that programming and reading put on the line, the
// scaler's refusals and damaged answers, an abort, and a round trip through the scaler.
#include "brief_deadlines.h"
#include "presets.h"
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
    s.sim.setHandler('F', [&s, frame, answer, done](const QByteArray& in) {
        q5sim::ScalerSim::Handled h;
        const qsizetype cr = in.indexOf('\r');
        if (cr < 0)
            return h;
        h.consumed = cr + 1;
        const QByteArray f = in.left(cr + 1);
        h.answer = s.sim.parameterAnswer(f);
        if (f == frame && !*done) {
            *done = true;
            h.answer = answer;
        }
        return h;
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
    void abortKeepsTheRest();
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
    s.prompter.setDefaultAnswer(PromptAnswer::Yes);
    s.sim.presets().setEntries(0, {{140, 4}});
    s.sim.presets().setCountOverride(0xFFFFFF);
    User_ReadPresets(s.ctx, nullptr);
    QCOMPARE(reports(s), 1);
    for (const PresetRecord& r : s.ctx.state.PresetArray)
        QCOMPARE(int(r.Count), 101);
    QCOMPARE(int(s.ctx.state.PresetArray[0].DataType[0]), 140);
    QCOMPARE(countStarting(s.sim.commands(), "F8001F3"), 101);
    QVERIFY(!s.terminator.requested());
}

void TestPresetsScaler::abortKeepsTheRest() {
    SimLink s;
    QVERIFY(s.open(Transport::Tcp));
    s.sim.presets().setEntries(0, {{140, 4}, {141, 5}, {142, 6}});
    s.ctx.state.PresetArray[0] = preset({{199, 9}});
    s.ctx.state.PresetArray[1] = preset({{198, 8}});
    s.ctx.state.AbortRequested = true;
    int shown = 0;
    User_ReadPresets(s.ctx, nullptr, [&] { ++shown; });
    QCOMPARE(s.sim.commands(), (QList<QByteArray>{"F8000F474\r"}));
    QCOMPARE(int(s.ctx.state.PresetArray[0].Count), 3);
    QCOMPARE(int(s.ctx.state.PresetArray[0].DataType[0]), 199);
    QCOMPARE(int(s.ctx.state.PresetArray[1].Count), 1);
    QCOMPARE(shown, 1);
}

QTEST_GUILESS_MAIN(TestPresetsScaler)
#include "tst_presets_scaler.moc"
