#pragma once
// HiResPerc: the percentage bar. A sunken bar surface shows how far a count has come as a fill
// from the left and, centred over it, the percentage as text ("42%", or "42.5%" at high
// resolution); where the fill covers the text, the text shows inverted. No events, no input.
// Callers set Value 0, then max to the number of steps, then Value to each step in turn.

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class PropertyBag;

class HiResPerc : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int max READ max WRITE setMax)
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(bool HiResolution READ HiResolution WRITE setHiResolution)
    Q_PROPERTY(bool Reset READ Reset WRITE setReset)
public:
    // The bar surface: 3615 x 375 twips at the control's top-left corner, whatever the control's
    // size.
    static constexpr int SurfaceWidth = 241;
    static constexpr int SurfaceHeight = 25;
    static constexpr int BorderWidth = 2;

    explicit HiResPerc(QWidget* parent = nullptr);

    void Refresh() {}

    // The count that means 100 %. Stored only: the bar changes at the next Value.
    int max() const { return m_max; }
    void setMax(int v) {
        touched();
        m_max = v;
    }
    bool Reset() const { return m_reset; }
    void setReset(bool v) { m_reset = v; }
    // One decimal place in the text. Stored only: the bar changes at the next Value.
    bool HiResolution() const { return m_hiResolution; }
    void setHiResolution(bool v) {
        touched();
        m_hiResolution = v;
    }
    // Stores the count and draws the bar for it; a count above max leaves the bar as it was, and
    // so does a count that shows the same text and fill as the bar already does.
    int Value() const { return m_value; }
    void setValue(int v);

    // Paces the drawing for callers that set Value far more often than anyone can read it: with
    // an interval above 0, a changed count that comes sooner than that after the last drawing
    // is drawn once the interval has passed (the latest count by then), so the last one set is
    // always shown. 0 (the default) draws every change at once. Loading the properties starts
    // afresh: the next count draws at once.
    void setMinDrawInterval(int ms) { m_minDrawInterval = ms; }
    // The clock the pacing reads, in milliseconds; a steady clock unless one is given.
    void setClock(std::function<qint64()> msClock);
    // Runs while a held-back count waits to be drawn.
    const QTimer& pendingDraw() const { return m_pending; }

    // The bar's font (the control's font) and its attributes.
    bool FontItalic() const { return font().italic(); }
    void setFontItalic(bool v);
    QString FontName() const { return font().family(); }
    void setFontName(const QString& v);
    double FontSize() const { return font().pointSizeF(); }
    void setFontSize(double v);
    bool FontStrikethru() const { return font().strikeOut(); }
    void setFontStrikethru(bool v);
    bool FontTransparent() const { return m_fontTransparent; }
    void setFontTransparent(bool v) { m_fontTransparent = v; }
    bool FontUnderline() const { return font().underline(); }
    void setFontUnderline(bool v);
    bool FontBold() const { return font().bold(); }
    void setFontBold(bool v);

    // Called before max, HiResolution or Value is set, however the caller reached the bar (the
    // progress window loads itself there).
    void setBeforeChange(std::function<void()> hook) { m_beforeChange = std::move(hook); }

    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag);

    // What the bar shows: the text last printed (empty before the first drawing), the filled
    // units out of 100 (0 when nothing is filled) and the surface's pixels inside its border.
    QString text() const { return m_text; }
    int filledUnits() const { return m_filledUnits; }
    QImage surface() const { return m_surface; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void DrawPercentage(int v);
    double percentFor(int v) const;
    QString textFor(int v) const;
    int filledFor(int v) const;
    void startAfresh();
    void touched() {
        if (m_beforeChange)
            m_beforeChange();
    }

    int m_max = 100;
    bool m_reset = false;
    bool m_hiResolution = false;
    int m_value = 0;
    bool m_fontTransparent = true;
    QImage m_surface;
    QString m_text;
    int m_filledUnits = 0;
    // The surface no longer matches text and fill (its font changed since it was drawn).
    bool m_stale = true;
    int m_minDrawInterval = 0;
    std::function<qint64()> m_clock;
    qint64 m_lastDraw = 0;
    bool m_drawnSinceLoad = false;
    QTimer m_pending;
    int m_pendingValue = 0;
    std::function<void()> m_beforeChange;
};
