// Single parameter exchanges (User_ProtocolTXRX: a read and a write, each many times) against the
// simulator in a thread of its own, beside a bare client sending the same frames to the same
// simulator, the two taking turns block by block (the order swapping every block):
//  (a) loopback TCP: time per exchange (target: within 5 % of the bare client);
//  (b) the pseudo-terminal paced at 57600 baud, also as a fraction of the wire time of the bytes
//      (target: within 2 %).
// Each runs with the simulator acknowledging writes with its whole line and with the bare
// "F4040". A block in which either side failed is void (see bench_support.h).
// Benchmarks are not tests: it exits 0.
#include "bench_support.h"

#include "app_context.h"
#include "parameter_protocol.h"
#include "prompter.h"
#include "terminator.h"

#include <QCoreApplication>

namespace {

const char* const kUsage = "bench_protocol [--tcp-blocks N] [--pty-blocks N] [--acks "
                           "full|bare|long|both|all] [--drop-answer panel|bare|warm-up]";

struct Exchange {
    int cmd;
    int dataType;
    int value;
    QByteArray wire; // the frame as sent
};

const QList<Exchange> kExchanges = {
    {CMD_READ, 210, 0, QByteArray("F8000D252\r")},
    {CMD_WRITE, 134, 1, QByteArray("F00008600000187\r")},
};

struct Transport {
    const char* name;
    int blocks;
    int perBlock; // exchanges of each kind in a block
    double limit;
    int baud; // 0: TCP
};

// A block of the panel's exchanges: each kind `n` times.
bench::Turn panelBlock(AppContext& ctx, int n) {
    if (!ctx.link.OpenLink(0))
        return bench::Turn::failed(QStringLiteral("cannot open the link: ") + ctx.link.lastError());
    ctx.state.ScalerOnline = true;
    const bench::Turn t = bench::timedTurn([&] {
        QByteArray reply;
        for (const Exchange& e : kExchanges)
            for (int i = 0; i < n; ++i)
                if (User_ProtocolTXRX(ctx, e.cmd, 0, e.value, e.dataType, reply, true) != TXRX_DONE)
                    return QStringLiteral("no answer to %1")
                        .arg(QString::fromLatin1(e.wire.trimmed()));
        return QString();
    });
    ctx.link.CloseLink();
    return t;
}

// The same block from the bare client.
bench::Turn bareBlock(bench::BareClient& bare, int n) {
    return bench::timedTurn([&] {
        for (const Exchange& e : kExchanges)
            for (int i = 0; i < n; ++i)
                if (!bare.exchangeLine(e.wire))
                    return QStringLiteral("no answer to %1")
                        .arg(QString::fromLatin1(e.wire.trimmed()));
        return QString();
    });
}

void run(const Transport& tr, bench::AckForm form, const bench::Sabotage& sabotage) {
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    bench::SimThread st;
    QString path;
    quint16 port = 0;
    st.run([&] {
        if (tr.baud > 0) {
            st.sim->setBaud(tr.baud);
            st.sim->openPty();
            path = st.sim->ptyPath();
        } else {
            st.sim->listenTcp(0);
            port = st.sim->tcpPort();
        }
    });
    bench::setAckForm(st, form);
    AppContext ctx(prompter, terminator);
    LinkSettings& l = ctx.state.CurrentLink;
    if (tr.baud > 0) {
        l.CommsType = 1;
        l.CommsSerPort = path;
        l.CommsSerParam = QStringLiteral("%1,n,8,1").arg(tr.baud);
    } else {
        l.CommsType = 0;
        l.CommsEthAddress = QStringLiteral("127.0.0.1");
        l.CommsEthPort = QString::number(port);
    }
    bench::BareClient bare;
    auto openBare = [&] { return tr.baud > 0 ? bare.openTty(path) : bare.connectTcp(port); };
    auto bareTurn = [&](int n) {
        if (!openBare())
            return bench::Turn::failed(QStringLiteral("cannot open"));
        const bench::Turn t = bareBlock(bare, n);
        bare.close();
        return t;
    };
    const int n = tr.perBlock * int(kExchanges.size());
    bench::Figure figure(QStringLiteral("%1, %2, blocks of %3 exchanges")
                             .arg(QString::fromLatin1(tr.name))
                             .arg(bench::ackFormName(form))
                             .arg(n),
                         tr.limit);
    // A warm-up block of each.
    sabotage.beforeWarmUp(st);
    if (const bench::Turn w = panelBlock(ctx, 10); !w.ok()) {
        figure.voidBeforeRounds(QStringLiteral("the warm-up failed: panel: ") + w.failure);
        figure.print();
        return;
    }
    bareTurn(10);

    for (int b = 0; b < tr.blocks; ++b) {
        bench::Turn p, q;
        bench::takeTurns(
            b,
            [&] {
                sabotage.beforeTurn(st, "panel", b);
                p = panelBlock(ctx, tr.perBlock);
            },
            [&] {
                sabotage.beforeTurn(st, "bare", b);
                q = bareTurn(tr.perBlock);
            });
        figure.add(b, p, q);
    }
    if (tr.baud > 0) {
        QList<QByteArray> frames;
        for (const Exchange& e : kExchanges)
            frames << e.wire;
        figure.print(double(bench::wireBytes(frames)) * tr.perBlock * bench::byteNs(tr.baud), n);
    } else {
        figure.print(0, n);
    }
}

} // namespace

int main(int argc, char** argv) {
    // A block takes well under a second on either transport: each figure needs 15 blocks.
    const bench::Options opts(
        argc, argv, kUsage,
        {bench::Option::number("tcp-blocks", 41, bench::kShortRounds, bench::kMostRounds, "blocks"),
         bench::Option::number("pty-blocks", 15, bench::kShortRounds, bench::kMostRounds, "blocks"),
         bench::acksOption(), bench::Sabotage::option(true)});
    const std::vector<bench::AckForm> forms = bench::ackForms(opts.text("acks"));
    const bench::Sabotage sabotage(opts.text("drop-answer"));
    QCoreApplication app(argc, argv);
    const Transport tcp{"(a) loopback TCP", opts.number("tcp-blocks"), 100, 1.05, 0};
    const Transport pty{"(b) pty 57600 baud", opts.number("pty-blocks"), 10, 1.02, 57600};
    for (const Transport& tr : {tcp, pty})
        for (bench::AckForm form : forms)
            run(tr, form, sabotage);
    return 0;
}
