/*
 * Small main-window controls that paint themselves instead of using stock widgets. The flip
 * picture mirrors a bold letter with a negative scale about its centre. The lamp fills a circle
 * with its colour. The top option swaps between two pixmaps while a button is down and shifts its
 * caption with them; presses on the caption are routed back through the option's own handlers, so
 * both behave alike. topOptionPicture draws those pixmaps. MainList computes the combo box size
 * itself, so the drop-down view is not built early.
 */
#include "main_widgets.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

FlipPicture::FlipPicture(Variant v, QWidget* parent) : QWidget(parent), m_variant(v) {
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
}

void FlipPicture::setBorderStyle(int style) {
    if (m_border == style)
        return;
    m_border = style;
    update();
}

void FlipPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    // A letter "F" mirrored as the picture's setting does.
    p.save();
    // Scaling by -1 about the centre mirrors the letter in place; for example, Both gives
    // scale(-1, -1), a half turn.
    p.translate(width() / 2.0, height() / 2.0);
    const bool h = m_variant == Horizontal || m_variant == Both;
    const bool v = m_variant == Vertical || m_variant == Both;
    p.scale(h ? -1 : 1, v ? -1 : 1);
    QFont f = font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 0, 128));
    // The text rectangle is centred on the translated origin and is as large as the 36 by 36
    // widget.
    p.drawText(QRectF(-18, -18, 36, 36), Qt::AlignCenter, QStringLiteral("F"));
    p.restore();
    if (m_border == 1) {
        // With antialiasing off the one-pixel border stays sharp. The rectangle shrinks by one so
        // the right and bottom edges fall inside the widget.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void FlipPicture::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

StateLamp::StateLamp(QWidget* parent) : QWidget(parent) {
    setFixedSize(9, 17);
}

void StateLamp::setColour(const QColor& c) {
    m_colour = c;
    update();
}

void StateLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(m_colour);
    // The diameter is the smaller side less one, so the pen stays inside. At 9 by 17 that is 8,
    // drawn from (0.5, 4.5).
    const int d = std::min(width(), height()) - 1;
    p.drawEllipse(QRectF((width() - d) / 2.0, (height() - d) / 2.0, d, d));
}

TopOption::TopOption(const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(new QLabel(caption, this)) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    m_caption->setFont(f);
    m_caption->setAlignment(Qt::AlignCenter);
    // Lets the picture painted underneath show through the label.
    m_caption->setAttribute(Qt::WA_TranslucentBackground);
    m_caption->installEventFilter(this);
    setCursor(Qt::PointingHandCursor);
}

void TopOption::setPictures(const QPixmap& resting, const QPixmap& pressedPicture) {
    m_resting = resting;
    m_pressedPicture = pressedPicture;
    update();
}

void TopOption::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap& pm = m_pressed ? m_pressedPicture : m_resting;
    if (!pm.isNull())
        p.drawPixmap(rect(), pm);
    // The caption is placed on every paint, one pixel right and down while pressed, so it moves
    // with the pressed picture.
    m_caption->setGeometry(rect().translated(m_pressed ? 1 : 0, m_pressed ? 1 : 0));
}

// The pictures follow any mouse button; only the left button clicks.
void TopOption::mousePressEvent(QMouseEvent* e) {
    m_pressed = true;
    if (e->button() == Qt::LeftButton)
        m_leftDown = true;
    update();
}

void TopOption::mouseReleaseEvent(QMouseEvent* e) {
    // The pressed look clears on any release. A click needs an earlier left press and a release
    // inside the widget, so dragging off cancels it.
    m_pressed = false;
    update();
    if (e->button() != Qt::LeftButton || !m_leftDown)
        return;
    m_leftDown = false;
    if (rect().contains(e->position().toPoint()))
        Q_EMIT clicked();
}

bool TopOption::eventFilter(QObject* watched, QEvent* event) {
    // A press or release on the caption acts as on the picture.
    if (watched == m_caption && (event->type() == QEvent::MouseButtonPress ||
                                 event->type() == QEvent::MouseButtonRelease)) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The position is mapped from the label to this widget so that the inside test in
        // mouseReleaseEvent uses this widget's coordinates.
        QMouseEvent mapped(me->type(), m_caption->mapToParent(me->position()), me->globalPosition(),
                           me->button(), me->buttons(), me->modifiers());
        if (event->type() == QEvent::MouseButtonPress)
            mousePressEvent(&mapped);
        else
            mouseReleaseEvent(&mapped);
        // Returning true keeps the label from handling the event as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QPixmap topOptionPicture(int entry, QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Entries 6 and up are the pressed pictures: dark at the top and light at the bottom, the
    // reverse of the resting ones.
    const bool pressed = entry >= 6;
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, pressed ? QColor(150, 150, 150) : QColor(250, 250, 250));
    g.setColorAt(1, pressed ? QColor(205, 205, 205) : QColor(170, 170, 170));
    QPainterPath path;
    // The half-pixel inset puts the one-pixel outline on whole pixels.
    path.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 6, 6);
    p.fillPath(path, g);
    p.setPen(QColor(90, 90, 90));
    p.drawPath(path);
    return pm;
}

QSize MainList::contentsSize() const {
    // As QComboBox works out its size for that policy: the characters, the icon and its gap, at
    // least the placeholder; the text's height or the icon's; then the style's frame and button.
    const QFontMetrics fm = fontMetrics();
    const QSize icon = iconSize();
    // For example, a minimum contents length of 10, an 'X' 7 pixels wide and a 16-pixel icon give
    // 70 + 16 + 4 = 90.
    QSize sh(minimumContentsLength() * fm.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4,
             0);
    if (!placeholderText().isEmpty())
        sh.setWidth(std::max(sh.width(), fm.boundingRect(placeholderText()).width()));
    // The height is the font height rounded up, at least 14, plus 2. It is then raised to the
    // icon's height plus 2 if that is larger.
    sh.setHeight(std::max(static_cast<int>(std::ceil(QFontMetricsF(fm).height())), 14) + 2);
    sh.setHeight(std::max(sh.height(), icon.height() + 2));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, sh, this);
}

void MainList::showPopup() {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QComboBox::showPopup();
}

void MainList::changeEvent(QEvent* e) {
    // Before the drop-down view exists a new font only changes the list's own size and look; the
    // view takes the font when it is built.
    if (e->type() == QEvent::FontChange && !findChild<QAbstractItemView*>()) {
        // Skipping QComboBox::changeEvent is what keeps the view unbuilt; QWidget's own handling
        // still runs.
        QWidget::changeEvent(e);
        return;
    }
    // Other changes, and font changes once the view exists, take the normal combo box path.
    QComboBox::changeEvent(e);
}
