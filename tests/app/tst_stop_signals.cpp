// SIGTERM (a desktop log-out) and SIGINT (Ctrl+C) end the panel the ordinary way at any moment:
// during the start-up's wait for the scaler's first answer, while a start-up box waits for the
// operator, and in the main loop. The panel runs as a process of its own with a home, settings
// store and program folder of its own, its link set to the simulator on 127.0.0.1 or to a closed
// port. Each moment is recognised by what the processes print: the simulator each command it
// receives (--verbose), the panel each message box it opens (its "q5.prompts" log). A panel whose
// orderly stop never ends ends by the signal itself, soon after its last resort. And the
// operator's boxes of a program that is ending.
//
// Where the moment is one of the panel's waits on the scaler, the panel is the program with a
// patient link (patient_panel_probe, every answer awaited 20 s instead of the scaler's 100 ms):
// with the scaler's own timing, a loaded machine that delays the simulator's first answer past
// 100 ms takes the panel off-line, and it then neither waits for that answer any more nor polls,
// so the moment the row names never comes, or has passed when the signal arrives. A patient panel
// is still waiting when the signal comes, and on-line and polling once its start-up has ended.

#include "panel_process.h"
#include "qt_prompter.h"
#include "records.h"
#include "scaler_sim.h"
#include "setup_file.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

enum class Peer { Answering, Silent, Closed };

// The program folder's files a run may leave (the lock file stays; error.log only after an
// error), as parts of the home.
// The simulator's line for the read of data type 136 (input line frequency), "F800088", the status
// poll's first read.
const QByteArray kPollRead("RX 46 38 30 30 30 38 38 ");

// Reads `p` until `needle` has come `count` times or the process has ended; all it read so far is
// in `seen`. The time limit only keeps a broken run from hanging the test.
bool readUntil(QProcess& p, const QByteArray& needle, int count, QByteArray& seen) {
    while (seen.count(needle) < count) {
        if (!p.waitForReadyRead(120000))
            return false;
        seen += p.readAll();
    }
    return true;
}

// A panel run as a process of its own, with a home, settings store and program folder of its own,
// its link set to the simulator (a process of its own too) on 127.0.0.1 or to a closed port.
struct PanelRun {
    QTemporaryDir home;
    QProcess simulator;
    QByteArray simulatorSaid;
    QProcess panel;
    QByteArray panelSaid;
    // The closed port, held for the whole run (a port merely found free may be another test's
    // listener by the time the panel connects).
    q5sim::ClosedPort closed;

    ~PanelRun() {
        for (QProcess* p : {&panel, &simulator})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
    }

    // Starts the simulator (unless the peer is closed) and then `program`, the panel or a probe
    // running it; with `defaultSetup`, the program folder holds a default setup.
    void start(const QString& program, Peer peer, bool defaultSetup) {
        QVERIFY(home.isValid());
        const QDir dir(home.path());
        quint16 port = 0;
        if (peer == Peer::Closed) {
            port = closed.port();
            QVERIFY(port != 0);
        } else {
            QStringList args{QStringLiteral("--tcp"), QStringLiteral("0"),
                             QStringLiteral("--verbose")};
            if (peer == Peer::Silent)
                args << QStringLiteral("--fault") << QStringLiteral("silent");
            simulator.start(QStringLiteral(Q5_SCALER_SIM), args);
            QVERIFY(readUntil(simulator, "\n", 1, simulatorSaid));
            const QList<QByteArray> first =
                simulatorSaid.left(simulatorSaid.indexOf('\n')).split(' ');
            QCOMPARE(first.value(0), QByteArray("TCP"));
            QCOMPARE(first.value(1), QByteArray("127.0.0.1"));
            port = first.value(2).toUShort();
        }
        QVERIFY(port != 0);

        // The settings store as scripts/run writes it.
        QVERIFY(dir.mkpath(QStringLiteral("config/OMBRA2")));
        QFile conf(dir.filePath(QStringLiteral("config/OMBRA2/OMBRA2.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[SCALERControl]\nComms%20Type=0\nEthernetAddress=127.0.0.1\nEthernet%20Port=" +
                   QByteArray::number(port) + "\n");
        conf.close();
        if (defaultSetup) {
            QVERIFY(dir.mkpath(kProgramFolder));
            QFile setup(dir.filePath(kProgramFolder + QStringLiteral("default.q5s")));
            QVERIFY(setup.open(QIODevice::WriteOnly));
            QVERIFY(setup.write(setupfile::write(setupfile::Tables{}, ItemSettings).bytes) > 0);
        }

        panel.setProcessEnvironment(panelEnvironment(home.path()));
        panel.setProcessChannelMode(QProcess::MergedChannels);
        panel.start(program, {});
        QVERIFY(panel.waitForStarted());
    }

    // Waits until `line` has come `count` times from the simulator or from the panel.
    bool waitFor(bool fromSimulator, const QByteArray& line, int count) {
        return fromSimulator ? readUntil(simulator, line, count, simulatorSaid)
                             : readUntil(panel, line, count, panelSaid);
    }
    // All the two processes said, for a failure's message.
    QByteArray said() { return simulatorSaid + panelSaid + panel.readAll(); }
};

} // namespace

Q_DECLARE_METATYPE(Peer)
Q_DECLARE_METATYPE(PromptButtons)
Q_DECLARE_METATYPE(PromptAnswer)

class TestStopSignals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endsTheOrdinaryWay_data();
    void endsTheOrdinaryWay();
    void stuckStopEndsByTheSignal_data();
    void stuckStopEndsByTheSignal();
    void boxesOfAnEndingProgramAreCancelled_data();
    void boxesOfAnEndingProgramAreCancelled();
};

void TestStopSignals::endsTheOrdinaryWay_data() {
    QTest::addColumn<Peer>("peer");
    QTest::addColumn<bool>("defaultSetup");
    // The panel with a patient link, or the program itself (its moment waits on no answer).
    QTest::addColumn<bool>("patient");
    // The moment to send the signal: the `count`-th time `line` comes from the simulator or from
    // the panel.
    QTest::addColumn<bool>("fromSimulator");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("signal");

    // The version read is the first command of the start-up; a silent scaler keeps it waiting.
    QTest::newRow("start-up, waiting for the first answer: SIGTERM")
        << Peer::Silent << true << true << true << QByteArray("RX ") << 1 << SIGTERM;
    QTest::newRow("start-up, waiting for the first answer: SIGINT")
        << Peer::Silent << true << true << true << QByteArray("RX ") << 1 << SIGINT;
    // A first start: no default setup.
    QTest::newRow("first-start box: SIGTERM")
        << Peer::Answering << false << false << false << QByteArray("No default.q5s file found")
        << 1 << SIGTERM;
    QTest::newRow("first-start box: SIGINT")
        << Peer::Answering << false << false << false << QByteArray("No default.q5s file found")
        << 1 << SIGINT;
    QTest::newRow("box of the link that cannot open: SIGTERM")
        << Peer::Closed << true << false << false
        << QByteArray("Can't Open default communications port") << 1 << SIGTERM;
    // The status poll reads once the start-up has ended, the panel on-line.
    QTest::newRow("main loop: SIGTERM")
        << Peer::Answering << true << true << true << kPollRead << 1 << SIGTERM;
    QTest::newRow("main loop: SIGINT")
        << Peer::Answering << true << true << true << kPollRead << 1 << SIGINT;
}

void TestStopSignals::endsTheOrdinaryWay() {
    QFETCH(Peer, peer);
    QFETCH(bool, defaultSetup);
    QFETCH(bool, patient);
    QFETCH(bool, fromSimulator);
    QFETCH(QByteArray, line);
    QFETCH(int, count);
    QFETCH(int, signal);

    PanelRun run;
    run.start(patient ? QStringLiteral(Q5_PATIENT_PANEL) : QStringLiteral(Q5_PANEL), peer,
              defaultSetup);
    if (QTest::currentTestFailed())
        return;
    QProcess& panel = run.panel;
    const QDir dir(run.home.path());
    QVERIFY2(run.waitFor(fromSimulator, line, count), run.said().constData());
    QCOMPARE(::kill(pid_t(panel.processId()), signal), 0);
    QVERIFY2(panel.waitForFinished(30000), "the panel still runs 30 s after the signal");
    QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(panel.exitCode(), 0);

    // Nothing was left half-written: the program folder holds only its own files, whole.
    QStringList files;
    QDirIterator it(dir.filePath(QStringLiteral("data")), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << dir.relativeFilePath(it.next());
    const QStringList known{QStringLiteral("default.q5s"),   QStringLiteral("error.log"),
                            QStringLiteral("q5panel.lock"),  QStringLiteral("release.txt"),
                            QStringLiteral("scaler2004.db"), QStringLiteral("vidstd1.txt")};
    for (const QString& f : files)
        QVERIFY2(f.startsWith(kProgramFolder) && known.contains(f.mid(kProgramFolder.size())),
                 qPrintable(f));
    QFile log(dir.filePath(kProgramFolder + QStringLiteral("error.log")));
    if (log.open(QIODevice::ReadOnly))
        QVERIFY(log.readAll().endsWith('\n'));
    for (const QString& copy : {QStringLiteral("release.txt"), QStringLiteral("vidstd1.txt")}) {
        QFile made(dir.filePath(kProgramFolder + copy));
        QFile source(QStringLiteral(Q5_SOURCE_DIR "/resources/") + copy);
        QVERIFY(made.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
        QVERIFY2(made.readAll() == source.readAll(), qPrintable(copy));
    }
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(dir.filePath(kProgramFolder + QStringLiteral("scaler2004.db")));
        QVERIFY(db.open());
        QSqlQuery q(QStringLiteral("PRAGMA integrity_check"), db);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    // The settings store: its one file, without a lock or a temporary copy beside it.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("config/OMBRA2"))).entryList(QDir::Files),
             QStringList{QStringLiteral("OMBRA2.conf")});
}

// An orderly stop that never ends (here the main window's close blocks) is cut short by the last
// resort: the process ends by the signal it was sent, as it would without a handler, once 1.5 s
// have passed since the signal, and not much later.
void TestStopSignals::stuckStopEndsByTheSignal_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestStopSignals::stuckStopEndsByTheSignal() {
    QFETCH(int, signal);
    PanelRun run;
    run.start(QStringLiteral(Q5_STUCK_STOP_PROBE), Peer::Answering, true);
    if (QTest::currentTestFailed())
        return;
    // The status poll reads once the main window is up and the (patient) panel on-line.
    QVERIFY2(run.waitFor(true, kPollRead, 1), run.said().constData());
    QElapsedTimer sinceTheSignal;
    sinceTheSignal.start();
    QCOMPARE(::kill(pid_t(run.panel.processId()), signal), 0);
    QVERIFY2(run.waitFor(false, "closing\n", 1), run.said().constData());
    QVERIFY2(run.panel.waitForFinished(30000), "the panel still runs 30 s after the signal");
    QCOMPARE(run.panel.exitStatus(), QProcess::CrashExit);
    QCOMPARE(run.panel.exitCode(), signal); // the signal that ended it
    // The time from the test's kill() to its seeing the end holds, beside the last resort's 1.5 s,
    // three waits for a CPU: the probe's handler running (it arms the timer), the timer's SIGALRM
    // being handled (the process ends), and this thread waking to the end. On a machine whose
    // cores each have several threads ready to run, each wait is a matter of scheduler turns of a
    // few milliseconds, tens of milliseconds at worst; the 1.5 s on top of the last resort leave
    // that more than ten times over, and a last resort of 3 s or more still fails the row.
    const qint64 ms = sinceTheSignal.elapsed();
    QVERIFY2(ms >= 1500, qPrintable(QString::number(ms)));
    QVERIFY2(ms <= 3000, qPrintable(QString::number(ms)));
}

// The operator's boxes once the program is ending: the box that is up is answered as its cancel
// would answer it (no "Save to file?" is ever answered OK), and nothing more is shown.
void TestStopSignals::boxesOfAnEndingProgramAreCancelled_data() {
    QTest::addColumn<PromptButtons>("buttons");
    QTest::addColumn<PromptAnswer>("cancelled");
    QTest::newRow("OK") << PromptButtons::Ok << PromptAnswer::Ok;
    QTest::newRow("OK, Cancel") << PromptButtons::OkCancel << PromptAnswer::Cancel;
    QTest::newRow("Yes, No") << PromptButtons::YesNo << PromptAnswer::No;
    QTest::newRow("Yes, No, Cancel") << PromptButtons::YesNoCancel << PromptAnswer::Cancel;
    QTest::newRow("Retry, Cancel") << PromptButtons::RetryCancel << PromptAnswer::Cancel;
    QTest::newRow("Abort, Retry, Ignore")
        << PromptButtons::AbortRetryIgnore << PromptAnswer::Cancel;
}

void TestStopSignals::boxesOfAnEndingProgramAreCancelled() {
    QFETCH(PromptButtons, buttons);
    QFETCH(PromptAnswer, cancelled);
    QtPrompter prompter;
    bool wasUp = false;
    {
        // Closed for good while its box waits for the operator.
        const QObject whileUp;
        QTimer::singleShot(0, &whileUp, [&] {
            wasUp = QApplication::activeModalWidget() != nullptr;
            prompter.closeForGood();
        });
        QCOMPARE(prompter.message(QStringLiteral("Save"), QStringLiteral("Save to file?"),
                                  PromptIcon::Question, buttons),
                 cancelled);
    }
    QVERIFY(wasUp);

    // Every later box or dialog: answered at once, none shown (one that is shown is noted and
    // closed).
    bool shown = false;
    const QObject later;
    QTimer::singleShot(0, &later, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            d->done(0);
        }
    });
    QCOMPARE(prompter.message(QStringLiteral("Save"), QStringLiteral("Save to file?"),
                              PromptIcon::Question, buttons),
             cancelled);
    QCOMPARE(prompter.input(QStringLiteral("Name"), QStringLiteral("Name:"), QStringLiteral("x")),
             std::nullopt);
    QCOMPARE(prompter.saveFile(QStringLiteral("Save"), QDir::tempPath(), QStringLiteral("*")),
             QString());
    QCOMPARE(prompter.openFile(QStringLiteral("Open"), QDir::tempPath(), QStringLiteral("*")),
             QString());
    QCOMPARE(prompter.chooseFolder(QStringLiteral("Folder"), QDir::tempPath()), QString());
    QVERIFY(!shown);
}

QTEST_MAIN(TestStopSignals)
#include "tst_stop_signals.moc"
