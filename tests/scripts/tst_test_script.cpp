// scripts/test on a clone of its own: a folder holding a copy of the script, stubs for the scripts
// it calls first (dependencies, build, gtf) and a build folder whose one test is a shell command
// writing one file. The sandbox's "home/" is the real HOME the script is given, laid out as a
// desktop user's: the panel's settings are there from an earlier start. A file another program
// makes or changes there during the run does not fail the run; a file under a name this program's
// programs use there (the organisation, the simulator, a program the build made) does, and the
// script names it. So does a file left in the run's own HOME, TMPDIR or runtime folder. The run
// asks the package check for the tests' packages, and its tests read no system-wide settings
// folder of the user's.
#include "script_run.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A temporary folder holding "home/" (the real HOME given to the script), "tmp/" (its TMPDIR) and
// the clone at `clone` (relative to the root). The clone's build folder holds two programs, a test
// program "tests/link/link_tst_widget" and "q5panel", as the build makes them.
class Sandbox {
public:
    explicit Sandbox(const QString& clone)
        : m_root(QFileInfo(m_dir.path()).canonicalFilePath()), m_clone(clone) {
        QDir root(m_root);
        root.mkpath(clone + QStringLiteral("/scripts"));
        root.mkpath(clone + QStringLiteral("/build/tests/link"));
        root.mkpath(QStringLiteral("tmp"));
        m_ok = QFile::copy(QStringLiteral(Q5_SOURCE_DIR "/scripts/test"),
                           path(clone + QStringLiteral("/scripts/test")));
        // The package check writes down its arguments, outside the run's folders.
        m_ok = write(clone + QStringLiteral("/scripts/deps.sh"),
                     "echo \"$*\" >> '" + path(QStringLiteral("deps.args")).toUtf8() + "'\n") &&
               m_ok;
        for (const char* stub : {"build.sh", "gtf.sh"})
            m_ok = write(clone + QStringLiteral("/scripts/") + QLatin1String(stub), "exit 0\n") &&
                   m_ok;
        for (const char* program : {"build/tests/link/link_tst_widget", "build/q5panel"})
            m_ok = write(clone + QLatin1Char('/') + QLatin1String(program), "#!/bin/sh\n",
                         QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner) &&
                   m_ok;
        m_ok = write(clone + QStringLiteral("/build/CTestTestfile.cmake"),
                     "add_test(writes \"/bin/sh\" \"" + path(QStringLiteral("write.sh")).toUtf8() +
                         "\")\n") &&
               m_ok;
        // A desktop user's HOME: the panel's settings and another program's, written before the
        // run, and the XDG folders but the state folder.
        const QDateTime before(QDate(2024, 3, 1), QTime(12, 0));
        for (const char* file : {"home/.config/OMBRA2/OMBRA2.conf", "home/.config/other.conf"})
            m_ok = write(QLatin1String(file), "[General]\n") && setTime(file, before) && m_ok;
        root.mkpath(QStringLiteral("home/.local/share"));
        root.mkpath(QStringLiteral("home/.cache"));
    }
    bool isValid() const { return m_dir.isValid() && m_ok; }
    QString path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }

    // Moves the folder at `relative` to elsewhere/ (outside home/) and leaves a symbolic link to
    // it in its place.
    bool moveBehindLink(const QString& relative) const {
        if (relative.isEmpty())
            return true;
        const QString moved = path(QStringLiteral("elsewhere/") + QFileInfo(relative).fileName());
        return QDir(m_root).mkpath(QStringLiteral("elsewhere")) &&
               QDir(m_root).rename(relative, moved) && QFile::link(moved, path(relative));
    }

    // The clone's scripts/test run with home/ as HOME while its test appends a line to `file`
    // (relative to the root), making the folders it needs.
    Run testWriting(const QString& file) const {
        return testWritingTo(QLatin1Char('\'') + path(file) + QLatin1Char('\''));
    }
    // The same, the file given as a word of the test's shell command ("$TMPDIR/left").
    Run testWritingTo(const QString& word) const {
        return testRunning(
            QStringLiteral("f=%1\nmkdir -p \"$(dirname \"$f\")\" && echo written >> \"$f\"\n")
                .arg(word)
                .toUtf8());
    }
    // The clone's scripts/test run with home/ as HOME and `set` ("NAME=value") in its
    // environment while its test runs the shell command `command`.
    Run testRunning(const QByteArray& command, const QStringList& set = {}) const {
        if (!write(QStringLiteral("write.sh"), command))
            return {};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& variable : set)
            env.insert(variable.section(QLatin1Char('='), 0, 0),
                       variable.section(QLatin1Char('='), 1));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        env.insert(QStringLiteral("JOBS"), QStringLiteral("1"));
        env.remove(QStringLiteral("BUILD_DIR"));
        return run(m_root, QStringLiteral("bash"),
                   {path(m_clone + QStringLiteral("/scripts/test"))}, env);
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }
    QByteArray read(const QString& relative) const {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    bool writeFile(const QString& relative, const QByteArray& text) const {
        return write(relative, text);
    }

private:
    bool write(const QString& relative, const QByteArray& text,
               QFile::Permissions permissions = {}) const {
        QDir(m_root).mkpath(QFileInfo(relative).path());
        QFile f(path(relative));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() &&
               (permissions == QFile::Permissions() || f.setPermissions(permissions));
    }
    bool setTime(const char* relative, const QDateTime& time) const {
        QFile f(path(QLatin1String(relative)));
        return f.open(QIODevice::ReadWrite) &&
               f.setFileTime(time, QFileDevice::FileModificationTime);
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_clone;
    bool m_ok = false;
};

// What the script printed to its error output, line by line.
QStringList errLines(const Run& r) {
    return QString::fromUtf8(r.err).split(QLatin1Char('\n'));
}
// The lines naming what the run found, after the heading.
QStringList listedLines(const Run& r) {
    return errLines(r).filter(QRegularExpression(QStringLiteral("^  ")));
}
const QString heading = QStringLiteral("scripts/test: the tests wrote outside their own folders:");
// The note after a finding in the real HOME.
const QString othersNote = QStringLiteral("a panel, the simulator or another copy of the suite "
                                          "that ran meanwhile writes under them too");

} // namespace

class TestTestScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void othersFilesPass_data();
    void othersFilesPass();
    void ownNamesFail_data();
    void ownNamesFail();
    void runFoldersFail_data();
    void runFoldersFail();
    void testsPackagesAndSettingsFolders();
};

// Each case: the clone at `clone`; the folder `linked`, when given, is moved out of home/ with a
// symbolic link to it left in its place; during the run a file is written at `file` (relative to
// the sandbox's root, home/ being the real HOME).
void TestTestScript::othersFilesPass_data() {
    QTest::addColumn<QString>("clone");
    QTest::addColumn<QString>("linked");
    QTest::addColumn<QString>("file");
    QTest::newRow("top's settings") << "clone"
                                    << ""
                                    << "home/.config/procps/toprc";
    QTest::newRow("another program's settings, changed") << "clone"
                                                         << ""
                                                         << "home/.config/other.conf";
    QTest::newRow("another program's data") << "clone"
                                            << ""
                                            << "home/.local/share/some-other-program/data";
    QTest::newRow("another program's state, in a new state folder")
        << "clone"
        << ""
        << "home/.local/state/some-other-program/state";
    QTest::newRow("another program's cache") << "clone"
                                             << ""
                                             << "home/.cache/some-other-program/cache.bin";
    QTest::newRow("a new file at the top of HOME") << "clone"
                                                   << ""
                                                   << "home/.lesshst";
    QTest::newRow("a name that only begins as the simulator's")
        << "clone"
        << ""
        << "home/.config/scaler-simulator.conf";
    // The build and ctest write into the clone all along.
    QTest::newRow("the clone itself, at the top of HOME under the panel's name")
        << "home/q5panel"
        << ""
        << "home/q5panel/build/written";
    // Another run's build folder in the same clone (scripts/test --sanitize, at the same time).
    QTest::newRow("the clone at the top of HOME under the panel's name, another build folder of it")
        << "home/q5panel"
        << ""
        << "home/q5panel/build-asan/written";
    QTest::newRow("the clone elsewhere, a link to it at the top of HOME under the panel's name")
        << "home/q5panel"
        << "home/q5panel"
        << "home/q5panel/build/written";
}

void TestTestScript::othersFilesPass() {
    QFETCH(QString, clone);
    QFETCH(QString, linked);
    QFETCH(QString, file);
    Sandbox box(clone);
    QVERIFY(box.isValid());
    QVERIFY(box.moveBehindLink(linked));
    const Run r = box.testWriting(file);
    QVERIFY2(r.status == 0 && r.err.isEmpty(), describe(r).constData());
    QVERIFY(box.exists(file));
}

// Each case: as above; the run fails and `listed` are the lines naming what it found.
void TestTestScript::ownNamesFail_data() {
    QTest::addColumn<QString>("clone");
    QTest::addColumn<QString>("linked");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("the panel's settings, changed")
        << "clone"
        << ""
        << "home/.config/OMBRA2/OMBRA2.conf" << QStringList{"  ~/.config/OMBRA2/OMBRA2.conf"};
    QTest::newRow("the panel's settings, changed through a link to their folder elsewhere")
        << "clone"
        << "home/.config/OMBRA2"
        << "home/.config/OMBRA2/OMBRA2.conf" << QStringList{"  ~/.config/OMBRA2/OMBRA2.conf"};
    // The settings folder itself kept elsewhere, behind a link.
    QTest::newRow(
        "a new file in the panel's settings folder, ~/.config a link to a folder elsewhere")
        << "clone"
        << "home/.config"
        << "home/.config/OMBRA2/x" << QStringList{"  ~/.config/OMBRA2/x"};
    QTest::newRow("the panel's program folder")
        << "clone"
        << ""
        << "home/.local/share/OMBRA2/Q5 Control Panel/default.q5s"
        << QStringList{"  ~/.local/share/OMBRA2", "  ~/.local/share/OMBRA2/Q5 Control Panel",
                       "  ~/.local/share/OMBRA2/Q5 Control Panel/default.q5s"};
    QTest::newRow("the simulator's cache")
        << "clone"
        << ""
        << "home/.cache/scaler-sim/cache.bin"
        << QStringList{"  ~/.cache/scaler-sim", "  ~/.cache/scaler-sim/cache.bin"};
    QTest::newRow("a test program's settings, named after its executable")
        << "clone"
        << ""
        << "home/.config/link_tst_widget.conf" << QStringList{"  ~/.config/link_tst_widget.conf"};
    QTest::newRow("a test program's settings without an organisation")
        << "clone"
        << ""
        << "home/.config/Unknown Organization/link_tst_widget.conf"
        << QStringList{"  ~/.config/Unknown Organization/link_tst_widget.conf"};
    QTest::newRow("a test program's state, in a new state folder")
        << "clone"
        << ""
        << "home/.local/state/link_tst_widget/state"
        << QStringList{"  ~/.local/state/link_tst_widget",
                       "  ~/.local/state/link_tst_widget/state"};
    QTest::newRow("a file at the top of HOME named after the panel")
        << "clone"
        << ""
        << "home/.q5panel" << QStringList{"  ~/.q5panel"};
    QTest::newRow("a file at the top of HOME named after the panel, with a suffix")
        << "clone"
        << ""
        << "home/.q5panel.history" << QStringList{"  ~/.q5panel.history"};
    QTest::newRow("the panel's settings, with the clone in HOME under the panel's name")
        << "home/q5panel"
        << ""
        << "home/.config/OMBRA2/OMBRA2.conf" << QStringList{"  ~/.config/OMBRA2/OMBRA2.conf"};
}

void TestTestScript::ownNamesFail() {
    QFETCH(QString, clone);
    QFETCH(QString, linked);
    QFETCH(QString, file);
    QFETCH(QStringList, listed);
    Sandbox box(clone);
    QVERIFY(box.isValid());
    QVERIFY(box.moveBehindLink(linked));
    const Run r = box.testWriting(file);
    QVERIFY2(r.status == 1, describe(r).constData());
    QVERIFY(box.exists(file));
    QCOMPARE(errLines(r).value(0), heading);
    QCOMPARE(listedLines(r), listed);
    // The reader learns that a panel working meanwhile writes there too.
    QVERIFY2(QString::fromUtf8(r.err).simplified().contains(othersNote), r.err.constData());
}

// Each case: during the run the test writes a file `word` (a word of its shell command) into one of
// the run's own folders, which go with the run; the run fails and `listed` are the lines naming it.
void TestTestScript::runFoldersFail_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("a file left in the run's TMPDIR")
        << "\"$TMPDIR/left behind.tmp\"" << QStringList{"  (run's TMPDIR) left behind.tmp"};
    QTest::newRow("a new file at the top of the run's HOME")
        << "\"$HOME/.lesshst\"" << QStringList{"  (run's HOME) .lesshst"};
    QTest::newRow("another program's settings, in the run's settings folder")
        << "\"$XDG_CONFIG_HOME/procps/toprc\""
        << QStringList{"  (run's HOME) .config/procps/toprc"};
    QTest::newRow("a file left in the run's runtime folder")
        << "\"$XDG_RUNTIME_DIR/q5/socket-lock\""
        << QStringList{"  (run's XDG_RUNTIME_DIR) q5/socket-lock"};
}

void TestTestScript::runFoldersFail() {
    QFETCH(QString, word);
    QFETCH(QStringList, listed);
    Sandbox box(QStringLiteral("clone"));
    QVERIFY(box.isValid());
    const Run r = box.testWritingTo(word);
    QVERIFY2(r.status == 1, describe(r).constData());
    QCOMPARE(errLines(r).value(0), heading);
    QCOMPARE(listedLines(r), listed);
    // Nothing was found in the real HOME, where others write too.
    QVERIFY2(!QString::fromUtf8(r.err).simplified().contains(othersNote), r.err.constData());
}

// The run asks scripts/deps.sh for the tests' packages (--test), and its tests get system-wide
// settings folders (XDG_CONFIG_DIRS) of the run's own, empty: not the user's, here a folder holding
// a store of the program's.
void TestTestScript::testsPackagesAndSettingsFolders() {
    Sandbox box(QStringLiteral("clone"));
    QVERIFY(box.isValid());
    QVERIFY(box.writeFile(QStringLiteral("system/OMBRA2/OMBRA2.conf"),
                          "[SCALERControl]\nNagScreen=0\n"));
    const QString seen = box.path(QStringLiteral("seen"));
    const Run r =
        box.testRunning("printf '%s\\n' \"$XDG_CONFIG_DIRS\" > '" + seen.toUtf8() +
                            "'\nls -A \"$XDG_CONFIG_DIRS\" >> '" + seen.toUtf8() + "'\n",
                        {QStringLiteral("XDG_CONFIG_DIRS=") + box.path(QStringLiteral("system"))});
    QVERIFY2(r.status == 0 && r.err.isEmpty(), describe(r).constData());
    QCOMPARE(box.read(QStringLiteral("deps.args")), QByteArray("--test\n"));
    // One folder, in the run's folder (made in TMPDIR), and nothing in it.
    const QRegularExpression runFolder(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(box.path(QStringLiteral("tmp/q5-test-run."))) +
        QStringLiteral("[^/]+/system-config\n")));
    const QString dirs = QString::fromUtf8(box.read(QStringLiteral("seen")));
    QVERIFY2(runFolder.match(dirs).hasMatch(), qPrintable(dirs));
}

QTEST_GUILESS_MAIN(TestTestScript)
#include "tst_test_script.moc"
