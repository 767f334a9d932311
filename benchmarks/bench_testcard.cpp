// Test-card benchmarks. Each figure is measured side by side in one run and printed with its
// target and whether it was met; the program always exits 0 (benchmarks are not tests).
//  1. Conversion of a 720 x 576 and a 1920 x 1080 picture into 4:2:2 pairs, in this process,
//     beside libswscale converting the same picture from RGB24 to UYVY422 (single thread,
//     conversion only; built in when libswscale-dev is installed). Target: ours no slower.
//  2. Programming a full test card (8448 blocks, from a 68 x 1800 picture) over the simulator's
//     pseudo-terminal paced at 57600 baud, beside a bare client sending the same block frames to
//     the same simulator. Target: the panel within 2 % of the bare client.
//  3. Reading that card back (Image_ReadTestcard) the same way, beside a bare client reading the
//     same blocks. Target: within 2 %.
// Transfers: both as a fraction of the wire time, rounds taking turns, median and spread.
// Usage: bench_testcard [--skip-transfer] [--rounds N] [--lines H]
//   --lines H programs a 68 x H picture instead of the full card (shorter runs).
#include "bench_support.h"

#include "app_context.h"
#include "frm_progress.h"
#include "sim_block_frames.h"
#include "testcard_module.h"
#include "testcard_picture.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#ifdef Q5_HAVE_SWSCALE
extern "C" {
#include <libswscale/swscale.h>
}
#endif

namespace {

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
    std::vector<double> ours, theirs;
#ifdef Q5_HAVE_SWSCALE
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_RGB24, w, h, AV_PIX_FMT_UYVY422, SWS_POINT,
                                     nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(size_t(w) * h * 2);
#endif
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        t.start();
        TestcardPicture::convertImage(img, w, h, pairs);
        ours.push_back(double(t.nsecsElapsed()));
#ifdef Q5_HAVE_SWSCALE
        const uint8_t* src[1] = {img.constBits()};
        const int srcStride[1] = {int(img.bytesPerLine())};
        uint8_t* dst[1] = {out.data()};
        const int dstStride[1] = {w * 2};
        t.start();
        sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
        theirs.push_back(double(t.nsecsElapsed()));
#endif
    }
    const bench::Figures o = bench::figures(ours);
    std::printf("conversion %d x %d, %d rounds: ours %.2f ms (%.2f-%.2f)", w, h, rounds,
                o.median / 1e6, o.low / 1e6, o.high / 1e6);
#ifdef Q5_HAVE_SWSCALE
    sws_freeContext(sws);
    const bench::Figures s = bench::figures(theirs);
    const bench::Figures r = bench::figures(bench::pairedRatios(ours, theirs));
    std::printf(", libswscale RGB24 -> UYVY422 %.2f ms (%.2f-%.2f); ours / libswscale median "
                "%.3f (%.3f-%.3f)\n",
                s.median / 1e6, s.low / 1e6, s.high / 1e6, r.median, r.low, r.high);
    bench::verdict("conversion", "ours / libswscale <= 1.0", r.median <= 1.0);
#else
    std::printf("\n  libswscale not built in (install libswscale-dev and rebuild; scripts/bench "
                "does): no comparison\n");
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
    bool open() {
        if (!ctx.link.OpenLink(0)) {
            std::fprintf(stderr, "cannot open the link: %s\n", qPrintable(ctx.link.lastError()));
            return false;
        }
        progress.Load();
        return true;
    }
    double program(const QString& file) {
        sent.clear();
        if (!module.Image_GetBitmapProp(file))
            return 0;
        module.TestcardNumber = 0;
        module.ImageTitle = QStringLiteral("FULL CARD");
        QString name = file;
        QElapsedTimer t;
        t.start();
        module.Image_ConvertandCompress(name, &progress);
        return double(t.nsecsElapsed());
    }
    double readBack(TestcardSegments& segments) {
        sent.clear();
        segments.clear();
        QElapsedTimer t;
        t.start();
        if (!module.Image_ReadTestcard(segments, 0, 0, &progress))
            std::fprintf(stderr, "the panel's read-back failed\n");
        return double(t.nsecsElapsed());
    }
};

double bareRun(bench::BareClient& bare, const QList<QByteArray>& frames, qsizetype answerBytes,
               qsizetype* received) {
    QElapsedTimer t;
    t.start();
    qsizetype got = 0;
    for (const QByteArray& f : frames) {
        if (!bare.exchangeCount(f, answerBytes))
            std::fprintf(stderr, "bare client: no answer\n");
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

void printTransfer(const char* what, qsizetype frames, const std::vector<double>& panel,
                   const std::vector<double>& bare, double wireNs) {
    const bench::Figures p = bench::figures(panel);
    const bench::Figures b = bench::figures(bare);
    const bench::Figures r = bench::figures(bench::pairedRatios(panel, bare));
    std::printf("%s, %lld frames:\n  panel %.2f s (%.2f-%.2f), %.1f %% of the wire's rate; bare "
                "client %.2f s (%.2f-%.2f), %.1f %% of the wire's rate; wire time %.2f s\n"
                "  panel / bare client: median %.4f (rounds %.4f-%.4f)\n",
                what, (long long)frames, p.median / 1e9, p.low / 1e9, p.high / 1e9,
                100.0 * wireNs / p.median, b.median / 1e9, b.low / 1e9, b.high / 1e9,
                100.0 * wireNs / b.median, wireNs / 1e9, r.median, r.low, r.high);
    bench::verdict("panel within 2 % of the bare client", "median ratio <= 1.02", r.median <= 1.02);
}

void benchTransfers(int rounds, int lines) {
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
    std::vector<double> panelProgram, bareProgram, panelRead, bareRead;
    QList<QByteArray> writes, reads;
    qsizetype ackBytes = 0, answerBytes = 0;
    bench::BareClient bare;
    for (int r = 0; r < rounds; ++r) {
        auto panelTurn = [&] {
            if (!panel.open())
                return false;
            panelProgram.push_back(panel.program(file));
            writes = panel.sent;
            TestcardSegments segments;
            panelRead.push_back(panel.readBack(segments));
            // The read's frames, without the card-count probe.
            reads = panel.sent.mid(1);
            panel.ctx.link.CloseLink();
            return true;
        };
        auto bareTurn = [&] {
            if (writes.isEmpty() || !bare.openTty(pty))
                return false;
            bareProgram.push_back(bareRun(bare, writes, 4, &ackBytes));
            bareRead.push_back(bareRun(bare, reads, 41, &answerBytes));
            bare.close();
            return true;
        };
        // The panel goes first in the first round: it makes the frames the bare client sends.
        const bool ok = r % 2 ? (bareTurn() && panelTurn()) : (panelTurn() && bareTurn());
        if (!ok) {
            std::fprintf(stderr, "round %d failed\n", r);
            break;
        }
    }
    st.run([&] { delete blocks; });
    if (panelProgram.empty() || bareProgram.empty())
        return;
    std::printf("test-card transfers over the simulator's pseudo-terminal at %d baud, %d rounds "
                "(median, lowest-highest):\n",
                baud, int(bareProgram.size()));
    printTransfer("program a card (Image_ConvertandCompress, conversion included)", writes.size(),
                  panelProgram, bareProgram,
                  double(bytesOf(writes) + ackBytes) * bench::byteNs(baud));
    printTransfer("read the card back (Image_ReadTestcard)", reads.size(), panelRead, bareRead,
                  double(bytesOf(reads) + answerBytes) * bench::byteNs(baud));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString& name, int fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? std::max(1, args[at + 1].toInt()) : fallback;
    };
    benchConversion(720, 576, 21);
    benchConversion(1920, 1080, 11);
    if (args.contains(QStringLiteral("--skip-transfer")))
        return 0;
    benchTransfers(option(QStringLiteral("--rounds"), 3), option(QStringLiteral("--lines"), 1800));
    return 0;
}
