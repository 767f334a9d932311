// Setup-file benchmark: saving and loading a whole setup with fifteen full test cards (8450
// segments of 32 bytes each, about 4 MB of card data in a 16 MB file) through User_SaveALL and
// User_LoadALL, beside a bare baseline that writes the same number of bytes through QSaveFile and
// reads them back with QFile in the same run. Median of several interleaved rounds.
// Target: save and load each well under a second (< 250 ms).
#include "bench_support.h"

#include "app_context.h"
#include "prompter.h"
#include "setup_files.h"
#include "terminator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using bench::median;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());

    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx(prompter, terminator);
    ctx.state.ProgramFolder = dir.path() + QLatin1Char('/');
    SetupFiles files(ctx, [](int offered, const QString&, int& chosen) { chosen = offered; });
    for (int k = 0; k < TestcardCount; ++k) {
        TestcardSegments card;
        card.reserve(8450);
        for (int s = 0; s < 8450; ++s)
            card.append(QByteArray(32, char('A' + (s + k) % 26)));
        ctx.state.TestcardBuffers[size_t(k)] = card;
    }
    const QString setup = dir.filePath(QStringLiteral("bench.q5s"));
    const QString bare = dir.filePath(QStringLiteral("bare.bin"));

    const int rounds = 7;
    std::vector<double> save, load, bareSave, bareLoad;
    qint64 size = 0;
    bool bareShort = false;
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        prompter.answerSaveFile(setup);
        int items = 15;
        t.start();
        const bool saved = files.User_SaveALL(items);
        save.push_back(double(t.nsecsElapsed()) / 1e6);
        size = QFile(setup).size();

        t.start();
        {
            QSaveFile f(bare);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(size, '\x55'));
            f.commit();
        }
        bareSave.push_back(double(t.nsecsElapsed()) / 1e6);

        items = 15;
        t.start();
        const bool loaded = files.User_LoadALL(nullptr, setup, items);
        load.push_back(double(t.nsecsElapsed()) / 1e6);

        t.start();
        {
            QFile f(bare);
            f.open(QIODevice::ReadOnly);
            bareShort = f.readAll().size() != size;
        }
        bareLoad.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!saved || !loaded || bareShort) {
            std::printf("round %d: save %s, load %s, bare read %s\ntarget: save and load each < "
                        "250 ms: VOID\n",
                        r + 1, saved ? "done" : "failed", loaded ? "done" : "failed",
                        bareShort ? "short" : "whole");
            return 0;
        }
    }
    const double s = median(save), l = median(load), bs = median(bareSave), bl = median(bareLoad);
    std::printf("setup file: %lld bytes, 15 test cards of 8450 segments (median of %d rounds)\n",
                static_cast<long long>(size), rounds);
    std::printf("  save %.1f ms (bare write %.1f ms, ratio %.2f)\n", s, bs, s / bs);
    std::printf("  load %.1f ms (bare read  %.1f ms, ratio %.2f)\n", l, bl, l / bl);
    const bool met = s < 250 && l < 250;
    std::printf("target: save and load each < 250 ms: %s\n", met ? "met" : "MISSED");
    return 0;
}
