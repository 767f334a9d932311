// The link against a misbehaving peer and a hostile error log: a peer that hangs up or floods
// the line, an acknowledgement with no line end, the fatal end of the program, and an
// "error.log" that is huge, a pipe or a folder.

#include "sim_link_fixture.h"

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
// on it fails instead of passing as "done". A link closed on purpose stays quiet.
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
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, reply, true), TXRX_FAILED);
    QCOMPARE(f.wire.size(), 0);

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

// A scaler whose acknowledgement is exactly "F4040", with no line end: writes follow one another
// at the speed of the line, not held up waiting for a carriage return that never comes.
void TestLinkReliability::bareAcknowledgement() {
    QFETCH(Transport, transport);
    SimLink f;
    f.sim.setHandler('F', [](const QByteArray& in) {
        const qsizetype cr = in.indexOf('\r');
        return cr < 0 ? q5sim::ScalerSim::Handled{}
                      : q5sim::ScalerSim::Handled{cr + 1, QByteArray("F4040")};
    });
    // The line's end is awaited at most a minute after each write: writes held up by it would
    // take 20 minutes.
    f.ctx.link.timings().lineGapMinMs = 2;
    f.ctx.link.timings().lineTailCapMs = 60000;
    QVERIFY(f.open(transport));
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 20; ++i)
        QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, i, 134, reply, false), TXRX_DONE);
    const qint64 took = clock.elapsed();
    QCOMPARE(f.sim.commands().size(), 20);
    QCOMPARE(f.sim.commands().at(19), QByteArray("F00008600001399\r"));
    QVERIFY2(took < 60000, qPrintable(QString::number(took)));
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
