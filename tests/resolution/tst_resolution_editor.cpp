// The resolution editor window driven as an operator drives it: typing into its boxes, clicking
// its buttons, its table and its menus, against a real simulator over loopback TCP for the scaler
// commands.

#include "../mainwindow/mainwin_fixture.h"
#include "../transfers/helper_sim_rig.h"
#include "frm_resCreateEdit.h"
#include "timing_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <limits>

using Box = DetailedBox;

namespace {

ResolutionRecord entry(const char* name, int w, int h, double hfreq, int htotal, int vtotal,
                       int hsync, int vsync, int hpos, int vpos, const char* sync,
                       const char* flags = "R") {
    ResolutionRecord r;
    r.Name = QString::fromLatin1(name);
    r.HWidth = int16_t(w);
    r.VHeight = int16_t(h);
    r.HFreq = hfreq;
    r.HTotal = int16_t(htotal);
    r.VTotal = int16_t(vtotal);
    r.HSync = int16_t(hsync);
    r.VSync = int16_t(vsync);
    r.HPos = int16_t(hpos);
    r.VPos = int16_t(vpos);
    r.Sync = QString::fromLatin1(sync);
    r.Flags = QString::fromLatin1(flags);
    return r;
}

struct Editor {
    SimRig rig;
    AppContext& ctx = rig.ctx;
    ScriptedPrompter& prompter = rig.prompter;
    std::unique_ptr<frm_resCreateEdit> w;

    explicit Editor(ResolutionArrayType table = ResolutionArrayType(1)) {
        ctx.state.ProgramFolder = rig.dir.path() + QLatin1Char('/');
        ctx.errors.starterrorhandler(rig.dir.filePath(QStringLiteral("error.log")), 2);
        ctx.state.ResolutionArray = std::move(table);
        w = std::make_unique<frm_resCreateEdit>(ctx);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("editor window not exposed");
    }
    template <class T = QWidget> T* c(const QString& name) const {
        T* x = w->findChild<T*>(name);
        if (!x)
            qFatal("no control %s", qPrintable(name));
        return x;
    }
    QLineEdit* box(Box b) const { return w->box(b); }
    QString text(Box b) const { return box(b)->text(); }
    // Types into a box key by key, as the operator does.
    void type(Box b, const QString& keys) {
        box(b)->clear();
        QTest::keyClicks(box(b), keys);
    }
    // Puts a text into a box (as pasting does) and releases one key in it.
    void pasteAndRelease(Box b, const QString& t, Qt::Key key = Qt::Key_End,
                         Qt::KeyboardModifiers mods = Qt::NoModifier) {
        box(b)->setText(t);
        QTest::keyRelease(box(b), key, mods);
    }
    QStringList texts(std::initializer_list<Box> list) const {
        QStringList out;
        for (Box b : list)
            out << text(b);
        return out;
    }
    // Clicks a button, on whichever tab it is.
    void click(const QString& button) {
        QAbstractButton* b = c<QAbstractButton>(button);
        for (int i = 0; i < w->tabs()->count(); ++i)
            if (w->tabs()->widget(i)->isAncestorOf(b))
                w->tabs()->setCurrentIndex(i);
        // On the indicator: a check box or option button takes clicks on its box and caption only.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    void clickRow(int entry) {
        QTableWidget* g = w->grid();
        const QRect r = g->visualItemRect(g->item(entry - 1, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList askedTexts() const {
        QStringList out;
        for (const PromptRequest& r : prompter.asked())
            out << r.text;
        return out;
    }
    int entries() const { return int(ctx.state.ResolutionArray.size()) - 1; }
    const ResolutionRecord& at(int k) const { return ctx.state.ResolutionArray[size_t(k)]; }
};

ResolutionArrayType fiveEntries() {
    return {ResolutionRecord(),
            entry("640x480", 640, 480, 31469, 800, 525, 96, 2, 48, 33, "NP"),
            entry("800x600", 800, 600, 37879, 1056, 628, 128, 4, 88, 23, "PP"),
            entry("1024x768", 1024, 768, 48363, 1344, 806, 136, 6, 160, 29, "NN"),
            entry("1280x1024", 1280, 1024, 63981, 1688, 1066, 112, 3, 248, 38, "PP"),
            entry("720x576 CCIR", 720, 576, 15625, 864, 625, 64, 3, 68, 22, "NN", "CI")};
}

void saveShot(QWidget* w, const QString& name) {
    const QString out = qEnvironmentVariable("Q5_TEST_OUTPUT");
    if (!out.isEmpty() && QDir().mkpath(out))
        w->grab().save(QDir(out).filePath(name));
}

} // namespace

class TestResolutionEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
    void rowLoadsIntoBothTabs();
    void rowWithoutLineTotalIsReported();
    void updateRewritesTheCurrentEntry();
    void updateWithoutADataRowDoesNothing();
    void entryFromTheEditor_data();
    void entryFromTheEditor();
    void appendBeyondTheLastNumberIsRefused();
    void popupMenuAndDelete();
    void linuxModelineCommand();
    void interlaceAndPolarityMirror();
    void loadCancelledShowsTheArrayAgain();
    void scalerProgramThenReadBack();
    void scalerMenuRefusals();
    void quickGuide();
    void mainWindowCommitsAndReconnects_data();
    void mainWindowCommitsAndReconnects();
};

void TestResolutionEditor::loadShowsEmptyEditors() {
    Editor e(fiveEntries());
    QCOMPARE(e.w->windowTitle(), QString("Resolution calculator tool"));
    QCOMPARE(e.w->tabs()->currentIndex(), 0);
    QCOMPARE(e.w->tabs()->tabText(1), QString("Advanced Create && Edit Resolution"));
    QCOMPARE(e.texts({Box::txt_pixel, Box::txt_hactivep, Box::txt_htotalu, Box::txt_vtotall}),
             QStringList({"0.000", "0", "0.000", "0"}));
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
    const double mismatch = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("plain") << "65" << 65.0 << 65.0;
    QTest::newRow("blanks around") << " 20.677 " << 20.677 << 20.677;
    QTest::newRow("blanks inside") << "1 0 24" << 1024.0 << mismatch;
    QTest::newRow("trailing letters") << "1024px" << 1024.0 << mismatch;
    QTest::newRow("second point") << "65..5" << 65.0 << mismatch;
    QTest::newRow("D exponent") << "1.5D2" << 150.0 << mismatch;
    QTest::newRow("E exponent, sign") << "-3.5e1" << -35.0 << -35.0;
    QTest::newRow("hexadecimal") << "&H1F" << 31.0 << mismatch;
    QTest::newRow("octal") << "&o17" << 15.0 << mismatch;
    QTest::newRow("letters") << "abc" << 0.0 << mismatch;
    QTest::newRow("grouping") << "1,344" << 1.0 << mismatch;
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
    QTest::newRow("custom 16/10") << "1680"
                                  << "Option1(3)"
                                  << "16"
                                  << "10"
                                  << "1050";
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
    txtv->setText(QStringLiteral("500"));
    QTest::keyClicks(e.c<QLineEdit>("txt_aspa"), a);
    QTest::keyClicks(e.c<QLineEdit>("txt_aspb"), b);
    QTest::keyClicks(e.c<QLineEdit>("txth"), width);
    QCOMPARE(txtv->text(), QString("500")); // typing a width alone changes nothing
    e.click(option);
    QCOMPARE(txtv->text(), height);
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
    e.click(QStringLiteral("cmd_calcscreen"));
    QCOMPARE(e.askedTexts(), QStringList({"Add to resolution table ?"}));
    QCOMPARE(e.c<QLabel>("txt_hfreq")->text(), QString("47.805 Khz"));
    QCOMPARE(e.c<QLabel>("txt_clkline")->text(), QString("1344"));
    QCOMPARE(e.c<QLabel>("txt_linefield")->text(), QString("798"));
    QCOMPARE(e.c<QLabel>("txt_hstart")->text(), QString("160"));
    QCOMPARE(e.c<QLabel>("txt_vstart")->text(), QString("23"));
    QCOMPARE(e.c<QLabel>("txt_pol")->text(), QString("-H+V"));
    QCOMPARE(e.texts({Box::txt_pixel, Box::txt_hscanrate, Box::txt_vrefresh, Box::txt_htotalp}),
             QStringList({"64.250", "47.805", "59.906", "1344"}));
    QVERIFY(e.c<QCheckBox>("chk_flags_rgb")->isChecked());

    QCOMPARE(e.entries(), 6);
    const ResolutionRecord& r = e.at(6);
    QCOMPARE(r.Name, QString("1024 x 768 60Hz        U"));
    QCOMPARE(r.HFreq, 47805.0);
    QCOMPARE(
        QList<int>({r.HWidth, r.VHeight, r.HTotal, r.VTotal, r.HSync, r.VSync, r.HPos, r.VPos}),
        QList<int>({1024, 768, 1344, 798, 104, 4, 160, 23}));
    QCOMPARE(r.Sync, QString("NP"));
    QCOMPARE(r.Flags, QString("R"));
    QCOMPARE(e.at(3), fiveEntries()[3]);
    // The new row is the current one.
    QCOMPARE(e.w->currentEntry(), 6);
    QCOMPARE(e.w->grid()->item(5, 0)->text(), QString("1024 x 768 60Hz        U"));
}

void TestResolutionEditor::quickCreateNewRefusals_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing")
        << "1024"
        << " "
        << "Parameter missing you must enter the screen width, height and frame rate";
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
    QCOMPARE(e.text(Box::txt_hactiveu), QString("15.754"));

    e.type(Box::txt_hfrontu, QStringLiteral("0.369"));
    QCOMPARE(e.text(Box::txt_hfrontp), QString("24"));
    QVERIFY(qAbs(d.HFrontPixels - 23.985) < 1e-9);
    // The value test: a text that reads 0 leaves the stored value alone.
    e.pasteAndRelease(Box::txt_hfrontu, QStringLiteral("0"));
    QCOMPARE(d.HFrontMicros, 0.369);

    // The total: its time box is written, whose change reaction re-reads the shown text.
    e.type(Box::txt_htotalp, QStringLiteral("1344"));
    QCOMPARE(e.texts({Box::txt_htotalu, Box::txt_hscanrate, Box::txt_htotalp}),
             QStringList({"20.677", "48.363", "1344"}));
    QCOMPARE(d.HTotalMicros, 20.677);
    QVERIFY(qAbs(d.HTotalPixels - 1344.005) < 1e-9);
    QVERIFY(qAbs(d.ScanRate - 48.36291531653528) < 1e-9);

    // Leaving a horizontal box rewrites the others from the record, the active pair excepted.
    e.pasteAndRelease(Box::txt_hactivep, QStringLiteral("1024.4"));
    e.box(Box::txt_hsyncp)->setText(QStringLiteral("7"));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(e.box(Box::txt_hactivep), &out);
    QCOMPARE(e.text(Box::txt_hactivep), QString("1024.4"));
    QCOMPARE(e.text(Box::txt_hsyncp), QString("0"));

    // A count beyond what 64 bits can number still shows its own value.
    e.pasteAndRelease(Box::txt_hbackp, QStringLiteral("1e19"));
    e.pasteAndRelease(Box::txt_htotalp, QStringLiteral("-2.5e19"));
    QApplication::sendEvent(e.box(Box::txt_hbackp), &out);
    QCOMPARE(e.text(Box::txt_hbackp), QString("10000000000000000000"));
    QCOMPARE(e.text(Box::txt_htotalp), QString("-25000000000000000000"));

    // A scan rate typed with the clock known and the totals empty.
    Editor s;
    DetailedTiming& sd = s.w->model().detailed;
    s.type(Box::txt_pixel, QStringLiteral("65"));
    s.pasteAndRelease(Box::txt_hscanrate, QStringLiteral("48.363"));
    QVERIFY(qAbs(sd.HTotalMicros - 20.676963794636397) < 1e-9);
    QCOMPARE(s.text(Box::txt_htotalp), QString("1344"));
    QCOMPARE(s.text(Box::txt_htotalu), QString("0.000")); // the line period is not shown

    // A pixel clock typed over stored rows recomputes every time and both rates.
    Editor p;
    DetailedTiming& pd = p.w->model().detailed;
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
    QCOMPARE(p.texts({Box::txt_hactiveu, Box::txt_hfrontu, Box::txt_hsyncu, Box::txt_hbacku,
                      Box::txt_htotalu}),
             QStringList({"15.754", "0.369", "2.092", "2.462", "20.677"}));
    QCOMPARE(p.texts({Box::txt_vactivem, Box::txt_vfrontm, Box::txt_vsyncm, Box::txt_vbackm,
                      Box::txt_vtotalm}),
             QStringList({"15.880", "0.062", "0.124", "0.600", "16.666"}));
    QCOMPARE(p.texts({Box::txt_hscanrate, Box::txt_vrefresh}), QStringList({"48.363", "60.004"}));
    QVERIFY(p.prompter.asked().empty());
}

void TestResolutionEditor::typedFrameRateSetsThePixelClock() {
    Editor e;
    DetailedTiming& d = e.w->model().detailed;
    d.ScanRate = 48.363;
    d.HTotalPixels = 1344;
    d.VTotalLines = 806;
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
    QTest::newRow("two points") << "65..5" << false << "65.5" << 65.5;
    QTest::newRow("three points") << "65...5" << false << "65..5" << 65.0;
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
    e.prompter.answer(PromptAnswer::Yes);
    e.pasteAndRelease(Box::txt_vactivel, QStringLiteral("abcd"));
    QCOMPARE(d.VActiveLines, 768.0);
    QCOMPARE(e.prompter.asked().size(), size_t(2));
}

void TestResolutionEditor::detailedCreateNewFromTypedTiming() {
    Editor e(fiveEntries());
    e.w->tabs()->setCurrentIndex(1);
    e.type(Box::txt_pixel, QStringLiteral("65"));
    e.type(Box::txt_hactivep, QStringLiteral("1024"));
    e.type(Box::txt_hfrontp, QStringLiteral("24"));
    e.type(Box::txt_hsyncp, QStringLiteral("136"));
    e.type(Box::txt_hbackp, QStringLiteral("160"));
    e.type(Box::txt_vactivel, QStringLiteral("768"));
    e.type(Box::txt_vfrontl, QStringLiteral("3"));
    e.type(Box::txt_vsyncl, QStringLiteral("6"));
    e.type(Box::txt_vbackl, QStringLiteral("29"));
    e.prompter.answer(PromptAnswer::No);
    e.click(QStringLiteral("cmd_validate"));
    QCOMPARE(e.askedTexts(), QStringList({"Add to resolution table ?"}));
    QCOMPARE(e.entries(), 5);
    QCOMPARE(e.texts({Box::txt_htotalp, Box::txt_vtotall, Box::txt_htotalu, Box::txt_hscanrate,
                      Box::txt_vtotalm, Box::txt_vrefresh}),
             QStringList({"1344", "806", "20.677", "48.363", "16.666", "60.004"}));
    QCOMPARE(e.c<QLineEdit>("txt_name")->text(), QString("1024 x 768 60.004Hz____U"));

    e.prompter.answer(PromptAnswer::Yes);
    e.click(QStringLiteral("cmd_validate"));
    QCOMPARE(e.entries(), 6);
    const ResolutionRecord& r = e.at(6);
    QCOMPARE(r.Name, QString("1024 x 768 60.004Hz____U"));
    QCOMPARE(r.HFreq, 48363.0);
    QCOMPARE(
        QList<int>({r.HWidth, r.VHeight, r.HTotal, r.VTotal, r.HSync, r.VSync, r.HPos, r.VPos}),
        QList<int>({1024, 768, 1344, 806, 136, 6, 160, 29}));
    QCOMPARE(r.Sync, QString("NN"));
    QCOMPARE(r.Flags, QString("R"));
    QCOMPARE(r.INumber, 0);
}

void TestResolutionEditor::rowLoadsIntoBothTabs() {
    ResolutionArrayType table = fiveEntries();
    table.push_back(entry("hidden", 0, 480, 31469, 800, 525, 96, 2, 48, 33, "PP"));
    Editor e(table);
    QVERIFY(e.w->grid()->isRowHidden(5));
    QVERIFY(!e.w->grid()->isRowHidden(4));
    e.clickRow(1);
    QVERIFY(e.w->RowSelected());
    for (const char* b : {"opt_hpol(0)", "opt_dhpol(0)", "opt_vpol(1)", "opt_dvpol(1)"})
        QVERIFY2(e.c<QAbstractButton>(QString::fromLatin1(b))->isChecked(), b);
    const ResolutionEditorModel& m = e.w->model();
    QCOMPARE(m.scaler.HSyncNegative, int16_t(-1));
    QCOMPARE(m.scaler.VSyncNegative, int16_t(0));
    QCOMPARE(m.modeline.HSyncStart, 656.0);
    QCOMPARE(m.modeline.HSyncEnd, 752.0);
    QCOMPARE(m.modeline.PixelClock, 25.1752);
    QCOMPARE(e.text(Box::txt_hactivep), QString("640"));
    QCOMPARE(e.text(Box::txt_hfrontp), QString("16"));
    QCOMPARE(e.text(Box::txt_pixel), QString("25.175"));
    QCOMPARE(e.c<QLineEdit>("txt_name")->text(), QString("640x480"));
    QCOMPARE(e.c<QLabel>("txt_pol")->text(), QString("-H+V"));

    // A CCIR interlaced row ticks its flag boxes on both tabs.
    e.clickRow(5);
    QVERIFY(e.c<QCheckBox>("chk_flags_ccir")->isChecked());
    QVERIFY(!e.c<QCheckBox>("chk_flags_rgb")->isChecked());
    QVERIFY(e.c<QCheckBox>("chk_dinterlaced")->isChecked());
    QVERIFY(e.c<QCheckBox>("chk_interlaced")->isChecked());
    QVERIFY(e.prompter.asked().empty());
}

void TestResolutionEditor::rowWithoutLineTotalIsReported() {
    ResolutionArrayType table = fiveEntries();
    table[2].HTotal = 0;
    Editor e(table);
    e.clickRow(1);
    const ModelineRecord before = e.w->model().modeline;
    const ScalerParams scaler = e.w->model().scaler;
    e.prompter.answer(PromptAnswer::Yes);
    e.clickRow(2);
    QCOMPARE(e.prompter.asked().size(), size_t(1));
    QCOMPARE(e.prompter.asked()[0].title, QString("Application problem"));
    QCOMPARE(e.w->model().modeline, before);
    QCOMPARE(e.w->model().scaler, scaler);
    QCOMPARE(e.text(Box::txt_hactivep), QString("640"));
}

void TestResolutionEditor::updateRewritesTheCurrentEntry() {
    ResolutionArrayType table = fiveEntries();
    table[2].INumber = 7;
    table[2].VFreq = 60;
    table[2].Mode = 5;
    Editor e(table);
    e.clickRow(2);
    e.w->tabs()->setCurrentIndex(1);
    e.type(Box::txt_hsyncp, QStringLiteral("120"));
    e.prompter.answer(PromptAnswer::No);
    e.click(QStringLiteral("cmd_update"));
    QCOMPARE(e.askedTexts(), QStringList({"Update resolution table ?"}));
    QCOMPARE(e.at(2), table[2]);

    e.prompter.answer(PromptAnswer::Yes);
    e.click(QStringLiteral("cmd_update"));
    const ResolutionRecord& r = e.at(2);
    QCOMPARE(r.HSync, int16_t(120));
    QCOMPARE(r.HTotal, int16_t(1048)); // the total follows its four parts
    QCOMPARE(r.Sync, QString("PP"));
    QCOMPARE(QList<int>({r.INumber, r.VFreq, r.Mode}), QList<int>({7, 60, 5}));
    QCOMPARE(e.at(1), table[1]);
    QCOMPARE(e.at(3), table[3]);
    QCOMPARE(e.w->currentEntry(), 2);
    QCOMPARE(e.w->grid()->item(1, 6)->text(), QString("120"));
}

void TestResolutionEditor::updateWithoutADataRowDoesNothing() {
    Editor e;
    e.w->tabs()->setCurrentIndex(1);
    e.type(Box::txt_pixel, QStringLiteral("65"));
    e.click(QStringLiteral("cmd_update"));
    QVERIFY(e.prompter.asked().empty());
    QCOMPARE(e.entries(), 0);
    QCOMPARE(e.text(Box::txt_hscanrate), QString("0.000"));
}

void TestResolutionEditor::entryFromTheEditor_data() {
    QTest::addColumn<double>("hfreqKhz");
    QTest::addColumn<double>("clocks");
    QTest::addColumn<double>("hfreq");
    QTest::addColumn<int>("htotal");
    QTest::addColumn<int>("reports");
    QTest::newRow("kHz to whole hertz") << 48.363 << 1344.0 << 48363.0 << 1344 << 0;
    QTest::newRow("half up to even") << 48.3635 << 1343.5 << 48364.0 << 1344 << 0;
    QTest::newRow("half down to even") << 31.4685 << 1342.5 << 31468.0 << 1342 << 0;
    // A line total beyond 16 bits is reported; going on, the field keeps its value (0 when new)
    // and the later fields are written.
    QTest::newRow("overflow") << 48.363 << 40000.0 << 48363.0 << 0 << 1;
}

void TestResolutionEditor::entryFromTheEditor() {
    QFETCH(double, hfreqKhz);
    QFETCH(double, clocks);
    QFETCH(double, hfreq);
    QFETCH(int, htotal);
    QFETCH(int, reports);
    Editor e;
    ScalerParams& s = e.w->model().scaler;
    s.HFreq = hfreqKhz;
    s.ClocksPerLine = clocks;
    s.LinesPerField = 806;
    s.HActive = 1024;
    s.VActive = 768;
    s.HStart = 160;
    s.VStart = 29;
    s.HSync = 136;
    s.VSync = 6;
    s.HSyncNegative = 0;
    s.VSyncNegative = -1;
    s.Flags = QStringLiteral("CR");
    e.w->model().modeline.Name = QStringLiteral("typed");
    e.prompter.setDefaultAnswer(PromptAnswer::Yes);
    e.w->Add_resolution();
    QCOMPARE(int(e.prompter.asked().size()), reports);
    QCOMPARE(e.entries(), 1);
    const ResolutionRecord& r = e.at(1);
    QCOMPARE(r.HFreq, hfreq);
    QCOMPARE(int(r.HTotal), htotal);
    QCOMPARE(QList<int>({r.VTotal, r.HWidth, r.VHeight, r.HPos, r.VPos, r.HSync, r.VSync}),
             QList<int>({806, 1024, 768, 160, 29, 136, 6}));
    QCOMPARE(r.Sync, QString("PN"));
    QCOMPARE(r.Flags, QString("CR"));
    QCOMPARE(r.Name, QString("typed"));
}

void TestResolutionEditor::appendBeyondTheLastNumberIsRefused() {
    Editor e(ResolutionArrayType(32768)); // entries 1 to 32767
    e.w->model().scaler.ClocksPerLine = 800;
    e.prompter.answer(PromptAnswer::Yes);
    e.w->Add_resolution();
    QCOMPARE(e.prompter.asked().size(), size_t(1));
    QCOMPARE(e.prompter.asked()[0].title, QString("Application problem"));
    QCOMPARE(e.entries(), 32767);
}

void TestResolutionEditor::popupMenuAndDelete() {
    Editor e(fiveEntries());
    e.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(e.w.get()));
    QTableWidget* g = e.w->grid();
    const QPoint at = g->visualItemRect(g->item(1, 0)).center();
    emit g->customContextMenuRequested(at);
    QVERIFY(!e.w->editMenu()->isVisible()); // no row loaded yet
    e.clickRow(2);
    emit g->customContextMenuRequested(at);
    QVERIFY(e.w->editMenu()->isVisible());
    e.w->editMenu()->hide();
    e.w->menuItem(QStringLiteral("mnu_edit_delete"))->trigger();
    const ResolutionArrayType before = fiveEntries();
    QCOMPARE(e.entries(), 4);
    QCOMPARE(e.at(2), before[3]);
    QCOMPARE(e.at(4), before[5]);
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(g->item(1, 0)->text(), QString("1024x768"));
    QCOMPARE(g->item(3, 0)->text(), QString("720x576 CCIR"));
    // The last entry: the array only gets shorter.
    e.clickRow(4);
    e.w->menuItem(QStringLiteral("mnu_edit_delete"))->trigger();
    QCOMPARE(e.entries(), 3);
    QCOMPARE(e.at(3), before[4]);
    QVERIFY(e.prompter.asked().empty());
}

void TestResolutionEditor::linuxModelineCommand() {
    Editor e(fiveEntries());
    QAction* item = e.w->menuItem(QStringLiteral("mnu_modeline"));
    e.prompter.answerInput(QStringLiteral("   "));
    item->trigger();
    e.prompter.answerInput(std::nullopt);
    item->trigger();
    QCOMPARE(e.prompter.asked().size(), size_t(2));
    QCOMPARE(e.prompter.asked()[0].title, QString("Modeline Calculation"));
    QCOMPARE(e.prompter.asked()[0].defaultText,
             QString("Modeline \"1024x768\" 48.16  1024 1048 1112 1216   768  768  769  791"));
    QCOMPARE(e.text(Box::txt_pixel), QString("0.000"));

    e.prompter.clear();
    e.prompter.answerInput(
        QStringLiteral("Modeline \"1024x768\" 48.16  1024 1048 1112 1216   768  768  769  791"));
    e.prompter.answer(PromptAnswer::Yes);
    item->trigger();
    QCOMPARE(e.askedTexts().last(), QString("Add to resolution table ?"));
    QVERIFY(e.c<QCheckBox>("chk_flags_rgb")->isChecked());
    QCOMPARE(e.c<QLabel>("txt_hfreq")->text(), QString("39.605 Khz"));
    QCOMPARE(e.entries(), 6);
    const ResolutionRecord& r = e.at(6);
    QCOMPARE(r.Name, QString("1024x768"));
    QCOMPARE(r.HFreq, 39605.0);
    QCOMPARE(
        QList<int>({r.HWidth, r.VHeight, r.HTotal, r.VTotal, r.HSync, r.VSync, r.HPos, r.VPos}),
        QList<int>({1024, 768, 1216, 791, 64, 1, 104, 22}));
    QCOMPARE(r.Sync, QString("NN"));
    QCOMPARE(r.Flags, QString("R"));

    // A text that is no modeline is reported and offers nothing.
    e.prompter.clear();
    e.prompter.answerInput(QStringLiteral("Modeline \"x\" 48.16 1024"));
    e.prompter.answer(PromptAnswer::Yes); // continue after the report
    item->trigger();
    QCOMPARE(e.prompter.asked().size(), size_t(2));
    QCOMPARE(e.prompter.asked()[1].title, QString("Application problem"));
    QCOMPARE(e.entries(), 6);
}

void TestResolutionEditor::interlaceAndPolarityMirror() {
    Editor e;
    auto* quick = e.c<QCheckBox>("chk_interlaced");
    auto* detailed = e.c<QCheckBox>("chk_dinterlaced");
    e.click(QStringLiteral("chk_interlaced"));
    QVERIFY(detailed->isChecked());
    e.click(QStringLiteral("chk_dinterlaced"));
    QVERIFY(!quick->isChecked());

    e.click(QStringLiteral("opt_calcmode(0)"));
    QVERIFY(!e.c<QGroupBox>("fra_hpol")->isHidden());
    QVERIFY(e.c<QAbstractButton>("opt_hpol(1)")->height() >= 20);
    saveShot(e.w.get(), QStringLiteral("resolution-editor-quick-gtf.png"));
    e.click(QStringLiteral("opt_hpol(1)"));
    QVERIFY(e.c<QAbstractButton>("opt_dhpol(1)")->isChecked());
    QCOMPARE(e.w->model().detailed.HSyncNegative, int16_t(0));
    QCOMPARE(e.w->model().scaler.HSyncNegative, int16_t(0));
    e.click(QStringLiteral("opt_dvpol(1)"));
    QVERIFY(e.c<QAbstractButton>("opt_vpol(1)")->isChecked());
    QCOMPARE(e.w->model().scaler.VSyncNegative, int16_t(0));
    e.click(QStringLiteral("opt_calcmode(1)"));
    QVERIFY(e.c<QGroupBox>("fra_hpol")->isHidden());
    // "Clear all" puts both pairs back on negative.
    e.click(QStringLiteral("cmd_clear"));
    QVERIFY(e.c<QAbstractButton>("opt_hpol(0)")->isChecked());
    QVERIFY(e.c<QAbstractButton>("opt_vpol(0)")->isChecked());
}

void TestResolutionEditor::loadCancelledShowsTheArrayAgain() {
    Editor e(fiveEntries());
    e.prompter.answerOpenFile(QString());
    e.w->menuItem(QStringLiteral("mnu_file_load"))->trigger();
    QCOMPARE(e.w->grid()->rowCount(), 5);
    QCOMPARE(e.entries(), 5);

    // Saved and loaded again, the table is the same.
    const QString file = e.rig.dir.filePath(QStringLiteral("table.txt"));
    e.prompter.answerSaveFile(file);
    e.w->menuItem(QStringLiteral("mnu_file_save"))->trigger();
    e.ctx.state.ResolutionArray.resize(2);
    e.w->Resolution_table_refresh();
    e.prompter.answerOpenFile(file);
    e.w->menuItem(QStringLiteral("mnu_file_load"))->trigger();
    QCOMPARE(e.entries(), 5);
    QCOMPARE(e.w->grid()->item(4, 0)->text(), QString("720x576 CCIR"));
    QVERIFY(e.prompter.allAnswered());
}

void TestResolutionEditor::scalerProgramThenReadBack() {
    Editor e(fiveEntries());
    QVERIFY(e.rig.open());
    e.prompter.answer(PromptAnswer::Ok); // "Resolutions programmed"
    // While the transfer waits on the link, the window's menus are off and it cannot be closed.
    bool checkedDuring = false;
    QTimer::singleShot(0, e.w.get(), [&] {
        checkedDuring = true;
        QVERIFY(e.w->transferRunning());
        QVERIFY(!e.w->menuBar()->isEnabled());
        QVERIFY(!e.w->close());
    });
    e.w->menuItem(QStringLiteral("mnu_scaler_program"))->trigger();
    QVERIFY(checkedDuring);
    QVERIFY(e.w->isVisible());
    QVERIFY(e.w->menuBar()->isEnabled());
    QCOMPARE(e.askedTexts(), QStringList({"Resolutions programmed"}));
    QCOMPARE(e.rig.blockWrites().size(), 10);
    QVERIFY(!e.ctx.link.IsOpen()); // the menu leaves the link closed

    e.ctx.state.ResolutionArray = ResolutionArrayType(1);
    e.w->Resolution_table_refresh();
    e.prompter.answer(PromptAnswer::Ok); // "Resolution information read"
    e.w->menuItem(QStringLiteral("mnu_scaler_read"))->trigger();
    QCOMPARE(e.askedTexts().last(), QString("Resolution information read"));
    QCOMPARE(e.entries(), 5);
    const ResolutionArrayType sent = fiveEntries();
    for (int k = 1; k <= 5; ++k) {
        ResolutionRecord expected = sent[size_t(k)];
        QCOMPARE(e.at(k), expected);
    }
    QCOMPARE(e.w->grid()->rowCount(), 5);
    QCOMPARE(e.w->grid()->item(2, 0)->text(), QString("1024x768"));
}

void TestResolutionEditor::scalerMenuRefusals() {
    Editor e;
    e.prompter.answer(PromptAnswer::Ok);
    e.w->menuItem(QStringLiteral("mnu_scaler_program"))->trigger();
    QCOMPARE(e.prompter.asked().back().text, QString("No Resolution data to program"));
    QCOMPARE(e.prompter.asked().back().title, QString("Video Mode Generator"));

    // A port nobody listens on.
    LinkSettings& l = e.ctx.state.CurrentLink;
    l.CommsType = 0;
    l.CommsEthAddress = QStringLiteral("127.0.0.1");
    const quint16 closed = q5sim::ScalerSim::closedTcpPort();
    QVERIFY(closed != 0);
    l.CommsEthPort = QString::number(closed);
    e.ctx.state.ResolutionArray = fiveEntries();
    e.prompter.setDefaultAnswer(PromptAnswer::Ok);
    e.w->menuItem(QStringLiteral("mnu_scaler_read"))->trigger();
    QCOMPARE(e.prompter.asked().back().text, QString("Couldn't open serial port"));
    QCOMPARE(e.prompter.asked().back().title, QString("Serial port error"));
    QCOMPARE(e.entries(), 5);
    // The table is not rebuilt by a read that never started: it still shows no rows.
    QCOMPARE(e.w->grid()->rowCount(), 0);
}

void TestResolutionEditor::quickGuide() {
    Editor e;
    e.w->menuItem(QStringLiteral("mnu_about_guide"))->trigger();
    auto* tip = e.w->findChild<frm_resCreateEdit_Tip*>();
    QVERIFY(tip);
    QCOMPARE(tip->windowTitle(), QString("Quick Guide"));
    const QString text = frm_resCreateEdit_Tip::guideText();
    QVERIFY(text.startsWith(QStringLiteral("Simple resolution creation\r\n\r\n1. Select Create")));
    QVERIFY(text.contains(QStringLiteral("Vertical resolutionto the correct value")));
    QVERIFY(text.contains(QStringLiteral("for a resolution.\r2. The application")));
    QVERIFY(text.endsWith(QStringLiteral("suitable for the scaler.")));
    QCOMPARE(text.count(QStringLiteral("\r\n")), 17);
    QTest::keyClick(tip, Qt::Key_Escape);
}

void TestResolutionEditor::mainWindowCommitsAndReconnects_data() {
    QTest::addColumn<bool>("scalerThere");
    QTest::newRow("link reopens") << true;
    QTest::newRow("link stays shut") << false;
}

// The Tools item opens the editor and waits for it; when it closes, the table goes into the
// database (entries without a line total left out) and the link is opened again. A link that does
// not come back is drawn off-line, not passed for on-line.
void TestResolutionEditor::mainWindowCommitsAndReconnects() {
    QFETCH(bool, scalerThere);
    MainWinFixture f;
    installResolution(*f.win, f.ctx);
    QVERIFY(f.connectSim());
    f.ctx.state.ResolutionArray = fiveEntries();
    if (!scalerThere) {
        const quint16 closed = q5sim::ScalerSim::closedTcpPort();
        QVERIFY(closed != 0);
        f.ctx.state.CurrentLink.CommsEthPort = QString::number(closed); // nobody listens there
    }
    f.prompter.setDefaultAnswer(PromptAnswer::Ok);
    f.win->tmr_readvariablesettings()->start();
    // The pointer while the handler refills the output-image list: the hourglass.
    auto* list = f.c<QComboBox>(QStringLiteral("cbo_set_opimage(0)"));
    QList<int32_t> pointers;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted,
                     [&pointers] { pointers << currentScreenPointer(); });

    bool wasOpen = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frm_resCreateEdit") && w->isVisible()) {
                wasOpen = true;
                // The main window's menus are off while the editor is open.
                QVERIFY(!f.win->menuItem(QStringLiteral("mnu_tools"))->isEnabled());
                f.ctx.state.ResolutionArray[4].HTotal = 0;
                w->close();
            }
    });
    f.win->menuItem(QStringLiteral("mnu_tools_resolution"))->trigger();
    QVERIFY(wasOpen);
    QVERIFY(!f.ctx.forms.IsFormLoaded(QStringLiteral("frm_resCreateEdit")));

    QSqlQuery q(QSqlDatabase::database(f.dbName));
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM Resolution ORDER BY INumber")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(names, QStringList({"640x480", "800x600", "1024x768", "720x576 CCIR"}));
    QCOMPARE(list->count(), 4);
    QVERIFY(!pointers.isEmpty());
    QCOMPARE(pointers, QList<int32_t>(pointers.size(), ScreenPointer::Hourglass));
    QCOMPARE(currentScreenPointer(), ScreenPointer::Default);
    QVERIFY(!f.ctx.state.LongOperation);

    QCOMPARE(f.ctx.state.ScalerOnline, scalerThere);
    QCOMPARE(f.ctx.link.IsOpen(), scalerThere);
    QStringList boxes;
    for (const PromptRequest& r : f.prompter.asked())
        boxes << r.text;
    QCOMPARE(boxes, scalerThere ? QStringList() : QStringList({"Scaler OFF-Line"}));
    QCOMPARE(f.win->tmr_readvariablesettings()->isActive(), scalerThere);
}

QTEST_MAIN(TestResolutionEditor)
#include "tst_resolution_editor.moc"
