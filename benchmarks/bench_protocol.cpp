// Parameter exchanges against the simulator (running in its own thread, as a separate device):
//  (a) loopback TCP: time per User_ProtocolTXRX exchange against a bare socket client that
//      drops stale input, sends the same bytes and reads the answer line with a time-out (target:
//      at most 1.2 times);
//  (b) the simulator's pseudo-terminal paced at 57600 baud: the wire time of the bytes each
//      exchange needs (10 bits per byte) against the time taken (target: at least 97 %).
#include "app_context.h"
#include "parameter_protocol.h"
#include "prompter.h"
#include "scaler_sim.h"
#include "terminator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The simulator lives in its own thread with its own event loop.
struct SimThread {
    QThread thread;
    QObject anchor;
    q5sim::ScalerSim* sim = nullptr;

    template <class F> void run(F&& f) {
        QMetaObject::invokeMethod(&anchor, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }
    SimThread() {
        anchor.moveToThread(&thread);
        thread.start();
        run([this] { sim = new q5sim::ScalerSim; });
    }
    ~SimThread() {
        run([this] { delete sim; });
        thread.quit();
        thread.wait();
    }
};

struct Exchange {
    int cmd;
    int dataType;
    int value;
    QByteArray wire;  // the frame as sent
    qsizetype answer; // the answer line that comes back
};

const QList<Exchange> kExchanges = {
    {CMD_READ, 210, 0, QByteArray("F8000D252\r"), 16},
    {CMD_WRITE, 134, 1, QByteArray("F00008600000187\r"), 16},
};

double protocolRun(AppContext& ctx, int rounds) {
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    // All reads, then all writes: a write's acknowledgement is longer than the part awaited, and
    // its tail would otherwise hold the line when a read's answer is due.
    for (const Exchange& e : kExchanges)
        for (int i = 0; i < rounds; ++i)
            if (User_ProtocolTXRX(ctx, e.cmd, 0, e.value, e.dataType, reply, true) != TXRX_DONE) {
                std::fprintf(stderr, "exchange failed\n");
                std::exit(1);
            }
    return double(clock.nsecsElapsed());
}

// A plain socket client doing what any client of the scaler must: drop stale input, send the
// frame, and read until the answer is complete, each read waiting at most the answer's time-out.
// With `careful` false it only sends and reads, blocking without a time-out (for comparison).
double bareRun(int fd, int rounds, bool careful) {
    QElapsedTimer clock;
    clock.start();
    char buf[256];
    for (const Exchange& e : kExchanges)
        for (int i = 0; i < rounds; ++i) {
            if (careful)
                while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
                }
            if (::send(fd, e.wire.constData(), size_t(e.wire.size()), 0) != e.wire.size())
                std::exit(1);
            QByteArray got;
            while (!got.contains('\r')) {
                pollfd p{fd, POLLIN, 0};
                if (careful && ::poll(&p, 1, 100) != 1)
                    std::exit(1);
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    std::exit(1);
                got.append(buf, n);
            }
        }
    return double(clock.nsecsElapsed());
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

    // (a) Loopback TCP. The machine may be busy with other work: the link and the bare socket
    // take turns in short blocks, each against a simulator of its own, and the medians of the
    // blocks are compared.
    double ratioA = 0;
    double ratioPlain = 0;
    {
        const int blocks = 41;
        const int rounds = 100;
        SimThread forLink;
        SimThread forBare;
        quint16 linkPort = 0;
        quint16 barePort = 0;
        forLink.run([&] {
            forLink.sim->listenTcp(0);
            linkPort = forLink.sim->tcpPort();
        });
        forBare.run([&] {
            forBare.sim->listenTcp(0);
            barePort = forBare.sim->tcpPort();
        });
        AppContext ctx(prompter, terminator);
        ctx.state.CurrentLink.CommsType = 0;
        ctx.state.CurrentLink.CommsEthAddress = QStringLiteral("127.0.0.1");
        ctx.state.CurrentLink.CommsEthPort = QString::number(linkPort);
        if (!ctx.link.OpenLink(0)) {
            std::fprintf(stderr, "%s\n", qPrintable(ctx.link.lastError()));
            return 1;
        }
        ctx.state.ScalerOnline = true;

        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(barePort);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            return 1;

        protocolRun(ctx, 200); // warm-up
        bareRun(fd, 200, true);
        std::vector<double> linkNs;
        std::vector<double> bareNs;
        std::vector<double> plainNs;
        for (int b = 0; b < blocks; ++b) {
            linkNs.push_back(protocolRun(ctx, rounds));
            bareNs.push_back(bareRun(fd, rounds, true));
            plainNs.push_back(bareRun(fd, rounds, false));
        }
        ::close(fd);
        ctx.link.CloseLink();

        const int n = rounds * int(kExchanges.size());
        const double link = median(linkNs) / n;
        const double bare = median(bareNs) / n;
        const double plain = median(plainNs) / n;
        ratioA = link / bare;
        ratioPlain = link / plain;
        std::printf("(a) loopback TCP, %d blocks of %d exchanges: User_ProtocolTXRX %.1f us, bare "
                    "socket %.1f us per exchange (block medians); ratio %.3f (target <= 1.2)\n"
                    "    against a blocking send/receive without stale-input drop or time-out "
                    "(%.1f us): ratio %.3f\n",
                    blocks, n, link / 1000, bare / 1000, ratioA, plain / 1000, ratioPlain);
    }

    // (b) Pseudo-terminal paced at 57600 baud.
    double ratioB = 0;
    {
        const int blocks = 15;
        const int rounds = 10;
        const int baud = 57600;
        SimThread st;
        QString path;
        st.run([&] {
            st.sim->setBaud(baud);
            st.sim->openPty();
            path = st.sim->ptyPath();
        });
        AppContext ctx(prompter, terminator);
        ctx.state.CurrentLink.CommsType = 1;
        ctx.state.CurrentLink.CommsSerPort = path;
        ctx.state.CurrentLink.CommsSerParam = QStringLiteral("57600,n,8,1");
        if (!ctx.link.OpenLink(0)) {
            std::fprintf(stderr, "%s\n", qPrintable(ctx.link.lastError()));
            return 1;
        }
        ctx.state.ScalerOnline = true;
        protocolRun(ctx, 10);
        std::vector<double> blockNs;
        for (int b = 0; b < blocks; ++b)
            blockNs.push_back(protocolRun(ctx, rounds));
        qsizetype bytes = 0;
        for (const Exchange& e : kExchanges)
            bytes += e.wire.size() + e.answer;
        // The bytes each exchange moves: the command and the whole answer line.
        const double wireNs = double(bytes) * rounds * 10.0 * 1e9 / baud;
        double totalNs = 0;
        for (double ns : blockNs)
            totalNs += ns;
        ratioB = wireNs / median(blockNs);
        const int n = rounds * int(kExchanges.size());
        std::printf("(b) pty at %d baud, %d blocks of %d exchanges: wire time %.2f ms per block, "
                    "achieved %.2f ms (block median); %.1f %% of the wire's rate over the median "
                    "block, %.1f %% over all blocks (target >= 97 %%)\n",
                    baud, blocks, n, wireNs / 1e6, median(blockNs) / 1e6, 100.0 * ratioB,
                    100.0 * wireNs * blocks / totalNs);
    }
    std::printf("ratios: tcp %.3f (blocking %.3f), pty %.1f %%\n", ratioA, ratioPlain,
                100.0 * ratioB);
    return 0;
}
