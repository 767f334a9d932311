// The tests' outside programs come with scripts/test (scripts/deps.sh --test installs their
// packages), so a test whose program is missing fails, never skips: each test program that uses one
// is run here with a PATH that holds none, and its test fails, naming the program, its package and
// the command that installs it.
#include "script_run.h"

#include <QTemporaryDir>
#include <QTest>

class TestOutsideTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingToolFails_data();
    void missingToolFails();
};

// Each case: the test program `program` run with `args` fails with `message`.
void TestOutsideTools::missingToolFails_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("ffmpeg") << QStringLiteral(Q5_TESTCARD_COLOUR_TEST)
                            << QStringList{"agreesWithFfmpeg"}
                            << QByteArray("ffmpeg (ffmpeg) is missing: run scripts/deps.sh --test");
    QTest::newRow("openssl") << QStringLiteral(Q5_UPDATE_CHECK_TEST) << QStringList()
                             << QByteArray(
                                    "openssl (openssl) is missing: run scripts/deps.sh --test");
    QTest::newRow("pdftotext")
        << QStringLiteral(Q5_SYSTEM_SETTINGS_TEST) << QStringList{"print"}
        << QByteArray("pdftotext (poppler-utils) is missing: run scripts/deps.sh --test");
}

void TestOutsideTools::missingToolFails() {
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    QTemporaryDir emptyPath;
    QVERIFY(emptyPath.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), emptyPath.path());
    const Run r = run(emptyPath.path(), program, args, env);
    QVERIFY2(r.status > 0, r.out + r.err);
    QVERIFY2(r.out.contains("FAIL!  : ") && r.out.contains(message), r.out.constData());
    QVERIFY2(!r.out.contains("SKIP   : "), r.out.constData());
}

QTEST_GUILESS_MAIN(TestOutsideTools)
#include "tst_outside_tools.moc"
