/*
 * Tests for ErrorControl, StepRunner and checkedCast, with the prompt and the program's end
 * replaced by a ScriptedPrompter and a RecordingTerminator. The ScriptedPrompter gives each box a
 * queued or default answer and records every box it shows. The RecordingTerminator records whether
 * the program was asked to end. Each test builds both fakes and an ErrorControl over them, and may
 * point the log at a temporary directory with starterrorhandler. It then sends reports and checks
 * the return value, the boxes shown, the count, the remembered number and the log text.
 */
#include "error_control.h"
#include "prompter.h"
#include "terminator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

// Each private slot runs as one test; a slot ending in _data supplies the rows for the slot of the
// same name, which reads them with QFETCH.
class TestErrorControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fifthRepeatEndsProgram();
    void onlyFirstNumberCounts();
    void uncountedReportsLeaveTheCount();
    void countedReportInsideAnUncountedBoxCounts();
    void timeoutsResetTheCount();
    void answersDecideContinue_data();
    void answersDecideContinue();
    void logLineIsOneLine();
    void stepRunnerLeavesOnNo();
    void nothingAfterTheEnd();
    void checkedCast16_data();
    void checkedCast16();
};

// Four reports of 13, each answered Yes, return true; the fifth report of the same number shows
// the fatal box, which is answered Ok, returns false and asks the terminator to end the program.
void TestErrorControl::fifthRepeatEndsProgram() {
    QTemporaryDir dir;
    ScriptedPrompter p;
    RecordingTerminator t;
    ErrorControl ec(p, t);
    ec.starterrorhandler(dir.filePath("error.log"), 2);
    for (int i = 0; i < 4; ++i) {
        p.answer(PromptAnswer::Yes);
        QVERIFY(ec.Adderror("m", "s", 13, true));
    }
    p.answer(PromptAnswer::Ok);
    QVERIFY(!ec.Adderror("m", "fifth", 13, true));
    QVERIFY(t.requested());
    QCOMPARE(p.asked().back().text, QString("Fatal application error. Please product vendor"));
    QCOMPARE(p.asked().back().title, QString("Application problem"));
    QFile f(dir.filePath("error.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Splitting on '\n' leaves an empty piece after the last newline, so five written lines give
    // six pieces.
    QCOMPARE(lines.size(), 6); // four reports, the fatal entry, and the final newline
    QCOMPARE(lines[4], QByteArray("fifth"));
    QVERIFY(lines[0].endsWith(" FILE:m SUB:s Error:13 Desc: Type mismatch"));
    QVERIFY(p.unexpected().isEmpty());
}

// The count follows the first number reported: 13 sets it to 1, the 5 between leaves it alone and
// does not replace the remembered 13, and the next 13 raises it to 2.
void TestErrorControl::onlyFirstNumberCounts() {
    ScriptedPrompter p;
    p.setDefaultAnswer(PromptAnswer::Yes);
    RecordingTerminator t;
    ErrorControl ec(p, t);
    ec.Adderror("m", "s", 13);
    ec.Adderror("m", "s", 5);
    ec.Adderror("m", "s", 13);
    QCOMPARE(ec.errorcount(), 2);
    QCOMPARE(ec.rememberedError(), 13);
}

// A report of what came from outside shows the box and writes the line, but never ends the program
// and leaves the count of the others as it stood: the fifth counted report still ends it.
void TestErrorControl::uncountedReportsLeaveTheCount() {
    QTemporaryDir dir;
    ScriptedPrompter p;
    p.setDefaultAnswer(PromptAnswer::Yes);
    RecordingTerminator t;
    ErrorControl ec(p, t);
    ec.starterrorhandler(dir.filePath("error.log"), 2);
    for (int i = 0; i < 4; ++i)
        ec.Adderror("m", "s", 6);
    for (int i = 0; i < 6; ++i)
        QVERIFY(ec.reportUncounted("m", "file", 6, "line 5: too big"));
    QVERIFY(!t.requested());
    QCOMPARE(ec.errorcount(), 4);
    // Ten boxes in all: the four counted reports and the six uncounted ones, each of them the
    // general continue box.
    QCOMPARE(p.asked().size(), size_t(10));
    QCOMPARE(p.asked().back().text,
             QString("An Error Occured in the application\r\nAttempt to continue?"));
    QFile f(dir.filePath("error.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count(" FILE:m SUB:file Error:6 Desc: line 5: too big\n"), 6);
    // The six uncounted reports added nothing to the count, so this is the fifth counted report
    // and it ends the program.
    QVERIFY(!ec.Adderror("m", "fifth", 6));
    QVERIFY(t.requested());
}

// A counted report made while an uncounted report's box is open (the box runs the program's
// events) counts as any other: the uncounted report does not put back a count that misses it.
void TestErrorControl::countedReportInsideAnUncountedBoxCounts() {
    ScriptedPrompter p;
    p.setDefaultAnswer(PromptAnswer::Yes);
    RecordingTerminator t;
    ErrorControl ec(p, t);
    for (int i = 0; i < 3; ++i)
        ec.Adderror("m", "s", 6);
    bool inside = false;
    // The hook runs while a box is shown. std::exchange lets only the first box, the uncounted
    // one, add a nested report, so the nested report's own box adds nothing more. The count goes
    // from 3 to 4 through the nested call.
    p.setWhileShown([&](const PromptRequest&) {
        if (std::exchange(inside, true))
            return;
        ec.Adderror("m", "meanwhile", 6);
    });
    QVERIFY(ec.reportUncounted("m", "file", 6, "line 5: too big"));
    QCOMPARE(ec.errorcount(), 4);
    QVERIFY(!t.requested());
    QVERIFY(!ec.Adderror("m", "fifth", 6));
    QVERIFY(t.requested());
}

// Eight reports of 9006 each return false, and none of them ends the program, which leaves the
// count at 1. In ec2, 9006 after two reports of 13 brings the count to 1 and leaves 13 remembered.
void TestErrorControl::timeoutsResetTheCount() {
    ScriptedPrompter p;
    p.setDefaultAnswer(PromptAnswer::Yes);
    RecordingTerminator t;
    ErrorControl ec(p, t);
    for (int i = 0; i < 8; ++i)
        QVERIFY(!ec.Adderror("m", "s", 9006));
    QVERIFY(!t.requested());
    QCOMPARE(ec.errorcount(), 1);
    ErrorControl ec2(p, t);
    ec2.Adderror("m", "s", 13);
    ec2.Adderror("m", "s", 13);
    ec2.Adderror("m", "s", 9006);
    QCOMPARE(ec2.errorcount(), 1);
    QCOMPARE(ec2.rememberedError(), 13);
}

void TestErrorControl::answersDecideContinue_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ends");
    // Rows pair an error number with one scripted answer. For 8018, Yes returns true and No false.
    // The Ok boxes of 9007, 9002 and 32811 return false, and only 32811 ends the program.
    QTest::newRow("8018 yes") << 8018 << int(PromptAnswer::Yes) << true
                              << "Serial Communications Port Could not be opened\r\nPlease verify "
                                 "that the correct port is used"
                              << false;
    QTest::newRow("8018 no") << 8018 << int(PromptAnswer::No) << false
                             << "Serial Communications Port Could not be opened\r\nPlease verify "
                                "that the correct port is used"
                             << false;
    QTest::newRow("9007 ok")
        << 9007 << int(PromptAnswer::Ok) << false
        << "Error 9007\r\nTried to read a scaler setting, scaler did not respond\r\n"
        << false;
    QTest::newRow("9002 own text")
        << 9002 << int(PromptAnswer::Ok) << false
        << "Error 9002\r\nIncorrect responce during programming" << false;
    QTest::newRow("general no") << 13 << int(PromptAnswer::No) << false
                                << "An Error Occured in the application\r\nAttempt to continue?"
                                << false;
    QTest::newRow("32811 ends") << 32811 << int(PromptAnswer::Ok) << false
                                << "Problem with application DLL's please reinstall product"
                                << true;
}

void TestErrorControl::answersDecideContinue() {
    QFETCH(int, number);
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(QString, text);
    QFETCH(bool, ends);
    ScriptedPrompter p;
    // Only one answer is queued, so each row checks just the first box's text.
    p.answer(PromptAnswer(answer));
    RecordingTerminator t;
    ErrorControl ec(p, t);
    QCOMPARE(ec.Adderror("m", "s", number), result);
    QCOMPARE(p.asked().at(0).text, text);
    QCOMPARE(t.requested(), ends);
}

void TestErrorControl::logLineIsOneLine() {
    QTemporaryDir dir;
    ScriptedPrompter p;
    p.setDefaultAnswer(PromptAnswer::Ok);
    RecordingTerminator t;
    ErrorControl ec(p, t);
    ec.starterrorhandler(dir.filePath("error.log"), 2);
    // The sub text carries a real carriage return and line feed.
    ec.Adderror("mod", "User_ProtocolTXRX : Failed to read : F\r\n : 46", 9007, true, "x");
    QFile f(dir.filePath("error.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    // The CR and LF in the sub text are written as the two-character escapes \r and \n, so the
    // entry stays on one line.
    QCOMPARE(all.count('\n'), 1);
    QVERIFY(
        all.contains("SUB:User_ProtocolTXRX : Failed to read : F\\r\\n : 46 Error:9007 Desc: x"));
}

// StepRunner runs each step and reports what it throws under "m" and "proc". The ScalerError(13)
// is answered Yes and the runner goes on. The int16_t cast of 40000 throws and is answered No, so
// that step returns false. Every later step is skipped, which leaves ran at 1, and left() reports
// the exit.
void TestErrorControl::stepRunnerLeavesOnNo() {
    ScriptedPrompter p;
    p.answer(PromptAnswer::Yes);
    p.answer(PromptAnswer::No);
    RecordingTerminator t;
    ErrorControl ec(p, t);
    StepRunner step(ec, "m", "proc");
    int ran = 0;
    QVERIFY(step([&] { throw ScalerError(13); }));
    QVERIFY(step([&] { ++ran; }));
    QVERIFY(!step([&] { checkedCast<int16_t>(40000); }));
    QVERIFY(!step([&] { ++ran; }));
    QCOMPARE(ran, 1);
    QVERIFY(step.left());
}

// After the fifth report has asked for the end, later reports return false and show no box, do not
// count and write nothing to the log.
void TestErrorControl::nothingAfterTheEnd() {
    QTemporaryDir dir;
    ScriptedPrompter p;
    p.setDefaultAnswer(PromptAnswer::Yes);
    RecordingTerminator t;
    ErrorControl ec(p, t);
    ec.starterrorhandler(dir.filePath("error.log"), 2);
    for (int i = 0; i < 5; ++i)
        ec.Adderror("m", "s", 13);
    QVERIFY(t.requested());
    const size_t shown = p.asked().size();
    // Reports that still arrive before the program has left change nothing.
    for (int i = 0; i < 4; ++i)
        QVERIFY(!ec.Adderror("m", "late", 13));
    QCOMPARE(p.asked().size(), shown);
    QCOMPARE(ec.errorcount(), 5);
    QFile f(dir.filePath("error.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.readAll().contains("late"));
}

// Rows marked whole pass through int32_t first; the others convert from double, rounding half to
// even. For example, 2.5 and 1.5 both give 2, and -0.5 gives 0. 32767.4 rounds to 32767 and fits,
// but 32767.5 rounds to the even 32768 and is out of range, as is NaN.
void TestErrorControl::checkedCast16_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("whole"); // pass the value as a 32-bit integer
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("result");
    QTest::newRow("max") << 32767.0 << true << true << 32767;
    QTest::newRow("max + 1") << 32768.0 << true << false << 0;
    QTest::newRow("min") << -32768.0 << true << true << -32768;
    QTest::newRow("min - 1") << -32769.0 << true << false << 0;
    QTest::newRow("24-bit") << 16777215.0 << true << false << 0;
    QTest::newRow("half to even down") << 2.5 << false << true << 2;
    QTest::newRow("half to even up") << 1.5 << false << true << 2;
    QTest::newRow("negative half") << -0.5 << false << true << 0;
    QTest::newRow("rounds into range") << 32767.4 << false << true << 32767;
    QTest::newRow("rounds out of range") << 32767.5 << false << false << 0;
    QTest::newRow("below range") << -32768.6 << false << false << 0;
    QTest::newRow("not a number") << std::nan("") << false << false << 0;
}

void TestErrorControl::checkedCast16() {
    QFETCH(double, value);
    QFETCH(bool, whole);
    QFETCH(bool, fits);
    QFETCH(int, result);
    try {
        const int16_t v =
            whole ? checkedCast<int16_t>(static_cast<int32_t>(value)) : checkedCast<int16_t>(value);
        QVERIFY(fits);
        QCOMPARE(int(v), result);
    } catch (const ScalerError& e) {
        QVERIFY(!fits);
        // Every refused conversion throws ScalerError with number 6, whatever the source type.
        QCOMPARE(e.number, 6);
    }
    // The widest target still refuses the first value beyond it.
    QVERIFY_THROWS_EXCEPTION(ScalerError, checkedCast<int64_t>(9223372036854775808.0));
    QCOMPARE(checkedCast<int32_t>(int64_t(-2147483648LL)), std::numeric_limits<int32_t>::min());
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, so the tests run without a GUI.
QTEST_GUILESS_MAIN(TestErrorControl)
#include "tst_error_control.moc"
