// Setup-file benchmark: saving and loading a whole setup with fifteen whole test cards (8449
// segments of 32 bytes each) through User_SaveALL and User_LoadALL, beside a bare baseline doing
// the same file work with plain Qt: the same bytes written through QSaveFile (a save-and-rename,
// as the panel saves) and read back whole with QFile, without the setup file's writer and reader.
// The two take turns round by round, the order swapping every round; each figure gives both
// sides' median and interquartile range and those of the paired ratios. A round in which either
// side failed (a save or load reporting failure, a box, a file or table that does not hold what
// was saved) is void (see bench_support.h). Target: the panel's save and load each under 250 ms
// (median). Benchmarks are not tests: it exits 0 (2 on a wrong command line).
#include "bench_support.h"

#include "app_context.h"
#include "prompter.h"
#include "setup_files.h"
#include "terminator.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

const char* const kUsage = "bench_setup_file [--rounds N]";
constexpr int kAllItems = 15; // settings, presets, resolution table and test cards
constexpr double kTargetMs = 250;
constexpr int kSegments = 8449; // of a whole card

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv) {
    // A save or a load takes under a second: each figure needs 15 rounds.
    const bench::Options opts(
        argc, argv, kUsage,
        {bench::Option::number("rounds", 15, bench::kShortRounds, bench::kMostRounds, "rounds")});
    const int rounds = opts.number("rounds");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    // No system-wide store fills in what the run's own lacks.
    qputenv("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("system-config")).toLocal8Bit());

    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx(prompter, terminator);
    ctx.state.ProgramFolder = dir.path() + QLatin1Char('/');
    SetupFiles files(ctx, [](int offered, const QString&, int& chosen) { chosen = offered; });
    // Whole cards as a read from the scaler gives them: segments 0..8448 and the empty one after
    // them.
    for (int k = 0; k < TestcardCount; ++k) {
        TestcardSegments card;
        card.reserve(kSegments + 1);
        for (int s = 0; s < kSegments; ++s)
            card.append(QByteArray(32, char('A' + (s + k) % 26)));
        card.append(QByteArray());
        ctx.state.TestcardBuffers[size_t(k)] = card;
    }
    const auto cards = ctx.state.TestcardBuffers;
    const QString setup = dir.filePath(QStringLiteral("bench.q5s"));
    const QString bare = dir.filePath(QStringLiteral("bare.q5s"));

    // The panel's turns; a box or a file or table not holding what was saved makes a turn fail.
    const auto boxes = [&prompter]() -> QString {
        if (!prompter.unexpected().isEmpty())
            return QStringLiteral("box \"%1\"").arg(prompter.unexpected().first());
        return QString();
    };
    QByteArray saved; // the bytes of the panel's first save: what every save must write
    const auto panelSave = [&] {
        prompter.clear();
        prompter.answerSaveFile(setup);
        bench::Turn t = bench::timedTurn([&] {
            int items = kAllItems;
            return files.User_SaveALL(items) ? boxes() : QStringLiteral("the save failed");
        });
        if (t.ok() && fileBytes(setup) != saved)
            t = bench::Turn::failed(QStringLiteral("the file is not what was saved before"));
        return t;
    };
    const auto panelLoad = [&] {
        prompter.clear();
        for (auto& card : ctx.state.TestcardBuffers)
            card.clear();
        bench::Turn t = bench::timedTurn([&] {
            int items = kAllItems;
            return files.User_LoadALL(nullptr, setup, items) ? boxes()
                                                             : QStringLiteral("the load failed");
        });
        if (t.ok() && ctx.state.TestcardBuffers != cards)
            t = bench::Turn::failed(QStringLiteral("the test cards loaded are not those saved"));
        return t;
    };
    // The bare baseline's turns: the same bytes, written and read with plain Qt.
    const auto bareSave = [&] {
        bench::Turn t = bench::timedTurn([&] {
            QSaveFile f(bare);
            const bool ok =
                f.open(QIODevice::WriteOnly) && f.write(saved) == saved.size() && f.commit();
            return ok ? QString() : QStringLiteral("the write failed: ") + f.errorString();
        });
        if (t.ok() && fileBytes(bare) != saved)
            t = bench::Turn::failed(QStringLiteral("the file is not what was written"));
        return t;
    };
    const auto bareLoad = [&] {
        QByteArray read;
        bench::Turn t = bench::timedTurn([&] {
            QFile f(bare);
            if (!f.open(QIODevice::ReadOnly))
                return QStringLiteral("the read failed: ") + f.errorString();
            read = f.readAll();
            return QString();
        });
        if (t.ok() && read != saved)
            t = bench::Turn::failed(QStringLiteral("the bytes read are not those written"));
        return t;
    };

    // A save and a load of each first, not counted; the first save gives the bytes.
    {
        prompter.answerSaveFile(setup);
        int items = kAllItems;
        if (!files.User_SaveALL(items) || !boxes().isEmpty()) {
            const QString why = QStringLiteral("the warm-up failed: panel: the first save failed") +
                                (boxes().isEmpty() ? QString() : QStringLiteral(": ") + boxes());
            for (const char* what : {"save (User_SaveALL)", "load (User_LoadALL)"}) {
                bench::Figure figure(QLatin1String(what), 0);
                figure.voidBeforeRounds(why);
                figure.print();
                figure.timeVerdict("target", kTargetMs);
            }
            return 0;
        }
        saved = fileBytes(setup);
    }
    panelLoad();
    bareSave();
    bareLoad();

    bench::Figure save(QStringLiteral("save (User_SaveALL), %1 bytes").arg(saved.size()), 0);
    save.setSides("panel", "bare write");
    bench::Figure load(QStringLiteral("load (User_LoadALL), %1 bytes").arg(saved.size()), 0);
    load.setSides("panel", "bare read");
    for (int r = 0; r < rounds; ++r) {
        bench::Turn ps, bs, pl, bl;
        bench::takeTurns(
            r, [&] { ps = panelSave(); }, [&] { bs = bareSave(); });
        bench::takeTurns(
            r, [&] { pl = panelLoad(); }, [&] { bl = bareLoad(); });
        save.add(r, ps, bs);
        load.add(r, pl, bl);
    }
    std::printf("setup file with all items and 15 test cards of %d segments, %d rounds:\n",
                kSegments, rounds);
    save.print();
    save.timeVerdict("target", kTargetMs);
    load.print();
    load.timeVerdict("target", kTargetMs);
    return 0;
}
