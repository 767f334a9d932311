// Reading and programming every parameter at once (User_ReadSettings: 252 exchanges,
// scaler_program: 220), against the simulator in a thread of its own:
//  (a) over its pseudo-terminal paced at 57600 baud: each transfer as a fraction of the wire time
//      of its bytes, and as a ratio to a bare client sending the same frames to the same
//      simulator, the two taking turns round by round (target: the panel within 2 % of the bare
//      client, i.e. a median ratio of at most 1.02);
//  (b) over loopback TCP: the time per exchange of each, taking turns the same way.
// Figures are medians of the rounds with their spread. Benchmarks are not tests: it exits 0.
// Usage: bench_bulk [rounds]
#include "bench_support.h"

#include "app_context.h"
#include "bulk_transfer.h"
#include "data_types.h"
#include "prompter.h"
#include "terminator.h"

#include "HiResPerc.h"

#include <QApplication>

namespace {

struct Frames {
    QList<QByteArray> read;
    QList<QByteArray> program;
};

struct Panel {
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    HiResPerc bar; // the progress window's bar, drawn as in use

    Panel() {
        bar.setMinDrawInterval(50); // paced as the progress window paces it
        DataTypes_SetupArray(ctx);
        prompter.setDefaultAnswer(PromptAnswer::Ok);
    }
    bool open() {
        if (!ctx.link.OpenLink(0)) {
            std::fprintf(stderr, "cannot open the link: %s\n", qPrintable(ctx.link.lastError()));
            return false;
        }
        ctx.state.ScalerOnline = true;
        return true;
    }
    double readNs() {
        return timed([this] { User_ReadSettings(ctx, &bar); });
    }
    double programNs() {
        return timed([this] { scaler_program(ctx, &bar); });
    }
    // The frames of the last run, and whether every exchange of it was answered.
    int sentFrames = 0;
    bool complete = true;
    template <class F> double timed(F f) {
        sentFrames = 0;
        auto c = QObject::connect(&ctx.link, &ScalerLink::sent, [this] { ++sentFrames; });
        const size_t reportsBefore = prompter.asked().size();
        QElapsedTimer t;
        t.start();
        f();
        const double ns = double(t.nsecsElapsed());
        QObject::disconnect(c);
        complete = ctx.state.ScalerOnline && prompter.asked().size() == reportsBefore;
        return ns;
    }
    // The frames each transfer puts on the line.
    Frames record() {
        Frames f;
        QList<QByteArray>* into = &f.read;
        auto c = QObject::connect(&ctx.link, &ScalerLink::sent,
                                  [&into](const QByteArray& b) { into->append(b); });
        readNs();
        into = &f.program;
        programNs();
        QObject::disconnect(c);
        return f;
    }
};

// The bare client's run of `frames`; the bytes that came back are added to `received`.
double bareNs(bench::BareClient& bare, const QList<QByteArray>& frames, qsizetype* received) {
    QElapsedTimer t;
    t.start();
    qsizetype got = 0;
    for (const QByteArray& f : frames) {
        if (!bare.exchangeLine(f))
            std::fprintf(stderr, "bare client: no answer to %s\n", f.trimmed().constData());
        got += bare.received().size();
    }
    const double ns = double(t.nsecsElapsed());
    if (received)
        *received = got;
    return ns;
}

qsizetype bytesOf(const QList<QByteArray>& frames) {
    qsizetype n = 0;
    for (const QByteArray& f : frames)
        n += f.size();
    return n;
}

struct Rounds {
    std::vector<double> panelRead, panelProgram, bareRead, bareProgram;
};

// Rounds of the panel and the bare client taking turns (the order swaps every round); the link
// and the bare client never hold the line at the same time.
template <class OpenBare>
bool runRounds(Panel& panel, const Frames& frames, int rounds, OpenBare openBare, Rounds& out,
               qsizetype* readIn, qsizetype* programIn) {
    bench::BareClient bare;
    for (int r = 0; r < rounds; ++r) {
        auto panelTurn = [&] {
            if (!panel.open())
                return false;
            out.panelRead.push_back(panel.readNs());
            bool whole = panel.complete && panel.sentFrames == frames.read.size();
            out.panelProgram.push_back(panel.programNs());
            whole = whole && panel.complete && panel.sentFrames == frames.program.size();
            if (!whole)
                std::fprintf(stderr, "round %d: the panel's transfer was not complete\n", r);
            panel.ctx.link.CloseLink();
            return true;
        };
        auto bareTurn = [&] {
            if (!openBare(bare))
                return false;
            out.bareRead.push_back(bareNs(bare, frames.read, readIn));
            out.bareProgram.push_back(bareNs(bare, frames.program, programIn));
            bare.close();
            return true;
        };
        const bool ok = r % 2 ? (bareTurn() && panelTurn()) : (panelTurn() && bareTurn());
        if (!ok)
            return false;
    }
    return true;
}

void printTransfer(const char* what, int exchanges, const std::vector<double>& panel,
                   const std::vector<double>& bare, double wireNs) {
    const bench::Figures p = bench::figures(panel);
    const bench::Figures b = bench::figures(bare);
    const bench::Figures ratio = bench::figures(bench::pairedRatios(panel, bare));
    std::printf("%s, %d exchanges:\n", what, exchanges);
    if (wireNs > 0)
        std::printf("  panel %.3f s (%.3f-%.3f), %.1f %% of the wire's rate; bare client %.3f s "
                    "(%.3f-%.3f), %.1f %% of the wire's rate; wire time %.3f s\n",
                    p.median / 1e9, p.low / 1e9, p.high / 1e9, 100.0 * wireNs / p.median,
                    b.median / 1e9, b.low / 1e9, b.high / 1e9, 100.0 * wireNs / b.median,
                    wireNs / 1e9);
    else
        std::printf("  panel %.1f us per exchange (%.1f-%.1f); bare client %.1f us (%.1f-%.1f)\n",
                    p.median / exchanges / 1e3, p.low / exchanges / 1e3, p.high / exchanges / 1e3,
                    b.median / exchanges / 1e3, b.low / exchanges / 1e3, b.high / exchanges / 1e3);
    std::printf("  panel / bare client: median %.4f (rounds %.4f-%.4f)\n", ratio.median, ratio.low,
                ratio.high);
    if (wireNs > 0)
        bench::verdict("panel within 2 % of the bare client", "median ratio <= 1.02",
                       ratio.median <= 1.02);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int baud = 57600;

    // (a) The pseudo-terminal at 57600 baud.
    {
        bench::SimThread st;
        QString path;
        st.run([&] {
            st.sim->setBaud(baud);
            st.sim->openPty();
            path = st.sim->ptyPath();
        });
        Panel panel;
        LinkSettings& l = panel.ctx.state.CurrentLink;
        l.CommsType = 1;
        l.CommsSerPort = path;
        l.CommsSerParam = QStringLiteral("57600,n,8,1");
        if (!panel.open())
            return 0;
        const Frames frames = panel.record(); // also the warm-up
        panel.ctx.link.CloseLink();
        Rounds r;
        qsizetype readIn = 0, programIn = 0;
        if (!runRounds(
                panel, frames, rounds, [&](bench::BareClient& b) { return b.openTty(path); }, r,
                &readIn, &programIn)) {
            std::fprintf(stderr, "the pseudo-terminal round failed\n");
            return 0;
        }
        std::printf("bulk transfers over the simulator's pseudo-terminal at %d baud, %d rounds "
                    "(median, lowest-highest):\n",
                    baud, rounds);
        printTransfer("(a) full read (User_ReadSettings)", int(frames.read.size()), r.panelRead,
                      r.bareRead, double(bytesOf(frames.read) + readIn) * bench::byteNs(baud));
        printTransfer("(a) full program (scaler_program)", int(frames.program.size()),
                      r.panelProgram, r.bareProgram,
                      double(bytesOf(frames.program) + programIn) * bench::byteNs(baud));
    }

    // (b) Loopback TCP, unpaced.
    {
        bench::SimThread st;
        quint16 port = 0;
        st.run([&] {
            st.sim->listenTcp(0);
            port = st.sim->tcpPort();
        });
        Panel panel;
        LinkSettings& l = panel.ctx.state.CurrentLink;
        l.CommsType = 0;
        l.CommsEthAddress = QStringLiteral("127.0.0.1");
        l.CommsEthPort = QString::number(port);
        if (!panel.open())
            return 0;
        const Frames frames = panel.record();
        panel.ctx.link.CloseLink();
        Rounds r;
        if (!runRounds(
                panel, frames, rounds * 4, [&](bench::BareClient& b) { return b.connectTcp(port); },
                r, nullptr, nullptr)) {
            std::fprintf(stderr, "the TCP round failed\n");
            return 0;
        }
        std::printf("bulk transfers over loopback TCP, %d rounds:\n", rounds * 4);
        printTransfer("(b) full read", int(frames.read.size()), r.panelRead, r.bareRead, 0);
        printTransfer("(b) full program", int(frames.program.size()), r.panelProgram, r.bareProgram,
                      0);
    }
    return 0;
}
