/*
 * Draws a fixed-size percentage bar into an off-screen image and copies it inside a sunken border
 * when painted. setValue decides whether a count needs drawing: it ignores counts above max, and
 * it skips counts that give the same text and fill as the stored surface unless a font change has
 * marked the surface stale. With a minimum interval set, a quick follow-up count is held back and
 * a single-shot timer draws the latest one. DrawPercentage records the time, text and fill that
 * later calls compare against.
 */
#include "HiResPerc.h"

#include "controls_common.h"
#include "property_bag.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <cmath>

namespace {
const QColor BarColor(0, 0, 192); // foreground and fill colour of the bar surface
}

// The size is given in twips and converted by Controls::px. The default clock reads
// QDeadlineTimer's current deadline, milliseconds on a monotonic clock. The single-shot timer
// draws whatever count was held back last, not the one that started it.
HiResPerc::HiResPerc(QWidget* parent) : QWidget(parent) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    setFont(f);
    resize(Controls::px(3645), Controls::px(390));
    m_clock = [] { return QDeadlineTimer::current().deadline(); };
    m_pending.setSingleShot(true);
    connect(&m_pending, &QTimer::timeout, this, [this] { DrawPercentage(m_pendingValue); });
}

void HiResPerc::setClock(std::function<qint64()> msClock) {
    m_clock = std::move(msClock);
}

// The hook runs and the count is stored even when nothing is drawn. Pacing example: with a 100 ms
// interval and the last drawing at 1000, a count at 1030 gives since = 30, so the timer starts for
// 70 ms. Later counts only replace m_pendingValue without restarting the timer, so the drawing
// lands 100 ms after the last one. A negative since draws at once.
void HiResPerc::setValue(int v) {
    touched();
    m_value = v;
    if (v > m_max)
        return;
    // A null surface means nothing has been drawn yet. m_stale forces a redraw after a font change
    // even when text and fill would match.
    if (!m_stale && !m_surface.isNull() && textFor(v) == m_text && filledFor(v) == m_filledUnits) {
        m_pending.stop(); // the bar already shows the latest count
        return;
    }
    if (m_minDrawInterval > 0 && m_drawnSinceLoad) {
        const qint64 since = m_clock() - m_lastDraw;
        if (since >= 0 && since < m_minDrawInterval) {
            m_pendingValue = v;
            if (!m_pending.isActive())
                m_pending.start(static_cast<int>(m_minDrawInterval - since));
            return;
        }
    }
    DrawPercentage(v);
}

// After this, the next setValue draws at once whatever the interval, and any held-back count is
// dropped.
void HiResPerc::startAfresh() {
    m_pending.stop();
    m_drawnSinceLoad = false;
}

// This only marks the surface; the old text stays on screen until the next setValue.
void HiResPerc::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        m_stale = true;
    QWidget::changeEvent(event);
}

// Example: max 200 and v 85 give 42.5. A negative v gives a negative percentage, which filledFor
// clamps to 0.
double HiResPerc::percentFor(int v) const {
    // With no count to measure against (max 0 or below) the bar shows 0 with no fill.
    return m_max > 0 ? double(v) / double(m_max) * 100.0 : 0.0;
}

// High resolution prints one decimal with the system locale's decimal mark, so 42.5 may read
// "42,5%". Otherwise std::round takes halves away from zero, so 42.5 prints as "43%".
QString HiResPerc::textFor(int v) const {
    const double p = percentFor(v);
    QLocale loc = QLocale::system();
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    if (m_hiResolution)
        return loc.toString(std::round(p * 10.0) / 10.0, 'f', 1) + QLatin1Char('%');
    return loc.toString(static_cast<qlonglong>(std::round(p))) + QLatin1Char('%');
}

// This truncates: 42.5 fills 42 units while the low-resolution text shows 43%.
int HiResPerc::filledFor(int v) const {
    return std::max(0, static_cast<int>(std::floor(percentFor(v))));
}

void HiResPerc::setFontItalic(bool v) {
    QFont f = font();
    f.setItalic(v);
    setFont(f);
}
void HiResPerc::setFontName(const QString& v) {
    QFont f = font();
    f.setFamily(v);
    setFont(f);
}
void HiResPerc::setFontSize(double v) {
    QFont f = font();
    if (v > 0)
        f.setPointSizeF(v);
    setFont(f);
}
void HiResPerc::setFontStrikethru(bool v) {
    QFont f = font();
    f.setStrikeOut(v);
    setFont(f);
}
void HiResPerc::setFontUnderline(bool v) {
    QFont f = font();
    f.setUnderline(v);
    setFont(f);
}
void HiResPerc::setFontBold(bool v) {
    QFont f = font();
    f.setBold(v);
    setFont(f);
}

// The surface is 237 x 21 pixels, the bar less 2 pixels of border per side. The text is drawn
// before the fill so that the raster-op can invert text already on the surface.
void HiResPerc::DrawPercentage(int v) {
    if (v > m_max)
        return;
    const int w = SurfaceWidth - 2 * BorderWidth;
    const int h = SurfaceHeight - 2 * BorderWidth;
    m_pending.stop();
    m_lastDraw = m_clock();
    m_drawnSinceLoad = true;
    m_stale = false;
    m_surface = QImage(w, h, QImage::Format_RGB32);
    m_surface.fill(Controls::buttonFace());
    m_text = textFor(v);

    QPainter painter(&m_surface);
    QFont f = font();
    f.setStyleStrategy(QFont::NoAntialias); // text pixels keep the pen colour and invert cleanly
    painter.setFont(f);
    painter.setPen(BarColor);
    const QFontMetrics fm(f);
    const int tw = fm.horizontalAdvance(m_text);
    const int th = fm.height();
    painter.drawText(QRect(w / 2 - tw / 2, (h - th) / 2, tw + 1, th), Qt::AlignLeft | Qt::AlignTop,
                     m_text);

    m_filledUnits = filledFor(v);
    if (m_filledUnits > 0) {
        // Example: 42 units of the 237-pixel width give 42 * 237 / 100 = 99.54, rounded to 100
        // pixels.
        const int fillPx = static_cast<int>(std::lround(m_filledUnits * w / 100.0));
        // Not-XOR: every covered pixel becomes ~(pen ^ pixel); text pixels turn white.
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        painter.fillRect(QRect(0, 0, fillPx, h), BarColor);
    }
    painter.end();
    update();
}

// Missing entries take the defaults shown, and the font is built in full before a single setFont.
// The bar is then drawn at 0 whatever Value was stored, and pacing restarts.
void HiResPerc::readProperties(const PropertyBag& bag) {
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    QFont f = bag.readFont(QStringLiteral("Font"), Controls::containerFont(this));
    f.setItalic(bag.readBool(QStringLiteral("FontItalic"), false));
    f.setFamily(bag.readString(QStringLiteral("FontName"), QStringLiteral("MS Sans Serif")));
    const double size = bag.readDouble(QStringLiteral("FontSize"), 10);
    if (size > 0)
        f.setPointSizeF(size);
    f.setStrikeOut(bag.readBool(QStringLiteral("FontStrikethru"), false));
    m_fontTransparent = bag.readBool(QStringLiteral("FontTransparent"), true);
    f.setUnderline(bag.readBool(QStringLiteral("FontUnderline"), false));
    f.setBold(bag.readBool(QStringLiteral("FontBold"), false));
    setFont(f);
    m_max = bag.readInt(QStringLiteral("Max"), 100);
    m_reset = bag.readBool(QStringLiteral("Reset"), false);
    m_hiResolution = bag.readBool(QStringLiteral("HiResolution"), false);
    m_value = bag.readInt(QStringLiteral("Value"), 0);
    DrawPercentage(0);
    startAfresh();
}

void HiResPerc::writeProperties(PropertyBag& bag) {
    bag.WriteProperty(QStringLiteral("Enabled"), Controls::ownEnabled(this), true);
    bag.WriteProperty(QStringLiteral("Font"), font(), Controls::containerFont(this));
    bag.WriteProperty(QStringLiteral("FontItalic"), FontItalic(), false);
    bag.WriteProperty(QStringLiteral("FontName"), FontName());
    bag.WriteProperty(QStringLiteral("FontSize"), FontSize());
    bag.WriteProperty(QStringLiteral("FontStrikethru"), FontStrikethru(), false);
    bag.WriteProperty(QStringLiteral("FontTransparent"), m_fontTransparent, true);
    bag.WriteProperty(QStringLiteral("FontUnderline"), FontUnderline(), false);
    bag.WriteProperty(QStringLiteral("FontBold"), FontBold(), false);
    bag.WriteProperty(QStringLiteral("Max"), m_max, 100);
    bag.WriteProperty(QStringLiteral("Reset"), m_reset, false);
    bag.WriteProperty(QStringLiteral("HiResolution"), m_hiResolution, false);
    bag.WriteProperty(QStringLiteral("Value"), m_value, 0);
    DrawPercentage(0);
    startAfresh();
}

// The bar sits at the top-left at its fixed size; the rest of the widget gets the window colour.
// Before any drawing, the inside shows plain button face.
void HiResPerc::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Controls::windowColor());
    const QRect bar(0, 0, SurfaceWidth, SurfaceHeight);
    qDrawShadePanel(&p, bar, palette(), true, BorderWidth);
    const QRect inner = bar.adjusted(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth);
    if (m_surface.isNull())
        p.fillRect(inner, Controls::buttonFace());
    else
        p.drawImage(inner.topLeft(), m_surface);
}
