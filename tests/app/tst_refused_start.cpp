// A panel started while another one runs on the same program folder (here: the test holds the
// single-instance lock, an exclusive flock() on "q5panel.lock" in the program folder, as a running
// panel does) says so in its "Start Error" box, word for word, and once the operator has pressed OK
// it ends with status 1: a refused start is a failure. It runs as a process of its own with a
// home, settings store and program folder of its own.
#include "panel_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TestRefusedStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anotherPanelRuns();
};

void TestRefusedStart::anotherPanelRuns() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QDir dir(home.path());
    QVERIFY(dir.mkpath(kProgramFolder));
    const int lock =
        ::open(QFile::encodeName(dir.filePath(kProgramFolder + QStringLiteral("q5panel.lock")))
                   .constData(),
               O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(lock >= 0);
    const auto unlock = qScopeGuard([lock] { ::close(lock); });
    QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);

    QProcess panel;
    panel.setProcessEnvironment(panelEnvironment(home.path()));
    panel.setProcessChannelMode(QProcess::MergedChannels);
    panel.start(QStringLiteral(Q5_OK_PRESSING_PANEL), {});
    QVERIFY2(panel.waitForFinished(-1), qPrintable(panel.errorString()));
    const QByteArray said = panel.readAll();
    QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
    QVERIFY2(panel.exitCode() == 1, said.constData());
    // The box's title and text (its line break shown as a blank), and no other box.
    QCOMPARE(said.count("q5.prompts: box "), 1);
    QVERIFY2(said.contains("q5.prompts: box Start Error - The Q5 Control Panel is already running "
                           "Only one copy of the control panel can be run at a time\n"),
             said.constData());
}

QTEST_GUILESS_MAIN(TestRefusedStart)
#include "tst_refused_start.moc"
