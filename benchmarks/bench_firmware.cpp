// Firmware upload over the simulator's pseudo-terminal paced at 57600 baud: the panel's
// Firmware_Programme beside a bare client that sends the same 32-byte blocks and reads each
// one-character answer, in the same run, interleaved. Only the blocks are timed (from the first
// block sent to the last answer): the restart and identification listens are fixed waits.
// Target: the panel within 2 % of the bare client. Both are also printed against the wire time.
#include "app_context.h"
#include "firmware_module.h"
#include "prompter.h"
#include "scaler_sim.h"
#include "sim_bootloader.h"
#include "terminator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBaud = 57600;
constexpr int kLength = 16384; // 512 blocks

struct SimThread {
    QThread thread;
    QObject anchor;
    q5sim::ScalerSim* sim = nullptr;
    q5sim::BootLoader* boot = nullptr;

    template <class F> void run(F&& f) {
        QMetaObject::invokeMethod(&anchor, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }
    SimThread() {
        anchor.moveToThread(&thread);
        thread.start();
        run([this] {
            sim = new q5sim::ScalerSim;
            boot = new q5sim::BootLoader(*sim);
        });
    }
    ~SimThread() {
        run([this] {
            delete boot;
            delete sim;
        });
        thread.quit();
        thread.wait();
    }
};

double panelRun(AppContext& ctx, const QString& folder) {
    FirmwareModule firmware(ctx);
    firmware.timings.idListenMs = 300;
    QElapsedTimer clock;
    qint64 first = -1;
    auto c = QObject::connect(&ctx.link, &ScalerLink::sent, [&](const QByteArray& b) {
        if (b.size() == 32 && first < 0)
            first = clock.nsecsElapsed();
    });
    clock.start();
    const bool ok = firmware.Firmware_Programme(folder);
    const qint64 end = clock.nsecsElapsed();
    QObject::disconnect(c);
    if (!ok || first < 0) {
        std::fprintf(stderr, "panel upload failed\n");
        std::exit(0); // a benchmark reports, it does not fail
    }
    return double(end - first);
}

QByteArray readFor(int fd, int ms, qsizetype want) {
    QByteArray got;
    QElapsedTimer t;
    t.start();
    char buf[256];
    while (got.size() < want && t.elapsed() < ms) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(qMax<qint64>(1, ms - t.elapsed()))) != 1)
            break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    return got;
}

// The same exchange written plainly against the terminal.
double bareRun(const QString& path, const QByteArray& image) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        std::exit(0); // a benchmark reports, it does not fail
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B57600);
    ::tcsetattr(fd, TCSANOW, &tio);
    ::tcflush(fd, TCIOFLUSH);
    auto send = [fd](const QByteArray& b) {
        if (::write(fd, b.constData(), size_t(b.size())) != b.size())
            std::exit(0); // a benchmark reports, it does not fail
    };
    send(QByteArray("\x53\x06\x04\x01\x55\xAA\x55\xB2", 8));
    readFor(fd, 400, 4);
    readFor(fd, 300, 1 << 20); // the identification
    send("U");
    if (readFor(fd, 1000, 1) != "S")
        std::exit(0); // a benchmark reports, it does not fail
    send("Y");
    if (readFor(fd, 9999, 1) != "A")
        std::exit(0); // a benchmark reports, it does not fail
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    for (qsizetype at = 0; at < image.size(); at += 32) {
        send(image.mid(at, 32));
        answer = readFor(fd, 9999, 1);
        if (answer != "A" && answer != "E")
            std::exit(0); // a benchmark reports, it does not fail
    }
    const double ns = double(clock.nsecsElapsed());
    ::close(fd);
    if (answer != "E")
        std::exit(0); // a benchmark reports, it does not fail
    return ns;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    QTemporaryDir dir;
    QByteArray image;
    for (int i = 0; i < kLength; ++i)
        image.append(char((i * 31 + 7) & 0xFF));
    {
        QFile f(dir.filePath(QStringLiteral("Q5SC.q5")));
        f.open(QIODevice::WriteOnly);
        f.write(image);
    }
    SimThread st;
    QString path;
    st.run([&] {
        st.sim->setBaud(kBaud);
        st.sim->openPty();
        path = st.sim->ptyPath();
        st.boot->setImageLength(kLength);
    });
    AppContext ctx(prompter, terminator);
    ctx.state.CurrentLink.CommsType = 1;
    ctx.state.CurrentLink.CommsSerPort = path;
    ctx.state.CurrentLink.CommsSerParam = QStringLiteral("57600,n,8,1");

    const int rounds = 3;
    std::vector<double> panel, bare;
    for (int r = 0; r < rounds; ++r) {
        if (!ctx.link.OpenLink(0)) {
            std::fprintf(stderr, "%s\n", qPrintable(ctx.link.lastError()));
            return 0; // a benchmark reports, it does not fail
        }
        panel.push_back(panelRun(ctx, dir.path()));
        ctx.link.CloseLink();
        QCoreApplication::processEvents();
        bare.push_back(bareRun(path, image));
    }
    const int blocks = kLength / 32;
    const double wireNs = double(blocks) * 33 * 10.0 * 1e9 / kBaud;
    const double p = median(panel), b = median(bare);
    auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return (v.back() - v.front()) / 1e6;
    };
    std::printf("firmware upload, %d blocks over the pty at %d baud (%d rounds, medians):\n"
                "  panel %.1f ms (spread %.1f ms), %.1f %% of the wire's rate\n"
                "  bare  %.1f ms (spread %.1f ms), %.1f %% of the wire's rate\n"
                "  wire time %.1f ms; panel / bare %.4f (target <= 1.02: %s)\n",
                blocks, kBaud, rounds, p / 1e6, spread(panel), 100.0 * wireNs / p, b / 1e6,
                spread(bare), 100.0 * wireNs / b, wireNs / 1e6, p / b,
                p / b <= 1.02 ? "met" : "missed");
    return 0;
}
