// The detailed timing tab's record and operations: clearing, the three completion passes, the
// check, the derivation of the scaler's values and the filling from a resolution.

#include "error_control.h"
#include "prompter.h"
#include "resolution_editor_model.h"
#include "terminator.h"

#include <QTest>

using Box = DetailedBox;

namespace {

// Drives the editor's model with no window, so the tests reach its record, boxes and prompts
// directly; members start in declaration order, so the prompter and terminator exist before errors
// and model take references to them.
struct Editor {
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    ErrorControl errors{prompter, terminator};
    ResolutionEditorModel model{prompter, errors};
    Editor() { model.cmd_clear_Click(); } // what the window's load runs

    QStringList boxes(std::initializer_list<Box> list) const {
        QStringList out;
        for (Box b : list)
            out << model.boxText(b);
        return out;
    }
    // "&Create New" on the detailed tab: three passes, then the check.
    bool createNew() {
        model.validate_Detailed();
        model.validate_Detailed();
        model.validate_Detailed();
        // The result is the check's alone; per the tests below, a failing check leaves one warning
        // on the prompter and a passing one leaves none.
        return model.validate_check();
    }
    // The parts sum to 1344 pixels and 806 lines at 65 MHz; both totals stay zero for the
    // completion passes to fill in.
    void enterXga() {
        DetailedTiming& d = model.detailed;
        d.PixelClock = 65;
        d.HActivePixels = 1024;
        d.HFrontPixels = 24;
        d.HSyncPixels = 136;
        d.HBackPixels = 160;
        d.VActiveLines = 768;
        d.VFrontLines = 3;
        d.VSyncLines = 6;
        d.VBackLines = 29;
    }
};

} // namespace

// Qt Test runs each private slot as a test function, and each _data slot supplies the rows for the
// slot of the same name.
class TestDetailedTiming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clearShowsZerosAndNegativePolarity();
    void threePassesCompleteTheWorkedExample();
    void onePassCompletesTheMissingActiveWidth();
    void totalSmallerThanItsPartsGivesNegativeMember();
    void checkMessages_data();
    void checkMessages();
    void greenAreaAloneIncomplete();
    void flags_data();
    void flags();
    void interlacedNameAndKeptTitle();
    void pixelClockWhileTypingDoesNotResum();
    void lineTotalBoxChangeIsAnnounced();
    void fillFromQuickTabTiming();
    void zeroDivisorsAreReportedAndChangeNothing();
};

void TestDetailedTiming::clearShowsZerosAndNegativePolarity() {
    Editor e;
    // Boxes that hold pixel or line counts show "0"; the time, rate and clock boxes show three
    // decimals.
    for (int i = 0; i < kDetailedBoxCount; ++i) {
        const Box b = static_cast<Box>(i);
        QCOMPARE(e.model.boxText(b), QString(detailedBoxIsCount(b) ? "0" : "0.000"));
    }
    QCOMPARE(e.model.polarityButtons().h, 0);
    QCOMPARE(e.model.polarityButtons().v, 0);
    QCOMPARE(int(e.model.scaler.HSyncNegative), -1);
    QCOMPARE(int(e.model.detailed.VSyncNegative), -1);

    // A later clear zeroes the values again and keeps title, name and flag boxes.
    e.enterXga();
    e.model.txt_name = QStringLiteral("Mine");
    e.model.chk_flags_ccir = 1;
    e.model.detailed.Name = QStringLiteral("Mine");
    e.model.redisplay();
    // The clear follows a full entry, a title, a name and a ticked CCIR box, so it shows what a
    // clear leaves untouched.
    e.model.cmd_clear_Click();
    QCOMPARE(e.model.boxText(Box::txt_hactivep), QString("0"));
    QCOMPARE(e.model.boxText(Box::txt_pixel), QString("0.000"));
    QCOMPARE(e.model.detailed.PixelClock, 0.0);
    QCOMPARE(e.model.txt_name, QString("Mine"));
    QCOMPARE(e.model.detailed.Name, QString("Mine"));
    QCOMPARE(e.model.chk_flags_ccir, 1);
}

void TestDetailedTiming::threePassesCompleteTheWorkedExample() {
    Editor e;
    e.enterXga();
    QVERIFY(e.createNew());
    // 1344/65 gives a 20.677 µs line, 65000/1344 gives 48.363 kHz, 806 × 20.677 µs gives 16.666
    // ms, and 48363/806 gives 60.004 Hz.
    QCOMPARE(e.boxes({Box::txt_htotalp, Box::txt_vtotall, Box::txt_htotalu, Box::txt_hscanrate,
                      Box::txt_vtotalm, Box::txt_vrefresh}),
             QStringList({"1344", "806", "20.677", "48.363", "16.666", "60.004"}));
    // Each pixel count is divided by the 65 MHz clock, for example 1024/65 = 15.754 µs and 160/65
    // = 2.462 µs.
    QCOMPARE(e.boxes({Box::txt_hactiveu, Box::txt_hfrontu, Box::txt_hsyncu, Box::txt_hbacku}),
             QStringList({"15.754", "0.369", "2.092", "2.462"}));
    // Each line count is multiplied by the 20.677 µs line period, for example 29 lines give 599.6
    // µs, shown as 0.600 ms.
    QCOMPARE(e.boxes({Box::txt_vactivem, Box::txt_vfrontm, Box::txt_vsyncm, Box::txt_vbackm}),
             QStringList({"15.880", "0.062", "0.124", "0.600"}));
    // The generated title is padded with underscores to 23 characters and ends in "U", 24
    // characters in all.
    QCOMPARE(e.model.txt_name, QString("1024 x 768 60.004Hz____U"));
    QCOMPARE(e.model.detailed.Name, QString("1024 x 768 60.004Hz____U"));
    QCOMPARE(e.model.chk_flags_rgb, 1);
    QCOMPARE(e.model.scaler.Flags, QString("R"));
    QCOMPARE(e.model.detailed.PixelClock, 65.0); // never changed by the passes
    QVERIFY(e.prompter.asked().empty());

    // The derivation: modeline positions from the totals, then the scaler's values.
    QVERIFY(e.model.calc_detailed_parameters());
    const ModelineRecord& m = e.model.modeline;
    QCOMPARE(m.Name, QString("1024 x 768 60.004Hz____U"));
    // Sync starts after active plus front porch and ends one sync width later: 1024+24 = 1048,
    // 1048+136 = 1184, 768+3 = 771, 771+6 = 777.
    QCOMPARE(qRound(m.HSyncStart), 1048);
    QCOMPARE(qRound(m.HSyncEnd), 1184);
    QCOMPARE(qRound(m.VSyncStart), 771);
    QCOMPARE(qRound(m.VSyncEnd), 777);
    // The scaler line carries the scan rate in Hz (48363) and "NN" because the cleared record has
    // both sync polarities negative.
    QCOMPARE(e.model.display().txt_vml,
             QString("1024 x 768 60.004Hz____U  R       1024    768     48363   00      1344    "
                     "806     136     6       160     29      NN      "));
}

void TestDetailedTiming::onePassCompletesTheMissingActiveWidth() {
    Editor e;
    DetailedTiming& d = e.model.detailed;
    d.PixelClock = 65;
    d.HFrontPixels = 24;
    d.HSyncPixels = 136;
    d.HBackPixels = 160;
    d.HTotalPixels = 1344;
    // A single pass is enough when the other four members and the clock are known: 1344-24-136-160
    // = 1024, and 1024/65 = 15.754 µs.
    e.model.validate_Detailed();
    QCOMPARE(d.HActivePixels, 1024.0);
    QCOMPARE(e.model.boxText(Box::txt_hactiveu), QString("15.754"));
}

void TestDetailedTiming::totalSmallerThanItsPartsGivesNegativeMember() {
    Editor e;
    DetailedTiming& d = e.model.detailed;
    d.PixelClock = 10;
    d.HActivePixels = 256;
    d.HFrontPixels = 24;
    d.HSyncPixels = 40;
    d.HTotalPixels = 300;
    // The back porch is the total minus the other parts, 300-(256+24+40) = -20, with no clamping;
    // at 10 MHz that is -2.000 µs.
    QVERIFY(e.createNew());
    QCOMPARE(e.model.boxText(Box::txt_hbackp), QString("-20"));
    QCOMPARE(e.model.boxText(Box::txt_hbacku), QString("-2.000"));
}

void TestDetailedTiming::checkMessages_data() {
    QTest::addColumn<double>("clock");
    QTest::addColumn<QList<double>>("hPixels"); // active, front, sync, back, total
    QTest::addColumn<QString>("message");       // empty: the check passes
    QTest::addColumn<QString>("title");
    QTest::newRow("everything zero")
        << 0.0 << QList<double>({0, 0, 0, 0, 0})
        << "You must enter 4 of the 5 Red parameters and 2 of the 3 Green parameters"
        << "0 x 0 0.000Hz__________U";
    // Front porch and sync are zero, so only three of the five horizontal members are known.
    QTest::newRow("two members missing") << 65.0 << QList<double>({1024, 0, 0, 160, 1344})
                                         << "You must enter 4 of the 5 parameters in the Red area"
                                         << "1024 x 0 0.000Hz_______U";
    // All four parts are known, but with no clock the check still asks for both areas.
    QTest::newRow("counts without clock or scan rate")
        << 0.0 << QList<double>({1024, 24, 136, 160, 0})
        << "You must enter 4 of the 5 Red parameters and 2 of the 3 Green parameters"
        << "1024 x 0 0.000Hz_______U";
    // With a clock, the horizontal side passes even though every vertical value stays zero.
    QTest::newRow("horizontal side alone passes")
        << 65.0 << QList<double>({1024, 24, 136, 160, 0}) << ""
        << "1024 x 0 0.000Hz_______U";
}

void TestDetailedTiming::checkMessages() {
    QFETCH(double, clock);
    QFETCH(QList<double>, hPixels);
    QFETCH(QString, message);
    QFETCH(QString, title);
    Editor e;
    DetailedTiming& d = e.model.detailed;
    d.PixelClock = clock;
    d.HActivePixels = hPixels[0];
    d.HFrontPixels = hPixels[1];
    d.HSyncPixels = hPixels[2];
    d.HBackPixels = hPixels[3];
    d.HTotalPixels = hPixels[4];
    // The title and the RGB tick are set whether or not the check passes.
    QCOMPARE(e.createNew(), message.isEmpty());
    QCOMPARE(e.model.txt_name, title);
    QCOMPARE(e.model.chk_flags_rgb, 1);
    if (message.isEmpty()) {
        QVERIFY(e.prompter.asked().empty());
        return;
    }
    QCOMPARE(e.prompter.asked().size(), size_t(1));
    QCOMPARE(e.prompter.asked()[0].title, QString("Detailed timing entry"));
    QCOMPARE(e.prompter.asked()[0].text, message);
    QCOMPARE(e.prompter.asked()[0].icon, PromptIcon::Warning);
}

// After the passes a known line period always gives a scan rate; the check on its own still
// names the green area when only it is missing.
void TestDetailedTiming::greenAreaAloneIncomplete() {
    Editor e;
    DetailedTiming& d = e.model.detailed;
    d.HActiveMicros = 15.754;
    d.HFrontMicros = 0.369;
    d.HSyncMicros = 2.092;
    d.HBackMicros = 2.462;
    d.HTotalMicros = 20.677;
    // The check is called without the passes, so the line period never yields a scan rate and only
    // the green area is incomplete.
    QVERIFY(!e.model.validate_check());
    QCOMPARE(e.prompter.asked().back().text,
             QString("You must enter 2 of the 3 parameters in the Green area"));
}

void TestDetailedTiming::flags_data() {
    QTest::addColumn<int>("rgb");
    QTest::addColumn<int>("ccir");
    QTest::addColumn<int>("interlaced");
    QTest::addColumn<QString>("flags");
    // With neither box ticked, the pass ticks RGB itself; the letters come in the order C, R, I.
    QTest::newRow("none ticks RGB") << 0 << 0 << 0 << "R";
    QTest::newRow("CCIR") << 0 << 1 << 0 << "C";
    QTest::newRow("CCIR and RGB") << 1 << 1 << 0 << "CR";
    QTest::newRow("CCIR RGB interlaced") << 1 << 1 << 1 << "CRI";
    QTest::newRow("interlaced alone") << 0 << 0 << 1 << "RI";
    // A state of 2 in the interlace box adds no letter.
    QTest::newRow("grey interlace box adds nothing") << 1 << 0 << 2 << "R";
}

void TestDetailedTiming::flags() {
    QFETCH(int, rgb);
    QFETCH(int, ccir);
    QFETCH(int, interlaced);
    QFETCH(QString, flags);
    Editor e;
    e.model.chk_flags_rgb = rgb;
    e.model.chk_flags_ccir = ccir;
    e.model.setInterlacedBox(interlaced);
    e.model.validate_Detailed();
    QCOMPARE(e.model.scaler.Flags, flags);
}

void TestDetailedTiming::interlacedNameAndKeptTitle() {
    Editor e;
    DetailedTiming& d = e.model.detailed;
    // The parts give 2200 pixels and 562 lines; 74.25 MHz/2200 is 33.75 kHz, and 33750/562 gives
    // the 60.053 Hz in the title, where "i" follows the line count.
    d.PixelClock = 74.25;
    d.HActivePixels = 1920;
    d.HFrontPixels = 88;
    d.HSyncPixels = 44;
    d.HBackPixels = 148;
    d.VActiveLines = 540;
    d.VFrontLines = 2;
    d.VSyncLines = 5;
    d.VBackLines = 15;
    e.model.setInterlacedBox(1);
    QVERIFY(e.createNew());
    QCOMPARE(e.model.txt_name, QString("1920 x 540i 60.053Hz___U"));
    QCOMPARE(e.model.scaler.Flags, QString("RI"));
    // The scaler's values are derived as for a progressive modeline.
    QVERIFY(e.model.calc_detailed_parameters());
    // The 562 lines per field equal the vertical sum entered, with no doubling for interlace.
    QCOMPARE(e.model.scaler.LinesPerField, 562.0);

    // A title of spaces counts as blank; one with text is taken untrimmed.
    e.model.txt_name = QStringLiteral("   ");
    e.model.validate_Detailed();
    // Three spaces are replaced by a generated 24-character title.
    QCOMPARE(e.model.txt_name.size(), 24);
    e.model.txt_name = QStringLiteral(" Mine ");
    e.model.validate_Detailed();
    QCOMPARE(e.model.detailed.Name, QString(" Mine "));
}

void TestDetailedTiming::pixelClockWhileTypingDoesNotResum() {
    Editor e;
    DetailedTiming& d = e.model.detailed;
    d.HActivePixels = 1024;
    d.HFrontPixels = 24;
    d.HSyncPixels = 136;
    d.HBackPixels = 160;
    d.ScanRate = 48.363;
    // The clock comes from the scan rate times the summed total: 48.363 kHz × 1344 gives 65.000
    // MHz, and then 1344/65 gives 20.677 µs.
    e.model.detailed_calc_pixelclk();
    QCOMPARE(d.HTotalPixels, 1344.0);
    QCOMPARE(e.model.boxText(Box::txt_pixel), QString("65.000"));
    QCOMPARE(e.model.boxText(Box::txt_htotalu), QString("20.677"));
    d.HFrontPixels = 40; // a part changes: the total stays until the next completion
    e.model.detailed_calc_pixelclk();
    QCOMPARE(d.HTotalPixels, 1344.0);
    // A full pass sums the parts again: 1024+40+136+160 = 1360.
    e.model.validate_Detailed();
    QCOMPARE(e.model.boxText(Box::txt_htotalp), QString("1360"));
}

// The line-period box announces each change of its text (the single boxes react to it) and
// nothing when the text stays the same.
void TestDetailedTiming::lineTotalBoxChangeIsAnnounced() {
    Editor e;
    int announced = 0;
    // The hook counts only announcements for the line-period box.
    e.model.onBoxChanged = [&](Box b) {
        if (b == Box::txt_htotalu)
            ++announced;
    };
    e.enterXga();
    e.model.validate_Detailed();
    // The first pass changes that box from 0.000 to 20.677; the second pass and the reformat write
    // the same text, so the count stays at one.
    QCOMPARE(announced, 1);
    e.model.validate_Detailed();
    e.model.format_detailed_paramaeters();
    QCOMPARE(announced, 1);

    // Leaving a box rewrites the others from the record but not the two active-width boxes.
    e.model.setBoxText(Box::txt_hactivep, QStringLiteral("1024.4"));
    e.model.setBoxText(Box::txt_hfrontp, QStringLiteral("99"));
    e.model.format_detailed_paramaeters();
    QCOMPARE(e.model.boxText(Box::txt_hactivep), QString("1024.4"));
    QCOMPARE(e.model.boxText(Box::txt_hfrontp), QString("24"));
}

// The quick tab's "&Create New" fills the detailed tab from the records it made.
void TestDetailedTiming::fillFromQuickTabTiming() {
    Editor e;
    int16_t interlaced = 0;
    e.model.modeline.Flags = QStringLiteral("CR");
    // The quick tab's generator makes the records for 1024 x 768 at 60 Hz, which the fill then
    // copies into the detailed record.
    QVERIFY(e.model.Modeline_ByRefresh(1024, 768, 60, interlaced, false));
    // The flags are set again right before the fill, so the fill reads "CR" whatever the generator
    // left; both boxes come out ticked.
    e.model.modeline.Flags = QStringLiteral("CR");
    QVERIFY(e.model.fill_detailed_parameters());
    // 64.25 MHz/1344 gives 47.805 kHz, and 47805/798 gives 59.906 Hz.
    QCOMPARE(e.boxes({Box::txt_pixel, Box::txt_hscanrate, Box::txt_vrefresh}),
             QStringList({"64.250", "47.805", "59.906"}));
    QCOMPARE(e.boxes({Box::txt_hactivep, Box::txt_hfrontp, Box::txt_hsyncp, Box::txt_hbackp,
                      Box::txt_htotalp}),
             QStringList({"1024", "56", "104", "160", "1344"}));
    QCOMPARE(e.boxes({Box::txt_vactivel, Box::txt_vfrontl, Box::txt_vsyncl, Box::txt_vbackl,
                      Box::txt_vtotall}),
             QStringList({"768", "3", "4", "23", "798"}));
    // 1024/64.25 = 15.938 µs, 1344/64.25 = 20.918 µs, and 798 × 20.918 µs = 16.693 ms.
    QCOMPARE(e.boxes({Box::txt_hactiveu, Box::txt_htotalu, Box::txt_vtotalm}),
             QStringList({"15.938", "20.918", "16.693"}));
    // Unlike the detailed tab's own title, this one is padded with spaces and shows the refresh
    // rate without decimals.
    QCOMPARE(e.model.txt_name, QString("1024 x 768 60Hz        U"));
    QCOMPARE(e.model.chk_flags_rgb, 1);
    QCOMPARE(e.model.chk_flags_ccir, 1);
    QCOMPARE(e.model.interlacedBox(), 0);
}

void TestDetailedTiming::zeroDivisorsAreReportedAndChangeNothing() {
    Editor e;
    // Each application-problem prompt is answered Yes, and the test then checks that no
    // termination was requested.
    e.prompter.setDefaultAnswer(PromptAnswer::Yes);
    // fill_detailed_parameters with a resolution that has no line rate.
    e.enterXga();
    const DetailedTiming before = e.model.detailed;
    // A zero line rate with nonzero totals leaves the fill nothing to divide by, so it must fail
    // before it writes into the record.
    e.model.scaler.HFreq = 0;
    e.model.scaler.ClocksPerLine = 1344;
    e.model.scaler.HTotal = 1344;
    e.model.scaler.VTotal = 806;
    QVERIFY(!e.model.fill_detailed_parameters());
    QCOMPARE(e.model.detailed, before);

    // calc_detailed_parameters with all five times and no clock: no line total to divide by.
    Editor f;
    f.prompter.setDefaultAnswer(PromptAnswer::Yes);
    DetailedTiming& d = f.model.detailed;
    // Only times are entered: their sum gives a line period, but with no clock there are no pixel
    // totals.
    d.HActiveMicros = 15.754;
    d.HFrontMicros = 0.369;
    d.HSyncMicros = 2.092;
    d.HBackMicros = 2.462;
    QVERIFY(f.createNew()); // the line period gives a scan rate: the check passes
    const ModelineRecord modelineBefore = f.model.modeline;
    const ScalerParams scalerBefore = f.model.scaler;
    // The failed derivation leaves both the modeline and the scaler parameters as they were.
    QVERIFY(!f.model.calc_detailed_parameters());
    QCOMPARE(f.model.modeline, modelineBefore);
    QCOMPARE(f.model.scaler, scalerBefore);
    // Each editor's last prompt must be the problem report, and neither run may end the program.
    for (const Editor* ed : {&e, &f}) {
        QCOMPARE(ed->prompter.asked().back().title, QString("Application problem"));
        QVERIFY(!ed->terminator.requested());
    }
}

// QTEST_MAIN supplies main, which creates the application and runs every test slot; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDetailedTiming)
#include "tst_detailed_timing.moc"
