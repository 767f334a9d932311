// The main window's pages: every control of the window is in the catalogue and the catalogue in
// the window, every bound control exists on its page with its kind and data type,
// the page selector moves the page frames, the engineering access code adds the eighth tab, and a
// picture of every page is written for a look.

#include "main_window_rig.h"

#include "ArrowControl.h"
#include "Larktab.h"
#include "cTransPictureBox.h"
#include "ctl_ActiveLabel.h"
#include "main_widgets.h"
#include "zetSlider.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <optional>

// Tests the main window's pages through MainWindowRig, with each test building its own rig, so
// only controlCatalogue() and the static page table below are shared between tests. The catalogue
// is checked in both directions: rows against window widgets by object name and kind, and bound
// rows against the page each widget sits under. Page selection is driven through Main_SelectPage
// and tab clicks, and then read back from where the page frames sit: the chosen frame at the page
// origin, the others at frm_Main::PageParked. Keys typed into the access box are collected in
// typedCode() until Return, which compares them with the engineering code and always empties the
// collection. The screenshots test writes one PNG per page only when Q5_TEST_OUTPUT names a
// directory, and otherwise skips.
class TestMainWindowPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyBoundControlOnItsPage();
    void catalogueHoldsEveryControl();
    void catalogueRules_data();
    void catalogueRules();
    void optionGroupsInValueOrder_data();
    void optionGroupsInValueOrder();
    void tabClickPlacesPageFrame();
    void selectPageOutOfRangeShowsNothing();
    void accessCode_data();
    void accessCode();
    void accessCodeIsASetting();
    void keysElsewhereAreNotCollected();
    void digitKeysPressFrontPanelButtons();
    void preferencesShapeThePages_data();
    void preferencesShapeThePages();
    void reinitialisingWhileOnlineSendsNothing();
    void screenshots();
};

namespace {
// Scans the eight page frames in order and returns the index of the first one that contains c, or
// -1 when c is under none of them.
int pageOf(const frm_Main& w, QWidget* c) {
    for (int k = 0; k < 8; ++k)
        if (w.pageFrame(k)->isAncestorOf(c))
            return k;
    return -1;
}
// Returns -2 for a name that is not in the table, a value pageOf never gives, so a bound control
// missing from this table fails the comparison instead of passing as "on no page".
int expectedPage(const char* name) {
    // The page of each bound control, as the window's design places it.
    static const QHash<QString, int> pages = [] {
        QHash<QString, int> h;
        for (const char* n :
             {"cbo_set_preview(0)", "actl_filemode", "chk_freeze(1)", "pic_flipoff(1)",
              "slide_zoom(1)", "arr_panmain", "slide_shrink(0)", "arr_shiftmain", "ButtonStrip"})
            h.insert(QString::fromLatin1(n), 0);
        for (const char* n : {"cbo_set_program(0)",
                              "cbo_inputtype(0)",
                              "cbo_control_deinterlaceRGB(0)",
                              "slide_pixelphase(0)",
                              "slide_red(0)",
                              "slide_green(0)",
                              "slide_blue(0)",
                              "opt_autosenselow(0)",
                              "cbo_control_deinterlacesdi(0)",
                              "cbo_control_SDIStandard(0)",
                              "cbo_logoselect(0)",
                              "cbo_control_videostandard(0)",
                              "cbo_control_deinterlace(0)",
                              "slide_brightness(0)",
                              "slide_contrast(0)",
                              "slide_saturation(0)",
                              "slide_hue(0)",
                              "slide_sharpness(0)",
                              "slide_lumadelay(0)",
                              "arr_tl",
                              "arr_br",
                              "cbo_set_aspectin(0)",
                              "cbo_audio_channel(0)",
                              "slide_audiovolume(0)",
                              "slide_audiobalance(0)",
                              "slide_audioheadphone(0)"})
            h.insert(QString::fromLatin1(n), 1);
        for (const char* n :
             {"cbo_set_opimage(0)", "arr_pos", "slide_zoom(0)", "arr_pan", "slide_shrink(1)",
              "arr_shift", "cbo_set_optype(0)", "cbo_set_aspectout(0)", "slide_schphase(0)",
              "opt_ccroff(0)", "opt_froff(0)", "slide_FadeRate(0)", "slide_rgblevel(0)",
              "opt_smoothoff(0)", "opt_deglitchoff(0)", "pic_flipoff(0)", "chk_freeze(0)"})
            h.insert(QString::fromLatin1(n), 2);
        for (const char* n :
             {"cbo_set_lock(0)", "com_control_set_method(0)", "cbo_control_SDI2Standard(0)",
              "chk_DIGIRGB(0)", "arr_pixel", "arr_line", "slide_ymin(0)", "slide_umin(0)",
              "slide_vmin(0)", "slide_ymax(0)", "slide_umax(0)", "slide_vmax(0)"})
            h.insert(QString::fromLatin1(n), 3);
        // The ten button function lists, cbo_buttonSetup(0) through cbo_buttonSetup(9), all sit on
        // page 4.
        for (int k = 0; k < 10; ++k)
            h.insert(QStringLiteral("cbo_buttonSetup(%1)").arg(k), 4);
        h.insert(QStringLiteral("chk_instantprogramselect(0)"), 4);
        h.insert(QStringLiteral("chk_previewfollowprogram(0)"), 4);
        for (const char* n :
             {"chk_buzzerenable(0)", "chk_irenable(0)", "lbl_softwareversion", "lbl_swdate"})
            h.insert(QString::fromLatin1(n), 5);
        return h;
    }();
    return pages.value(QString::fromLatin1(name), -2);
}
} // namespace

// Walks the catalogue by row index, because boundWidget takes the catalogue row, and checks each
// bound row's widget for name, page, class and data type.
void TestMainWindowPages::everyBoundControlOnItsPage() {
    MainWindowRig f;
    const auto table = controlCatalogue();
    int bound = 0;
    for (size_t row = 0; row < table.size(); ++row) {
        const ControlDef& d = table[row];
        if (!d.bound)
            continue;
        ++bound;
        const QString name = controlObjectName(d);
        // The index passed here must be the position in the same controlCatalogue() table, so
        // reordering the catalogue changes which widget each row reaches.
        QWidget* w = f.win->boundWidget(row);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->objectName(), name);
        QCOMPARE(pageOf(*f.win, w), expectedPage(qPrintable(name)));
        switch (d.kind) {
        case ControlKind::Slider:
            QVERIFY2(qobject_cast<zetSlider*>(w), qPrintable(name));
            // A slider's data type is read back through AdjustType, for example 134 for
            // slide_zoom(1) as catalogueRules lists it.
            QCOMPARE(static_cast<zetSlider*>(w)->AdjustType(), d.dataType);
            break;
        case ControlKind::ArrowPad:
            QVERIFY2(qobject_cast<ArrowControl*>(w), qPrintable(name));
            // An arrow pad holds its first data type as the dynamic "Tag" property and its second
            // in TAG2, and both are compared as decimal text, so data type 222 must read "222".
            QCOMPARE(w->property("Tag").toString(), QString::number(d.dataType));
            QCOMPARE(static_cast<ArrowControl*>(w)->TAG2(), QString::number(d.dataType2));
            break;
        case ControlKind::List:
            QVERIFY2(qobject_cast<QComboBox*>(w), qPrintable(name));
            QCOMPARE(w->property("Tag").toString(), QString::number(d.dataType));
            break;
        case ControlKind::CheckBox:
            QVERIFY2(qobject_cast<QCheckBox*>(w), qPrintable(name));
            break;
        case ControlKind::Option:
            QVERIFY2(qobject_cast<QRadioButton*>(w), qPrintable(name));
            break;
        case ControlKind::FlipPicture:
            QVERIFY2(qobject_cast<FlipPicture*>(w), qPrintable(name));
            break;
        case ControlKind::StatusLabel:
            QVERIFY2(qobject_cast<ctl_ActiveLabel*>(w), qPrintable(name));
            break;
        // A Tagged row only has to exist; its kind carries no further check here.
        case ControlKind::Tagged:
            break;
        }
    }
    // There are 80 bound rows, so adding or removing a bound row in the catalogue has to change
    // this count.
    QCOMPARE(bound, 80);
    // The unbound sliders carry no data type.
    for (const char* n : {"slide_oscadjust(0)", "slide_randompositiontime", "slide_macrospeed(0)"})
        QCOMPARE(f.c<zetSlider>(QString::fromLatin1(n))->AdjustType(), 0);
    // The oscillator slider is unbound, so it is absent from expectedPage's table; its page is
    // checked directly and is page 7.
    QCOMPARE(pageOf(*f.win, f.c<zetSlider>(QStringLiteral("slide_oscadjust(0)"))), 7);
}

namespace {
// The kind of a widget of the window, as the catalogue names it; nullopt for a widget that holds
// no value.
std::optional<ControlKind> kindOf(const QWidget* w) {
    // The concrete classes are tested before the generic "Tag" property, so a slider that also
    // carries a Tag counts as Slider rather than Tagged; the QComboBox test also catches
    // subclasses such as MainList.
    if (qobject_cast<const zetSlider*>(w))
        return ControlKind::Slider;
    if (qobject_cast<const ArrowControl*>(w))
        return ControlKind::ArrowPad;
    if (qobject_cast<const QComboBox*>(w))
        return ControlKind::List;
    if (qobject_cast<const QCheckBox*>(w))
        return ControlKind::CheckBox;
    if (qobject_cast<const QRadioButton*>(w))
        return ControlKind::Option;
    if (qobject_cast<const FlipPicture*>(w))
        return ControlKind::FlipPicture;
    if (qobject_cast<const ctl_ActiveLabel*>(w))
        return ControlKind::StatusLabel;
    // A widget of none of the known classes that still has a "Tag" property counts as Tagged.
    if (w->property("Tag").isValid())
        return ControlKind::Tagged;
    // Labels, frames and any other widgets without a Tag give nullopt and are left out of the
    // catalogue check.
    return std::nullopt;
}
} // namespace

void TestMainWindowPages::catalogueHoldsEveryControl() {
    MainWindowRig f;
    // Every control of the window that holds a value or carries a data type is in the catalogue,
    // with its kind.
    QStringList missing;
    int controls = 0;
    for (QWidget* w : f.win->findChildren<QWidget*>()) {
        const std::optional<ControlKind> kind = kindOf(w);
        // Widgets with an empty object name are skipped, because the catalogue matches by name.
        if (!kind || w->objectName().isEmpty())
            continue;
        ++controls;
        bool found = false;
        for (const ControlDef& d : controlCatalogue())
            found = found || (controlObjectName(d) == w->objectName() && d.kind == *kind);
        if (!found)
            missing << w->objectName();
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    // And nothing in the catalogue is missing from the window; each row once.
    QSet<QString> rows;
    for (const ControlDef& d : controlCatalogue()) {
        const QString name = controlObjectName(d);
        QVERIFY2(!rows.contains(name), qPrintable(name));
        rows.insert(name);
        QWidget* w = f.win->control(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(kindOf(w), std::optional<ControlKind>(d.kind));
    }
    // Every counted widget matched a row and every row found a widget, so equal counts mean no two
    // named value-holding widgets share one catalogue name.
    QCOMPARE(controls, int(rows.size()));
    // The catalogue has 111 rows in all, 80 of them bound.
    QCOMPARE(rows.size(), 111);
}

void TestMainWindowPages::catalogueRules_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("mirror");
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("offset");
    // The range column is ordered set, initial, max, min, with max before min; for example the
    // audio volume row reads initial 0, max 15, min -16.
    QTest::addColumn<QList<int>>("range"); // set, initial, max, min
    using C = ChannelRule;
    using M = Mirror;
    using W = Writer;
    // The enum values are turned into ints so that the data rows stay plain ints and compare with
    // QCOMPARE without needing metatype registration.
    const int none = int(ValueRange::Set::None);
    const int startUp = int(ValueRange::Set::StartUp);
    const int design = int(ValueRange::Set::Design);
    QTest::newRow("zoom on the Application page")
        << "slide_zoom(1)" << 134 << int(C::Zero) << int(M::EveryMember) << int(W::EveryMember) << 0
        << QList<int>{startUp, 100, 1000, 100};
    QTest::newRow("per-input slider")
        << "slide_audiovolume(0)" << 207 << int(C::CurrentInput) << int(M::EveryMember)
        << int(W::EveryMember) << 0 << QList<int>{startUp, 0, 15, -16};
    QTest::newRow("fader rate keeps its design range")
        << "slide_FadeRate(0)" << 245 << int(C::Zero) << int(M::EveryMember) << int(W::EveryMember)
        << 0 << QList<int>{design, 5, 50, 0};
    // The catalogue gives this slider data type 152, yet its AdjustType reads 0 in
    // everyBoundControlOnItsPage, so this row is where that data type is checked.
    QTest::newRow("oscillator: data type 152 without a tag")
        << "slide_oscadjust(0)" << 152 << int(C::Zero) << int(M::None) << int(W::Member0) << 0
        << QList<int>{startUp, 60, 63, 0};
    // A list offset of 1 marks this list as one-based, while every other row here uses 0.
    QTest::newRow("one-based test card list")
        << "cbo_logoselect(0)" << 220 << int(C::Zero) << int(M::MembersWithEntries)
        << int(W::Member0) << 1 << QList<int>{none, 0, 0, 0};
    QTest::newRow("SDI standard: every member writes")
        << "cbo_control_SDIStandard(0)" << 240 << int(C::CurrentInput) << int(M::EveryMember)
        << int(W::EveryMember) << 0 << QList<int>{none, 0, 0, 0};
    QTest::newRow("button function on its button's channel")
        << "cbo_buttonSetup(7)" << 170 << int(C::Member) << int(M::None) << int(W::EveryMember) << 0
        << QList<int>{none, 0, 0, 0};
    QTest::newRow("digitize lock source: every member writes")
        << "chk_DIGIRGB(0)" << 247 << int(C::Zero) << int(M::EveryMember) << int(W::EveryMember)
        << 0 << QList<int>{none, 0, 0, 0};
    // Both crop pad limits are symmetric about zero (±120), and the lock offset pad below uses
    // ±2048, both with the design range.
    QTest::newRow("crop pad on the current input")
        << "arr_br" << 222 << int(C::CurrentInput) << int(M::None) << int(W::EveryMember) << 0
        << QList<int>{design, 0, 120, -120};
    QTest::newRow("lock offset pad")
        << "arr_pixel" << 157 << int(C::Zero) << int(M::None) << int(W::EveryMember) << 0
        << QList<int>{design, 0, 2048, -2048};
}

// The linear search keeps the last row whose name matches; catalogueHoldsEveryControl checks that
// names are unique, so that row is the only match.
void TestMainWindowPages::catalogueRules() {
    QFETCH(QString, control);
    QFETCH(int, dataType);
    QFETCH(int, channel);
    QFETCH(int, mirror);
    QFETCH(int, writer);
    QFETCH(int, offset);
    QFETCH(QList<int>, range);
    const ControlDef* d = nullptr;
    for (const ControlDef& row : controlCatalogue())
        if (controlObjectName(row) == control)
            d = &row;
    QVERIFY(d);
    QCOMPARE(d->dataType, dataType);
    QCOMPARE(int(d->channel), channel);
    QCOMPARE(int(d->mirror), mirror);
    QCOMPARE(int(d->writer), writer);
    QCOMPARE(d->listOffset, offset);
    // The range is packed in the same set, initial, max, min order as the data column so that one
    // comparison checks all four values.
    QCOMPARE((QList<int>{int(d->range.set), d->range.initial, d->range.max, d->range.min}), range);
}

// Each row lists a group's members in the order optionGroupMembers must return them; the smoothing
// group has no low member, so medium is its second entry.
void TestMainWindowPages::optionGroupsInValueOrder_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("members");
    QTest::newRow("smoothing has no low setting")
        << int(OptionGroup::Smoothing)
        << QStringList{"opt_smoothoff(0)", "opt_smoothmed(0)", "opt_smoothhigh(0)",
                       "opt_smoothAuto(0)"};
    QTest::newRow("deglitch") << int(OptionGroup::Deglitch)
                              << QStringList{"opt_deglitchoff(0)", "opt_deglitchon(0)"};
    QTest::newRow("picture-in-picture size, one array")
        << int(OptionGroup::PipSize)
        << QStringList{"opt_pipsize(0)", "opt_pipsize(1)", "opt_pipsize(2)", "opt_pipsize(3)"};
}

void TestMainWindowPages::optionGroupsInValueOrder() {
    QFETCH(int, group);
    QFETCH(QStringList, members);
    QCOMPARE(optionGroupMembers(OptionGroup(group)), members);
    // The flip picture names carry no index suffix, and they are checked in every row, whatever
    // the group.
    QCOMPARE(flipPictureNames(),
             (QStringList{"pic_flipoff", "pic_fliph", "pic_flipv", "pic_fliphv"}));
}

// Without engineering mode the page selector has seven tabs, and a click on a tab brings that
// tab's page frame to the page origin.
void TestMainWindowPages::tabClickPlacesPageFrame() {
    MainWindowRig f;
    f.win->show();
    Larktab* tabs = f.win->pageSelector();
    QCOMPARE(tabs->NumTopTabs(), 7);
    // The page area's corner: 126 and 22 pixels from the selector's (design -80, 80).
    QCOMPARE(f.win->PageOriginLeft(), 46);
    QCOMPARE(f.win->PageOriginTop(), 102);
    QCOMPARE(f.win->pageFrame(0)->geometry(), QRect(46, 102, 562, 354));

    // Clicking the third tab, index 2, moves frame 2 to the origin with size 562 x 354 and parks
    // every other frame at PageParked.
    QTest::mouseClick(tabs->lbl_toptab(2), Qt::LeftButton);
    QCOMPARE(f.win->pageFrame(2)->geometry(), QRect(46, 102, 562, 354));
    for (int k = 0; k < 8; ++k)
        if (k != 2)
            QCOMPARE(f.win->pageFrame(k)->x(), frm_Main::PageParked);
    QCOMPARE(tabs->toptext(2), QStringLiteral("Output"));
    // The click must not raise any prompt that the rig's prompter did not expect.
    QVERIFY(f.prompter.unexpected().isEmpty());
}

// Page 3 is selected first so there is a placed frame to watch; a top of 8.0 (past the last index,
// 7) and 2.5 (not a whole number) must both leave it at x 46.
void TestMainWindowPages::selectPageOutOfRangeShowsNothing() {
    MainWindowRig f;
    double left = 0, top = 3;
    f.win->Main_SelectPage(left, top);
    for (double bad : {8.0, 2.5}) {
        double l = 0, t = bad;
        f.win->Main_SelectPage(l, t);
        QCOMPARE(f.win->pageFrame(3)->x(), 46); // nothing moved
    }
    // A left tab other than 0 parks every page.
    f.win->Main_ShowPageFrame(1, 0);
    for (int k = 0; k < 8; ++k)
        QCOMPARE(f.win->pageFrame(k)->x(), frm_Main::PageParked);
}

// The code is matched regardless of case; holding Shift adds an extra character to the collection,
// so the same letters no longer match.
void TestMainWindowPages::accessCode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("engineering");
    QTest::newRow("small letters") << "qjx" << false << true;
    QTest::newRow("capitals") << "QJX" << false << true;
    QTest::newRow("wrong code") << "qjy" << false << false;
    QTest::newRow("enter alone") << "" << false << false;
    QTest::newRow("shift held adds character 16") << "qjx" << true << false;
}

void TestMainWindowPages::accessCode() {
    QFETCH(QString, typed);
    QFETCH(bool, shift);
    QFETCH(bool, engineering);
    MainWindowRig f;
    f.win->show();
    QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
    // The mode starts opposite to the expected result, so each row shows the code actually setting
    // or clearing it.
    f.ctx.state.EngineeringMode = !engineering; // the code decides either way
    cTransPictureBox* box = f.win->accessBox();
    // Clicking inside the 28 x 31 access box gives it keyboard focus, which the box needs before
    // it collects keys.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(14, 16));
    QVERIFY(box->hasFocus());
    if (shift)
        QTest::keyPress(box, Qt::Key_Shift, Qt::ShiftModifier);
    for (QChar ch : typed)
        QTest::keyClick(box, Qt::Key(ch.toUpper().unicode()));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(f.ctx.state.EngineeringMode, engineering);
    // Return always empties the collected code, whether it matched or not.
    QVERIFY(f.win->typedCode().isEmpty());
    if (engineering) {
        QCOMPARE(f.win->pageSelector()->NumTopTabs(), 8);
        QCOMPARE(f.win->pageSelector()->toptext(7), QStringLiteral("Engineering"));
        // On a match, eight tabs appear with "Engineering" last, and page 0 is placed at the
        // origin.
        QCOMPARE(f.win->pageFrame(0)->x(), 46);
    } else {
        // The eighth tab goes at the next page selection.
        double l = 0, t = 1;
        // On a failed code, the eighth tab is only removed at the next page selection, so one is
        // made here before counting the tabs.
        f.win->Main_SelectPage(l, t);
        QCOMPARE(f.win->pageSelector()->NumTopTabs(), 7);
    }
}

// A code stored in the settings replaces "QJX": the old code then fails, while "ab7" matches "AB7"
// regardless of case; the box keeps focus between the two tries.
void TestMainWindowPages::accessCodeIsASetting() {
    MainWindowRig f;
    f.win->show();
    f.ctx.state.Settings.EngineeringCode = QStringLiteral("AB7");
    cTransPictureBox* box = f.win->accessBox();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(14, 16));
    QTest::keyClicks(box, QStringLiteral("QJX"));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!f.ctx.state.EngineeringMode);
    QTest::keyClicks(box, QStringLiteral("ab7"));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(f.ctx.state.EngineeringMode);
}

// Keys typed into any widget other than the access box are never added to the collected code.
void TestMainWindowPages::keysElsewhereAreNotCollected() {
    MainWindowRig f;
    f.win->show();
    QComboBox* other = f.c<QComboBox>(QStringLiteral("cbo_set_preview(0)"));
    other->setFocus();
    QTest::keyClicks(other, QStringLiteral("qjx"));
    QVERIFY(f.win->typedCode().isEmpty());
}

// The "Form_KeyPress" page handler receives each key's ASCII code before the focused widget does,
// and the widget still gets the key afterwards.
void TestMainWindowPages::digitKeysPressFrontPanelButtons() {
    MainWindowRig f;
    f.win->show();
    QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
    QList<int> pressed;
    f.win->setPageHandler(QStringLiteral("Form_KeyPress"),
                          [&](int keyAscii) { pressed << keyAscii; });
    QLineEdit* alias = f.c<QLineEdit>(QStringLiteral("lbl_buttonalias(0)"));
    // The alias box starts filled with a proposed name, so it is cleared first for the text to
    // read exactly "a1".
    alias->clear(); // the box holds the name its function proposes
    alias->setFocus();
    QVERIFY(alias->hasFocus());
    QTest::keyClicks(alias, QStringLiteral("a1"));
    // The window sees the keys first; the box still gets them.
    QCOMPARE(pressed, (QList<int>{'a', '1'}));
    QCOMPARE(alias->text(), QStringLiteral("a1"));
    // A key the focus widget does not take (a check box ignores letters) is seen once.
    QCheckBox* box = f.c<QCheckBox>(QStringLiteral("chk_freeze(1)"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_5);
    QCOMPARE(pressed, (QList<int>{'a', '1', '5'}));
}

void TestMainWindowPages::preferencesShapeThePages_data() {
    QTest::addColumn<bool>("showSDI");
    QTest::addColumn<bool>("showAudio");
    QTest::newRow("neither") << false << false;
    QTest::newRow("both") << true << true;
}

void TestMainWindowPages::preferencesShapeThePages() {
    QFETCH(bool, showSDI);
    QFETCH(bool, showAudio);
    // The SDI preference is given when the rig is built, while the audio preference is set
    // afterwards and takes effect only through the second Main_InitFrm_main.
    MainWindowRig f({showSDI});
    f.ctx.state.Settings.ShowAudio = showAudio;
    // Running the setup again must refill the lists rather than append to them, which the exact
    // program list count below checks: 11 entries with SDI, 10 without.
    f.win->Main_InitFrm_main(); // a second run refills, it does not add
    QWidget* page = f.win->pageFrame(3);
    auto* sdi2 = f.c<QComboBox>(QStringLiteral("cbo_control_SDI2Standard(0)"));
    QCOMPARE(sdi2->isVisibleTo(page), showSDI);
    QCOMPARE(f.c<QLabel>(QStringLiteral("lbl_control_SDI2Standard(0)"))->isVisibleTo(page),
             showSDI);
    QCOMPARE(sdi2->count() > 0, showSDI);
    // With audio turned off, the audio controls stay visible but are disabled, whereas the SDI2
    // controls are hidden.
    for (const char* n : {"cbo_audio_channel(0)", "slide_audiovolume(0)", "lbl_audiobalance(0)"})
        QCOMPARE(f.c<QWidget>(QString::fromLatin1(n))->isEnabled(), showAudio);
    QCOMPARE(f.c<QComboBox>(QStringLiteral("cbo_set_program(0)"))->count(), showSDI ? 11 : 10);
    QCOMPARE(f.c<zetSlider>(QStringLiteral("slide_audiovolume(0)"))->Min(), -16);
    QCOMPARE(f.c<zetSlider>(QStringLiteral("slide_zoom(1)"))->max(), 1000);
    // Rebuilding the pages must not ask the user anything.
    QVERIFY(f.prompter.asked().empty());
}

void TestMainWindowPages::reinitialisingWhileOnlineSendsNothing() {
    // A changed preference refills the window while the scaler may be on-line: the sliders
    // moving to their new minimum send nothing, and the flag comes back afterwards.
    MainWindowRig f;
    // The zoom slider is moved to 500 while connected, and the command log is cleared, so that
    // only commands caused by the rebuild would remain.
    QVERIFY(f.connectSim());
    f.c<zetSlider>(QStringLiteral("slide_zoom(0)"))->setValue(500);
    f.sim.clearCommands();
    f.win->Main_InitFrm_main();
    // The rebuild puts zoom back to 100, ScalerOnline is still set afterwards, and no command may
    // be sent.
    QCOMPARE(f.c<zetSlider>(QStringLiteral("slide_zoom(0)"))->Value(), 100);
    QVERIFY(f.ctx.state.ScalerOnline);
    // The short wait lets any queued sends go out before the command log is checked.
    QTest::qWait(50);
    QVERIFY(f.sim.commands().isEmpty());
}

void TestMainWindowPages::screenshots() {
    MainWindowRig f;
    // Engineering mode is set before showing the window so that all eight pages, including the
    // engineering one, can be selected and saved.
    f.ctx.state.EngineeringMode = true;
    f.win->show();
    const QString out = qEnvironmentVariable("Q5_TEST_OUTPUT");
    if (out.isEmpty())
        QSKIP("Q5_TEST_OUTPUT is not set");
    QVERIFY(QDir().mkpath(out));
    QVERIFY2(f.prompter.unexpected().isEmpty(), qPrintable(f.prompter.unexpected().join('|')));
    // Values as a scaler would show them.
    f.setValue(134, 0, 150);
    f.setValue(135, 0, 90);
    f.setValue(197, 0, 100);
    f.setValue(132, 0, 80);
    f.setValue(161, 0, 3);
    f.bindQuietly();
    static const char* const kNames[] = {"application", "input",  "output",   "lock",
                                         "buttons",     "system", "settings", "engineering"};
    QStringList tooBig;
    for (int k = 0; k < 8; ++k) {
        double l = 0, t = k;
        f.win->Main_SelectPage(l, t);
        // The selected tab is redrawn and pending events are processed so that the grab shows the
        // new tab state.
        f.win->pageSelector()->img_top_refresh(k);
        QCoreApplication::processEvents();
        const QString file =
            QDir(out).filePath(QStringLiteral("mainwindow-page-%1-%2.png").arg(k).arg(kNames[k]));
        // Files are named from the page index and name, for example mainwindow-page-2-output.png.
        QVERIFY(f.win->grab().save(file));
        // Every page's contents fit its frame.
        QWidget* contents = f.win->pageFrame(k)->findChild<QWidget*>();
        QVERIFY(contents);
        // Each page layout's minimum size is compared with PageWidth and PageHeight, and every
        // offending page is gathered, so one failing run reports all of them together.
        const QSize need = f.win->pageFrame(k)->layout()->minimumSize();
        if (need.width() > frm_Main::PageWidth || need.height() > frm_Main::PageHeight)
            tooBig << QStringLiteral("%1 needs %2 x %3")
                          .arg(QString::fromLatin1(kNames[k]))
                          .arg(need.width())
                          .arg(need.height());
    }
    QVERIFY2(tooBig.isEmpty(), qPrintable(tooBig.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestMainWindowPages)
#include "tst_mainwindow_pages.moc"
