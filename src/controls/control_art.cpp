/*
 * Draws the built-in pictures the controls use: slider thumbs and a rail, arrow pad pictures,
 * strip buttons, top and left tab faces, and a plain magenta square. Pictures that never change
 * are built once in function-local statics. The arrows are cached by direction and pressed state,
 * and arrowDrawings() counts how often one was actually drawn. The rest are drawn anew on every
 * call. Magenta fills the top tab corners and the square.
 */
#include "control_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>

namespace ControlArt {

namespace {
const QColor Magenta(255, 0, 255);
int g_arrowDrawings = 0;
} // namespace

// Drawn anew on each call on a transparent 16 by 16 image. The .5 coordinates put the 1-pixel pen
// on pixel centres, so the antialiased outline stays one pixel wide.
QImage sliderThumb() {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 16, 0);
    g.setColorAt(0, QColor(230, 230, 235));
    g.setColorAt(1, QColor(140, 140, 150));
    p.setBrush(g);
    p.setPen(QColor(70, 70, 80));
    QPolygonF shape;
    shape << QPointF(2.5, 0.5) << QPointF(13.5, 0.5) << QPointF(13.5, 10.5) << QPointF(8, 15.5)
          << QPointF(2.5, 10.5);
    p.drawPolygon(shape);
    p.setPen(QColor(90, 90, 100));
    p.drawLine(QPointF(8, 3), QPointF(8, 11));
    return img;
}

QImage sliderThumbNarrow() {
    // Built once on the first call; later calls return copies that share its pixel data.
    static const QImage img = [] {
        QImage t(8, 16, QImage::Format_RGB32);
        t.fill(QColor(192, 192, 192));
        // Light left and top edges with grey and black right and bottom edges give a raised bevel.
        for (int y = 0; y < 16; ++y) {
            t.setPixel(0, y, qRgb(255, 255, 255));
            t.setPixel(6, y, qRgb(128, 128, 128));
            t.setPixel(7, y, qRgb(0, 0, 0));
        }
        for (int x = 0; x < 7; ++x) {
            t.setPixel(x, 0, qRgb(255, 255, 255));
            t.setPixel(x, 14, qRgb(128, 128, 128));
        }
        for (int x = 0; x < 8; ++x)
            t.setPixel(x, 15, qRgb(0, 0, 0));
        t.setPixel(6, 0, qRgb(128, 128, 128));
        // A grip in the middle: a dark line with a light one beside it.
        for (int y = 4; y < 12; ++y) {
            t.setPixel(3, y, qRgb(128, 128, 128));
            t.setPixel(4, y, qRgb(255, 255, 255));
        }
        return t;
    }();
    return img;
}

QImage sliderRail() {
    static const QImage img = [] {
        QImage r(99, 6, QImage::Format_RGB32);
        for (int x = 0; x < 99; ++x) {
            // The grey rises from 96 at x = 0 to 240 at x = 98; for example, x = 49 gives 96 + 72
            // = 168.
            const int g = 96 + x * 144 / 98;
            // A dark top row and a white bottom row frame the four gradient rows.
            r.setPixel(x, 0, qRgb(64, 64, 64));
            for (int y = 1; y < 5; ++y)
                r.setPixel(x, y, qRgb(g, g, g));
            r.setPixel(x, 5, qRgb(255, 255, 255));
        }
        return r;
    }();
    return img;
}

static QImage drawArrow(int index, bool pressed) {
    ++g_arrowDrawings;
    // Index 0 points left, 1 up, 2 right and any other value down; left and right arrows are 34
    // wide and 44 high, the others 44 by 34.
    const bool horizontal = index == 0 || index == 2;
    QImage img(horizontal ? 34 : 44, horizontal ? 44 : 34, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = pressed ? QColor(230, 140, 30) : QColor(70, 110, 170);
    p.setBrush(fill);
    p.setPen(QPen(fill.darker(150), 1.5));
    const double w = img.width(), h = img.height();
    QPolygonF tri;
    switch (index) {
    case 0:
        tri << QPointF(3, h / 2) << QPointF(w - 4, 4) << QPointF(w - 4, h - 4);
        break;
    case 1:
        tri << QPointF(w / 2, 3) << QPointF(w - 4, h - 4) << QPointF(4, h - 4);
        break;
    case 2:
        tri << QPointF(w - 3, h / 2) << QPointF(4, h - 4) << QPointF(4, 4);
        break;
    default:
        tri << QPointF(w / 2, h - 3) << QPointF(4, 4) << QPointF(w - 4, 4);
        break;
    }
    p.drawPolygon(tri);
    return img;
}

QImage arrow(int index, bool pressed) {
    // Every pad of the main window shows the same eight pictures: drawing them for each pad made
    // up a good part of building the window. The copies handed out share the pixels.
    static std::array<QImage, 8> drawn;
    const size_t at =
        static_cast<size_t>(index < 0 || index > 3 ? 3 : index) * 2 + (pressed ? 1 : 0);
    if (drawn[at].isNull())
        drawn[at] = drawArrow(static_cast<int>(at / 2), pressed);
    return drawn[at];
}

// Each of the eight slots is drawn at most once, so this count never passes 8.
int arrowDrawings() {
    return g_arrowDrawings;
}

// Drawn anew on each call: a 32 by 32 rounded square inset 1.5 pixels, yellow when pressed and
// dark grey otherwise.
QImage stripButton(bool pressed) {
    QImage img(35, 35, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 35);
    if (pressed) {
        g.setColorAt(0, QColor(255, 235, 120));
        g.setColorAt(1, QColor(230, 170, 20));
    } else {
        g.setColorAt(0, QColor(110, 110, 120));
        g.setColorAt(1, QColor(50, 50, 60));
    }
    p.setBrush(g);
    p.setPen(QPen(QColor(30, 30, 35), 1.5));
    p.drawRoundedRect(QRectF(1.5, 1.5, 32, 32), 5, 5);
    return img;
}

static QImage tabShape(int w, int h, const QColor& face, const QColor& edge, bool cornersMagenta) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(cornersMagenta ? Magenta : Qt::white);
    QPainter p(&img);
    // No antialiasing: every pixel outside the tab keeps exactly the see-through colour.
    QPainterPath path;
    // Corner radius is a third of the height; for example, the 55-high top tab gets 18.
    const int r = h / 3;
    path.moveTo(0, h);
    path.lineTo(0, r);
    path.quadTo(0, 0, r, 0);
    path.lineTo(w - r, 0);
    path.quadTo(w, 0, w, r);
    path.lineTo(w, h);
    path.closeSubpath();
    p.setPen(QPen(edge, 3));
    p.setBrush(face);
    // The closed path also draws the bottom edge; pixels outside the curved corners keep the fill
    // colour.
    p.drawPath(path);
    return img;
}

// A 166 by 55 tab with magenta corners; only the face colour shows selection.
QImage topTab(bool selected) {
    return tabShape(166, 55, selected ? QColor(250, 250, 250) : QColor(200, 210, 225),
                    QColor(0, 90, 123), true);
}

// A plain rectangle with no corner colour to hide; the 2-pixel border sits 1 pixel inside the
// edge.
QImage leftTab(bool selected) {
    QImage img(126, 57, QImage::Format_RGB32);
    img.fill(selected ? QColor(245, 245, 245) : QColor(60, 90, 130));
    QPainter p(&img);
    p.setPen(QPen(QColor(0, 90, 123), 2));
    p.drawRect(QRectF(1, 1, 124, 55));
    return img;
}

// A 10 by 10 image of one colour, which the see-through picture control uses as its default
// picture.
QImage magentaSquare() {
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Magenta);
    return img;
}

} // namespace ControlArt
