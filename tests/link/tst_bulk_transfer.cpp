// Reading and programming every parameter at once against the simulator, which holds a
// distinctive value on every channel of every data type: which channels each flag selects, the
// sign rules, the frames a program sends and their order, abort at each point, a scaler that misses
// answers or stops answering.
#include "bulk_transfer.h"
#include "data_types.h"
#include "loss_box.h"
#include "sim_frames.h"
#include "sim_link.h"

#include "HiResPerc.h"

#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(Transport)

namespace {

// What the simulator holds before each case: (data type << 8) | channel, so every value says
// where it came from. Data type 170 holds small function numbers (20 + button).
void fillSim(q5sim::ScalerSim& sim) {
    for (int dt = 128; dt <= 255; ++dt)
        for (int ch = 0; ch <= 10; ++ch)
            sim.setValue(dt, ch, (dt << 8) | ch);
    for (int ch = 0; ch <= 10; ++ch)
        sim.setValue(170, ch, 20 + ch);
}

// The table before each case: 7 everywhere, so an untouched value shows.
void fillTable(AppState& s) {
    for (DataTypeRecord& r : s.DataTypeTable)
        r.Value.fill(7);
}

struct Frame {
    int cmd;
    int channel;
    int dataType; // the two digits on the wire
    int value;
    bool operator==(const Frame&) const = default;
};

Frame parse(const QByteArray& f) {
    Frame out{};
    out.cmd = f.mid(1, 2).toInt(nullptr, 16);
    out.channel = f.mid(3, 2).toInt(nullptr, 16);
    out.dataType = f.mid(5, 2).toInt(nullptr, 16);
    out.value = out.cmd == 0 ? f.mid(7, 6).toInt(nullptr, 16) : -1;
    return out;
}

QList<int> channelsOf(const QList<QByteArray>& commands, int dataType) {
    QList<int> out;
    for (const QByteArray& c : commands) {
        const Frame f = parse(c);
        if (f.dataType == dataType)
            out.append(f.channel);
    }
    return out;
}

struct Rig : SimLink {
    explicit Rig(bool open = true) {
        fillSim(sim);
        DataTypes_SetupArray(ctx);
        fillTable(ctx.state);
        if (open && !SimLink::open(Transport::Tcp))
            qFatal("cannot open the simulator");
    }
    // After a transfer: the frames the simulator received, the titles of the boxes shown, and
    // whether the scaler was given up (lost and drawn off-line) or went on.
    void checkOutcome(int exchanges, const QStringList& boxes, bool goesOn) {
        QCOMPARE(sim.commands().size(), exchanges);
        QStringList titles;
        for (const PromptRequest& r : prompter.asked())
            titles << r.title;
        QCOMPARE(titles, boxes);
        QCOMPARE(ctx.link.wasLost(), !goesOn);
        QCOMPARE(ctx.state.ScalerOnline, goesOn);
    }
    // Sets AbortRequested when the simulator receives `frame`.
    void abortOn(const QByteArray& frame) {
        QObject::connect(&sim, &q5sim::ScalerSim::commandReceived,
                         [this, frame](const QByteArray& c) {
                             if (c == frame)
                                 ctx.state.AbortRequested = true;
                         });
    }
};

} // namespace

class TestBulkTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readFillsTable_data();
    void readFillsTable();
    void readMakesOneExchangePerChannelAndNoWrite();
    void readOffline_data();
    void readOffline();
    void readAbort_data();
    void readAbort();
    void silentScaler_data();
    void silentScaler();
    void damagedAnswers_data();
    void damagedAnswers();
    void lossSaysWhatTheLastMissesHeard_data();
    void lossSaysWhatTheLastMissesHeard();
    void programChannels_data();
    void programChannels();
    void programAbort_data();
    void programAbort();
};

void TestBulkTransfer::readFillsTable_data() {
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("simValue"); // -1: as filled
    QTest::addColumn<int>("expected");

    // Channel ranges.
    QTest::newRow("video range first") << 187 << 3 << -1 << 47875;
    QTest::newRow("video range logo") << 187 << 10 << -1 << 47882;
    QTest::newRow("video range skips RGB3") << 187 << 2 << -1 << 7;
    QTest::newRow("RGB range last") << 145 << 2 << -1 << 37122;
    QTest::newRow("RGB range skips CV1") << 145 << 3 << -1 << 7;
    QTest::newRow("SDI only") << 240 << 9 << -1 << 61449;
    QTest::newRow("SDI only skips SV3") << 240 << 8 << -1 << 7;
    QTest::newRow("no range logo") << 207 << 10 << -1 << 53002;
    QTest::newRow("one value ch 0") << 134 << 0 << -1 << 34304;
    QTest::newRow("one value ch 1 untouched") << 134 << 1 << -1 << 7;
    QTest::newRow("read-only is read") << 210 << 0 << -1 << 53760;
    QTest::newRow("NotBulk cleared") << 129 << 9 << -1 << 0;
    QTest::newRow("NotBulk keeps logo") << 129 << 10 << -1 << 7;
    // Signed 24 (data type 128: video range, Signed24).
    QTest::newRow("s24 FFFFFF") << 128 << 3 << 0xFFFFFF << -1;
    QTest::newRow("s24 800000") << 128 << 4 << 0x800000 << -8388608;
    QTest::newRow("s24 7FFFFF") << 128 << 5 << 0x7FFFFF << 8388607;
    // Signed 8 (given to 185 by the case, as a setup file may).
    QTest::newRow("s8 0000FF") << 185 << 3 << 0xFF << -1;
    QTest::newRow("s8 000080") << 185 << 4 << 0x80 << -128;
    QTest::newRow("s8 00007F") << 185 << 5 << 0x7F << 127;
    // Unsigned: a value with the top bit set stays positive.
    QTest::newRow("unsigned FFFFFF") << 134 << 0 << 0xFFFFFF << 16777215;
}

void TestBulkTransfer::readFillsTable() {
    QFETCH(int, dataType);
    QFETCH(int, channel);
    QFETCH(int, simValue);
    QFETCH(int, expected);
    Rig rig;
    AppState& s = rig.ctx.state;
    s.dt(185).Signed8 = VB_TRUE;
    if (simValue >= 0)
        rig.sim.setValue(dataType, channel, simValue);
    s.markAllValuesUnread();
    HiResPerc bar;

    QVERIFY(User_ReadSettings(rig.ctx, &bar));
    QCOMPARE(s.dt(dataType).Value[size_t(channel)], expected);
    // Only what was read counts as known.
    QCOMPARE(s.valueUnread(dataType, channel), expected == 7 || dataType == 129);
    // The button functions follow data type 170; the bar ends full.
    QCOMPARE(s.ButtonDefs[0].FunctionIndex, int16_t(20));
    QCOMPARE(s.ButtonDefs[9].FunctionIndex, int16_t(29));
    QCOMPARE(s.ButtonDefs[10].FunctionIndex, int16_t(0));
    QCOMPARE(bar.max(), 128);
    QCOMPARE(bar.Value(), 128);
    QVERIFY(rig.prompter.asked().empty());
}

void TestBulkTransfer::readMakesOneExchangePerChannelAndNoWrite() {
    Rig rig;
    QVERIFY(User_ReadSettings(rig.ctx, nullptr));
    const QList<QByteArray>& c = rig.sim.commands();
    QCOMPARE(c.size(), 252);
    // Data type 128 on the video channels first, then the RGB and one-value data types.
    QCOMPARE(c.mid(0, 3), (QList<QByteArray>{"F80038003\r", "F80048004\r", "F80058005\r"}));
    QCOMPARE(c[8], QByteArray("F80008202\r"));     // 130 on channel 0 (129 is not bulk)
    QCOMPARE(c.last(), QByteArray("F8000FF7F\r")); // 255, the last bulk data type
    for (const QByteArray& f : c)
        QCOMPARE(parse(f).cmd, 128);
    QCOMPARE(channelsOf(c, 129 & 0xFF), QList<int>{});
    QCOMPARE(channelsOf(c, 145 & 0xFF), (QList<int>{0, 1, 2}));
    QCOMPARE(channelsOf(c, 240 & 0xFF), QList<int>{9});
    QCOMPARE(channelsOf(c, 170 & 0xFF), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

void TestBulkTransfer::readOffline_data() {
    QTest::addColumn<bool>("linkOpen");
    QTest::newRow("link closed") << false;
    QTest::newRow("scaler offline") << true;
}

void TestBulkTransfer::readOffline() {
    QFETCH(bool, linkOpen);
    Rig rig(linkOpen);
    AppState& s = rig.ctx.state;
    s.ScalerOnline = false;
    s.dt(170).Value[4] = 12;
    QVERIFY(User_ReadSettings(rig.ctx, nullptr));
    QVERIFY(rig.sim.commands().isEmpty());
    QCOMPARE(s.dt(187).Value[3], 7);
    QCOMPARE(s.dt(129).Value[0], 0);
    QCOMPARE(s.dt(129).Value[10], 7);
    QCOMPARE(s.ButtonDefs[4].FunctionIndex, int16_t(12));
}

void TestBulkTransfer::readAbort_data() {
    QTest::addColumn<QByteArray>("abortAt");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QByteArray>("lastFrame");
    QTest::addColumn<int>("functionIndex0");
    QTest::addColumn<int>("barValue");

    // During 128 (per input): its channels finish, the loop ends, the routine finishes and
    // copies the button functions from the table as it stands (170 was not read: 7).
    QTest::newRow("per-input") << QByteArray("F80058005\r") << true << QByteArray("F800A800A\r")
                               << 7 << 128;
    // During 130 (one value): the answer is False, the buttons and the bar are left.
    QTest::newRow("one value") << QByteArray("F80008202\r") << false << QByteArray("F80008202\r")
                               << 0 << 2;
}

void TestBulkTransfer::readAbort() {
    QFETCH(QByteArray, abortAt);
    QFETCH(bool, answer);
    QFETCH(QByteArray, lastFrame);
    QFETCH(int, functionIndex0);
    QFETCH(int, barValue);
    Rig rig;
    rig.ctx.state.AbortRequested = true; // cleared when the read starts
    rig.abortOn(abortAt);
    HiResPerc bar;
    QCOMPARE(User_ReadSettings(rig.ctx, &bar), answer);
    QVERIFY2(!rig.sim.commands().isEmpty(), "the read sent nothing");
    QCOMPARE(rig.sim.commands().last(), lastFrame);
    QCOMPARE(rig.ctx.state.ButtonDefs[0].FunctionIndex, int16_t(functionIndex0));
    QCOMPARE(bar.Value(), barValue);
}

// A scaler that misses an exchange or two amid answers: each miss is reported once the scaler
// answers again, and the transfer goes on; refusals are answers, each reported at once. One that
// stops answering (nothing comes back, or nothing a scaler sends, as from a line at the wrong
// speed): the third miss in a row gives it up, the transfer stops there, a read replaces no value,
// and one box says so.
void TestBulkTransfer::silentScaler_data() {
    QTest::addColumn<bool>("program");
    QTest::addColumn<QByteArray>("instead"); // what comes back instead of the answers
    QTest::addColumn<int>("after");          // exchanges answered first
    QTest::addColumn<int>("count");          // exchanges without their answer; -1: for good
    QTest::addColumn<int>("exchanges");
    QTest::addColumn<QStringList>("boxes");
    const QString miss = QStringLiteral("Application problem");
    const QString lost = QStringLiteral("Communications");
    QTest::newRow("read, two misses amid answers")
        << false << QByteArray() << 0 << 2 << 252 << QStringList{miss, miss};
    QTest::newRow("read, silent part-way")
        << false << QByteArray() << 40 << -1 << 43 << QStringList{lost};
    QTest::newRow("read, only garbage part-way")
        << false << QByteArray("~#?!%\r") << 40 << -1 << 43 << QStringList{lost};
    QTest::newRow("program, two misses amid answers")
        << true << QByteArray() << 0 << 2 << 220 << QStringList{miss, miss};
    QTest::newRow("program, silent part-way")
        << true << QByteArray() << 40 << -1 << 43 << QStringList{lost};
    QTest::newRow("program, refused three times in a row")
        << true << QByteArray("refusal") << 0 << 3 << 220 << QStringList{miss, miss, miss};
}

void TestBulkTransfer::silentScaler() {
    QFETCH(bool, program);
    QFETCH(QByteArray, instead);
    QFETCH(int, after);
    QFETCH(int, count);
    QFETCH(int, exchanges);
    QFETCH(QStringList, boxes);
    Rig rig;
    AppState& s = rig.ctx.state;
    s.markAllValuesUnread();
    rig.unansweredFrom(after, count);
    auto received = std::make_shared<int>(0);
    answerFrames(rig.sim, [&rig, instead, after, count, received](const QByteArray& frame) {
        const int n = ++*received;
        if (n <= after || (count >= 0 && n > after + count))
            return rig.sim.parameterAnswer(frame);
        if (instead == "refusal")
            return q5sim::ScalerSim::answerLine("0000" + frame.mid(5, 2), 0);
        return instead;
    });
    rig.prompter.setDefaultAnswer(PromptAnswer::Ok);
    const bool goesOn = count > 0;
    QCOMPARE(program ? scaler_program(rig.ctx, nullptr) : User_ReadSettings(rig.ctx, nullptr),
             goesOn);
    rig.checkOutcome(exchanges, boxes, goesOn);
    if (QTest::currentTestFailed())
        return;
    if (goesOn) {
        QVERIFY(rig.prompter.asked()[0].text.startsWith(program ? QStringLiteral("Error 9006")
                                                                : QStringLiteral("Error 9007")));
        if (!program) {
            // Each unanswered read keeps its value, unread; the rest is read.
            QCOMPARE(s.dt(128).Value[3], 7);
            QCOMPARE(s.dt(128).Value[4], 7);
            QVERIFY(s.valueUnread(128, 4));
            QCOMPARE(s.dt(128).Value[5], 32773);
            QVERIFY(!s.valueUnread(128, 5));
            QCOMPARE(s.dt(253).Value[0], 64768);
        }
        return;
    }
    // The box names the first exchange left unanswered, 170 on channel 3 (written 7) or 163, and
    // the last one sent, 170 on channel 5 or 165.
    QCOMPARE(rig.sim.commands()[after],
             program ? QByteArray("F0003AA000007B4\r") : QByteArray("F8000A323\r"));
    QCOMPARE(rig.sim.commands().last(),
             program ? QByteArray("F0005AA000007B6\r") : QByteArray("F8000A525\r"));
    // Garbage in place of every answer is no silence: the answers arrive damaged.
    const QString why = instead.isEmpty() ? kStoppedAnswering : kAnswersDamaged;
    QVERIFY(lossBoxSays(
        rig.prompter.asked()[0], why,
        program ? QStringLiteral("Programming settings: the first exchange without a usable answer "
                                 "was data type 170, channel 3; the last exchange sent was data "
                                 "type 170, channel 5, and nothing more of the transfer was sent.")
                : QStringLiteral("Reading settings: the first exchange without a usable answer was "
                                 "data type 163, channel 0; the last exchange sent was data type "
                                 "165, channel 0, and nothing more of the transfer was sent.")));
    if (!program) {
        // The 40 values read before the silence are not taken either: the table is as it was.
        for (int dt = 128; dt <= 256; ++dt)
            for (int ch = 0; ch <= 10; ++ch) {
                QCOMPARE(s.dt(dt).Value[size_t(ch)], 7);
                QVERIFY(s.valueUnread(dt, ch));
            }
    }
    // A later run that finds the link lost quotes the link's reason: the box's own.
    QCOMPARE(rig.ctx.link.lastError(), why);
    // The misses went to the log, beside the loss, and were not shown.
    const QString log = rig.log();
    QCOMPARE(
        log.count(program ? QStringLiteral("Failed to write") : QStringLiteral("Failed to read")),
        3);
    QCOMPARE(log.count(QStringLiteral(
                 "settings: the first exchange without a usable answer was data type")),
             1);
}

// Answers damaged on the line. Stray bytes before each answer on its line are no part of it:
// every value read is the scaler's own. An answer whose checksum is wrong, or that is a character
// short, is none: three in a row and the scaler is lost, with one box that says its answers arrive
// damaged, and nothing read is stored. Misses scattered amid answers (miss, answer, miss, answer,
// miss) each keep their box and never add up to a loss.
void TestBulkTransfer::damagedAnswers_data() {
    QTest::addColumn<QByteArray>("prefix");     // before every answer, on its line
    QTest::addColumn<bool>("badChecksum");      // every answer's checksum one too high
    QTest::addColumn<bool>("cut");              // every answer's last value digit left out
    QTest::addColumn<QList<int>>("unanswered"); // exchanges left without an answer
    QTest::addColumn<int>("exchanges");
    QTest::addColumn<QStringList>("boxes");
    const QString miss = QStringLiteral("Application problem");
    const QString lost = QStringLiteral("Communications");
    QTest::newRow("three stray bytes before every answer")
        << QByteArray("\x00\xA5\x23", 3) << false << false << QList<int>{} << 252 << QStringList{};
    QTest::newRow("a stray letter before every answer")
        << QByteArray("x") << false << false << QList<int>{} << 252 << QStringList{};
    QTest::newRow("a wrong checksum on every answer")
        << QByteArray() << true << false << QList<int>{} << 3 << QStringList{lost};
    QTest::newRow("every answer a character short")
        << QByteArray() << false << true << QList<int>{1, 2, 3} << 3 << QStringList{lost};
    QTest::newRow("miss, answer, miss, answer, miss")
        << QByteArray() << false << false << QList<int>{1, 3, 5} << 252
        << QStringList{miss, miss, miss};
}

void TestBulkTransfer::damagedAnswers() {
    QFETCH(QByteArray, prefix);
    QFETCH(bool, badChecksum);
    QFETCH(bool, cut);
    QFETCH(QList<int>, unanswered);
    QFETCH(int, exchanges);
    QFETCH(QStringList, boxes);
    Rig rig;
    AppState& s = rig.ctx.state;
    // The exchanges whose answer is no answer at all are waited out briefly.
    rig.deadlines = std::make_unique<BriefDeadlines>(
        rig.ctx.link, std::set<int>(unanswered.begin(), unanswered.end()), &LinkTimings::answerMs,
        100);
    auto received = std::make_shared<int>(0);
    answerFrames(
        rig.sim, [&rig, prefix, badChecksum, cut, unanswered, received](const QByteArray& frame) {
            const bool missed = unanswered.contains(++*received);
            if (missed && !cut)
                return QByteArray();
            QByteArray answer = rig.sim.parameterAnswer(frame);
            if (badChecksum) // "..CC\r": the checksum's last digit one higher, 9 -> A, F -> 0
                answer[13] = "123456789ABCDEF0"[hexDigitValue(answer.at(13))];
            if (cut)
                answer.remove(12, 1);
            return prefix + answer;
        });
    rig.prompter.setDefaultAnswer(PromptAnswer::Ok);
    const bool goesOn = !badChecksum && !cut;
    QCOMPARE(User_ReadSettings(rig.ctx, nullptr), goesOn);
    rig.checkOutcome(exchanges, boxes, goesOn);
    if (QTest::currentTestFailed())
        return;
    if (!goesOn) {
        QVERIFY(lossBoxSays(
            rig.prompter.asked()[0], kAnswersDamaged,
            QStringLiteral(
                "Reading settings: the first exchange without a usable answer was data type 128, "
                "channel 3; the last exchange sent was data type 128, channel 5, and nothing more "
                "of the transfer was sent.")));
        for (int dt = 128; dt <= 256; ++dt)
            for (int ch = 0; ch <= 10; ++ch)
                QCOMPARE(s.dt(dt).Value[size_t(ch)], 7);
        return;
    }
    // The scaler's own values, (data type << 8) | channel; an unanswered read keeps its value.
    QCOMPARE(s.dt(128).Value[3], unanswered.isEmpty() ? 32771 : 7);
    QCOMPARE(s.dt(128).Value[4], 32772);
    QCOMPARE(s.dt(187).Value[3], 47875);
    QCOMPARE(s.dt(145).Value[2], 37122);
    QCOMPARE(s.dt(240).Value[9], 61449);
    QCOMPARE(s.dt(134).Value[0], 34304);
    QCOMPARE(s.dt(207).Value[10], 53002);
    QCOMPARE(s.ButtonDefs[9].FunctionIndex, int16_t(29));
}

// The box of a loss says what the misses that lost the scaler heard: its answers arrive damaged
// only when every one of them heard something it could not use; a miss that an answer ended
// before them does not count. Forty reads are answered, then what `replies` says comes for each
// read in turn ("answer": the scaler's own; empty: nothing), then nothing for good.
void TestBulkTransfer::lossSaysWhatTheLastMissesHeard_data() {
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<int>("exchanges");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("why");
    const QByteArray garbage("~#?!%\r");
    const QString miss = QStringLiteral("Application problem");
    const QString lost = QStringLiteral("Communications");
    const QString silent = QStringLiteral("The scaler stopped answering.");
    const QString damaged = QStringLiteral("The scaler's answers arrive damaged: check the link's "
                                           "settings (Tools > Communications > Communications "
                                           "Port) and the cable.");
    QTest::newRow("silent, silent, garbage")
        << QList<QByteArray>{"", "", garbage} << 43 << QStringList{lost} << silent;
    QTest::newRow("garbage, then an answer, then silent for good")
        << QList<QByteArray>{garbage, "answer"} << 45 << QStringList{miss, lost} << silent;
    QTest::newRow("silent, then garbage for good")
        << QList<QByteArray>{"", garbage, garbage, garbage} << 43 << QStringList{lost} << silent;
    QTest::newRow("an answer between, then garbage three times")
        << QList<QByteArray>{"", "answer", garbage, garbage, garbage} << 45
        << QStringList{miss, lost} << damaged;
}

void TestBulkTransfer::lossSaysWhatTheLastMissesHeard() {
    QFETCH(QList<QByteArray>, replies);
    QFETCH(int, exchanges);
    QFETCH(QStringList, boxes);
    QFETCH(QString, why);
    constexpr int kAnswered = 40;
    Rig rig;
    const auto replyTo = [replies](int exchange) -> QByteArray {
        const int i = exchange - kAnswered - 1;
        if (i < 0)
            return "answer";
        return i < replies.size() ? replies[i] : QByteArray();
    };
    rig.deadlines = std::make_unique<BriefDeadlines>(
        rig.ctx.link, [replyTo](int exchange) { return replyTo(exchange) != "answer"; });
    auto received = std::make_shared<int>(0);
    answerFrames(rig.sim, [&rig, replyTo, received](const QByteArray& frame) {
        const QByteArray reply = replyTo(++*received);
        return reply == "answer" ? rig.sim.parameterAnswer(frame) : reply;
    });
    rig.prompter.setDefaultAnswer(PromptAnswer::Ok);
    QVERIFY(!User_ReadSettings(rig.ctx, nullptr));
    rig.checkOutcome(exchanges, boxes, false);
    QCOMPARE(rig.prompter.asked().back().text.section(QStringLiteral("\r\n"), 1, 1), why);
    QCOMPARE(rig.ctx.link.lastError(), why);
}

void TestBulkTransfer::programChannels_data() {
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<bool>("showSdi");
    QTest::addColumn<int>("exchanges");
    QTest::addColumn<QList<int>>("video");    // 187
    QTest::addColumn<QList<int>>("unranged"); // 170
    QTest::addColumn<QList<int>>("sdiOnly");  // 240

    // Over a serial line at 57600 baud each whole acknowledgement line arrives in pieces, its rest
    // after its "F4040" has settled the write: the rest is never the next write's answer.
    for (Transport t : {Transport::Tcp, Transport::Pty}) {
        const char* name = t == Transport::Tcp ? "tcp" : "pty at 57600 baud";
        QTest::addRow("%s without SDI", name)
            << t << false << 220 << QList<int>{3, 4, 5, 6, 7, 8, 9}
            << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::addRow("%s with SDI", name)
            << t << true << 238 << QList<int>{3, 4, 5, 6, 7, 8, 9, 10}
            << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}
            << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    }
}

void TestBulkTransfer::programChannels() {
    QFETCH(Transport, transport);
    QFETCH(bool, showSdi);
    QFETCH(int, exchanges);
    QFETCH(QList<int>, video);
    QFETCH(QList<int>, unranged);
    QFETCH(QList<int>, sdiOnly);
    Rig rig(false);
    if (transport == Transport::Pty)
        rig.sim.setBaud(57600);
    QVERIFY(rig.open(transport));
    AppState& s = rig.ctx.state;
    s.Settings.ShowSDI = showSdi;
    s.dt(187).Value[5] = -2;
    s.dt(134).Value[0] = 250;
    HiResPerc bar;

    QVERIFY(scaler_program(rig.ctx, &bar));
    QVERIFY(rig.prompter.asked().empty());
    const QList<QByteArray>& c = rig.sim.commands();
    QCOMPARE(c.size(), exchanges);
    // Writes only, data types in rising order, channels rising within each.
    QCOMPARE(c.first(), QByteArray("F0003800000078A\r")); // 128 on channel 3: 7
    int lastDt = 0;
    int lastCh = -1;
    for (const QByteArray& f : c) {
        const Frame fr = parse(f);
        QCOMPARE(fr.cmd, 0);
        QVERIFY(fr.dataType > lastDt || (fr.dataType == lastDt && fr.channel > lastCh));
        lastDt = fr.dataType;
        lastCh = fr.channel;
    }
    QCOMPARE(channelsOf(c, 187 & 0xFF), video);
    QCOMPARE(channelsOf(c, 170 & 0xFF), unranged);
    QCOMPARE(channelsOf(c, 240 & 0xFF), sdiOnly);
    QCOMPARE(channelsOf(c, 145 & 0xFF), (QList<int>{0, 1, 2}));
    QCOMPARE(channelsOf(c, 134 & 0xFF), QList<int>{0});
    // Never a read-only (210, 136) or NotBulk (129, 139) data type.
    for (int dt : {210, 136, 129, 139})
        QCOMPARE(channelsOf(c, dt & 0xFF), QList<int>{});
    // The values on the wire are the table's, 24 bits two's complement.
    QCOMPARE(rig.sim.value(187, 5), 0xFFFFFE);
    QCOMPARE(rig.sim.value(134, 0), 250);
    QCOMPARE(rig.sim.value(187, 2), (187 << 8) | 2); // not in the range: untouched
    // The bar counts data types and is not set full at the end.
    QCOMPARE(bar.max(), 128);
    QCOMPARE(bar.Value(), 129);
}

void TestBulkTransfer::programAbort_data() {
    QTest::addColumn<bool>("leftSet");
    QTest::addColumn<int>("exchanges");
    QTest::addColumn<QByteArray>("lastFrame");

    // An abort left from an earlier step stops it before its first write.
    QTest::newRow("left set") << true << 0 << QByteArray();
    // Pressed during the write of 128 on channel 5: checked before channel 6.
    QTest::newRow("during a channel") << false << 3 << QByteArray("F0005800000078C\r");
}

void TestBulkTransfer::programAbort() {
    QFETCH(bool, leftSet);
    QFETCH(int, exchanges);
    QFETCH(QByteArray, lastFrame);
    Rig rig;
    rig.ctx.state.AbortRequested = leftSet;
    rig.abortOn("F0005800000078C\r");
    QVERIFY(!scaler_program(rig.ctx, nullptr));
    QCOMPARE(rig.sim.commands().size(), exchanges);
    if (exchanges > 0)
        QCOMPARE(rig.sim.commands().last(), lastFrame);
}

QTEST_MAIN(TestBulkTransfer)
#include "tst_bulk_transfer.moc"
