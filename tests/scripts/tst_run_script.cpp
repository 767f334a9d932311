// scripts/run on a clone of its own: a folder holding a copy of the script, stubs for the package
// check, the configuration and the build it runs first (each writes down that it ran), and a build
// folder of the sandbox's whose simulator and panel start this build's (the panel and the
// simulator are built with this test; the script builds nothing, so copies of the suite may run it
// at once) and write down that they started; a case may put a stand-in in the panel's place. The
// demo's folders are in the sandbox.
// The demo that starts is stopped as Ctrl+C stops it, or ends as its panel does: the script's
// status tells a closed panel (0) and Ctrl+C (130) from a failure, and the simulator has ended with
// it. Its settings store then points at the simulator started, and holds everything else it held
// before and one link section. A demo that cannot start fails the script with one line saying
// why: without a display and while the demo runs already, before anything is installed, built or
// started (a running demo keeps its store as it was); with a port the simulator refuses, a store
// that cannot be written whole (it stays as it was) and a panel that fails. The panel reads no
// system-wide settings folder of the user's.
#include "script_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The text of the file at `path`; a null array when there is none.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A temporary folder holding the clone "clone/", the build folder "build/" and the demo's folder
// "demo-home/". What the stubs and the build's programs write down, one line each, is in
// "calls.log": "deps.sh <args>", "configure.sh <args>", "cmake <args>", "scaler-sim <pid>" and
// "q5panel".
class Sandbox {
public:
    Sandbox() : m_root(QFileInfo(m_dir.path()).canonicalFilePath()) {
        QDir(m_root).mkpath(QStringLiteral("clone/scripts"));
        m_ok = QFile::copy(QStringLiteral(Q5_SOURCE_DIR "/scripts/run"),
                           path(QStringLiteral("clone/scripts/run")));
        const QByteArray log = '\'' + path(QStringLiteral("calls.log")).toUtf8() + '\'';
        for (const char* stub : {"scripts/deps.sh", "scripts/configure.sh", "bin/cmake"})
            m_ok = write(QStringLiteral("clone/") + QLatin1String(stub),
                         "#!/bin/sh\necho \"" + QFileInfo(QLatin1String(stub)).fileName().toUtf8() +
                             " $*\" >> " + log + "\n",
                         true) &&
                   m_ok;
        m_ok = write(QStringLiteral("build/tools/scaler-sim/scaler-sim"),
                     "#!/bin/sh\necho \"scaler-sim $$\" >> " + log +
                         "\nexec '" Q5_BINARY_DIR "/tools/scaler-sim/scaler-sim' \"$@\"\n",
                     true) &&
               m_ok;
        m_ok = setPanel("exec '" Q5_BINARY_DIR "/src/app/q5panel' \"$@\"\n") && m_ok;
    }
    // A simulator left running (by a broken script) ends with the sandbox.
    ~Sandbox() {
        for (const pid_t pid : simulators())
            if (running(pid))
                ::kill(pid, SIGKILL);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    bool isValid() const { return m_dir.isValid() && m_ok; }
    QString path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }
    // The panel the script starts: a shell script with `body` (it writes down that it started
    // first).
    bool setPanel(const QByteArray& body) const {
        return write(QStringLiteral("build/src/app/q5panel"),
                     "#!/bin/sh\necho q5panel >> '" + path(QStringLiteral("calls.log")).toUtf8() +
                         "'\n" + body,
                     true);
    }
    // The demo's settings store.
    QString store() const { return path(QStringLiteral("demo-home/config/OMBRA2/OMBRA2.conf")); }
    bool writeStore(const QByteArray& text) const {
        return write(QStringLiteral("demo-home/config/OMBRA2/OMBRA2.conf"), text);
    }
    bool writeFile(const QString& relative, const QByteArray& text) const {
        return write(relative, text);
    }
    // What the stubs and programs wrote down, one line each.
    QStringList calls() const {
        return QString::fromUtf8(readAll(path(QStringLiteral("calls.log"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The simulators started, by their process ids.
    QList<pid_t> simulators() const {
        QList<pid_t> pids;
        for (const QString& call : calls())
            if (call.startsWith(QLatin1String("scaler-sim ")))
                pids << pid_t(call.section(QLatin1Char(' '), 1).toInt());
        return pids;
    }
    // Whether the simulator `pid` still runs (a process that ended, or another program that got
    // its id since, does not).
    static bool running(pid_t pid) {
        return readAll(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains("scaler-sim");
    }

    // The environment the script runs in: the sandbox's build and demo folders, any free port, and
    // the stub of cmake first on the PATH.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   path(QStringLiteral("clone/bin:")) + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("BUILD_DIR"), path(QStringLiteral("build")));
        env.insert(QStringLiteral("DEMO_HOME"), path(QStringLiteral("demo-home")));
        env.insert(QStringLiteral("JOBS"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("Q5_SIM_PORT"));
        return env;
    }

private:
    bool write(const QString& relative, const QByteArray& text, bool executable = false) const {
        QDir(m_root).mkpath(QFileInfo(relative).path());
        QFile f(path(relative));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() &&
               (!executable ||
                f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QTemporaryDir m_dir;
    QString m_root;
    bool m_ok = false;
};

// The clone's scripts/run, started with `env`; with `fileLimit`, no file it or its children write
// grows beyond that many bytes (as `ulimit -f` limits it). A panel that aborts leaves no core file.
class Demo {
public:
    Demo(const Sandbox& box, const QProcessEnvironment& env, rlim_t fileLimit = RLIM_INFINITY) {
        m_p.setProcessEnvironment(env);
        m_p.setWorkingDirectory(box.path(QString()));
        m_p.setChildProcessModifier([fileLimit] {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            const rlimit files{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &files);
        });
        m_p.start(QStringLiteral("bash"), {box.path(QStringLiteral("clone/scripts/run"))});
    }
    // A demo still running (a case that failed half-way) is stopped as Ctrl+C stops it, so that
    // it ends its panel and simulator.
    ~Demo() {
        if (m_p.state() != QProcess::NotRunning) {
            interrupt();
            m_p.waitForFinished(30000);
        }
    }
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;
    // Reads its output (and its panel's) until `text` comes; false when it ended first.
    bool waitFor(const QByteArray& text) {
        while (!m_out.contains(text) && m_p.waitForReadyRead(-1))
            m_out += m_p.readAllStandardOutput();
        return m_out.contains(text);
    }
    // Reads its output until it says it waits for the panel; false when it ended first.
    bool waitForPanel() { return waitFor("scripts/run: waiting for the panel"); }
    // Ctrl+C.
    void interrupt() { ::kill(pid_t(m_p.processId()), SIGINT); }
    // Waits for its end.
    Run finish() {
        Run r;
        if (!m_p.waitForFinished(-1) || m_p.exitStatus() != QProcess::NormalExit) {
            r.err = m_p.errorString().toUtf8();
            return r;
        }
        r.status = m_p.exitCode();
        r.out = m_out + m_p.readAllStandardOutput();
        r.err = m_p.readAllStandardError();
        return r;
    }

private:
    QProcess m_p;
    QByteArray m_out;
};

// Runs the demo with `env` to its end; with `stop`, it gets Ctrl+C once it waits for the panel.
Run runDemo(const Sandbox& box, const QProcessEnvironment& env, bool stop) {
    Demo demo(box, env);
    if (stop && demo.waitForPanel())
        demo.interrupt();
    return demo.finish();
}

// The port the script says its simulator listens on.
QString simulatorPort(const Run& r) {
    const QRegularExpression line(
        QStringLiteral("^scripts/run: scaler simulator on 127\\.0\\.0\\.1 port (\\d+)$"),
        QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(r.out)).captured(1);
}

// The last line of the script's error output.
QString lastErrorLine(const Run& r) {
    return QString::fromUtf8(r.err).trimmed().split(QLatin1Char('\n')).last();
}

// The stores of the cases below: none yet, one an earlier demo left and the operator changed, and
// one written by hand.
void addStores() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("no store yet") << QByteArray() << QStringList();
    // As an earlier demo left it, then set to a serial link and changed in the preferences; the
    // units of the multi-unit window have links of their own, before and after the section. Every
    // address is the loopback one, as the panel starts on this store: the ports tell the links
    // apart.
    QTest::newRow("the operator's settings, a serial link and other units' links")
        << QByteArray("[Engineering]\n"
                      "AccessCode=ABC\n"
                      "\n"
                      "[MultiUnitControl0]\n"
                      "Comms%20Type=0\n"
                      "EthernetAddress=127.0.0.1\n"
                      "Ethernet%20Port=4001\n"
                      "\n"
                      "[SCALERControl]\n"
                      "AllTestcards=1\n"
                      "Comms%20Type=1\n"
                      "EthernetAddress=127.0.0.1\n"
                      "Ethernet%20Port=1\n"
                      "Serial%20Port=COM3:\n"
                      "ShowSDI=1\n"
                      "\n"
                      "[MultiUnitControl1]\n"
                      "Comms%20Type=1\n"
                      "EthernetAddress=127.0.0.1\n"
                      "Ethernet%20Port=4002\n")
        << QStringList{"Engineering/AccessCode=ABC",
                       "MultiUnitControl0/Comms Type=0",
                       "MultiUnitControl0/EthernetAddress=127.0.0.1",
                       "MultiUnitControl0/Ethernet Port=4001",
                       "SCALERControl/AllTestcards=1",
                       "SCALERControl/Serial Port=COM3:",
                       "SCALERControl/ShowSDI=1",
                       "MultiUnitControl1/Comms Type=1",
                       "MultiUnitControl1/EthernetAddress=127.0.0.1",
                       "MultiUnitControl1/Ethernet Port=4002"};
    // Written by hand, without the program's own section and without a last line break.
    QTest::newRow("no section of the program's own")
        << QByteArray("[MultiUnitControl0]\n"
                      "EthernetAddress=127.0.0.1\n"
                      "Ethernet%20Port=4001")
        << QStringList{"MultiUnitControl0/EthernetAddress=127.0.0.1",
                       "MultiUnitControl0/Ethernet Port=4001"};
}

// The environment without a display: `set` ("NAME=value") added.
QProcessEnvironment withoutDisplay(QProcessEnvironment env, const QStringList& set) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(QLatin1String(name));
    for (const QString& variable : set)
        env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    return env;
}

const QString alreadyRunning =
    QStringLiteral("scripts/run: the demo is already running on %1; close its panel first");

} // namespace

class TestRunScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storeKeepsTheOperatorsSettings_data();
    void storeKeepsTheOperatorsSettings();
    void storeHoldsOneLinkSection_data();
    void storeHoldsOneLinkSection();
    void demoEnds_data();
    void demoEnds();
    void demoNotStarted_data();
    void demoNotStarted();
    void platformsWithoutDisplay_data();
    void platformsWithoutDisplay();
    void demoAlreadyRunning_data();
    void demoAlreadyRunning();
    void storeNotWrittenWhole();
    void noSystemWideSettings();
};

// Each case: the demo's settings store holds `before` (none when null) as the demo starts; once it
// ran (stopped by Ctrl+C), the store's link is the simulator's and `kept` ("section/key=value", as
// QSettings reads them) are still there.
void TestRunScript::storeKeepsTheOperatorsSettings_data() {
    addStores();
}

void TestRunScript::storeKeepsTheOperatorsSettings() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, kept);
    Sandbox box;
    QVERIFY(box.isValid());
    if (!before.isNull())
        QVERIFY(box.writeStore(before));
    const Run r = runDemo(box, box.environment(), true);
    // Stopped by Ctrl+C.
    QVERIFY2(r.status == 130, describe(r).constData());
    QVERIFY2(r.out.contains("scripts/run: stopping"), describe(r).constData());
    const QString port = simulatorPort(r);
    QVERIFY2(!port.isEmpty(), describe(r).constData());

    QSettings store(box.store(), QSettings::IniFormat);
    QCOMPARE(store.status(), QSettings::NoError);
    QCOMPARE(store.value(QStringLiteral("SCALERControl/Comms Type")).toString(),
             QStringLiteral("0"));
    QCOMPARE(store.value(QStringLiteral("SCALERControl/EthernetAddress")).toString(),
             QStringLiteral("127.0.0.1"));
    QCOMPARE(store.value(QStringLiteral("SCALERControl/Ethernet Port")).toString(), port);
    for (const QString& entry : kept) {
        const QString key = entry.section(QLatin1Char('='), 0, 0);
        QCOMPARE(key + QLatin1Char('=') + store.value(key).toString(), entry);
    }
}

// Each case: the store of the case above; after two starts of the demo (its panel closed at once)
// the store's file holds one [SCALERControl] line and one line of each link key.
void TestRunScript::storeHoldsOneLinkSection_data() {
    addStores();
}

void TestRunScript::storeHoldsOneLinkSection() {
    QFETCH(QByteArray, before);
    Sandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.setPanel("exit 0\n"));
    if (!before.isNull())
        QVERIFY(box.writeStore(before));
    for (int start = 0; start < 2; ++start) {
        const Run r = runDemo(box, box.environment(), false);
        QVERIFY2(r.status == 0 && r.err.isEmpty(), describe(r).constData());
    }
    // The lines of the file, and the keys of its [SCALERControl] sections, as written.
    int headers = 0;
    QMap<QByteArray, int> linkKeys;
    bool inLink = false;
    for (const QByteArray& line : readAll(box.store()).split('\n')) {
        if (line.startsWith('[')) {
            inLink = line == "[SCALERControl]";
            headers += inLink;
        } else if (inLink && line.contains('=')) {
            ++linkKeys[line.left(line.indexOf('='))];
        }
    }
    QCOMPARE(headers, 1);
    for (const char* key : {"Comms%20Type", "EthernetAddress", "Ethernet%20Port"})
        QVERIFY2(linkKeys.value(key) == 1, key);
}

// Each case: the demo's panel runs `panel` (a shell script's body); with `interrupt`, the script
// gets Ctrl+C once the panel runs (it says "panel: running"). It ends with `status`, `line` last on
// its output, nothing on its error output, and no simulator it started still runs.
void TestRunScript::demoEnds_data() {
    QTest::addColumn<QByteArray>("panel");
    QTest::addColumn<bool>("interrupt");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("the panel closed by the operator")
        << QByteArray("exit 0\n") << false << 0
        << QByteArray("scripts/run: waiting for the panel; closing it, or Ctrl+C, stops the "
                      "simulator too");
    QTest::newRow("Ctrl+C") << QByteArray("echo 'panel: running'\nexec sleep 300\n") << true << 130
                            << QByteArray("scripts/run: stopping");
}

void TestRunScript::demoEnds() {
    QFETCH(QByteArray, panel);
    QFETCH(bool, interrupt);
    QFETCH(int, status);
    QFETCH(QByteArray, line);
    Sandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.setPanel(panel));
    Demo demo(box, box.environment());
    if (interrupt) {
        QVERIFY(demo.waitFor("panel: running\n"));
        demo.interrupt();
    }
    const Run r = demo.finish();
    QVERIFY2(r.status == status && r.err.isEmpty(), describe(r).constData());
    QCOMPARE(r.out.trimmed().split('\n').last(), line);
    const QList<pid_t> simulators = box.simulators();
    QCOMPARE(simulators.size(), 1);
    QVERIFY2(!Sandbox::running(simulators[0]), "the simulator still runs after the demo");
}

// Each case: the script runs with `set` ("NAME=value") in an environment without a display, its
// panel running `panel` (a shell script's body; this build's panel when empty); it fails with
// status 1 and its last line of error output is `line`. With `nothing`, nothing was installed,
// configured, built or started.
void TestRunScript::demoNotStarted_data() {
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<QByteArray>("panel");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("nothing");
    const QString noDisplay = QStringLiteral(
        "scripts/run: the panel cannot start: there is no display (DISPLAY and WAYLAND_DISPLAY are "
        "not set); `xvfb-run -a scripts/run` runs it without one");
    QTest::newRow("no display") << QStringList() << QByteArray() << noDisplay << true;
    QTest::newRow("a platform named that needs a display")
        << QStringList{"QT_QPA_PLATFORM=xcb"} << QByteArray() << noDisplay << true;
    QTest::newRow("platforms named that all need a display")
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb:nomitshm"} << QByteArray() << noDisplay << true;
    // The simulator refuses the port and ends before it prints anything.
    QTest::newRow("a port the simulator refuses")
        << QStringList{"Q5_SIM_PORT=65536", "QT_QPA_PLATFORM=offscreen"} << QByteArray()
        << "scripts/run: the simulator did not start" << false;
    // As Qt ends a panel that cannot open the display it was given.
    QTest::newRow("a panel that aborts")
        << QStringList{"DISPLAY=:0"} << QByteArray("kill -ABRT $$\n")
        << "scripts/run: the panel did not start or failed (SIGABRT, see its messages above); "
           "without a display it can open, `xvfb-run -a scripts/run` runs it on a virtual one"
        << false;
    // As a panel ends that found another one running on its folders.
    QTest::newRow("a panel that ends with status 1")
        << QStringList{"QT_QPA_PLATFORM=offscreen"} << QByteArray("exit 1\n")
        << "scripts/run: the panel did not start or failed (status 1, see its messages above)"
        << false;
}

void TestRunScript::demoNotStarted() {
    QFETCH(QStringList, set);
    QFETCH(QByteArray, panel);
    QFETCH(QString, line);
    QFETCH(bool, nothing);
    Sandbox box;
    QVERIFY(box.isValid());
    if (!panel.isEmpty())
        QVERIFY(box.setPanel(panel));
    const Run r = runDemo(box, withoutDisplay(box.environment(), set), false);
    QVERIFY2(r.status == 1, describe(r).constData());
    QCOMPARE(lastErrorLine(r), line);
    if (nothing) {
        QCOMPARE(box.calls(), QStringList());
        QVERIFY(!QFileInfo::exists(box.store()));
    }
    for (const pid_t simulator : box.simulators())
        QVERIFY2(!Sandbox::running(simulator), "the simulator still runs after the demo");
}

// Each case: without a display but for `set` ("NAME=value"), the demo starts its panel, which
// ends at once: the script ends with status 0.
void TestRunScript::platformsWithoutDisplay_data() {
    QTest::addColumn<QStringList>("set");
    for (const char* platform :
         {"offscreen", "minimal", "minimalegl", "vnc", "linuxfb", "eglfs", "vkkhrdisplay"})
        QTest::newRow(platform) << QStringList{QLatin1String("QT_QPA_PLATFORM=") +
                                               QLatin1String(platform)};
    QTest::newRow("a platform with options") << QStringList{"QT_QPA_PLATFORM=vnc:size=800x600"};
    QTest::newRow("one that needs a display, then one that does not")
        << QStringList{"QT_QPA_PLATFORM=xcb;offscreen"};
    QTest::newRow("an X display") << QStringList{"DISPLAY=:0"};
    QTest::newRow("a Wayland display") << QStringList{"WAYLAND_DISPLAY=wayland-0"};
}

void TestRunScript::platformsWithoutDisplay() {
    QFETCH(QStringList, set);
    Sandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.setPanel("exit 0\n"));
    const Run r = runDemo(box, withoutDisplay(box.environment(), set), false);
    QVERIFY2(r.status == 0 && r.err.isEmpty(), describe(r).constData());
    QVERIFY(box.calls().contains(QStringLiteral("q5panel")));
}

// Each case: while the demo runs on the demo's folder, as `another` says, by another scripts/run
// (its panel a stand-in, which takes no lock of its own) or a panel started by hand on its folders
// (here: its single-instance lock held by the test), scripts/run fails with one line, before it
// installs, builds or starts anything, and the store is as it was.
void TestRunScript::demoAlreadyRunning_data() {
    QTest::addColumn<bool>("byScript");
    QTest::newRow("another scripts/run") << true;
    QTest::newRow("a panel started on the demo's folders") << false;
}

void TestRunScript::demoAlreadyRunning() {
    QFETCH(bool, byScript);
    Sandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.writeStore("[SCALERControl]\nComms%20Type=0\nEthernetAddress=127.0.0.1\n"
                           "Ethernet%20Port=4000\nShowSDI=1\n"));
    std::optional<Demo> first;
    int lock = -1;
    const auto unlock = qScopeGuard([&lock] {
        if (lock >= 0)
            ::close(lock);
    });
    // The first panel runs until it is stopped; any later one, which a broken check would start,
    // ends at once.
    const QByteArray firstStarted =
        '\'' + box.path(QStringLiteral("first-started")).toUtf8() + '\'';
    QVERIFY(box.setPanel("[ -e " + firstStarted + " ] && exit 0\ntouch " + firstStarted +
                         "\necho 'panel: running'\nexec sleep 300\n"));
    if (byScript) {
        first.emplace(box, box.environment());
        QVERIFY(first->waitFor("panel: running\n"));
    } else {
        QVERIFY(box.writeFile(QStringLiteral("first-started"), QByteArray()));
        QVERIFY(box.writeFile(QStringLiteral("demo-home/data/OMBRA2/Q5 Control Panel/q5panel.lock"),
                              QByteArray()));
        lock = ::open(QFile::encodeName(box.path(QStringLiteral(
                                            "demo-home/data/OMBRA2/Q5 Control Panel/q5panel.lock")))
                          .constData(),
                      O_RDWR | O_CLOEXEC);
        QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0);
    }
    const QByteArray store = readAll(box.store());
    const QStringList calls = box.calls();

    const Run second = runDemo(box, box.environment(), false);
    QVERIFY2(second.status == 1, describe(second).constData());
    QCOMPARE(second.out, QByteArray());
    QCOMPARE(second.err, alreadyRunning.arg(box.path(QStringLiteral("demo-home"))).toUtf8() + '\n');
    QCOMPARE(readAll(box.store()), store);
    QCOMPARE(box.calls(), calls);

    if (first) {
        first->interrupt();
        const Run r = first->finish();
        QVERIFY2(r.status == 130, describe(r).constData());
    }
}

// With a limit on the size of the files it writes below the size of the store (`ulimit -f 4`, as
// a full disk), the demo's store cannot be written: the script fails with one line, the store is as
// it was and no temporary file is left beside it, the panel was not started and the simulator has
// ended.
void TestRunScript::storeNotWrittenWhole() {
    Sandbox box;
    QVERIFY(box.isValid());
    QByteArray before = "[SCALERControl]\nComms%20Type=1\nEthernetAddress=127.0.0.1\n"
                        "Ethernet%20Port=1\nSerial%20Port=COM3:\n\n[Help]\n";
    for (int i = 0; before.size() < 6800; ++i)
        before += "Note" + QByteArray::number(i) + "=the operator's own text, kept as it is\n";
    QVERIFY(box.writeStore(before));
    Demo demo(box, box.environment(), 4096);
    const Run r = demo.finish();
    QVERIFY2(r.status == 1, describe(r).constData());
    QCOMPARE(lastErrorLine(r),
             QStringLiteral("scripts/run: the demo's settings store %1 could not be written (a "
                            "full disk?); it is left as it was")
                 .arg(box.store()));
    QCOMPARE(readAll(box.store()), before);
    QCOMPARE(QDir(QFileInfo(box.store()).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("OMBRA2.conf")});
    QVERIFY(!box.calls().contains(QStringLiteral("q5panel")));
    const QList<pid_t> simulators = box.simulators();
    QCOMPARE(simulators.size(), 1);
    QVERIFY2(!Sandbox::running(simulators[0]), "the simulator still runs after the demo");
}

// The user's system-wide settings folders (XDG_CONFIG_DIRS) hold a store of the program's with a
// key the demo's store lacks: the panel is given an empty folder of the demo's own instead.
void TestRunScript::noSystemWideSettings() {
    Sandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.writeFile(QStringLiteral("system/OMBRA2/OMBRA2.conf"),
                          "[SCALERControl]\nNagScreen=0\n"));
    QVERIFY(box.setPanel("printf '%s\\n' \"$XDG_CONFIG_DIRS\" > '" +
                         box.path(QStringLiteral("panel-dirs")).toUtf8() + "'\n"));
    QProcessEnvironment env = box.environment();
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"),
               box.path(QStringLiteral("system")) + QStringLiteral(":/etc/xdg"));
    const Run r = runDemo(box, env, false);
    QVERIFY2(r.status == 0, describe(r).constData());
    QCOMPARE(readAll(box.path(QStringLiteral("panel-dirs"))),
             box.path(QStringLiteral("demo-home/system-config")).toUtf8() + '\n');
    QCOMPARE(QDir(box.path(QStringLiteral("demo-home/system-config")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_run_script.moc"
