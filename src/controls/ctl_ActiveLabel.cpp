/*
 * Shows one bold label on a filled background and switches its text and colour with Value:
 * setlabel picks True_Text in green or False_Text in dark red, while applyLabelStyle sets the
 * label's fill, background colour and box frame. An event filter catches the label's mouse events
 * and turns them into Click and DblClick signals. Property bags load and save the state, and both
 * loading and saving end with setlabel, so the label shows the current value.
 */
#include "ctl_ActiveLabel.h"

#include "controls_common.h"
#include "property_bag.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using Controls::px;

namespace {
const QColor TrueColour(0, 0xC0, 0);  // green
const QColor FalseColour(0xC0, 0, 0); // dark red
} // namespace

ctl_ActiveLabel::ctl_ActiveLabel(QWidget* parent)
    : QWidget(parent), m_backColor(Controls::buttonFace()),
      m_labelBackColor(Controls::buttonFace()) {
    // 1050 x 195 twips is 70 x 13 pixels.
    resize(px(1050), px(195));
    m_label = new QLabel(QStringLiteral("Active"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->move(px(120), 0);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    m_label->setFont(f);
    m_label->installEventFilter(this);
    // Both steps end with adjustSize, so the label is sized to its frame and its first text.
    applyLabelStyle();
    setlabel();
}

QColor ctl_ActiveLabel::BackColor() const {
    return m_labelBackColor;
}

// One colour serves both the label's fill and the control's own painted background.
void ctl_ActiveLabel::setBackColor(const QColor& c) {
    m_labelBackColor = c;
    m_backColor = c;
    applyLabelStyle();
    update();
}

QFont ctl_ActiveLabel::Font() const {
    return m_label->font();
}

void ctl_ActiveLabel::setLabelFont(const QFont& f) {
    m_label->setFont(f);
    m_label->adjustSize();
}

void ctl_ActiveLabel::setBackStyle(int v) {
    m_backStyle = v;
    applyLabelStyle();
}

void ctl_ActiveLabel::setBorderStyle(int v) {
    m_borderStyle = v;
    applyLabelStyle();
}

void ctl_ActiveLabel::setValue(bool v) {
    m_value = v;
    setlabel();
}

void ctl_ActiveLabel::setTrue_Text(const QString& t) {
    m_trueText = t;
    setlabel();
}

void ctl_ActiveLabel::setFalse_Text(const QString& t) {
    m_falseText = t;
    setlabel();
}

void ctl_ActiveLabel::setlabel() {
    // Only the text colour changes here; the background is left to applyLabelStyle.
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, m_value ? TrueColour : FalseColour);
    m_label->setPalette(pal);
    m_label->setText(m_value ? m_trueText : m_falseText);
    m_label->adjustSize();
}

void ctl_ActiveLabel::applyLabelStyle() {
    // The label fills its background only with BackStyle 1; with any other value the control's
    // painted background shows through.
    m_label->setAutoFillBackground(m_backStyle == 1);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::Window, m_labelBackColor);
    m_label->setPalette(pal);
    // BorderStyle 1 draws a box; every other value draws none.
    m_label->setFrameShape(m_borderStyle == 1 ? QFrame::Box : QFrame::NoFrame);
    m_label->adjustSize();
}

// Presses are swallowed, so the label never handles them itself; the click is decided at release
// and only when the release falls inside the label, so pressing and then moving off before
// releasing gives no Click.
bool ctl_ActiveLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_label) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            // The release that ends a double-click is not another click.
            if (!m_afterDblClick && m_label->rect().contains(me->position().toPoint()))
                Q_EMIT Click();
            // Reset on every release, so only the release right after a double-click is skipped: a
            // double-click gives Click then DblClick, not two Clicks.
            m_afterDblClick = false;
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_afterDblClick = true;
            Q_EMIT DblClick();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ctl_ActiveLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_backColor);
}

void ctl_ActiveLabel::readProperties(const PropertyBag& bag) {
    m_labelBackColor = bag.readColor(QStringLiteral("BackColor"), Controls::buttonFace());
    m_backColor = bag.readColor(QStringLiteral("BackColor"), Controls::buttonFace());
    // Enabled is set on the label, not on the control; writeProperties reads it back from the
    // label.
    m_label->setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    // With no saved font the label takes the container's font.
    m_label->setFont(bag.readFont(QStringLiteral("Font"), Controls::containerFont(this)));
    m_backStyle = bag.readInt(QStringLiteral("BackStyle"), 1);
    m_borderStyle = bag.readInt(QStringLiteral("BorderStyle"), 0);
    m_value = bag.readBool(QStringLiteral("Value"), false);
    m_trueText = bag.readString(QStringLiteral("truetext"), QStringLiteral("Active"));
    m_falseText = bag.readString(QStringLiteral("falsetext"), QStringLiteral("Inactive"));
    // Members were set directly, without their setters, so the style and the text are each applied
    // once here.
    applyLabelStyle();
    update();
    setlabel();
}

void ctl_ActiveLabel::writeProperties(PropertyBag& bag) {
    bag.WriteProperty(QStringLiteral("BackColor"), m_labelBackColor, Controls::buttonFace());
    bag.WriteProperty(QStringLiteral("BackColor"), m_backColor, Controls::buttonFace());
    bag.WriteProperty(QStringLiteral("Enabled"), Controls::ownEnabled(m_label), true);
    bag.WriteProperty(QStringLiteral("Font"), m_label->font(), Controls::containerFont(this));
    bag.WriteProperty(QStringLiteral("BackStyle"), m_backStyle, 1);
    bag.WriteProperty(QStringLiteral("BorderStyle"), m_borderStyle, 0);
    bag.WriteProperty(QStringLiteral("Value"), m_value, false);
    bag.WriteProperty(QStringLiteral("truetext"), m_trueText, QStringLiteral("Active"));
    bag.WriteProperty(QStringLiteral("falsetext"), m_falseText, QStringLiteral("Inactive"));
    // Saving also refreshes the shown label.
    setlabel();
}
