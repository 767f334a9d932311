/*
 * Qt Test cases for ButtonStrip that load button records into the strip as text through pass(),
 * then drive it with ButtonPress, mouse events, ValueSet and property bags. Each case checks three
 * results: the ActionButton events a Host collects, the lamp state the strip reports, and the
 * repeat and screen-update timers. The helpers turn plain ints into ButtonDef records, collect
 * emitted events as {value, type, channel} triples, and count button repaints through an event
 * filter. Each case builds its own strip and passes its records before it presses any button.
 */
#include "ButtonStrip.h"
#include "error_control.h"
#include "host_values.h"
#include "property_bag.h"

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <array>
#include <numeric>

namespace {

using Event = QList<int>; // l_value, i_messagetype, i_channel

// Fills every field from plain ints, narrowing each one to int16_t. With the defaults, the button
// has min, max, command and interval 0, and it does not repeat.
ButtonDef button(int mode, int messageType, int value, int min = 0, int max = 0, int command = 0,
                 bool repeatable = false, int interval = 0) {
    ButtonDef d;
    d.Mode = static_cast<int16_t>(mode);
    d.MessageType = static_cast<int16_t>(messageType);
    d.Value = static_cast<int16_t>(value);
    d.min = static_cast<int16_t>(min);
    d.max = static_cast<int16_t>(max);
    d.command = static_cast<int16_t>(command);
    // Repeatable takes VB_TRUE or VB_FALSE rather than a C++ bool.
    d.Repeatable = repeatable ? VB_TRUE : VB_FALSE;
    d.RepeatInterval = static_cast<int16_t>(interval);
    return d;
}

// A mode 0 button of data type 130, the type these tests use as a main input; the value is the
// input it selects.
ButtonDef inputButton(int input) {
    return button(0, 130, input);
}

// Counts the paint events of the strip's ten buttons.
struct PaintCounter : QObject {
    std::array<int, ButtonStrip::ButtonCount> paints{};
    // The strip must outlive the counter, because eventFilter reaches the buttons through m_strip.
    explicit PaintCounter(ButtonStrip& s) {
        for (int i = 0; i < ButtonStrip::ButtonCount; ++i)
            s.pic_bttn1(i)->installEventFilter(this);
        m_strip = &s;
    }
    // Finds the painted button's index by comparing the object with each of the ten buttons. It
    // returns false so the paint still reaches the button.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            for (int i = 0; i < ButtonStrip::ButtonCount; ++i)
                if (m_strip->pic_bttn1(i) == o)
                    ++paints[static_cast<size_t>(i)];
        return false;
    }
    int total() const { return std::accumulate(paints.begin(), paints.end(), 0); }
    void reset() { paints.fill(0); }

private:
    ButtonStrip* m_strip = nullptr;
};

// Appends each ActionButton emission to events in the order it arrives. The lambda captures this,
// so the Host must stay alive while the strip can emit.
struct Host {
    explicit Host(ButtonStrip& s) {
        QObject::connect(&s, &ButtonStrip::ActionButton, &s, [this](int v, int t, int ch) {
            events << Event{v, t, ch};
        });
    }
    // Returns the events and clears the list, so each check sees only what happened since the last
    // take.
    QList<Event> take() {
        QList<Event> e = events;
        events.clear();
        return e;
    }
    QList<Event> events;
};

} // namespace

class TestButtonStrip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void previewThenProgram();
    void firstPressWithoutPreviewCommits();
    void sdiAndLogoNeverPreview();
    void instantMainSelect_data();
    void instantMainSelect();
    void modes_data();
    void modes();
    void mainInputAlsoPreviewBlinksWhenReplaced();
    void blinkChangesPictureEverySecond();
    void lampsRepaintOnlyWhenTheyChange();
    void repeatTicksAndRelease();
    void repeatIntervalZeroDoesNotRepeat();
    void repeatEndsBehindAModalBox_data();
    void repeatEndsBehindAModalBox();
    void staticButtonsOnlyDisplay();
    void valueSetRules();
    void valueNoCopyHolds_data();
    void valueNoCopyHolds();
    void hostMayReplaceRecordsMidPress();
    void badIndexAndText();
    void captionsAndSavedProperties();

private:
    // Hands the record to the strip as text, the same way the host code does, through
    // PassButtonState.
    static void pass(ButtonStrip& s, int index, const ButtonDef& d) {
        s.PassButtonState(d.toText(), index);
    }
};

// With instant main off, a press previews and a second press commits. A's press gives {2,165,0}
// and blinks A. B's press gives {4,165,0} and darkens A. Pressing B again gives {4,130,0} and
// lights B steadily.
void TestButtonStrip::previewThenProgram() {
    ButtonStrip s;
    s.setInstantMain(false);
    pass(s, 3, inputButton(2)); // A
    pass(s, 5, inputButton(4)); // B
    Host host(s);

    s.ButtonPress(3);
    QCOMPARE(host.take(), QList<Event>{(Event{2, 165, 0})});
    QCOMPARE(s.ButtonLamps(3).LitType, int16_t(165));
    QVERIFY(s.showsPressed(3)); // blinking, lit half first

    s.ButtonPress(5);
    QCOMPARE(host.take(), QList<Event>{(Event{4, 165, 0})});
    QCOMPARE(s.ButtonLamps(3).LampState, ButtonStrip::LampDark);
    QVERIFY(!s.showsPressed(3));
    QCOMPARE(s.ButtonLamps(5).LitType, int16_t(165));

    s.ButtonPress(5);
    QCOMPARE(host.take(), QList<Event>{(Event{4, 130, 0})});
    QCOMPARE(s.ButtonLamps(5).LampState, ButtonStrip::LampLit);
    QCOMPARE(s.ButtonLamps(5).LitType, int16_t(130));
    QVERIFY(s.showsPressed(5));
}

// PendingButton is still 0 when button 0 is pressed, so the press commits straight away with 130
// instead of previewing.
void TestButtonStrip::firstPressWithoutPreviewCommits() {
    ButtonStrip s;
    s.setInstantMain(false);
    pass(s, 0, inputButton(6));
    Host host(s);
    QCOMPARE(s.PendingButton(), 0);
    s.ButtonPress(0);
    QCOMPARE(host.take(), QList<Event>{(Event{6, 130, 0})});
    QCOMPARE(s.ButtonLamps(0).LampState, ButtonStrip::LampLit);
}

// Input 9 skips the preview step: the first press emits nothing and leaves the lamp dark, and the
// second press commits.
void TestButtonStrip::sdiAndLogoNeverPreview() {
    ButtonStrip s;
    s.setInstantMain(false);
    pass(s, 4, inputButton(9));
    Host host(s);
    s.ButtonPress(4);
    QVERIFY(host.take().isEmpty());
    QCOMPARE(s.ButtonLamps(4).LampState, ButtonStrip::LampDark);
    s.ButtonPress(4);
    QCOMPARE(host.take(), QList<Event>{(Event{9, 130, 0})});
    QCOMPARE(s.ButtonLamps(4).LampState, ButtonStrip::LampLit);
}

// Each row lists the press's events. With preview follow on, the 130 or 164 event is followed by a
// 165 event of the same value, except for input 9.
void TestButtonStrip::instantMainSelect_data() {
    QTest::addColumn<int>("messageType");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("previewFollow");
    QTest::addColumn<QList<Event>>("events");
    QTest::newRow("input 3 follows to the preview")
        << 130 << 3 << true << QList<Event>{Event{3, 130, 0}, Event{3, 165, 0}};
    QTest::newRow("input 9 does not") << 130 << 9 << true << QList<Event>{Event{9, 130, 0}};
    QTest::newRow("without preview follow") << 130 << 3 << false << QList<Event>{Event{3, 130, 0}};
    QTest::newRow("another data type follows too")
        << 164 << 2 << true << QList<Event>{Event{2, 164, 0}, Event{2, 165, 0}};
}

// Instant main is left at the strip's own setting here, and each row expects a single press to
// commit.
void TestButtonStrip::instantMainSelect() {
    QFETCH(int, messageType);
    QFETCH(int, value);
    QFETCH(bool, previewFollow);
    ButtonStrip s;
    s.setPreviewFollow(previewFollow);
    pass(s, 2, button(0, messageType, value));
    Host host(s);
    s.ButtonPress(2);
    QTEST(host.take(), "events");
    QCOMPARE(s.ButtonLamps(2).LampState, ButtonStrip::LampLit);
    QCOMPARE(s.ButtonLamps(2).LitType, int16_t(messageType));
}

// Worked rows: incrementing 5 gives 6, while 20 at max 20 stays 20, and -3 at min -3 stays -3.
// Toggling 2 gives 1 and lights; toggling 1 gives 0 and goes dark. Mode 4 sends command 3 on
// channel 7 (taken from max) and leaves Value 0. Mode 5 emits nothing but lights, and mode 9 emits
// nothing and stays dark.
void TestButtonStrip::modes_data() {
    QTest::addColumn<ButtonDef>("def");
    QTest::addColumn<QList<Event>>("events");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("lamp");
    QTest::newRow("increment at max stays at max")
        << button(1, 140, 20, 0, 20) << QList<Event>{Event{20, 140, 0}} << 20
        << int(ButtonStrip::LampLit);
    QTest::newRow("increment") << button(1, 140, 5, 0, 20) << QList<Event>{Event{6, 140, 0}} << 6
                               << int(ButtonStrip::LampLit);
    QTest::newRow("decrement at min stays at min")
        << button(2, 140, -3, -3, 20) << QList<Event>{Event{-3, 140, 0}} << -3
        << int(ButtonStrip::LampLit);
    QTest::newRow("toggle 2 becomes 1 and lights")
        << button(3, 150, 2) << QList<Event>{Event{1, 150, 0}} << 1 << int(ButtonStrip::LampLit);
    QTest::newRow("toggle 1 becomes 0 and goes dark")
        << button(3, 150, 1) << QList<Event>{Event{0, 150, 0}} << 0 << int(ButtonStrip::LampDark);
    QTest::newRow("command on the channel in max")
        << button(4, 241, 0, 0, 7, 3) << QList<Event>{Event{3, 241, 7}} << 0
        << int(ButtonStrip::LampLit);
    QTest::newRow("show only") << button(5, 200, 4) << QList<Event>{} << 4
                               << int(ButtonStrip::LampLit);
    QTest::newRow("unknown mode") << button(9, 200, 4) << QList<Event>{} << 4
                                  << int(ButtonStrip::LampDark);
}

// Checks three things after one press on button 1: the events, the Value left in the strip's own
// copy of the record, and the lamp.
void TestButtonStrip::modes() {
    QFETCH(ButtonDef, def);
    ButtonStrip s;
    pass(s, 1, def);
    Host host(s);
    s.ButtonPress(1);
    QTEST(host.take(), "events");
    QTEST(int(s.buttonCopy(1).Value), "value");
    QTEST(int(s.ButtonLamps(1).LampState), "lamp");
}

// Preview follow is off so the press adds no 165 event that would move the preview. The check is
// that button 0 drops from lit main to a blinking preview with its PreviewMark cleared.
void TestButtonStrip::mainInputAlsoPreviewBlinksWhenReplaced() {
    ButtonStrip s;
    s.setPreviewFollow(false);
    pass(s, 0, inputButton(2));
    pass(s, 1, inputButton(5));
    HostValues values;
    s.ValueSet(130, 2, values.outside); // button 0 lit as the main input
    s.ValueSet(165, 2, values.outside); // ... and marked as the preview
    QCOMPARE(s.ButtonLamps(0).LampState, ButtonStrip::LampLit);
    QCOMPARE(s.ButtonLamps(0).PreviewMark, int16_t(165));
    s.ButtonPress(1); // another main input
    QCOMPARE(s.ButtonLamps(1).LitType, int16_t(130));
    QCOMPARE(s.ButtonLamps(0).LitType, int16_t(165));
    QCOMPARE(s.ButtonLamps(0).PreviewMark, int16_t(0));
    QVERIFY(s.ButtonLamps(0).LampState == ButtonStrip::LampBlinkDark ||
            s.ButtonLamps(0).LampState == ButtonStrip::LampBlinkLit);
}

// The screen-update timer runs at 1000 ms from construction. A previewed button's picture must
// flip both ways, and the long timeouts allow for slow ticks.
void TestButtonStrip::blinkChangesPictureEverySecond() {
    ButtonStrip s;
    QCOMPARE(s.tmr_screenupdate().interval(), 1000);
    QVERIFY(s.tmr_screenupdate().isActive());
    s.setInstantMain(false);
    pass(s, 3, inputButton(2));
    s.ButtonPress(3);
    QVERIFY(s.showsPressed(3));
    QTRY_VERIFY_WITH_TIMEOUT(!s.showsPressed(3), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(s.showsPressed(3), 20000);
}

// The counter is attached only after the window is exposed, so the first paint of the window is
// not counted.
void TestButtonStrip::lampsRepaintOnlyWhenTheyChange() {
    ButtonStrip s;
    pass(s, 0, inputButton(2));
    pass(s, 1, inputButton(5));
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    PaintCounter counter(s);
    QSignalSpy ticks(&s.tmr_screenupdate(), &QTimer::timeout);
    // Two lamp refreshes with every lamp dark, and a main input that lights nothing new.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 2, 10000);
    HostValues values;
    // Input 7 matches neither button (2 and 5), so no lamp changes and nothing may repaint.
    s.ValueSet(130, 7, values.outside);
    QCoreApplication::processEvents();
    QCOMPARE(counter.total(), 0);

    // A lamp that lights repaints its own button once, and no other.
    s.ValueSet(130, 5, values.outside);
    // QTRY is used because the repaint is queued rather than done inside ValueSet.
    QTRY_COMPARE(counter.paints[1], 1);
    // A fresh tick after the lamp lit must not repaint the button again, because its lamp no
    // longer changes.
    ticks.clear();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 1, 10000);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints[1], 1);
    QCOMPARE(counter.total(), 1);
}

// Button 2 increments from 0 up to max 12 and repeats every 20 ms. Button 6 is show-only, so a
// release over it emits nothing.
void TestButtonStrip::repeatTicksAndRelease() {
    ButtonStrip s;
    s.show();
    pass(s, 2, button(1, 140, 0, 0, 12, 0, true, 20));
    pass(s, 6, button(5, 141, 1));
    Host host(s);
    // A mouse press starts rpttime at the record's RepeatInterval and records the held button.
    QTest::mousePress(s.pic_bttn1(2), Qt::LeftButton);
    QVERIFY(s.rpttime().isActive());
    QCOMPARE(s.rpttime().interval(), 20);
    QCOMPARE(s.HeldButton(), 2);
    // One step at the press, then 5 per tick, held at max.
    QTRY_VERIFY_WITH_TIMEOUT(host.events.size() >= 5, 20000);
    QTest::mouseRelease(s.pic_bttn1(2), Qt::LeftButton);
    // Only the first five events are compared, since more ticks may land before the release.
    // Worked steps: 0+1=1, 1+5=6, 6+5=11, then 11+5 is capped at 12.
    QCOMPARE(host.events.mid(0, 5),
             (QList<Event>{Event{1, 140, 0}, Event{6, 140, 0}, Event{11, 140, 0}, Event{12, 140, 0},
                           Event{12, 140, 0}}));
    QVERIFY(!s.rpttime().isActive());
    // An increment button goes dark at its own release.
    QVERIFY(!s.showsPressed(2));
    QCOMPARE(s.ButtonLamps(2).LampState, ButtonStrip::LampDark);

    // A repeat started by the keyboard stops at a release over another button; a repeating
    // command button ticks with its Value on channel 0.
    pass(s, 4, button(4, 241, 3, 0, 7, 9, true, 20));
    host.take();
    // ButtonPress starts the repeat as a key press would, with no mouse press to release.
    s.ButtonPress(4);
    QTRY_VERIFY_WITH_TIMEOUT(host.events.size() >= 2, 20000);
    QCOMPARE(host.events.at(0), (Event{9, 241, 7}));
    QCOMPARE(host.events.at(1), (Event{3, 241, 0}));
    // Clicking show-only button 6 delivers a release that is not over button 4, and the repeat
    // must still stop.
    QTest::mouseClick(s.pic_bttn1(6), Qt::LeftButton);
    QVERIFY(!s.rpttime().isActive());

    // Disabling the strip ends a repeat whose release it will never see.
    s.ButtonPress(4);
    QVERIFY(s.rpttime().isActive());
    s.setEnabled(false);
    QVERIFY(!s.rpttime().isActive());
}

// A modal box opened while a strip button repeats takes its release: the repeat ends at its next
// tick without another step, whether the button was held with the mouse or pressed by its key.
void TestButtonStrip::repeatEndsBehindAModalBox_data() {
    QTest::addColumn<bool>("mouse");
    QTest::newRow("mouse") << true;
    QTest::newRow("key") << false;
}

// Max 100 keeps the button from reaching its limit before the box opens.
void TestButtonStrip::repeatEndsBehindAModalBox() {
    QFETCH(bool, mouse);
    ButtonStrip s;
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    pass(s, 2, button(1, 140, 0, 0, 100, 0, true, 20));
    Host host(s);
    if (mouse)
        QTest::mousePress(s.pic_bttn1(2), Qt::LeftButton);
    else
        s.ButtonPress(2);
    // Two events show the repeat has ticked at least once before the box appears.
    QTRY_VERIFY_WITH_TIMEOUT(host.events.size() >= 2, 20000);
    QDialog box;
    box.setModal(true);
    box.show();
    // The count is taken after the box is shown, so the tick that ends the repeat must add no
    // event.
    const qsizetype before = host.events.size();
    QTRY_VERIFY_WITH_TIMEOUT(!s.rpttime().isActive(), 20000);
    QCOMPARE(host.events.size(), before);
    QVERIFY(!s.showsPressed(2));
}

// Neither RepeatInterval 0 nor a negative one (-5) may start rpttime, even though both records are
// Repeatable.
void TestButtonStrip::repeatIntervalZeroDoesNotRepeat() {
    ButtonStrip s;
    pass(s, 2, button(1, 140, 0, 0, 100, 0, true, 0));
    pass(s, 3, button(1, 140, 0, 0, 100, 0, true, -5));
    s.ButtonPress(2);
    QVERIFY(!s.rpttime().isActive());
    s.ButtonPress(3);
    QVERIFY(!s.rpttime().isActive());
}

// Static buttons ignore presses entirely, with no events and no repeat, but ValueSet still drives
// their lamps.
void TestButtonStrip::staticButtonsOnlyDisplay() {
    ButtonStrip s;
    s.setStaticButtons(true);
    pass(s, 2, button(1, 140, 0, 0, 100, 0, true, 20));
    pass(s, 3, inputButton(4));
    Host host(s);
    s.ButtonPress(2);
    s.ButtonPress(3);
    QVERIFY(host.events.isEmpty());
    QVERIFY(!s.rpttime().isActive());
    HostValues values;
    s.ValueSet(130, 4, values.outside);
    QCOMPARE(s.ButtonLamps(3).LampState, ButtonStrip::LampLit);
}

void TestButtonStrip::valueSetRules() {
    ButtonStrip s;
    pass(s, 0, inputButton(1));
    pass(s, 1, inputButton(2));
    pass(s, 2, button(1, 140, 0, 0, 100));
    Host host(s);
    HostValues values;

    // Value 2 lights button 1, the input button whose Value is 2.
    s.ValueSet(130, 2, values.outside);
    QCOMPARE(s.ButtonLamps(1).LampState, ButtonStrip::LampLit);
    // Reported again while it already shows "Pressed": not found, so every 130 lamp goes out.
    s.ValueSet(130, 2, values.outside);
    QCOMPARE(s.ButtonLamps(1).LampState, ButtonStrip::LampDark);

    // No input button for the preview value: lamps unchanged.
    s.ValueSet(130, 1, values.outside);
    s.ValueSet(165, 7, values.outside);
    QCOMPARE(s.ButtonLamps(0).LampState, ButtonStrip::LampLit);
    QCOMPARE(s.ButtonLamps(0).PreviewMark, int16_t(0));

    // A button of another mode takes the value into its copy; the next press starts from it.
    s.ValueSet(140, 41, values.outside);
    QCOMPARE(s.buttonCopy(2).Value, int16_t(41));
    s.ButtonPress(2);
    // The press steps from the copied 41 to 42.
    QCOMPARE(host.take().last(), (Event{42, 140, 0}));
    // In-range values write nothing to the host's log.
    QVERIFY(values.logged().isEmpty());
}

// A value a button's copy cannot hold is refused through the host's transfer: every copy keeps
// its value (not 0, not the value cut to 16 bits), the log gets one line for the data type however
// many buttons keep it, nothing is raised and no box is shown; the next transfer tells it again.
void TestButtonStrip::valueNoCopyHolds_data() {
    QTest::addColumn<int>("value");
    QTest::newRow("40000") << 40000;
    QTest::newRow("-32769") << -32769;
    QTest::newRow("65577, 41 when cut to 16 bits") << 65577;
}

// Buttons 2 and 6 both hold type 140 with Value 42. Button 7 has type 141, so it shows that an
// in-range value in the same transfer is still taken.
void TestButtonStrip::valueNoCopyHolds() {
    QFETCH(int, value);
    ButtonStrip s;
    pass(s, 2, button(1, 140, 42, 0, 100));
    pass(s, 6, button(2, 140, 42, 0, 100));
    pass(s, 7, button(1, 141, 5, 0, 100));
    Host host(s);
    // The line names button 3, which is index 2 counted from one, the first button of type 140.
    const QString line = QStringLiteral("FILE:frm_main SUB:Main_ButtonRefresh Error:6 Desc: Data "
                                        "type 140, channel 0: the value %1 is refused: button 3 "
                                        "shows it as a 16-bit number and keeps its value")
                             .arg(value);
    HostValues values;
    // Each loop builds a new OutsideValues, one transfer. The log must grow by exactly one line
    // per transfer, despite two refused calls and two buttons keeping the value.
    for (int transfer = 1; transfer <= 2; ++transfer) {
        OutsideValues outside(values.errors, QStringLiteral("frm_main"),
                              QStringLiteral("Main_ButtonRefresh"));
        s.ValueSet(140, value, outside);
        s.ValueSet(140, value, outside);
        s.ValueSet(141, 6, outside);
        QCOMPARE(s.buttonCopy(2).Value, int16_t(42));
        QCOMPARE(s.buttonCopy(6).Value, int16_t(42));
        QCOMPARE(s.buttonCopy(7).Value, int16_t(6));
        const QStringList logged = values.logged();
        QCOMPARE(logged.size(), transfer);
        QVERIFY2(logged.last().endsWith(line), qPrintable(logged.last()));
    }
    QVERIFY(host.events.isEmpty()); // ValueSet raises no event
    QVERIFY(values.prompter.asked().empty());
    QVERIFY(!values.terminator.requested());
    // The copy the refusal left is the one the next press starts from.
    s.ButtonPress(2);
    // The press starts from the kept 42, so it emits 43.
    QCOMPARE(host.take().last(), (Event{43, 140, 0}));
}

void TestButtonStrip::hostMayReplaceRecordsMidPress() {
    // The host refreshes the records from its handler; the press goes on with the new copy.
    ButtonStrip s;
    pass(s, 0, inputButton(3));
    QList<Event> events;
    connect(&s, &ButtonStrip::ActionButton, &s, [&](int v, int t, int ch) {
        events << Event{v, t, ch};
        // The record is replaced only while handling the first event. The follow-up 165 event then
        // carries 5 from the new record instead of 3.
        if (events.size() == 1)
            s.PassButtonState(inputButton(5).toText(), 0);
    });
    s.ButtonPress(0);
    QCOMPARE(events, (QList<Event>{Event{3, 130, 0}, Event{5, 165, 0}}));
}

// Indices -1 and 10 fall outside 0..9, and both PassButtonState and ButtonPress must throw
// ScalerError number 9 for them.
void TestButtonStrip::badIndexAndText() {
    ButtonStrip s;
    for (int index : {-1, 10}) {
        try {
            s.PassButtonState(inputButton(1).toText(), index);
            QFAIL("index accepted");
        } catch (const ScalerError& e) {
            QCOMPARE(e.number, 9);
        }
        try {
            s.ButtonPress(index);
            QFAIL("index accepted");
        } catch (const ScalerError& e) {
            QCOMPARE(e.number, 9);
        }
    }
    // Text that is not a record's serialized form must also throw rather than load.
    QVERIFY_THROWS_EXCEPTION(ScalerError, s.PassButtonState(QString(10, QChar(1)), 0));
}

void TestButtonStrip::captionsAndSavedProperties() {
    ButtonStrip s;
    ButtonDef d = inputButton(1);
    // The leading spaces must be trimmed from the label, and it appears only once InitiliseButtons
    // runs.
    d.setCaption("  RGB1");
    pass(s, 7, d);
    QCOMPARE(s.lbl_bttn(7)->text(), QString()); // captions wait for InitiliseButtons
    s.InitiliseButtons();
    QCOMPARE(s.lbl_bttn(7)->text(), QString("RGB1"));
    QCOMPARE(s.ButtonLamps(7).LampState, ButtonStrip::LampDark);

    // The keys are read regardless of case, and PreviewFollow is absent from the bag, so it keeps
    // its default.
    PropertyBag bag;
    bag.WriteProperty("Static", true);
    bag.WriteProperty("INSTANTMAIN", false);
    ButtonStrip loaded;
    loaded.readProperties(bag);
    QVERIFY(loaded.StaticButtons());
    QVERIFY(!loaded.InstantMain());
    QVERIFY(loaded.PreviewFollow()); // absent: the default
    PropertyBag out;
    loaded.writeProperties(out);
    // The written bag holds only these two keys, in lower case, with no key for PreviewFollow.
    QCOMPARE(out.keys(), (QStringList{"static", "instantmain"}));
}

QTEST_MAIN(TestButtonStrip)
#include "tst_buttonstrip.moc"
