// scripts/deps.sh on a machine of the test's making: a copy of the script run with a PATH that
// holds only a folder of stand-ins for the system's commands (the package query answers for the
// packages the case has installed, `id` gives the case's user, apt-get and sudo write down how they
// were called) and grep. What building and running needs is checked by default, and with --test,
// --bench and --fuzz (in any number) the tests', the benchmarks' and the fuzz programs' packages
// too; what is missing is installed with apt-get as root, or through sudo, asking nothing
// (DEBIAN_FRONTEND reaches apt-get through sudo too). Without sudo the script names the missing
// packages and the command to run as root, and fails. Any other argument gets the usage line and
// status 2, and nothing is installed.
#include "script_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What building and running needs, and what the tests need besides.
const QStringList runPackages{"cmake",
                              "ninja-build",
                              "g++",
                              "qt6-base-dev",
                              "qt6-base-dev-tools",
                              "qt6-serialport-dev",
                              "libqt6sql6-sqlite",
                              "libgl-dev",
                              "libssl-dev",
                              "xvfb",
                              "xauth"};
const QStringList testPackages{"ffmpeg", "openssl", "poppler-utils", "fonts-dejavu-core"};
// What the benchmarks and the fuzz programs need besides.
const QStringList benchPackages{"libswscale-dev"};
const QStringList fuzzPackages{"clang", "libclang-rt-dev"};
// apt-get's calls as root for `packages`.
QStringList rootInstalls(const QStringList& packages) {
    return {"apt-get update -q", "DEBIAN_FRONTEND=noninteractive apt-get install -y -q "
                                 "--no-install-recommends " +
                                     packages.join(QLatin1Char(' '))};
}

QStringList without(QStringList packages, const QStringList& left) {
    for (const QString& p : left)
        packages.removeAll(p);
    return packages;
}

// A temporary folder holding "deps.sh", the stand-ins in "bin/" and their record "calls.log".
class Machine {
public:
    // `installed`: the packages the query reports installed; `uid`: what `id -u` prints; `sudo`:
    // whether there is a sudo.
    Machine(const QStringList& installed, const QString& uid, bool sudo)
        : m_root(QFileInfo(m_dir.path()).canonicalFilePath()) {
        QDir(m_root).mkpath(QStringLiteral("bin"));
        m_ok = QFile::copy(QStringLiteral(Q5_SOURCE_DIR "/scripts/deps.sh"),
                           path(QStringLiteral("deps.sh")));
        const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
        m_ok = !grep.isEmpty() && QFile::link(grep, path(QStringLiteral("bin/grep"))) && m_ok;
        // dpkg-query -W -f='${Status}' <package>
        const QByteArray known =
            installed.isEmpty() ? QByteArray("''") : installed.join(QLatin1Char('|')).toUtf8();
        m_ok = stub("dpkg-query", "case \"$3\" in\n  " + known +
                                      ") printf 'install ok installed' ;;\n"
                                      "  *) echo \"dpkg-query: no packages found matching $3\" "
                                      ">&2; exit 1 ;;\nesac\n") &&
               m_ok;
        m_ok = stub("id", "echo " + uid.toUtf8() + "\n") && m_ok;
        const QByteArray log = path(QStringLiteral("calls.log")).toUtf8();
        m_ok = stub("apt-get", "echo \"${DEBIAN_FRONTEND:+DEBIAN_FRONTEND=$DEBIAN_FRONTEND }"
                               "apt-get $*\" >> '" +
                                   log + "'\n") &&
               m_ok;
        if (sudo)
            m_ok = stub("sudo", "echo \"sudo $*\" >> '" + log + "'\n") && m_ok;
    }
    bool isValid() const { return m_dir.isValid() && m_ok; }
    QString path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }

    Run deps(const QStringList& args) const {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), path(QStringLiteral("bin")));
        return run(m_root, QStringLiteral("/bin/bash"),
                   QStringList{path(QStringLiteral("deps.sh"))} + args, env);
    }
    // The calls of apt-get and sudo, one a line.
    QStringList calls() const {
        QFile f(path(QStringLiteral("calls.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    bool stub(const char* name, const QByteArray& body) const {
        QFile f(path(QStringLiteral("bin/") + QLatin1String(name)));
        const QByteArray text = "#!/bin/sh\n" + body;
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() &&
               f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_dir;
    QString m_root;
    bool m_ok = false;
};

} // namespace

class TestDepsScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installsWhatIsMissing_data();
    void installsWhatIsMissing();
};

// Each case: deps.sh run with `args` on a machine with `installed`, for the user `uid`, with or
// without `sudo`; it ends with `status`, printing `out` and `err`, and apt-get and sudo were called
// as `calls` say.
void TestDepsScript::installsWhatIsMissing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("sudo");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("nothing installed, no sudo: what building and running needs")
        << QStringList() << QStringList() << "1000" << false << 1 << QByteArray()
        << QByteArray("scripts/deps.sh: missing Debian packages: cmake ninja-build g++ "
                      "qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite "
                      "libgl-dev libssl-dev xvfb xauth; there is no sudo to install them: as root, "
                      "run apt-get update && apt-get install cmake ninja-build g++ qt6-base-dev "
                      "qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite libgl-dev "
                      "libssl-dev xvfb xauth\n")
        << QStringList();
    QTest::newRow("the tests' packages missing, no sudo")
        << QStringList{"--test"} << runPackages << "1000" << false << 1 << QByteArray()
        << QByteArray("scripts/deps.sh: missing Debian packages: ffmpeg openssl poppler-utils "
                      "fonts-dejavu-core; there is no sudo to install them: as root, run apt-get "
                      "update && apt-get install ffmpeg openssl poppler-utils fonts-dejavu-core\n")
        << QStringList();
    // The tests' packages are not asked for.
    QTest::newRow("root, two missing")
        << QStringList() << without(runPackages, {"libgl-dev", "xauth"}) << "0" << false << 0
        << QByteArray("Installing: libgl-dev xauth\n") << QByteArray()
        << QStringList{"apt-get update -q", "DEBIAN_FRONTEND=noninteractive apt-get install -y "
                                            "-q --no-install-recommends libgl-dev xauth"};
    QTest::newRow("a user with sudo, one of the tests' packages missing")
        << QStringList{"--test"} << without(runPackages + testPackages, {"poppler-utils"}) << "1000"
        << true << 0 << QByteArray("Installing: poppler-utils\n") << QByteArray()
        << QStringList{"sudo apt-get update -q",
                       "sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q "
                       "--no-install-recommends poppler-utils"};
    QTest::newRow("root, nothing installed, --test: what building needs and the tests' packages")
        << QStringList{"--test"} << QStringList() << "0" << false << 0
        << "Installing: " + (runPackages + testPackages).join(QLatin1Char(' ')).toUtf8() + "\n"
        << QByteArray() << rootInstalls(runPackages + testPackages);
    QTest::newRow("root, --bench") << QStringList{"--bench"} << runPackages << "0" << false << 0
                                   << QByteArray("Installing: libswscale-dev\n") << QByteArray()
                                   << rootInstalls(benchPackages);
    QTest::newRow("root, --fuzz, one of building's packages missing")
        << QStringList{"--fuzz"} << without(runPackages, {"g++"}) << "0" << false << 0
        << QByteArray("Installing: g++ clang libclang-rt-dev\n") << QByteArray()
        << rootInstalls(QStringList{"g++"} + fuzzPackages);
    // The options combine, in any order, each set once.
    QTest::newRow("root, --fuzz --test --bench --test")
        << QStringList{"--fuzz", "--test", "--bench", "--test"} << runPackages << "0" << false << 0
        << "Installing: " +
               (testPackages + benchPackages + fuzzPackages).join(QLatin1Char(' ')).toUtf8() + "\n"
        << QByteArray() << rootInstalls(testPackages + benchPackages + fuzzPackages);
    QTest::newRow("everything installed, no sudo")
        << QStringList{"--test"} << runPackages + testPackages << "1000" << false << 0
        << QByteArray() << QByteArray() << QStringList();
    QTest::newRow("everything installed with every option, no sudo")
        << QStringList{"--test", "--bench", "--fuzz"}
        << runPackages + testPackages + benchPackages + fuzzPackages << "1000" << false << 0
        << QByteArray() << QByteArray() << QStringList();
    // Nothing is asked for and nothing installed: the usage line, status 2.
    const QByteArray usage("usage: scripts/deps.sh [--test] [--bench] [--fuzz]\n");
    QTest::newRow("an unknown option") << QStringList{"--tests"} << QStringList() << "0" << true
                                       << 2 << QByteArray() << usage << QStringList();
    QTest::newRow("an unknown option after a known one")
        << QStringList{"--test", "--sanitize"} << QStringList() << "1000" << true << 2
        << QByteArray() << usage << QStringList();
}

void TestDepsScript::installsWhatIsMissing() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, installed);
    QFETCH(QString, uid);
    QFETCH(bool, sudo);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QStringList, calls);
    Machine machine(installed, uid, sudo);
    QVERIFY(machine.isValid());
    const Run r = machine.deps(args);
    QVERIFY2(r.status == status, describe(r).constData());
    QCOMPARE(r.err, err);
    QCOMPARE(r.out, out);
    QCOMPARE(machine.calls(), calls);
}

QTEST_GUILESS_MAIN(TestDepsScript)
#include "tst_deps_script.moc"
