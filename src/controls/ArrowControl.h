#pragma once
// ArrowControl: a four-arrow stepper for a pair of parameters, X (horizontal) and Y (vertical).
// A press on an arrow steps its value by StepSingle at once and, while the arrow is held, by
// StepRepeat at every tick of the repeat timer, never past the limit it moves towards. Every press
// and every tick raises Change(valueX, valueY), also when a limit kept the values unchanged.
// The container's tag carries the data type of X; TAG2 carries that of Y.

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>

class PropertyBag;
class QLabel;

class ArrowControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int valueX READ valueX WRITE setValueX)
    Q_PROPERTY(int valueY READ valueY WRITE setValueY)
    Q_PROPERTY(QString TAG2 READ TAG2 WRITE setTAG2)
public:
    // The held arrow while none is held.
    static constexpr int NoArrow = 99;

    explicit ArrowControl(QWidget* parent = nullptr);

    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& c);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& c) { m_foreColor = c; }
    // The title label's font.
    QFont Font() const;
    void setTitleFont(const QFont& f);
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int v);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int v);
    void Refresh() {}
    QString Title() const;
    void setTitle(const QString& t);
    QString TAG2() const { return m_tag2; }
    void setTAG2(const QString& t) { m_tag2 = t; }

    int valueXmin() const { return m_xmin; }
    void setValueXmin(int v) { m_xmin = v; }
    int valueYmin() const { return m_ymin; }
    void setValueYmin(int v) { m_ymin = v; }
    int valueXmax() const { return m_xmax; }
    void setValueXmax(int v) { m_xmax = v; }
    int valueYmax() const { return m_ymax; }
    void setValueYmax(int v) { m_ymax = v; }
    // Setting a value from code stores it as it is (no limits) and raises nothing.
    int valueX() const { return m_x; }
    void setValueX(int v);
    int valueY() const { return m_y; }
    void setValueY(int v);
    QString TextX() const { return m_textX; }
    void setTextX(const QString& t);
    QString TextY() const { return m_textY; }
    void setTextY(const QString& t);
    int StepSingle() const { return m_stepSingle; }
    void setStepSingle(int v) { m_stepSingle = static_cast<int16_t>(v); }
    int StepRepeat() const { return m_stepRepeat; }
    void setStepRepeat(int v) { m_stepRepeat = static_cast<int16_t>(v); }
    // Milliseconds between repeat ticks; 0 or less: a held arrow steps once only.
    int RepeatInterval() const { return m_repeat.interval(); }
    void setRepeatInterval(int ms) { m_repeat.setInterval(ms); }
    // Stored only: applied when the saved properties are read or written.
    bool VisibleX() const { return m_visibleX; }
    void setVisibleX(bool v) { m_visibleX = v; }
    bool visibleY() const { return m_visibleY; }
    void setVisibleY(bool v) { m_visibleY = v; }
    bool Reversed() const { return m_reversed; }
    void setReversed(bool v) { m_reversed = v; }

    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag);

    // The parts: arrows 0 left, 1 up, 2 right, 3 down; the title and the two value labels.
    QWidget* pic_arrow(int index) const { return m_arrows.at(static_cast<size_t>(index)); }
    QLabel* lbl_arrowtitle() const { return m_title; }
    QLabel* lbl_valx() const { return m_valx; }
    QLabel* lbl_valy() const { return m_valy; }
    int heldArrow() const { return m_held; }
    bool arrowShowsPressed(int index) const;
    const QTimer& repeatTimer() const { return m_repeat; }

Q_SIGNALS:
    void Click();
    void DblClick();
    // The new X and Y values.
    void Change(int valueX, int valueY);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arrowPressed(int index);
    void arrowReleased(int index);
    void repeatTick();
    void step(int index, int s);
    void refreshLabels();
    void applyVisibility();

    QColor m_backColor;
    QColor m_foreColor;
    int m_backStyle = 0;
    int m_borderStyle = 0;
    QString m_tag2;
    int m_xmin = -100, m_ymin = -100, m_xmax = 100, m_ymax = 100;
    int m_x = 0, m_y = 0;
    QString m_textX = QStringLiteral("H: ");
    QString m_textY = QStringLiteral("V: ");
    int16_t m_stepSingle = 1;
    int16_t m_stepRepeat = 5;
    bool m_visibleX = true;
    bool m_visibleY = true;
    bool m_reversed = false;
    int m_held = NoArrow;
    // The release that ends a double-click raises no second Click.
    bool m_afterDblClick = false;

    std::array<QWidget*, 4> m_arrows{};
    QLabel* m_title;
    QLabel* m_valx;
    QLabel* m_valy;
    QTimer m_repeat;
};
