// Idle benchmark: the whole panel (main window, pages, transfers, setups) started as the program
// starts, on-line to the scaler simulator running as a separate process on loopback TCP, with its
// status poll running, then left alone for a minute. The figure is the CPU time (user + system)
// of this process over that minute, from /proc/self/stat, as a share of one core. Target: at most
// 0.1 % of a core. VOID when the panel was not on-line all along, the poll did not run or a box
// nobody expected came up.
// Beside it, over the same minute, a bare Qt process whose only work is a timer ticking once a
// second, as the front-panel strip's lamp timer does for the whole run: the floor that waking up
// alone costs on this machine.
// Usage: bench_idle [--seconds N]
#include "bench_support.h"

#include "app_context.h"
#include "config_store.h"
#include "frm_main.h"
#include "install_pages.h"
#include "install_resolution.h"
#include "install_setups.h"
#include "install_transfers.h"
#include "prompter.h"
#include "startup.h"
#include "terminator.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

namespace {

// User + system time of this process so far, in seconds, and the clock tick it is counted in.
double processCpuSeconds() {
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command name (which is in parentheses and may hold blanks): state is
    // field 3, utime field 14, stime field 15.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

// Runs the event loop until `done` or the deadline; false at the deadline.
template <class F> bool runUntil(F done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The floor: a timer ticking once a second and nothing else, for `seconds`; prints the CPU
// seconds used meanwhile.
int floorProcess(int seconds) {
    QTimer tick;
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(1000);
    const double before = processCpuSeconds();
    runFor(seconds * 1000);
    std::printf("%.3f %d\n", processCpuSeconds() - before, ticks);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The watch lasts at least 10 s: one clock tick of CPU time (10 ms) is then within the 0.1 %
    // target, and the status poll's frames are counted per 10 s. "--floor N" runs this program as
    // the bare ticking process for N seconds (0: it is not).
    const bench::Options opts(argc, argv, "bench_idle [--seconds N]",
                              {bench::Option::number("seconds", 60, 10, 86400, "seconds"),
                               bench::Option::number("floor", 0, 0, 86400, "seconds")});
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A settings store and program folder of this run only.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    // No system-wide store fills in what the run's own lacks.
    qputenv("XDG_CONFIG_DIRS", home.filePath(QStringLiteral("system-config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    QApplication app(argc, argv);
    const int seconds = opts.number("seconds");
    if (opts.number("floor") > 0)
        return floorProcess(opts.number("floor"));

    // The scaler: the simulator program, so that its work is not counted here.
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QCoreApplication::applicationDirPath() +
                  QStringLiteral("/../tools/scaler-sim/scaler-sim"),
              {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--host"),
               QStringLiteral("127.0.0.1")});
    if (!sim.waitForStarted(10000) || !runUntil([&] { return sim.canReadLine(); }, 10000)) {
        std::printf("idle on-line: VOID (the simulator did not start)\n");
        return 0;
    }
    const QList<QByteArray> heard = sim.readLine().trimmed().split(' ');
    const QString port = heard.size() == 3 ? QString::fromLatin1(heard[2]) : QString();
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, ConfigStore::Organisation,
                    ConfigStore::Application);
        s.beginGroup(ConfigStore::ProgramSection);
        s.setValue(QStringLiteral("Comms Type"), QStringLiteral("0"));
        s.setValue(QStringLiteral("EthernetAddress"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("Ethernet Port"), port);
        s.setValue(QStringLiteral("NagScreen"), QStringLiteral("1"));
    }

    // The panel, put together as the program does; the first start's "Startup error" box (no
    // default setup yet) is answered OK, as any other box would be.
    ScriptedPrompter prompter;
    prompter.setDefaultAnswer(PromptAnswer::Ok);
    RecordingTerminator terminator;
    AppContext ctx(prompter, terminator);
    Startup startup(ctx);
    startup.setLockFolder(home.path());
    installStartupSetupLoader(startup, ctx);
    startup.setMainWindowReady([&ctx](frm_Main& window) {
        installPages(window, ctx);
        installTransfers(window, ctx);
        installResolution(window, ctx);
        installSetups(window, ctx);
    });
    int frames = 0;
    QObject::connect(&ctx.link, &ScalerLink::sent, [&frames](const QByteArray&) { ++frames; });

    QString failure;
    if (!startup.Main() ||
        !runUntil([&] { return startup.mainWindow() && !startup.splash(); }, 60000))
        failure = QStringLiteral("the start-up did not finish");
    else if (!ctx.state.ScalerOnline)
        failure = QStringLiteral("the panel did not come on-line");
    double cpu = 0;
    int pollFrames = 0;
    QProcess floorRun;
    if (failure.isEmpty()) {
        // Past the first poll (a second after the start), the scaler-type check (ten seconds)
        // and the end of the worker threads Qt started while the start-up painted (they end
        // after 30 s without work): what is measured is the idle that lasts.
        runFor(40000);
        const size_t boxes = prompter.asked().size();
        frames = 0;
        floorRun.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--floor"), QString::number(seconds)});
        const double before = processCpuSeconds();
        runFor(seconds * 1000);
        cpu = processCpuSeconds() - before;
        pollFrames = frames;
        if (!ctx.state.ScalerOnline)
            failure = QStringLiteral("the panel went off-line");
        else if (pollFrames < 9 * (seconds / 10))
            failure = QStringLiteral("the status poll sent %1 frames; %2 expected")
                          .arg(pollFrames)
                          .arg(9 * (seconds / 10));
        else if (prompter.asked().size() != boxes)
            failure = QStringLiteral("a box came up: ") + prompter.asked().back().title;
    }
    if (startup.mainWindow())
        startup.mainWindow()->close();
    sim.kill();
    sim.waitForFinished();

    const double share = 100.0 * cpu / seconds;
    std::printf("idle on-line with the status poll running, %d s: CPU %.2f s (counted in steps "
                "of %.0f ms), %.3f %% of a core; %d poll frames\n",
                seconds, cpu, 1000.0 / double(::sysconf(_SC_CLK_TCK)), share, pollFrames);
    if (floorRun.waitForFinished(30000)) {
        const QList<QByteArray> f = floorRun.readAllStandardOutput().trimmed().split(' ');
        const double floorCpu = f.value(0).toDouble();
        std::printf("  beside it, a bare Qt process ticking once a second: CPU %.2f s, %.3f %% of "
                    "a core (%d ticks)\n",
                    floorCpu, 100.0 * floorCpu / seconds, f.value(1).toInt());
    }
    std::printf("  target CPU while idle <= 0.10 %% of a core: %s%s\n",
                !failure.isEmpty() ? "VOID"
                : share <= 0.1     ? "met"
                                   : "MISSED",
                failure.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + failure + ")"));
    return 0;
}
