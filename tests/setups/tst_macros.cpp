// Macros: the macro file (writer text, what the reader takes and refuses), the transport's state
// machine, and playback timing on a clock of the test's own against the simulator.
#include "fails_fast.h"
#include "loss_box.h"
#include "macro_file.h"
#include "macro_transport.h"
#include "parameter_protocol.h"
#include "picture_file.h"
#include "sim_link.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

// These are the three header lines that macroFileBytes writes and that readMacroFile checks;
// versionLine varies the second of them.
const QByteArray kHead = "OMBRA2 Macro definition file\r\nVersion 1.0\r\n"
                         "Format ADJUSTMENT,CHANNEL,VALUE,READ/WRITE\r\n";

// "dt,ch,v,cmd" per record, joined by ";".
QString describe(const std::vector<MacroRecord>& records) {
    QStringList out;
    for (const MacroRecord& r : records)
        out << QStringLiteral("%1,%2,%3,%4").arg(r.DataType).arg(r.Channel).arg(r.Value).arg(r.Cmd);
    // An empty vector gives an empty string.
    return out.join(u';');
}

// The enumerators are Play 0, Pause 1, Stop 2, Record 3, and transportTable passes them as int
// columns in that order.
enum Button { Play, Pause, Stop, Record };

// The window as the transport sees it, with a clock that moves only when the transport waits.
struct FakeHost : MacroHost {
    // The clock in milliseconds starts at 0 and moves only inside processEvents, so the times the
    // tests expect are exact sums, not measurements.
    qint64 now = 0;
    int rateValue = 10;
    bool loopValue = false;
    // This counts every processEvents call and is handed to onEvents, which lets a test act on a
    // loop that never waits.
    int eventCalls = 0;
    // Counts wake calls; lossEndsAWaitAtOnce expects exactly one.
    int wakes = 0;
    // Mirrors the transport button that shows as pressed; it starts at Stop, and selectStop relies
    // on it to end a stop chain.
    Button selected = Stop;
    MacroTransport* transport = nullptr;
    QStringList calls;
    // Something the operator does at a time on the clock.
    std::vector<std::pair<qint64, std::function<void()>>> actions;
    std::function<void(int)> onEvents;

    qint64 nowMs() override { return now; }
    // Picks the earliest action due within maxWaitMs of now. If none is due, the whole wait
    // passes. Otherwise the clock jumps to that action's time and only that one action runs,
    // cutting the wait short so the transport must look at its state again. Example: now 0, wait
    // 1000, an action at 500 leaves now at 500 after running it.
    void processEvents(int maxWaitMs) override {
        ++eventCalls;
        if (onEvents)
            onEvents(eventCalls);
        auto next = actions.end();
        // The strict < keeps the first-pushed of equal times, so actions due at the same moment
        // run in the order they were pushed.
        for (auto it = actions.begin(); it != actions.end(); ++it)
            if (it->first <= now + maxWaitMs && (next == actions.end() || it->first < next->first))
                next = it;
        if (next == actions.end()) {
            now += maxWaitMs;
            return;
        }
        // qMax keeps the clock from going back when an action was due earlier than now.
        now = qMax(now, next->first);
        const auto action = next->second;
        // The action is erased before it is called, so a nested processEvents started by the
        // action, such as one from a Play press, cannot run it again.
        actions.erase(next);
        action();
    }
    void wake() override { ++wakes; }
    int rate() override { return rateValue; }
    void setRate(int tenths) override {
        rateValue = tenths;
        calls << QStringLiteral("rate %1").arg(tenths);
    }
    bool loop() override { return loopValue; }
    void macroState(MacroDisplay shown) override {
        // The array is indexed by MacroDisplay's integer value, so its order has to follow that
        // enum; these names are the strings the tests compare.
        static const char* const names[] = {"recording", "playing", "paused", "stopped"};
        calls << QStringLiteral("state %1").arg(QLatin1String(names[int(shown)]));
        // A Stopped display also selects Stop, which sends a Stop click unless Stop is already
        // selected.
        if (shown == MacroDisplay::Stopped)
            selectStop();
    }
    // This guard ends the chain of selectStop, cmd_macro_stop_Click, macroState(Stopped) and
    // selectStop again once Stop is selected.
    void selectStop() override {
        if (selected == Stop)
            return;
        selected = Stop;
        transport->cmd_macro_stop_Click();
    }
    void enableMenus(bool enabled) override { calls << (enabled ? "menus on" : "menus off"); }
    void setControls() override { calls << QStringLiteral("controls"); }
    void buttonRefresh() override {}
    void statusTimer(bool on) override { calls << (on ? "timer on" : "timer off"); }

    // selected is set before the click, so callbacks made during the click see the button just
    // pressed.
    void press(Button b) {
        selected = b;
        switch (b) {
        case Play:
            transport->cmd_macroplay_Click();
            break;
        case Pause:
            transport->cmd_macro_pause_Click();
            break;
        case Stop:
            transport->cmd_macro_stop_Click();
            break;
        case Record:
            transport->cmd_macrorecord_Click();
            break;
        }
    }
};

struct Rig {
    SimLink s;
    FakeHost host;
    // s and host are declared first, so both are constructed before transport, which is given
    // their references.
    MacroTransport transport{s.ctx, host};
    QTemporaryDir& dir = s.dir;
    // Each write as it reached the scaler, with the time on the clock.
    QList<std::pair<qint64, QByteArray>> sent;

    Rig() {
        host.transport = &transport;
        // Each arrival is stamped with host.now, the fake clock, not wall time.
        QObject::connect(&s.sim, &q5sim::ScalerSim::commandReceived, [this](const QByteArray& c) {
            sent.append({host.now, c});
        });
    }
    QString file(const QByteArray& body, const QByteArray& head = kHead) {
        // Files are named m1.q5m, m2.q5m and so on in call order, and the refusal texts name them
        // that way.
        const QString path = dir.filePath(QStringLiteral("m%1.q5m").arg(++m_files));
        QFile f(path);
        // If the file cannot be opened, the path is still returned with nothing written.
        if (f.open(QIODevice::WriteOnly))
            f.write(head + body);
        return path;
    }
    // Presses Play with `body` chosen in the open dialog.
    void play(const QByteArray& body) {
        s.prompter.answerOpenFile(file(body));
        host.press(Play);
    }
    QList<qint64> sendTimes() const {
        QList<qint64> t;
        for (const auto& p : sent)
            t << p.first;
        return t;
    }
    // The class body can use m_files in file() before this declaration.
    int m_files = 0;
};

} // namespace

class TestMacros : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writerText();
    void reader_data();
    void reader();
    void versionLine_data();
    void versionLine();
    void overlongFileKeepsWhatItRead();
    void transportTable_data();
    void transportTable();
    void recordStopSavePlay();
    void recordWithNothingWrittenAsksNothing();
    void cancelledOrRefusedPlayStartsNothing();
    void fileThatIsNotAMacroFilePlaysNothing_data();
    void fileThatIsNotAMacroFilePlaysNothing();
    void playbackTiming_data();
    void playbackTiming();
    void stopDuringDelayEndsAfterIt();
    void pauseStepHoldsUntilPlay();
    void loweredRateEndsTheWait();
    void loopRepeatsUntilUnticked();
    void loopOfEmptyRecordsCanBeUnticked();
    void lostScalerEndsPlaybackOnce_data();
    void lostScalerEndsPlaybackOnce();
    void lossEndsAWaitAtOnce_data();
    void lossEndsAWaitAtOnce();
    void endOfTheProgramEndsPlayback_data();
    void endOfTheProgramEndsPlayback();
};

void TestMacros::writerText() {
    // The braces list the record's members in declaration order, and the file writes them as last,
    // second, third, first: {0,3,-5,135} becomes 135,3,-5,0. The default records become the two
    // 0,0,0,0 lines.
    const std::vector<MacroRecord> b{{}, {}, {0, 0, 1, 203}, {0, 3, -5, 135}, {255, 0, 25, 2}};
    QCOMPARE(macroFileBytes(b), kHead + "0,0,0,0\r\n0,0,0,0\r\n203,0,1,0\r\n135,3,-5,0\r\n"
                                        "2,0,25,255\r\n");
}

void TestMacros::reader_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("records");
    QTest::addColumn<int>("problems");
    QTest::addColumn<int>("limitMessages");

    // In every row the reader adds one empty record after the lines it read, so three lines give
    // four records.
    QTest::newRow("a recording") << QByteArray("0,0,0,0\r\n0,0,0,0\r\n203,0,1,0\r\n")
                                 << "0,0,0,0;0,0,0,0;203,0,1,0;0,0,0,0" << 0 << 0;
    // Keywords match in any case: PAUSE becomes data type 1, DELAY 2 and RATE 3, each with channel
    // 0 and command 255, with the seconds in tenths (2 becomes 20, 2.5 becomes 25).
    QTest::newRow("steps in any case")
        << QByteArray("Pause\r\ndelay, 2\r\nRATE,2.5\r\n130,255,-3,0\r\n140,10,0,128\r\n")
        << "1,0,0,255;2,0,20,255;3,0,25,255;130,255,-3,0;140,10,0,128;0,0,0,0" << 0 << 0;
    // DELAY 700 is held to 6000 tenths, RATE 61 to 600 and the value 9000 of data type 2 to 6000,
    // one limit message each; RATE -2 passes as -20 with no message.
    QTest::newRow("limits") << QByteArray("DELAY,700\r\nRATE,61\r\n2,0,9000,255\r\nRATE,-2\r\n")
                            << "2,0,6000,255;3,0,600,255;2,0,6000,255;3,0,-20,255;0,0,0,0" << 0
                            << 3;
    // Each of the nine refused lines counts one problem and is dropped; only the last line
    // survives.
    QTest::newRow("commands no frame can carry")
        << QByteArray("0,0,5,0\r\n130,11,1,0\r\n130,0,1,7\r\n256,0,1,0\r\n127,0,1,0\r\n"
                      "130,255,1,128\r\n130,0,16777216,0\r\n130,0,-8388609,0\r\n9,0,0,255\r\n"
                      "131,0,16777215,0\r\n")
        << "131,0,16777215,0;0,0,0,0" << 9 << 0;
    // Lines with too few or too many fields count one problem each, and the valid line among them
    // is read unchanged.
    QTest::newRow("damaged lines skipped, the next keep their fields")
        << QByteArray("130,0,1\r\n131,0,2,0\r\nPAUSE,3\r\nDELAY,1,2\r\n133,0,3,0,9\r\n")
        << "131,0,2,0;0,0,0,0" << 4 << 0;
    // A missing or non-numeric time is both a problem and a limit message, and it takes the upper
    // limit: 6000 for DELAY, 600 for RATE.
    QTest::newRow("seconds that are not a number: reported, the limit used")
        << QByteArray("DELAY\r\nDELAY,soon\r\nrate,x\r\n")
        << "2,0,6000,255;2,0,6000,255;3,0,600,255;0,0,0,0" << 3 << 3;
    // An unreadable field becomes 0 and counts one problem, while the other fields of that line
    // are kept.
    QTest::newRow("a field that is not a number: reported, 0, the others read")
        << QByteArray("132,x,1,0\r\n133,0,\"\",0\r\n134,0,5,y\r\n")
        << "132,0,1,0;133,0,0,0;134,0,5,0;0,0,0,0" << 3 << 0;
    // Rounding is half to even: 130.5 gives 130, 2.5 gives 2, 3.5 gives 4, and 1.4 gives 1.
    QTest::newRow("fractions taken to whole numbers, halves to even")
        << QByteArray("130.5,0,2.5,0\r\n131,1.4,3.5,0\r\n") << "130,0,2,0;131,1,4,0;0,0,0,0" << 0
        << 0;
    // Written as numbers, steps 3 and 1 with command 255 keep their channels 4 and 7, whereas the
    // keyword forms above get channel 0.
    QTest::newRow("a step written as numbers keeps its channel")
        << QByteArray("3,4,30,255\r\n1,7,0,255\r\n") << "3,4,30,255;1,7,0,255;0,0,0,0" << 0 << 0;
    // The bounds of the record's fields are numbers they hold: such a line is taken, or skipped
    // as no command, as its numbers say.
    QTest::newRow("the bounds of the record's fields")
        << QByteArray("3,-32768,-2147483648,255\r\n1,32767,2147483647,255\r\n"
                      "2147483647,0,1,0\r\n130,0,1,-2147483648\r\n")
        << "3,-32768,-2147483648,255;1,32767,0,255;0,0,0,0" << 2 << 0;
    // Empty lines add nothing, and bare LF line ends are read like CRLF.
    QTest::newRow("blank lines and LF line ends")
        << QByteArray("\n\n130,0,1,0\n\n") << "130,0,1,0;0,0,0,0" << 0 << 0;
}

void TestMacros::reader() {
    QFETCH(QByteArray, body);
    QFETCH(QString, records);
    QFETCH(int, problems);
    QFETCH(int, limitMessages);
    // Every reader row puts kHead in front of its body, so the version always passes and only the
    // body varies.
    const MacroFileRead r = readMacroFile(kHead + body);
    QVERIFY(r.versionOk);
    QCOMPARE(describe(r.records), records);
    QCOMPARE(r.problems.count(), problems);
    QCOMPARE(int(r.limitMessages.size()), limitMessages);
}

void TestMacros::versionLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("1.0") << kHead << true;
    // The first and third lines here are arbitrary text and still pass, so only the second line
    // decides.
    QTest::newRow("11.0 contains 1.0") << QByteArray("x\r\nVersion 11.0\r\ny\r\n") << true;
    QTest::newRow("2.0") << QByteArray("x\r\nVersion 2.0\r\ny\r\n130,0,1,0\r\n") << false;
    QTest::newRow("one line") << QByteArray("OMBRA2 Macro definition file\r\n") << false;
    // Empty or single-line texts have no second line and fail.
    QTest::newRow("empty") << QByteArray() << false;
}

void TestMacros::versionLine() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QCOMPARE(readMacroFile(text).versionOk, ok);
}

// 32767 + 3 = 32770 lines give 32768 records, so reading stops at the cap, and the overflow counts
// as one problem. records[32766] holds the value 32766 % 1000 = 766, and the last record is the
// appended empty one.
void TestMacros::overlongFileKeepsWhatItRead() {
    QByteArray body;
    for (int i = 0; i < 32767 + 3; ++i)
        body += "130,0," + QByteArray::number(i % 1000) + ",0\r\n";
    const MacroFileRead r = readMacroFile(kHead + body);
    QCOMPARE(int(r.records.size()), 32768);
    QCOMPARE(r.records[32766].Value, 766);
    QCOMPARE(r.records[32767], MacroRecord{});
    QCOMPARE(r.problems.count(), 1);
}

// The state column is the transport's integer state, 0 to 4, read from the row names as idle,
// recording, playing, stop requested and paused.
void TestMacros::transportTable_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("after");
    QTest::addColumn<QStringList>("calls");

    // In idle, Pause leaves the state alone, and the only effect is the host's selected button
    // going back to Stop, which is checked below.
    QTest::newRow("idle: pause only selects stop") << 0 << int(Pause) << 0 << QStringList{};
    QTest::newRow("idle: stop") << 0 << int(Stop) << 0 << QStringList{};
    QTest::newRow("idle: record") << 0 << int(Record) << 1
                                  << QStringList{"menus off", "state recording", "controls"};
    QTest::newRow("recording: record") << 1 << int(Record) << 1 << QStringList{};
    QTest::newRow("playing: play") << 2 << int(Play) << 2 << QStringList{};
    QTest::newRow("playing: pause") << 2 << int(Pause) << 4 << QStringList{"state paused"};
    QTest::newRow("playing: stop") << 2 << int(Stop) << 3 << QStringList{};
    QTest::newRow("stop requested: pause selects stop") << 3 << int(Pause) << 3 << QStringList{};
    QTest::newRow("stop requested: play") << 3 << int(Play) << 3 << QStringList{};
    QTest::newRow("paused: play") << 4 << int(Play) << 2 << QStringList{"state playing"};
    QTest::newRow("paused: pause") << 4 << int(Pause) << 2 << QStringList{"state playing"};
    QTest::newRow("paused: stop does not end it") << 4 << int(Stop) << 4 << QStringList{};
}

void TestMacros::transportTable() {
    QFETCH(int, state);
    QFETCH(int, button);
    QFETCH(int, after);
    QFETCH(QStringList, calls);
    Rig r;
    r.s.ctx.state.MacroState = state;
    r.host.selected = Play;
    r.host.press(Button(button));
    QCOMPARE(r.s.ctx.state.MacroState, after);
    QCOMPARE(r.host.calls, calls);
    // selectStop found Pause selected, so it also sent a Stop click, which changes nothing in
    // these states.
    if (button == Pause && (state == 0 || state == 3))
        QCOMPARE(r.host.selected, Stop);
    if (button == Record && state == 0) {
        // Record from idle sets the count to 1 and starts the buffer with the two empty records
        // that the writer puts at the head of every recording.
        QCOMPARE(int(r.s.ctx.state.MacroCount), 1);
        QCOMPARE(describe(r.s.ctx.state.MacroBuffer), QStringLiteral("0,0,0,0;0,0,0,0"));
    }
    // No row prompts the operator.
    QVERIFY(r.s.prompter.asked().empty());
}

void TestMacros::recordStopSavePlay() {
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    r.host.press(Record);
    QByteArray reply;
    User_ProtocolTXRX(r.s.ctx, CMD_WRITE, 0, 1, 203, reply, false);
    // Only the write goes into the buffer, as the saved file below shows a single step.
    User_ProtocolTXRX(r.s.ctx, CMD_READ, 0, 0, 203, reply, false); // reads are not recorded
    const QString path = r.dir.filePath(QStringLiteral("rec"));
    // The answer is queued before Stop, because stopping a recording that holds a write asks for a
    // file name; the .q5m suffix is added to the name given.
    r.s.prompter.answerSaveFile(path);
    r.host.press(Stop);
    QCOMPARE(r.s.ctx.state.MacroState, int(MacroIdle));
    QCOMPARE(r.host.calls, (QStringList{"menus off", "state recording", "controls", "menus on",
                                        "state stopped", "controls"}));
    QCOMPARE(r.s.prompter.asked().at(0).title, QStringLiteral("Save Q5 Macro"));
    QFile f(path + QStringLiteral(".q5m"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), kHead + "0,0,0,0\r\n0,0,0,0\r\n203,0,1,0\r\n");

    r.s.sim.clearCommands();
    r.host.calls.clear();
    r.s.prompter.answerOpenFile(f.fileName());
    r.host.press(Play);
    QCOMPARE(r.s.prompter.asked().at(1).title, QStringLiteral("Open Macro File"));
    QCOMPARE(r.s.prompter.asked().at(1).defaultText, QStringLiteral("Q5 macro Files (*.q5m)"));
    // One frame reaches the simulator for the one recorded write; the two empty records send
    // nothing.
    QCOMPARE(r.s.sim.commands(), (QList<QByteArray>{"F0000CB000001CC\r"}));
    QCOMPARE(r.s.ctx.state.MacroState, int(MacroIdle));
    QCOMPARE(r.host.calls,
             (QStringList{"timer off", "state playing", "controls", "timer on", "state stopped"}));
    QCOMPARE(r.s.prompter.asked().size(), std::size_t(2));
}

void TestMacros::recordWithNothingWrittenAsksNothing() {
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    r.host.press(Record);
    r.host.press(Stop);
    QVERIFY(r.s.prompter.asked().empty());
    QCOMPARE(r.s.ctx.state.MacroState, int(MacroIdle));
}

void TestMacros::cancelledOrRefusedPlayStartsNothing() {
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    r.s.ctx.state.MacroBuffer = {{}, {0, 0, 1, 203}, {}};
    const std::vector<MacroRecord> before = r.s.ctx.state.MacroBuffer;
    // An empty answer is a cancelled open dialog: no box is shown and nothing plays.
    r.s.prompter.answerOpenFile(QString());
    r.host.press(Play);
    // The prompts so far are 0, a cancelled open; 1, this open; 2, the version box answered Ok.
    // The size-limit case then adds 3 and 4.
    r.s.prompter.answerOpenFile(r.file("130,0,1,0\r\n", "x\r\nVersion 2.0\r\ny\r\n"));
    r.s.prompter.answer(PromptAnswer::Ok);
    r.host.press(Play);
    QCOMPARE(r.s.prompter.asked().at(2).title, QStringLiteral("Macro file open"));
    QCOMPARE(r.s.prompter.asked().at(2).text,
             QStringLiteral("Version of macro file not recognised must be Version 1.0\r\nm1.q5m"));
    // A file larger than a macro file can be: one box naming it and why, no application problem.
    r.s.prompter.answerOpenFile(r.file(QByteArray(kMacroFileLimit, ' ')));
    r.s.prompter.answer(PromptAnswer::Ok);
    r.host.press(Play);
    QCOMPARE(r.s.prompter.asked().size(), size_t(5));
    QCOMPARE(r.s.prompter.asked().at(4).title, QStringLiteral("Macro file open"));
    QCOMPARE(r.s.prompter.asked().at(4).text,
             QStringLiteral("Macro File Not Loaded.\r\nm2.q5m: it is larger than 4194304 bytes."));
    QCOMPARE(r.s.ctx.errors.errorcount(), 0);
    QCOMPARE(r.s.ctx.state.MacroState, int(MacroIdle));
    // In every refused case the buffer stays as it was before Play.
    QVERIFY(r.s.ctx.state.MacroBuffer == before);
    QVERIFY(r.s.sim.commands().isEmpty());
    QVERIFY(r.host.calls.isEmpty());
}

void TestMacros::fileThatIsNotAMacroFilePlaysNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text"); // the box; empty when the file plays

    const QByteArray recording = kHead + "0,0,0,0\r\n0,0,0,0\r\n203,0,1,0\r\n";
    QByteArray withNul = recording;
    // A single NUL before the 203 line turns the otherwise playable recording into a refused file.
    withNul.insert(withNul.indexOf("203,"), '\0');
    QTest::newRow("a recording plays") << recording << QString();
    QTest::newRow("a NUL byte in a recording")
        << withNul << "Macro File Not Loaded.\r\nm1.q5m: it is not a text file.";
    QTest::newRow("a picture") << pngPictureBytes()
                               << "Macro File Not Loaded.\r\nm1.q5m: it is not a text file.";
    // A number its field of the record cannot hold refuses the file, naming the line and the
    // column, wherever it stands; nothing of the file is played, nothing stored in its place.
    QTest::newRow("channel 40000")
        << recording + "130,40000,1,0\r\n"
        << "Macro File Not Loaded.\r\nm1.q5m: line 7: the channel column holds 40000, which does "
           "not fit its 16-bit field.";
    QTest::newRow("channel -32769 of a step")
        << kHead + "2,-32769,30,255\r\n203,0,1,0\r\n"
        << "Macro File Not Loaded.\r\nm1.q5m: line 4: the channel column holds -32769, which "
           "does not fit its 16-bit field.";
    QTest::newRow("value 4294967296 of a step")
        << kHead + "3,0,4294967296,255\r\n"
        << "Macro File Not Loaded.\r\nm1.q5m: line 4: the value column holds 4294967296, which "
           "does not fit its 32-bit field.";
    QTest::newRow("data type 2147483648")
        << kHead + "203,0,1,0\r\n2147483648,0,1,0\r\n"
        << "Macro File Not Loaded.\r\nm1.q5m: line 5: the data type column holds 2147483648, "
           "which does not fit its 32-bit field.";
    QTest::newRow("command of twenty digits")
        << kHead + "203,0,1, 99999999999999999999\r\n"
        << "Macro File Not Loaded.\r\nm1.q5m: line 4: the command column holds "
           "99999999999999999999, which does not fit its 32-bit field.";
    // When every line is refused there is no step left, and the whole file is refused, unlike
    // reader, which still returns the empty record.
    QTest::newRow("a version 1.0 text none of whose lines is a step")
        << kHead + "lamp hours\r\n130,0,1\r\n9,9,9,9\r\n"
        << "Macro File Not Loaded.\r\nm1.q5m: none of its lines is a macro step.";
}

void TestMacros::fileThatIsNotAMacroFilePlaysNothing() {
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    // A rate of one tenth is at or under the 0.2 s that playbackTiming shows plays without a
    // pause, so the playable row sends at once.
    r.host.rateValue = 1;
    // This buffer differs from anything a played file loads, so an overwrite would show.
    r.s.ctx.state.MacroBuffer = {{}, {0, 0, 1, 130}, {}};
    const std::vector<MacroRecord> before = r.s.ctx.state.MacroBuffer;
    // With an empty head the content is the whole file, so rows bring their own header or none.
    r.s.prompter.answerOpenFile(r.file(content, QByteArray()));
    if (text.isEmpty()) {
        r.host.press(Play);
        // The single prompt is the open dialog.
        QCOMPARE(r.s.sim.commands(), (QList<QByteArray>{"F0000CB000001CC\r"}));
        QCOMPARE(r.s.prompter.asked().size(), size_t(1));
        return;
    }
    r.s.prompter.answer(PromptAnswer::Ok);
    r.host.press(Play);
    // One box that names the file and the reason; no application problem, nothing played.
    QCOMPARE(r.s.prompter.asked().size(), size_t(2));
    QCOMPARE(r.s.prompter.asked().at(1).title, QStringLiteral("Macro file open"));
    QCOMPARE(r.s.prompter.asked().at(1).text, text);
    QCOMPARE(r.s.ctx.errors.errorcount(), 0);
    QCOMPARE(r.s.ctx.state.MacroState, int(MacroIdle));
    QVERIFY(r.s.ctx.state.MacroBuffer == before);
    QVERIFY(r.s.sim.commands().isEmpty());
    QVERIFY(r.host.calls.isEmpty());
}

void TestMacros::playbackTiming_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<int>("messages");

    const QByteArray three = "130,0,1,0\r\n130,0,2,0\r\n130,0,3,0\r\n";
    // A rate of 10 tenths is 1 s; the pause falls between writes, so the first goes at 0.
    QTest::newRow("one second apart") << three << 10 << QList<qint64>{0, 1000, 2000} << 0;
    QTest::newRow("0.2 seconds or less: no pause") << three << 2 << QList<qint64>{0, 0, 0} << 0;
    // The RATE step is followed by its own 2.5 s pause, so even the first write waits until 2500.
    QTest::newRow("rate 2.5 seconds")
        << "RATE,2.5\r\n" + three << 10 << QList<qint64>{2500, 5000, 7500} << 0;
    QTest::newRow("delay of 2 seconds")
        << QByteArray("130,0,1,0\r\nDELAY,2\r\n130,0,2,0\r\n") << 1 << QList<qint64>{0, 2000} << 0;
    // The 700 s delay is held to 600 s, so the second write comes at 600000, and its one limit
    // message is answered below.
    QTest::newRow("delay of 700 seconds waits 600")
        << QByteArray("130,0,1,0\r\nDELAY,700\r\n130,0,2,0\r\n") << 1 << QList<qint64>{0, 600000}
        << 1;
    // At a rate of 5 tenths the three empty records add no wait, so the writes come at 0 and 500.
    QTest::newRow("empty records take no time")
        << QByteArray("0,0,0,0\r\n0,0,0,0\r\n130,0,1,0\r\n0,0,0,0\r\n130,0,2,0\r\n") << 5
        << QList<qint64>{0, 500} << 0;
}

void TestMacros::playbackTiming() {
    QFETCH(QByteArray, body);
    QFETCH(int, rate);
    QFETCH(QList<qint64>, times);
    QFETCH(int, messages);
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    r.host.rateValue = rate;
    r.s.prompter.answerOpenFile(r.file(body));
    // One Ok is queued for each expected limit message; allAnswered then shows each was used.
    for (int i = 0; i < messages; ++i)
        r.s.prompter.answer(PromptAnswer::Ok);
    r.host.press(Play);
    QCOMPARE(r.sendTimes(), times);
    QCOMPARE(r.s.ctx.state.MacroState, int(MacroIdle));
    QVERIFY(r.s.prompter.unexpected().isEmpty());
    QVERIFY(r.s.prompter.allAnswered());
}

void TestMacros::stopDuringDelayEndsAfterIt() {
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    // Stop at 1000 comes inside the 60 s delay; the delay still runs to 60000, and then the
    // waiting write is not sent.
    r.host.actions.push_back({1000, [&] { r.host.press(Stop); }});
    r.play("DELAY,60\r\n130,0,1,0\r\n");
    QVERIFY(r.sent.isEmpty());
    QCOMPARE(r.host.now, qint64(60000));
    QCOMPARE(r.s.ctx.state.MacroState, int(MacroIdle));
    QCOMPARE(r.host.calls,
             (QStringList{"timer off", "state playing", "controls", "state stopped", "timer on"}));
}

void TestMacros::pauseStepHoldsUntilPlay() {
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    // Stop at 500, during the PAUSE step, leaves it paused; Play at 5000 resumes it, and the write
    // goes at 5000.
    r.host.actions.push_back({500, [&] { r.host.press(Stop); }});
    r.host.actions.push_back({5000, failsFast([&] {
                                  QCOMPARE(r.s.ctx.state.MacroState, int(MacroPaused));
                                  r.host.press(Play);
                              })});
    r.play("PAUSE\r\n130,0,1,0\r\n");
    QCOMPARE(r.sendTimes(), (QList<qint64>{5000}));
    QCOMPARE(r.host.calls, (QStringList{"timer off", "state playing", "state paused", "controls",
                                        "state playing", "controls", "timer on", "state stopped"}));
}

void TestMacros::loweredRateEndsTheWait() {
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    // 600 tenths is a 60 s pause. At 1000 the rate drops to 5, and 1000 ms have already passed, so
    // the second write goes at once; the pause after the last write ends at 1500.
    r.host.rateValue = 600;
    r.host.actions.push_back({1000, [&] { r.host.rateValue = 5; }});
    r.play("130,0,1,0\r\n130,0,2,0\r\n");
    QCOMPARE(r.sendTimes(), (QList<qint64>{0, 1000}));
    QCOMPARE(r.host.now, qint64(1500));
}

void TestMacros::loopRepeatsUntilUnticked() {
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    r.host.loopValue = true;
    // The writes come at 0, 1000 and 2000; unticking at 2500 falls in the third pass's pause,
    // which still runs to 3000.
    r.host.actions.push_back({2500, [&] { r.host.loopValue = false; }});
    r.play("130,0,1,0\r\n");
    // The pass running when the box is unticked is completed.
    QCOMPARE(r.sendTimes(), (QList<qint64>{0, 1000, 2000}));
    QCOMPARE(r.host.now, qint64(3000));
}

void TestMacros::loopOfEmptyRecordsCanBeUnticked() {
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    r.host.loopValue = true;
    // Empty records never wait, so processEvents is the only place where the loop can be unticked;
    // playback ends exactly at the 50th call.
    r.host.onEvents = [&](int calls) {
        if (calls == 50)
            r.host.loopValue = false;
    };
    r.play("0,0,0,0\r\n0,0,0,0\r\n");
    QCOMPARE(r.host.eventCalls, 50);
    QCOMPARE(r.s.ctx.state.MacroState, int(MacroIdle));
}

// The scaler is lost during playback (it stops answering, or the link closes between two steps,
// also in a looping macro): playback ends at the step that met it, with one box, and the scaler
// is not drawn on-line again nor polled.
void TestMacros::lostScalerEndsPlaybackOnce_data() {
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("silentAfter"); // steps answered before the scaler falls silent; -1 never
    QTest::addColumn<qint64>("dropAt");   // when the link closes, on the clock; -1 never
    QTest::addColumn<int>("received");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QStringList>("calls");
    // One step is answered before the scaler falls silent; four frames reach the simulator before
    // playback ends.
    QTest::newRow("silent part-way")
        << false << 1 << qint64(-1) << 4 << "The scaler stopped answering."
        << QStringList{"timer off", "state playing", "controls", "controls", "controls"};
    // The link drops at 500, inside the first 1 s pause of the looping macro, so only the first
    // frame arrives.
    QTest::newRow("link closed between steps of a looping macro")
        << true << -1 << qint64(500) << 1 << ""
        << QStringList{"timer off", "state playing", "controls"};
}

void TestMacros::lostScalerEndsPlaybackOnce() {
    QFETCH(bool, loop);
    QFETCH(int, silentAfter);
    QFETCH(qint64, dropAt);
    QFETCH(int, received);
    QFETCH(QString, why);
    QFETCH(QStringList, calls);
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    if (silentAfter >= 0)
        r.s.silentFrom(silentAfter);
    if (dropAt >= 0)
        r.host.actions.push_back({dropAt, [&] { r.s.sim.dropLink(); }});
    r.host.loopValue = loop;
    // If playback never ended by itself, unticking the loop at 60 s still ends it, so the test
    // cannot hang.
    r.host.actions.push_back({60000, [&] { r.host.loopValue = false; }}); // a bound, never reached
    r.s.prompter.setDefaultAnswer(PromptAnswer::Ok);                      // the boxes
    r.play("130,0,1,0\r\n130,0,2,0\r\n130,0,3,0\r\n130,0,4,0\r\n130,0,5,0\r\n130,0,6,0\r\n");
    QCOMPARE(r.sent.size(), received);
    QCOMPARE(r.s.prompter.asked().size(), size_t(2)); // the open dialog and the box
    QVERIFY(lossBoxSays(
        r.s.prompter.asked()[1], why,
        silentAfter >= 0
            ? QStringLiteral("Macro playback: the first exchange without a usable answer was data "
                             "type 130, channel 0; the last exchange sent was data type 130, "
                             "channel 0 again, and nothing more of the transfer was sent.")
            : QStringLiteral("Macro playback stopped at data type 130, channel 0: nothing more of "
                             "the transfer was sent.")));
    QCOMPARE(r.host.calls, calls);
    QCOMPARE(r.s.ctx.state.MacroState, int(MacroIdle));
    QCOMPARE(r.host.selected, Stop);
    QVERIFY(!r.s.ctx.state.ScalerOnline);
}

// The link closes while the playback waits (a delay step, the pause between steps, or a pause
// step held for the operator): the wait ends there, woken by the loss, nothing more is sent, and
// the loss is told once.
void TestMacros::lossEndsAWaitAtOnce_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("rate"); // tenths of a second between steps
    QTest::newRow("a delay step of 30 s")
        << QByteArray("130,0,1,0\r\nDELAY,30\r\n130,0,2,0\r\n") << 0;
    QTest::newRow("60 s between steps") << QByteArray("130,0,1,0\r\n130,0,2,0\r\n") << 600;
    QTest::newRow("a pause step") << QByteArray("130,0,1,0\r\nPAUSE\r\n130,0,2,0\r\n") << 0;
}

void TestMacros::lossEndsAWaitAtOnce() {
    QFETCH(QByteArray, body);
    QFETCH(int, rate);
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    r.host.rateValue = rate;
    // FakeHost's processEvents runs no Qt events, so qWaitFor spins the real event loop until the
    // link reports the loss.
    r.host.actions.push_back({1500, [&] {
                                  r.s.sim.dropLink();
                                  QVERIFY(QTest::qWaitFor([&] { return r.s.ctx.link.wasLost(); }));
                              }});
    // A bound, never reached: the operator presses Play on a playback still paused.
    r.host.actions.push_back({120000, [&] { r.host.press(Play); }});
    r.s.prompter.setDefaultAnswer(PromptAnswer::Ok); // the loss
    r.play(body);
    // The clock stops at 1500: the wait ended at the loss rather than at its full length.
    QCOMPARE(r.host.now, qint64(1500));
    QCOMPARE(r.host.wakes, 1);
    QCOMPARE(r.sent.size(), 1);
    QCOMPARE(r.s.prompter.asked().size(), size_t(2)); // the open dialog and the box
    QCOMPARE(r.s.prompter.asked()[1].text, QStringLiteral("Scaler OFF-Line"));
    QCOMPARE(r.s.ctx.state.MacroState, int(MacroIdle));
    QVERIFY(!r.s.ctx.state.ScalerOnline);
}

// The end of the program is asked for (a stop signal) while the playback waits: the wait ends
// there and nothing more is sent, also in a paused or a looping macro.
void TestMacros::endOfTheProgramEndsPlayback_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("rate"); // tenths of a second between steps
    QTest::addColumn<bool>("loop");
    QTest::addColumn<QList<qint64>>("sendTimes");
    QTest::newRow("paused") << QByteArray("130,0,1,0\r\nPAUSE\r\n130,0,2,0\r\n") << 0 << false
                            << QList<qint64>{0};
    QTest::newRow("a delay step of 30 s")
        << QByteArray("130,0,1,0\r\nDELAY,30\r\n130,0,2,0\r\n") << 0 << false << QList<qint64>{0};
    QTest::newRow("60 s between steps")
        << QByteArray("130,0,1,0\r\n130,0,2,0\r\n") << 600 << false << QList<qint64>{0};
    QTest::newRow("looping, 1 s between steps")
        << QByteArray("130,0,1,0\r\n") << 10 << true << QList<qint64>{0, 1000};
}

void TestMacros::endOfTheProgramEndsPlayback() {
    QFETCH(QByteArray, body);
    QFETCH(int, rate);
    QFETCH(bool, loop);
    QFETCH(QList<qint64>, sendTimes);
    Rig r;
    QVERIFY(r.s.open(Transport::Tcp));
    r.host.rateValue = rate;
    r.host.loopValue = loop;
    // The stop signal comes at 1500, inside the wait of every row.
    r.host.actions.push_back({1500, [&] { r.s.ctx.terminator.terminate(0); }});
    // Bounds, never reached.
    r.host.actions.push_back({600000, [&] { r.host.loopValue = false; }});
    // Both bounds fall at 600000 and run in the order they were pushed.
    r.host.actions.push_back({600000, [&] { r.host.press(Play); }});
    r.play(body);
    // In the looping row the writes come at 0 and 1000, and the stop comes in the second pause.
    QCOMPARE(r.sendTimes(), sendTimes);
    QCOMPARE(r.host.now, qint64(1500));
}

// The transport talks only to FakeHost, so no window or widget is built.
QTEST_GUILESS_MAIN(TestMacros)
#include "tst_macros.moc"
