// The parameter protocol against the simulator: the bytes on the wire, the answers, and every way
// an exchange can be skipped, refused or fail.
#include "frame_exchange.h"
#include "parameter_frame.h"
#include "parameter_protocol.h"
#include "sim_frames.h"
#include "sim_link.h"
#include "transfer_run.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(Transport)

class TestParameterProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wireBytes_data();
    void wireBytes();
    void skippedWhenClosedOrOffline_data();
    void skippedWhenClosedOrOffline();
    void busyWriteIsRecordedButNotSent();
    void demoModeSendsNothing();
    void readOnlyWriteKeptInTable();
    void refusalIsDoneButNotUsable();
    void silentScaler_data();
    void silentScaler();
    void lateAnswerNeverSettlesTheNextCommand();
    void ackTailNeverSettlesTheNextCommand();
    void acknowledgementLineIsOneLine_data();
    void acknowledgementLineIsOneLine();
    void damagedAnswersRejected_data();
    void damagedAnswersRejected();
    void writeRefusalIsALineOfItsOwn_data();
    void writeRefusalIsALineOfItsOwn();
    void linesThatAreNoAnswer_data();
    void linesThatAreNoAnswer();
    void acknowledgementNeverReadOutOfAnotherAnswer_data();
    void acknowledgementNeverReadOutOfAnotherAnswer();
    void acknowledgementAwaitingItsLineEndIsLostWithTheLink_data();
    void acknowledgementAwaitingItsLineEndIsLostWithTheLink();
    void refusedAtEntry_data();
    void refusedAtEntry();
    void fullMacroStopsRecordingAndReportsOnce();
    void checkChecksum_data();
    void checkChecksum();
    void createChecksum();
    void answerValue_data();
    void answerValue();
};

void TestParameterProtocol::wireBytes_data() {
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("reply");

    for (Transport t : {Transport::Tcp, Transport::Pty}) {
        const char* name = t == Transport::Tcp ? "tcp" : "pty";
        QTest::addRow("%s read 210 ch 0", name)
            << t << 128 << 0 << 0 << 210 << QByteArray::fromHex("46 38 30 30 30 44 32 35 32 0D")
            << QByteArray("F8000D20000A2F4\r");
        QTest::addRow("%s write 1 to 134 ch 0", name) << t << 0 << 0 << 1 << 134
                                                      << QByteArray("F000086000001"
                                                                    "87"
                                                                    "\r")
                                                      << QByteArray("F4040");
        QTest::addRow("%s write -1 to 128 ch 3", name) << t << 0 << 3 << -1 << 128
                                                       << QByteArray("F000380FFFFFF"
                                                                     "80"
                                                                     "\r")
                                                       << QByteArray("F4040");
        QTest::addRow("%s write 5 to 170 ch 255", name)
            << t << 0 << 255 << 5 << 170 << QByteArray("F00FFAA000005AE\r") << QByteArray("F4040");
        QTest::addRow("%s read 256 ch 0", name)
            << t << 128 << 0 << 0 << 256 << QByteArray("F80001090\r")
            << QByteArray("F800010000000"
                          "90"
                          "\r");
    }
    QTest::newRow("tcp write 2^24+1 keeps the low 24 bits")
        << Transport::Tcp << 0 << 0 << (1 << 24) + 1 << 134
        << QByteArray("F000086000001"
                      "87"
                      "\r")
        << QByteArray("F4040");
    QTest::newRow("tcp write -256") << Transport::Tcp << 0 << 0 << -256 << 134
                                    << QByteArray("F000086FFFF0084\r") << QByteArray("F4040");
    QTest::newRow("tcp read 187 ch 4")
        << Transport::Tcp << 128 << 4 << 0 << 187 << QByteArray("F8004BB3F\r")
        << QByteArray("F8004BB000000"
                      "3F"
                      "\r");
}

void TestParameterProtocol::wireBytes() {
    QFETCH(Transport, transport);
    QFETCH(int, cmd);
    QFETCH(int, channel);
    QFETCH(int, value);
    QFETCH(int, dataType);
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, reply);

    SimLink f;
    QVERIFY2(f.open(transport), qPrintable(f.ctx.link.lastError()));
    f.ctx.state.dt(dataType).Value.fill(-7);
    QByteArray got;
    QCOMPARE(User_ProtocolTXRX(f.ctx, cmd, channel, value, dataType, got, false), TXRX_DONE);
    QCOMPARE(f.wire, QList<QByteArray>{wire});
    QCOMPARE(f.sim.commands(), QList<QByteArray>{wire});
    QCOMPARE(got, reply);
    QVERIFY(!f.ctx.state.ProtocolBusy);
    if (cmd == 0) {
        QCOMPARE(f.sim.value(dataType, channel == 255 ? 0 : channel), value & 0xFFFFFF);
        // Channel 255 leaves the table alone; any other channel holds the value written.
        QCOMPARE(f.ctx.state.dt(dataType).Value[channel == 255 ? 0 : channel],
                 channel == 255 ? -7 : value);
    }
    QVERIFY(f.prompter.asked().empty());
}

// Nothing is sent, kept or recorded while the scaler is off-line or the link is not open; a write
// on a link that is not open while the scaler counts as on-line is a failure, never "done".
void TestParameterProtocol::skippedWhenClosedOrOffline_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("written"); // the write's result; the read is always "done"
    QTest::newRow("link closed") << false << true << false << int(TXRX_FAILED);
    QTest::newRow("link closed, demo mode") << false << true << true << int(TXRX_DONE);
    QTest::newRow("link closed, scaler offline") << false << false << false << int(TXRX_DONE);
    QTest::newRow("scaler offline") << true << false << false << int(TXRX_DONE);
}

void TestParameterProtocol::skippedWhenClosedOrOffline() {
    QFETCH(bool, open);
    QFETCH(bool, online);
    QFETCH(bool, demo);
    QFETCH(int, written);
    SimLink f;
    if (open)
        QVERIFY(f.open(Transport::Tcp));
    f.ctx.state.ScalerOnline = online;
    f.ctx.state.DemoMode = demo;
    f.ctx.state.MacroState = MacroRecording;
    QByteArray reply("untouched");
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 9, 134, reply, false), written);
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("untouched"));
    QCOMPARE(f.ctx.state.MacroCount, int16_t(0));
    QCOMPARE(f.ctx.state.dt(134).Value[0], 0);
    QVERIFY(f.wire.isEmpty());
    QVERIFY(f.prompter.asked().empty());
    QVERIFY(!f.ctx.state.ProtocolBusy);
}

void TestParameterProtocol::busyWriteIsRecordedButNotSent() {
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    AppState& s = f.ctx.state;
    s.MacroState = MacroRecording;
    s.ProtocolBusy = true; // an exchange further up the call chain
    QByteArray reply;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 2, 7, 134, reply, false), TXRX_BUSY);
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 134, reply, false), TXRX_BUSY);
    QCOMPARE(s.MacroCount, int16_t(1)); // the read is not recorded
    QCOMPARE(s.MacroBuffer.size(), std::size_t(2));
    QCOMPARE(s.MacroBuffer[1], (MacroRecord{CMD_WRITE, 2, 7, 134}));
    QCOMPARE(s.dt(134).Value[2], 0);
    QVERIFY(s.ProtocolBusy); // the outer exchange still owns it
    QVERIFY(f.wire.isEmpty());
}

void TestParameterProtocol::demoModeSendsNothing() {
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    f.ctx.state.DemoMode = true;
    f.ctx.state.MacroState = MacroRecording;
    QByteArray reply("before");
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 1, 33, 140, reply, false), TXRX_FAILED);
    QCOMPARE(f.ctx.state.dt(140).Value[1], 33);
    QCOMPARE(f.ctx.state.MacroCount, int16_t(1));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, reply, false), TXRX_FAILED);
    QCOMPARE(reply, QByteArray("before"));
    QVERIFY(f.wire.isEmpty());
    QVERIFY(!f.ctx.state.ProtocolBusy);
    QVERIFY(f.prompter.asked().empty());
}

void TestParameterProtocol::readOnlyWriteKeptInTable() {
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    f.ctx.state.dt(205).ReadOnly = VB_TRUE;
    f.ctx.state.MacroState = MacroRecording;
    QByteArray reply;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 12, 205, reply, false), TXRX_DONE);
    QCOMPARE(f.ctx.state.dt(205).Value[0], 12);
    QCOMPARE(f.ctx.state.MacroCount, int16_t(1));
    QVERIFY(f.wire.isEmpty());
    QCOMPARE(f.sim.value(205, 0), 0);
}

void TestParameterProtocol::refusalIsDoneButNotUsable() {
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    f.sim.setRefused(210, true);
    QByteArray reply;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, reply, false), TXRX_DONE);
    QVERIFY(reply.startsWith("F0000"));
    QVERIFY(reply.endsWith('\r'));
    QVERIFY(!User_CheckChecksum(reply));
    // A refused write never carries "F4040": it times out like a silent scaler.
    f.sim.setRefused(134, true);
    f.ctx.link.timings().answerMs = 100;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 1, 134, reply, true), TXRX_FAILED);
}

void TestParameterProtocol::silentScaler_data() {
    QTest::addColumn<int>("cmd");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("sub");
    QTest::newRow("read") << 128 << false << 9007
                          << "User_ProtocolTXRX : Failed to read :  : 4638303030443235320D";
    QTest::newRow("write") << 0 << false << 9006
                           << "User_ProtocolTXRX : Failed to write :  : "
                              "4630303030443230303030303144330D";
    QTest::newRow("quiet read") << 128 << true << 0 << QString();
    QTest::newRow("quiet write") << 0 << true << 0 << QString();
}

void TestParameterProtocol::silentScaler() {
    QFETCH(int, cmd);
    QFETCH(bool, quiet);
    QFETCH(int, error);
    QFETCH(QString, sub);
    QTemporaryDir dir;
    SimLink f;
    f.ctx.errors.starterrorhandler(dir.filePath("error.log"), 2);
    QVERIFY(f.open(Transport::Tcp));
    f.sim.setFault(q5sim::Fault::Silent);
    f.ctx.link.timings().answerMs = 100;
    if (!quiet)
        f.prompter.answer(PromptAnswer::Ok);
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(User_ProtocolTXRX(f.ctx, cmd, 0, 1, 210, reply, quiet), TXRX_FAILED);
    const qint64 ms = clock.elapsed();
    QVERIFY2(ms >= 99, qPrintable(QString::number(ms)));
    QVERIFY(!f.ctx.state.ProtocolBusy);
    QVERIFY(f.prompter.unexpected().isEmpty());
    QFile log(dir.filePath("error.log"));
    if (quiet) {
        QVERIFY(f.prompter.asked().empty());
        QVERIFY(!log.exists() || log.size() == 0);
        return;
    }
    QCOMPARE(f.prompter.asked().size(), std::size_t(1));
    QVERIFY(f.prompter.asked()[0].text.startsWith(QStringLiteral("Error %1").arg(error)));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString line = QString::fromLatin1(log.readAll());
    QVERIFY2(line.contains(QStringLiteral(" FILE:mod_scler_user_commands SUB:") + sub +
                           QStringLiteral(" Error:%1 ").arg(error)),
             qPrintable(line));
}

void TestParameterProtocol::lateAnswerNeverSettlesTheNextCommand() {
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    f.sim.setValue(196, 0, 0x11);
    f.sim.setValue(134, 0, 0x22);
    // The read of 210 goes unanswered in its time; its answer comes only after the next
    // command has been answered.
    f.sim.setFault(q5sim::Fault::Silent, 1);
    f.ctx.link.timings().answerMs = 100;
    QSignalSpy arrived(&f.ctx.link, &ScalerLink::received);
    QByteArray reply;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, reply, true), TXRX_FAILED);
    f.ctx.link.timings() = LinkTimings::patient();
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 196, reply, true), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F8000C4000011") + "55\r");
    // The late answer arrives while nothing waits; it must not settle the next read.
    arrived.clear();
    f.sim.sendUnsolicited(f.sim.parameterAnswer("F8000D252\r"));
    QTRY_VERIFY(std::any_of(arrived.begin(), arrived.end(), [](const QList<QVariant>& a) {
        return a[0].toByteArray().contains("D2");
    }));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 134, reply, true), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F80008600002228\r"));
    QVERIFY(User_CheckChecksum(reply));
}

// A scaler that sends the rest of its acknowledgement line after a pause, over a real serial
// line: each write is settled by its "F4040" before the rest comes, and the rest, arriving
// during the next exchange ahead of that exchange's answer, never settles it. The rests are
// chosen to look like answers: "F4040" inside a line, and a read's own echo at a line's start.
void TestParameterProtocol::ackTailNeverSettlesTheNextCommand() {
    SimLink f;
    f.sim.setBaud(57600);
    f.sim.setLateAckTails(1);
    QVERIFY(f.open(Transport::Pty));
    f.sim.setValue(196, 0, 0x11);
    QList<QByteArray> events; // "> " what was sent, "< " what arrived, in order
    QObject::connect(&f.ctx.link, &ScalerLink::sent,
                     [&events](const QByteArray& b) { events.append("> " + b); });
    QObject::connect(&f.ctx.link, &ScalerLink::received,
                     [&events](const QByteArray& b) { events.append("< " + b); });

    QByteArray reply;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 0xF40401, 134, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 196, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F8000C4000011") + "55\r");
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 0x000C41, 248, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 196, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F8000C4000011") + "55\r");
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 7, 134, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 8, 134, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    QVERIFY(f.prompter.asked().empty());
    QCOMPARE(f.sim.commands(),
             (QList<QByteArray>{"F000086F404017F\r", "F8000C444\r", "F0000F8000C4145\r",
                                "F8000C444\r", "F0000860000078D\r", "F0000860000088E\r"}));
    QCOMPARE(f.sim.value(134, 0), 8);
    QCOMPARE(f.sim.value(248, 0), 0xC41);

    QByteArray arrived;
    for (const QByteArray& e : events)
        if (e.startsWith("< "))
            arrived += e.mid(2);
    QCOMPARE(arrived, QByteArray("F4040"
                                 "86F40401FF\r"
                                 "F8000C400001155\r"
                                 "F4040"
                                 "F8000C41C5\r"
                                 "F8000C400001155\r"
                                 "F4040"
                                 "860000070D\r"
                                 "F4040")); // the last rest waits for a next command
    // The rest of each acknowledgement began to arrive only after the command that followed it
    // had gone out (the second, fourth and sixth command): no write waited for it.
    const QList<QPair<qsizetype, int>> rests{{5, 2}, {37, 4}, {69, 6}}; // where, sends before
    for (const auto& [restAt, sendsBefore] : rests) {
        qsizetype received = 0;
        int sends = 0;
        for (const QByteArray& e : events) {
            if (!e.startsWith("< ")) {
                ++sends;
                continue;
            }
            received += e.size() - 2;
            if (received > restAt)
                break;
        }
        QVERIFY2(sends >= sendsBefore, qPrintable(QString::number(restAt)));
    }
}

// However a write's acknowledgement comes (the bare "F4040", the whole line at once, the whole
// line a few bytes at a time on a paced line, the rest of the line late, during the next
// exchange, a line of 16, 17 or 20 characters whose rest begins "F0000"), each write is settled by
// its own acknowledgement: the rest of a line, here always one that begins "F0000" (a write of 0 to
// data type 240 on channel 0, or the simulator's line of another length), is neither the next
// write's refusal nor the next read's answer.
void TestParameterProtocol::acknowledgementLineIsOneLine_data() {
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<bool>("bare");
    QTest::addColumn<int>("ackLength"); // 0: the whole 16-character line of the write
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("tailPauseMs");
    QTest::addColumn<QByteArray>("arrived");

    const QByteArray bare("F4040"
                          "F8000C400001155\r"
                          "F4040"
                          "F4040");
    const QByteArray whole("F4040F000000070\r"
                           "F4040F000000070\r"
                           "F8000C400001155\r"
                           "F4040F000000070\r"
                           "F4040");
    // The rest of the last acknowledgement comes at once, or, late, only with a next command.
    const QByteArray lastRest("8600000107\r");
    const QByteArray line16("F4040F000000000\r");
    const QByteArray line17("F4040F0000000000\r");
    // The longest line whose rest is still shorter than an answer line.
    const QByteArray line20("F4040F0000000000000\r");
    for (Transport t : {Transport::Pty, Transport::Tcp}) {
        const char* name = t == Transport::Tcp ? "tcp" : "pty";
        QTest::addRow("%s bare F4040", name)
            << t << true << 0 << 0 << 0 << QByteArray("F4040") + bare;
        QTest::addRow("%s whole line", name) << t << false << 0 << 0 << 0 << whole + lastRest;
        QTest::addRow("%s whole line in pieces at 57600 baud", name)
            << t << false << 0 << 57600 << 0 << whole + lastRest;
        QTest::addRow("%s rest of the line late", name) << t << false << 0 << 0 << 1 << whole;
        QTest::addRow("%s rest of the line late at 57600 baud", name)
            << t << false << 0 << 57600 << 1 << whole;
        for (int length : {16, 17, 20}) {
            const QByteArray line = length == 16 ? line16 : length == 17 ? line17 : line20;
            const QByteArray all = line + line + "F8000C400001155\r" + line + line;
            QTest::addRow("%s %d-character line", name, length)
                << t << false << length << 0 << 0 << all;
            QTest::addRow("%s %d-character line in pieces at 57600 baud", name, length)
                << t << false << length << 57600 << 0 << all;
            QTest::addRow("%s %d-character line, its rest late at 57600 baud", name, length)
                << t << false << length << 57600 << 1 << all.chopped(line.size() - 5);
        }
    }
}

void TestParameterProtocol::acknowledgementLineIsOneLine() {
    QFETCH(Transport, transport);
    QFETCH(bool, bare);
    QFETCH(int, ackLength);
    QFETCH(int, baud);
    QFETCH(int, tailPauseMs);
    QFETCH(QByteArray, arrived);
    SimLink f;
    f.sim.setBaud(baud);
    f.sim.setBareAcks(bare);
    f.sim.setAckLength(ackLength);
    f.sim.setLateAckTails(tailPauseMs);
    QVERIFY(f.open(transport));
    f.sim.setValue(196, 0, 0x11);
    f.sim.setValue(240, 0, 5);
    QByteArray received;
    QObject::connect(&f.ctx.link, &ScalerLink::received,
                     [&received](const QByteArray& b) { received += b; });

    QByteArray reply;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 0, 240, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 0, 240, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 196, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F8000C400001155\r"));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 0, 240, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 1, 134, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    QVERIFY(f.prompter.asked().empty());
    QVERIFY(f.log().isEmpty());
    QCOMPARE(f.sim.value(240, 0), 0);
    QCOMPARE(f.sim.value(134, 0), 1);
    // What came, the last acknowledgement's rest among it, may still be on its way.
    QTRY_COMPARE(received, arrived);
    QVERIFY(!f.ctx.link.wasLost());
}

// An answer is read where it stands on its line: stray bytes before it are no part of it, and
// an answer whose checksum is wrong is no answer (the exchange fails as an unanswered one).
void TestParameterProtocol::damagedAnswersRejected_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QByteArray>("junk");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("reply");
    const QByteArray answer("F8000D20000A2F4\r");
    QTest::newRow("three stray bytes before the answer")
        << int(q5sim::Fault::Junk) << QByteArray("\x00\xA5\x23", 3) << TXRX_DONE << answer;
    QTest::newRow("a stray letter before the answer")
        << int(q5sim::Fault::Junk) << QByteArray("x") << TXRX_DONE << answer;
    QTest::newRow("a garbage line before the answer")
        << int(q5sim::Fault::Junk) << QByteArray("~#?!%\r") << TXRX_DONE << answer;
    QTest::newRow("refusal text inside garbage")
        << int(q5sim::Fault::Junk) << QByteArray("xF0000") << TXRX_DONE << answer;
    QTest::newRow("corrupted checksum") << int(q5sim::Fault::CorruptChecksum) << QByteArray()
                                        << TXRX_FAILED << QByteArray("F8000D20000A2F5\r");
}

void TestParameterProtocol::damagedAnswersRejected() {
    QFETCH(int, fault);
    QFETCH(QByteArray, junk);
    QFETCH(int, result);
    QFETCH(QByteArray, reply);
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    f.sim.setJunk(junk);
    f.sim.setFault(q5sim::Fault(fault), 1);
    QByteArray got;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, got, true), result);
    QCOMPARE(got, reply);
    QCOMPARE(usableAnswerValue(got).has_value(), result == TXRX_DONE);
    // The next exchange is answered as ever.
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, got, true), TXRX_DONE);
    QCOMPARE(got, QByteArray("F8000D20000A2F4\r"));
    QVERIFY(f.prompter.asked().empty());
}

// A write's refusal is a line that begins with "F0000": the scaler is there and refused, which
// is reported each time and never adds up to a loss. "F0000" inside other bytes is no answer:
// three such in a row in a transfer, and the scaler is lost with one box.
void TestParameterProtocol::writeRefusalIsALineOfItsOwn_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("boxes"); // their first lines
    const QString refused = QStringLiteral("Error 9006");
    QTest::newRow("a refusal line")
        << QByteArray("F0000860000008C\r") << QStringList{refused, refused, refused};
    QTest::newRow("a refusal line after a stray byte")
        << QByteArray("~F0000860000008C\r") << QStringList{refused, refused, refused};
    QTest::newRow("F0000 inside garbage")
        << QByteArray("~F0000~~~~~~~~~~~~~~\r") << QStringList{QStringLiteral("Scaler OFF-Line")};
    QTest::newRow("F0000 after a stray byte on a short line")
        << QByteArray("xF0000\r") << QStringList{QStringLiteral("Scaler OFF-Line")};
    // A refusal or a late read answer that the deadline may have cut acknowledges nothing.
    QTest::newRow("a refusal that holds F4040, cut by the deadline")
        << QByteArray("F0000F4040") << QStringList{QStringLiteral("Scaler OFF-Line")};
}

void TestParameterProtocol::writeRefusalIsALineOfItsOwn() {
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, boxes);
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    // A write that gets no answer waits out its answer time: briefly, as nothing else comes (a
    // refusal settles it at once).
    f.ctx.link.timings().answerMs = 100;
    f.sim.setHandler('F', [answer](const QByteArray& in) {
        const qsizetype cr = in.indexOf('\r');
        return cr < 0 ? q5sim::ScalerSim::Handled{} : q5sim::ScalerSim::Handled{cr + 1, answer};
    });
    f.prompter.setDefaultAnswer(PromptAnswer::Ok);
    {
        TransferRun run(f.ctx, QStringLiteral("Programming"), QStringLiteral("test"),
                        QStringLiteral("writes"));
        for (int i = 0; i < 3; ++i) {
            QByteArray reply;
            QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 1, 134, reply, false), TXRX_FAILED);
        }
    }
    QStringList shown;
    for (const PromptRequest& r : f.prompter.asked())
        shown << r.text.section(QStringLiteral("\r\n"), 0, 0);
    QCOMPARE(shown, boxes);
    QCOMPARE(f.ctx.link.wasLost(), boxes.size() == 1);
}

// Lines that are no answer. An answer line one character short or long is none even with its
// checksum right: the read is a miss, reported unless quiet, and the table keeps its value. A line
// of its own that holds "F0000" or the read's head after other bytes is neither the answer nor a
// refusal: the answer that follows it is the one read.
void TestParameterProtocol::linesThatAreNoAnswer_data() {
    QTest::addColumn<int>("cmd"); // a read of 210 or a write of 1 to 134, on channel 0
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("answerFollows");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("reply");  // of an exchange that is done
    QTest::addColumn<QStringList>("boxes"); // their first lines
    const QByteArray answer("F8000D20000A2F4\r");
    const QStringList missed{QStringLiteral("Error 9007")};
    QTest::newRow("read: 15 characters, checksum right")
        << CMD_READ << QByteArray("F8000D2000A25C\r") << false << false << TXRX_FAILED
        << QByteArray() << missed;
    QTest::newRow("read: 17 characters, checksum right")
        << CMD_READ << QByteArray("F8000D200000A25C\r") << false << false << TXRX_FAILED
        << QByteArray() << missed;
    QTest::newRow("quiet read: 15 characters, checksum right")
        << CMD_READ << QByteArray("F8000D2000A25C\r") << false << true << TXRX_FAILED
        << QByteArray() << QStringList();
    QTest::newRow("read: F0000 after two bytes on a short line")
        << CMD_READ << QByteArray("xyF0000\r") << true << false << TXRX_DONE << answer
        << QStringList();
    QTest::newRow("read: F0000 after two bytes on a 16-character line")
        << CMD_READ << QByteArray("ZZF000012345678\r") << true << false << TXRX_DONE << answer
        << QStringList();
    QTest::newRow("read: its head after two bytes")
        << CMD_READ << QByteArray("xyF8000D2\r") << true << false << TXRX_DONE << answer
        << QStringList();
    QTest::newRow("write: F0000 after two bytes on a short line")
        << CMD_WRITE << QByteArray("xyF0000\r") << true << false << TXRX_DONE << QByteArray("F4040")
        << QStringList();
    QTest::newRow("write: F0000 after two bytes on a 16-character line")
        << CMD_WRITE << QByteArray("ZZF000012345678\r") << true << false << TXRX_DONE
        << QByteArray("F4040") << QStringList();
    // A line shorter than an answer line is no refusal, whatever it begins with.
    QTest::newRow("read: a 15-character line that begins F0000")
        << CMD_READ << QByteArray("F0000D20000A2F\r") << true << false << TXRX_DONE << answer
        << QStringList();
    QTest::newRow("write: a 15-character line that begins F0000")
        << CMD_WRITE << QByteArray("F000086000001D\r") << true << false << TXRX_DONE
        << QByteArray("F4040") << QStringList();
    QTest::newRow("write: F0000 alone on its line")
        << CMD_WRITE << QByteArray("F0000\r") << true << false << TXRX_DONE << QByteArray("F4040")
        << QStringList();
    // A write's acknowledgement counts wherever it stands; a refusal is a whole line.
    QTest::newRow("write: stray bytes before a bare F4040")
        << CMD_WRITE
        << QByteArray("\x00\xA5\x23"
                      "F4040",
                      8)
        << false << false << TXRX_DONE << QByteArray("F4040") << QStringList();
    QTest::newRow("write: stray bytes before a 17-character acknowledgement line")
        << CMD_WRITE
        << QByteArray("\x00\xA5\x23"
                      "F4040F0000000000\r",
                      20)
        << false << false << TXRX_DONE << QByteArray("F4040") << QStringList();
    QTest::newRow("write: stray bytes before a refusal")
        << CMD_WRITE
        << QByteArray("\x00\xA5\x23"
                      "F0000860000008C\r",
                      19)
        << false << false << TXRX_FAILED << QByteArray()
        << QStringList{QStringLiteral("Error 9006")};
    QTest::newRow("write: F4040 inside a refusal line")
        << CMD_WRITE << QByteArray("F0000F404000000\r") << false << false << TXRX_FAILED
        << QByteArray() << QStringList{QStringLiteral("Error 9006")};
    // The deadline cuts a line that may be a refusal or a late read answer: no acknowledgement.
    QTest::newRow("write: a refusal that holds F4040, cut by the deadline")
        << CMD_WRITE << QByteArray("F0000F4040") << false << false << TXRX_FAILED << QByteArray()
        << QStringList{QStringLiteral("Error 9006")};
    QTest::newRow("write: a late read answer that holds F4040, cut by the deadline")
        << CMD_WRITE << QByteArray("F8000C4F4040") << false << false << TXRX_FAILED << QByteArray()
        << QStringList{QStringLiteral("Error 9006")};
}

void TestParameterProtocol::linesThatAreNoAnswer() {
    QFETCH(int, cmd);
    QFETCH(QByteArray, line);
    QFETCH(bool, answerFollows);
    QFETCH(bool, quiet);
    QFETCH(int, result);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, boxes);
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    // The scaler's own answer comes a moment after the line, so that the line is all the link
    // has when it first looks.
    answerFrames(f.sim, [&f, line, answerFollows](const QByteArray& frame) {
        if (answerFollows)
            f.sim.sendUnsolicited(f.sim.parameterAnswer(frame), 50);
        return line;
    });
    f.prompter.setDefaultAnswer(PromptAnswer::Ok);
    // A read left without an answer, and a write whose line does not end, wait out a brief
    // deadline (a refusal settles a write at once).
    if (result == TXRX_FAILED && (cmd == CMD_READ || !line.endsWith('\r')))
        f.ctx.link.timings().answerMs = 100;
    const int dataType = cmd == CMD_READ ? 210 : 134;
    f.ctx.state.dt(dataType).Value[0] = -7;
    QByteArray got;
    QCOMPARE(User_ProtocolTXRX(f.ctx, cmd, 0, 1, dataType, got, quiet), result);
    if (result == TXRX_DONE)
        QCOMPARE(got, reply);
    QCOMPARE(f.ctx.state.dt(dataType).Value[0], cmd == CMD_READ ? -7 : 1);
    QStringList shown;
    for (const PromptRequest& r : f.prompter.asked())
        shown << r.text.section(QStringLiteral("\r\n"), 0, 0);
    QCOMPARE(shown, boxes);
    QVERIFY(!f.ctx.link.wasLost());
}

// "F4040" inside another answer line acknowledges nothing: a read's answer that comes late,
// during a write's wait, holds it in its data type or value, and a refusal may hold it too. The
// line decides once it is whole, also when it comes in pieces (each piece goes out once the link
// has the one before): the write goes on waiting, and takes the refusal or the acknowledgement
// that follows, or misses when nothing more comes. An "F4040" whose line may still be such an
// answer and does not end before the write's time is up acknowledges nothing either: the deadline
// may have cut that answer, and the write misses with what came as its reply. An "F4040" that no
// such answer can hold counts at once. The write is of 0 to data type 240.
void TestParameterProtocol::acknowledgementNeverReadOutOfAnotherAnswer_data() {
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<QList<QByteArray>>("pieces"); // what comes for the write, in order
    QTest::addColumn<bool>("timeRunsOut");         // nothing settles the write before its time
    QTest::addColumn<int>("heard");                // Heard
    QTest::addColumn<QByteArray>("reply");
    const QByteArray lateRead("F8000C4F404013D\r"); // data type 196, value F40401
    const QByteArray stray("\x00\xA5\x23", 3);
    const QByteArray refusal("F0000F0000000F0\r");
    for (Transport t : {Transport::Tcp, Transport::Pty}) {
        const char* name = t == Transport::Tcp ? "tcp" : "pty";
        QTest::addRow("%s late read answer, F4040 in its value, then silence", name)
            << t << QList<QByteArray>{lateRead} << true << int(Heard::Damaged) << lateRead;
        QTest::addRow("%s late read answer, F4040 in its value, then a refusal", name)
            << t << QList<QByteArray>{lateRead, refusal} << false << int(Heard::Refusal) << refusal;
        QTest::addRow("%s late read answer, F4040 in its data type and value", name)
            << t << QList<QByteArray>{"F8000CF404012E1\r", refusal} << false << int(Heard::Refusal)
            << refusal;
        QTest::addRow("%s late read answer in two pieces", name)
            << t << QList<QByteArray>{"F8000C4F4040", "13D\r", refusal} << false
            << int(Heard::Refusal) << refusal;
        QTest::addRow("%s late read answer after stray bytes", name)
            << t << QList<QByteArray>{stray + lateRead, refusal} << false << int(Heard::Refusal)
            << refusal;
        QTest::addRow("%s late read answer, then the acknowledgement", name)
            << t << QList<QByteArray>{lateRead, "F4040"} << false << int(Heard::Answer)
            << QByteArray("F4040");
        // The refusal's head stands ten characters before the "F4040" (the most an answer line
        // allows), the line comes in two pieces, or stray bytes stand before the refusal.
        QTest::addRow("%s refusal, F4040 at its end", name)
            << t << QList<QByteArray>{"F0000ABCDEF4040\r"} << false << int(Heard::Refusal)
            << QByteArray("F0000ABCDEF4040\r");
        QTest::addRow("%s refusal in two pieces, F4040 in the first", name)
            << t << QList<QByteArray>{"F0000F4040", "00000\r"} << false << int(Heard::Refusal)
            << QByteArray("F0000F404000000\r");
        QTest::addRow("%s refusal after stray bytes, F4040 inside", name)
            << t << QList<QByteArray>{"xxF0000F404000000\r"} << false << int(Heard::Refusal)
            << QByteArray("F0000F404000000\r");
        // A head before an acknowledgement whose line ends elsewhere is a stray byte like any.
        QTest::addRow("%s a read's head before a whole acknowledgement line", name)
            << t << QList<QByteArray>{"F80F4040F000000000\r"} << false << int(Heard::Answer)
            << QByteArray("F4040");
        // Lines the deadline cuts: a refusal whose digits hold "F4040", a late read answer, and a
        // read's head in stray bytes before a bare "F4040".
        QTest::addRow("%s refusal cut by the deadline after its F4040", name)
            << t << QList<QByteArray>{"F0000F4040"} << true << int(Heard::Damaged)
            << QByteArray("F0000F4040");
        QTest::addRow("%s late read answer cut by the deadline after its F4040", name)
            << t << QList<QByteArray>{"F8000C4F4040"} << true << int(Heard::Damaged)
            << QByteArray("F8000C4F4040");
        // Whole but for the carriage return when the time is up: as cut as any. With its carriage
        // return in time, the line is that answer.
        QTest::addRow("%s refusal cut by the deadline before its carriage return", name)
            << t << QList<QByteArray>{"F0000F404000000"} << true << int(Heard::Damaged)
            << QByteArray("F0000F404000000");
        QTest::addRow("%s late read answer cut by the deadline before its carriage return", name)
            << t << QList<QByteArray>{"F8000C4F404013D"} << true << int(Heard::Damaged)
            << QByteArray("F8000C4F404013D");
        QTest::addRow("%s refusal, its carriage return apart", name)
            << t << QList<QByteArray>{"F0000F404000000", "\r"} << false << int(Heard::Refusal)
            << QByteArray("F0000F404000000\r");
        QTest::addRow("%s late read answer, its carriage return apart", name)
            << t << QList<QByteArray>{"F8000C4F404013D", "\r", refusal} << false
            << int(Heard::Refusal) << refusal;
        QTest::addRow("%s a read's head in stray bytes before a bare F4040", name)
            << t << QList<QByteArray>{stray + "F80" + stray + "F4040"} << true
            << int(Heard::Damaged)
            << QByteArray("\x00\xA5\x23"
                          "F80\x00\xA5\x23"
                          "F4040",
                          14);
        // No answer line can hold these: they count at once.
        QTest::addRow("%s stray bytes before a bare F4040", name)
            << t << QList<QByteArray>{stray + "F4040"} << false << int(Heard::Answer)
            << QByteArray("F4040");
        QTest::addRow("%s a read's head, its line gone past where its answer would end", name)
            << t << QList<QByteArray>{"F80xxF4040yyyyyy"} << false << int(Heard::Answer)
            << QByteArray("F4040");
    }
}

void TestParameterProtocol::acknowledgementNeverReadOutOfAnotherAnswer() {
    QFETCH(Transport, transport);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(bool, timeRunsOut);
    QFETCH(int, heard);
    QFETCH(QByteArray, reply);
    SimLink f;
    QVERIFY(f.open(transport));
    const ParameterFrame::Frame write = ParameterFrame::build(CMD_WRITE, 0, 240, 0);
    answerFrames(f.sim, [&pieces](const QByteArray&) { return pieces.first(); });
    qsizetype total = 0;
    for (const QByteArray& p : pieces)
        total += p.size();
    qsizetype received = 0;
    qsizetype expected = 0; // the bytes the link has once the last piece sent is in
    int next = 0;
    QObject::connect(&f.ctx.link, &ScalerLink::received, [&](const QByteArray& b) {
        received += b.size();
        if (received == expected && next < pieces.size()) {
            expected += pieces[next].size();
            f.sim.sendUnsolicited(pieces[next++]);
        }
    });
    // A write that something settles waits as long as a busy machine needs. One whose time runs
    // out is judged only when everything came within it: when a busy machine brings the bytes
    // later, they are let in (the next write drops them as stale) and the write goes again with
    // more time.
    int ms = timeRunsOut ? 250 : f.ctx.link.timings().answerMs;
    Heard got = Heard::Nothing;
    QByteArray gotReply;
    for (;;) {
        received = 0;
        expected = pieces.first().size();
        next = 1;
        got = exchangeFrame(f.ctx.link, ParameterExchange{write.view(), false, ms}, gotReply);
        if (!timeRunsOut || received == total)
            break;
        QTRY_COMPARE_WITH_TIMEOUT(received, total, 20000);
        ms *= 4;
        QVERIFY(ms <= 16000);
    }
    QCOMPARE(int(got), heard);
    QCOMPARE(gotReply, reply);
}

// The link is lost while an "F4040" waits for its line to end (the line may be a refusal): the
// write is not done, and the loss is its own, not the next exchange's.
void TestParameterProtocol::acknowledgementAwaitingItsLineEndIsLostWithTheLink_data() {
    QTest::addColumn<Transport>("transport");
    QTest::newRow("tcp") << Transport::Tcp;
    QTest::newRow("pty") << Transport::Pty;
}

void TestParameterProtocol::acknowledgementAwaitingItsLineEndIsLostWithTheLink() {
    QFETCH(Transport, transport);
    SimLink f;
    QVERIFY(f.open(transport));
    const QByteArray cut("F0000F4040");
    answerFrames(f.sim, [&cut](const QByteArray&) { return cut; });
    qsizetype received = 0;
    QObject::connect(&f.ctx.link, &ScalerLink::received, [&](const QByteArray& b) {
        received += b.size();
        if (received == cut.size())
            f.sim.dropLink();
    });
    const ParameterFrame::Frame write = ParameterFrame::build(CMD_WRITE, 0, 240, 0);
    QByteArray reply;
    QCOMPARE(int(exchangeFrame(
                 f.ctx.link, ParameterExchange{write.view(), false, f.ctx.link.timings().answerMs},
                 reply)),
             int(Heard::LinkLost));
    QCOMPARE(received, cut.size());
    QVERIFY(f.ctx.link.wasLost());
    QVERIFY(f.ctx.link.takeLoss());
}

void TestParameterProtocol::refusedAtEntry_data() {
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("dataType");
    QTest::newRow("write data type 127") << 0 << 0 << 127;
    QTest::newRow("read data type 257") << 128 << 0 << 257;
    QTest::newRow("write channel 11") << 0 << 11 << 134;
    QTest::newRow("write channel -1") << 0 << -1 << 134;
    QTest::newRow("read channel 254") << 128 << 254 << 134;
}

void TestParameterProtocol::refusedAtEntry() {
    QFETCH(int, cmd);
    QFETCH(int, channel);
    QFETCH(int, dataType);
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    f.ctx.state.MacroState = MacroRecording;
    f.prompter.answer(PromptAnswer::Yes); // even "continue" sends nothing
    QByteArray reply("kept");
    QCOMPARE(User_ProtocolTXRX(f.ctx, cmd, channel, 5, dataType, reply, true), TXRX_FAILED);
    QCOMPARE(f.prompter.asked().size(), std::size_t(1));
    QVERIFY(f.wire.isEmpty());
    QCOMPARE(reply, QByteArray("kept"));
    QCOMPARE(f.ctx.state.MacroCount, int16_t(0));
    QVERIFY(!f.ctx.state.ProtocolBusy);
}

void TestParameterProtocol::fullMacroStopsRecordingAndReportsOnce() {
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    AppState& s = f.ctx.state;
    s.MacroState = MacroRecording;
    s.MacroCount = 32767;
    s.MacroBuffer.resize(32768);
    f.prompter.answer(PromptAnswer::Yes);
    QByteArray reply;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 1, 134, reply, false), TXRX_DONE);
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 2, 134, reply, false), TXRX_DONE);
    QCOMPARE(f.prompter.asked().size(), std::size_t(1));
    QCOMPARE(s.MacroCount, int16_t(32767));
    QCOMPARE(s.MacroBuffer.size(), std::size_t(32768));
    QCOMPARE(f.wire.size(), 2);
    // Leaving the report with "No" leaves the write unsent.
    s.MacroFullReported = false;
    f.prompter.answer(PromptAnswer::No);
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 3, 134, reply, false), TXRX_FAILED);
    QCOMPARE(f.wire.size(), 2);
    QVERIFY(!s.ProtocolBusy);
}

void TestParameterProtocol::checkChecksum_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("usable");
    QTest::newRow("version 162") << QByteArray("F8000D20000A2F4\r") << true;
    QTest::newRow("version 161") << QByteArray("F8000D20000A1F3\r") << true;
    QTest::newRow("value 469") << QByteArray("F8000880001D5DE\r") << true;
    QTest::newRow("lower-case checksum") << QByteArray("F8000D20000A2f4\r") << false;
    QTest::newRow("wrong checksum") << QByteArray("F8000D20000A2F5\r") << false;
    QTest::newRow("refusal") << QByteArray("F0000D2000000D2\r") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("six characters") << QByteArray("F80\r00") << false;
    QTest::newRow("junk first") << QByteArray("~#?!%F8000D20000A2F4\r") << false;
    QTest::newRow("sum below 16") << QByteArray("F01000001\r") << false;
    QTest::newRow("long garbage") << QByteArray(300, 'F') + "\r" << false;
}

void TestParameterProtocol::checkChecksum() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, usable);
    QCOMPARE(User_CheckChecksum(reply), usable);
}

void TestParameterProtocol::createChecksum() {
    QCOMPARE(User_CreateChecksum("46303030303836303030303031"), QByteArray("3837"));
    QCOMPARE(User_CreateChecksum("46383030304432"), QByteArray("3532"));
    QCOMPARE(User_CreateChecksum("46303030333830464646464646"), QByteArray("3830"));
}

void TestParameterProtocol::answerValue_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("usable");
    QTest::newRow("16 characters") << QByteArray("F8000D20000A2F4\r") << 162 << true;
    QTest::newRow("10 characters") << QByteArray("F8000D2AB\r") << 0 << true;
    QTest::newRow("lower case digits") << QByteArray("F8000D20000a2F4\r") << 162 << true;
    QTest::newRow("a non-hex character") << QByteArray("F8000D200G0A2F4\r") << 0 << false;
    QTest::newRow("a sign among the digits") << QByteArray("F8000D2-000A2F4\r") << 0 << false;
    QTest::newRow("eight digits") << QByteArray("F8000D212345678AB\r") << 0x12345678 << true;
    QTest::newRow("more than eight digits")
        << QByteArray("F8000D21234567890ABCDEF\r") << 0 << false;
    QTest::newRow("beyond 32 bits signed") << QByteArray("F8000D2FFFFFFFF0000\r") << 0 << false;
}

void TestParameterProtocol::answerValue() {
    QFETCH(QByteArray, reply);
    QFETCH(int, value);
    QFETCH(bool, usable);
    const auto v = ::answerValue(reply);
    QCOMPARE(v.has_value(), usable);
    if (usable)
        QCOMPARE(*v, value);
}

QTEST_GUILESS_MAIN(TestParameterProtocol)
#include "tst_parameter_protocol.moc"
