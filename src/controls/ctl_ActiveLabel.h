#pragma once
// ctl_ActiveLabel: a yes-or-no state shown as one coloured word: True_Text in green while Value is
// true, False_Text in dark red otherwise. The container's tag carries the data type it shows.

#include <QColor>
#include <QWidget>

class PropertyBag;
class QLabel;

class ctl_ActiveLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Value READ Value WRITE setValue)
public:
    explicit ctl_ActiveLabel(QWidget* parent = nullptr);

    QColor BackColor() const;
    void setBackColor(const QColor& c);
    // The label's font.
    QFont Font() const;
    void setLabelFont(const QFont& f);
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int v);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int v);

    bool Value() const { return m_value; }
    void setValue(bool v);
    QString True_Text() const { return m_trueText; }
    void setTrue_Text(const QString& t);
    QString False_Text() const { return m_falseText; }
    void setFalse_Text(const QString& t);
    // Shows the current state again.
    void setlabel();

    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag);

    QLabel* Label1() const { return m_label; }

Q_SIGNALS:
    void Click();
    void DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLabelStyle();

    QLabel* m_label;
    QColor m_backColor;      // the control's own background
    QColor m_labelBackColor; // the label's background
    int m_backStyle = 1;
    int m_borderStyle = 0;
    bool m_value = false;
    bool m_afterDblClick = false;
    QString m_trueText = QStringLiteral("Active");
    QString m_falseText = QStringLiteral("Inactive");
};
