/*
 * Builds a strip of ten picture buttons with caption labels and drives their lamps, each button
 * acting by the mode held in its definition copy. A press, from the mouse through onPress or from
 * code through ButtonPress, goes to press, which updates the lamp table through UpdateButtonLamps,
 * raises ActionButton and starts the repeat timer for repeatable buttons; release and rpttimeTick
 * end or continue that repeat. The one-second screen-update timer repaints the lamps, and each
 * paint flips the blinking ones. ValueSet lights lamps to match values reported from outside.
 */
#include "ButtonStrip.h"

#include "control_art.h"
#include "controls_common.h"
#include "error_control.h"
#include "outside_values.h"
#include "press_picture.h"
#include "property_bag.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <functional>
#include <utility>

using Controls::px;

namespace {

constexpr int MainInput = DT_MAIN_INPUT;       // 130
constexpr int PreviewInput = DT_PREVIEW_INPUT; // 165
// Inputs 9 and 10 (SDI and LOGO) never go to the preview.
constexpr int FirstNonPreviewInput = 9;

// Each picture is built once, on first use, and shared by every button of every strip.
const QImage& releasedPicture() {
    static const QImage img = ControlArt::stripButton(false);
    return img;
}
const QImage& pressedPicture() {
    static const QImage img = ControlArt::stripButton(true);
    return img;
}

// One button: a square picture box.
class StripButton : public Controls::PressPicture {
public:
    using PressPicture::PressPicture;

protected:
    // The picture is scaled to fill the button, whatever its own size.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(rect(), showsPressed() ? pressedPicture() : releasedPicture());
    }
};

// Any index outside 0 to ButtonCount - 1 throws a ScalerError with Err::Subscript.
void checkIndex(int index) {
    if (index < 0 || index >= ButtonStrip::ButtonCount)
        throw ScalerError(Err::Subscript, QStringLiteral("Subscript out of range"));
}

} // namespace

// Ten 525-unit squares sit at the listed left edges, each holding a caption label. The
// screen-update timer runs for the strip's whole life, while the repeat timer starts only on a
// repeatable press.
ButtonStrip::ButtonStrip(QWidget* parent) : QWidget(parent), m_backColor(Controls::buttonFace()) {
    resize(px(6900), px(675));
    static constexpr std::array<int, ButtonCount> lefts{310,  960,  1640, 2280, 2940,
                                                        3600, 4240, 4920, 5600, 6240};
    QFont captionFont(QStringLiteral("Courier New"));
    captionFont.setPointSizeF(8.25);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* pic = new StripButton(i, this);
        pic->setObjectName(QStringLiteral("pic_bttn1_%1").arg(i));
        pic->setGeometry(px(lefts[static_cast<size_t>(i)]), px(75), px(525), px(525));
        // A mouse press marks the hold as a mouse hold, which each tick passes to
        // repeatMayContinue; ButtonPress from code clears that mark.
        pic->onPress = [this](int index) {
            m_heldWithMouse = true;
            press(index);
        };
        pic->onRelease = [this](int index) { release(index); };
        // As a child of its button, the caption moves, hides and shows with it.
        auto* lbl = new QLabel(pic);
        lbl->setObjectName(QStringLiteral("lbl_bttn%1").arg(i));
        lbl->setGeometry(px(40), px(120), px(390), px(255));
        lbl->setAlignment(Qt::AlignCenter);
        lbl->setFont(captionFont);
        lbl->setAttribute(Qt::WA_TransparentForMouseEvents); // a press on it presses the button
        QPalette pal = lbl->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        lbl->setPalette(pal);
        m_pics[static_cast<size_t>(i)] = pic;
        m_labels[static_cast<size_t>(i)] = lbl;
    }
    m_screenUpdate.setInterval(1000);
    connect(&m_screenUpdate, &QTimer::timeout, this, &ButtonStrip::paintLamps);
    m_screenUpdate.start();
    // Only a start value: each repeatable press sets the interval from its own definition.
    m_rpttime.setInterval(250);
    connect(&m_rpttime, &QTimer::timeout, this, &ButtonStrip::rpttimeTick);
}

void ButtonStrip::setBackColor(const QColor& c) {
    m_backColor = c;
    update();
}

void ButtonStrip::setBackStyle(int v) {
    m_backStyle = v;
    update();
}

void ButtonStrip::setBorderStyle(int v) {
    m_borderStyle = v;
    update();
}

// A bad index or unreadable text throws before the copy changes; the caption is not redrawn until
// InitiliseButtons.
void ButtonStrip::PassButtonState(const QString& Buffer, int index) {
    checkIndex(index);
    ButtonDef d;
    if (!ButtonDef::fromText(Buffer, d))
        throw ScalerError(Err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    copy(index) = d;
}

void ButtonStrip::InitiliseButtons() {
    for (int i = 0; i < ButtonCount; ++i)
        m_labels[static_cast<size_t>(i)]->setText(copy(i).captionText().trimmed());
}

// Per button, the lamp table keeps the type it is lit for (LitType), a preview held beside a main
// lamp (PreviewMark) and the lamp state. ActionSelect first takes type t from every other button,
// then lights index. ActionRelease takes t from every button. ActionPaint shows each lamp and
// moves each blinking one a step.
void ButtonStrip::UpdateButtonLamps(int index, int t, int32_t newState, LampAction action) {
    switch (action) {
    case ActionSelect:
        for (int j = 0; j < ButtonCount; ++j) {
            if (j == index)
                continue;
            Lamp& l = lamp(j);
            // A main select takes the main lamp from every other button.
            if (t == MainInput) {
                if (l.LitType == MainInput && l.PreviewMark != 0) {
                    // It stays only as the preview.
                    l.LitType = l.PreviewMark;
                    l.PreviewMark = 0;
                    l.LampState = LampBlinkLit;
                } else if (l.LitType == MainInput) {
                    l.LitType = 0;
                    l.LampState = LampDark;
                }
            } else if (t == PreviewInput) {
                if (l.LitType == PreviewInput && l.PreviewMark != 0) {
                    l.PreviewMark = 0;
                    l.LampState = LampDark;
                } else if (l.PreviewMark != 0) {
                    l.PreviewMark = 0; // its main lamp stays
                } else if (l.LitType == PreviewInput) {
                    l.LitType = 0;
                    l.LampState = LampDark;
                }
            } else if (l.LitType == t) {
                l.LitType = 0;
                l.PreviewMark = 0;
                l.LampState = LampDark;
            }
        }
        {
            Lamp& l = lamp(index);
            // Example: button 3, lit for MainInput, is selected for PreviewInput; it keeps its
            // main state and gains PreviewMark, and when another button later takes the main,
            // button 3 blinks on as the preview.
            if (t == PreviewInput && l.LitType == MainInput) {
                l.PreviewMark = PreviewInput;
            } else {
                l.LitType = static_cast<int16_t>(t);
                l.LampState = newState;
            }
        }
        break;
    case ActionRelease:
        for (int j = 0; j < ButtonCount; ++j) {
            Lamp& l = lamp(j);
            if (l.LitType == t && l.PreviewMark != 0) {
                // It goes on blinking as the preview.
                l.LitType = l.PreviewMark;
                l.PreviewMark = 0;
                l.LampState = LampBlinkLit;
            } else if (l.LitType == t) {
                l.LitType = 0;
                l.LampState = LampDark;
            }
        }
        break;
    // Blinking takes one step per paint: BlinkLit shows pressed and becomes BlinkDark, which shows
    // released and becomes BlinkLit. press and ValueSet also paint, so they move the cycle too.
    case ActionPaint:
        for (int j = 0; j < ButtonCount; ++j) {
            Lamp& l = lamp(j);
            switch (l.LampState) {
            case LampDark:
                showPicture(j, false);
                break;
            case LampLit:
                showPicture(j, true);
                break;
            case LampBlinkDark:
                showPicture(j, false);
                l.LampState = LampBlinkLit;
                break;
            case LampBlinkLit:
                showPicture(j, true);
                l.LampState = LampBlinkDark;
                break;
            default:
                break;
            }
        }
        break;
    }
}

// m_showsPressed records what each picture shows, which ValueSet checks.
void ButtonStrip::showPicture(int j, bool pressed) {
    m_showsPressed[static_cast<size_t>(j)] = pressed;
    static_cast<StripButton*>(m_pics[static_cast<size_t>(j)])->setPressedPicture(pressed);
}

// ActionPaint uses none of index, type or state, so zeros are passed.
void ButtonStrip::paintLamps() {
    UpdateButtonLamps(0, 0, 0, ActionPaint);
}

void ButtonStrip::ButtonPress(int New_button) {
    checkIndex(New_button);
    m_heldWithMouse = false;
    press(New_button);
}

void ButtonStrip::ButtonRelease(int New_button) {
    checkIndex(New_button);
    release(New_button);
}

// A static strip ignores every press, lamps and repeat included. A repeatable button is recorded
// in m_held, and the repeat starts with its own interval before the mode's action runs.
void ButtonStrip::press(int i) {
    if (m_static)
        return;
    if (copy(i).Repeatable != 0) {
        m_held = static_cast<int16_t>(i);
        // An interval of 0 or less means no repeat.
        const int interval = copy(i).RepeatInterval;
        if (interval > 0) {
            m_rpttime.setInterval(interval);
            m_rpttime.start();
        }
    }
    // The host's handler may replace the copies: every step reads them afresh.
    const int t = copy(i).MessageType;
    switch (copy(i).Mode) {
    case 0: { // select
        const int v = copy(i).Value;
        // With instantmain, or any type but the main input, the select lights and reports at once,
        // and previewfollow also sends an input below 9 to the preview. Otherwise the main input
        // takes two presses: the first sends the input to the preview and makes the button
        // pending, and a second press of the same button sends it to the main output. An input of
        // 9 or more goes nowhere on the first press but still becomes pending.
        if (m_instantMain || t != MainInput) {
            UpdateButtonLamps(i, t, LampLit, ActionSelect);
            Q_EMIT ActionButton(copy(i).Value, copy(i).MessageType, 0);
            if (m_previewFollow && copy(i).Value < FirstNonPreviewInput)
                Q_EMIT ActionButton(copy(i).Value, PreviewInput, 0);
        } else if (i == m_pending) {
            // The previewed input goes to the main output.
            Q_EMIT ActionButton(v, MainInput, 0);
            UpdateButtonLamps(i, MainInput, LampLit, ActionSelect);
            m_pending = static_cast<int16_t>(i);
        } else {
            if (v < FirstNonPreviewInput) {
                Q_EMIT ActionButton(v, PreviewInput, 0);
                UpdateButtonLamps(i, PreviewInput, LampBlinkLit, ActionSelect);
            }
            m_pending = static_cast<int16_t>(i);
        }
        break;
    }
    case 1: { // increment
        // The sum is taken as int, so it cannot wrap in 16 bits before the clamp. Example: Value
        // 10 with max 10 stays 10, and ActionButton reports 10 again.
        int n = copy(i).Value + 1;
        if (n > copy(i).max)
            n = copy(i).max;
        copy(i).Value = static_cast<int16_t>(n);
        UpdateButtonLamps(i, t, LampLit, ActionSelect);
        Q_EMIT ActionButton(copy(i).Value, t, 0);
        break;
    }
    case 2: { // decrement
        int n = copy(i).Value - 1;
        if (n < copy(i).min)
            n = copy(i).min;
        copy(i).Value = static_cast<int16_t>(n);
        UpdateButtonLamps(i, t, LampLit, ActionSelect);
        Q_EMIT ActionButton(copy(i).Value, t, 0);
        break;
    }
    case 3: // toggle
        // Toggle: 1 becomes 0, and any other value becomes 1.
        if (copy(i).Value == 1) {
            copy(i).Value = 0;
            UpdateButtonLamps(i, t, LampDark, ActionSelect);
        } else {
            copy(i).Value = 1;
            UpdateButtonLamps(i, t, LampLit, ActionSelect);
        }
        Q_EMIT ActionButton(copy(i).Value, t, 0);
        break;
    case 4: // command, on the channel held in max
        UpdateButtonLamps(i, t, LampLit, ActionSelect);
        // The command, not Value, is reported, with max as the third argument.
        Q_EMIT ActionButton(copy(i).command, t, copy(i).max);
        break;
    case 5: // show only
        UpdateButtonLamps(i, t, LampLit, ActionSelect);
        break;
    default:
        break;
    }
    // Painting at once shows the change before the next timer tick; it also moves blinking lamps a
    // step.
    paintLamps();
}

// The repeat timer stops for every button, but only increment and decrement lamps go dark on
// release; the others keep the state press gave them.
void ButtonStrip::release(int i) {
    m_rpttime.stop();
    const int mode = copy(i).Mode;
    if (mode == 1 || mode == 2) {
        showPicture(i, false);
        lamp(i).LampState = LampDark;
    }
}

// Each tick changes the held button's copy by its mode and reports Value with its message type,
// leaving the lamps alone. Increment and decrement move by a fixed 5, whatever the button's step.
void ButtonStrip::rpttimeTick() {
    const int h = m_held;
    // The release may never come here (a message box opened over the window took it, or another
    // widget took the mouse): then the repeat ends without another step.
    if (!Controls::repeatMayContinue(pic_bttn1(h), m_heldWithMouse)) {
        release(h);
        return;
    }
    ButtonDef& c = copy(h);
    switch (c.Mode) {
    case 1:
        // Example: Value 97 with max 100 becomes 100 on the first tick and stays 100 on every
        // later one.
        c.Value = static_cast<int16_t>(std::min<int>(c.Value + 5, c.max));
        break;
    case 2:
        c.Value = static_cast<int16_t>(std::max<int>(c.Value - 5, c.min));
        break;
    case 3:
        // Unlike press, a tick leaves a toggle value other than 0 or 1 as it is.
        if (c.Value == 1)
            c.Value = 0;
        else if (c.Value == 0)
            c.Value = 1;
        break;
    default:
        break;
    }
    Q_EMIT ActionButton(copy(h).Value, copy(h).MessageType, 0);
}

// A preview report makes each main-input select button whose Value equals the reported input blink
// as the preview. A report of any other type updates the buttons of that type: buttons in other
// modes take the value, and select buttons holding it light.
void ButtonStrip::ValueSet(int i_messagetype, int Value, OutsideValues& outside) {
    const int t = i_messagetype;
    if (t == PreviewInput) {
        for (int j = 0; j < ButtonCount; ++j) {
            const ButtonDef& c = copy(j);
            if (c.MessageType == MainInput && c.Mode == 0 && c.Value == Value)
                UpdateButtonLamps(j, PreviewInput, LampBlinkLit, ActionSelect);
        }
    } else {
        bool found = false;
        for (int j = 0; j < ButtonCount; ++j) {
            ButtonDef& c = copy(j);
            if (c.MessageType != t)
                continue;
            if (c.Mode != 0) {
                // When fit gives no value, the number does not fit in 16 bits and the button keeps
                // its old value.
                if (const auto v = outside.fit<int16_t>(
                        t, 0, Value,
                        QStringLiteral("button %1 shows it as a 16-bit number and keeps its value")
                            .arg(j + 1)))
                    c.Value = *v;
            } else if (c.Value == Value && !m_showsPressed[static_cast<size_t>(j)]) {
                // A button already showing "Pressed" is not counted as found.
                UpdateButtonLamps(j, t, LampLit, ActionSelect);
                found = true;
            }
        }
        // Example: the main input is reported as 7 and no select button newly lit for 7; every
        // main lamp goes out, and a button that also held the preview blinks on as the preview.
        if (t == MainInput && !found)
            UpdateButtonLamps(0, MainInput, LampDark, ActionRelease);
    }
    paintLamps();
}

void ButtonStrip::changeEvent(QEvent* event) {
    // A disabled strip never sees the release of a held button: the repeat ends here instead.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_rpttime.stop();
    QWidget::changeEvent(event);
}

void ButtonStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_backStyle == 1)
        p.fillRect(rect(), m_backColor);
    // The white inner area leaves a 2-pixel band of BackColor, or nothing, around it, and the
    // border is drawn over that band.
    p.fillRect(rect().adjusted(2, 2, -2, -2), Qt::white);
    if (m_borderStyle == 1) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// Each default here is the one writeProperties passes; BackStyle defaults to 1, a filled
// background.
void ButtonStrip::readProperties(const PropertyBag& bag) {
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    m_backColor = bag.readColor(QStringLiteral("BackColor"), Controls::buttonFace());
    m_backStyle = bag.readInt(QStringLiteral("BackStyle"), 1);
    m_borderStyle = bag.readInt(QStringLiteral("BorderStyle"), 0);
    m_buttonPressed = static_cast<int16_t>(bag.readInt(QStringLiteral("ButtonPressed"), 0));
    // static makes press ignore every press; instantmain and previewfollow decide how press
    // handles a select on the main input.
    m_static = bag.readBool(QStringLiteral("static"), false);
    m_instantMain = bag.readBool(QStringLiteral("instantmain"), true);
    m_previewFollow = bag.readBool(QStringLiteral("previewfollow"), true);
    update();
}

// Unlike the arrow control's writer, this one changes no widget state.
void ButtonStrip::writeProperties(PropertyBag& bag) {
    bag.WriteProperty(QStringLiteral("Enabled"), Controls::ownEnabled(this), true);
    bag.WriteProperty(QStringLiteral("BackColor"), m_backColor, Controls::buttonFace());
    bag.WriteProperty(QStringLiteral("BackStyle"), m_backStyle, 1);
    bag.WriteProperty(QStringLiteral("BorderStyle"), m_borderStyle, 0);
    bag.WriteProperty(QStringLiteral("ButtonPressed"), int(m_buttonPressed), 0);
    bag.WriteProperty(QStringLiteral("static"), m_static, false);
    bag.WriteProperty(QStringLiteral("instantmain"), m_instantMain, true);
    bag.WriteProperty(QStringLiteral("previewfollow"), m_previewFollow, true);
}
