// The link against a misbehaving peer and a hostile error log: a peer that hangs up or floods
// the line, an acknowledgement with no line end, the fatal end of the program, and an
// "error.log" that is huge, a pipe or a folder.

#include "sim_link.h"

#include "parameter_protocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestLinkReliability : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transports_data();
    void droppedLinkIsNoticed_data() { transports_data(); }
    void droppedLinkIsNoticed();
    void floodingPeer_data() { transports_data(); }
    void floodingPeer();
    void bareAcknowledgement_data() { transports_data(); }
    void bareAcknowledgement();
    void fatalEndSendsNothing();
    void errorLogRotates();
    void errorLogNotAPlainFile_data();
    void errorLogNotAPlainFile();
};

void TestLinkReliability::transports_data() {
    QTest::addColumn<Transport>("transport");
    QTest::newRow("tcp") << Transport::Tcp;
    QTest::newRow("pty") << Transport::Pty;
}

// The peer goes away while nothing is being exchanged: the link says so at once, and an exchange
// on it fails instead of passing as "done", without a report of its own (the loss is told once,
// on its own). A link closed on purpose stays quiet.
void TestLinkReliability::droppedLinkIsNoticed() {
    QFETCH(Transport, transport);
    SimLink f;
    QVERIFY2(f.open(transport), qPrintable(f.ctx.link.lastError()));
    QSignalSpy lost(&f.ctx.link, &ScalerLink::linkLost);
    f.sim.dropLink();
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 20000);
    QVERIFY(f.ctx.link.wasLost());
    QVERIFY(!f.ctx.link.IsOpen());
    QVERIFY(!f.ctx.link.lastError().isEmpty());

    QByteArray reply = "before";
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, reply, false), TXRX_FAILED);
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 5, 134, reply, false), TXRX_FAILED);
    QCOMPARE(f.wire.size(), 0);
    QVERIFY(f.prompter.asked().empty());

    f.ctx.link.CloseLink();
    QVERIFY(!f.ctx.link.wasLost());
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, reply, true), TXRX_DONE);
    QCOMPARE(lost.size(), 1);
}

// Endless bytes with no carriage return: the read ends at its deadline, keeps a bounded reply,
// and its report quotes only the start of it.
void TestLinkReliability::floodingPeer() {
    QFETCH(Transport, transport);
    QTemporaryDir dir;
    SimLink f;
    f.ctx.errors.starterrorhandler(dir.filePath(QStringLiteral("error.log")), 2);
    QVERIFY(f.open(transport));
    f.sim.setFault(q5sim::Fault::Silent);
    f.ctx.link.timings().answerMs = 100;
    f.sim.startFlood(QByteArray(4096, 'A'));
    f.prompter.answer(PromptAnswer::Ok); // 9007
    QByteArray reply;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 136, reply, false), TXRX_FAILED);
    f.sim.stopFlood();
    QVERIFY2(reply.size() <= 4096, qPrintable(QString::number(reply.size())));
    QVERIFY(reply.startsWith("AAAA"));

    QFile log(dir.filePath(QStringLiteral("error.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray line = log.readAll();
    QVERIFY2(line.size() < 400, line.left(400).constData());
    QVERIFY(line.contains("SUB:User_ProtocolTXRX : Failed to read : "
                          "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA... ("));
    QVERIFY(line.contains(" bytes) : 4638303030383830380D Error:9007"));
}

// A scaler whose acknowledgement is exactly "F4040", with no line end: each write is settled by
// it, the reads between them get their own answers, and a bare acknowledgement that comes too
// late to settle its write is dropped without costing the next write its own.
void TestLinkReliability::bareAcknowledgement() {
    QFETCH(Transport, transport);
    SimLink f;
    f.sim.setBareAcks(true);
    f.sim.setBaud(transport == Transport::Pty ? 57600 : 0);
    f.sim.setValue(196, 0, 0x11);
    QVERIFY(f.open(transport));
    QByteArray arrived;
    QObject::connect(&f.ctx.link, &ScalerLink::received,
                     [&arrived](const QByteArray& b) { arrived += b; });
    QByteArray reply;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 0, 134, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 1, 134, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 196, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F8000C400001155\r"));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 2, 134, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));

    // The next acknowledgement does not come in time; it arrives while nothing waits.
    f.sim.setFault(q5sim::Fault::Silent, 1);
    f.ctx.link.timings().answerMs = 100;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 3, 134, reply, true), TXRX_FAILED);
    f.ctx.link.timings() = LinkTimings::patient();
    f.sim.sendUnsolicited("F4040");
    QTRY_VERIFY_WITH_TIMEOUT(arrived.endsWith("\rF4040F4040"), 20000);
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 19, 134, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 196, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F8000C400001155\r"));

    QCOMPARE(f.sim.commands(),
             (QList<QByteArray>{"F00008600000086\r", "F00008600000187\r", "F8000C444\r",
                                "F00008600000288\r", "F00008600000389\r", "F00008600001399\r",
                                "F8000C444\r"}));
    QCOMPARE(arrived, QByteArray("F4040F4040F8000C400001155\rF4040F4040F4040F8000C400001155\r"));
    QCOMPARE(f.sim.value(134, 0), 19);
    QVERIFY(f.prompter.asked().empty());
}

// The fifth report of one error ends the program: nothing more goes on the wire, whatever the
// code still on the call stack goes on to do, and the link cannot be opened again.
void TestLinkReliability::fatalEndSendsNothing() {
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    for (int i = 0; i < 4; ++i)
        f.prompter.answer(PromptAnswer::Yes);
    f.prompter.answer(PromptAnswer::Ok); // "Fatal application error ..."
    for (int i = 0; i < 5; ++i)
        f.ctx.errors.Adderror(QStringLiteral("m"), QStringLiteral("p"), 13, true);
    QVERIFY(f.terminator.requested());

    QByteArray reply;
    User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 1, 134, reply, true);
    f.ctx.link.SendText("F8000D252\r", false);
    QVERIFY(!f.ctx.link.OpenLink(0));
    User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, reply, true);
    QTest::qWait(50);
    QVERIFY(f.wire.isEmpty());
    QVERIFY(f.sim.commands().isEmpty());
}

// A full "error.log" becomes "error.log.1" (replacing an older one) and a new one starts.
void TestLinkReliability::errorLogRotates() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("error.log"));
    {
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(1024 * 1024 - 10, 'x'));
        QFile old(path + QStringLiteral(".1"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older\n");
    }
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    ErrorControl errors(prompter, terminator);
    errors.starterrorhandler(path, 2);
    prompter.answer(PromptAnswer::Ok);
    errors.Adderror(QStringLiteral("mod"), QStringLiteral("sub"), 9006, true);

    QCOMPARE(QFileInfo(path + QStringLiteral(".1")).size(), qint64(1024 * 1024 - 10));
    QFile log(path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QCOMPARE(text.count('\n'), 1);
    QVERIFY(text.contains(" FILE:mod SUB:sub Error:9006 Desc: "));
}

// An "error.log" that is a named pipe with no reader, or a folder: the report neither hangs nor
// vanishes (it goes to the standard error output).
void TestLinkReliability::errorLogNotAPlainFile_data() {
    QTest::addColumn<bool>("pipe");
    QTest::newRow("named pipe") << true;
    QTest::newRow("folder") << false;
}

void TestLinkReliability::errorLogNotAPlainFile() {
    QFETCH(bool, pipe);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("error.log"));
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("error.log")));
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    ErrorControl errors(prompter, terminator);
    errors.starterrorhandler(path, 2);
    prompter.answer(PromptAnswer::Ok);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                             "error\\.log: not a plain file; the report was: .* FILE:mod "
                             "SUB:sub Error:9007 Desc: ")));
    // Returns at all: opening a pipe nobody reads for writing would block for ever.
    errors.Adderror(QStringLiteral("mod"), QStringLiteral("sub"), 9007, true);
}

QTEST_GUILESS_MAIN(TestLinkReliability)
#include "tst_link_reliability.moc"
