// Reading and programming every parameter at once (User_ReadSettings: 252 exchanges,
// scaler_program: 220), against the simulator in a thread of its own, beside a bare client
// sending the same frames to the same simulator, the two taking turns round by round:
//  (a) over its pseudo-terminal paced at 57600 baud (target: the panel within 2 % of the bare
//      client, a median ratio of at most 1.02), also printed as a fraction of the wire time;
//  (b) over loopback TCP (target: within 5 %).
// Each runs with the simulator acknowledging writes with its whole line and with the bare
// "F4040" (--acks; a 17-character line too with "long" or "all"). A round in which either side
// failed is void (see bench_support.h). Benchmarks are not tests: it exits 0.
#include "bench_support.h"

#include "app_context.h"
#include "bulk_transfer.h"
#include "data_types.h"
#include "prompter.h"
#include "terminator.h"

#include "HiResPerc.h"

#include <QApplication>

namespace {

const char* const kUsage =
    "bench_bulk [--rounds N] [--tcp-rounds N] [--acks full|bare|long|both|all] [--drop-answer "
    "panel|bare|warm-up]";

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
    QString open() {
        if (!ctx.link.OpenLink(0))
            return QStringLiteral("cannot open the link: ") + ctx.link.lastError();
        ctx.state.ScalerOnline = true;
        return {};
    }
    // One transfer, which must end without an error box, with the scaler still on line. The
    // frames it sends are kept in `frames` when given (the warm-up records them; in the rounds
    // the simulator checks them, as it checks the bare client's, so that no listener of the
    // panel's own is timed with it).
    template <class F> bench::Turn turn(F transfer, QList<QByteArray>* frames) {
        QMetaObject::Connection c;
        if (frames) {
            frames->clear();
            c = QObject::connect(&ctx.link, &ScalerLink::sent,
                                 [frames](const QByteArray& b) { frames->append(b); });
        }
        const size_t reportsBefore = prompter.asked().size();
        bool ok = false;
        bench::Turn t = bench::timedTurn([&] {
            ok = transfer();
            return QString();
        });
        QObject::disconnect(c);
        if (!ok)
            t.failure = QStringLiteral("the transfer reported failure");
        else if (prompter.asked().size() != reportsBefore)
            t.failure = QStringLiteral("error box \"%1\"").arg(prompter.asked().back().text);
        else if (!ctx.state.ScalerOnline)
            t.failure = QStringLiteral("the scaler went off line");
        return t;
    }
    bench::Turn read(QList<QByteArray>* frames = nullptr) {
        return turn([this] { return User_ReadSettings(ctx, &bar); }, frames);
    }
    bench::Turn program(QList<QByteArray>* frames = nullptr) {
        return turn([this] { return scaler_program(ctx, &bar); }, frames);
    }
};

// A side's turn at one transfer, checked afterwards against the frames the simulator received:
// they must be `expected`, in order (the same work on both sides).
template <class F>
bench::Turn checkedTurn(bench::SimThread& st, const QList<QByteArray>& expected, F transfer) {
    st.run([&st] { st.sim->clearCommands(); });
    bench::Turn t = transfer();
    QList<QByteArray> got;
    st.run([&st, &got] { got = st.sim->commands(); });
    if (t.ok() && got != expected)
        t.failure =
            QStringLiteral("%1 frames received of %2%3")
                .arg(got.size())
                .arg(expected.size())
                .arg(got.size() == expected.size() ? QStringLiteral(", not the same") : QString());
    return t;
}

// The bare client's run of `frames`.
bench::Turn bareTurn(bench::BareClient& bare, const QList<QByteArray>& frames) {
    return bench::timedTurn([&] {
        for (const QByteArray& f : frames)
            if (!bare.exchangeLine(f))
                return QStringLiteral("no answer to %1").arg(QString::fromLatin1(f.trimmed()));
        return QString();
    });
}

// Rounds of the panel and the bare client taking turns; the link and the bare client never hold
// the line at the same time.
template <class OpenBare>
void runRounds(Panel& panel, bench::SimThread& st, const Frames& frames, int rounds,
               const bench::Sabotage& sabotage, OpenBare openBare, bench::Figure& read,
               bench::Figure& program) {
    bench::BareClient bare;
    for (int r = 0; r < rounds; ++r) {
        bench::Turn pr, pp, br, bp;
        auto panelTurn = [&] {
            sabotage.beforeTurn(st, "panel", r);
            const QString failure = panel.open();
            if (!failure.isEmpty()) {
                pr = pp = bench::Turn::failed(failure);
                return;
            }
            pr = checkedTurn(st, frames.read, [&] { return panel.read(); });
            pp = checkedTurn(st, frames.program, [&] { return panel.program(); });
            panel.ctx.link.CloseLink();
        };
        auto bareTurnBoth = [&] {
            sabotage.beforeTurn(st, "bare", r);
            if (!openBare(bare)) {
                br = bp = bench::Turn::failed(QStringLiteral("cannot open"));
                return;
            }
            br = checkedTurn(st, frames.read, [&] { return bareTurn(bare, frames.read); });
            bp = checkedTurn(st, frames.program, [&] { return bareTurn(bare, frames.program); });
            bare.close();
        };
        bench::takeTurns(r, panelTurn, bareTurnBoth);
        read.add(r, pr, br);
        program.add(r, pp, bp);
    }
}

// Records the frames of each transfer (also the warm-up): an empty text, or why it could not.
QString record(Panel& panel, Frames& frames) {
    if (const QString f = panel.open(); !f.isEmpty())
        return QStringLiteral("the warm-up failed: panel: ") + f;
    const bench::Turn r = panel.read(&frames.read);
    const bench::Turn p = panel.program(&frames.program);
    panel.ctx.link.CloseLink();
    QStringList why;
    if (!r.ok())
        why << QStringLiteral("full read: ") + r.failure;
    if (!p.ok())
        why << QStringLiteral("full program: ") + p.failure;
    return why.isEmpty() ? QString()
                         : QStringLiteral("the warm-up failed: panel: ") + why.join("; ");
}

// The two figures of a transport void, when its warm-up failed.
void printUnmeasured(const char* label, const QString& how, double limit, const QString& why) {
    bench::printUnmeasured(
        QStringLiteral("%1 full read (User_ReadSettings), %2").arg(QLatin1String(label), how),
        limit, why);
    bench::printUnmeasured(
        QStringLiteral("%1 full program (scaler_program), %2").arg(QLatin1String(label), how),
        limit, why);
}

void benchPty(bench::AckForm form, int rounds, const bench::Sabotage& sabotage) {
    const int baud = 57600;
    bench::SimThread st;
    QString path;
    st.run([&] {
        st.sim->setBaud(baud);
        st.sim->openPty();
        path = st.sim->ptyPath();
    });
    bench::setAckForm(st, form);
    Panel panel;
    LinkSettings& l = panel.ctx.state.CurrentLink;
    l.CommsType = 1;
    l.CommsSerPort = path;
    l.CommsSerParam = QStringLiteral("57600,n,8,1");
    Frames frames;
    const QString how = QStringLiteral("pty %1 baud, %2").arg(baud).arg(bench::ackFormName(form));
    sabotage.beforeWarmUp(st);
    if (const QString failure = record(panel, frames); !failure.isEmpty()) {
        printUnmeasured("(a)", how, 1.02, failure);
        return;
    }
    bench::Figure read(QStringLiteral("(a) full read (User_ReadSettings, %1 exchanges), %2")
                           .arg(frames.read.size())
                           .arg(how),
                       1.02);
    bench::Figure program(QStringLiteral("(a) full program (scaler_program, %1 exchanges), %2")
                              .arg(frames.program.size())
                              .arg(how),
                          1.02);
    runRounds(
        panel, st, frames, rounds, sabotage, [&](bench::BareClient& b) { return b.openTty(path); },
        read, program);
    read.print(double(bench::wireBytes(frames.read)) * bench::byteNs(baud));
    program.print(double(bench::wireBytes(frames.program)) * bench::byteNs(baud));
}

void benchTcp(bench::AckForm form, int rounds, const bench::Sabotage& sabotage) {
    bench::SimThread st;
    quint16 port = 0;
    st.run([&] {
        st.sim->listenTcp(0);
        port = st.sim->tcpPort();
    });
    bench::setAckForm(st, form);
    Panel panel;
    LinkSettings& l = panel.ctx.state.CurrentLink;
    l.CommsType = 0;
    l.CommsEthAddress = QStringLiteral("127.0.0.1");
    l.CommsEthPort = QString::number(port);
    Frames frames;
    const QString how = QStringLiteral("loopback TCP, %1").arg(bench::ackFormName(form));
    sabotage.beforeWarmUp(st);
    if (const QString failure = record(panel, frames); !failure.isEmpty()) {
        printUnmeasured("(b)", how, 1.05, failure);
        return;
    }
    bench::Figure read(
        QStringLiteral("(b) full read (%1 exchanges), %2").arg(frames.read.size()).arg(how), 1.05);
    bench::Figure program(
        QStringLiteral("(b) full program (%1 exchanges), %2").arg(frames.program.size()).arg(how),
        1.05);
    runRounds(
        panel, st, frames, rounds, sabotage,
        [&](bench::BareClient& b) { return b.connectTcp(port); }, read, program);
    read.print(0, int(frames.read.size()));
    program.print(0, int(frames.program.size()));
}

} // namespace

int main(int argc, char** argv) {
    // A full program over the pseudo-terminal, and either transfer over TCP, takes under a
    // second: each figure needs 15 rounds.
    const bench::Options opts(
        argc, argv, kUsage,
        {bench::Option::number("rounds", 15, bench::kShortRounds, bench::kMostRounds, "rounds"),
         bench::Option::number("tcp-rounds", 45, bench::kShortRounds, bench::kMostRounds, "rounds"),
         bench::acksOption(), bench::Sabotage::option(true)});
    const std::vector<bench::AckForm> forms = bench::ackForms(opts.text("acks"));
    const bench::Sabotage sabotage(opts.text("drop-answer"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (bench::AckForm form : forms)
        benchPty(form, opts.number("rounds"), sabotage);
    for (bench::AckForm form : forms)
        benchTcp(form, opts.number("tcp-rounds"), sabotage);
    return 0;
}
