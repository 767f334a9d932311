#pragma once
// Larktab: the tabbed frame of the main window's pages: the outline of a page area, a row of up to
// eight top tabs above it and a column of up to six left tabs beside it. A click on a tab selects
// it, opens the frame line where the tab meets the page area and raises MouseDown(99, 99, X, Y)
// with X the selected left tab and Y the selected top tab. Showing the pages is the container's
// work.

#include <QColor>
#include <QImage>
#include <QLine>
#include <QList>
#include <QWidget>
#include <array>
#include <functional>

class PropertyBag;
class QLabel;
class cTransPictureBox;

class Larktab : public QWidget {
    Q_OBJECT
public:
    static constexpr int TopTabCount = 8;
    static constexpr int LeftTabCount = 6;
    static constexpr int TopOffset = 20;
    static constexpr int LeftTabPitch = 59;

    explicit Larktab(QWidget* parent = nullptr);

    // Shows top tab `index` as selected without an event, also while disabled; error 9 for an
    // index outside 0..7 (after every tab got its normal picture).
    void img_top_refresh(int index);

    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& c);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& c) { m_foreColor = c; }
    // 0 see-through, 1 opaque.
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int v);
    // 0 none, 1 fixed single.
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int v);
    QColor LineColor() const { return m_lineColor; }
    void setLineColor(const QColor& c);
    // The pictures of the left tabs (1 normal, 2 selected) and of the top tabs.
    QList<QImage> LeftImageSelected() const { return m_leftImages; }
    void setLeftImageSelected(const QList<QImage>& images);
    QList<QImage> TopImageSelected() const { return m_topImages; }
    void setTopImageSelected(const QList<QImage>& images);
    // Font attributes: getters read the control's own font; setters set the attribute on every
    // top caption and every left caption.
    bool FontBold() const { return font().bold(); }
    void setFontBold(bool v);
    bool FontItalic() const { return font().italic(); }
    void setFontItalic(bool v);
    QString FontName() const { return font().family(); }
    void setFontName(const QString& v);
    double FontSize() const { return font().pointSizeF(); }
    void setFontSize(double v);
    bool FontTransparent() const { return m_fontTransparent; }
    void setFontTransparent(bool v) { m_fontTransparent = v; }
    QString lefttext(int k) const;
    void setLefttext(int k, const QString& text);
    QString toptext(int k) const;
    void setToptext(int k, const QString& text);
    // Tabs 0..n-1 become visible, the others hidden.
    int NumTopTabs() const { return m_numTopTabs; }
    void setNumTopTabs(int n);
    int NumLeftTabs() const { return m_numLeftTabs; }
    void setNumLeftTabs(int n);

    float SelectedTopTab() const { return m_selectedTopTab; }
    float SelectedLeftTab() const { return m_selectedLeftTab; }

    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag);

    // The frame lines Line1..Line6 (n = 1..6) and the tab parts.
    QLine line(int n) const { return m_lines.at(static_cast<size_t>(n - 1)); }
    cTransPictureBox* img_toptab(int k) const { return m_topPics.at(static_cast<size_t>(k)); }
    QLabel* lbl_toptab(int k) const { return m_topCaptions.at(static_cast<size_t>(k)); }
    QLabel* img_lefttab(int k) const { return m_leftPics.at(static_cast<size_t>(k)); }
    QLabel* lbl_lefttab(int k) const { return m_leftCaptions.at(static_cast<size_t>(k)); }
    // Which picture (1 normal, 2 selected) a tab shows.
    int topTabPicture(int k) const { return m_topPicture.at(static_cast<size_t>(k)); }
    int leftTabPicture(int k) const { return m_leftPicture.at(static_cast<size_t>(k)); }

Q_SIGNALS:
    void MouseDown(int Button, int Shift, float X, float Y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void img_toptab_Click(int index);
    void img_lefttab_Click(int index);
    void selectTop(int index);
    void selectLeft(int index);
    void setTopPicture(int k, int picture);
    void setLeftPicture(int k, int picture);
    void setCaptionColour(QLabel* l, const QColor& c);
    void applyCaptionFont(const std::function<void(QFont&)>& change);

    QColor m_backColor;
    QColor m_foreColor;
    int m_backStyle = 1;
    int m_borderStyle = 0;
    QColor m_lineColor = Qt::black;
    QColor m_drawnLineColor;
    bool m_fontTransparent = true;
    int m_numTopTabs = 0;
    int m_numLeftTabs = 0;
    float m_selectedTopTab = 0;
    float m_selectedLeftTab = 0;
    QList<QImage> m_leftImages;
    QList<QImage> m_topImages;

    std::array<QLine, 6> m_lines;
    std::array<cTransPictureBox*, TopTabCount> m_topPics{};
    std::array<QLabel*, TopTabCount> m_topCaptions{};
    std::array<QLabel*, LeftTabCount> m_leftPics{};
    std::array<QLabel*, LeftTabCount> m_leftCaptions{};
    std::array<int, TopTabCount> m_topPicture{};
    std::array<int, LeftTabCount> m_leftPicture{};
};
