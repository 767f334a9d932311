// scripts/bench on a clone of its own: a folder holding a copy of the script, stubs for the package
// check, the configuration and the build (each writes down how it was called), and a build folder
// whose benchmark programs are stand-ins that write down the arguments they got. Each program gets
// its options exactly as they were given: nothing in them or in the build folder's name is taken as
// shell code. The packages come from scripts/deps.sh --bench; when that fails (libswscale-dev
// cannot be had) the script says so and goes on with what scripts/deps.sh alone installs, which
// must succeed.
#include "script_run.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A temporary folder holding the clone "clone/" and the build folder `build` (relative to the
// root). What the stubs write down is in "calls.log", one line a call: "deps.sh <args>",
// "configure.sh <args>", "cmake <args>", and "bench_<name>" followed by one line "[<arg>]" for each
// argument the program got.
class Sandbox {
public:
    explicit Sandbox(const QString& build)
        : m_root(QFileInfo(m_dir.path()).canonicalFilePath()), m_build(build) {
        QDir(m_root).mkpath(QStringLiteral("clone/scripts"));
        m_ok = QFile::copy(QStringLiteral(Q5_SOURCE_DIR "/scripts/bench"),
                           path(QStringLiteral("clone/scripts/bench")));
        const QByteArray log = '\'' + path(QStringLiteral("calls.log")).toUtf8() + '\'';
        m_ok = setDeps("exit 0\n") && m_ok;
        for (const char* stub : {"scripts/configure.sh", "bin/cmake"})
            m_ok = write(QStringLiteral("clone/") + QLatin1String(stub),
                         "#!/bin/sh\necho \"" + QFileInfo(QLatin1String(stub)).fileName().toUtf8() +
                             " $*\" >> " + log + "\n") &&
                   m_ok;
        for (const char* name :
             {"protocol", "bulk", "testcard", "firmware", "whole", "idle", "startup", "setup_file"})
            m_ok = write(build + QStringLiteral("/benchmarks/bench_") + QLatin1String(name),
                         "#!/bin/sh\necho bench_" + QByteArray(name) + " >> " + log +
                             "\nfor a; do printf '[%s]\\n' \"$a\"; done >> " + log + "\n") &&
                   m_ok;
    }
    bool isValid() const { return m_dir.isValid() && m_ok; }
    QString path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }
    // The package check: it writes down its call, then runs `body`.
    bool setDeps(const QByteArray& body) const {
        return write(QStringLiteral("clone/scripts/deps.sh"),
                     "#!/bin/sh\necho \"deps.sh $*\" >> '" +
                         path(QStringLiteral("calls.log")).toUtf8() + "'\n" + body);
    }

    // The clone's scripts/bench run with `args`, `set` ("NAME=value") in its environment.
    Run bench(const QStringList& args, const QStringList& set) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   path(QStringLiteral("clone/bin:")) + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("BUILD_DIR"), path(m_build));
        env.remove(QStringLiteral("BENCH_NO_BUILD"));
        for (const QString& variable : set)
            env.insert(variable.section(QLatin1Char('='), 0, 0),
                       variable.section(QLatin1Char('='), 1));
        return run(m_root, QStringLiteral("bash"),
                   QStringList{path(QStringLiteral("clone/scripts/bench"))} + args, env);
    }
    QStringList calls() const {
        QFile f(path(QStringLiteral("calls.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Every file in the sandbox, relative to its root, but calls.log.
    QStringList files() const {
        QStringList out;
        QDirIterator it(m_root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(m_root).relativeFilePath(it.next());
        out.removeAll(QStringLiteral("calls.log"));
        out.sort();
        return out;
    }

private:
    bool write(const QString& relative, const QByteArray& text) const {
        QDir(m_root).mkpath(QFileInfo(relative).path());
        QFile f(path(relative));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() &&
               f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_build;
    bool m_ok = false;
};

} // namespace

class TestBenchScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void argumentsPassIntact();
    void packages_data();
    void packages();
};

// A build folder whose name holds shell code, and options that look like it, with blanks, quotes,
// a wildcard and an empty one, for two programs: each program gets its own, as given, and nothing
// is run as code (no file is made).
void TestBenchScript::argumentsPassIntact() {
    const QString build = QStringLiteral("build $(touch made-by-the-name) `touch made-too`");
    Sandbox box(build);
    QVERIFY(box.isValid());
    const QStringList before = box.files();
    const Run r = box.bench({"bulk", "a b", "$(touch made-by-an-option)", "", "'q'\"", "*", "idle",
                             "--seconds", "10;touch made-after-a-semicolon"},
                            {"BENCH_NO_BUILD=1"});
    QVERIFY2(r.status == 0 && r.err.isEmpty(), describe(r).constData());
    QCOMPARE(box.calls(), (QStringList{"bench_bulk", "[a b]", "[$(touch made-by-an-option)]", "[]",
                                       "['q'\"]", "[*]", "bench_idle", "[--seconds]",
                                       "[10;touch made-after-a-semicolon]"}));
    QCOMPARE(box.files(), before);
}

// Each case: the package check fails when asked with `failsWith` (its arguments, joined by blanks);
// the script asks it `asked`, says that libswscale-dev is missing when `saysMissing`, and ends with
// `status`, having run bench_bulk when `ran`.
void TestBenchScript::packages_data() {
    QTest::addColumn<QStringList>("failsWith");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("saysMissing");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ran");
    QTest::newRow("everything installed")
        << QStringList() << QStringList{"deps.sh --bench"} << false << 0 << true;
    QTest::newRow("libswscale-dev cannot be had")
        << QStringList{"--bench"} << QStringList{"deps.sh --bench", "deps.sh "} << true << 0
        << true;
    QTest::newRow("nothing can be installed")
        << QStringList{"--bench", ""} << QStringList{"deps.sh --bench", "deps.sh "} << true << 1
        << false;
}

void TestBenchScript::packages() {
    QFETCH(QStringList, failsWith);
    QFETCH(QStringList, asked);
    QFETCH(bool, saysMissing);
    QFETCH(int, status);
    QFETCH(bool, ran);
    Sandbox box(QStringLiteral("build"));
    QVERIFY(box.isValid());
    QByteArray fails = "case \"$*\" in\n";
    for (const QString& args : failsWith)
        fails += "  '" + args.toUtf8() + "') exit 1 ;;\n";
    QVERIFY(box.setDeps(fails + "esac\n"));
    const Run r = box.bench({"bulk"}, {});
    QVERIFY2(r.status == status, describe(r).constData());
    QCOMPARE(box.calls().filter(QStringLiteral("deps.sh")), asked);
    QCOMPARE(r.out.contains("bench: libswscale-dev not installed: the conversion runs without its "
                            "comparison\n"),
             saysMissing);
    QCOMPARE(box.calls().contains(QStringLiteral("bench_bulk")), ran);
}

QTEST_GUILESS_MAIN(TestBenchScript)
#include "tst_bench_script.moc"
