// The preset file: the writer's exact text, the reader line by line (what it takes, what it skips
// and reports), and saving and loading through the dialogs.
#include "app_context.h"
#include "picture_file.h"
#include "preset_file.h"
#include "presets.h"
#include "prompter.h"
#include "terminator.h"
#include "test_records.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kHead =
    "OMBRA2 Preset definition file\r\nVersion 1.0\r\nFormat ADJUSTMENT,VALUE\r\n";

// Shared fixture for the dialog tests. The prompter and terminator are declared before ctx so they
// are already constructed when ctx takes them; dir is constructed after ctx but before the
// constructor body, which is where its path is first read.
struct Ctx {
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    QTemporaryDir dir;
    Ctx() {
        // The patient timings are set before any load or save runs, since each test builds a fresh
        // Ctx and calls the user functions only after this constructor returns.
        ctx.link.timings() = LinkTimings::patient();
        // ProgramFolder gets a trailing slash so that a file name appended to it lands inside the
        // temporary directory.
        ctx.state.ProgramFolder = dir.path() + QLatin1Char('/');
        ctx.errors.starterrorhandler(dir.filePath(QStringLiteral("error.log")), 2);
    }
    // Counts only the boxes titled "Application problem"; the comparison gives a bool that adds as
    // 0 or 1, so other prompts such as file dialogs or refusal boxes are never counted.
    int reports() const {
        int n = 0;
        for (const PromptRequest& r : prompter.asked())
            n += r.title == QStringLiteral("Application problem");
        return n;
    }
};

} // namespace

// Each private slot is one Qt Test case, run in declaration order; a slot with a _data partner
// runs once per row that the partner adds.
class TestPresetFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writerText();
    void fivePresetsRoundTrip();
    void reader_data();
    void reader();
    void repeatedHeaderReplacesThePreset();
    void notAPresetFile();
    void saveAddsSuffixAndLoadsBack();
    void saveFailureIsReported();
    void unreadableFileChangesNothing();
    void fileRefusedOrLoaded_data();
    void fileRefusedOrLoaded();
    void damagedLinesReportedOnceAndRestLoaded();
    void cancelledDialogs();
};

void TestPresetFiles::writerText() {
    // Value-initialising gives five empty presets, so only indices 0 and 3 carry entries.
    PresetArrayType p{};
    p[0] = preset({{241, 1}, {-5, -70000}});
    p[3] = preset({{185, 40}});
    // The expected text shows that the writer emits all five <NEWPRESETn> headers in index order,
    // empty presets included, with CR LF after every line; entries follow their header as
    // "type,value".
    QCOMPARE(presetFileBytes(p), kHead +
                                     "<NEWPRESET0>\r\n241,1\r\n-5,-70000\r\n<NEWPRESET1>\r\n"
                                     "<NEWPRESET2>\r\n<NEWPRESET3>\r\n185,40\r\n<NEWPRESET4>\r\n");
}

void TestPresetFiles::fivePresetsRoundTrip() {
    PresetArrayType p{};
    // These counts total 105 entries, and 101 is the most one preset takes (see the "entries
    // beyond the 101st" row). Count is rewritten on every pass as k + 1, so it ends equal to
    // counts[i].
    const int counts[5] = {3, 0, 101, 0, 1};
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < counts[i]; ++k) {
            PresetRecord& r = p[std::size_t(i)];
            r.DataType[std::size_t(k)] = int16_t(129 + k);
            r.Value[std::size_t(k)] = k * 1000 - 7;
            r.Count = int16_t(k + 1);
        }
    const QByteArray text = presetFileBytes(p);
    const QList<QByteArray> lines = text.split('\n');
    // 3 header lines, 5 preset headers, 105 entries, and the empty rest after the last CR LF.
    QCOMPARE(lines.size(), 3 + 5 + 105 + 1);
    QCOMPARE(text.count("<NEWPRESET"), 5);
    const PresetFileRead back = readPresetFile(text);
    QVERIFY(back.refusal.isEmpty());
    QVERIFY(back.problems.isEmpty());
    // Comparing the whole array also covers presets 1 and 3, which have no entries and must come
    // back empty.
    QVERIFY(back.presets == p);
}

void TestPresetFiles::reader_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("firstEntry"); // preset 0's first data type and value, if any
    QTest::addColumn<int>("problems");

    QTest::newRow("one entry in preset 0")
        << QByteArray("<NEWPRESET0>\r\n241,1\r\n<NEWPRESET1>\r\n<NEWPRESET2>\r\n<NEWPRESET3>\r\n"
                      "<NEWPRESET4>\r\n")
        << QList<int>{1, 0, 0, 0, 0} << QList<int>{241, 1} << 0;
    QTest::newRow("negative numbers load as written")
        << QByteArray("<NEWPRESET0>\r\n-5,-70000\r\n") << QList<int>{1, 0, 0, 0, 0}
        << QList<int>{-5, -70000} << 0;
    QTest::newRow("blanks, quotes, LF line ends and blank lines")
        << QByteArray("\n<NEWPRESET0>\n\n  130 , \"7\" \n<NEWPRESET2>\n140,2\n")
        << QList<int>{1, 0, 1, 0, 0} << QList<int>{130, 7} << 0;
    // "130" has no value field, so it is reported once and dropped; "131,5" then becomes preset
    // 0's first entry, giving a count of 2.
    QTest::newRow("a short line is skipped, the next lines keep their places")
        << QByteArray("<NEWPRESET0>\r\n130\r\n131,5\r\n132,6\r\n") << QList<int>{2, 0, 0, 0, 0}
        << QList<int>{131, 5} << 1;
    // Non-numeric fields read as 0 without a problem, so "abc,5" gives (0, 5) and "131,x" gives
    // (131, 0); all three lines count.
    QTest::newRow("text in place of a number reads as 0, the entry counts")
        << QByteArray("<NEWPRESET0>\r\nabc,5\r\n131,x\r\n131,5\r\n") << QList<int>{3, 0, 0, 0, 0}
        << QList<int>{0, 5} << 0;
    QTest::newRow("the lowest numbers the fields hold")
        << QByteArray("<NEWPRESET0>\r\n-32768,-2147483648\r\n") << QList<int>{1, 0, 0, 0, 0}
        << QList<int>{-32768, -2147483647 - 1} << 0;
    QTest::newRow("the highest numbers the fields hold")
        << QByteArray("<NEWPRESET0>\r\n32767,2147483647\r\n") << QList<int>{1, 0, 0, 0, 0}
        << QList<int>{32767, 2147483647} << 0;
    QTest::newRow("a fraction is taken to the nearest whole number, halves to even")
        << QByteArray("<NEWPRESET0>\r\n130.5,2.5\r\n") << QList<int>{1, 0, 0, 0, 0}
        << QList<int>{130, 2} << 0;

    // The out-of-range header gives one problem, and its two entries are dropped rather than each
    // being reported; "<NEWPRESET1>" then selects preset 1 again.
    QTest::newRow("header of preset 7: its entries ignored, presets stay 0 to 4")
        << QByteArray("<NEWPRESET0>\r\n131,5\r\n<NEWPRESET7>\r\n140,1\r\n141,1\r\n"
                      "<NEWPRESET1>\r\n150,3\r\n")
        << QList<int>{1, 1, 0, 0, 0} << QList<int>{131, 5} << 1;
    QTest::newRow("huge header number")
        << QByteArray("<NEWPRESET99999>\r\n140,1\r\n<NEWPRESET2>\r\n150,5\r\n")
        << QList<int>{0, 0, 1, 0, 0} << QList<int>{} << 1;
    QTest::newRow("file ending at preset 2 leaves five presets")
        << QByteArray("<NEWPRESET0>\r\n131,5\r\n<NEWPRESET2>\r\n") << QList<int>{1, 0, 0, 0, 0}
        << QList<int>{131, 5} << 0;
    QByteArray many = "<NEWPRESET1>\r\n";
    for (int k = 0; k < 103; ++k)
        many += "150," + QByteArray::number(k) + "\r\n";
    // Of 103 lines, the first 101 are stored and each of the remaining 2 gives a problem.
    QTest::newRow("entries beyond the 101st")
        << many << QList<int>{0, 101, 0, 0, 0} << QList<int>{} << 2;
}

void TestPresetFiles::reader() {
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, firstEntry);
    QFETCH(int, problems);
    // The second line naming another version does not matter.
    const PresetFileRead r = readPresetFile(
        "OMBRA2 Preset definition file\r\nVersion 9.9\r\nFormat ADJUSTMENT,VALUE\r\n" + body);
    QCOMPARE(r.refusal, QString());
    for (int p = 0; p < 5; ++p)
        QCOMPARE(int(r.presets[std::size_t(p)].Count), counts[p]);
    // Rows whose preset 0 stays empty pass an empty firstEntry, so its first slot is not checked.
    if (!firstEntry.isEmpty()) {
        QCOMPARE(int(r.presets[0].DataType[0]), firstEntry[0]);
        QCOMPARE(r.presets[0].Value[0], firstEntry[1]);
    }
    QCOMPARE(r.problems.count(), problems);
}

void TestPresetFiles::repeatedHeaderReplacesThePreset() {
    // Preset 1 twice: the later, shorter block is the whole preset, nothing of the first stays
    // (also not beyond its count, where a setup file would store it). An empty later block
    // empties it.
    const PresetFileRead r =
        readPresetFile(kHead + "<NEWPRESET1>\r\n150,1\r\n151,2\r\n152,3\r\n<NEWPRESET0>\r\n"
                               "130,9\r\n<NEWPRESET1>\r\n160,4\r\n<NEWPRESET2>\r\n170,5\r\n"
                               "<NEWPRESET2>\r\n");
    QVERIFY(r.refusal.isEmpty());
    QVERIFY(r.problems.isEmpty());
    // Preset 0 sits between the two preset 1 blocks, which shows that switching presets does not
    // end the replacement.
    QVERIFY(r.presets[0] == preset({{130, 9}}));
    QVERIFY(r.presets[1] == preset({{160, 4}}));
    QVERIFY(r.presets[2] == PresetRecord{});
}

void TestPresetFiles::notAPresetFile() {
    // Both the empty input and an input with only the first two header lines are refused outright.
    QVERIFY(!readPresetFile("").refusal.isEmpty());
    QVERIFY(!readPresetFile("OMBRA2 Preset definition file\r\nVersion 1.0\r\n").refusal.isEmpty());
    // The header lines and nothing after them: no line the reader can use.
    QVERIFY(!readPresetFile(kHead).refusal.isEmpty());
    // Five empty presets as the writer gives them are a preset file.
    QVERIFY(readPresetFile(presetFileBytes(PresetArrayType{})).refusal.isEmpty());
}

void TestPresetFiles::saveAddsSuffixAndLoadsBack() {
    Ctx c;
    c.ctx.state.PresetArray[2] = preset({{185, 40}, {130, 1}});
    // The name is given without a suffix; the save is expected to add ".q5p".
    c.prompter.answerSaveFile(c.dir.filePath(QStringLiteral("mine")));
    QVERIFY(User_SavePresets(c.ctx));
    QCOMPARE(c.prompter.asked().at(0).title, QStringLiteral("Save Q5 Preset"));
    // The file-type filter is carried in defaultText of the save prompt.
    QCOMPARE(c.prompter.asked().at(0).defaultText, QStringLiteral("Q5 Preset Files (*.q5p)"));
    QFile f(c.dir.filePath(QStringLiteral("mine.q5p")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), kHead + "<NEWPRESET0>\r\n<NEWPRESET1>\r\n<NEWPRESET2>\r\n185,40\r\n"
                                  "130,1\r\n<NEWPRESET3>\r\n<NEWPRESET4>\r\n");

    const PresetArrayType saved = c.ctx.state.PresetArray;
    // Preset 4 is given an entry before loading, so equality with saved shows that the load also
    // empties presets that are empty in the file.
    c.ctx.state.PresetArray = PresetArrayType{};
    c.ctx.state.PresetArray[4] = preset({{200, 1}});
    c.prompter.answerOpenFile(f.fileName());
    QVERIFY(User_LoadPresets(c.ctx));
    QCOMPARE(c.prompter.asked().at(1).title, QStringLiteral("Open Preset File"));
    QVERIFY(c.ctx.state.PresetArray == saved);
    QCOMPARE(c.reports(), 0);
}

void TestPresetFiles::saveFailureIsReported() {
    Ctx c;
    // The Yes default answers any prompt left unscripted, such as the problem box the failed write
    // raises.
    c.prompter.setDefaultAnswer(PromptAnswer::Yes);
    c.ctx.state.PresetArray[0] = preset({{150, 9}});
    // A folder in the file's place: nothing can be written there.
    QVERIFY(QDir(c.dir.path()).mkdir(QStringLiteral("taken.q5p")));
    c.prompter.answerSaveFile(c.dir.filePath(QStringLiteral("taken.q5p")));
    QVERIFY(!User_SavePresets(c.ctx));
    QCOMPARE(c.reports(), 1);
}

void TestPresetFiles::unreadableFileChangesNothing() {
    Ctx c;
    c.prompter.setDefaultAnswer(PromptAnswer::Yes);
    c.ctx.state.PresetArray[1] = preset({{150, 9}});
    const PresetArrayType before = c.ctx.state.PresetArray;
    // A file that cannot be read is an error of the reading.
    for (const QString& path : {c.dir.filePath(QStringLiteral("missing.q5p")), c.dir.path()}) {
        c.prompter.answerOpenFile(path);
        QVERIFY(!User_LoadPresets(c.ctx));
    }
    QCOMPARE(c.reports(), 2);
    QVERIFY(c.ctx.state.PresetArray == before);
}

void TestPresetFiles::fileRefusedOrLoaded_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text"); // the box; empty when the file loads

    const QByteArray good = kHead + "<NEWPRESET0>\r\n241,1\r\n<NEWPRESET1>\r\n<NEWPRESET2>\r\n"
                                    "<NEWPRESET3>\r\n<NEWPRESET4>\r\n";
    QByteArray withNul = good;
    // The NUL is placed just before "<NEWPRESET1>", inside text that would otherwise load.
    withNul.insert(withNul.indexOf("<NEWPRESET1>"), '\0');
    QTest::newRow("the writer's form loads") << good << QString();
    QTest::newRow("a NUL byte in the writer's form")
        << withNul << "Preset File Not Loaded.\r\nbad.q5p: it is not a text file.";
    QTest::newRow("a picture") << pngPictureBytes()
                               << "Preset File Not Loaded.\r\nbad.q5p: it is not a text file.";
    QTest::newRow("a text none of whose lines is a header or an entry")
        << QByteArray("Lamp hours\r\nchecked in May\r\nroom 3\r\nTo do: the fan\r\nand the "
                      "filter\r\n")
        << "Preset File Not Loaded.\r\nbad.q5p: none of its lines is a preset header or entry.";
    QTest::newRow("one header line")
        << QByteArray("OMBRA2 Preset definition file\r\n")
        << "Preset File Not Loaded.\r\nbad.q5p: it has no preset header lines.";
    // A number its field cannot hold refuses the file, naming the line and the column; nothing
    // is stored in its place, not 0 and not the number cut to the field.
    const QByteArray entries = kHead + "<NEWPRESET0>\r\n241,1\r\n<NEWPRESET1>\r\n";
    QTest::newRow("data type 70000")
        << entries + "70000,5\r\n"
        << "Preset File Not Loaded.\r\nbad.q5p: line 7: the data type column holds 70000, which "
           "does not fit its 16-bit field.";
    QTest::newRow("data type -32769")
        << entries + "150,6\r\n-32769,5\r\n"
        << "Preset File Not Loaded.\r\nbad.q5p: line 8: the data type column holds -32769, which "
           "does not fit its 16-bit field.";
    QTest::newRow("data type 32767.5, rounded to 32768")
        << entries + "32767.5,5\r\n"
        << "Preset File Not Loaded.\r\nbad.q5p: line 7: the data type column holds 32767.5, "
           "which does not fit its 16-bit field.";
    // Blanks around the fields are trimmed before the range check, and the message shows the
    // number without them.
    QTest::newRow("value 4294967296")
        << entries + " 140 , 4294967296 \r\n"
        << "Preset File Not Loaded.\r\nbad.q5p: line 7: the value column holds 4294967296, which "
           "does not fit its 32-bit field.";
    QTest::newRow("value of twenty digits")
        << entries + "140,\"-12345678901234567890\"\r\n"
        << "Preset File Not Loaded.\r\nbad.q5p: line 7: the value column holds "
           "-12345678901234567890, which does not fit its 32-bit field.";
    // The spaces alone fill 1048576 bytes, so the header pushes the file past the limit.
    QTest::newRow("larger than a preset file can be")
        << kHead + QByteArray(1024 * 1024, ' ')
        << "Preset File Not Loaded.\r\nbad.q5p: it is larger than 1048576 bytes.";
}

void TestPresetFiles::fileRefusedOrLoaded() {
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    Ctx c;
    c.ctx.state.PresetArray[1] = preset({{150, 9}});
    const PresetArrayType before = c.ctx.state.PresetArray;
    QFile f(c.dir.filePath(QStringLiteral("bad.q5p")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    c.prompter.answerOpenFile(f.fileName());
    // Only the "writer's form" row has an empty text. Its single prompt is the open dialog.
    if (text.isEmpty()) {
        QVERIFY(User_LoadPresets(c.ctx));
        QCOMPARE(c.prompter.asked().size(), size_t(1));
        PresetArrayType loaded{};
        loaded[0] = preset({{241, 1}});
        QVERIFY(c.ctx.state.PresetArray == loaded);
        return;
    }
    // The refusal box is answered Ok. allAnswered at the end checks that this answer was used.
    c.prompter.answer(PromptAnswer::Ok);
    QVERIFY(!User_LoadPresets(c.ctx));
    // One box that names the file and the reason; no application problem, nothing counted.
    QCOMPARE(c.prompter.asked().size(), size_t(2));
    QCOMPARE(c.prompter.asked()[1].title, QStringLiteral("Open Preset File"));
    QCOMPARE(c.prompter.asked()[1].text, text);
    // A refused file is not counted by the error handler, unlike the unreadable and damaged cases
    // above.
    QCOMPARE(c.ctx.errors.errorcount(), 0);
    QVERIFY(c.ctx.state.PresetArray == before);
    QVERIFY(c.prompter.allAnswered());
}

void TestPresetFiles::damagedLinesReportedOnceAndRestLoaded() {
    Ctx c;
    c.prompter.setDefaultAnswer(PromptAnswer::Yes);
    QFile f(c.dir.filePath(QStringLiteral("damaged.q5p")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // "131" is too short, "134,4,5" has a third field, and "<NEWPRESET9>" is beyond preset 4, so
    // "1,1" under it is ignored as well.
    f.write(kHead + "<NEWPRESET0>\r\n131\r\n132,x\r\n133,3\r\n134,4,5\r\n<NEWPRESET9>\r\n1,1\r\n");
    f.close();
    c.prompter.answerOpenFile(f.fileName());
    QVERIFY(User_LoadPresets(c.ctx));
    // Several damaged lines give one Application problem box, and the load still succeeds.
    QCOMPARE(c.reports(), 1);
    // "132,x" is the entry (132, 0); the short, the long line and preset 9 are not taken.
    QCOMPARE(int(c.ctx.state.PresetArray[0].Count), 2);
    QCOMPARE(int(c.ctx.state.PresetArray[0].DataType[0]), 132);
    QCOMPARE(int(c.ctx.state.PresetArray[0].DataType[1]), 133);
}

void TestPresetFiles::cancelledDialogs() {
    Ctx c;
    c.ctx.state.PresetArray[1] = preset({{150, 9}});
    const PresetArrayType before = c.ctx.state.PresetArray;
    // An empty answer stands for a cancelled dialog. Both calls then return false without touching
    // the presets.
    c.prompter.answerSaveFile(QString());
    QVERIFY(!User_SavePresets(c.ctx));
    c.prompter.answerOpenFile(QString());
    QVERIFY(!User_LoadPresets(c.ctx));
    QVERIFY(c.ctx.state.PresetArray == before);
    // The check covers every file name in the directory that contains ".q5p", so no save file was
    // created.
    QVERIFY(QDir(c.dir.path()).entryList(QDir::Files).filter(QStringLiteral(".q5p")).isEmpty());
}

// The class and its Q_OBJECT sit in this .cpp, so the moc output is included here. The GUI-less
// main runs the tests without a windowing system.
QTEST_GUILESS_MAIN(TestPresetFiles)
#include "tst_preset_files.moc"
