// The simulator as a separate program, as the demo starts it: its options, and a link to it.
#include "parameter_protocol.h"
#include "sim_link.h"

#include <QProcess>
#include <QTest>

// Drives the simulator executable through QProcess. Each test starts it with a command line and
// reads the first line it prints on standard output to learn where it listens. The serving tests
// then open a real link to it and run protocol exchanges before terminating it.
class TestScalerSimProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void servesTheLinkWithItsOptions_data();
    void servesTheLinkWithItsOptions();
    void acknowledgementForms_data();
    void acknowledgementForms();
    void refusesBadOptions_data();
    void refusesBadOptions();
    void startsWithValuesInRange_data();
    void startsWithValuesInRange();

private:
    static QString program() {
        // The path is fixed at build time through Q5_BINARY_DIR, so the simulator must be built in
        // the same tree. If the binary is missing, waitForStarted fails and the process's error
        // string is reported.
        return QStringLiteral(Q5_BINARY_DIR "/tools/scaler-sim/scaler-sim");
    }
};

void TestScalerSimProgram::servesTheLinkWithItsOptions_data() {
    QTest::addColumn<QStringList>("transport");
    QTest::newRow("tcp") << QStringList{"--tcp", "0", "--host", "127.0.0.1"};
    // Over the pseudo-terminal the program reports "PTY <path>", and the link opens that path as a
    // serial port.
    QTest::newRow("pty") << QStringList{"--pty", "--baud", "57600"};
}

void TestScalerSimProgram::servesTheLinkWithItsOptions() {
    QFETCH(QStringList, transport);
    QProcess sim;
    // The value "--version 170" is what the second read's answer must decode to through
    // answerValue below.
    sim.start(program(), transport + QStringList{"--version", "170", "--fault", "junk@1"});
    QVERIFY2(sim.waitForStarted(30000), qPrintable(sim.errorString()));
    QVERIFY(sim.waitForReadyRead(30000));
    // waitForReadyRead returns as soon as standard output has anything. The first line, trimmed
    // and split on spaces, gives the transport word and where the program listens.
    const QList<QByteArray> words = sim.readLine().trimmed().split(' ');

    SimLink f;
    LinkSettings& l = f.ctx.state.CurrentLink;
    // The settings come from what the program printed, not from the row's options. A "TCP" line
    // must have exactly three words.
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
    // The second read gets the same line with nothing before it, because the junk fault was set
    // for one answer only.
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, reply, true), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F8000D20000AA") + "FC\r");
    QCOMPARE(answerValue(reply).value_or(-1), 170);

    // The link is closed first, then terminate asks the program to end (SIGTERM on Unix).
    // waitForFinished fails the row if the program is still running after 30 s.
    f.ctx.link.CloseLink();
    sim.terminate();
    QVERIFY(sim.waitForFinished(30000));
}

// The acknowledgement a write gets: the whole line, the bare "F4040", a line of another length,
// or the whole line with its rest sent late (after the next command has come in).
void TestScalerSimProgram::acknowledgementForms_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("arrived");
    QTest::addColumn<bool>("restLate");
    // With no options the acknowledgement is the whole line, and the read's answer follows it as
    // its own line.
    QTest::newRow("whole line") << QStringList{}
                                << QByteArray("F4040860000070D\r"
                                              "F8000C400000145\r")
                                << false;
    QTest::newRow("bare") << QStringList{"--bare-acks"}
                          << QByteArray("F4040"
                                        "F8000C400000145\r")
                          << false;
    QTest::newRow("17-character line") << QStringList{"--ack-length", "17"}
                                       << QByteArray("F4040F0000000000\r"
                                                     "F8000C400000145\r")
                                       << false;
    // With "--late-ack-tails 1" the bytes after "F4040" arrive only after the read command has
    // gone out. sendsBeforeRest records when that happens.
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
    // Stays -1 unless a chunk carries the collected bytes past five. Example: got holds 5 bytes
    // and an 11-byte chunk comes in; 5 <= 5 and 16 > 5, so the number of sends on the wire at that
    // moment is stored.
    int sendsBeforeRest = -1; // sends made when the byte after "F4040" arrived
    QObject::connect(&f.ctx.link, &ScalerLink::received,
                     [&got, &sendsBeforeRest, &f](const QByteArray& b) {
                         // This test is true for exactly one chunk: the one whose arrival crosses
                         // from at most 5 collected bytes to more than 5.
                         if (got.size() <= 5 && got.size() + b.size() > 5)
                             sendsBeforeRest = int(f.wire.size());
                         got += b;
                     });
    QByteArray reply;
    // This writes value 7 to parameter 134. Whatever form the row's acknowledgement takes, the
    // reply handed back is "F4040" alone, and the rest of a longer line is left out.
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 7, 134, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F4040"));
    // The read of parameter 196 must get exactly its own line, with no acknowledgement tail taken
    // for it.
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 196, reply, false), TXRX_DONE);
    QCOMPARE(reply, QByteArray("F8000C400000145\r"));
    // got gathers every chunk the link received, in arrival order. So it shows the
    // acknowledgement's full form, including what the reply left out.
    QCOMPARE(got, arrived);
    if (restLate)
        QCOMPARE(sendsBeforeRest, 2);
    // Neither exchange may end up asking the prompter anything.
    QVERIFY(f.prompter.asked().empty());

    f.ctx.link.CloseLink();
    sim.terminate();
    QVERIFY(sim.waitForFinished(30000));
}

// A wrong command line ends the program before it opens anything: status 2 and one line on
// stderr naming what was wrong.
void TestScalerSimProgram::refusesBadOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named"); // what the message must name
    // Most rows add to a valid "--tcp 0", so the only wrong thing on the line is the option under
    // test.
    const QStringList tcp{"--tcp", "0"};
    QTest::newRow("any address") << QStringList{"--tcp", "0", "--host", "0.0.0.0"} << "--host";
    QTest::newRow("no transport") << QStringList{"--baud", "9600"} << "--tcp";
    QTest::newRow("two transports") << QStringList{"--tcp", "0", "--pty"} << "--pty";
    QTest::newRow("port not a number") << QStringList{"--tcp", "abc"} << "--tcp";
    QTest::newRow("port below 0") << QStringList{"--tcp", "-1"} << "--tcp";
    QTest::newRow("port above 65535") << QStringList{"--tcp", "65536"} << "--tcp";
    QTest::newRow("baud not a number") << tcp + QStringList{"--baud", "abc"} << "--baud";
    QTest::newRow("baud below 0") << tcp + QStringList{"--baud", "-5"} << "--baud";
    QTest::newRow("baud above 4000000") << tcp + QStringList{"--baud", "4000001"} << "--baud";
    QTest::newRow("version not a number") << tcp + QStringList{"--version", "abc"} << "--version";
    QTest::newRow("version below 0") << tcp + QStringList{"--version", "-1"} << "--version";
    // 16777216 is 0x1000000, one past 16777215, the highest six-hex-digit value, which
    // startsWithValuesInRange accepts.
    QTest::newRow("version beyond six hex digits")
        << tcp + QStringList{"--version", "16777216"} << "--version";
    QTest::newRow("version without a value") << tcp + QStringList{"--version"} << "--version";
    QTest::newRow("type not a number") << tcp + QStringList{"--type", "abc"} << "--type";
    QTest::newRow("type with a fraction") << tcp + QStringList{"--type", "1.5"} << "--type";
    QTest::newRow("type beyond six hex digits")
        << tcp + QStringList{"--type", "16777216"} << "--type";
    QTest::newRow("unknown fault") << tcp + QStringList{"--fault", "melt"} << "--fault";
    QTest::newRow("count not a number") << tcp + QStringList{"--fault", "silent@abc"} << "--fault";
    QTest::newRow("count of 0") << tcp + QStringList{"--fault", "junk@0"} << "--fault";
    QTest::newRow("count missing") << tcp + QStringList{"--fault", "drop@"} << "--fault";
    QTest::newRow("late not a number") << tcp + QStringList{"--fault", "late:abc"} << "--fault";
    // A late fault is written "late:<ms>@<count>". 0 ms is refused here, and the range test
    // accepts 1 and 60000.
    QTest::newRow("late of 0 ms") << tcp + QStringList{"--fault", "late:0@2"} << "--fault";
    QTest::newRow("late above 60000 ms") << tcp + QStringList{"--fault", "late:60001"} << "--fault";
    QTest::newRow("late without ms") << tcp + QStringList{"--fault", "late"} << "--fault";
    QTest::newRow("fault-after without a fault")
        << tcp + QStringList{"--fault-after", "3"} << "--fault-after";
    QTest::newRow("fault-after not a number")
        << tcp + QStringList{"--fault", "drop", "--fault-after", "abc"} << "--fault-after";
    QTest::newRow("fault-after below 0")
        << tcp + QStringList{"--fault", "drop", "--fault-after", "-1"} << "--fault-after";
    QTest::newRow("no pause for late ack rests")
        << tcp + QStringList{"--late-ack-tails", "0"} << "--late-ack-tails";
    QTest::newRow("late ack rests not a number")
        << tcp + QStringList{"--late-ack-tails", "abc"} << "--late-ack-tails";
    QTest::newRow("late rests of bare acks")
        << tcp + QStringList{"--bare-acks", "--late-ack-tails", "5"} << "--bare-acks";
    QTest::newRow("acknowledgement line of 5 characters")
        << tcp + QStringList{"--ack-length", "5"} << "--ack-length";
    QTest::newRow("acknowledgement line of 65 characters")
        << tcp + QStringList{"--ack-length", "65"} << "--ack-length";
    QTest::newRow("acknowledgement line of bare acks")
        << tcp + QStringList{"--bare-acks", "--ack-length", "17"} << "--ack-length";
    QTest::newRow("image length not a number")
        << tcp + QStringList{"--image-length", "abc"} << "--image-length";
    QTest::newRow("image length of 0")
        << tcp + QStringList{"--image-length", "0"} << "--image-length";
    // A repeated option is refused even when both values agree, as the address row shows.
    QTest::newRow("port twice") << QStringList{"--tcp", "0", "--tcp", "1"} << "--tcp";
    QTest::newRow("address twice, the same")
        << tcp + QStringList{"--host", "127.0.0.1", "--host", "127.0.0.1"} << "--host";
    QTest::newRow("switch twice") << tcp + QStringList{"--verbose", "--verbose"} << "--verbose";
    QTest::newRow("fault twice") << tcp + QStringList{"--fault", "silent", "--fault", "junk"}
                                 << "--fault";
    // For an unknown option the message only has to contain its name without the dashes.
    QTest::newRow("unknown option") << tcp + QStringList{"--colour"} << "colour";
    QTest::newRow("stray argument") << tcp + QStringList{"extra"} << "extra";
}

void TestScalerSimProgram::refusesBadOptions() {
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    QProcess sim;
    sim.start(program(), args);
    // Only waitForFinished is used: the program must end on its own within 30 s for the row to
    // pass.
    QVERIFY(sim.waitForFinished(30000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
    // Standard output stays empty because the line naming where it listens is printed only once a
    // transport is open.
    QCOMPARE(sim.readAllStandardOutput(), QByteArray()); // nothing was opened
    const QString message = QString::fromLocal8Bit(sim.readAllStandardError());
    QVERIFY2(message.startsWith(QLatin1String("scaler-sim: ")), qPrintable(message));
    // There must be exactly one newline, at the end, so the message is a single line.
    QVERIFY2(message.endsWith(QLatin1Char('\n')) && message.count(QLatin1Char('\n')) == 1,
             qPrintable(message));
    QVERIFY2(message.contains(named), qPrintable(message));
}

// Every option at the ends of its range, and each fault, is taken: the simulator starts.
void TestScalerSimProgram::startsWithValuesInRange_data() {
    QTest::addColumn<QStringList>("args");
    // The words of a command line.
    const auto line = [](const char* text) { return QString::fromLatin1(text).split(' '); };
    // Upper ends: 16777215 for version and type, 2147483647 for counts and image length, 64 for
    // ack-length (65 is refused), and 60000 ms for late times (60001 is refused).
    QTest::newRow("highest values")
        << line("--tcp 0 --baud 4000000 --version 16777215 --type 16777215 --fault "
                "late:60000@2147483647 --fault-after 2147483647 --late-ack-tails 60000 "
                "--ack-length 64 --image-length 2147483647 --verbose");
    // Lower ends: baud 0, ack-length 6 (5 is refused), 1 ms for late times and late-ack-tails (0
    // is refused), and image-length 1 (0 is refused).
    QTest::newRow("lowest values")
        << line("--tcp 0 --baud 0 --version 0 --type 0 --fault late:1@1 --fault-after 0 "
                "--late-ack-tails 1 --ack-length 6 --image-length 1");
    QTest::newRow("silent") << line("--tcp 0 --fault silent");
    QTest::newRow("corrupt") << line("--tcp 0 --fault corrupt@3");
    QTest::newRow("junk") << line("--tcp 0 --fault junk");
    QTest::newRow("drop") << line("--tcp 0 --fault drop@1 --bare-acks");
}

void TestScalerSimProgram::startsWithValuesInRange() {
    QFETCH(QStringList, args);
    QProcess sim;
    sim.start(program(), args);
    QVERIFY2(sim.waitForStarted(30000), qPrintable(sim.errorString()));
    const bool said = sim.waitForReadyRead(30000);
    const QByteArray line = sim.readLine();
    // Standard error is read before the check, so if the program exits instead of printing its
    // line, its complaint becomes the failure message.
    const QByteArray message = sim.readAllStandardError();
    QVERIFY2(said && line.startsWith("TCP 127.0.0.1 "), message.constData());
    // The program must still be running after printing its line; an accepted command line must not
    // make it exit.
    QCOMPARE(sim.state(), QProcess::Running);
    sim.terminate();
    QVERIFY(sim.waitForFinished(30000));
}

QTEST_GUILESS_MAIN(TestScalerSimProgram)
#include "tst_scaler_sim_program.moc"
