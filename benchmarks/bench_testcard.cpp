// Test-card benchmarks. Each figure is measured side by side in one run, the two sides taking
// turns (the order swapping every round), and printed with its target and verdict; a round in
// which either side failed is void (see bench_support.h). The program exits 0 (benchmarks are
// not tests).
//  1. Conversion of a 720 x 576 and a 1920 x 1080 picture into 4:2:2 pairs, in this process,
//     beside libswscale converting the same picture from RGB24 to UYVY422 (single thread,
//     conversion only; built in when libswscale-dev is installed). Targets: ours no slower, and
//     the stretch target of at most 0.6 times libswscale's time.
//  2. Programming a full test card (8448 blocks, from a 68 x 1800 picture) over the simulator's
//     pseudo-terminal paced at 57600 baud, beside a bare client sending the same block frames to
//     the same simulator. Target: the panel within 2 % of the bare client.
//  3. Reading that card back (Image_ReadTestcard) the same way, beside a bare client reading the
//     same blocks. Target: within 2 %.
// Transfers are also printed as a fraction of the wire time.
#include "bench_support.h"

#include "app_context.h"
#include "block_frames.h"
#include "frm_progress.h"
#include "sim_block_frames.h"
#include "testcard_module.h"
#include "testcard_picture.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#ifdef Q5_HAVE_SWSCALE
extern "C" {
#include <libswscale/swscale.h>
}
#endif

namespace {

const char* const kUsage = "bench_testcard [--skip-transfer] [--rounds N] [--lines H] "
                           "[--conversion-rounds N] [--drop-answer panel|bare]";
// The picture programmed is 68 x H: from kLeastLines lines a card's program and read each take
// over a second on the wire, so that 5 rounds give their figures; 1800 lines fill the card.
constexpr int kLeastLines = 28;
constexpr int kMostLines = 1800;

QImage picture(int w, int h, bool allNoise) {
    QImage img(w, h, QImage::Format_RGB888);
    quint32 seed = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!allNoise && y < h / 2) {
                const int bar = x * 8 / w;
                img.setPixel(x, y, qRgb(bar & 4 ? 255 : 0, bar & 2 ? 255 : 0, bar & 1 ? 255 : 0));
            } else {
                seed = seed * 1664525u + 1013904223u;
                img.setPixel(x, y, qRgb(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF));
            }
        }
    return img;
}

void benchConversion(int w, int h, int rounds) {
    const QImage img = picture(w, h, false);
    PairArray pairs;
    QElapsedTimer t;
    auto ours = [&] {
        t.start();
        TestcardPicture::convertImage(img, w, h, pairs);
        return bench::Turn{double(t.nsecsElapsed()), QString()};
    };
#ifdef Q5_HAVE_SWSCALE
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_RGB24, w, h, AV_PIX_FMT_UYVY422, SWS_POINT,
                                     nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(size_t(w) * h * 2);
    auto theirs = [&] {
        const uint8_t* src[1] = {img.constBits()};
        const int srcStride[1] = {int(img.bytesPerLine())};
        uint8_t* dst[1] = {out.data()};
        const int dstStride[1] = {w * 2};
        t.start();
        const int lines = sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
        const double ns = double(t.nsecsElapsed());
        return lines == h
                   ? bench::Turn{ns, QString()}
                   : bench::Turn::failed(
                         QStringLiteral("libswscale converted %1 lines of %2").arg(lines).arg(h));
    };
    bench::Figure figure(QStringLiteral("conversion %1 x %2, RGB24 -> UYVY422").arg(w).arg(h), 1.0);
    figure.setSides("ours", "libswscale");
    ours(); // warm-up
    theirs();
    for (int r = 0; r < rounds; ++r) {
        bench::Turn a, b;
        bench::takeTurns(
            r, [&] { a = ours(); }, [&] { b = theirs(); });
        figure.add(r, a, b);
    }
    sws_freeContext(sws);
    figure.print();
    figure.verdict("stretch target", 0.6);
#else
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r)
        times.push_back(ours().ns);
    const bench::Spread o = bench::spread(times);
    std::printf("conversion %d x %d, %d rounds: ours %.2f ms (IQR %.2f-%.2f)\n"
                "  libswscale not built in (install libswscale-dev and rebuild; scripts/bench "
                "does): no comparison\n",
                w, h, rounds, o.median / 1e6, o.q1 / 1e6, o.q3 / 1e6);
#endif
}

// The panel's side: a link to the simulator's pseudo-terminal and the test-card module.
struct Panel {
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    TestcardModule module{ctx};
    frm_progress progress{ctx.state};
    QList<QByteArray> sent;

    explicit Panel(const QString& pty) {
        prompter.setDefaultAnswer(PromptAnswer::No); // no ".tc" copy
        ctx.state.CurrentLink.CommsType = 1;
        ctx.state.CurrentLink.CommsSerPort = pty;
        ctx.state.CurrentLink.CommsSerParam = QStringLiteral("57600,n,8,1");
        QObject::connect(&ctx.link, &ScalerLink::sent, [this](const QByteArray& b) { sent << b; });
    }
    QString open() {
        if (!ctx.link.OpenLink(0))
            return QStringLiteral("cannot open the link: ") + ctx.link.lastError();
        progress.Load();
        return {};
    }
    // Programs the card from `file`; `expected` frames must go out (0: any number).
    bench::Turn program(const QString& file, qsizetype expected) {
        sent.clear();
        if (!module.Image_GetBitmapProp(file))
            return bench::Turn::failed(QStringLiteral("the picture was refused"));
        module.TestcardNumber = 0;
        module.ImageTitle = QStringLiteral("FULL CARD");
        QString name = file;
        bench::Turn t = bench::timedTurn([&] {
            module.Image_ConvertandCompress(name, &progress);
            return QString();
        });
        if (module.TestcardCommsFault || ctx.state.ImageAbort)
            t.failure = QStringLiteral("\"%1\"").arg(progress.lbl_imgstate()->text());
        else if (expected > 0 && sent.size() != expected)
            t.failure = QStringLiteral("%1 frames sent of %2").arg(sent.size()).arg(expected);
        return t;
    }
    // Reads the card back into `segments`, which must come out as `expected` (the first complete
    // read) when that is given. The read stops on the card's end mark and rebuilds the stream
    // around it, so the segments it gives need not number the blocks it asked for.
    bench::Turn readBack(TestcardSegments& segments, const TestcardSegments& expected) {
        sent.clear();
        segments.clear();
        bool ok = false;
        bench::Turn t = bench::timedTurn([&] {
            ok = module.Image_ReadTestcard(segments, 0, &progress);
            return QString();
        });
        // The segments read and the empty one after them.
        if (!ok)
            t.failure = QStringLiteral("the read-back reported failure");
        else if (!expected.isEmpty() && segments != expected)
            t.failure = QStringLiteral("%1 segments read, not the first read's %2%3")
                            .arg(segments.size() - 1)
                            .arg(expected.size() - 1)
                            .arg(segments.size() == expected.size()
                                     ? QStringLiteral(" (their bytes differ)")
                                     : QString());
        return t;
    }
};

// The bare client's run of `frames`, each answered by `answer` (or by `answerBytes` bytes when
// `answer` is empty).
bench::Turn bareRun(bench::BareClient& bare, const QList<QByteArray>& frames,
                    const QByteArray& answer, qsizetype answerBytes) {
    if (frames.isEmpty())
        return bench::Turn::failed(QStringLiteral("no complete panel turn to copy yet"));
    return bench::timedTurn([&] {
        for (qsizetype i = 0; i < frames.size(); ++i) {
            if (!bare.exchangeCount(frames[i], answerBytes))
                return QStringLiteral("no answer to frame %1").arg(i);
            if (!answer.isEmpty() && bare.received() != answer)
                return QStringLiteral("frame %1 answered %2")
                    .arg(i)
                    .arg(QString::fromLatin1(bare.received().toHex(' ')));
        }
        return QString();
    });
}

void benchTransfers(int rounds, int lines, const bench::Sabotage& sabotage) {
    const int baud = 57600;
    QTemporaryDir dir;
    bench::SimThread st;
    QString pty;
    q5sim::BlockFrames* blocks = nullptr;
    st.run([&] {
        blocks = new q5sim::BlockFrames(*st.sim);
        st.sim->setBaud(baud);
        st.sim->openPty();
        pty = st.sim->ptyPath();
    });
    // 68 x 1800 pixels of noise: a stream of exactly 270336 bytes, the whole card.
    const QString file = dir.filePath(QStringLiteral("card.bmp"));
    picture(68, lines, true).save(file);

    Panel panel(pty);
    bench::Figure programFigure(
        QStringLiteral("program a card (Image_ConvertandCompress, conversion included), pty %1 "
                       "baud")
            .arg(baud),
        1.02);
    bench::Figure readFigure(
        QStringLiteral("read the card back (Image_ReadTestcard), pty %1 baud").arg(baud), 1.02);
    // The frames of the first complete panel turn, which the bare client sends.
    QList<QByteArray> writes, reads;
    // The card as the first complete read gave it, which every later read must give again.
    TestcardSegments firstRead;
    bench::BareClient bare;
    for (int r = 0; r < rounds; ++r) {
        bench::Turn pp, pr, bp, br;
        auto panelTurn = [&] {
            sabotage.beforeTurn(st, "panel", r);
            if (const QString f = panel.open(); !f.isEmpty()) {
                pp = pr = bench::Turn::failed(f);
                return;
            }
            pp = panel.program(file, writes.size());
            const QList<QByteArray> programmed = panel.sent;
            TestcardSegments card;
            pr = panel.readBack(card, firstRead);
            // The read's frames, without the card-count probe.
            if (writes.isEmpty() && pp.ok() && pr.ok()) {
                writes = programmed;
                reads = panel.sent.mid(1);
                firstRead = card;
            }
            panel.ctx.link.CloseLink();
        };
        auto bareTurn = [&] {
            sabotage.beforeTurn(st, "bare", r);
            if (!bare.openTty(pty)) {
                bp = br = bench::Turn::failed(QStringLiteral("cannot open"));
                return;
            }
            bp = bareRun(bare, writes, SFrame::AckFrame(), 4);
            br = bareRun(bare, reads, QByteArray(), 41);
            bare.close();
        };
        // The panel goes first in the first round: it makes the frames the bare client sends.
        bench::takeTurns(r, panelTurn, bareTurn);
        programFigure.add(r, pp, bp);
        readFigure.add(r, pr, br);
    }
    st.run([&] { delete blocks; });
    std::printf("test-card transfers over the simulator's pseudo-terminal, %lld and %lld frames:\n",
                (long long)writes.size(), (long long)reads.size());
    programFigure.print(double(bench::wireBytes(writes, 4)) * bench::byteNs(baud));
    readFigure.print(double(bench::wireBytes(reads, 41)) * bench::byteNs(baud));
}

} // namespace

int main(int argc, char** argv) {
    // A conversion takes well under a second: its figures need 15 rounds.
    const bench::Options opts(
        argc, argv, kUsage,
        {bench::Option::flag("skip-transfer"),
         bench::Option::number("rounds", 5, bench::kLongRounds, bench::kMostRounds, "rounds"),
         bench::Option::number("lines", kMostLines, kLeastLines, kMostLines, "lines"),
         bench::Option::number("conversion-rounds", 31, bench::kShortRounds, bench::kMostRounds,
                               "rounds"),
         bench::Sabotage::option()});
    const bench::Sabotage sabotage(opts.text("drop-answer"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchConversion(720, 576, opts.number("conversion-rounds"));
    benchConversion(1920, 1080, opts.number("conversion-rounds"));
    if (opts.flag("skip-transfer"))
        return 0;
    benchTransfers(opts.number("rounds"), opts.number("lines"), sabotage);
    return 0;
}
