// Firmware upload over the simulator's pseudo-terminal paced at 57600 baud: Programme clicked on
// the firmware window (Firmware_Programme reporting on it) beside a bare client that restarts the
// boot loader the same way, sends the same 32-byte blocks and reads each one-character answer, the
// two taking turns round by round (the order swapping every round). Only the upload proper is
// timed, on both sides from the boot loader's "A" to "Y" having come in to the last block's answer
// (the panel: to the end of its click, the window's last texts included): the restart and
// identification listens before it are fixed waits. Target: the panel within 2 % of the bare
// client (median of the paired ratios); also printed against the wire time. A round in which
// either side failed is void (see bench_support.h).
//
// Beside it, the turn-around per block as the unit sees it: from the boot loader's answer leaving
// to the next block having come in. The wire and the unit's pacing are the same for both sides, so
// this is where a client's own work between two blocks shows (median and mean over the blocks of
// the complete rounds), and how many blocks were held up 2 ms or more. Benchmarks are not tests:
// it exits 0.
#include "bench_support.h"

#include "app_context.h"
#include "block_frames.h"
#include "firmware_module.h"
#include "frm_programme.h"
#include "prompter.h"
#include "sim_bootloader.h"
#include "terminator.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace {

const char* const kUsage = "bench_firmware [--rounds N] [--drop-answer panel|bare]";
constexpr int kBaud = 57600;
constexpr int kLength = 16384; // 512 blocks
constexpr int kIdListenMs = 300;

// The operator's upload: Programme clicked on the firmware window, which reports on itself.
bench::Turn panelTurn(AppContext& ctx, ScriptedPrompter& prompter, const QString& folder) {
    if (!ctx.link.OpenLink(0))
        return bench::Turn::failed(QStringLiteral("cannot open the link: ") + ctx.link.lastError());
    const size_t asked = prompter.asked().size();
    ctx.state.Settings.FirmwarePath = folder;
    frm_programme window(ctx);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    ctx.link.timings().firmware.idListenMs = kIdListenMs;
    window.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    qint64 first = -1;
    // The clock starts when the answer to "Y" has come in; then both watches go.
    bool ySent = false;
    QMetaObject::Connection onSent, onReceived;
    onSent = QObject::connect(&ctx.link, &ScalerLink::sent,
                              [&](const QByteArray& b) { ySent = ySent || b == "Y"; });
    onReceived = QObject::connect(&ctx.link, &ScalerLink::received, [&](const QByteArray&) {
        if (!ySent)
            return;
        first = clock.nsecsElapsed();
        QObject::disconnect(onSent);
        QObject::disconnect(onReceived);
    });
    clock.start();
    window.cmd_programme_prog->click();
    const qint64 end = clock.nsecsElapsed();
    QObject::disconnect(onSent);
    QObject::disconnect(onReceived);
    const QString status = window.lbl_firmware->text();
    window.close();
    ctx.link.CloseLink();
    QCoreApplication::processEvents();
    if (status != QLatin1String("Programing Complete....") || first < 0)
        return bench::Turn::failed(
            prompter.asked().size() > asked
                ? QStringLiteral("the upload failed: \"%1\"").arg(prompter.asked().back().text)
                : QStringLiteral("the upload failed (\"%1\")").arg(status));
    return bench::Turn{double(end - first), QString()};
}

// The same upload written plainly against the terminal.
bench::Turn bareTurn(bench::BareClient& bare, const QString& path, const QByteArray& image) {
    if (!bare.openTty(path))
        return bench::Turn::failed(QStringLiteral("cannot open"));
    // The restart and its acknowledgement, then the identification (untimed).
    bare.exchangeCount(SFrame::ResetFrame(), 4, 400);
    bare.listen(1 << 20, kIdListenMs);
    bench::Turn t;
    if (!bare.exchangeCount("U", 1, 1000) || bare.received() != "S")
        t = bench::Turn::failed(QStringLiteral("no \"S\" after \"U\""));
    else if (!bare.exchangeCount("Y", 1, 9999) || bare.received() != "A")
        t = bench::Turn::failed(QStringLiteral("no \"A\" after \"Y\""));
    else
        t = bench::timedTurn([&] {
            for (qsizetype at = 0; at < image.size(); at += 32) {
                if (!bare.exchangeCount(image.mid(at, 32), 1, 9999))
                    return QStringLiteral("no answer to block %1").arg(at / 32);
                const bool last = at + 32 >= image.size();
                if (bare.received() != (last ? "E" : "A"))
                    return QStringLiteral("block %1 answered \"%2\"")
                        .arg(at / 32)
                        .arg(QString::fromLatin1(bare.received()));
            }
            return QString();
        });
    bare.close();
    return t;
}

// The turn-around per block, taken in the simulator's thread: from an "A" leaving the boot loader
// to the next 32-byte block having come in.
class Turnaround {
public:
    // Watches the simulator (called in its thread).
    void watch(q5sim::ScalerSim* sim) {
        m_clock.start();
        m_answeredAt = -1;
        QObject::connect(sim, &q5sim::ScalerSim::bytesSent, sim, [this](const QByteArray& b) {
            if (b == "A")
                m_answeredAt = m_clock.nsecsElapsed();
        });
        QObject::connect(sim, &q5sim::ScalerSim::commandReceived, sim,
                         [this](const QByteArray& command) {
                             if (command.size() == 32 && m_answeredAt >= 0)
                                 m_turn.push_back(double(m_clock.nsecsElapsed() - m_answeredAt));
                             m_answeredAt = -1;
                         });
    }
    // The turn-arounds since the last call (called in the simulator's thread).
    std::vector<double> take() {
        m_answeredAt = -1;
        return std::exchange(m_turn, {});
    }

private:
    QElapsedTimer m_clock;
    qint64 m_answeredAt = -1;
    std::vector<double> m_turn;
};

// A turn-around this long is a block held up on its way rather than a client's own work (on the
// virtual machine the figures were taken on, most of them take 2.8-3.1 ms); how many fall in a
// round decides most of its ratio, so each side's count is printed beside the spread.
constexpr double kHeldNs = 2e6;

void printTurnaround(const char* who, const std::vector<double>& ns) {
    if (ns.empty())
        return;
    double sum = 0;
    int held = 0;
    for (double v : ns) {
        sum += v;
        held += v >= kHeldNs ? 1 : 0;
    }
    const bench::Spread s = bench::spread(ns);
    std::printf("    %-11s turn-around per block: median %.1f us (IQR %.1f-%.1f), mean %.1f us; "
                "%d of %zu blocks held 2 ms or more\n",
                who, s.median / 1e3, s.q1 / 1e3, s.q3 / 1e3, sum / double(ns.size()) / 1e3, held,
                ns.size());
}

} // namespace

int main(int argc, char** argv) {
    // A round is more than 2.9 s on the wire: the figure needs 5 rounds.
    const bench::Options opts(
        argc, argv, kUsage,
        {bench::Option::number("rounds", 9, bench::kLongRounds, bench::kMostRounds, "rounds"),
         bench::Sabotage::option()});
    const bench::Sabotage sabotage(opts.text("drop-answer"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedPrompter prompter;
    prompter.setDefaultAnswer(PromptAnswer::Ok);
    RecordingTerminator terminator;
    QTemporaryDir dir;
    QByteArray image;
    for (int i = 0; i < kLength; ++i)
        image.append(char((i * 31 + 7) & 0xFF));
    {
        QFile f(dir.filePath(QStringLiteral("Q5SC.q5")));
        if (!f.open(QIODevice::WriteOnly) || f.write(image) != image.size()) {
            bench::printUnmeasured(
                QStringLiteral("firmware upload, %1 blocks over the pty at %2 baud")
                    .arg(kLength / 32)
                    .arg(kBaud),
                1.02, QStringLiteral("the firmware file cannot be written: ") + f.errorString());
            return 0;
        }
    }
    // The unit; a unit left in the middle of an upload has its power cycled: a fresh simulator.
    std::unique_ptr<bench::SimThread> st;
    q5sim::BootLoader* boot = nullptr;
    std::unique_ptr<Turnaround> turnaround;
    QString path;
    AppContext ctx(prompter, terminator);
    auto powerOn = [&] {
        if (st)
            st->run([&] { delete boot; });
        st = std::make_unique<bench::SimThread>();
        turnaround = std::make_unique<Turnaround>();
        st->run([&] {
            turnaround->watch(st->sim);
            boot = new q5sim::BootLoader(*st->sim);
            st->sim->setBaud(kBaud);
            st->sim->openPty();
            path = st->sim->ptyPath();
            boot->setImageLength(kLength);
        });
        ctx.state.CurrentLink.CommsType = 1;
        ctx.state.CurrentLink.CommsSerPort = path;
        ctx.state.CurrentLink.CommsSerParam = QStringLiteral("57600,n,8,1");
    };
    powerOn();

    const int blocks = kLength / 32;
    bench::Figure figure(
        QStringLiteral("firmware upload, %1 blocks over the pty at %2 baud").arg(blocks).arg(kBaud),
        1.02);
    bench::BareClient bare;
    std::vector<double> panelTurnaround, bareTurnaround;
    const int rounds = opts.number("rounds");
    for (int r = 0; r < rounds; ++r) {
        bench::Turn p, b;
        std::vector<double> pt, bt;
        bench::takeTurns(
            r,
            [&] {
                sabotage.beforeTurn(*st, "panel", r);
                p = panelTurn(ctx, prompter, dir.path());
                st->run([&] { pt = turnaround->take(); });
            },
            [&] {
                sabotage.beforeTurn(*st, "bare", r);
                b = bareTurn(bare, path, image);
                st->run([&] { bt = turnaround->take(); });
            });
        figure.add(r, p, b);
        if (!p.ok() || !b.ok()) {
            powerOn();
            continue;
        }
        panelTurnaround.insert(panelTurnaround.end(), pt.begin(), pt.end());
        bareTurnaround.insert(bareTurnaround.end(), bt.begin(), bt.end());
    }
    // Each block: 32 bytes out, one back.
    figure.print(double(blocks) * 33 * bench::byteNs(kBaud));
    printTurnaround("panel", panelTurnaround);
    printTurnaround("bare client", bareTurnaround);
    st->run([&] { delete boot; });
    return 0;
}
