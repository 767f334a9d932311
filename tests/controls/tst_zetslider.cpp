/*
 * Checks zetSlider, a horizontal slider whose thumb moves along a track and whose value shows in a
 * label and, optionally, in a tip. A value set by code, by a left press or drag, or by a
 * right-button step raises Adjusted once per change. Reaching Min or Max also raises ArrivedFirst
 * or ArrivedLast, and reading properties raises nothing. The tests trace the track geometry, the
 * mapping from x to value on the 88-pixel design track, the guards for an empty range or a
 * too-narrow control, and which properties are written back. logAll records events by name in an
 * EventLog so their order can be compared.
 */
#include "error_control.h"
#include "event_log.h"
#include "property_bag.h"
#include "zetSlider.h"

#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

class TestZetSlider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void geometry_data();
    void geometry();
    void valueSetByCodeRaisesOncePerChange();
    void minFollowsValueAndRefusesMax();
    void leftPress_data();
    void leftPress();
    void dragPastEndsArrivesOnce();
    void rightStepsStayInRange_data();
    void rightStepsStayInRange();
    void disabledOnlyClicks();
    void decimalDisplayAndTip();
    void degenerateGeometryIsGuarded();
    void savedProperties();

private:
    // Connects every slider event to the log under its own name, so a test can compare the whole
    // sequence at once.
    static void logAll(zetSlider& s, EventLog& log) {
        log.watch(&s, &zetSlider::Click, "Click");
        log.watch(&s, &zetSlider::ArrivedFirst, "ArrivedFirst");
        log.watch(&s, &zetSlider::ArrivedLast, "ArrivedLast");
        log.watch(&s, &zetSlider::Adjusted, "Adjusted");
        log.watch(&s, &zetSlider::MouseDown, "MouseDown");
        log.watch(&s, &zetSlider::MouseUp, "MouseUp");
    }
};

void TestZetSlider::geometry_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("thumb"); // empty: the built-in thumb
    QTest::addColumn<QSize>("rail");  // empty: no rail picture
    QTest::addColumn<int>("track");
    QTest::addColumn<QRect>("railRect");
    QTest::addColumn<int>("labelX");
    QTest::addColumn<double>("thumbTop");
    // The track is the width less 28 less the thumb width: 132 − 28 − 16 = 88 with the built-in
    // 16-pixel thumb, and 129 − 28 − 8 = 93 with an 8-pixel one.
    QTest::newRow("design size, built-in thumb")
        << 132 << QSize() << QSize() << 88 << QRect(QPoint(6, 6), QPoint(98, 10)) << 104 << 0.0;
    QTest::newRow("main window instance") << 129 << QSize(8, 16) << QSize(99, 6) << 93
                                          << QRect(QPoint(2, 6), QPoint(99, 10)) << 105 << 0.0;
    // A thumb 4 pixels high on a rail picture 10 pixels high sits at (10 − 4) / 2 = 3.
    QTest::newRow("short thumb centred on a taller rail picture")
        << 129 << QSize(8, 4) << QSize(99, 10) << 93 << QRect(QPoint(2, 0), QPoint(99, 4)) << 105
        << 3.0;
}

void TestZetSlider::geometry() {
    QFETCH(int, width);
    QFETCH(QSize, thumb);
    QFETCH(QSize, rail);
    zetSlider s;
    if (thumb.isValid()) {
        QImage t(thumb, QImage::Format_ARGB32);
        t.fill(Qt::darkGray);
        s.setSliderIcon(t);
    }
    if (rail.isValid()) {
        QImage r(rail, QImage::Format_RGB32);
        r.fill(Qt::gray);
        s.setRailPicture(r);
    }
    s.resize(width, 16);
    s.show();
    // 100 is the default max, so the thumb sits at the end of the track.
    s.setValue(100);
    QTEST(s.trackLength(), "track");
    QTEST(s.railRect(), "railRect");
    QTEST(s.lbl_value()->x(), "labelX");
    QTEST(s.thumbTop(), "thumbTop");
    QCOMPARE(s.thumbPosition(), double(s.trackLength())); // max sits at the end of the track
}

void TestZetSlider::valueSetByCodeRaisesOncePerChange() {
    zetSlider s;
    EventLog log;
    logAll(s, log);
    s.setValue(50);
    s.setValue(50); // the last reported value: nothing, but the label is refreshed
    QCOMPARE(log.names, QStringList{"Adjusted"});
    QCOMPARE(s.lbl_value()->text(), QString("50"));
    s.setValue(100);
    s.setValue(0);
    s.setValue(250); // outside the range: stored and reported, no clamping
    // Each change raises Adjusted first; reaching 100 adds ArrivedLast and reaching 0 adds
    // ArrivedFirst, while 250, beyond the max, adds nothing more.
    QCOMPARE(log.names, (QStringList{"Adjusted", "Adjusted", "ArrivedLast", "Adjusted",
                                     "ArrivedFirst", "Adjusted"}));
    QCOMPARE(s.Value(), 250);

    // A handler that copies the value back raises nothing more.
    int adjusted = 0;
    connect(&s, &zetSlider::Adjusted, &s, [&] {
        ++adjusted;
        // Setting the value that was just reported is not a change, so the handler does not
        // recurse.
        s.setValue(s.Value());
    });
    s.setValue(7);
    QCOMPARE(adjusted, 1);
}

void TestZetSlider::minFollowsValueAndRefusesMax() {
    zetSlider s;
    s.setValue(40);
    EventLog log;
    logAll(s, log);
    // Setting Min also moves the value to Min, from 40 to 10 here, which raises Adjusted and then
    // ArrivedFirst.
    s.setMin(10);
    QCOMPARE(s.Value(), 10);
    QCOMPARE(log.names, (QStringList{"Adjusted", "ArrivedFirst"}));

    log.names.clear();
    try {
        s.setMin(100); // equal to max
        QFAIL("Min equal to max was accepted");
    } catch (const ScalerError& e) {
        QCOMPARE(e.number, 380);
    }
    // The refused Min leaves Min, Value and the log untouched.
    QCOMPARE(s.Min(), 10);
    QCOMPARE(s.Value(), 10);
    QVERIFY(log.names.isEmpty());

    s.setMax(50); // no event, nothing moves
    QVERIFY(log.names.isEmpty());
    QCOMPARE(s.Value(), 10);
}

void TestZetSlider::leftPress_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("events");
    // Design size: track 88, thumb 16 x 16 at 0 for value 0.
    QTest::newRow("on the thumb") << 4 << 0 << QStringList{"MouseDown", "Click", "MouseUp"};
    // On the track the thumb's left edge goes to x − 8, and the value is that share of the track:
    // (52 − 8) / 88 × 100 = 50. From x 120 the result passes 100 and stops there.
    QTest::newRow("on the track: the thumb's centre jumps there")
        << 52 << 50 << QStringList{"Adjusted", "MouseDown", "Click", "MouseUp"};
    QTest::newRow("beyond the end of the track")
        << 120 << 100 << QStringList{"Adjusted", "ArrivedLast", "MouseDown", "Click", "MouseUp"};
}

void TestZetSlider::leftPress() {
    QFETCH(int, x);
    zetSlider s;
    s.show();
    EventLog log;
    logAll(s, log);
    // In the expected logs Adjusted comes before MouseDown, so the value moves on the press
    // itself.
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(x, 8));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(x, 8));
    QTEST(s.Value(), "value");
    QTEST(log.names, "events");
}

void TestZetSlider::dragPastEndsArrivesOnce() {
    zetSlider s;
    s.show();
    QSignalSpy adjusted(&s, &zetSlider::Adjusted);
    QSignalSpy last(&s, &zetSlider::ArrivedLast);
    QSignalSpy first(&s, &zetSlider::ArrivedFirst);
    QSignalSpy up(&s, &zetSlider::MouseUp);
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(8, 8)); // grabs the thumb at its centre
    QTest::mouseMove(&s, QPoint(52, 8), 0);
    QCOMPARE(s.Value(), 50);
    QTest::mouseMove(&s, QPoint(53, 8), 0); // less than one value's step: the thumb snaps back
    // (53 − 8) / 88 × 100 is about 51.1; whether that rounds back to 50 decides whether a second
    // Adjusted was raised.
    QCOMPARE(adjusted.count(), s.Value() == 50 ? 1 : 2);
    QTest::mouseMove(&s, QPoint(300, 8), 0);
    QTest::mouseMove(&s, QPoint(400, 8), 0);
    // Far past the end the value stops at 100 and the thumb at 88, the track length.
    QCOMPARE(s.Value(), 100);
    QCOMPARE(s.thumbPosition(), 88.0);
    // The second move, made while already at 100, raises no second ArrivedLast.
    QCOMPARE(last.count(), 1);
    QTest::mouseMove(&s, QPoint(-50, 8), 0);
    QTest::mouseMove(&s, QPoint(-80, 8), 0);
    QCOMPARE(s.Value(), 0);
    QCOMPARE(s.thumbPosition(), 0.0);
    QCOMPARE(first.count(), 1);
    // No MouseUp arrives during the drag, even far outside the control.
    QCOMPARE(up.count(), 0);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(-80, 8));
    QCOMPARE(up.count(), 1);
}

void TestZetSlider::rightStepsStayInRange_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("adjusted");
    // Step zone: x from 0 to rail right - W = 82; the thumb of 50 is at 44.
    QTest::newRow("right of the thumb: up one") << 50 << 70 << 51 << 1;
    QTest::newRow("left of the thumb: down one") << 50 << 10 << 49 << 1;
    // At 0 no step goes below Min, so no Adjusted is raised.
    QTest::newRow("at Min the step stays at Min") << 0 << 0 << 0 << 0;
    // x 90 lies past 82, so the click does nothing.
    QTest::newRow("outside the step zone") << 50 << 90 << 50 << 0;
}

void TestZetSlider::rightStepsStayInRange() {
    QFETCH(int, start);
    QFETCH(int, x);
    zetSlider s;
    s.show();
    s.setValue(start);
    EventLog log;
    logAll(s, log);
    QSignalSpy adjusted(&s, &zetSlider::Adjusted);
    QTest::mouseClick(&s, Qt::RightButton, {}, QPoint(x, 8));
    QTEST(s.Value(), "value");
    QTEST(int(adjusted.count()), "adjusted");
    // Right clicks step the value without raising MouseDown or MouseUp.
    QVERIFY(!log.names.contains("MouseDown"));
    QVERIFY(!log.names.contains("MouseUp"));
}

void TestZetSlider::disabledOnlyClicks() {
    zetSlider s;
    s.show();
    s.setEnabled(false);
    EventLog log;
    logAll(s, log);
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(60, 8));
    QTest::mouseMove(&s, QPoint(70, 8), 0);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(70, 8));
    QCOMPARE(s.Value(), 0);
    // A disabled slider keeps its value through the press, drag and release, and raises only
    // Click.
    QCOMPARE(log.names, QStringList{"Click"});
}

void TestZetSlider::decimalDisplayAndTip() {
    zetSlider s;
    s.show();
    s.setDecimalDisplay(true);
    s.setShowValueTip(true);
    s.setValue(125);
    const QString point = QLocale::system().decimalPoint();
    // Decimal display shows the value divided by 10, so 125 reads 12.5 with the system decimal
    // point, while the tip shows the raw 125.
    QCOMPARE(s.lbl_value()->text(), QString("12") + point + "5");
    QVERIFY(s.valueTip() != nullptr);
    QCOMPARE(s.valueTip()->lblTip()->text(), QString("125"));
    s.setValue(-5);
    QCOMPARE(s.lbl_value()->text(), QString("-0") + point + "5");
    s.setValue(50);
    // -5 gives -0.5, and 50 gives 5 with no decimal part, since it is a whole number.
    QCOMPARE(s.lbl_value()->text(), QString("5"));
    // The tip's lower edge lies 2 pixels above the thumb, centred over it.
    const QRect tip = s.valueTip()->geometry();
    const QPoint origin = s.mapToGlobal(QPoint(0, 0));
    // The thumb is 16 pixels wide, so +8 is its centre; positions are compared in global
    // coordinates, as the tip's geometry is.
    QCOMPARE(tip.bottom() + 1, origin.y() + int(s.thumbTop()) - 2);
    QVERIFY(std::abs(tip.center().x() - (origin.x() + int(s.thumbPosition()) + 8)) <= 1);

    s.setShowValue(false); // the label keeps its last text
    s.setValue(70);
    QCOMPARE(s.lbl_value()->text(), QString("5"));
}

void TestZetSlider::degenerateGeometryIsGuarded() {
    // No span: the value cannot leave Min, and nothing divides by zero.
    zetSlider flat;
    flat.show();
    // Max 0 equals the default Min of 0 and is accepted here, while setMin to the max was refused.
    flat.setMax(0);
    QTest::mousePress(&flat, Qt::LeftButton, {}, QPoint(60, 8));
    QTest::mouseMove(&flat, QPoint(90, 8), 0);
    QTest::mouseRelease(&flat, Qt::LeftButton, {}, QPoint(90, 8));
    QCOMPARE(flat.Value(), 0);
    QCOMPARE(flat.thumbPosition(), 0.0);
    // A right step at x 2 cannot move a range of zero either.
    QTest::mouseClick(&flat, Qt::RightButton, {}, QPoint(2, 8));
    QCOMPARE(flat.Value(), 0);

    // No track (narrower than 28 + W): the thumb stays at 0 and the value where it was.
    zetSlider narrow;
    // 30 − 28 − 16 is negative, so there is no track to map x onto.
    narrow.resize(30, 16);
    narrow.show();
    narrow.setValue(30);
    QCOMPARE(narrow.thumbPosition(), 0.0);
    QSignalSpy adjusted(&narrow, &zetSlider::Adjusted);
    QTest::mousePress(&narrow, Qt::LeftButton, {}, QPoint(20, 8));
    QTest::mouseMove(&narrow, QPoint(25, 8), 0);
    QTest::mouseRelease(&narrow, Qt::LeftButton, {}, QPoint(25, 8));
    // The drag neither moves the value nor raises Adjusted.
    QCOMPARE(narrow.Value(), 30);
    QCOMPARE(adjusted.count(), 0);
}

void TestZetSlider::savedProperties() {
    PropertyBag bag;
    bag.WriteProperty("initial", 20);
    bag.WriteProperty("VALUE", 77); // replaced by Initial
    bag.WriteProperty("min", -10);
    bag.WriteProperty("Max", 40);
    // Tag 150 sets both AdjustType and the tag text.
    bag.WriteProperty("tag", 150);
    bag.WriteProperty("ShowValue", false);
    zetSlider s;
    EventLog log;
    logAll(s, log);
    s.readProperties(bag);
    // Reading properties raises no events, even though the value changes.
    QVERIFY(log.names.isEmpty());
    QCOMPARE(s.Value(), 20);
    QCOMPARE(s.Min(), -10);
    QCOMPARE(s.max(), 40);
    QCOMPARE(s.AdjustType(), 150);
    QCOMPARE(s.tagText(), QString("150"));
    s.setValue(20); // the last reported value is Initial
    QVERIFY(log.names.isEmpty());

    PropertyBag out;
    s.writeProperties(out);
    // Keys are written in this order, and a fresh slider writes none of them, so settings left at
    // their defaults are omitted.
    QCOMPARE(out.keys(),
             (QStringList{"ShowValue", "Initial", "Min", "Max", "Value", "AdjustType", "Tag"}));

    PropertyBag fresh;
    zetSlider().writeProperties(fresh);
    QVERIFY(fresh.isEmpty());

    // Inside a disabled frame the slider's own setting is still Enabled.
    QWidget frame;
    auto* inFrame = new zetSlider(&frame);
    frame.setEnabled(false);
    PropertyBag framed;
    inFrame->writeProperties(framed);
    // isEnabled is false through the frame, yet Enabled is not written, so the slider writes its
    // own setting and not the one it inherits.
    QVERIFY(!framed.contains("Enabled"));
}

QTEST_MAIN(TestZetSlider)
#include "tst_zetslider.moc"
