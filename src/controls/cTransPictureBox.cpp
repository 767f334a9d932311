/*
 * Implements the see-through picture control. ApplyPicture composes the picture into an image that
 * has the picture's own size (Style 0) or the control's size (Styles 1 and 2), may resize the
 * control and then calls applyMask. applyMask clears every pixel of TransparentColor, and the
 * remaining opaque pixels become both what is painted and the widget mask that takes mouse input.
 * A change of TransparentColor only redoes the mask. A resize composes again unless m_applying
 * shows that ApplyPicture or readProperties started it. Mouse and key events become the header's
 * signals, and a flag keeps the release that ends a double-click from raising Click.
 */
#include "cTransPictureBox.h"

#include "control_art.h"
#include "controls_common.h"
#include "error_control.h"
#include "property_bag.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

// Strong focus lets the control take key presses, so the key signals can fire.
cTransPictureBox::cTransPictureBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The built-in square is also 10 by 10, so applying it below needs no resize.
    resize(10, 10);
    // A new control: the built-in picture, TransparentColor and BackColor black, Style 1, and
    // the see-through colour taken from the picture from then on.
    setPictureFile(ControlArt::magentaSquare());
    setTransparentColor(Qt::black);
    m_backColor = Qt::black;
    setStyle(1);
    // Set last: while the built-in picture is applied the flag is still false, so black stays the
    // see-through colour and the magenta square shows.
    m_syncTransparentColor = true;
}

// For Styles 1 and 2 the composed image already has the control's size, so only Style 0 resizes
// the control.
void cTransPictureBox::setPictureFile(const QImage& picture) {
    ApplyPicture(picture, true);
}

void cTransPictureBox::setStyle(int style) {
    if (style < 0 || style > 2)
        Controls::invalidPropertyValue();
    m_style = style;
    // Resizing is allowed here, so switching to Style 0 makes the control take the picture's size.
    ApplyPicture(m_picture, true);
}

// applyMask reuses the current composed image, so the picture is not composed again.
void cTransPictureBox::setTransparentColor(const QColor& c) {
    m_transparentColor = c;
    applyMask();
}

// Values outside the 16-bit signed range raise Overflow; an accepted value is stored and
// repainted.
void cTransPictureBox::setBorderStyle(int v) {
    if (v < -32768 || v > 32767)
        throw ScalerError(Err::Overflow, QStringLiteral("Overflow"));
    m_borderStyle = v;
    update();
}

// Applying the pointer again lets a MousePointer of 99 pick up the new icon at once.
void cTransPictureBox::setMouseIcon(const QImage& icon) {
    m_mouseIcon = icon;
    setMousePointer(m_mousePointer);
}

void cTransPictureBox::setMousePointer(int v) {
    if (v < -32768 || v > 32767)
        throw ScalerError(Err::Overflow, QStringLiteral("Overflow"));
    m_mousePointer = v;
    switch (v) {
    case 1:
        setCursor(Qt::ArrowCursor);
        break;
    case 2:
        setCursor(Qt::CrossCursor);
        break;
    case 3:
        setCursor(Qt::IBeamCursor);
        break;
    case 11:
        setCursor(Qt::WaitCursor);
        break;
    // With no icon set, 99 falls back to the default cursor, like every unlisted value.
    case 99:
        if (!m_mouseIcon.isNull()) {
            setCursor(QCursor(QPixmap::fromImage(m_mouseIcon)));
            break;
        }
        unsetCursor();
        break;
    default:
        unsetCursor();
        break;
    }
}

void cTransPictureBox::ComposePicture(const QImage& picture) {
    const int w = picture.width(), h = picture.height();
    if (m_style == 0) {
        m_composed = picture.convertToFormat(QImage::Format_RGB32);
        return;
    }
    // Clamping to 1 keeps the image valid while the control has zero width or height.
    const int W = std::max(1, width()), H = std::max(1, height());
    m_composed = QImage(W, H, QImage::Format_RGB32);
    m_composed.fill(m_backColor);
    QPainter p(&m_composed);
    // Example: a picture 4 wide on a control 10 wide gets copies at x = 0, 4 and 8, and the copy
    // at 8 is clipped to 2 columns. The w > 0 and h > 0 tests stop a zero step from looping
    // forever.
    if (m_style == 1) {
        // Copies at 0, w, 2w, ... while X <= W; those reaching past the edge are clipped.
        for (int y = 0; y <= H && h > 0; y += h)
            for (int x = 0; x <= W && w > 0; x += w)
                p.drawImage(x, y, picture);
    } else {
        // Stretched to the full control, without keeping the picture's aspect ratio.
        p.drawImage(QRect(0, 0, W, H), picture);
    }
}

void cTransPictureBox::ApplyPicture(const QImage& picture, bool resizeToPicture) {
    m_picture = picture;
    if (picture.isNull()) {
        setTransparentColor(Qt::black);
        // With m_shown null, paintEvent draws nothing, and clearMask lets the whole rectangle take
        // input again.
        m_composed = QImage();
        m_shown = QImage();
        clearMask();
        update();
        return;
    }
    ComposePicture(picture);
    // The sync is done before the mask is built, so the mask already uses the new colour.
    if (m_syncTransparentColor)
        m_transparentColor = QColor::fromRgb(m_composed.pixel(0, 0));
    if (resizeToPicture && size() != m_composed.size()) {
        m_applying = true; // the resize must not compose the picture again
        resize(m_composed.size());
        m_applying = false;
    }
    applyMask();
}

void cTransPictureBox::applyMask() {
    if (m_composed.isNull()) {
        update();
        return;
    }
    // The shown image keeps every pixel but those of the see-through colour; its opaque pixels
    // are the control's shape.
    m_shown = m_composed.convertToFormat(QImage::Format_ARGB32);
    // Setting the alpha byte on both sides compares only RGB. Example: magenta gives 0xffff00ff,
    // and each such pixel becomes 0, fully transparent.
    const QRgb hidden = m_transparentColor.rgb() | 0xff000000u;
    for (int y = 0; y < m_shown.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_shown.scanLine(y));
        for (int x = 0; x < m_shown.width(); ++x)
            if ((line[x] | 0xff000000u) == hidden)
                line[x] = 0;
    }
    // The alpha mask has one bit for each opaque pixel, so the region holds exactly the pixels
    // still shown.
    const QRegion shape(QBitmap::fromImage(m_shown.createAlphaMask()));
    // A picture made only of the see-through colour shows nothing and takes no mouse input: an
    // empty mask would mean "no mask", so the shape becomes one pixel outside the control.
    setMask(shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape);
    update();
}

void cTransPictureBox::paintEvent(QPaintEvent*) {
    if (m_shown.isNull())
        return;
    QPainter p(this);
    // Cleared pixels have alpha 0, so they draw nothing, and the mask also clips them.
    p.drawImage(0, 0, m_shown);
}

void cTransPictureBox::resizeEvent(QResizeEvent*) {
    // Composes at the new size without resizing back, so Styles 1 and 2 refill the control.
    if (!m_applying)
        ApplyPicture(m_picture, false);
}

void cTransPictureBox::mousePressEvent(QMouseEvent* e) {
    Q_EMIT MouseDown(Controls::vbButton(e->button()), Controls::vbShift(e->modifiers()),
                     float(e->position().x()), float(e->position().y()));
}

void cTransPictureBox::mouseReleaseEvent(QMouseEvent* e) {
    Q_EMIT MouseUp(Controls::vbButton(e->button()), Controls::vbShift(e->modifiers()),
                   float(e->position().x()), float(e->position().y()));
    // The release that ends a double-click is not another click.
    if (!m_afterDblClick && rect().contains(e->position().toPoint()))
        Q_EMIT Click();
    // Reset on every release, so only the one release that follows a DblClick is skipped.
    m_afterDblClick = false;
}

void cTransPictureBox::mouseMoveEvent(QMouseEvent* e) {
    // Held buttons form a bit set: left 1, right 2, middle 4. For example, left and middle held
    // together give 5.
    int buttons = 0;
    if (e->buttons() & Qt::LeftButton)
        buttons |= 1;
    if (e->buttons() & Qt::RightButton)
        buttons |= 2;
    if (e->buttons() & Qt::MiddleButton)
        buttons |= 4;
    Q_EMIT MouseMove(buttons, Controls::vbShift(e->modifiers()), float(e->position().x()),
                     float(e->position().y()));
}

void cTransPictureBox::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double-click is DblClick, not another MouseDown: the order is
    // MouseDown, MouseUp, Click, DblClick, MouseUp.
    (void)e;
    m_afterDblClick = true;
    Q_EMIT DblClick();
}

void cTransPictureBox::keyPressEvent(QKeyEvent* e) {
    Q_EMIT KeyDown(Controls::vkFromQtKey(e->key()), Controls::vbShift(e->modifiers()));
    const QString t = e->text();
    // KeyPress fires only for a single character below 256. Multi-character text or other
    // characters raise only KeyDown.
    if (t.size() == 1 && t.at(0).unicode() < 256)
        Q_EMIT KeyPress(t.at(0).unicode());
}

void cTransPictureBox::keyReleaseEvent(QKeyEvent* e) {
    Q_EMIT KeyUp(Controls::vkFromQtKey(e->key()), Controls::vbShift(e->modifiers()));
}

void cTransPictureBox::readProperties(const PropertyBag& bag) {
    const QVariant pic =
        bag.ReadProperty(QStringLiteral("PictureFile"), ControlArt::magentaSquare());
    setPictureFile(pic.value<QImage>());
    setTransparentColor(bag.readColor(QStringLiteral("TransparentColor"), Qt::black));
    m_backColor = bag.readColor(QStringLiteral("BackColor"), Qt::black);
    setStyle(bag.readInt(QStringLiteral("Style"), 1));
    m_syncTransparentColor = bag.readBool(QStringLiteral("SyncTransColor"), true);
    setBorderStyle(bag.readInt(QStringLiteral("BorderStyle"), 1));
    setMouseIcon(bag.readImage(QStringLiteral("MouseIcon")));
    setMousePointer(bag.readInt(QStringLiteral("MousePointer"), 0));
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    // Width and Height are stored in twips and converted with Controls::TwipsPerPixel. The size is
    // applied only when both are positive.
    const int w = bag.readInt(QStringLiteral("Width"), 0);
    const double h = bag.readDouble(QStringLiteral("Height"), 0);
    if (w > 0 && h > 0) {
        // The flag keeps the resize from composing in between; the call below composes once at the
        // final size.
        m_applying = true;
        resize(Controls::px(w), static_cast<int>(std::lround(h / Controls::TwipsPerPixel)));
        m_applying = false;
    }
    // resizeToPicture is false, so the stored size is kept instead of the picture's.
    ApplyPicture(m_picture, false);
}

void cTransPictureBox::writeProperties(PropertyBag& bag) {
    bag.WriteProperty(QStringLiteral("PictureFile"), m_picture);
    bag.WriteProperty(QStringLiteral("TransparentColor"), m_transparentColor);
    bag.WriteProperty(QStringLiteral("BackColor"), m_backColor);
    bag.WriteProperty(QStringLiteral("Style"), m_style);
    bag.WriteProperty(QStringLiteral("SyncTransColor"), m_syncTransparentColor);
    bag.WriteProperty(QStringLiteral("BorderStyle"), m_borderStyle, 1);
    bag.WriteProperty(QStringLiteral("MouseIcon"), m_mouseIcon);
    bag.WriteProperty(QStringLiteral("MousePointer"), m_mousePointer);
    bag.WriteProperty(QStringLiteral("Enabled"), Controls::ownEnabled(this));
    // Saved in twips, the inverse of the conversion in readProperties.
    bag.WriteProperty(QStringLiteral("Width"), width() * Controls::TwipsPerPixel);
    bag.WriteProperty(QStringLiteral("Height"), double(height() * Controls::TwipsPerPixel));
}
