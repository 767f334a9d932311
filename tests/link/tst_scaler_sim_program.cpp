// The simulator as a separate program, as the demo starts it: its options, and a link to it.
#include "parameter_protocol.h"
#include "sim_link.h"

#include <QProcess>
#include <QTest>

class TestScalerSimProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void servesTheLinkWithItsOptions_data();
    void servesTheLinkWithItsOptions();
    void acknowledgementForms_data();
    void acknowledgementForms();
    void refusesBadOptions_data();
    void refusesBadOptions();

private:
    static QString program() {
        return QStringLiteral(Q5_BINARY_DIR "/tools/scaler-sim/scaler-sim");
    }
};

void TestScalerSimProgram::servesTheLinkWithItsOptions_data() {
    QTest::addColumn<QStringList>("transport");
    QTest::newRow("tcp") << QStringList{"--tcp", "0", "--host", "127.0.0.1"};
    QTest::newRow("pty") << QStringList{"--pty", "--baud", "57600"};
}

void TestScalerSimProgram::servesTheLinkWithItsOptions() {
    QFETCH(QStringList, transport);
    QProcess sim;
    sim.start(program(), transport + QStringList{"--version", "170", "--fault", "junk@1"});
    QVERIFY2(sim.waitForStarted(30000), qPrintable(sim.errorString()));
    QVERIFY(sim.waitForReadyRead(30000));
    const QList<QByteArray> words = sim.readLine().trimmed().split(' ');

    SimLink f;
    LinkSettings& l = f.ctx.state.CurrentLink;
    if (words.value(0) == "TCP") {
        QCOMPARE(words.size(), 3);
        QCOMPARE(words[1], QByteArray("127.0.0.1"));
        l.CommsType = 0;
        l.CommsEthAddress = QStringLiteral("127.0.0.1");
        l.CommsEthPort = QString::fromLatin1(words[2]);
    } else {
        QCOMPARE(words.value(0), QByteArray("PTY"));
        l.CommsType = 1;
        l.CommsSerPort = QString::fromLatin1(words.value(1));
    }
    QVERIFY2(f.ctx.link.OpenLink(0), qPrintable(f.ctx.link.lastError()));
    f.ctx.state.ScalerOnline = true;

    QByteArray reply;
    // Junk came first, once, before the answer on its line: the answer is read where it stands.
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, reply, true), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F8000D20000AA") + "FC\r");
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, reply, true), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F8000D20000AA") + "FC\r");
    QCOMPARE(answerValue(reply).value_or(-1), 170);

    f.ctx.link.CloseLink();
    sim.terminate();
    QVERIFY(sim.waitForFinished(30000));
}

// The acknowledgement a write gets: the whole line, the bare "F4040", or the whole line with its
// rest sent late (after the next command has come in).
void TestScalerSimProgram::acknowledgementForms_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("arrived");
    QTest::addColumn<bool>("restLate");
    QTest::newRow("whole line") << QStringList{}
                                << QByteArray("F4040860000070D\r"
                                              "F8000C400000145\r")
                                << false;
    QTest::newRow("bare") << QStringList{"--bare-acks"}
                          << QByteArray("F4040"
                                        "F8000C400000145\r")
                          << false;
    QTest::newRow("rest late") << QStringList{"--late-ack-tails", "1"}
                               << QByteArray("F4040"
                                             "860000070D\r"
                                             "F8000C400000145\r")
                               << true;
}

void TestScalerSimProgram::acknowledgementForms() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, arrived);
    QFETCH(bool, restLate);
    QProcess sim;
    sim.start(program(), QStringList{"--tcp", "0"} + options);
    QVERIFY2(sim.waitForStarted(30000), qPrintable(sim.errorString()));
    QVERIFY(sim.waitForReadyRead(30000));
    const QList<QByteArray> words = sim.readLine().trimmed().split(' ');
    QCOMPARE(words.value(0), QByteArray("TCP"));

    SimLink f;
    LinkSettings& l = f.ctx.state.CurrentLink;
    l.CommsType = 0;
    l.CommsEthAddress = QStringLiteral("127.0.0.1");
    l.CommsEthPort = QString::fromLatin1(words.value(2));
    QVERIFY2(f.ctx.link.OpenLink(0), qPrintable(f.ctx.link.lastError()));
    f.ctx.state.ScalerOnline = true;
    QByteArray got;
    int sendsBeforeRest = -1; // sends made when the byte after "F4040" arrived
    QObject::connect(&f.ctx.link, &ScalerLink::received,
                     [&got, &sendsBeforeRest, &f](const QByteArray& b) {
                         if (got.size() <= 5 && got.size() + b.size() > 5)
                             sendsBeforeRest = int(f.wire.size());
                         got += b;
                     });
    QByteArray reply;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 7, 134, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 196, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F8000C400000145\r"));
    QCOMPARE(got, arrived);
    if (restLate)
        QCOMPARE(sendsBeforeRest, 2);
    QVERIFY(f.prompter.asked().empty());

    f.ctx.link.CloseLink();
    sim.terminate();
    QVERIFY(sim.waitForFinished(30000));
}

void TestScalerSimProgram::refusesBadOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("any address") << QStringList{"--tcp", "0", "--host", "0.0.0.0"};
    QTest::newRow("no transport") << QStringList{"--baud", "9600"};
    QTest::newRow("two transports") << QStringList{"--tcp", "0", "--pty"};
    QTest::newRow("unknown fault") << QStringList{"--tcp", "0", "--fault", "melt"};
    QTest::newRow("no pause for late ack rests")
        << QStringList{"--tcp", "0", "--late-ack-tails", "0"};
    QTest::newRow("late rests of bare acks")
        << QStringList{"--tcp", "0", "--bare-acks", "--late-ack-tails", "5"};
}

void TestScalerSimProgram::refusesBadOptions() {
    QFETCH(QStringList, args);
    QProcess sim;
    sim.start(program(), args);
    QVERIFY(sim.waitForFinished(30000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
}

QTEST_GUILESS_MAIN(TestScalerSimProgram)
#include "tst_scaler_sim_program.moc"
