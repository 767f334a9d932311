/*
 * Drives the arrow pad through simulated mouse input on its four arrow pictures and watches its
 * Change, Click and DblClick signals with spies and an event log. A press steps a value by
 * StepSingle, clamped to the limits. Holding an arrow starts a repeat timer that steps by
 * StepRepeat until the release comes, the pad is disabled, or the release is lost. Saved
 * properties go through a property bag, and the visibility settings take effect only when the
 * properties are written. Arrow pictures are compared with fixture images, and a shared counter
 * checks that each picture's artwork is drawn only once.
 */
#include "ArrowControl.h"
#include "control_art.h"
#include "event_log.h"
#include "property_bag.h"

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

namespace {
// The values are the indices pic_arrow takes: artworkDrawnOncePerPicture walks 0 to 3 for all four
// arrows.
enum Arrow { Left = 0, Up = 1, Right = 2, Down = 3 };
using Values = QList<int>;
} // namespace

class TestArrowControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void singleSteps_data();
    void singleSteps();
    void repeatTicksUntilRelease();
    void repeatAtALimitStillReports();
    void disablingEndsARepeat();
    void noRepeatAtIntervalZero();
    void repeatEndsWithoutItsRelease_data();
    void repeatEndsWithoutItsRelease();
    void valuesByCodeRaiseNothing();
    void labelsAndVisibility_data();
    void labelsAndVisibility();
    void savedProperties();
    void arrowPictures_data();
    void arrowPictures();
    void artworkDrawnOncePerPicture();
};

// Limits are ±100 and the step 10. For example, 95 + 10 = 105 is clamped to 100, and the second
// press still reports 100. A value already outside the limits may move inwards unclamped (150 − 10
// = 140), but a step outwards lands on the limit (150 + 10 clamps to 100).
void TestArrowControl::singleSteps_data() {
    QTest::addColumn<int>("arrow");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("presses");
    QTest::addColumn<Values>("expected"); // the values reported by the last Change
    QTest::newRow("right up to the limit, twice")
        << int(Right) << false << 95 << 0 << 2 << Values{100, 0};
    QTest::newRow("left down to the limit")
        << int(Left) << false << -95 << 4 << 1 << Values{-100, 4};
    QTest::newRow("up lowers y") << int(Up) << false << 0 << 0 << 1 << Values{0, -10};
    QTest::newRow("down raises y") << int(Down) << false << 0 << 0 << 1 << Values{0, 10};
    QTest::newRow("reversed up raises y") << int(Up) << true << 0 << 0 << 1 << Values{0, 10};
    QTest::newRow("reversed left raises x") << int(Left) << true << 0 << 0 << 1 << Values{10, 0};
    QTest::newRow("from outside the limits inwards")
        << int(Up) << false << 0 << 150 << 1 << Values{0, 140};
    QTest::newRow("from outside the limits outwards")
        << int(Down) << false << 0 << 150 << 1 << Values{0, 100};
}

// Direction, step and start values are all set before the spy is attached, so only the presses are
// counted.
void TestArrowControl::singleSteps() {
    QFETCH(int, arrow);
    QFETCH(bool, reversed);
    QFETCH(int, presses);
    ArrowControl a;
    a.show();
    a.setReversed(reversed);
    a.setStepSingle(10);
    QFETCH(int, x);
    QFETCH(int, y);
    a.setValueX(x);
    a.setValueY(y);
    QSignalSpy change(&a, &ArrowControl::Change);
    for (int i = 0; i < presses; ++i)
        QTest::mouseClick(a.pic_arrow(arrow), Qt::LeftButton);
    QCOMPARE(change.count(), presses);
    QFETCH(Values, expected);
    for (const auto& args : change) // at a limit every press reports the same values again
        QCOMPARE((Values{args.at(0).toInt(), args.at(1).toInt()}), expected);
    QCOMPARE(a.valueX(), expected.at(0));
    QCOMPARE(a.valueY(), expected.at(1));
}

// With the defaults, StepSingle is 1 at the press and StepRepeat is 5 at each tick: 1, then 6,
// then 11. The interval is cut to 30 ms so ticks come quickly.
void TestArrowControl::repeatTicksUntilRelease() {
    ArrowControl a;
    a.show();
    QCOMPARE(a.RepeatInterval(), 500); // the design interval
    a.setRepeatInterval(30);
    QSignalSpy change(&a, &ArrowControl::Change);
    QTest::mousePress(a.pic_arrow(Right), Qt::LeftButton);
    QCOMPARE(a.heldArrow(), int(Right));
    QVERIFY(a.arrowShowsPressed(Right));
    QCOMPARE(change.count(), 1);
    QCOMPARE(a.valueX(), 1); // StepSingle at the press
    QVERIFY(change.wait(1000));
    QCOMPARE(a.valueX(), 6); // StepRepeat at each tick
    QVERIFY(change.wait(1000));
    QCOMPARE(a.valueX(), 11);
    QCOMPARE(a.lbl_valx()->text(), QString("H: 11"));
    QTest::mouseRelease(a.pic_arrow(Right), Qt::LeftButton);
    QVERIFY(!a.repeatTimer().isActive());
    QCOMPARE(a.heldArrow(), int(ArrowControl::NoArrow));
    QVERIFY(!a.arrowShowsPressed(Right));
    // The 100 ms wait spans more than three intervals, so any tick left running after the release
    // would show up as a new Change.
    const int after = change.count();
    QTest::qWait(100);
    QCOMPARE(change.count(), after);
}

// At the lower limit, Up cannot move y, yet every tick still emits Change with −100. The long
// timeout only spares a loaded machine.
void TestArrowControl::repeatAtALimitStillReports() {
    ArrowControl a;
    a.show();
    a.setRepeatInterval(20);
    a.setValueY(-100);
    QSignalSpy change(&a, &ArrowControl::Change);
    QTest::mousePress(a.pic_arrow(Up), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(change.count() >= 3, 20000);
    QTest::mouseRelease(a.pic_arrow(Up), Qt::LeftButton);
    for (const auto& args : change)
        QCOMPARE(args.at(1).toInt(), -100);
}

// Disabling alone must stop the timer and clear the held arrow, with no release at all.
void TestArrowControl::disablingEndsARepeat() {
    ArrowControl a;
    a.show();
    a.setRepeatInterval(20);
    QTest::mousePress(a.pic_arrow(Left), Qt::LeftButton);
    QVERIFY(a.repeatTimer().isActive());
    a.setEnabled(false);
    QVERIFY(!a.repeatTimer().isActive());
    QCOMPARE(a.heldArrow(), int(ArrowControl::NoArrow));
}

// Interval 0 means no repeat: the press reports once, and holding it 50 ms adds nothing.
void TestArrowControl::noRepeatAtIntervalZero() {
    ArrowControl a;
    a.show();
    a.setRepeatInterval(0);
    QSignalSpy change(&a, &ArrowControl::Change);
    QTest::mousePress(a.pic_arrow(Down), Qt::LeftButton);
    QVERIFY(!a.repeatTimer().isActive());
    QTest::qWait(50);
    QTest::mouseRelease(a.pic_arrow(Down), Qt::LeftButton);
    QCOMPARE(change.count(), 1);
}

// Values set by code are not clamped (500 stands) and raise no Change, but both labels still show
// them with their "H: " and "V: " prefixes.
void TestArrowControl::valuesByCodeRaiseNothing() {
    ArrowControl a;
    QSignalSpy change(&a, &ArrowControl::Change);
    QSignalSpy click(&a, &ArrowControl::Click);
    a.setValueX(-20);
    a.setValueY(500);
    QCOMPARE(change.count(), 0);
    QCOMPARE(a.lbl_valx()->text(), QString("H: -20"));
    QCOMPARE(a.lbl_valy()->text(), QString("V: 500"));
    a.show();
    QTest::mouseClick(a.lbl_valx(), Qt::LeftButton); // a label is not the background
    QCOMPARE(click.count(), 0);
    // (140, 5) is a point on the pad's own background. A click on a label there counts as nothing.
    QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(140, 5));
    QCOMPARE(click.count(), 1);

    // A double-click on the background (press, release, double-click, release) is one Click,
    // then DblClick.
    EventLog log;
    log.watch(&a, &ArrowControl::Click, QStringLiteral("Click"));
    log.watch(&a, &ArrowControl::DblClick, QStringLiteral("DblClick"));
    QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(140, 5));
    QTest::mouseDClick(&a, Qt::LeftButton, {}, QPoint(140, 5));
    QTest::mouseRelease(&a, Qt::LeftButton, {}, QPoint(140, 5));
    QCOMPARE(log.names, (QStringList{"Click", "DblClick"}));
}

// Hiding both axes still leaves the Y arrows and label shown.
void TestArrowControl::labelsAndVisibility_data() {
    QTest::addColumn<bool>("visibleX");
    QTest::addColumn<bool>("visibleY");
    QTest::addColumn<bool>("xShown");
    QTest::addColumn<bool>("yShown");
    QTest::newRow("both") << true << true << true << true;
    QTest::newRow("X only") << true << false << true << false;
    QTest::newRow("Y only") << false << true << false << true;
    QTest::newRow("neither: Y shows") << false << false << false << true;
}

void TestArrowControl::labelsAndVisibility() {
    QFETCH(bool, visibleX);
    QFETCH(bool, visibleY);
    QFETCH(bool, xShown);
    QFETCH(bool, yShown);
    ArrowControl a;
    a.show();
    a.setVisibleX(visibleX);
    a.setVisibleY(visibleY);
    // setVisibleX and setVisibleY only store the choice. The children change only once
    // writeProperties runs.
    QVERIFY(a.pic_arrow(Left)->isVisible()); // stored only until the properties are written
    PropertyBag bag;
    a.writeProperties(bag);
    QCOMPARE(a.pic_arrow(Left)->isVisible(), xShown);
    QCOMPARE(a.pic_arrow(Right)->isVisible(), xShown);
    QCOMPARE(a.lbl_valx()->isVisible(), xShown);
    QCOMPARE(a.pic_arrow(Up)->isVisible(), yShown);
    QCOMPARE(a.pic_arrow(Down)->isVisible(), yShown);
    QCOMPARE(a.lbl_valy()->isVisible(), yShown);
}

// The keys are read whatever their case, as "VALUEX", "textx" and "tag2" show. An empty textX
// prefix leaves the bare number on the label.
void TestArrowControl::savedProperties() {
    PropertyBag bag;
    bag.WriteProperty("VALUEX", 7);
    bag.WriteProperty("textx", QString());
    bag.WriteProperty("tag2", QStringLiteral("133"));
    bag.WriteProperty("title", QStringLiteral("SIZE"));
    ArrowControl a;
    QSignalSpy change(&a, &ArrowControl::Change);
    a.readProperties(bag);
    QCOMPARE(change.count(), 0);
    QCOMPARE(a.lbl_valx()->text(), QString("7")); // an empty prefix shows the bare number
    QCOMPARE(a.TAG2(), QString("133"));
    QCOMPARE(a.Title(), QString("SIZE"));
    // A RepeatInterval missing from the bag reads as 0, not the 500 a new pad has.
    QCOMPARE(a.RepeatInterval(), 0); // absent: no repeat
    QCOMPARE(a.valueXmax(), 100);
    QCOMPARE(a.valueYmin(), -100);

    PropertyBag out;
    a.writeProperties(out);
    // The bag it writes holds just these four keys, in this spelling and order.
    QCOMPARE(out.keys(), (QStringList{"Title", "valueX", "TAG2", "textX"}));
}

// The release of a held arrow never comes to the pad: a modal box opened over the window took it,
// the button was let go elsewhere, or another widget took the mouse. The repeat ends at its next
// tick, without another step.
void TestArrowControl::repeatEndsWithoutItsRelease_data() {
    // The codes pick how the release is lost.
    QTest::addColumn<int>("how"); // 0 modal box, 1 released elsewhere, 2 grab taken
    QTest::newRow("modal box") << 0;
    QTest::newRow("released elsewhere") << 1;
    QTest::newRow("grab taken") << 2;
}

// The first change.wait makes sure the repeat is running before its release is lost.
void TestArrowControl::repeatEndsWithoutItsRelease() {
    QFETCH(int, how);
    ArrowControl a;
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    a.setRepeatInterval(20);
    QSignalSpy change(&a, &ArrowControl::Change);
    QTest::mousePress(a.pic_arrow(Right), Qt::LeftButton);
    QVERIFY(change.wait(1000)); // repeating
    QWidget other;
    other.resize(50, 50);
    QDialog box;
    if (how == 0) {
        box.setModal(true);
        box.show();
    } else {
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        if (how == 1)
            QTest::mouseRelease(&other, Qt::LeftButton);
        else
            other.grabMouse();
    }
    // Counted after the release was lost: the tick that finds it gone ends the repeat without a
    // step, so the count must not grow.
    const int before = change.count();
    QTRY_VERIFY_WITH_TIMEOUT(!a.repeatTimer().isActive(), 20000);
    QCOMPARE(change.count(), before);
    QCOMPARE(a.heldArrow(), int(ArrowControl::NoArrow));
    QVERIFY(!a.arrowShowsPressed(Right));
    // Gives the grab back, so later tests get mouse events again.
    if (how == 2)
        other.releaseMouse();
}

void TestArrowControl::arrowPictures_data() {
    QTest::addColumn<int>("arrow");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("left") << int(Left) << false << "arrow_left.png";
    QTest::newRow("left, pressed") << int(Left) << true << "arrow_left_pressed.png";
    QTest::newRow("up") << int(Up) << false << "arrow_up.png";
    QTest::newRow("up, pressed") << int(Up) << true << "arrow_up_pressed.png";
    QTest::newRow("right") << int(Right) << false << "arrow_right.png";
    QTest::newRow("right, pressed") << int(Right) << true << "arrow_right_pressed.png";
    QTest::newRow("down") << int(Down) << false << "arrow_down.png";
    QTest::newRow("down, pressed") << int(Down) << true << "arrow_down_pressed.png";
}

// Both images are converted to ARGB32, so only pixels and size are compared, not the storage
// format.
void TestArrowControl::arrowPictures() {
    QFETCH(int, arrow);
    QFETCH(bool, pressed);
    QFETCH(QString, fixture);
    const QImage expected = QImage(QStringLiteral(Q5_TEST_DATA "/controls/") + fixture)
                                .convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!expected.isNull());
    // Two pads: the second one shows the pictures the first one drew.
    for (int pad = 0; pad < 2; ++pad) {
        // The second pad's pictures come from what the first pad drew, so a cached picture must
        // match the fixture too.
        ArrowControl a;
        a.show();
        if (pressed)
            QTest::mousePress(a.pic_arrow(arrow), Qt::LeftButton);
        const QImage shown =
            a.pic_arrow(arrow)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        if (pressed)
            QTest::mouseRelease(a.pic_arrow(arrow), Qt::LeftButton);
        QCOMPARE(shown.size(), expected.size());
        QCOMPARE(shown, expected);
    }
}

// Twelve pads are made and destroyed, then one more shows every arrow both idle and pressed. The
// counter is shared by every pad in the process, so its total of 8 shows that destroying pads does
// not bring redraws and that each picture is drawn once.
void TestArrowControl::artworkDrawnOncePerPicture() {
    {
        std::vector<std::unique_ptr<ArrowControl>> pads;
        for (int i = 0; i < 12; ++i)
            pads.push_back(std::make_unique<ArrowControl>());
    }
    ArrowControl more;
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(more.pic_arrow(i), Qt::LeftButton);
    QCOMPARE(ControlArt::arrowDrawings(), 8); // four arrows, idle and pressed, for all pads
}

QTEST_MAIN(TestArrowControl)
#include "tst_arrowcontrol.moc"
