// The top bar's Read of everything (all parameters, the presets, the resolution table and the test
// cards, then the window brought up to date) on the main window, against the simulator in a
// thread of its own over its pseudo-terminal paced at 57600 baud, beside a bare client that makes
// the same exchanges with the same simulator, the two taking turns round by round. Printed: both
// as a fraction of the wire time of their bytes, their ratio, and the target (the panel within
// 2 % of the bare client, i.e. a median ratio of at most 1.02). Benchmarks are not tests: it
// exits 0.
// Usage: bench_whole [rounds] [blocks per card]
#include "bench_support.h"

#include "../tests/mainwindow/mainwin_fixture.h"
#include "frm_loadsaveoptions.h"
#include "install_setups.h"
#include "install_transfers.h"
#include "resolution_transfer.h"
#include "sim_block_frames.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// A card 4 pixels wide whose blocks after its header are `fill`, ended by a zero block.
QByteArray card(int blocks, char fill) {
    QByteArray c(blocks * 32, fill);
    c.replace(40, 4, QByteArray::fromHex("04000400"));
    return c + QByteArray(32, '\0');
}

ResolutionRecord entry(const char* name, double hfreq, int htotal, int vtotal, int w, int h) {
    ResolutionRecord e;
    e.Name = QString::fromLatin1(name);
    e.Flags = QStringLiteral("R");
    e.HFreq = hfreq;
    e.HTotal = int16_t(htotal);
    e.VTotal = int16_t(vtotal);
    e.HSync = 40;
    e.VSync = 3;
    e.HWidth = int16_t(w);
    e.VHeight = int16_t(h);
    e.HPos = 24;
    e.VPos = 11;
    e.Sync = QStringLiteral("PN");
    return e;
}

struct Panel : MainWinFixture {
    QTimer dialogs;
    QString pty;

    explicit Panel(const QString& ptyPath) : pty(ptyPath) {
        ProgramSettings& p = ctx.state.Settings;
        p.AllSettings = p.AllPresets = p.AllResolution = p.AllTestcards = true;
        installTransfers(*win, ctx);
        installSetups(*win, ctx);
        win->show();
        // The operator's OK in the item dialog.
        QObject::connect(&dialogs, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<frm_LoadSaveOptions*>(QApplication::activeModalWidget()))
                d->cmd_ok()->click();
        });
        dialogs.start(1);
        LinkSettings& l = ctx.state.CurrentLink;
        l.CommsType = 1;
        l.CommsSerPort = pty;
        l.CommsSerParam = QStringLiteral("57600,n,8,1");
    }
    bool open() {
        if (!ctx.link.OpenLink(0)) {
            std::fprintf(stderr, "cannot open the link: %s\n", qPrintable(ctx.link.lastError()));
            return false;
        }
        win->Main_scaler_State(-1, 3);
        win->tmr_readvariablesettings()->stop();
        return ctx.state.ScalerOnline && ctx.state.MenusEnabled;
    }
    // One Read of everything; `frames` receives what went on the line.
    double readAll(QList<QByteArray>* frames, bool* complete) {
        prompter.answer(PromptAnswer::Ok);     // "Reading all testcards may take a long time"
        prompter.answer(PromptAnswer::Cancel); // "Save to file?"
        QList<QByteArray> sent;
        auto c = QObject::connect(&ctx.link, &ScalerLink::sent,
                                  [&sent](const QByteArray& b) { sent.append(b); });
        QElapsedTimer t;
        t.start();
        // The operator's click on "Read".
        QMetaObject::invokeMethod(win->control(controlObjectName("img_topoption", 1)), "clicked");
        const double ns = double(t.nsecsElapsed());
        QObject::disconnect(c);
        win->tmr_readvariablesettings()->stop();
        *complete = prompter.allAnswered() && prompter.unexpected().isEmpty() &&
                    ctx.state.ScalerOnline && ctx.state.TestcardBuffers[1].size() > 2;
        if (frames)
            *frames = sent;
        return ns;
    }
};

// The bare client's run of the frames: parameter frames wait for their line, block reads for
// their 41 bytes.
double bareNs(bench::BareClient& bare, const QList<QByteArray>& frames, qsizetype* received) {
    QElapsedTimer t;
    t.start();
    qsizetype got = 0;
    for (const QByteArray& f : frames) {
        const bool ok = f.startsWith('F') ? bare.exchangeLine(f) : bare.exchangeCount(f, 41);
        if (!ok)
            std::fprintf(stderr, "bare client: no answer to %s\n", f.toHex().constData());
        got += bare.received().size();
    }
    const double ns = double(t.nsecsElapsed());
    if (received)
        *received = got;
    return ns;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config; // the item dialog remembers its choices here
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int blocks = argc > 2 ? std::max(12, std::atoi(argv[2])) : 200;
    const int baud = 57600;

    bench::SimThread st;
    QString path;
    q5sim::BlockFrames* frames = nullptr;
    st.run([&] {
        st.sim->setBaud(baud);
        st.sim->openPty();
        path = st.sim->ptyPath();
        frames = new q5sim::BlockFrames(*st.sim);
        for (int dt = 128; dt <= 255; ++dt)
            for (int c = 0; c < 11; ++c)
                st.sim->setValue(dt, c, 1 + (dt + c) % 2);
        st.sim->setFirmwareVersion(q5sim::ScalerSim::DefaultFirmwareVersion);
        st.sim->presets().setEntries(0, {{150, 3}, {160, 200}, {134, 77}});
        st.sim->presets().setEntries(3, {{171, 1}});
        frames->setTestcard(0, card(blocks, '\x5A'));
        frames->setTestcard(1, card(blocks, '\x3C'));
    });
    {
        Panel panel(path);
        if (!panel.open())
            return 0;
        // The scaler's table goes in as the panel programs one.
        panel.ctx.state.ResolutionArray = {ResolutionRecord{},
                                           entry("Studio 1", 47712.0, 1664, 798, 1280, 768),
                                           entry("Wall 2", 31469.0, 800, 525, 640, 480),
                                           entry("Gallery 3", 67500.0, 2200, 1125, 1920, 1080)};
        Resolution_Program(panel.ctx, nullptr);
        panel.ctx.link.CloseLink();

        // The warm-up read records the exchanges.
        QList<QByteArray> sent;
        bool complete = false;
        if (!panel.open())
            return 0;
        panel.readAll(&sent, &complete);
        panel.ctx.link.CloseLink();
        if (!complete)
            std::fprintf(stderr, "the warm-up read was not complete\n");

        std::vector<double> panelNs, bareRounds;
        qsizetype received = 0;
        bench::BareClient bare;
        for (int r = 0; r < rounds; ++r) {
            auto panelTurn = [&] {
                if (!panel.open())
                    return false;
                bool whole = false;
                QList<QByteArray> roundFrames;
                panelNs.push_back(panel.readAll(&roundFrames, &whole));
                if (!whole || roundFrames.size() != sent.size())
                    std::fprintf(stderr, "round %d: the panel's read was not complete\n", r);
                panel.ctx.link.CloseLink();
                return true;
            };
            auto bareTurn = [&] {
                if (!bare.openTty(path))
                    return false;
                bareRounds.push_back(bareNs(bare, sent, &received));
                bare.close();
                return true;
            };
            if (!(r % 2 ? (bareTurn() && panelTurn()) : (panelTurn() && bareTurn()))) {
                std::fprintf(stderr, "round %d failed\n", r);
                return 0;
            }
        }
        qsizetype out = 0;
        for (const QByteArray& f : sent)
            out += f.size();
        const double wireNs = double(out + received) * bench::byteNs(baud);
        const bench::Figures p = bench::figures(panelNs);
        const bench::Figures b = bench::figures(bareRounds);
        const bench::Figures ratio = bench::figures(bench::pairedRatios(panelNs, bareRounds));
        std::printf("whole Read of everything over the simulator's pseudo-terminal at %d baud "
                    "(all parameters, 2 presets, 3 resolutions, 2 cards of %d blocks), %d rounds "
                    "(median, lowest-highest), %lld exchanges:\n",
                    baud, blocks + 1, rounds, static_cast<long long>(sent.size()));
        std::printf("  panel %.3f s (%.3f-%.3f), %.1f %% of the wire's rate; bare client %.3f s "
                    "(%.3f-%.3f), %.1f %% of the wire's rate; wire time %.3f s\n",
                    p.median / 1e9, p.low / 1e9, p.high / 1e9, 100.0 * wireNs / p.median,
                    b.median / 1e9, b.low / 1e9, b.high / 1e9, 100.0 * wireNs / b.median,
                    wireNs / 1e9);
        std::printf("  panel / bare client: median %.4f (rounds %.4f-%.4f)\n", ratio.median,
                    ratio.low, ratio.high);
        bench::verdict("panel within 2 % of the bare client", "median ratio <= 1.02",
                       ratio.median <= 1.02);
    }
    st.run([&] { delete frames; });
    return 0;
}
