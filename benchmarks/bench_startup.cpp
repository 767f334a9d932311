// Start-up benchmark: the time from starting a program to its first painted window, for the panel
// (started as the program starts, with a settings store, program folder and default setup of its
// own, offscreen) and for a minimal Qt program showing one empty window linked with Qt Widgets
// alone. Both are whole processes, started the same way and taking turns; the figure is the
// median of the paired ratios. Target: the panel at most 2x the minimal window.
// The panel's link points at a loopback port that refuses it (bound, never listening): nothing
// answers there, and the window is painted before the link is opened.
// Usage: bench_startup [--rounds N]
#include "bench_support.h"

#include "config_store.h"
#include "scaler_sim.h"
#include "setup_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Starts `program` and waits for its "painted" line: the turn's time, or why it does not count.
bench::Turn probe(const QString& program, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    bench::Turn turn = bench::timedTurn([&]() -> QString {
        p.start(program, {});
        if (!p.waitForStarted(30000))
            return QStringLiteral("did not start");
        QByteArray out;
        while (!out.contains("painted\n")) {
            if (!p.waitForReadyRead(60000))
                return QStringLiteral("no painted window (exit code %1)").arg(p.exitCode());
            out += p.readAllStandardOutput();
        }
        return QString();
    });
    p.waitForFinished(10000);
    return turn;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A start takes well under a second: the figure needs 15 rounds.
    const bench::Options opts(
        argc, argv, "bench_startup [--rounds N]",
        {bench::Option::number("rounds", 21, bench::kShortRounds, bench::kMostRounds, "rounds")});
    const int rounds = opts.number("rounds");

    // The panel's own settings store and program folder.
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    const QString data = home.filePath(QStringLiteral("data"));
    // No system-wide store fills in what the run's own lacks.
    const QString systemConfig = home.filePath(QStringLiteral("system-config"));
    // Held for the whole run: a port merely found free may be another program's by the time the
    // panel connects.
    const q5sim::ClosedPort closed;
    const quint16 port = closed.port();
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", systemConfig.toLocal8Bit());
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, ConfigStore::Organisation,
                    ConfigStore::Application);
        s.beginGroup(ConfigStore::ProgramSection);
        s.setValue(QStringLiteral("Comms Type"), QStringLiteral("0"));
        s.setValue(QStringLiteral("EthernetAddress"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("Ethernet Port"), QString::number(port));
        s.setValue(QStringLiteral("NagScreen"), QStringLiteral("1"));
    }
    // A default setup, so that the start-up shows no "Startup error" box; as an operator's, its
    // ten buttons run ten different functions.
    setupfile::Tables tables;
    for (int k = 0; k < 10; ++k)
        tables.buttons[static_cast<size_t>(k)].FunctionIndex = static_cast<int16_t>(k);
    const QString folder = data + QStringLiteral("/OMBRA2/Q5 Control Panel");
    QDir().mkpath(folder);
    {
        QFile f(folder + QStringLiteral("/default.q5s"));
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(setupfile::write(tables, ItemSettings).bytes) < 0) {
            std::printf("start-up: VOID (the default setup could not be written)\n");
            return 0;
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), systemConfig);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString dir = QCoreApplication::applicationDirPath();
    const QString panel = dir + QStringLiteral("/startup_probe_panel");
    const QString window = dir + QStringLiteral("/startup_probe_window");
    // One start of each first, not counted: the panel's first start fills its program folder.
    probe(panel, env);
    QFile::remove(folder + QStringLiteral("/q5panel.lock"));
    probe(window, env);

    bench::Figure figure(QStringLiteral("start-up to a painted window, offscreen"), 2.0);
    figure.setSides("panel", "minimal window");
    // A probe ends without its shut-down: its single-instance lock is removed for it, as the
    // program's own exit does.
    const QString lock = folder + QStringLiteral("/q5panel.lock");
    const auto panelTurn = [&] {
        const bench::Turn t = probe(panel, env);
        QFile::remove(lock);
        return t;
    };
    for (int r = 0; r < rounds; ++r) {
        bench::Turn ours, theirs;
        bench::takeTurns(
            r, [&] { ours = panelTurn(); }, [&] { theirs = probe(window, env); });
        figure.add(r, ours, theirs);
    }
    figure.print();
    return 0;
}
