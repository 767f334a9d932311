// The VESA CVT and GTF timings as this program computes them (half-to-even rounding), the frame
// rate check of the dispatcher, and the aspect-ratio height.

#include "error_control.h"
#include "prompter.h"
#include "resolution_editor_model.h"
#include "terminator.h"
#include "vesa_timing.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// The nine numbers after the closing quote of a modeline text.
QString nineNumbers(const QString& text) {
    // q2 is the closing quote of the name: the inner indexOf finds the opening quote, and the
    // search resumes one past it. mid(q2 + 2) skips that quote and the single blank after it. For
    // "Modeline \"640 x 480 60Hz_________U\" 23.75 640 …" the text starts at 23.75. The first nine
    // space-split fields are the clock and eight timings. The double blank before the polarity
    // words only yields empty fields past the ninth.
    const qsizetype q2 = text.indexOf(QLatin1Char('"'), text.indexOf(QLatin1Char('"')) + 1);
    return text.mid(q2 + 2).split(QLatin1Char(' ')).mid(0, 9).join(QLatin1Char(' '));
}

} // namespace

// Each _data slot supplies rows to the slot of the same name without the suffix; QTest runs the
// pair once per row.
class TestVesaTiming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void examples_data();
    void examples();
    void cvtMoreModes_data();
    void cvtMoreModes();
    void gtfPolarityWords_data();
    void gtfPolarityWords();
    void gtfAgreesWithXorgGtf();
    void frameRateRange_data();
    void frameRateRange();
    void cvtFromTheDispatcherReachesTheScalerLine();
    void aspectHeight_data();
    void aspectHeight();
};

// gtf picks GTF_ByRefresh over CVT_ByRefresh. interlaced is -1 for the interlaced rows and 0
// otherwise. The two button columns reach only the GTF call. Each expected name is padded with
// underscores to 24 characters ending in U, e.g. "1024 x 768 60Hz" (15) plus 8 underscores plus U.
void TestVesaTiming::examples_data() {
    QTest::addColumn<bool>("gtf");
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("interlaced");
    QTest::addColumn<int>("hButton");
    QTest::addColumn<int>("vButton");
    QTest::addColumn<QString>("text");

    QTest::newRow("CVT 1024x768 60") << false << 1024.0 << 768.0 << 60.0 << 0 << 0 << 0
                                     << "Modeline \"1024 x 768 60Hz________U\" 64.25 1024 1080 "
                                        "1184 1344 768 771 775 798  -hsync +vsync ";
    QTest::newRow("CVT 1920x1080 60") << false << 1920.0 << 1080.0 << 60.0 << 0 << 0 << 0
                                      << "Modeline \"1920 x 1080 60Hz_______U\" 173 1920 2040 "
                                         "2248 2576 1080 1083 1088 1121  -hsync +vsync ";
    QTest::newRow("CVT 640x480 60 duty floor")
        << false << 640.0 << 480.0 << 60.0 << 0 << 0 << 0
        << "Modeline \"640 x 480 60Hz_________U\" 23.75 640 656 720 800 480 483 487 500  -hsync "
           "+vsync ";
    // Interlaced rows put an i after the height in the name, give the vertical timings per field
    // (540 for 1080 lines), and place the word interlaced before the polarity words.
    QTest::newRow("CVT 1920x1080 30i") << false << 1920.0 << 1080.0 << 30.0 << -1 << 0 << 0
                                       << "Modeline \"1920 x 1080i 30Hz______U\" 82 1920 1984 "
                                          "2176 2432 540 543 548 564 interlaced -hsync +vsync ";
    // CVT ignores the polarity buttons.
    QTest::newRow("CVT ignores buttons")
        << false << 1024.0 << 768.0 << 60.0 << 0 << 1 << 0
        << "Modeline \"1024 x 768 60Hz________U\" 64.25 1024 1080 1184 1344 768 771 775 798  "
           "-hsync +vsync ";
    // GTF maps a button of 1 to a plus and 0 to a minus: hButton 0 and vButton 1 give -hsync
    // +vsync.
    QTest::newRow("GTF 1024x768 60 H- V+")
        << true << 1024.0 << 768.0 << 60.0 << 0 << 0 << 1
        << "Modeline \"1024 x 768 60Hz________U\" 64.11 1024 1080 1184 1344 768 769 772 795  "
           "-hsync +vsync ";
    // GTF interlaced vertical values come out in half lines (541.5, 544.5, 559.5), where CVT gives
    // whole lines.
    QTest::newRow("GTF 1920x1080 30i H+ V-")
        << true << 1920.0 << 1080.0 << 30.0 << -1 << 1 << 0
        << "Modeline \"1920 x 1080i 30Hz______U\" 81.64 1920 1984 2176 2432 540 541.5 544.5 "
           "559.5 interlaced +hsync -vsync ";
    // The width in the numbers is rounded to an 8-pixel cell: 1366 / 8 = 170.75 rounds to 171,
    // giving 1368. The name keeps 1366.
    QTest::newRow("CVT 1366 keeps its name")
        << false << 1366.0 << 768.0 << 60.0 << 0 << 0 << 0
        << "Modeline \"1366 x 768 60Hz________U\" 86 1368 1440 1584 1800 768 771 776 798  -hsync "
           "+vsync ";
    // A fractional rate appears in the name as given; the padding shrinks to keep 24 characters:
    // "640 x 480 59.94Hz" is 17, plus 6 underscores and U.
    QTest::newRow("GTF fractional rate in the name")
        << true << 640.0 << 480.0 << 59.94 << 0 << 0 << 0
        << "Modeline \"640 x 480 59.94Hz______U\" 23.83 640 656 720 800 480 481 484 497  -hsync "
           "-vsync ";
}

void TestVesaTiming::examples() {
    QFETCH(bool, gtf);
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(double, r);
    QFETCH(int, interlaced);
    QFETCH(int, hButton);
    QFETCH(int, vButton);
    QFETCH(QString, text);
    // Both generators take the interlaced flag as int16_t; the buttons go as a brace-initialised
    // pair, horizontal first.
    const auto i = static_cast<int16_t>(interlaced);
    const QString got =
        gtf ? GTF_ByRefresh(w, h, r, i, {hButton, vButton}) : CVT_ByRefresh(w, h, r, i);
    QCOMPARE(got, text);
}

// Further CVT modes worked by hand from the same rules (they differ from the published tables
// where the published formula truncates).
void TestVesaTiming::cvtMoreModes_data() {
    // Only the nine numbers are compared here, so neither the name nor the polarity words are
    // checked.
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("r");
    QTest::addColumn<QString>("numbers");
    QTest::newRow("1280x1024 75, 5:4")
        << 1280.0 << 1024.0 << 75.0 << "138.75 1280 1368 1504 1728 1024 1027 1034 1072";
    QTest::newRow("800x600 56") << 800.0 << 600.0 << 56.0
                                << "35.5 800 832 912 1024 600 603 607 623";
    QTest::newRow("1280x720 60 rounds SBP")
        << 1280.0 << 720.0 << 60.0 << "74.5 1280 1336 1472 1664 720 723 728 749";
    QTest::newRow("1680x1050 60, 16:10")
        << 1680.0 << 1050.0 << 60.0 << "147.25 1680 1784 1968 2256 1050 1053 1059 1090";
    // 1364 / 8 = 170.5 is a tie, and half-to-even rounding takes 170, so the active width becomes
    // 1360.
    QTest::newRow("1364 rounds the cell to even")
        << 1364.0 << 768.0 << 60.0 << "84.75 1360 1424 1568 1776 768 771 776 798";
    QTest::newRow("1024x768 120") << 1024.0 << 768.0 << 120.0
                                  << "139.25 1024 1104 1216 1408 768 771 775 826";
}

void TestVesaTiming::cvtMoreModes() {
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(double, r);
    QFETCH(QString, numbers);
    QCOMPARE(nineNumbers(CVT_ByRefresh(w, h, r, 0)), numbers);
}

// h and v are the button values: 1 gives a plus word, 0 a minus word, -1 omits that word. The
// double blank after the last vertical number stays even when no word follows.
void TestVesaTiming::gtfPolarityWords_data() {
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<QString>("tail");
    QTest::newRow("both positive") << 1 << 1 << " 795  +hsync +vsync ";
    QTest::newRow("neither pair set") << -1 << -1 << " 795  ";
    QTest::newRow("only vertical set") << -1 << 0 << " 795  -vsync ";
}

void TestVesaTiming::gtfPolarityWords() {
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(QString, tail);
    // 1024x768 at 60 progressive ends its vertical timings at 795, as in the GTF example row.
    const QString text = GTF_ByRefresh(1024, 768, 60, 0, {h, v});
    QVERIFY2(text.endsWith(tail), qPrintable(text));
}

// The progressive GTF agrees with the X.org gtf tool (single-precision there, so the clock is
// compared to two decimals and the rest as whole numbers).
void TestVesaTiming::gtfAgreesWithXorgGtf() {
    // scripts/gtf.sh unpacks the tool into the build tree (scripts/test runs it); one on the
    // path does as well.
    QString tool = QStringLiteral(Q5_BINARY_DIR "/tools/gtf/gtf");
    // Falls back to a gtf on the search path when the build-tree copy is not executable; an empty
    // result skips the test.
    if (!QFileInfo(tool).isExecutable())
        tool = QStandardPaths::findExecutable(QStringLiteral("gtf"));
    if (tool.isEmpty())
        QSKIP("the gtf tool is not there: run scripts/gtf.sh");
    // Each inner list is width, height and refresh rate, passed to the tool as three arguments.
    const QList<QList<int>> modes = {{1024, 768, 60},  {1920, 1080, 60}, {640, 480, 60},
                                     {1280, 1024, 75}, {800, 600, 85},   {1366, 768, 60},
                                     {1600, 1200, 70}};
    // Captures the clock and the eight whole numbers after it. Static, so the pattern is compiled
    // once for all modes.
    static const QRegularExpression modelineRe(
        QStringLiteral("Modeline \"[^\"]*\"\\s+([0-9.]+)((?:\\s+[0-9]+){8})"));
    for (const QList<int>& m : modes) {
        QProcess gtf;
        gtf.start(tool, {QString::number(m[0]), QString::number(m[1]), QString::number(m[2])});
        // The wait is bounded at 60000 ms; a tool that hangs fails the test instead of blocking
        // it.
        QVERIFY(gtf.waitForFinished(60000));
        const QString out = QString::fromLatin1(gtf.readAllStandardOutput());
        const QRegularExpressionMatch match = modelineRe.match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        // The tool's clock is reformatted to two decimals, and simplified collapses the captured
        // numbers to single blanks, matching the form built from ours below.
        const QString expected = QString::number(match.captured(1).toDouble(), 'f', 2) +
                                 QLatin1Char(' ') + match.captured(2).simplified();
        // The polarity pair is irrelevant here, since only the nine numbers are compared.
        const QStringList ours =
            nineNumbers(GTF_ByRefresh(m[0], m[1], m[2], 0, {0, 1})).split(QLatin1Char(' '));
        const QString got = QString::number(ours[0].toDouble(), 'f', 2) + QLatin1Char(' ') +
                            ours.mid(1).join(QLatin1Char(' '));
        QCOMPARE(got, expected);
    }
}

// The rows place the accepted range above 20 and up to 120: 20.5 and 120 pass, while 20, 120.5 and
// 150 are refused.
void TestVesaTiming::frameRateRange_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("120 computed") << 120.0 << true;
    QTest::newRow("20.5 computed") << 20.5 << true;
    QTest::newRow("120.5 refused") << 120.5 << false;
    QTest::newRow("150 refused") << 150.0 << false;
    QTest::newRow("20 refused") << 20.0 << false;
}

// A refused frame rate shows its message, computes nothing and tells the caller.
void TestVesaTiming::frameRateRange() {
    QFETCH(double, rate);
    QFETCH(bool, accepted);
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    ErrorControl errors(prompter, terminator);
    ResolutionEditorModel model(prompter, errors);
    QString initial = QStringLiteral("Modeline \"old\" 48.16 1024 1048 1112 1216 768 768 769 791");
    int16_t flag = 0;
    // A modeline is parsed first so a refused rate can be shown to leave an existing modeline and
    // scaler state untouched.
    model.Modeline_Parse(initial, flag);
    const ModelineRecord before = model.modeline;
    const ScalerParams scalerBefore = model.scaler;

    int16_t interlaced = 0;
    const bool made = model.Modeline_ByRefresh(1024, 768, rate, interlaced, false);
    QCOMPARE(made, accepted);
    // An accepted rate raises no box and yields a modeline whose name begins with the requested
    // size.
    if (accepted) {
        QCOMPARE(prompter.asked().size(), size_t(0));
        QVERIFY(model.modeline.Name.startsWith(QLatin1String("1024 x 768 ")));
        return;
    }
    // A refused rate raises exactly one Warning box with only an Ok button. Both snapshots must
    // compare equal afterwards.
    QCOMPARE(prompter.asked().size(), size_t(1));
    QCOMPARE(prompter.asked()[0].title, QString("Resolution"));
    QCOMPARE(prompter.asked()[0].text, QString("Frame Rate out of range"));
    QCOMPARE(prompter.asked()[0].icon, PromptIcon::Warning);
    QCOMPARE(prompter.asked()[0].buttons, PromptButtons::Ok);
    QCOMPARE(model.modeline, before);
    QCOMPARE(model.scaler, scalerBefore);
}

// The dispatcher hands the CVT text to the reader: the scaler's values and the scaler line.
void TestVesaTiming::cvtFromTheDispatcherReachesTheScalerLine() {
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    ErrorControl errors(prompter, terminator);
    ResolutionEditorModel model(prompter, errors);
    int16_t interlaced = 0;
    QVERIFY(model.Modeline_ByRefresh(1024, 768, 60, interlaced, false));
    // The model's name carries blanks where the generated text had underscores, still 24
    // characters.
    QCOMPARE(model.modeline.Name, QString("1024 x 768 60Hz        U"));
    // 64.25 MHz over a total of 1344 pixels is 47805.06 Hz, shown as 47.805 Khz and as 47805 in
    // the scaler line.
    QCOMPARE(model.display().txt_hfreq, QString("47.805 Khz"));
    QCOMPARE(model.display().txt_pol, QString("-H+V"));
    // From 1024 1080 1184 1344 / 768 771 775 798 come the totals 1344 and 798, the sync widths
    // 1184 − 1080 = 104 and 775 − 771 = 4, and the starts 1344 − 1184 = 160 and 798 − 775 = 23. NP
    // matches -hsync +vsync.
    QCOMPARE(model.display().txt_vml,
             QString("1024 x 768 60Hz        U  R       1024    768     47805   00      1344    "
                     "798     104     4       160     23      NP      "));

    // Interlaced: frame values in the scaler's terms, the start not doubled.
    interlaced = -1;
    model.setInterlacedBox(1);
    QVERIFY(model.Modeline_ByRefresh(1920, 1080, 30, interlaced, false));
    // The CVT field values 540 543 548 564 become frame terms: 2 × 564 = 1128 lines and 2 × 540 =
    // 1080 active. The start, 564 − 548 = 16, is not doubled.
    QCOMPARE(model.scaler.LinesPerField, 1128.0);
    QCOMPARE(model.scaler.VActive, 1080.0);
    QCOMPARE(model.scaler.VStart, 16.0);
    // After the 24-character name and two blanks, the 8-character flags field reads RI for the
    // interlaced mode.
    QCOMPARE(model.display().txt_vml.mid(26, 8), QString("RI      "));
    QVERIFY(prompter.unexpected().isEmpty());
}

// Expected heights match width × b ÷ a rounded to the nearest whole: 1680 × 10 ÷ 16 = 1050, and
// 1366 ÷ 1.333 ≈ 1024.76 gives 1025. A zero in either part must raise instead.
void TestVesaTiming::aspectHeight_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("height"); // -1: division by zero
    QTest::newRow("1680 at 16/10") << 1680.0 << 16.0 << 10.0 << 1050.0;
    QTest::newRow("1024 at 1.333") << 1024.0 << 1.333 << 1.0 << 768.0;
    QTest::newRow("1366 at 1.333") << 1366.0 << 1.333 << 1.0 << 1025.0;
    QTest::newRow("1280 at 16/9") << 1280.0 << 1.777777778 << 1.0 << 720.0;
    QTest::newRow("zero height part") << 1680.0 << 16.0 << 0.0 << -1.0;
    QTest::newRow("zero width part") << 1680.0 << 0.0 << 10.0 << -1.0;
}

void TestVesaTiming::aspectHeight() {
    QFETCH(double, width);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, height);
    // A negative expected height marks the rows where a ScalerError is required rather than a
    // value.
    if (height >= 0) {
        QCOMPARE(::aspectHeight(width, a, b), height);
        return;
    }
    try {
        ::aspectHeight(width, a, b);
        // Reached only when aspectHeight returns normally, which for these rows is a failure.
        QFAIL("a zero part must raise division by zero");
    } catch (const ScalerError& e) {
        QCOMPARE(e.number, Err::DivisionByZero);
    }
}

// QTEST_MAIN provides main for this test class. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestVesaTiming)
#include "tst_vesa_timing.moc"
