// scripts/run on a clone of its own: a folder holding a copy of the script and stubs for the
// package check, the configuration and the build it runs first, with this build as its build
// folder (the panel and the simulator are built with this test; the script builds nothing, so
// copies of the suite may run it at once) and the demo's folders in the sandbox. The demo that
// starts is stopped as Ctrl+C stops it, once the panel was started: the demo's settings store then
// points at the simulator started, and holds everything else it held before. A demo that cannot
// start (no display, a port the simulator refuses) fails the script with one line saying why.
#include "script_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray describe(const Run& r) {
    return "status " + QByteArray::number(r.status) + ", stdout: " + r.out + ", stderr: " + r.err;
}

// A temporary folder holding the clone "clone/" and the demo's folder "demo-home/".
class Sandbox {
public:
    Sandbox() : m_root(QFileInfo(m_dir.path()).canonicalFilePath()) {
        QDir(m_root).mkpath(QStringLiteral("clone/scripts"));
        m_ok = QFile::copy(QStringLiteral(Q5_SOURCE_DIR "/scripts/run"),
                           path(QStringLiteral("clone/scripts/run")));
        for (const char* stub : {"scripts/deps.sh", "scripts/configure.sh", "bin/cmake"})
            m_ok = write(QStringLiteral("clone/") + QLatin1String(stub), "exit 0\n") && m_ok;
        m_ok = QFile::setPermissions(path(QStringLiteral("clone/bin/cmake")),
                                     QFile::ReadOwner | QFile::ExeOwner) &&
               m_ok;
    }
    bool isValid() const { return m_dir.isValid() && m_ok; }
    QString path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }
    // The demo's settings store.
    QString store() const { return path(QStringLiteral("demo-home/config/OMBRA2/OMBRA2.conf")); }
    bool writeStore(const QByteArray& text) const {
        return write(QStringLiteral("demo-home/config/OMBRA2/OMBRA2.conf"), text);
    }

    // The environment the script runs in: this build, the sandbox's demo folder, any free port, and
    // the stub of cmake first on the PATH.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   path(QStringLiteral("clone/bin:")) + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(Q5_BINARY_DIR));
        env.insert(QStringLiteral("DEMO_HOME"), path(QStringLiteral("demo-home")));
        env.insert(QStringLiteral("JOBS"), QStringLiteral("1"));
        env.remove(QStringLiteral("Q5_SIM_PORT"));
        return env;
    }

    // The clone's scripts/run with `env`, to its end; with `stop`, it gets SIGINT (as from Ctrl+C)
    // once it has started the panel and waits for it. A panel that aborts leaves no core file.
    Run demo(const QProcessEnvironment& env, bool stop) const {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_root);
        p.setChildProcessModifier([] {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
        });
        p.start(QStringLiteral("bash"), {path(QStringLiteral("clone/scripts/run"))});
        Run r;
        QByteArray out;
        const QByteArray waiting = "scripts/run: waiting for the panel";
        while (stop && !out.contains(waiting) && p.waitForReadyRead(-1))
            out += p.readAllStandardOutput();
        if (stop && out.contains(waiting))
            ::kill(pid_t(p.processId()), SIGINT);
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit) {
            r.err = p.errorString().toUtf8();
            return r;
        }
        r.status = p.exitCode();
        r.out = out + p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

private:
    bool write(const QString& relative, const QByteArray& text) const {
        QDir(m_root).mkpath(QFileInfo(relative).path());
        QFile f(path(relative));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }

    QTemporaryDir m_dir;
    QString m_root;
    bool m_ok = false;
};

// The port the script says its simulator listens on.
QString simulatorPort(const Run& r) {
    const QRegularExpression line(
        QStringLiteral("^scripts/run: scaler simulator on 127\\.0\\.0\\.1 port (\\d+)$"),
        QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(r.out)).captured(1);
}

} // namespace

class TestRunScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storeKeepsTheOperatorsSettings_data();
    void storeKeepsTheOperatorsSettings();
    void demoNotStarted_data();
    void demoNotStarted();
};

// Each case: the demo's settings store holds `before` (none when null) as the demo starts; once it
// ran, the store's link is the simulator's and `kept` ("section/key=value", as QSettings reads
// them) are still there.
void TestRunScript::storeKeepsTheOperatorsSettings_data() {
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

void TestRunScript::storeKeepsTheOperatorsSettings() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, kept);
    Sandbox box;
    QVERIFY(box.isValid());
    if (!before.isNull())
        QVERIFY(box.writeStore(before));
    QProcessEnvironment env = box.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Run r = box.demo(env, true);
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

// Each case: the script runs with `set` ("NAME=value") and without `unset` in its environment; it
// fails with status 1 and its last line of error output is `line`.
void TestRunScript::demoNotStarted_data() {
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<QStringList>("unset");
    QTest::addColumn<QString>("line");
    const QStringList noDisplay{"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY",
                                "XDG_SESSION_TYPE"};
    // The panel aborts: Qt finds no display to open.
    QTest::newRow("no display") << QStringList() << noDisplay
                                << "scripts/run: the panel did not start (SIGABRT): there is no "
                                   "display (DISPLAY and WAYLAND_DISPLAY are not set); "
                                   "`xvfb-run -a scripts/run` runs it without one";
    QTest::newRow("a platform named that has no display")
        << QStringList{"QT_QPA_PLATFORM=xcb"} << noDisplay.mid(1)
        << "scripts/run: the panel did not start or failed (SIGABRT, see its messages above); "
           "without a display it can open, `xvfb-run -a scripts/run` runs it on a virtual one";
    // The simulator refuses the port and ends before it prints anything.
    QTest::newRow("a port the simulator refuses")
        << QStringList{"Q5_SIM_PORT=65536", "QT_QPA_PLATFORM=offscreen"} << QStringList()
        << "scripts/run: the simulator did not start";
}

void TestRunScript::demoNotStarted() {
    QFETCH(QStringList, set);
    QFETCH(QStringList, unset);
    QFETCH(QString, line);
    Sandbox box;
    QVERIFY(box.isValid());
    QProcessEnvironment env = box.environment();
    for (const QString& variable : set)
        env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    for (const QString& variable : unset)
        env.remove(variable);
    const Run r = box.demo(env, false);
    QVERIFY2(r.status == 1, describe(r).constData());
    QCOMPARE(QString::fromUtf8(r.err).trimmed().split(QLatin1Char('\n')).last(), line);
}

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_run_script.moc"
