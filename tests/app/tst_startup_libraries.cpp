// Libraries only a later use needs are not loaded by the program's start: at the main window's
// first paint neither Qt Network (the update check's downloads) nor Qt PrintSupport (printing) is
// mapped into the process. The start runs in a process of its own, as the program starts, with
// a settings store, a program folder and a default setup of its own.

#include "config_store.h"
#include "records.h"
#include "scaler_sim.h"
#include "setup_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestStartupLibraries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void notMappedAtTheFirstPaint_data();
    void notMappedAtTheFirstPaint();

private:
    QTemporaryDir m_home;
    QByteArray m_mapped; // the probe's list of mapped library files
};

void TestStartupLibraries::initTestCase() {
    QVERIFY(m_home.isValid());
    const QString config = m_home.filePath(QStringLiteral("config"));
    const QString data = m_home.filePath(QStringLiteral("data"));
    // The link points at a loopback port that refuses it; the window is painted before the link
    // opens.
    const q5sim::ClosedPort closedPort;
    const quint16 closed = closedPort.port();
    QVERIFY(closed != 0);
    {
        QSettings s(config + QStringLiteral("/OMBRA2/OMBRA2.conf"), QSettings::IniFormat);
        s.beginGroup(ConfigStore::ProgramSection);
        s.setValue(QStringLiteral("Comms Type"), QStringLiteral("0"));
        s.setValue(QStringLiteral("EthernetAddress"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("Ethernet Port"), QString::number(closed));
        s.setValue(QStringLiteral("NagScreen"), QStringLiteral("1"));
    }
    // A default setup, so that no "Startup error" box stands before the window.
    const QString folder = data + QStringLiteral("/OMBRA2/Q5 Control Panel");
    QVERIFY(QDir().mkpath(folder));
    QFile setup(folder + QStringLiteral("/default.q5s"));
    QVERIFY(setup.open(QIODevice::WriteOnly));
    QVERIFY(setup.write(setupfile::write(setupfile::Tables{}, ItemSettings).bytes) > 0);
    setup.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(Q5_STARTUP_PROBE), {});
    QVERIFY2(probe.waitForFinished(120000), "the start did not end");
    m_mapped = probe.readAllStandardOutput();
    QVERIFY2(m_mapped.endsWith("painted\n"), probe.readAllStandardError().constData());
    // The list is real: the window's own library is in it.
    QVERIFY(m_mapped.contains("/libQt6Widgets.so"));
}

void TestStartupLibraries::notMappedAtTheFirstPaint_data() {
    QTest::addColumn<QByteArray>("library");
    QTest::newRow("Qt Network") << QByteArray("/libQt6Network.so");
    QTest::newRow("Qt PrintSupport") << QByteArray("/libQt6PrintSupport.so");
    QTest::newRow("the download module") << QByteArray("/libq5download.so");
    QTest::newRow("the print module") << QByteArray("/libq5print.so");
}

void TestStartupLibraries::notMappedAtTheFirstPaint() {
    QFETCH(QByteArray, library);
    QVERIFY2(!m_mapped.contains(library), library.constData());
}

QTEST_GUILESS_MAIN(TestStartupLibraries)
#include "tst_startup_libraries.moc"
