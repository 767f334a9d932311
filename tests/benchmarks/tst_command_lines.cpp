// The benchmark programs refuse a wrong command line before they measure anything: status 2,
// nothing on stdout, and one line on stderr naming the option and what it takes; scripts/bench
// stops there with that status. A warm-up the simulator does not answer leaves every figure it
// was for unmeasured and VOID with its reason.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

// Whether `output` is `expected` line by line, where an expected line that ends in "VOID (the
// warm-up failed: panel: " stands for every line that begins so and ends with ")": a warm-up made
// to fail voids each figure for certain, but which miss it names first may differ on a starved
// machine, where answers after the dropped one (or before it) may also come past the scaler's own
// deadline, or take the scaler off-line.
bool sameUpToTheMissesNamed(const QByteArray& output, const QByteArray& expected) {
    static const QByteArray voided("VOID (the warm-up failed: panel: ");
    const QList<QByteArray> got = output.split('\n');
    const QList<QByteArray> want = expected.split('\n');
    if (got.size() != want.size())
        return false;
    for (qsizetype i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && !(want[i].endsWith(voided) && got[i].startsWith(want[i]) &&
                                   got[i].size() > want[i].size() && got[i].endsWith(')')))
            return false;
    return true;
}

} // namespace

class TestCommandLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesBadOptions_data();
    void refusesBadOptions();
    void scriptPassesTheStatusOn();
    void failedWarmUpVoidsEachFigure_data();
    void failedWarmUpVoidsEachFigure();
};

void TestCommandLines::refusesBadOptions_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message"); // all of stderr
    QTest::newRow("rounds not a number")
        << "bench_bulk" << QStringList{"--rounds", "abc"}
        << QByteArray("bench_bulk: --rounds takes 15 to 10000 rounds, not \"abc\"\n");
    QTest::newRow("no rounds") << "bench_bulk" << QStringList{"--rounds", "0"}
                               << QByteArray("bench_bulk: --rounds takes 15 to 10000 rounds, not "
                                             "\"0\"\n");
    QTest::newRow("rounds above the most")
        << "bench_bulk" << QStringList{"--acks", "bare", "--tcp-rounds", "10001"}
        << QByteArray("bench_bulk: --tcp-rounds takes 15 to 10000 rounds, not \"10001\"\n");
    QTest::newRow("rounds beyond a number")
        << "bench_bulk" << QStringList{"--tcp-rounds", "99999999999"}
        << QByteArray("bench_bulk: --tcp-rounds takes 15 to 10000 rounds, not "
                      "\"99999999999\"\n");
    QTest::newRow("unknown ack form")
        << "bench_bulk" << QStringList{"--acks", "every"}
        << QByteArray("bench_bulk: --acks takes full, bare, long, both or all, not \"every\"\n");
    QTest::newRow("negative blocks")
        << "bench_protocol" << QStringList{"--tcp-blocks", "-3"}
        << QByteArray("bench_protocol: --tcp-blocks takes 15 to 10000 blocks, not \"-3\"\n");
    QTest::newRow("blocks below a figure's least")
        << "bench_protocol" << QStringList{"--pty-blocks", "14"}
        << QByteArray("bench_protocol: --pty-blocks takes 15 to 10000 blocks, not \"14\"\n");
    QTest::newRow("unknown side to fail")
        << "bench_protocol" << QStringList{"--drop-answer", "both"}
        << QByteArray("bench_protocol: --drop-answer takes panel, bare or warm-up, not "
                      "\"both\"\n");
    QTest::newRow("unknown option")
        << "bench_protocol" << QStringList{"--bogus"}
        << QByteArray("bench_protocol: unknown option --bogus; usage: bench_protocol "
                      "[--tcp-blocks N] [--pty-blocks N] [--acks full|bare|long|both|all] "
                      "[--drop-answer panel|bare|warm-up]\n");
    QTest::newRow("no lines") << "bench_testcard" << QStringList{"--lines", "0"}
                              << QByteArray("bench_testcard: --lines takes 28 to 1800 lines, not "
                                            "\"0\"\n");
    QTest::newRow("more lines than a card")
        << "bench_testcard" << QStringList{"--lines", "1801"}
        << QByteArray("bench_testcard: --lines takes 28 to 1800 lines, not \"1801\"\n");
    QTest::newRow("rounds with a fraction")
        << "bench_testcard" << QStringList{"--skip-transfer", "--conversion-rounds", "15.5"}
        << QByteArray("bench_testcard: --conversion-rounds takes 15 to 10000 rounds, not "
                      "\"15.5\"\n");
    QTest::newRow("rounds without a value")
        << "bench_firmware" << QStringList{"--rounds"}
        << QByteArray("bench_firmware: --rounds needs a value; usage: bench_firmware "
                      "[--rounds N] [--drop-answer panel|bare]\n");
    QTest::newRow("long rounds below a figure's least")
        << "bench_firmware" << QStringList{"--rounds", "4"}
        << QByteArray("bench_firmware: --rounds takes 5 to 10000 rounds, not \"4\"\n");
    QTest::newRow("cards shorter than the read uses")
        << "bench_whole" << QStringList{"--blocks", "3"}
        << QByteArray("bench_whole: --blocks takes 12 to 8447 blocks, not \"3\"\n");
    QTest::newRow("cards longer than the scaler holds")
        << "bench_whole" << QStringList{"--blocks", "8448"}
        << QByteArray("bench_whole: --blocks takes 12 to 8447 blocks, not \"8448\"\n");
    QTest::newRow("save rounds below a figure's least")
        << "bench_setup_file" << QStringList{"--rounds", "14"}
        << QByteArray("bench_setup_file: --rounds takes 15 to 10000 rounds, not \"14\"\n");
    QTest::newRow("a watch too short to judge")
        << "bench_idle" << QStringList{"--seconds", "9"}
        << QByteArray("bench_idle: --seconds takes 10 to 86400 seconds, not \"9\"\n");
    QTest::newRow("no start-up rounds")
        << "bench_startup" << QStringList{"--rounds", "0"}
        << QByteArray("bench_startup: --rounds takes 15 to 10000 rounds, not \"0\"\n");
}

void TestCommandLines::refusesBadOptions() {
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    QProcess bench;
    bench.start(QStringLiteral(Q5_BINARY_DIR "/benchmarks/") + program, args);
    QVERIFY2(bench.waitForFinished(60000), qPrintable(bench.errorString()));
    QCOMPARE(bench.exitStatus(), QProcess::NormalExit);
    QCOMPARE(bench.readAllStandardError(), message);
    QCOMPARE(bench.exitCode(), 2);
    QCOMPARE(bench.readAllStandardOutput(), QByteArray()); // nothing was measured
}

// scripts/bench, running the programs built here (building nothing), stops at a program that
// ends with a status other than 0, and ends with that status.
void TestCommandLines::scriptPassesTheStatusOn() {
    QProcess bench;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BENCH_NO_BUILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(Q5_BINARY_DIR));
    bench.setProcessEnvironment(env);
    bench.start(QStringLiteral("bash"),
                {QStringLiteral(Q5_SOURCE_DIR "/scripts/bench"), QStringLiteral("bulk"),
                 QStringLiteral("--rounds"), QStringLiteral("abc")});
    QVERIFY2(bench.waitForFinished(60000), qPrintable(bench.errorString()));
    QCOMPARE(bench.exitStatus(), QProcess::NormalExit);
    QCOMPARE(bench.readAllStandardError(),
             QByteArray("bench_bulk: --rounds takes 15 to 10000 rounds, not \"abc\"\n"));
    QCOMPARE(bench.exitCode(), 2);
    // The line before the program, and none after it.
    const QByteArray out = bench.readAllStandardOutput();
    QVERIFY2(out.startsWith("== bench_bulk --rounds abc   (load average "), out.constData());
    QCOMPARE(out.count('\n'), 1);
}

void TestCommandLines::failedWarmUpVoidsEachFigure_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("output"); // all of stdout
    // The warm-up's tenth exchange goes unanswered; whatever miss the panel names after "panel: ",
    // both figures are void.
    const QByteArray voided("VOID (the warm-up failed: panel: \n");
    QTest::newRow("bench_protocol")
        << "bench_protocol"
        << QStringList{"--acks", "full", "--tcp-blocks", "15", "--pty-blocks", "15"}
        << QByteArray("(a) loopback TCP, whole-line \"F4040\" acks, blocks of 200 exchanges, not "
                      "measured:\n"
                      "  target panel / bare client median <= 1.05: " +
                      voided +
                      "(b) pty 57600 baud, whole-line \"F4040\" acks, blocks of 20 exchanges, not "
                      "measured:\n"
                      "  target panel / bare client median <= 1.02: " +
                      voided);
    // The warm-up's tenth exchange, in the full read, goes unanswered: the figures of both
    // transfers over both transports are void with it, whatever miss is named.
    QTest::newRow("bench_bulk")
        << "bench_bulk" << QStringList{"--acks", "full", "--rounds", "15", "--tcp-rounds", "15"}
        << QByteArray("(a) full read (User_ReadSettings), pty 57600 baud, whole-line \"F4040\" "
                      "acks, not measured:\n"
                      "  target panel / bare client median <= 1.02: " +
                      voided +
                      "(a) full program (scaler_program), pty 57600 baud, whole-line \"F4040\" "
                      "acks, not measured:\n"
                      "  target panel / bare client median <= 1.02: " +
                      voided +
                      "(b) full read (User_ReadSettings), loopback TCP, whole-line \"F4040\" "
                      "acks, not measured:\n"
                      "  target panel / bare client median <= 1.05: " +
                      voided +
                      "(b) full program (scaler_program), loopback TCP, whole-line \"F4040\" "
                      "acks, not measured:\n"
                      "  target panel / bare client median <= 1.05: " +
                      voided);
    // The warm-up's tenth exchange, a read of the settings, goes unanswered: the figure is void,
    // whatever miss is named.
    QTest::newRow("bench_whole")
        << "bench_whole" << QStringList{"--blocks", "12"}
        << QByteArray("whole Read of everything over the pty at 57600 baud (all parameters, 2 "
                      "presets, 3 resolutions, 2 cards of 13 blocks), not measured:\n"
                      "  target panel / bare client median <= 1.02: " +
                      voided);
}

void TestCommandLines::failedWarmUpVoidsEachFigure() {
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, output);
    QProcess bench;
    bench.start(QStringLiteral(Q5_BINARY_DIR "/benchmarks/") + program,
                args << QStringLiteral("--drop-answer") << QStringLiteral("warm-up"));
    QVERIFY2(bench.waitForFinished(120000), qPrintable(bench.errorString()));
    QCOMPARE(bench.exitStatus(), QProcess::NormalExit);
    QCOMPARE(bench.exitCode(), 0);
    const QByteArray out = bench.readAllStandardOutput();
    QVERIFY2(sameUpToTheMissesNamed(out, output),
             ("printed:\n" + out + "expected:\n" + output).constData());
}

QTEST_GUILESS_MAIN(TestCommandLines)
#include "tst_command_lines.moc"
