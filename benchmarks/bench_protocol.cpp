// Parameter exchanges against the simulator (running in its own thread, as a separate device):
//  (a) loopback TCP: time per User_ProtocolTXRX exchange against a bare socket client that
//      drops stale input, sends the same bytes and reads the answer line with a time-out, both
//      against the same simulator, taking turns block by block (the order swapping every block);
//      the median and spread of the per-block ratios (target: median at most 1.2);
//  (b) the simulator's pseudo-terminal paced at 57600 baud: the time taken as a fraction of the
//      wire time of the bytes each exchange needs (10 bits per byte), and against a bare client
//      doing the same exchanges on the same terminal, taking turns (target: within 2 %).
// Benchmarks are not tests: it prints each target with met or missed and exits 0.
#include "bench_support.h"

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
                std::exit(0); // a benchmark reports, it does not fail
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
                std::exit(0); // a benchmark reports, it does not fail
            QByteArray got;
            while (!got.contains('\r')) {
                pollfd p{fd, POLLIN, 0};
                if (careful && ::poll(&p, 1, 100) != 1)
                    std::exit(0); // a benchmark reports, it does not fail
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    std::exit(0); // a benchmark reports, it does not fail
                got.append(buf, n);
            }
        }
    return double(clock.nsecsElapsed());
}

using bench::median;
using bench::SimThread;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ScriptedPrompter prompter;
    RecordingTerminator terminator;

    // (a) Loopback TCP: one simulator; the link and the bare socket take turns in short blocks
    // (the link closed while the socket talks, and the other way round).
    double ratioA = 0;
    double ratioPlain = 0;
    {
        const int blocks = 41;
        const int rounds = 100;
        bench::SimThread st;
        quint16 port = 0;
        st.run([&] {
            st.sim->listenTcp(0);
            port = st.sim->tcpPort();
        });
        AppContext ctx(prompter, terminator);
        ctx.state.CurrentLink.CommsType = 0;
        ctx.state.CurrentLink.CommsEthAddress = QStringLiteral("127.0.0.1");
        ctx.state.CurrentLink.CommsEthPort = QString::number(port);
        auto openLink = [&] {
            if (!ctx.link.OpenLink(0)) {
                std::fprintf(stderr, "%s\n", qPrintable(ctx.link.lastError()));
                return false;
            }
            ctx.state.ScalerOnline = true;
            return true;
        };
        bench::BareClient bare;
        auto linkBlock = [&](std::vector<double>& into) {
            if (!openLink())
                return false;
            into.push_back(protocolRun(ctx, rounds));
            ctx.link.CloseLink();
            return true;
        };
        auto bareBlock = [&](std::vector<double>& careful, std::vector<double>& plain) {
            if (!bare.connectTcp(port))
                return false;
            careful.push_back(bareRun(bare.fd(), rounds, true));
            plain.push_back(bareRun(bare.fd(), rounds, false));
            bare.close();
            return true;
        };
        std::vector<double> warmL, warmB, warmP;
        if (!linkBlock(warmL) || !bareBlock(warmB, warmP))
            return 0;
        std::vector<double> linkNs;
        std::vector<double> bareNs;
        std::vector<double> plainNs;
        for (int b = 0; b < blocks; ++b) {
            const bool ok = b % 2 ? (bareBlock(bareNs, plainNs) && linkBlock(linkNs))
                                  : (linkBlock(linkNs) && bareBlock(bareNs, plainNs));
            if (!ok)
                return 0;
        }

        const int n = rounds * int(kExchanges.size());
        const bench::Figures link = bench::figures(linkNs);
        const bench::Figures bareF = bench::figures(bareNs);
        const bench::Figures r = bench::figures(bench::pairedRatios(linkNs, bareNs));
        const bench::Figures rp = bench::figures(bench::pairedRatios(linkNs, plainNs));
        ratioA = r.median;
        ratioPlain = rp.median;
        std::printf("(a) loopback TCP, one simulator, %d blocks of %d exchanges taking turns: "
                    "User_ProtocolTXRX %.1f us (%.1f-%.1f), bare socket %.1f us (%.1f-%.1f) per "
                    "exchange\n    ratio per block: median %.3f (%.3f-%.3f)\n"
                    "    against a blocking send/receive without stale-input drop or time-out: "
                    "median %.3f (%.3f-%.3f)\n",
                    blocks, n, link.median / n / 1000, link.low / n / 1000, link.high / n / 1000,
                    bareF.median / n / 1000, bareF.low / n / 1000, bareF.high / n / 1000, r.median,
                    r.low, r.high, rp.median, rp.low, rp.high);
        bench::verdict("loopback TCP", "median ratio to the bare socket <= 1.2", r.median <= 1.2);
    }

    // (b) Pseudo-terminal paced at 57600 baud.
    double ratioB = 0;
    double ratioBare = 0;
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
        auto linkBlock = [&](std::vector<double>& into, int n) {
            if (!ctx.link.OpenLink(0)) {
                std::fprintf(stderr, "%s\n", qPrintable(ctx.link.lastError()));
                return false;
            }
            ctx.state.ScalerOnline = true;
            into.push_back(protocolRun(ctx, n));
            ctx.link.CloseLink();
            return true;
        };
        // The bare client on the same terminal: the same frames, reads until the answer line
        // (a write's acknowledgement line whole, as the link waits for it).
        bench::BareClient bare;
        auto bareBlock = [&](std::vector<double>& into, int n) {
            if (!bare.openTty(path))
                return false;
            QElapsedTimer t;
            t.start();
            for (const Exchange& e : kExchanges)
                for (int i = 0; i < n; ++i) {
                    if (!bare.exchangeLine(e.wire))
                        std::fprintf(stderr, "bare client: no answer\n");
                }
            into.push_back(double(t.nsecsElapsed()));
            bare.close();
            return true;
        };
        std::vector<double> warm;
        if (!linkBlock(warm, 10) || !bareBlock(warm, 10))
            return 0;
        std::vector<double> blockNs, bareNs;
        for (int b = 0; b < blocks; ++b) {
            const bool ok = b % 2 ? (bareBlock(bareNs, rounds) && linkBlock(blockNs, rounds))
                                  : (linkBlock(blockNs, rounds) && bareBlock(bareNs, rounds));
            if (!ok)
                return 0;
        }
        qsizetype bytes = 0;
        for (const Exchange& e : kExchanges)
            bytes += e.wire.size() + e.answer;
        // The bytes each exchange moves: the command and the whole answer line.
        const double wireNs = double(bytes) * rounds * 10.0 * 1e9 / baud;
        ratioB = wireNs / median(blockNs);
        const bench::Figures r = bench::figures(bench::pairedRatios(blockNs, bareNs));
        ratioBare = r.median;
        const int n = rounds * int(kExchanges.size());
        std::printf("(b) pty at %d baud, %d blocks of %d exchanges taking turns with a bare "
                    "client: wire time %.2f ms per block; User_ProtocolTXRX %.2f ms (%.1f %% of "
                    "the wire's rate), bare client %.2f ms (%.1f %%) (block medians)\n"
                    "    ratio per block: median %.4f (%.4f-%.4f)\n",
                    baud, blocks, n, wireNs / 1e6, median(blockNs) / 1e6, 100.0 * ratioB,
                    median(bareNs) / 1e6, 100.0 * wireNs / median(bareNs), r.median, r.low, r.high);
        bench::verdict("pseudo-terminal", "median ratio to the bare client <= 1.02",
                       r.median <= 1.02);
    }
    std::printf("ratios: tcp %.3f (blocking %.3f), pty %.4f to the bare client, %.1f %% of the "
                "wire\n",
                ratioA, ratioPlain, ratioBare, 100.0 * ratioB);
    return 0;
}
