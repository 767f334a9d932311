// The top bar's Read of everything (all parameters, the presets, the resolution table and the test
// cards, then the window brought up to date) on the main window, against the simulator in a
// thread of its own over its pseudo-terminal paced at 57600 baud, beside a bare client that makes
// the same exchanges with the same simulator, the two taking turns round by round. Printed: both
// as a fraction of the wire time of their bytes, their ratio, and the target (the panel within
// 2 % of the bare client, i.e. a median ratio of at most 1.02). A round in which either side
// failed is void (see bench_support.h). Benchmarks are not tests: it exits 0.
#include "bench_support.h"

#include "../tests/support/main_window_rig.h"
#include "../tests/support/test_records.h"
#include "frm_loadsaveoptions.h"
#include "install_setups.h"
#include "install_transfers.h"
#include "resolution_transfer.h"
#include "sim_block_frames.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const char* const kUsage =
    "bench_whole [--rounds N] [--blocks N] [--drop-answer panel|bare|warm-up]";

// A card 4 pixels wide whose blocks after its header are `fill`, ended by a zero block.
QByteArray card(int blocks, char fill) {
    QByteArray c(blocks * 32, fill);
    c.replace(40, 4, QByteArray::fromHex("04000400"));
    return c + QByteArray(32, '\0');
}

struct Panel : MainWindowRig {
    // The operator's OK in the item dialog as soon as it shows; the watch ends there (a timer
    // polling for the dialog would wake the panel's thread all through the transfer).
    struct DialogAnswerer : QObject {
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show)
                if (auto* d = qobject_cast<frm_LoadSaveOptions*>(o)) {
                    qApp->removeEventFilter(this);
                    QTimer::singleShot(0, d, [d] { d->cmd_ok()->click(); });
                }
            return false;
        }
    } dialogs;
    QString pty;

    explicit Panel(const QString& ptyPath) : pty(ptyPath) {
        ProgramSettings& p = ctx.state.Settings;
        p.AllSettings = p.AllPresets = p.AllResolution = p.AllTestcards = true;
        installTransfers(*win, ctx);
        installSetups(*win, ctx);
        win->show();
        LinkSettings& l = ctx.state.CurrentLink;
        l.CommsType = 1;
        l.CommsSerPort = pty;
        l.CommsSerParam = QStringLiteral("57600,n,8,1");
    }
    // Opens the link and brings the window on line: an empty text, or why it could not.
    QString open() {
        if (!ctx.link.OpenLink(0))
            return QStringLiteral("cannot open the link: ") + ctx.link.lastError();
        win->Main_scaler_State(ScalerState::Online);
        win->tmr_readvariablesettings()->stop();
        if (!ctx.state.ScalerOnline || !ctx.state.MenusEnabled)
            return QStringLiteral("the window did not come on line");
        return QString();
    }
    // One Read of everything; `frames` receives what went on the line, and `expected` frames
    // must go out (0: any number). A box other than the read's two questions (an error box, which
    // takes the answer meant for the next question) fails the turn, named by its text.
    bench::Turn readAll(QList<QByteArray>* frames, qsizetype expected) {
        static const QStringList questions{
            QStringLiteral("Reading all testcards may take a long time"),
            QStringLiteral("Save to file?")};
        prompter.clear();
        prompter.answer(PromptAnswer::Ok);     // the first question
        prompter.answer(PromptAnswer::Cancel); // the second
        ctx.state.TestcardBuffers[1].clear();
        QList<QByteArray> sent;
        auto c = QObject::connect(&ctx.link, &ScalerLink::sent,
                                  [&sent](const QByteArray& b) { sent.append(b); });
        qApp->installEventFilter(&dialogs);
        bench::Turn t = bench::timedTurn([&] {
            // The operator's click on "Read".
            QMetaObject::invokeMethod(win->control(controlObjectName("img_topoption", 1)),
                                      "clicked");
            return QString();
        });
        QObject::disconnect(c);
        qApp->removeEventFilter(&dialogs);
        win->tmr_readvariablesettings()->stop();
        const auto box =
            std::find_if(prompter.asked().begin(), prompter.asked().end(),
                         [](const PromptRequest& r) { return !questions.contains(r.text); });
        if (box != prompter.asked().end())
            t.failure = QStringLiteral("unexpected box \"%1\"").arg(box->text);
        else if (!prompter.unexpected().isEmpty())
            t.failure = QStringLiteral("unexpected box \"%1\"").arg(prompter.unexpected().first());
        else if (!prompter.allAnswered())
            t.failure = QStringLiteral("the read ended before its last question");
        else if (!ctx.state.ScalerOnline)
            t.failure = QStringLiteral("the scaler went off line");
        else if (ctx.state.TestcardBuffers[1].size() <= 2)
            t.failure = QStringLiteral("the second card was not read");
        else if (expected > 0 && sent.size() != expected)
            t.failure = QStringLiteral("%1 frames sent of %2").arg(sent.size()).arg(expected);
        if (frames)
            *frames = sent;
        return t;
    }
};

// The bare client's run of the frames: parameter frames wait for their answer, block reads for
// their 41 bytes.
bench::Turn bareTurn(bench::BareClient& bare, const QList<QByteArray>& frames) {
    return bench::timedTurn([&] {
        for (const QByteArray& f : frames) {
            const bool ok = f.startsWith('F') ? bare.exchangeLine(f) : bare.exchangeCount(f, 41);
            if (!ok)
                return QStringLiteral("no answer to %1").arg(QString::fromLatin1(f.toHex()));
        }
        return QString();
    });
}

} // namespace

int main(int argc, char** argv) {
    // A round reads every parameter, more than a second on the wire: the figure needs 5 rounds.
    // A card is at least 12 blocks and at most what the scaler holds with its end block.
    const bench::Options opts(
        argc, argv, kUsage,
        {bench::Option::number("rounds", 7, bench::kLongRounds, bench::kMostRounds, "rounds"),
         bench::Option::number("blocks", 200, 12, q5sim::BlockFrames::CardBlocks - 1, "blocks"),
         bench::Sabotage::option(true)});
    const bench::Sabotage sabotage(opts.text("drop-answer"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config; // the item dialog remembers its choices here
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // No system-wide store fills in what the run's own lacks.
    qputenv("XDG_CONFIG_DIRS",
            QDir(config.path()).filePath(QStringLiteral("system")).toLocal8Bit());
    QApplication app(argc, argv);
    const int rounds = opts.number("rounds");
    const int blocks = opts.number("blocks");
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
        const QString title =
            QStringLiteral("whole Read of everything over the pty at %1 baud (all "
                           "parameters, 2 presets, 3 resolutions, 2 cards of %2 "
                           "blocks)")
                .arg(baud)
                .arg(blocks + 1);
        QString failure = panel.open();
        // The scaler's table goes in as the panel programs one.
        if (failure.isEmpty()) {
            panel.ctx.state.ResolutionArray = {
                ResolutionRecord{}, timingEntry("Studio 1", "R", 47712.0, 1664, 798, 1280, 768),
                timingEntry("Wall 2", "R", 31469.0, 800, 525, 640, 480),
                timingEntry("Gallery 3", "R", 67500.0, 2200, 1125, 1920, 1080)};
            Resolution_Program(panel.ctx, nullptr);
            panel.ctx.link.CloseLink();
            failure = panel.open();
        }
        // The warm-up read records the exchanges.
        QList<QByteArray> sent;
        if (failure.isEmpty()) {
            sabotage.beforeWarmUp(st);
            failure = panel.readAll(&sent, 0).failure;
            panel.ctx.link.CloseLink();
        }
        if (!failure.isEmpty()) {
            bench::printUnmeasured(title, 1.02,
                                   QStringLiteral("the warm-up failed: panel: ") + failure);
            st.run([&] { delete frames; });
            return 0;
        }

        bench::Figure figure(QStringLiteral("%1, %2 exchanges").arg(title).arg(sent.size()), 1.02);
        bench::BareClient bare;
        for (int r = 0; r < rounds; ++r) {
            bench::Turn p, b;
            bench::takeTurns(
                r,
                [&] {
                    sabotage.beforeTurn(st, "panel", r);
                    const QString opened = panel.open();
                    p = opened.isEmpty() ? panel.readAll(nullptr, sent.size())
                                         : bench::Turn::failed(opened);
                    panel.ctx.link.CloseLink();
                },
                [&] {
                    sabotage.beforeTurn(st, "bare", r);
                    b = bare.openTty(path) ? bareTurn(bare, sent)
                                           : bench::Turn::failed(QStringLiteral("cannot open"));
                    bare.close();
                });
            figure.add(r, p, b);
        }
        figure.print(double(bench::wireBytes(sent, 41)) * bench::byteNs(baud));
    }
    st.run([&] { delete frames; });
    return 0;
}
