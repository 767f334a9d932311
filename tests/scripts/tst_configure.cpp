// scripts/configure.sh on a clone of its own: a folder holding a copy of the script and a CMake
// project that configures in a moment. A build folder whose cache was made in another place, or
// for the sources of another place (a clone copied or moved with its build/, a build folder
// outside the clone used from a copy or moved itself), is configured afresh, saying so: its cache
// is removed and the rest of the folder stays. A clone reached through a symbolic link is the same
// clone, and its cache is left alone.
#include "script_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A temporary folder holding "clone/": scripts/configure.sh and a CMake project with no
// languages. Every other folder a case makes (copies, links, build folders) is in it too.
class Sandbox {
public:
    Sandbox() : m_root(QFileInfo(m_dir.path()).canonicalFilePath()) {
        QDir(m_root).mkpath(QStringLiteral("clone/scripts"));
        QFile::copy(QStringLiteral(Q5_SOURCE_DIR "/scripts/configure.sh"),
                    path(QStringLiteral("clone/scripts/configure.sh")));
        QFile project(path(QStringLiteral("clone/CMakeLists.txt")));
        if (project.open(QIODevice::WriteOnly))
            project.write("cmake_minimum_required(VERSION 3.16)\nproject(sandbox NONE)\n");
    }
    bool isValid() const {
        return m_dir.isValid() &&
               QFileInfo(path(QStringLiteral("clone/scripts/configure.sh"))).isFile() &&
               QFileInfo(path(QStringLiteral("clone/CMakeLists.txt"))).size() > 0;
    }
    QString root() const { return m_root; }
    QString path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }

    // The script of the clone `clone` run on the build folder `build` (as given on its command
    // line: relative to the clone, or absolute).
    Run configure(const QString& clone, const QString& build) const {
        return run(m_root, QStringLiteral("bash"),
                   {path(clone + QStringLiteral("/scripts/configure.sh")), build});
    }
    // A shell command run in the root.
    Run shell(const QString& command) const {
        return run(m_root, QStringLiteral("bash"), {QStringLiteral("-c"), command});
    }
    // A file made empty at `relative`, with the folders it needs.
    bool touch(const QString& relative) const {
        QDir(m_root).mkpath(QFileInfo(relative).path());
        QFile f(path(relative));
        return f.open(QIODevice::WriteOnly);
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }
    // The value of `key` in the cache of the build folder `build` (relative to the root).
    QByteArray cacheValue(const QString& build, const QByteArray& key) const {
        QFile cache(path(build + QStringLiteral("/CMakeCache.txt")));
        if (!cache.open(QIODevice::ReadOnly))
            return "(no cache)";
        const QByteArray prefix = key + ":INTERNAL=";
        for (const QByteArray& line : cache.readAll().split('\n'))
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        return "(not in the cache)";
    }

private:
    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace

class TestConfigure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void configuresAfresh_data();
    void configuresAfresh();
    void leavesTheCacheAlone_data();
    void leavesTheCacheAlone();
};

// Each case: "clone/" configured into `first` (as given to the script), then `arrange` run in the
// root, then the script of `clone` run on `build`. In `message`, %1 is the root; `madeIn` and
// `madeFor` are the folders the new cache must name, relative to the root.
void TestConfigure::configuresAfresh_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("arrange");
    QTest::addColumn<QString>("clone");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("madeIn");
    QTest::addColumn<QString>("madeFor");
    QTest::newRow("a copied clone with its build/")
        << "build"
        << "cp -a clone copy"
        << "copy"
        << "build"
        << "configure: build/ was configured in %1/clone/build for the sources in %1/clone; "
           "configuring it afresh for %1/copy\n"
        << "copy/build"
        << "copy";
    QTest::newRow("a moved clone with its build/")
        << "build"
        << "mv clone moved"
        << "moved"
        << "build"
        << "configure: build/ was configured in %1/clone/build for the sources in %1/clone; "
           "configuring it afresh for %1/moved\n"
        << "moved/build"
        << "moved";
    // The cache was made in this very folder, for the sources of the first clone.
    QTest::newRow("a build folder outside the clone, used from a copy")
        << "../outside"
        << "cp -a clone copy"
        << "copy"
        << "../outside"
        << "configure: ../outside/ was configured in %1/outside for the sources in %1/clone; "
           "configuring it afresh for %1/copy\n"
        << "outside"
        << "copy";
    // The cache is for these very sources, made in another folder.
    QTest::newRow("a build folder outside the clone, moved")
        << "../outside"
        << "mv outside moved-outside"
        << "clone"
        << "../moved-outside"
        << "configure: ../moved-outside/ was configured in %1/outside for the sources in "
           "%1/clone; configuring it afresh for %1/clone\n"
        << "moved-outside"
        << "clone";
}

void TestConfigure::configuresAfresh() {
    QFETCH(QString, first);
    QFETCH(QString, arrange);
    QFETCH(QString, clone);
    QFETCH(QString, build);
    QFETCH(QString, message);
    QFETCH(QString, madeIn);
    QFETCH(QString, madeFor);
    Sandbox box;
    QVERIFY(box.isValid());
    Run r = box.configure(QStringLiteral("clone"), first);
    QVERIFY2(r.status == 0, describe(r).constData());
    // Something of the old cache, and something else of the build folder (as the demo's
    // demo-home/).
    const QString firstFolder = QDir::cleanPath(QStringLiteral("clone/") + first);
    QVERIFY(box.touch(firstFolder + QStringLiteral("/CMakeFiles/old")));
    QVERIFY(box.touch(firstFolder + QStringLiteral("/demo-home/kept")));
    r = box.shell(arrange);
    QVERIFY2(r.status == 0, describe(r).constData());

    r = box.configure(clone, build);
    QVERIFY2(r.status == 0, describe(r).constData());
    QCOMPARE(QString::fromUtf8(r.out), message.arg(box.root()));
    const QString folder = QDir::cleanPath(clone + QLatin1Char('/') + build);
    QCOMPARE(box.cacheValue(folder, "CMAKE_CACHEFILE_DIR"), box.path(madeIn).toUtf8());
    QCOMPARE(box.cacheValue(folder, "CMAKE_HOME_DIRECTORY"), box.path(madeFor).toUtf8());
    QVERIFY(!box.exists(folder + QStringLiteral("/CMakeFiles/old")));
    QVERIFY(box.exists(folder + QStringLiteral("/demo-home/kept")));
}

// Each case: "clone/" configured into build/, then `arrange` run in the root, then the script of
// `clone` run on build/ again: the same folder for the same sources.
void TestConfigure::leavesTheCacheAlone_data() {
    QTest::addColumn<QString>("arrange");
    QTest::addColumn<QString>("clone");
    QTest::newRow("the same clone again") << "true"
                                          << "clone";
    QTest::newRow("the clone reached through a symbolic link") << "ln -s clone link"
                                                               << "link";
}

void TestConfigure::leavesTheCacheAlone() {
    QFETCH(QString, arrange);
    QFETCH(QString, clone);
    Sandbox box;
    QVERIFY(box.isValid());
    Run r = box.configure(QStringLiteral("clone"), QStringLiteral("build"));
    QVERIFY2(r.status == 0, describe(r).constData());
    QVERIFY(box.touch(QStringLiteral("clone/build/CMakeFiles/old")));
    r = box.shell(arrange);
    QVERIFY2(r.status == 0, describe(r).constData());

    r = box.configure(clone, QStringLiteral("build"));
    QVERIFY2(r.status == 0, describe(r).constData());
    QCOMPARE(r.out, QByteArray());
    QVERIFY(box.exists(QStringLiteral("clone/build/CMakeFiles/old")));
}

QTEST_GUILESS_MAIN(TestConfigure)
#include "tst_configure.moc"
