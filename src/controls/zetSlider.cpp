/*
 * Draws a horizontal slider: a rail drawn by style or taken from a picture, a thumb image, a value
 * label right of the rail and an optional floating tip above the thumb. The thumb's left edge m_p
 * is the state everything draws from; thumbPos turns a value into m_p, and ValueFromThumb turns
 * m_p back into a value, rounding halves to even and snapping m_p onto that value. Mouse presses
 * and drags move m_p through moveStep, which hands the result to setValue, and setValue emits
 * Adjusted and the end signals only when the value differs from the last one reported.
 * layoutSlider recomputes the rail and thumb geometry whenever the size, style or pictures change.
 */
#include "zetSlider.h"

#include "control_art.h"
#include "controls_common.h"
#include "property_bag.h"

#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace {

// Halves go to the even neighbour.
int roundEven(double v) {
    // In the default rounding mode nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives 4;
    // results past the int range are clamped to its ends.
    const double r = std::nearbyint(v);
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(r);
}

const QImage& defaultThumb() {
    // Drawn once, on first use, and kept for the rest of the program.
    static const QImage img = ControlArt::sliderThumb();
    return img;
}

} // namespace

// ---------------------------------------------------------------------------------------------

frmValueTip::frmValueTip(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("frmValueTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    m_lblTip = new QLabel(this);
    m_lblTip->setObjectName(QStringLiteral("lblTip"));
    m_lblTip->move(2, 1);
    // The label draws no background of its own, so the white fill from paintEvent shows behind the
    // text.
    m_lblTip->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = m_lblTip->palette();
    pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    m_lblTip->setPalette(pal);
}

// A white fill with a one-pixel raised edge: light on the top and left, shadow on the right and
// bottom.
void frmValueTip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Shadow);
    const int r = width() - 1, b = height() - 1;
    p.setPen(light);
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(dark);
    p.drawLine(r, 0, r, b);
    p.drawLine(0, b, r, b);
}

// ---------------------------------------------------------------------------------------------

zetSlider::zetSlider(QWidget* parent) : QWidget(parent), m_backColor(Controls::buttonFace()) {
    // The value label passes mouse events through, so presses on it reach the slider.
    m_lblValue = new QLabel(QStringLiteral("0"), this);
    m_lblValue->setObjectName(QStringLiteral("lbl_value"));
    m_lblValue->setAutoFillBackground(true);
    m_lblValue->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = m_lblValue->palette();
    pal.setColor(QPalette::Window, m_backColor);
    m_lblValue->setPalette(pal);
    m_lblValue->adjustSize();
    // 1980 x 345 twips is 132 x 23 pixels.
    resize(Controls::px(1980), Controls::px(345));
    layoutSlider();
    refreshDisplays();
}

// A null SliderIcon means the shared default thumb.
QImage zetSlider::thumb() const {
    return m_sliderIcon.isNull() ? defaultThumb() : m_sliderIcon;
}

// The distance the thumb's left edge may travel: a 132-pixel slider with the 16-pixel default
// thumb gives 132 - 28 - 16 = 88.
int zetSlider::trackLength() const {
    return width() - 28 - thumb().width();
}

// Linear from Min at 0 to Max at the track's end: with Min 0, Max 100 and a track of 88, value 25
// gives 88 * 25 / 100 = 22.
double zetSlider::thumbPos(int v) const {
    const int T = trackLength();
    // No range or no track: the thumb rests at the left end.
    if (m_span == 0 || T <= 0)
        return 0.0;
    return double(T) * (double(v) - double(m_min)) / double(m_span);
}

void zetSlider::setAdjustType(int v) {
    // Setting AdjustType also sets the tag text to its decimal number.
    m_adjustType = v;
    m_tag = QString::number(v);
}

void zetSlider::setBackColor(const QColor& c) {
    m_backColor = c;
    QPalette pal = m_lblValue->palette();
    pal.setColor(QPalette::Window, c);
    m_lblValue->setPalette(pal);
    DrawSlider();
}

void zetSlider::setInitial(int v) {
    m_initial = v;
    DrawSlider();
}

void zetSlider::setMax(int v) {
    m_max = v;
    // The span is kept in 64 bits because Min -2147483648 and Max 2147483647 differ by more than
    // an int holds. Setting Max neither checks it against Min nor moves the value.
    m_span = qint64(m_max) - qint64(m_min);
}

void zetSlider::setMin(int v) {
    // An equal or larger Min raises the invalid property error before anything changes.
    if (v >= m_max)
        Controls::invalidPropertyValue();
    m_min = v;
    // The value moves to the new Min, which emits Adjusted and ArrivedFirst unless it was already
    // the last value reported.
    setValue(v);
    m_span = qint64(m_max) - qint64(m_min);
}

void zetSlider::setValue(int v) {
    m_value = v;
    // Signals and the redraw follow only a change from the last reported value; the label and tip
    // are refreshed on every call.
    if (v != m_lastReported) {
        // During a drag the thumb follows the mouse, so the m_p that moveStep set is kept.
        if (!m_dragging)
            m_p = thumbPos(v);
        DrawSlider();
        m_lastReported = v;
        Q_EMIT Adjusted();
        // A value at both ends, as when Max equals Min, emits both signals, ArrivedLast first.
        if (m_value == m_max)
            Q_EMIT ArrivedLast();
        if (m_value == m_min)
            Q_EMIT ArrivedFirst();
    }
    refreshDisplays();
}

void zetSlider::setRailStyle(int v) {
    m_railStyle = v;
    layoutSlider();
}

void zetSlider::setSliderIcon(const QImage& img) {
    m_sliderIcon = img;
    layoutSlider();
}

void zetSlider::setRailPicture(const QImage& img) {
    m_railPicture = img;
    layoutSlider();
}

// Maps m_p back to a value and snaps m_p to that value's exact spot, so the thumb moves in whole
// steps.
int zetSlider::ValueFromThumb() {
    // No range: the only value is Min, and the thumb rests at the left end.
    if (m_span == 0) {
        m_p = 0.0;
        return m_min;
    }
    const int T = trackLength();
    // Without a track the thumb cannot say anything: the value stays.
    if (T <= 0)
        return m_value;
    // Track 88, Min 0, Max 100 and m_p 23 give 23 / 88 * 100 = 26.14, rounded to 26, and m_p snaps
    // to 88 * 26 / 100 = 22.88.
    const int v = roundEven(m_p / T * double(m_span) + m_min);
    m_p = thumbPos(v);
    return v;
}

void zetSlider::layoutSlider() {
    const QImage th = thumb();
    const double W = th.width(), H = th.height();
    // The thumb is lowered to centre it on the rail picture only with RailStyle 99 and a picture
    // taller than the thumb; otherwise it sits at the top.
    m_t = (m_railStyle == 99 && !m_railPicture.isNull() && H < m_railPicture.height())
              ? (m_railPicture.height() - H) / 2.0
              : 0.0;
    m_p = thumbPos(m_value);
    // For the 16 x 16 default thumb in a 132-pixel slider: left 6, top 6, bottom 10, right
    // roundEven(132 + 6 - 16 + 4) - 28 = 98.
    m_railLeft = roundEven(W / 2.0 - 2.0);
    m_railTop = roundEven((H - 4.0) / 2.0);
    m_railBottom = m_railTop + 4;
    m_railRight = roundEven(width() + m_railLeft - W + 4.0) - 28;
    DrawSlider();
}

// Only schedules a repaint; during a drag it also moves the label and the tip along with the
// thumb.
void zetSlider::DrawSlider() {
    update();
    if (m_dragging)
        refreshDisplays();
}

void zetSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_backColor);
    // Style 99 draws the rail picture at x 2, centred vertically, in place of a drawn rail;
    // without a picture no rail is drawn.
    if (m_railStyle == 99) {
        if (!m_railPicture.isNull())
            p.drawImage(QPointF(2.0, (height() - m_railPicture.height()) / 2.0), m_railPicture);
    } else {
        const QRect r(m_railLeft, m_railTop, m_railRight - m_railLeft, m_railBottom - m_railTop);
        if (r.width() > 0 && r.height() > 0) {
            switch (m_railStyle) {
            case 0: // sunken edge
                qDrawShadePanel(&p, r, palette(), true, 2);
                break;
            case 1: // raised edge
                qDrawShadePanel(&p, r, palette(), false, 2);
                break;
            case 2: // sunken outer border
                qDrawShadeRect(&p, r, palette(), true, 1, 0);
                break;
            case 3: // raised inner border
                qDrawShadeRect(&p, r, palette(), false, 1, 0);
                break;
            default: // 4: no visible edge; other values draw no rail
                break;
            }
        }
    }
    // The thumb is drawn last, over the rail, at its left edge m_p and its offset m_t.
    p.drawImage(QPointF(m_p, m_t), thumb());
}

void zetSlider::refreshDisplays() {
    if (m_showValueTip)
        UpdateValueTip();
    if (m_showValue)
        UpdateValueLabel();
}

// The label sits 6 pixels right of the rail's end.
void zetSlider::UpdateValueLabel() {
    m_lblValue->move(m_railRight + 6, 0);
    // DecimalDisplay shows tenths in the system locale without group separators: value 125 reads
    // 12.5, or 12,5 where the comma is the decimal sign.
    if (m_decimalDisplay) {
        QLocale loc = QLocale::system();
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        m_lblValue->setText(loc.toString(m_value / 10.0, 'g', 15));
    } else {
        m_lblValue->setText(QString::number(m_value));
    }
    m_lblValue->adjustSize();
}

void zetSlider::UpdateValueTip() {
    // The tip is a top-level window, so its place is worked out in screen coordinates.
    const QPoint win = mapToGlobal(QPoint(0, 0));
    // Created on first need with the slider as parent; the QPointer turns null if the tip is
    // deleted, and it is then made again.
    if (m_tip.isNull())
        m_tip = new frmValueTip(this);
    QLabel* lbl = m_tip->lblTip();
    const QString text = QString::number(m_value); // the tip never divides by ten
    lbl->setText(text);
    const int lw = lbl->fontMetrics().horizontalAdvance(text);
    const int lh = lbl->fontMetrics().height();
    lbl->resize(lw, lh);
    lbl->update();
    const double W = thumb().width();
    // Centres the tip, 4 pixels wider than its text, over the thumb and sets its top the text
    // height plus 5 pixels above the thumb, so its bottom stays 2 pixels above the thumb.
    const int left = roundEven(win.x() + m_p + (W - (lw + 4)) / 2.0);
    const int top = roundEven(win.y() + m_t - lh - 5);
    m_tip->setGeometry(left, top, lw + 4, lh + 3);
    m_tip->show();
    m_tip->raise();
}

// Only the left button held alone moves the thumb, clamped to 0 through the track length and
// keeping the grab offset; any other set of buttons ends the drag and just re-snaps the thumb
// through ValueFromThumb.
void zetSlider::moveStep(const QPointF& pos, Qt::MouseButtons buttons) {
    m_dragging = false;
    if (buttons == Qt::LeftButton) {
        const double T = trackLength();
        m_p = std::max(0.0, std::min(pos.x() - m_grabX, T));
        m_dragging = true;
    }
    setValue(ValueFromThumb());
}

// A left press on the thumb keeps where it was grabbed, so the thumb does not jump; a press
// elsewhere centres the thumb under the pointer at once.
void zetSlider::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const double x = pos.x(), y = pos.y();
    const QImage th = thumb();
    const double W = th.width(), H = th.height();
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        if (m_p <= x && x < m_p + W && m_t <= y && y < m_t + H) {
            m_grabX = x - m_p;
            m_grabY = y - m_t;
        } else {
            m_grabX = W / 2.0;
            m_grabY = H / 2.0;
            moveStep(pos, Qt::LeftButton);
        }
        Q_EMIT MouseDown(Controls::vbShift(event->modifiers()));
    } else if (event->button() == Qt::RightButton) {
        // A single step, kept within Min..max.
        m_dragging = false;
        // A right press in the thumb's band left of the rail's end steps one value toward the
        // pointer: at or left of the thumb's left edge it steps down, otherwise up.
        if (x >= 0 && x < m_railRight - W && m_t <= y && y < m_t + H) {
            m_dragging = true;
            m_grabX = W / 2.0;
            m_grabY = H / 2.0;
            // Stepping in 64 bits keeps Max 2147483647 plus one from wrapping before the clamp.
            qint64 stepped = x <= m_p ? qint64(m_value) - 1 : qint64(m_value) + 1;
            stepped = std::min<qint64>(stepped, m_max);
            stepped = std::max<qint64>(stepped, m_min);
            m_value = static_cast<int>(stepped);
            m_p = thumbPos(m_value);
            // moveStep clears the drag and reports the stepped value through setValue, so a right
            // press moves exactly one step.
            moveStep(pos, Qt::RightButton);
        }
    }
    refreshDisplays();
}

// Moves count only after a press started a drag.
void zetSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    moveStep(event->position(), event->buttons());
}

// Click needs a left release inside the slider, wherever the press was; MouseUp goes out only when
// a drag was running, with the shift state at release.
void zetSlider::releaseAt(const QPointF& pos, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    if (button == Qt::LeftButton && pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 &&
        pos.y() < height())
        Q_EMIT Click();
    if (m_dragging)
        Q_EMIT MouseUp(Controls::vbShift(mods));
    m_dragging = false;
}

void zetSlider::mouseReleaseEvent(QMouseEvent* event) {
    releaseAt(event->position(), event->button(), event->modifiers());
}

bool zetSlider::event(QEvent* e) {
    // A disabled slider ignores presses and moves, but a left release inside it still clicks.
    if (!isEnabled()) {
        // A press still refreshes the label and tip.
        if (e->type() == QEvent::MouseButtonPress) {
            refreshDisplays();
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            releaseAt(me->position(), me->button(), me->modifiers());
            return true;
        }
    }
    return QWidget::event(e);
}

bool zetSlider::eventFilter(QObject* watched, QEvent* event) {
    // The modal box that blocks the window gets the release: no drag may outlive it.
    if (watched == window() && event->type() == QEvent::WindowBlocked)
        m_dragging = false;
    return QWidget::eventFilter(watched, event);
}

void zetSlider::resizeEvent(QResizeEvent*) {
    layoutSlider();
}

// Installs the filter on the top window each time the slider is shown, so eventFilter sees that
// window's WindowBlocked events.
void zetSlider::showEvent(QShowEvent*) {
    if (QWidget* top = window(); top != this)
        top->installEventFilter(this); // installing twice keeps one filter
    DrawSlider();
}

void zetSlider::changeEvent(QEvent* event) {
    // Disabling ends any drag; enabling never starts one.
    if (event->type() == QEvent::EnabledChange)
        m_dragging = isEnabled() && m_dragging;
    QWidget::changeEvent(event);
}

// Members are set directly, so loading raises no signals; the value starts at Initial whatever
// Value was saved, and the last reported value matches it, so only a later change emits.
void zetSlider::readProperties(const PropertyBag& bag) {
    m_backColor = bag.readColor(QStringLiteral("BackColor"), Controls::buttonFace());
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    m_decimalDisplay = bag.readBool(QStringLiteral("DecimalDisplay"), false);
    m_railStyle = bag.readInt(QStringLiteral("RailStyle"), 99);
    m_showValueTip = bag.readBool(QStringLiteral("ShowValueTip"), false);
    m_showValue = bag.readBool(QStringLiteral("ShowValue"), true);
    m_initial = bag.readInt(QStringLiteral("Initial"), 0);
    m_min = bag.readInt(QStringLiteral("Min"), 0);
    m_max = bag.readInt(QStringLiteral("Max"), 100);
    m_value = bag.readInt(QStringLiteral("Value"), 0);
    // Tag holds AdjustType as a number; text that is not a number reads as 0.
    setAdjustType(bag.readInt(QStringLiteral("Tag"), 0));
    m_sliderIcon = bag.readImage(QStringLiteral("SliderIcon"));
    m_railPicture = bag.readImage(QStringLiteral("RailPicture"));

    QPalette pal = m_lblValue->palette();
    pal.setColor(QPalette::Window, m_backColor);
    m_lblValue->setPalette(pal);
    m_value = m_initial;
    m_lastReported = m_initial;
    m_span = qint64(m_max) - qint64(m_min);
    // Geometry and displays are set up once, after every member is read.
    layoutSlider();
    refreshDisplays();
}

// Values equal to their defaults add no entry, so a slider left at every default writes nothing.
void zetSlider::writeProperties(PropertyBag& bag) {
    bag.WriteProperty(QStringLiteral("BackColor"), m_backColor, Controls::buttonFace());
    bag.WriteProperty(QStringLiteral("Enabled"), Controls::ownEnabled(this), true);
    bag.WriteProperty(QStringLiteral("SliderIcon"), m_sliderIcon, QImage());
    bag.WriteProperty(QStringLiteral("DecimalDisplay"), m_decimalDisplay, false);
    bag.WriteProperty(QStringLiteral("RailPicture"), m_railPicture, QImage());
    bag.WriteProperty(QStringLiteral("RailStyle"), m_railStyle, 99);
    bag.WriteProperty(QStringLiteral("ShowValueTip"), m_showValueTip, false);
    bag.WriteProperty(QStringLiteral("ShowValue"), m_showValue, true);
    bag.WriteProperty(QStringLiteral("Initial"), m_initial, 0);
    bag.WriteProperty(QStringLiteral("Min"), m_min, 0);
    bag.WriteProperty(QStringLiteral("Max"), m_max, 100);
    bag.WriteProperty(QStringLiteral("Value"), m_value, 0);
    // AdjustType is written under its own key and under Tag; readProperties takes it back from
    // Tag.
    bag.WriteProperty(QStringLiteral("AdjustType"), m_adjustType, 0);
    bag.WriteProperty(QStringLiteral("Tag"), m_adjustType, 0);
}
