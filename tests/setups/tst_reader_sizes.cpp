// The readers on the largest files their size limits let in, in the shapes that cost the most: a
// macro file of one line of commas or of a line per byte pair, a preset file of short lines, a
// setup file whose header claims far more than a file may hold. Each gives its result and a report
// that counts every problem but shows only the first five, and the reader's memory stays small: the
// process's peak, measured from before the input is made, grows by little more than the input and
// its copies (a setup file refused by its header is not read beyond it).
//
// The peak is the kernel's high-water mark of the process, set back at the start of each measure
// (peak_memory.h). The test that the peak caught before is run first, where the mark is close to
// what the process holds even on a system that cannot set it back. Under AddressSanitizer (a string
// made and dropped for every line would add up to hundreds of MB there) the text readers' results
// are checked, their figures are not.
#include "app_context.h"
#include "macro_file.h"
#include "peak_memory.h"
#include "preset_file.h"
#include "prompter.h"
#include "setup_files.h"
#include "terminator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kMacroHead = "OMBRA2 Macro definition file\r\nVersion 1.0\r\n"
                              "Format ADJUSTMENT,CHANNEL,VALUE,READ/WRITE\r\n";
const QByteArray kPresetHead =
    "OMBRA2 Preset definition file\r\nVersion 1.0\r\nFormat ADJUSTMENT,VALUE\r\n";

// Fills `bytes` with `unit` up to `size` bytes after what it holds.
QByteArray filled(QByteArray bytes, const QByteArray& unit, qsizetype size) {
    bytes.reserve(size);
    while (bytes.size() + unit.size() <= size)
        bytes += unit;
    return bytes;
}

} // namespace

class TestReaderSizes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void macroFileOfOneLineOfCommas();
    void macroFileOfOneCharacterLines();
    void presetFileOfShortLines();
    void setupFileRefusedByItsHeader();
};

void TestReaderSizes::initTestCase() {
    if (kSanitized)
        qInfo("AddressSanitizer holds freed blocks back: the text readers' peak memory is not "
              "checked in this build, their results are");
}

void TestReaderSizes::setupFileRefusedByItsHeader() {
    // The header claims fifteen test cards of 32768 segments; 200 MB follow (a sparse file).
    QTemporaryDir dir;
    QFile fixture(QStringLiteral(Q5_TEST_DATA "/fuzz/setup_file/testcard_bounds_32767.q5s"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QFile f(dir.filePath(QStringLiteral("huge.q5s")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(fixture.readAll()), qint64(2944));
    QVERIFY(f.resize(200 * 1024 * 1024));
    f.close();

    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    ctx.state.ProgramFolder = dir.path() + QLatin1Char('/');
    ctx.state.TestcardBuffers[3] = {QByteArray(32, 'k')};
    const auto cards = ctx.state.TestcardBuffers;
    SetupFiles files(ctx, [](int, const QString&, int& chosen) { chosen = 15; });
    prompter.answer(PromptAnswer::Ok);
    int items = 0;
    const PeakGrowth growth;
    QVERIFY(!files.User_LoadALL(nullptr, f.fileName(), items));
    QVERIFY(peakWithin(growth, 16 * 1024));
    QCOMPARE(prompter.asked().size(), size_t(1));
    QCOMPARE(prompter.asked()[0].text,
             QStringLiteral("Setup File Not Loaded.\r\nhuge.q5s: test card 1 has 32767 segments, "
                            "more than a card holds (8449)."));
    QVERIFY(ctx.state.TestcardBuffers == cards);
    QCOMPARE(ctx.errors.errorcount(), 0);
}

void TestReaderSizes::macroFileOfOneCharacterLines() {
    // 4 MiB: 2097108 lines of one character each, none of them a step.
    const PeakGrowth growth;
    const QByteArray file = filled(kMacroHead, "x\n", kMacroFileLimit);
    const MacroFileRead r = readMacroFile(file);
    // The input itself is 4 MiB.
    QVERIFY(kSanitized || peakWithin(growth, 12 * 1024));
    QVERIFY(r.versionOk);
    QCOMPARE(r.refusal, QStringLiteral("none of its lines is a macro step"));
    QCOMPARE(r.records.size(), size_t(1)); // only the closing empty record
    // Every step line takes a record: the reading stops after 32767 of them.
    QCOMPARE(r.problems.count(), 32767 + 1);
    QCOMPARE(r.problems.shown().size(), 5);
    QCOMPARE(r.problems.shown().first(), QStringLiteral("line 4: not four numbers"));
    QVERIFY(r.problems.report(QStringLiteral("big.q5m"))
                .startsWith(QStringLiteral("big.q5m: 32768 problem(s); line 4: not four numbers; "
                                           "line 5: not four numbers;")));
}

void TestReaderSizes::macroFileOfOneLineOfCommas() {
    const PeakGrowth growth;
    const QByteArray file = filled(kMacroHead, ",", kMacroFileLimit) + "\r\n130,0,1,0\r\n";
    const MacroFileRead r = readMacroFile(file);
    // 8 MiB are the input made twice (once more to end it with a step). A reader that kept every
    // field of the line would add some 100 MB.
    QVERIFY(kSanitized || peakWithin(growth, 16 * 1024));
    QCOMPARE(r.records.size(), size_t(2));
    QCOMPARE(r.records[0], (MacroRecord{0, 0, 1, 130}));
    QCOMPARE(r.problems.count(), 1);
    QCOMPARE(r.problems.shown(), QStringList{QStringLiteral("line 4: not four numbers")});
}

void TestReaderSizes::presetFileOfShortLines() {
    // 1 MiB of entry lines under preset 0: 101 are taken, every further one is counted.
    const PeakGrowth growth;
    const QByteArray file = filled(kPresetHead + "<NEWPRESET0>\r\n", "1,2\r\n", kPresetFileLimit);
    const PresetFileRead r = readPresetFile(file);
    // The input itself is 1 MiB.
    QVERIFY(kSanitized || peakWithin(growth, 4 * 1024));
    QVERIFY(r.refusal.isEmpty());
    QCOMPARE(int(r.presets[0].Count), 101);
    QCOMPARE(r.presets[0].Value[100], 2);
    // 209698 entry lines.
    QCOMPARE(r.problems.count(), 209597);
    QCOMPARE(r.problems.shown().size(), 5);
    QCOMPARE(r.problems.shown().first(),
             QStringLiteral("line 106: more than 101 entries in one preset"));
}

QTEST_GUILESS_MAIN(TestReaderSizes)
#include "tst_reader_sizes.moc"
