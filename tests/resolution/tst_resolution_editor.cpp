// The resolution editor's boxes driven as an operator drives them: the quick tab that makes a
// timing from width, height and frame rate, and the detailed tab on which one is typed by hand.

#include "editor_rig.h"

#include <QTest>

class TestResolutionEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The C locale makes the boxes write and read decimals with a point, which every expected text
    // in this file assumes.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void loadShowsEmptyEditors();
    void readingRules_data();
    void readingRules();
    void heightFollowsWidth_data();
    void heightFollowsWidth();
    void quickCreateNewAppendsTheTiming();
    void quickCreateNewRefusals_data();
    void quickCreateNewRefusals();
    void typingInTheDetailedBoxes();
    void typedFrameRateSetsThePixelClock();
    void pixelClockBoxCleansDoubledPoints_data();
    void pixelClockBoxCleansDoubledPoints();
    void lettersInALocaleBoxAreReported();
    void detailedCreateNewFromTypedTiming();
};

void TestResolutionEditor::loadShowsEmptyEditors() {
    Editor e(fiveEntries());
    QCOMPARE(e.w->windowTitle(), QString("Resolution calculator tool"));
    QCOMPARE(e.w->tabs()->currentIndex(), 0);
    // "&&" is Qt's escape for a literal ampersand in a tab title, so the shown title has a single
    // one.
    QCOMPARE(e.w->tabs()->tabText(1), QString("Advanced Create && Edit Resolution"));
    // Freshly loaded boxes show the clock and times with three decimals and the counts with none.
    QCOMPARE(e.texts({Box::txt_pixel, Box::txt_hactivep, Box::txt_htotalu, Box::txt_vtotall}),
             QStringList({"0.000", "0", "0.000", "0"}));
    // Index 0 of each pair is the negative button. All four start checked, and the scaler words
    // read -1 for negative.
    for (const char* b : {"opt_hpol(0)", "opt_vpol(0)", "opt_dhpol(0)", "opt_dvpol(0)"})
        QVERIFY2(e.c<QAbstractButton>(QString::fromLatin1(b))->isChecked(), b);
    QCOMPARE(e.w->model().scaler.HSyncNegative, int16_t(-1));
    QCOMPARE(e.w->model().scaler.VSyncNegative, int16_t(-1));
    // "Clear all" ran last: it cleared the detailed record's words, the buttons were already set.
    QCOMPARE(e.w->model().detailed.VSyncNegative, int16_t(0));
    QVERIFY(e.c<QAbstractButton>("opt_calcmode(1)")->isChecked());
    QVERIFY(e.c<QGroupBox>("fra_hpol")->isHidden());
    // Five rows, none current; the grid's titles.
    QCOMPARE(e.w->grid()->rowCount(), 5);
    QCOMPARE(e.w->currentEntry(), 0);
    QCOMPARE(e.w->grid()->horizontalHeaderItem(3)->text(), QString("HFreq"));
    // Grid rows count from 0, so row 4 is the fifth entry, while currentEntry counts entries from
    // 1 and uses 0 for none.
    QCOMPARE(e.w->grid()->item(4, 11)->text(), QString("CI"));
    QCOMPARE(e.w->grid()->item(0, 3)->text(), QString("31469"));
    QVERIFY(e.prompter.asked().empty());

    // One picture per tab, for the eye.
    e.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(e.w.get()));
    saveShot(e.w.get(), QStringLiteral("resolution-editor-quick.png"));
    e.w->tabs()->setCurrentIndex(1);
    e.clickRow(3);
    saveShot(e.w.get(), QStringLiteral("resolution-editor-detailed.png"));
}

// The two readings of a box's text (in the C locale).
void TestResolutionEditor::readingRules_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("leading");
    QTest::addColumn<double>("locale"); // NaN: a type mismatch
    // NaN marks the rows where localeNumber must throw; it is never compared, since no number
    // equals NaN.
    const double mismatch = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("plain") << "65" << 65.0 << 65.0;
    QTest::newRow("blanks around") << " 20.677 " << 20.677 << 20.677;
    // The leading reading takes the number at the start of the text: it skips blanks inside it (1
    // 0 24 → 1024), accepts a D exponent (1.5D2 → 150) and &H or &o prefixes (&H1F → 31, &o17 →
    // 15), and stops at a second point or a comma (65..5 → 65, 1,344 → 1). The locale reading
    // accepts only a text that is wholly one number, blanks around it aside.
    QTest::newRow("blanks inside") << "1 0 24" << 1024.0 << mismatch;
    QTest::newRow("trailing letters") << "1024px" << 1024.0 << mismatch;
    QTest::newRow("second point") << "65..5" << 65.0 << mismatch;
    QTest::newRow("D exponent") << "1.5D2" << 150.0 << mismatch;
    QTest::newRow("E exponent, sign") << "-3.5e1" << -35.0 << -35.0;
    QTest::newRow("hexadecimal") << "&H1F" << 31.0 << mismatch;
    QTest::newRow("octal") << "&o17" << 15.0 << mismatch;
    QTest::newRow("letters") << "abc" << 0.0 << mismatch;
    QTest::newRow("grouping") << "1,344" << 1.0 << mismatch;
    // Text without a leading digit reads 0 by the leading rule, and inf is refused by the locale
    // reading too.
    QTest::newRow("no number") << "inf" << 0.0 << mismatch;
}

void TestResolutionEditor::readingRules() {
    QFETCH(QString, text);
    QFETCH(double, leading);
    QFETCH(double, locale);
    QCOMPARE(timing::leadingNumber(text), leading);
    if (std::isnan(locale))
        QVERIFY_THROWS_EXCEPTION(ScalerError, DetailedFields::localeNumber(text));
    else
        QCOMPARE(DetailedFields::localeNumber(text), locale);
}

void TestResolutionEditor::heightFollowsWidth_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("height");
    // For 4/3 the height is width / 1.333: 1024 → 768.2, shown 768, and 1366 → 1024.76, shown
    // 1025.
    QTest::newRow("4/3") << "1024"
                         << "Option1(1)"
                         << ""
                         << ""
                         << "768";
    QTest::newRow("4/3 divides by 1.333") << "1366"
                                          << "Option1(1)"
                                          << ""
                                          << ""
                                          << "1025";
    // 16/9 gives width × 9 / 16: 1920 → 1080 and 1280 → 720.
    QTest::newRow("16/9 1920") << "1920"
                               << "Option1(2)"
                               << ""
                               << ""
                               << "1080";
    QTest::newRow("16/9 1280") << "1280"
                               << "Option1(2)"
                               << ""
                               << ""
                               << "720";
    // Custom parts give width × b / a: 1680 × 10 / 16 = 1050.
    QTest::newRow("custom 16/10") << "1680"
                                  << "Option1(3)"
                                  << "16"
                                  << "10"
                                  << "1050";
    // An empty custom part, the none option or an empty width all leave the height at its 500.
    QTest::newRow("custom, one part empty") << "1680"
                                            << "Option1(3)"
                                            << "16"
                                            << ""
                                            << "500";
    QTest::newRow("none") << "1680"
                          << "Option1(0)"
                          << "16"
                          << "10"
                          << "500";
    QTest::newRow("no width") << ""
                              << "Option1(1)"
                              << ""
                              << ""
                              << "500";
}

void TestResolutionEditor::heightFollowsWidth() {
    QFETCH(QString, width);
    QFETCH(QString, option);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, height);
    Editor e;
    auto* txtv = e.c<QLineEdit>("txtv");
    // 500 works as a marker: a row whose height stays 500 was not computed.
    txtv->setText(QStringLiteral("500"));
    QTest::keyClicks(e.c<QLineEdit>("txt_aspa"), a);
    QTest::keyClicks(e.c<QLineEdit>("txt_aspb"), b);
    QTest::keyClicks(e.c<QLineEdit>("txth"), width);
    QCOMPARE(txtv->text(), QString("500")); // typing a width alone changes nothing
    e.click(option);
    QCOMPARE(txtv->text(), height);
    // The height is reset to 500, and a click inside the height box must compute it again from the
    // same inputs.
    txtv->setText(QStringLiteral("500"));
    QTest::mouseClick(txtv, Qt::LeftButton);
    QCOMPARE(txtv->text(), height);
}

void TestResolutionEditor::quickCreateNewAppendsTheTiming() {
    Editor e(fiveEntries());
    QTest::keyClicks(e.c<QLineEdit>("txth"), QStringLiteral("1024"));
    QTest::keyClicks(e.c<QLineEdit>("txtv"), QStringLiteral("768"));
    QTest::keyClicks(e.c<QLineEdit>("txtf"), QStringLiteral("60"));
    e.prompter.answer(PromptAnswer::Yes);
    // The queued Yes adds the new timing. The add question is the only one asked.
    e.click(QStringLiteral("cmd_calcscreen"));
    QCOMPARE(e.askedTexts(), QStringList({"Add to resolution table ?"}));
    // Worked: a 64.25 MHz clock over 1344 clocks per line gives 64,250,000 / 1344 ≈ 47,805 Hz,
    // shown as 47.805 kHz. Over 798 lines that is 47805 / 798 ≈ 59.906 Hz.
    QCOMPARE(e.c<QLabel>("txt_hfreq")->text(), QString("47.805 Khz"));
    QCOMPARE(e.c<QLabel>("txt_clkline")->text(), QString("1344"));
    QCOMPARE(e.c<QLabel>("txt_linefield")->text(), QString("798"));
    QCOMPARE(e.c<QLabel>("txt_hstart")->text(), QString("160"));
    QCOMPARE(e.c<QLabel>("txt_vstart")->text(), QString("23"));
    // -H+V matches the record's Sync NP below, with the H letter first.
    QCOMPARE(e.c<QLabel>("txt_pol")->text(), QString("-H+V"));
    QCOMPARE(e.texts({Box::txt_pixel, Box::txt_hscanrate, Box::txt_vrefresh, Box::txt_htotalp}),
             QStringList({"64.250", "47.805", "59.906", "1344"}));
    QVERIFY(e.c<QCheckBox>("chk_flags_rgb")->isChecked());

    // at() counts entries from 1 while grid rows count from 0, so entry 6 sits in grid row 5.
    QCOMPARE(e.entries(), 6);
    const ResolutionRecord& r = e.at(6);
    QCOMPARE(r.Name, QString("1024 x 768 60Hz        U"));
    // HFreq is stored in whole hertz, 47.805 kHz × 1000.
    QCOMPARE(r.HFreq, 47805.0);
    QCOMPARE(
        QList<int>({r.HWidth, r.VHeight, r.HTotal, r.VTotal, r.HSync, r.VSync, r.HPos, r.VPos}),
        QList<int>({1024, 768, 1344, 798, 104, 4, 160, 23}));
    QCOMPARE(r.Sync, QString("NP"));
    QCOMPARE(r.Flags, QString("R"));
    // Entry 3 still equals its source, so appending left the earlier entries untouched.
    QCOMPARE(e.at(3), fiveEntries()[3]);
    // The new row is the current one.
    QCOMPARE(e.w->currentEntry(), 6);
    QCOMPARE(e.w->grid()->item(5, 0)->text(), QString("1024 x 768 60Hz        U"));
}

void TestResolutionEditor::quickCreateNewRefusals_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("message");
    // A blank frame rate counts as missing.
    QTest::newRow("missing")
        << "1024"
        << " "
        << "Parameter missing you must enter the screen width, height and frame rate";
    // 99 and 2049, 29.9 and 150.1 each fall just outside the bounds the messages state.
    QTest::newRow("width 99") << "99"
                              << "60"
                              << "H / V must be between 100 and 2048";
    QTest::newRow("width 2049") << "2049"
                                << "60"
                                << "H / V must be between 100 and 2048";
    QTest::newRow("rate 29.9") << "1024"
                               << "29.9"
                               << "Refresh rate must be between 30 and 150Hz";
    QTest::newRow("rate 150.1") << "1024"
                                << "150.1"
                                << "Refresh rate must be between 30 and 150Hz";
    // Passes the tab's own check, refused by the formulas: no question, nothing offered.
    QTest::newRow("rate 150") << "1024"
                              << "150"
                              << "Frame Rate out of range";
    // Passes the range checks by its leading number, is no number: reported, nothing offered.
    QTest::newRow("1024px") << "1024px"
                            << "60"
                            << "An Error Occured in the application";
}

void TestResolutionEditor::quickCreateNewRefusals() {
    QFETCH(QString, width);
    QFETCH(QString, rate);
    QFETCH(QString, message);
    Editor e(fiveEntries());
    // With Yes as the default, a refused timing that reached the add question would be added. It
    // would then show as a sixth entry and a second box.
    e.prompter.setDefaultAnswer(PromptAnswer::Yes);
    QTest::keyClicks(e.c<QLineEdit>("txth"), width);
    QTest::keyClicks(e.c<QLineEdit>("txtv"), QStringLiteral("768"));
    QTest::keyClicks(e.c<QLineEdit>("txtf"), rate);
    e.click(QStringLiteral("cmd_calcscreen"));
    QCOMPARE(e.prompter.asked().size(), size_t(1));
    QVERIFY2(e.prompter.asked()[0].text.startsWith(message),
             qPrintable(e.prompter.asked()[0].text));
    QCOMPARE(e.entries(), 5);
    QCOMPARE(e.text(Box::txt_pixel), QString("0.000")); // the detailed tab was not refilled
}

// The reactions of the boxes while the operator types.
void TestResolutionEditor::typingInTheDetailedBoxes() {
    Editor e;
    DetailedTiming& d = e.w->model().detailed;
    e.type(Box::txt_pixel, QStringLiteral("65"));
    e.type(Box::txt_hactivep, QStringLiteral("1024"));
    // 1024 pixels at 65 MHz last 1024 / 65 ≈ 15.754 µs.
    QCOMPARE(e.text(Box::txt_hactiveu), QString("15.754"));

    e.type(Box::txt_hfrontu, QStringLiteral("0.369"));
    // 0.369 µs × 65 MHz = 23.985 pixels, stored unrounded and shown as 24.
    QCOMPARE(e.text(Box::txt_hfrontp), QString("24"));
    QVERIFY(qAbs(d.HFrontPixels - 23.985) < 1e-9);
    // The value test: a text that reads 0 leaves the stored value alone.
    e.pasteAndRelease(Box::txt_hfrontu, QStringLiteral("0"));
    QCOMPARE(d.HFrontMicros, 0.369);

    // The total: its time box is written, whose change reaction re-reads the shown text.
    e.type(Box::txt_htotalp, QStringLiteral("1344"));
    // 1344 / 65 ≈ 20.677 µs is written to the time box, and its reaction reads 20.677 back.
    // HTotalPixels becomes 20.677 × 65 = 1344.005 and the scan rate 1000 / 20.677 ≈ 48.363 kHz,
    // while the pixel box keeps the typed 1344.
    QCOMPARE(e.texts({Box::txt_htotalu, Box::txt_hscanrate, Box::txt_htotalp}),
             QStringList({"20.677", "48.363", "1344"}));
    QCOMPARE(d.HTotalMicros, 20.677);
    QVERIFY(qAbs(d.HTotalPixels - 1344.005) < 1e-9);
    QVERIFY(qAbs(d.ScanRate - 48.36291531653528) < 1e-9);

    // Leaving a horizontal box rewrites the others from the record, the active pair excepted.
    e.pasteAndRelease(Box::txt_hactivep, QStringLiteral("1024.4"));
    // Text set with no key release leaves the record's sync count at 0, which the focus-out writes
    // back into the box.
    e.box(Box::txt_hsyncp)->setText(QStringLiteral("7"));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(e.box(Box::txt_hactivep), &out);
    QCOMPARE(e.text(Box::txt_hactivep), QString("1024.4"));
    QCOMPARE(e.text(Box::txt_hsyncp), QString("0"));

    // A count beyond what 64 bits can number still shows its own value.
    e.pasteAndRelease(Box::txt_hbackp, QStringLiteral("1e19"));
    e.pasteAndRelease(Box::txt_htotalp, QStringLiteral("-2.5e19"));
    QApplication::sendEvent(e.box(Box::txt_hbackp), &out);
    // 1e19 exceeds the largest signed 64-bit value, about 9.22e18.
    QCOMPARE(e.text(Box::txt_hbackp), QString("10000000000000000000"));
    QCOMPARE(e.text(Box::txt_htotalp), QString("-25000000000000000000"));

    // A scan rate typed with the clock known and the totals empty.
    Editor s;
    DetailedTiming& sd = s.w->model().detailed;
    s.type(Box::txt_pixel, QStringLiteral("65"));
    s.pasteAndRelease(Box::txt_hscanrate, QStringLiteral("48.363"));
    // With 65 MHz known, 1000 / 48.363 ≈ 20.677 µs becomes the line period, and 20.677 × 65 ≈ 1344
    // pixels shows in the count box.
    QVERIFY(qAbs(sd.HTotalMicros - 20.676963794636397) < 1e-9);
    QCOMPARE(s.text(Box::txt_htotalp), QString("1344"));
    QCOMPARE(s.text(Box::txt_htotalu), QString("0.000")); // the line period is not shown

    // A pixel clock typed over stored rows recomputes every time and both rates.
    Editor p;
    DetailedTiming& pd = p.w->model().detailed;
    // The counts are set in the record directly, with no box reaction, so only the clock paste
    // fills the boxes.
    pd.HActivePixels = 1024;
    pd.HFrontPixels = 24;
    pd.HSyncPixels = 136;
    pd.HBackPixels = 160;
    pd.HTotalPixels = 1344;
    pd.VActiveLines = 768;
    pd.VFrontLines = 3;
    pd.VSyncLines = 6;
    pd.VBackLines = 29;
    pd.VTotalLines = 806;
    p.pasteAndRelease(Box::txt_pixel, QStringLiteral("65"));
    // Each horizontal time is count / 65 MHz in µs: 24 → 0.369, 136 → 2.092, 160 → 2.462.
    QCOMPARE(p.texts({Box::txt_hactiveu, Box::txt_hfrontu, Box::txt_hsyncu, Box::txt_hbacku,
                      Box::txt_htotalu}),
             QStringList({"15.754", "0.369", "2.092", "2.462", "20.677"}));
    // Vertical times are lines × about 20.677 µs, in ms: 768 → 15.880, 29 → 0.600, 806 → 16.666.
    // The refresh is 48363 / 806 ≈ 60.004 Hz.
    QCOMPARE(p.texts({Box::txt_vactivem, Box::txt_vfrontm, Box::txt_vsyncm, Box::txt_vbackm,
                      Box::txt_vtotalm}),
             QStringList({"15.880", "0.062", "0.124", "0.600", "16.666"}));
    QCOMPARE(p.texts({Box::txt_hscanrate, Box::txt_vrefresh}), QStringList({"48.363", "60.004"}));
    QVERIFY(p.prompter.asked().empty());
}

void TestResolutionEditor::typedFrameRateSetsThePixelClock() {
    Editor e;
    DetailedTiming& d = e.w->model().detailed;
    // Rate and totals are set directly, so typing the frame rate has to solve for the clock.
    d.ScanRate = 48.363;
    d.HTotalPixels = 1344;
    d.VTotalLines = 806;
    // Worked: 60 × 806 × 1344 = 64,995,840 Hz, shown as 64.996 and read back as exactly that. The
    // other boxes follow from the rounded clock (1344 / 64.996 ≈ 20.678 µs), so the rates land
    // near 48.363 and 60 but not on them.
    e.pasteAndRelease(Box::txt_vrefresh, QStringLiteral("60"));
    QVERIFY(qAbs(d.PixelClock - 64.996) < 1e-12); // read back from the box
    QCOMPARE(e.texts({Box::txt_pixel, Box::txt_htotalu, Box::txt_hscanrate, Box::txt_vtotalm,
                      Box::txt_vrefresh}),
             QStringList({"64.996", "20.678", "48.361", "16.666", "60.001"}));
}

void TestResolutionEditor::pixelClockBoxCleansDoubledPoints_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("clock");
    // On the plain period key, one pair of doubled points is removed: 65..5 → 65.5 and 65...5 →
    // 65..5. The stored clock is the leading number, which stops at a second point, so 65..5 gives
    // 65.
    QTest::newRow("two points") << "65..5" << false << "65.5" << 65.5;
    QTest::newRow("three points") << "65...5" << false << "65..5" << 65.0;
    // With the keypad modifier the pasted text is left as it is.
    QTest::newRow("keypad decimal key") << "65..5" << true << "65..5" << 65.0;
}

void TestResolutionEditor::pixelClockBoxCleansDoubledPoints() {
    QFETCH(QString, text);
    QFETCH(bool, keypad);
    QFETCH(QString, shown);
    QFETCH(double, clock);
    Editor e;
    e.pasteAndRelease(Box::txt_pixel, text, Qt::Key_Period,
                      keypad ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(e.text(Box::txt_pixel), shown);
    QCOMPARE(e.w->model().detailed.PixelClock, clock);
}

void TestResolutionEditor::lettersInALocaleBoxAreReported() {
    Editor e;
    DetailedTiming& d = e.w->model().detailed;
    e.type(Box::txt_pixel, QStringLiteral("65"));
    e.type(Box::txt_hactivep, QStringLiteral("1024"));
    e.prompter.answer(PromptAnswer::Yes); // "Attempt to continue?"
    QVERIFY(e.prompter.asked().empty());
    // The horizontal box reads by the locale rule, so abc throws and the error box is asked. The
    // stored 1024 and its time of 15.754 µs stay.
    e.pasteAndRelease(Box::txt_hactivep, QStringLiteral("abc"));
    QCOMPARE(e.prompter.asked().size(), size_t(1));
    QCOMPARE(e.prompter.asked()[0].title, QString("Application problem"));
    QCOMPARE(d.HActivePixels, 1024.0);
    QCOMPARE(e.text(Box::txt_hactiveu), QString("15.754"));
    // In the vertical active box letters store 0 once the scan rate is known (its main rule is
    // the leading number), and are reported while it is 0 (its fallback reads by the locale).
    d.ScanRate = 48.363;
    d.VActiveLines = 768;
    e.pasteAndRelease(Box::txt_vactivel, QStringLiteral("abc"));
    QCOMPARE(d.VActiveLines, 0.0);
    QCOMPARE(e.prompter.asked().size(), size_t(1));
    d.ScanRate = 0;
    d.VActiveLines = 768;
    // A second Yes is queued, since the fallback path asks again.
    e.prompter.answer(PromptAnswer::Yes);
    e.pasteAndRelease(Box::txt_vactivel, QStringLiteral("abcd"));
    QCOMPARE(d.VActiveLines, 768.0);
    QCOMPARE(e.prompter.asked().size(), size_t(2));
}

void TestResolutionEditor::detailedCreateNewFromTypedTiming() {
    Editor e(fiveEntries());
    // The detailed tab is made current before typing, as an operator would do.
    e.w->tabs()->setCurrentIndex(1);
    e.type(Box::txt_pixel, QStringLiteral("65"));
    e.type(Box::txt_hactivep, QStringLiteral("1024"));
    // The horizontal total is 1024 + 24 + 136 + 160 = 1344 and the vertical one 768 + 3 + 6 + 29 =
    // 806. With 65 MHz the refresh comes to 60.004 Hz.
    e.type(Box::txt_hfrontp, QStringLiteral("24"));
    e.type(Box::txt_hsyncp, QStringLiteral("136"));
    e.type(Box::txt_hbackp, QStringLiteral("160"));
    e.type(Box::txt_vactivel, QStringLiteral("768"));
    e.type(Box::txt_vfrontl, QStringLiteral("3"));
    e.type(Box::txt_vsyncl, QStringLiteral("6"));
    e.type(Box::txt_vbackl, QStringLiteral("29"));
    // No declines the add, yet the totals, times and name are already recomputed when the question
    // is asked.
    e.prompter.answer(PromptAnswer::No);
    e.click(QStringLiteral("cmd_validate"));
    QCOMPARE(e.askedTexts(), QStringList({"Add to resolution table ?"}));
    QCOMPARE(e.entries(), 5);
    QCOMPARE(e.texts({Box::txt_htotalp, Box::txt_vtotall, Box::txt_htotalu, Box::txt_hscanrate,
                      Box::txt_vtotalm, Box::txt_vrefresh}),
             QStringList({"1344", "806", "20.677", "48.363", "16.666", "60.004"}));
    // The name carries the computed refresh to three decimals, with underscores as padding.
    QCOMPARE(e.c<QLineEdit>("txt_name")->text(), QString("1024 x 768 60.004Hz____U"));

    // The same timing is offered again on a second click, and Yes adds it this time.
    e.prompter.answer(PromptAnswer::Yes);
    e.click(QStringLiteral("cmd_validate"));
    QCOMPARE(e.entries(), 6);
    const ResolutionRecord& r = e.at(6);
    QCOMPARE(r.Name, QString("1024 x 768 60.004Hz____U"));
    // HFreq is in whole hertz, 48.363 kHz × 1000. HPos and VPos are the back porches, 160 and 29.
    QCOMPARE(r.HFreq, 48363.0);
    QCOMPARE(
        QList<int>({r.HWidth, r.VHeight, r.HTotal, r.VTotal, r.HSync, r.VSync, r.HPos, r.VPos}),
        QList<int>({1024, 768, 1344, 806, 136, 6, 160, 29}));
    // NN follows the negative buttons selected at load.
    QCOMPARE(r.Sync, QString("NN"));
    QCOMPARE(r.Flags, QString("R"));
    QCOMPARE(r.INumber, 0);
}

QTEST_MAIN(TestResolutionEditor)
#include "tst_resolution_editor.moc"
