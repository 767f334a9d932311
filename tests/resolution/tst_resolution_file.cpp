// The resolution data file: header and fixed columns written byte-exact, loads that keep the table
// in memory when a file is refused, a failed write that keeps the old file, and the dialogs.

#include "app_state.h"
#include "error_control.h"
#include "file_bytes.h"
#include "prompter.h"
#include "resolution_file.h"
#include "resolution_file_text.h"
#include "test_records.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// A table already in memory, to see that refused files leave it alone.
ResolutionArrayType existingTable() {
    // One default record fills index 0, a slot kept ahead of the entries, which count from 1.
    // INumber 7 on entry 1 marks this copy, so a table replaced by a load would show.
    ResolutionArrayType t(1);
    t.push_back(vga());
    t.back().INumber = 7;
    return t;
}

// dir is declared first, so the folder exists when the constructor reads its path. file keeps
// references to state and prompter, which are declared before it.
struct Fixture {
    QTemporaryDir dir;
    AppState state;
    ScriptedPrompter prompter;
    ResolutionDataFile file{state, prompter};
    // ProgramFolder carries a trailing slash, which the expected folders in dialogFolder assume.
    Fixture() { state.ProgramFolder = dir.path() + QLatin1Char('/'); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Loads bytes as a file; the load's own result.
    bool load(const QByteArray& bytes) {
        // Every load goes through the same file name in the temporary folder.
        const QString p = path(QStringLiteral("in.txt"));
        writeFile(p, bytes);
        state.Settings.ResolutionFilePath = p;
        return file.Resolution_LoadFile();
    }
};

} // namespace

class TestResolutionFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyTableIsTheHeaderAlone();
    void dataLineColumns_data();
    void dataLineColumns();
    void saveLoadSaveIsByteIdentical();
    void shippedTableLoadsAndRoundTrips();
    void acceptedFiles_data();
    void acceptedFiles();
    void refusedFilesKeepTheTable_data();
    void refusedFilesKeepTheTable();
    void missingFileRaisesAndKeepsTheTable();
    void failedWriteKeepsTheExistingFile();
    void hfreqThatDoesNotFitIsRefused();
    void dialogFolder_data();
    void dialogFolder();
    void openAndSaveDialogs();
};

void TestResolutionFile::emptyTableIsTheHeaderAlone() {
    Fixture f;
    const QString p = f.path("empty.txt");
    // A table with only the index-0 slot writes the header alone.
    QVERIFY(f.file.Resolution_WriteFile(p));
    QCOMPARE(readAll(p), kResolutionHeader);
    f.state.ResolutionArray = existingTable();
    f.state.Settings.ResolutionFilePath = p;
    // Loading that file leaves just a default slot, so entry 1 with INumber 7 is gone.
    QVERIFY(f.file.Resolution_LoadFile());
    QCOMPARE(f.state.ResolutionArray.size(), size_t(1));
    QCOMPARE(f.state.ResolutionArray[0], ResolutionRecord());
}

void TestResolutionFile::dataLineColumns_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("line");
    // Column offsets: Name 0–25, Flags 26–33, then 8 characters each for HWidth 34, VHeight 42,
    // HFreq 50, Vfreq 58, HTotal 66, VTotal 74, HSync 82, VSync 90, HPos 98, VPos 106 and Sync
    // 114, 122 in all.
    QTest::newRow("640x480 entry") << ""
                                   << "" << kResolutionVgaLine;
    QTest::newRow("HFreq whole") << "HFreq"
                                 << "31500"
                                 << QByteArray("640x480                   R       640     480     "
                                               "31500   0       800     525     96      2       48 "
                                               "     33      NN      ");
    // 37878.787878 is cut to its first 8 characters, 37878.78, and is not rounded up to 37878.79.
    QTest::newRow("HFreq cut, not carried")
        << "HFreq"
        << "37878.787878"
        << QByteArray(
               "640x480                   R       640     480     37878.780       800     525 "
               "    96      2       48      33      NN      ");
    // The name is cut to 26 characters and the flags RYCIUXYZW to 8, dropping W, so the two
    // columns run together without a blank.
    QTest::newRow("name and flags cut")
        << "Name"
        << "A name that is longer than twenty-six"
        << QByteArray(
               "A name that is longer thanRYCIUXYZ640     480     31468.750       800     525 "
               "    96      2       48      33      NN      ");
    // A negative number keeps its sign inside the column: -5 followed by six blanks.
    QTest::newRow("sync NP, negative position")
        << "Sync"
        << "NP"
        << QByteArray(
               "640x480                   R       640     480     31468.750       800     525 "
               "    96      2       -5      33      NP      ");
}

void TestResolutionFile::dataLineColumns() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QByteArray, line);
    // Decimals are written with "." whatever the locale.
    const QLocale saved;
    // A German default locale would write a decimal comma, yet the line must still show 31468.75
    // with a point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ResolutionRecord r = vga();
    if (field == "HFreq")
        r.HFreq = value.toDouble();
    if (field == "Name") {
        r.Name = value;
        r.Flags = QStringLiteral("RYCIUXYZW");
    }
    if (field == "Sync") {
        r.Sync = value;
        r.HPos = -5;
    }
    // The first record is the index-0 slot and is not written, so only r becomes a data line.
    const QByteArray bytes = resolutionFileBytes({ResolutionRecord(), r});
    // The locale is restored before the compares, because a failing QCOMPARE returns from the test
    // at once.
    QLocale::setDefault(saved);
    QCOMPARE(bytes, kResolutionHeader + line + "\r\n");
    QCOMPARE(line.size(), 122);
}

void TestResolutionFile::saveLoadSaveIsByteIdentical() {
    Fixture f;
    // t(1) again provides the index-0 slot ahead of the entries.
    ResolutionArrayType t(1);
    t.push_back(vga());
    ResolutionRecord r = vga();
    r.Name = QStringLiteral("VGA");
    r.Sync = QStringLiteral("NP");
    r.HFreq = 37878.787878;
    r.VFreq = 60;
    t.push_back(r);
    r.Name = QStringLiteral("A name that is longer than twenty-six");
    r.Flags = QStringLiteral("CRI");
    r.HFreq = 0.5;
    t.push_back(r);
    t.push_back(ResolutionRecord()); // an entry that is all zeros is written too
    f.state.ResolutionArray = t;
    const QString first = f.path("first.txt");
    const QString second = f.path("second.txt");
    QVERIFY(f.file.Resolution_WriteFile(first));
    f.state.Settings.ResolutionFilePath = first;
    QVERIFY(f.file.Resolution_LoadFile());
    QVERIFY(f.file.Resolution_WriteFile(second));
    // Load then save must give the first file back byte for byte, so every cut the writer makes
    // has to read back as the same text.
    QCOMPARE(readAll(second), readAll(first));

    const ResolutionArrayType& loaded = f.state.ResolutionArray;
    QCOMPARE(loaded.size(), size_t(5));
    // Loaded text fields keep their padding: the name has 3 + 23 = 26 characters and the flags
    // have 8.
    QCOMPARE(loaded[2].Name, QString("VGA") + QString(23, ' '));
    QCOMPARE(loaded[2].Flags, QString("R       "));
    QCOMPARE(loaded[2].Sync, QString("NP"));
    // Only what the column held comes back, 37878.78.
    QCOMPARE(loaded[2].HFreq, 37878.78);
    QCOMPARE(loaded[2].VFreq, int16_t(60));
    // The all-zero entry reads back with two blanks for Sync.
    QCOMPARE(loaded[4].Sync, QString("  "));
    QVERIFY(f.prompter.asked().empty());
}

void TestResolutionFile::shippedTableLoadsAndRoundTrips() {
    Fixture f;
    // Q5_SOURCE_DIR names the source tree, so the table is read where it stands in the sources.
    const QString shipped = QStringLiteral(Q5_SOURCE_DIR "/resources/vidstd1.txt");
    f.state.Settings.ResolutionFilePath = shipped;
    QVERIFY(f.file.Resolution_LoadFile());
    QVERIFY(f.state.ResolutionArray.size() > 30);
    // Index 0 is the slot, so the checks start at 1.
    for (size_t i = 1; i < f.state.ResolutionArray.size(); ++i) {
        const ResolutionRecord& r = f.state.ResolutionArray[i];
        QVERIFY(r.HTotal > r.HWidth && r.VTotal >= r.VHeight && r.HFreq > 10000);
        QVERIFY(r.Sync == "NN" || r.Sync == "NP" || r.Sync == "PN" || r.Sync == "PP");
    }
    const QString copy = f.path("copy.txt");
    QVERIFY(f.file.Resolution_WriteFile(copy));
    // The copy must equal the shipped bytes, so the shipped file itself is in the exact written
    // form.
    QCOMPARE(readAll(copy), readAll(shipped));
}

void TestResolutionFile::acceptedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("vTotal"); // of the last entry
    QTest::addColumn<QString>("name");
    // Each variant rewrites the 8-character VTotal column at offset 74.
    QByteArray vga625 = kResolutionVgaLine;
    vga625.replace(74, 8, "625.5   ");
    QByteArray vga624 = kResolutionVgaLine;
    vga624.replace(74, 8, "624.5   ");
    QByteArray blanks = kResolutionVgaLine;
    blanks.replace(74, 8, "        ");
    QByteArray lfOnly = kResolutionHeader + kResolutionVgaLine + "\r\n";
    lfOnly.replace("\r\n", "\n");
    // A version field reading 1.0 instead of 1 still loads.
    QTest::newRow("version 1.0")
        << QByteArray(kResolutionHeader).replace("     1\r\n", "   1.0\r\n") + kResolutionVgaLine
        << 1 << 525 << "640x480" + QString(19, ' ');
    QTest::newRow("first line with trailing blanks")
        << QByteArray(kResolutionHeader).replace("Ltd\r\n", "Ltd   \r\n") + kResolutionVgaLine +
               "\r\n"
        << 1 << 525 << "640x480" + QString(19, ' ');
    QTest::newRow("LF line ends") << lfOnly << 1 << 525 << "640x480" + QString(19, ' ');
    // A second entry named second, with VTotal 628, shows which entry was read last after the
    // blank lines.
    QByteArray second = kResolutionVgaLine;
    second.replace(0, 7, "second ");
    second.replace(74, 8, "628     ");
    // Blank lines, including one of blanks and a tab, make no entries, so two entries load.
    QTest::newRow("blank lines are no entries")
        << kResolutionHeader + "\r\n" + kResolutionVgaLine + "\r\n\r\n    \t\r\n" + second +
               "\r\n\r\n\r\n"
        << 2 << 628 << "second" + QString(20, ' ');
    // Seven megabytes of blank lines: no entry at all, read without building a line list.
    QTest::newRow("megabytes of blank lines")
        << kResolutionHeader + kResolutionVgaLine + "\r\n" + QByteArray(7 * 1024 * 1024, '\n') << 1
        << 525 << "640x480" + QString(19, ' ');
    // Halves round to the even neighbour: 625.5 → 626, 624.5 → 624 and, below, 32766.5 → 32766.
    QTest::newRow("625.5 rounds to 626") << kResolutionHeader + vga625 + "\r\n"
                                         << 1 << 626 << "640x480" + QString(19, ' ');
    QTest::newRow("624.5 rounds to 624") << kResolutionHeader + vga624 + "\r\n"
                                         << 1 << 624 << "640x480" + QString(19, ' ');
    QTest::newRow("blank column reads 0") << kResolutionHeader + blanks + "\r\n"
                                          << 1 << 0 << "640x480" + QString(19, ' ');
    // The bounds of a 16-bit field, also reached by rounding, are numbers the field holds.
    QTest::newRow("32767") << kResolutionHeader +
                                  QByteArray(kResolutionVgaLine).replace(74, 8, "32767   ")
                           << 1 << 32767 << "640x480" + QString(19, ' ');
    QTest::newRow("-32768") << kResolutionHeader +
                                   QByteArray(kResolutionVgaLine).replace(74, 8, "-32768  ")
                            << 1 << -32768 << "640x480" + QString(19, ' ');
    QTest::newRow("32766.5 rounds to 32766")
        << kResolutionHeader + QByteArray(kResolutionVgaLine).replace(74, 8, "32766.5 ") << 1
        << 32766 << "640x480" + QString(19, ' ');
    // left(116) keeps the line through its NN and drops the six blanks that pad the Sync column.
    QTest::newRow("trailing blanks trimmed by an editor")
        << kResolutionHeader + kResolutionVgaLine.left(116) + "\r\n"
        << 1 << 525 << "640x480" + QString(19, ' ');
}

void TestResolutionFile::acceptedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, entries);
    QFETCH(int, vTotal);
    QFETCH(QString, name);
    Fixture f;
    QVERIFY(f.load(bytes));
    // The table holds one more record than the entries, for the index-0 slot.
    QCOMPARE(f.state.ResolutionArray.size(), size_t(entries + 1));
    const ResolutionRecord& last = f.state.ResolutionArray.back();
    QCOMPARE(int(last.VTotal), vTotal);
    QCOMPARE(last.Name, name);
    // Loaded entries carry INumber 0, whatever the table held before.
    QCOMPARE(last.INumber, 0);
    QVERIFY(f.prompter.asked().empty());
}

void TestResolutionFile::refusedFilesKeepTheTable_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The HWidth column at offset 34 holds letters.
    QByteArray letters = kResolutionVgaLine;
    letters.replace(34, 8, "abc     ");
    // The HFreq column at offset 50 holds a number with a letter after it.
    QByteArray trailing = kResolutionVgaLine;
    trailing.replace(50, 8, "31468x  ");
    // One letter of the first line is altered, which makes the file a different kind.
    QTest::newRow("other first line")
        << QByteArray(kResolutionHeader).replace("Lark", "Park") + kResolutionVgaLine
        << "Invalid Resolution Data File.";
    QTest::newRow("empty file") << QByteArray() << "Invalid Resolution Data File.";
    QTest::newRow("version 2")
        << QByteArray(kResolutionHeader).replace("     1\r\n", "     2\r\n") + kResolutionVgaLine
        << "Unsupported resolution data file format.";
    QTest::newRow("titles in lower case")
        << QByteArray(kResolutionHeader).replace("Name ", "name ") + kResolutionVgaLine
        << "Resolution Data File Corrupted.";
    QTest::newRow("header cut short")
        << kResolutionHeader.left(90) << "Resolution Data File Corrupted.";
    QTest::newRow("short data line")
        << kResolutionHeader + kResolutionVgaLine + "\r\n" + kResolutionVgaLine.left(60) + "\r\n"
        << "Resolution Data File Corrupted.\r\nLine 8 is 60 characters long; a data line has 122.";
    QTest::newRow("letters in a number column")
        << kResolutionHeader + letters + "\r\n"
        << "Resolution Data File Corrupted.\r\nLine 7: the HWidth column holds \"abc\", which is "
           "not a number.";
    QTest::newRow("number followed by letters")
        << kResolutionHeader + kResolutionVgaLine + "\r\n" + trailing + "\r\n"
        << "Resolution Data File Corrupted.\r\nLine 8: the HFreq column holds \"31468x\", which "
           "is not a number.";
    // A whole number its 16-bit field cannot hold refuses the file as a column that is no number
    // does, whatever column and line it stands in; it is never read as 0 or cut to the field.
    const auto column = [](int start, const char* text) {
        // The text is left-justified into the 8-character column that begins at start.
        return QByteArray(kResolutionVgaLine).replace(start, 8, QByteArray(text).leftJustified(8));
    };
    QTest::newRow("HWidth 40000")
        << kResolutionHeader + kResolutionVgaLine + "\r\n" + column(34, "40000") + "\r\n" +
               kResolutionVgaLine + "\r\n"
        << "Resolution Data File Corrupted.\r\nLine 8: the HWidth column holds 40000, which does "
           "not fit its 16-bit field.";
    QTest::newRow("VTotal -32769")
        << kResolutionHeader + column(74, "-32769") + "\r\n"
        << "Resolution Data File Corrupted.\r\nLine 7: the VTotal column holds -32769, which "
           "does not fit its 16-bit field.";
    QTest::newRow("VPos 32767.5 rounds to 32768")
        << kResolutionHeader + kResolutionVgaLine + "\r\n\r\n" + column(106, "32767.5") + "\r\n"
        << "Resolution Data File Corrupted.\r\nLine 9: the VPos column holds 32767.5, which "
           "does not fit its 16-bit field.";
    // 65596 − 65536 = 60, a plausible rate after cutting to 16 bits, so only refusing the value
    // keeps it from being misread.
    QTest::newRow("Vfreq 65596, 60 when cut to 16 bits")
        << kResolutionHeader + column(58, "65596") + "\r\n"
        << "Resolution Data File Corrupted.\r\nLine 7: the Vfreq column holds 65596, which does "
           "not fit its 16-bit field.";
    // Files beyond what the table can hold.
    QByteArray many = kResolutionHeader;
    // Each line takes 124 bytes, 122 characters plus CR LF. Reserving the space once avoids
    // repeated growth over 32768 appends.
    many.reserve(many.size() + 32768 * 124);
    for (int i = 0; i < 32768; ++i)
        many += kResolutionVgaLine + "\r\n";
    QTest::newRow("32768 entries")
        << many << "Resolution Data File Corrupted.\r\nThe file holds more than 32767 entries.";
    QTest::newRow("a line of a megabyte")
        << kResolutionHeader + kResolutionVgaLine + "\r\n" + QByteArray(1024 * 1024, 'x')
        << "Resolution Data File Corrupted.\r\nLine 8 is longer than 1024 characters.";
    // The header plus 8 MiB passes the size limit, while the 7 MiB file in acceptedFiles loads.
    QTest::newRow("more than 8 MiB")
        << kResolutionHeader + QByteArray(8 * 1024 * 1024, '\n')
        << "Resolution Data File Corrupted.\r\nThe file is larger than a resolution data file "
           "can be.";
}

// A refused file, malformed or larger than the table can hold, is named in one box, and the table
// stays as it was.
void TestResolutionFile::refusedFilesKeepTheTable() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Fixture f;
    f.state.ResolutionArray = existingTable();
    QVERIFY(!f.load(bytes));
    // existingTable() builds a fresh, equal table, INumber 7 included, so the compare shows that
    // nothing was replaced.
    QCOMPARE(f.state.ResolutionArray, existingTable());
    QCOMPARE(f.prompter.asked().size(), size_t(1));
    QCOMPARE(f.prompter.asked()[0].text, message);
    QCOMPARE(f.prompter.asked()[0].title, QString("Q5 Control Panel"));
    QCOMPARE(f.prompter.asked()[0].buttons, PromptButtons::Ok);
}

void TestResolutionFile::missingFileRaisesAndKeepsTheTable() {
    Fixture f;
    f.state.ResolutionArray = existingTable();
    f.state.Settings.ResolutionFilePath = f.path("nowhere/none.txt");
    try {
        // A missing file throws instead of returning false. The error's description carries the
        // file name.
        f.file.Resolution_LoadFile();
        QFAIL("a missing file must be raised");
    } catch (const ScalerError& e) {
        QCOMPARE(e.number, Err::FileNotFound);
        QVERIFY(e.description.contains("none.txt"));
    }
    QCOMPARE(f.state.ResolutionArray, existingTable());
}

// A write that fails part-way (here: the process may not write files beyond 200 bytes) tells the
// operator and leaves the earlier file as it was.
void TestResolutionFile::failedWriteKeepsTheExistingFile() {
    Fixture f;
    const QString p = f.path("table.txt");
    const QByteArray old = "the earlier file";
    QVERIFY(writeFile(p, old));
    f.state.ResolutionArray = existingTable();
    // Six entries of 124 bytes each, plus the header, pass 200 bytes, so the write runs into the
    // limit.
    for (int i = 0; i < 5; ++i)
        f.state.ResolutionArray.push_back(vga());

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the file size limit fails with an error instead of ending
    // the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so raising it back needs no privilege.
    small.rlim_cur = 200;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = f.file.Resolution_WriteFile(p);
    // Limit and handler are restored before any check, because a failing check returns from the
    // test at once.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    QCOMPARE(readAll(p), old);
    // The folder holds only table.txt, so the failed save leaves no partial or extra file behind.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList({"table.txt"}));
    QCOMPARE(f.prompter.asked().size(), size_t(1));
    // The message puts the path between CR LF pairs. The text between the path and the closing
    // sentence is not checked.
    QVERIFY(f.prompter.asked()[0].text.startsWith(
        "The resolution data file could not be saved:\r\n" + p + "\r\n"));
    QVERIFY(f.prompter.asked()[0].text.endsWith("\r\nAny file of that name was left unchanged."));

    // A folder that does not exist: nothing is created, the operator is told.
    f.prompter.clear();
    QVERIFY(!f.file.Resolution_WriteFile(f.path("missing/table.txt")));
    QCOMPARE(f.prompter.asked().size(), size_t(1));
}

// HFreq is cut to its column of 8: lost decimals are the format's, lost whole digits would write
// another number. Such a table is refused, naming the entry, and no file is written.
void TestResolutionFile::hfreqThatDoesNotFitIsRefused() {
    Fixture f;
    const QString p = f.path("table.txt");
    f.state.ResolutionArray = existingTable();
    f.state.ResolutionArray.push_back(vga());
    // The message shows the name with its surrounding blanks trimmed.
    f.state.ResolutionArray[2].Name = QStringLiteral("  wide  ");
    // 346681000 has nine whole digits, one more than the column holds.
    f.state.ResolutionArray[2].HFreq = 346681000;
    QVERIFY(!f.file.Resolution_WriteFile(p));
    // No file is created when the table is refused.
    QVERIFY(!QFile::exists(p));
    QCOMPARE(f.prompter.asked().size(), size_t(1));
    QCOMPARE(f.prompter.asked()[0].text,
             QString("Entry 2 (wide): HFreq 346681000 does not fit the file's column of 8 "
                     "characters.\r\nThe resolution data file was not saved."));

    // Eight whole digits fit; the decimals beyond the column are cut as the format has it.
    f.prompter.clear();
    // 34668100.75 has eight whole digits, so the column holds 34668100 and the .75 is dropped.
    f.state.ResolutionArray[2].HFreq = 34668100.75;
    QVERIFY(f.file.Resolution_WriteFile(p));
    // The written name column keeps its blanks.
    QVERIFY(readAll(p).contains("  wide                    R       640     480     34668100"));
    QVERIFY(f.prompter.asked().empty());
}

void TestResolutionFile::dialogFolder_data() {
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("folder"); // "<program>" = the program folder
    QTest::newRow("backslash path") << "C:\\data\\res.txt"
                                    << "C:\\data\\";
    QTest::newRow("slash path, upper-case extension") << "/home/op/tables/res.TXT"
                                                      << "/home/op/tables/";
    // The folder is the text up to the last slash or backslash before the first .txt, found
    // without regard to case. In /a/b.txt.d/c.txt that is b.txt, giving /a/.
    QTest::newRow("first .txt decides") << "/a/b.txt.d/c.txt"
                                        << "/a/";
    // A path with no separator before .txt, with no .txt, or empty falls back to the program
    // folder.
    QTest::newRow("no folder before .txt") << "res.txt"
                                           << "<program>";
    QTest::newRow("no .txt") << "/home/op/res.dat"
                             << "<program>";
    QTest::newRow("empty") << ""
                           << "<program>";
}

void TestResolutionFile::dialogFolder() {
    QFETCH(QString, remembered);
    QFETCH(QString, folder);
    Fixture f;
    f.state.Settings.ResolutionFilePath = remembered;
    QCOMPARE(f.file.dialogFolder(), folder == "<program>" ? f.state.ProgramFolder : folder);
}

void TestResolutionFile::openAndSaveDialogs() {
    Fixture f;
    f.state.ResolutionArray = existingTable();
    int saves = 0;
    // The callback counts each time the settings are saved.
    f.file.setSaveSettings([&] { ++saves; });

    // Save as: a name without extension gets ".txt"; the path is remembered and saved.
    f.prompter.answerSaveFile(f.path("mine"));
    QVERIFY(f.file.Resolution_SaveAs());
    QCOMPARE(f.state.Settings.ResolutionFilePath, f.path("mine.txt"));
    QCOMPARE(saves, 1);
    // The saved file is the header and entry 1. INumber 7 is not part of the written line.
    QCOMPARE(readAll(f.path("mine.txt")), kResolutionHeader + kResolutionVgaLine + "\r\n");
    // Dialog prompts record the title, the filter in defaultText and the starting folder in text.
    // With no remembered path the dialog starts in the program folder.
    QCOMPARE(f.prompter.asked()[0].title, QString("Save Q5 Resolution data"));
    QCOMPARE(f.prompter.asked()[0].defaultText, QString("Q5 Resolution Files (*.txt)"));
    QCOMPARE(f.prompter.asked()[0].text, f.state.ProgramFolder);

    // Cancelled dialogs change nothing.
    f.prompter.answerSaveFile(QString());
    QVERIFY(!f.file.Resolution_SaveAs());
    f.prompter.answerOpenFile(QString());
    // An extra entry makes three, so a load by the cancelled Open would show as a change of size.
    f.state.ResolutionArray.push_back(vga());
    QVERIFY(!f.file.Resolution_Open());
    QCOMPARE(f.state.ResolutionArray.size(), size_t(3));
    QCOMPARE(saves, 1);

    // Open: the chosen name, blanks removed, is remembered (not saved) and loaded.
    f.prompter.answerOpenFile("  " + f.path("mine.txt") + " ");
    QVERIFY(f.file.Resolution_Open());
    QCOMPARE(f.state.Settings.ResolutionFilePath, f.path("mine.txt"));
    // The file written above loads as the slot plus one entry, with INumber 0.
    QCOMPARE(f.state.ResolutionArray.size(), size_t(2));
    QCOMPARE(f.state.ResolutionArray[1].INumber, 0);
    QCOMPARE(f.prompter.asked().back().title, QString("Open Resolution data file"));
    // The open dialog now starts in the folder of the remembered mine.txt.
    QCOMPARE(f.prompter.asked().back().text, f.dir.path() + "/");
    QCOMPARE(saves, 1);
    // No dialog was asked beyond the answers queued.
    QVERIFY(f.prompter.unexpected().isEmpty());
}

QTEST_MAIN(TestResolutionFile)
#include "tst_resolution_file.moc"
