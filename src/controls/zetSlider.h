#pragma once
// zetSlider: the horizontal slider that stands for one numeric scaler parameter. A thumb picture
// is dragged along a rail between Min and max; a value label sits at the right-hand end, and an
// optional floating tip (frmValueTip) shows the value above the thumb.
//
// Adjusted is raised whenever Value changes to a number other than the last reported one, by
// code or by the mouse (once per change of the rounded value during a drag), synchronously and
// after the last reported value was updated; MouseUp follows only the end of a left-button drag.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

class PropertyBag;
class QLabel;

// The borderless tip window that shows a slider's value above its thumb.
class frmValueTip : public QWidget {
    Q_OBJECT
public:
    explicit frmValueTip(QWidget* parent = nullptr);
    QLabel* lblTip() const { return m_lblTip; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_lblTip;
};

class zetSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE setValue USER true)
    Q_PROPERTY(int AdjustType READ AdjustType WRITE setAdjustType)
    Q_PROPERTY(int Min READ Min WRITE setMin)
    Q_PROPERTY(int max READ max WRITE setMax)
    Q_PROPERTY(int Initial READ Initial WRITE setInitial)
public:
    explicit zetSlider(QWidget* parent = nullptr);

    // The data type the slider stands for; tagText() holds its decimal text.
    int AdjustType() const { return m_adjustType; }
    void setAdjustType(int v);
    QString tagText() const { return m_tag; }

    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& c);
    int Initial() const { return m_initial; }
    void setInitial(int v);
    // Upper end of the range: stored without a check against Min, no redraw, no event.
    int max() const { return m_max; }
    void setMax(int v);
    // Lower end of the range: error 380 when not below max; otherwise Value follows it (with
    // its events).
    int Min() const { return m_min; }
    void setMin(int v);
    // The current value. No clamping: a number outside the range is stored, reported and drawn.
    int Value() const { return m_value; }
    void setValue(int v);
    bool DecimalDisplay() const { return m_decimalDisplay; }
    void setDecimalDisplay(bool v) { m_decimalDisplay = v; }
    // 99: the rail is the rail picture; 0 to 4: a drawn edge (4 draws nothing visible); other
    // values draw no rail.
    int RailStyle() const { return m_railStyle; }
    void setRailStyle(int v);
    // The thumb picture (none: the built-in 16 x 16 thumb).
    QImage SliderIcon() const { return m_sliderIcon; }
    void setSliderIcon(const QImage& img);
    QImage RailPicture() const { return m_railPicture; }
    void setRailPicture(const QImage& img);
    bool ShowValueTip() const { return m_showValueTip; }
    void setShowValueTip(bool v) { m_showValueTip = v; }
    bool ShowValue() const { return m_showValue; }
    void setShowValue(bool v) { m_showValue = v; }

    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag);

    // Geometry as drawn (pixels): the thumb's left edge and top, the track length and the rail
    // rectangle; and the value label and the tip window (null until first shown).
    double thumbPosition() const { return m_p; }
    double thumbTop() const { return m_t; }
    int trackLength() const;
    QRect railRect() const {
        return QRect(QPoint(m_railLeft, m_railTop), QPoint(m_railRight, m_railBottom));
    }
    QLabel* lbl_value() const { return m_lblValue; }
    frmValueTip* valueTip() const { return m_tip; }

Q_SIGNALS:
    void Click();
    void ArrivedFirst();
    void ArrivedLast();
    void Adjusted();
    void MouseDown(int Shift);
    void MouseUp(int Shift);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A window that a modal box blocks takes no release: a drag ends there.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QImage thumb() const;
    double thumbPos(int v) const;
    int ValueFromThumb();
    void layoutSlider();
    void DrawSlider();
    void UpdateValueLabel();
    void UpdateValueTip();
    void refreshDisplays();
    void moveStep(const QPointF& pos, Qt::MouseButtons buttons);
    void releaseAt(const QPointF& pos, Qt::MouseButton button, Qt::KeyboardModifiers mods);

    int m_adjustType = 0;
    QString m_tag = QStringLiteral("0");
    QColor m_backColor;
    int m_initial = 0;
    int m_max = 100;
    int m_min = 0;
    int m_value = 0;
    bool m_decimalDisplay = false;
    int m_railStyle = 99;
    QImage m_sliderIcon;
    QImage m_railPicture;
    bool m_showValueTip = false;
    bool m_showValue = true;

    int m_lastReported = 0;
    qint64 m_span = 100;
    bool m_dragging = false;
    double m_grabX = 0;
    double m_grabY = 0;
    double m_p = 0;
    double m_t = 0;
    int m_railLeft = 0;
    int m_railTop = 0;
    int m_railRight = 0;
    int m_railBottom = 0;

    QLabel* m_lblValue;
    QPointer<frmValueTip> m_tip;
};
