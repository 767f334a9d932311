// Test-card benchmarks.
//  1. Conversion of a 720 x 576 and a 1920 x 1080 picture into 4:2:2 pairs, time per picture,
//     beside ffmpeg's rgb24 -> uyvy422 conversion of the same raw picture (one process run
//     converting the picture `repeats` times): the ratio is ours / ffmpeg's per picture.
//  2. Programming a full test card (8448 blocks) into the simulator pacing at 57600 baud: achieved
//     time against the wire time of every block write and its acknowledgement.
// Usage: bench_testcard [--skip-transfer]
#include "app_context.h"
#include "frm_progress.h"
#include "scaler_sim.h"
#include "sim_block_frames.h"
#include "testcard_module.h"
#include "testcard_picture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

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

void benchConversion(int w, int h, const QString& ffmpeg, QTemporaryDir& dir) {
    const QImage img = picture(w, h, false);
    // The fastest of several runs: the machine may be busy with other work.
    const int runs = 20;
    PairArray pairs;
    double ours = 1e300, marking = 1e300;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        TestcardPicture::convertImage(img, w, h, pairs);
        ours = std::min(ours, double(t.nsecsElapsed()) / 1e6);
        PairArray copy = pairs;
        t.start();
        TestcardPicture::markRuns(copy, w, h);
        marking = std::min(marking, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("conversion %dx%d (fastest of %d): ours %.2f ms/picture (run marking %.2f ms more)",
                w, h, runs, ours, marking);
    if (ffmpeg.isEmpty()) {
        std::printf(", ffmpeg not installed\n");
        return;
    }
    QByteArray raw;
    for (int y = 0; y < h; ++y)
        raw.append(reinterpret_cast<const char*>(img.constScanLine(y)), w * 3);
    const int repeats = 50;
    QFile f(dir.filePath(QStringLiteral("in.rgb")));
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < repeats; ++i)
        f.write(raw);
    f.close();
    auto runFfmpeg = [&](const QString& input, int frames) {
        QProcess p;
        QElapsedTimer pt;
        pt.start();
        p.start(ffmpeg, {"-v",
                         "error",
                         "-y",
                         "-threads",
                         "1",
                         "-f",
                         "rawvideo",
                         "-pix_fmt",
                         "rgb24",
                         "-s",
                         QStringLiteral("%1x%2").arg(w).arg(h),
                         "-i",
                         input,
                         "-frames:v",
                         QString::number(frames),
                         "-pix_fmt",
                         "uyvy422",
                         "-f",
                         "rawvideo",
                         dir.filePath(QStringLiteral("out.uyvy"))});
        p.waitForFinished(120000);
        return double(pt.nsecsElapsed()) / 1e6;
    };
    double one = 1e300, many = 1e300;
    for (int i = 0; i < 3; ++i) {
        one = std::min(one, runFfmpeg(f.fileName(), 1));
        many = std::min(many, runFfmpeg(f.fileName(), repeats));
    }
    const double perPicture = (many - one) / (repeats - 1);
    std::printf(", ffmpeg %.2f ms/picture (fastest of 3 process runs: %d pictures %.1f ms, one "
                "picture %.1f ms), ratio ours/ffmpeg %.2f\n",
                perPicture, repeats, many, one, ours / perPicture);
}

int benchTransfer(QTemporaryDir& dir, int baud) {
    ScriptedPrompter prompter;
    prompter.setDefaultAnswer(PromptAnswer::No); // no ".tc" copy
    RecordingTerminator terminator;
    AppContext ctx(prompter, terminator);
    q5sim::ScalerSim sim;
    q5sim::BlockFrames blocks(sim);
    sim.setBaud(baud);
    if (!sim.listenTcp(0))
        return 1;
    ctx.state.CurrentLink.CommsType = 0;
    ctx.state.CurrentLink.CommsEthAddress = QStringLiteral("127.0.0.1");
    ctx.state.CurrentLink.CommsEthPort = QString::number(sim.tcpPort());
    if (!ctx.link.OpenLink(0))
        return 1;
    // 68 x 1800 pixels of noise: a stream of exactly 270336 bytes, the whole card.
    const QString file = dir.filePath(QStringLiteral("full.bmp"));
    picture(68, 1800, true).save(file);
    TestcardModule m(ctx);
    frm_progress progress(ctx.state);
    progress.Load();
    if (!m.Image_GetBitmapProp(file))
        return 1;
    m.ImageTitle = QStringLiteral("FULL CARD");
    QString name = file;
    QElapsedTimer t;
    // Arrival times of the block writes at the simulator: the spread between blocks shows how much
    // of the total is the machine's scheduling rather than the program.
    std::vector<qint64> arrivals;
    arrivals.reserve(8448);
    QObject::connect(&sim, &q5sim::ScalerSim::commandReceived,
                     [&](const QByteArray&) { arrivals.push_back(t.nsecsElapsed()); });
    t.start();
    m.Image_ConvertandCompress(name, &progress);
    const double achieved = double(t.nsecsElapsed()) / 1e9;
    const int count = blocks.writesReceived();
    if (baud == 0) {
        std::printf("full card over loopback, unpaced: %d blocks in %.3f s, %.1f us per block "
                    "(conversion included)\n",
                    count, achieved, achieved * 1e6 / count);
        return 0;
    }
    const double byteTime = 10.0 / baud;
    const double wire = count * (41 + 4) * byteTime;
    std::printf("full card at %d baud: %d blocks (%d bytes stored), achieved %.2f s, wire time "
                "of frames and acknowledgements %.2f s, wire/achieved %.1f %%\n",
                baud, count, int(blocks.testcard(0).size()), achieved, wire,
                100.0 * wire / achieved);
    std::vector<double> gaps;
    for (size_t i = 1; i < arrivals.size(); ++i)
        gaps.push_back(double(arrivals[i] - arrivals[i - 1]) / 1e6);
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.empty()) {
        const double perBlockWire = 45 * byteTime * 1e3;
        std::printf("  block to block: median %.3f ms (%.1f %% of the %.3f ms wire time), 90th "
                    "percentile %.3f ms, slowest %.3f ms\n",
                    gaps[gaps.size() / 2], 100.0 * perBlockWire / gaps[gaps.size() / 2],
                    perBlockWire, gaps[gaps.size() * 9 / 10], gaps.back());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    benchConversion(720, 576, ffmpeg, dir);
    benchConversion(1920, 1080, ffmpeg, dir);
    if (app.arguments().contains(QStringLiteral("--skip-transfer")))
        return 0;
    if (benchTransfer(dir, 0) != 0)
        return 1;
    return benchTransfer(dir, 57600);
}
