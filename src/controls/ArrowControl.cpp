/*
 * Builds the four-arrow stepper from four ArrowPicture boxes and three white labels, and turns
 * arrow presses into stepped, clamped values. A press goes from the picture's onPress hook to
 * arrowPressed, which takes one StepSingle step, shows the pressed picture and starts the repeat
 * timer. Each tick then steps by StepRepeat until a release, a lost mouse or a disable ends the
 * hold through arrowReleased. refreshLabels rebuilds both value labels after every change, and
 * only readProperties and writeProperties apply the stored visibility flags.
 */
#include "ArrowControl.h"

#include "control_art.h"
#include "controls_common.h"
#include "press_picture.h"
#include "property_bag.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <functional>

using Controls::px;

namespace {

// One arrow: a picture box that sizes itself to its picture.
class ArrowPicture : public Controls::PressPicture {
public:
    // The index picks the arrow's pair of pictures and is passed back to onPress and onRelease;
    // the box takes the idle picture's size, and both pictures are drawn from its top-left corner.
    ArrowPicture(int index, QWidget* parent) : PressPicture(index, parent) {
        // paintEvent fills the whole rect with the window colour before drawing, so nothing behind
        // the box needs painting first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_idle = ControlArt::arrow(index, false);
        m_pressedImg = ControlArt::arrow(index, true);
        resize(m_idle.size());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Controls::windowColor());
        p.drawImage(0, 0, showsPressed() ? m_pressedImg : m_idle);
    }

private:
    QImage m_idle;
    QImage m_pressedImg;
};

// Each label gets a filled white background and centred text; the constructor installs the filter
// that swallows its mouse clicks.
QLabel* makeLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, Qt::white);
    l->setPalette(pal);
    return l;
}

} // namespace

ArrowControl::ArrowControl(QWidget* parent)
    : QWidget(parent), m_backColor(Controls::buttonFace()), m_foreColor(Controls::buttonText()) {
    // Sizes and positions pass through px; the arrows sit left, up, right and down around the
    // title.
    resize(px(2145), px(1635));
    const std::array<QPoint, 4> at{QPoint(px(240), px(480)), QPoint(px(660), 0),
                                   QPoint(px(1200), px(480)), QPoint(px(660), px(1080))};
    for (int i = 0; i < 4; ++i) {
        auto* a = new ArrowPicture(i, this);
        a->setObjectName(QStringLiteral("pic_arrow%1").arg(i));
        a->move(at[static_cast<size_t>(i)]);
        // The hooks call back with the arrow's own index, which picks the value to step and the
        // picture to swap.
        a->onPress = [this](int index) { arrowPressed(index); };
        a->onRelease = [this](int index) { arrowReleased(index); };
        m_arrows[static_cast<size_t>(i)] = a;
    }
    m_title = makeLabel(this, QStringLiteral("lbl_arrowtitle"));
    m_title->setGeometry(px(690), px(720), px(585), px(255));
    m_title->setText(QStringLiteral("PAN"));
    m_valx = makeLabel(this, QStringLiteral("lbl_valx"));
    m_valx->move(px(75), px(1320));
    m_valy = makeLabel(this, QStringLiteral("lbl_valy"));
    m_valy->move(px(1320), px(1320));
    // With the labels filtered, eventFilter drops their mouse events, so a click on a label raises
    // no Click on the control.
    for (QLabel* l : {m_title, m_valx, m_valy})
        l->installEventFilter(this);

    // Only a start value: readProperties sets the interval from RepeatInterval, whose default
    // there is 0, meaning no repeat.
    m_repeat.setInterval(500);
    connect(&m_repeat, &QTimer::timeout, this, &ArrowControl::repeatTick);
    // Until properties are read, the labels show "H: 0" and "V: 0" from the field defaults.
    refreshLabels();
}

void ArrowControl::setBackColor(const QColor& c) {
    m_backColor = c;
    update();
}

QFont ArrowControl::Font() const {
    return m_title->font();
}
void ArrowControl::setTitleFont(const QFont& f) {
    m_title->setFont(f);
}

void ArrowControl::setBackStyle(int v) {
    m_backStyle = v;
    update();
}

void ArrowControl::setBorderStyle(int v) {
    m_borderStyle = v;
    update();
}

QString ArrowControl::Title() const {
    return m_title->text();
}
void ArrowControl::setTitle(const QString& t) {
    m_title->setText(t);
}

// The label changes, but the value is not clamped and Change is not raised.
void ArrowControl::setValueX(int v) {
    m_x = v;
    refreshLabels();
}

void ArrowControl::setValueY(int v) {
    m_y = v;
    refreshLabels();
}

void ArrowControl::setTextX(const QString& t) {
    m_textX = t;
    refreshLabels();
}

void ArrowControl::setTextY(const QString& t) {
    m_textY = t;
    refreshLabels();
}

bool ArrowControl::arrowShowsPressed(int index) const {
    return static_cast<ArrowPicture*>(m_arrows.at(static_cast<size_t>(index)))->showsPressed();
}

// adjustSize lets each label's width follow its text, so a longer prefix or value widens it from
// its fixed left edge.
void ArrowControl::refreshLabels() {
    m_valy->setText(m_textY + QString::number(m_y));
    m_valy->adjustSize();
    m_valx->setText(m_textX + QString::number(m_x));
    m_valx->adjustSize();
}

// Indexes 0 and 2 move X, 1 and 3 move Y, and Reversed swaps which way adds. The sum is taken in
// 64 bits so a large step cannot overflow before the clamp. Example: X = 98, limits -100 to 100, a
// step of 5 to the right gives 103, clamped to 100; X = -150 set from code and stepped right by 5
// gives -145.
void ArrowControl::step(int index, int s) {
    // A step is limited only on the side it moves towards.
    const bool horizontal = index == 0 || index == 2;
    bool up = index == 2 || index == 3; // right and down add
    if (m_reversed)
        up = !up;
    int& v = horizontal ? m_x : m_y;
    const int lo = horizontal ? m_xmin : m_ymin;
    const int hi = horizontal ? m_xmax : m_ymax;
    if (up) {
        const qint64 n = qint64(v) + s;
        v = n > hi ? hi : static_cast<int>(n);
    } else {
        const qint64 n = qint64(v) - s;
        v = n < lo ? lo : static_cast<int>(n);
    }
}

// m_held is set first so that repeatTick knows which arrow to step; later ticks use StepRepeat.
void ArrowControl::arrowPressed(int index) {
    m_held = index;
    step(index, m_stepSingle);
    static_cast<ArrowPicture*>(m_arrows[static_cast<size_t>(index)])->setPressedPicture(true);
    // An interval of 0 or less means no repeat.
    if (m_repeat.interval() > 0)
        m_repeat.start();
    refreshLabels();
    Q_EMIT Change(m_x, m_y);
}

void ArrowControl::repeatTick() {
    // The release may never come here (a message box opened over the window took it, or another
    // widget took the mouse): then the repeat ends without another step.
    if (m_held == NoArrow || !Controls::repeatMayContinue(m_arrows[static_cast<size_t>(m_held)])) {
        if (m_held != NoArrow)
            arrowReleased(m_held);
        else
            m_repeat.stop();
        return;
    }
    step(m_held, m_stepRepeat);
    refreshLabels();
    Q_EMIT Change(m_x, m_y);
}

// m_held is cleared together with stopping the timer, so any later tick finds NoArrow and only
// stops the timer.
void ArrowControl::arrowReleased(int index) {
    m_repeat.stop();
    m_held = NoArrow;
    static_cast<ArrowPicture*>(m_arrows[static_cast<size_t>(index)])->setPressedPicture(false);
}

void ArrowControl::changeEvent(QEvent* event) {
    // A disabled pad never sees the release of a held arrow: the repeat ends here instead.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_held != NoArrow)
        arrowReleased(m_held);
    QWidget::changeEvent(event);
}

// The X parts follow VisibleX; the Y parts show when visibleY is set or X is hidden, so the two
// axes are never both hidden. Example: both flags false still shows the up and down arrows and the
// V label.
void ArrowControl::applyVisibility() {
    const bool showX = m_visibleX;
    const bool showY = !m_visibleX || m_visibleY;
    m_arrows[0]->setVisible(showX);
    m_arrows[2]->setVisible(showX);
    m_valx->setVisible(showX);
    m_arrows[1]->setVisible(showY);
    m_arrows[3]->setVisible(showY);
    m_valy->setVisible(showY);
}

// BackStyle 1 fills with BackColor, and any other value paints no background; BorderStyle 1 draws
// a black frame pulled in by one pixel on the right and bottom so it stays inside the rect.
void ArrowControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_backStyle == 1)
        p.fillRect(rect(), m_backColor);
    if (m_borderStyle == 1) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// A release outside the rect, after dragging off, raises no Click; the flag is cleared either way.
void ArrowControl::mouseReleaseEvent(QMouseEvent* event) {
    // A double-click is Click (first release), DblClick (second press), and nothing more.
    if (!m_afterDblClick && rect().contains(event->position().toPoint()))
        Q_EMIT Click();
    m_afterDblClick = false;
}

void ArrowControl::mouseDoubleClickEvent(QMouseEvent*) {
    m_afterDblClick = true;
    Q_EMIT DblClick();
}

bool ArrowControl::eventFilter(QObject* watched, QEvent* event) {
    // Clicks on the labels are not clicks on the control's background.
    if (watched == m_title || watched == m_valx || watched == m_valy) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Each property missing from the bag falls back to the same default that writeProperties passes.
// The values are stored without being clamped to the limits read with them.
void ArrowControl::readProperties(const PropertyBag& bag) {
    m_backColor = bag.readColor(QStringLiteral("BackColor"), Controls::buttonFace());
    m_foreColor = bag.readColor(QStringLiteral("ForeColor"), Controls::buttonText());
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    m_title->setFont(bag.readFont(QStringLiteral("Font"), Controls::containerFont(this)));
    m_backStyle = bag.readInt(QStringLiteral("BackStyle"), 0);
    m_borderStyle = bag.readInt(QStringLiteral("BorderStyle"), 0);
    m_title->setText(bag.readString(QStringLiteral("Title"), QStringLiteral("PAN")));
    m_x = bag.readInt(QStringLiteral("valueX"), 0);
    m_y = bag.readInt(QStringLiteral("valueY"), 0);
    m_xmin = bag.readInt(QStringLiteral("valueXmin"), -100);
    m_ymin = bag.readInt(QStringLiteral("valueYmin"), -100);
    m_xmax = bag.readInt(QStringLiteral("valueXmax"), 100);
    m_ymax = bag.readInt(QStringLiteral("valueYmax"), 100);
    // Steps are held in 16 bits, and the cast keeps only the low 16 bits of the int the bag gives.
    m_stepSingle = static_cast<int16_t>(bag.readInt(QStringLiteral("StepSingle"), 1));
    m_stepRepeat = static_cast<int16_t>(bag.readInt(QStringLiteral("StepRepeat"), 5));
    // This default of 0 replaces the constructor's 500 ms, so a bag without RepeatInterval gives a
    // control that never repeats.
    m_repeat.setInterval(bag.readInt(QStringLiteral("RepeatInterval"), 0));
    m_visibleX = bag.readBool(QStringLiteral("VisibleX"), true);
    m_visibleY = bag.readBool(QStringLiteral("visibleY"), true);
    m_tag2 = bag.readString(QStringLiteral("TAG2"), QString());
    m_textX = bag.readString(QStringLiteral("textX"), QStringLiteral("H: "));
    m_textY = bag.readString(QStringLiteral("textY"), QStringLiteral("V: "));
    m_reversed = bag.readBool(QStringLiteral("Reversed"), false);
    applyVisibility();
    refreshLabels();
    update();
}

// Writing also reapplies visibility, so VisibleX and visibleY set through their setters take
// effect once the properties are saved.
void ArrowControl::writeProperties(PropertyBag& bag) {
    bag.WriteProperty(QStringLiteral("BackColor"), m_backColor, Controls::buttonFace());
    bag.WriteProperty(QStringLiteral("ForeColor"), m_foreColor, Controls::buttonText());
    bag.WriteProperty(QStringLiteral("Enabled"), Controls::ownEnabled(this), true);
    bag.WriteProperty(QStringLiteral("Font"), m_title->font(), Controls::containerFont(this));
    bag.WriteProperty(QStringLiteral("BackStyle"), m_backStyle, 0);
    bag.WriteProperty(QStringLiteral("BorderStyle"), m_borderStyle, 0);
    bag.WriteProperty(QStringLiteral("Title"), Title(), QStringLiteral("PAN"));
    bag.WriteProperty(QStringLiteral("valueX"), m_x, 0);
    bag.WriteProperty(QStringLiteral("valueY"), m_y, 0);
    bag.WriteProperty(QStringLiteral("valueXmin"), m_xmin, -100);
    bag.WriteProperty(QStringLiteral("valueYmin"), m_ymin, -100);
    bag.WriteProperty(QStringLiteral("valueXmax"), m_xmax, 100);
    bag.WriteProperty(QStringLiteral("valueYmax"), m_ymax, 100);
    bag.WriteProperty(QStringLiteral("StepSingle"), int(m_stepSingle), 1);
    bag.WriteProperty(QStringLiteral("StepRepeat"), int(m_stepRepeat), 5);
    bag.WriteProperty(QStringLiteral("RepeatInterval"), m_repeat.interval(), 0);
    bag.WriteProperty(QStringLiteral("VisibleX"), m_visibleX, true);
    bag.WriteProperty(QStringLiteral("visibleY"), m_visibleY, true);
    bag.WriteProperty(QStringLiteral("TAG2"), m_tag2, QString());
    bag.WriteProperty(QStringLiteral("textX"), m_textX, QStringLiteral("H: "));
    bag.WriteProperty(QStringLiteral("textY"), m_textY, QStringLiteral("V: "));
    bag.WriteProperty(QStringLiteral("Reversed"), m_reversed, false);
    applyVisibility();
    refreshLabels();
}
