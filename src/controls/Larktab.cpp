/*
 * Builds a tab frame from child widgets: a column of left tabs (picture plus word-wrapped caption)
 * and a row of top tabs (transparent picture box plus a caption that squeezes long text), with six
 * frame lines painted by the control. Selecting a tab gives every tab of that set picture 1 and
 * the chosen one picture 2. It also moves the ends of two frame lines so the frame opens beside
 * the chosen tab. A click selects and then raises MouseDown with both selected indices. The
 * property bag loads and saves colours, styles, captions, fonts and tab counts.
 */
#include "Larktab.h"

#include "cTransPictureBox.h"
#include "control_art.h"
#include "controls_common.h"
#include "error_control.h"
#include "property_bag.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {
// This is the frame colour at creation; only setLineColor changes what is drawn.
const QColor DesignLineColour(0x00, 0x5A, 0x7B);
const QColor Magenta(255, 0, 255);
// These are the caption tops, one per left tab; each 49-pixel caption box sits inside a 57-pixel
// tab picture.
constexpr std::array<int, Larktab::LeftTabCount> LeftCaptionTops{32, 91, 152, 211, 272, 328};

// A top tab's caption: a caption wider than its box (a long text, or a font wider than the one
// the tabs were laid out for) is drawn narrower, whole, instead of being cut at both ends.
class TabCaption : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Example: a 60-pixel caption leaves r 58 pixels wide. A text needing 80 pixels is scaled by
    // 58/80 = 0.725 and drawn in an 80-pixel rect, so it fits whole. A width of 0 or below goes to
    // QLabel, which avoids a zero or negative scale.
    void paintEvent(QPaintEvent* event) override {
        // A pixel is kept free at either end, so that no glyph touches the tab's edge.
        const QRect r = contentsRect().adjusted(1, 0, -1, 0);
        const int need = fontMetrics().horizontalAdvance(text());
        if (need <= r.width() || r.width() <= 0) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter p(this);
        p.translate(r.left(), 0);
        p.scale(double(r.width()) / double(need), 1.0);
        style()->drawItemText(&p, QRect(0, r.top(), need, r.height()), int(alignment()), palette(),
                              isEnabled(), text(), foregroundRole());
    }
};
} // namespace

// Left pictures and captions start hidden and top ones visible; setNumLeftTabs is what shows the
// left ones.
Larktab::Larktab(QWidget* parent)
    : QWidget(parent), m_backColor(0xE0, 0xE0, 0xE0), m_foreColor(Controls::buttonText()),
      m_drawnLineColor(DesignLineColour) {
    resize(698, 381);
    // Indices matter: 0 is the bottom, 1 the right, 2 and 3 the lower and upper left segments, and
    // 4 and 5 the top segments right and left of the selected tab.
    m_lines = {QLine(124, 377, 689, 377), QLine(689, 22, 689, 377), QLine(125, 200, 125, 376),
               QLine(125, 22, 125, 168),  QLine(183, 21, 689, 21),  QLine(128, 21, 124, 21)};
    m_topImages = {ControlArt::topTab(false), ControlArt::topTab(true)};
    m_leftImages = {ControlArt::leftTab(false), ControlArt::leftTab(true)};

    for (int k = 0; k < LeftTabCount; ++k) {
        auto* pic = new QLabel(this);
        pic->setObjectName(QStringLiteral("img_lefttab%1").arg(k));
        pic->setGeometry(0, 24 + 59 * k, 126, 57);
        pic->setScaledContents(true);
        pic->installEventFilter(this);
        pic->hide();
        m_leftPics[static_cast<size_t>(k)] = pic;
    }
    QFont leftFont(QStringLiteral("Arial"));
    leftFont.setPointSize(12);
    leftFont.setBold(true);
    for (int k = 0; k < LeftTabCount; ++k) {
        auto* cap = new QLabel(QStringLiteral("Video Scaler"), this);
        cap->setObjectName(QStringLiteral("lbl_lefttab%1").arg(k));
        cap->setGeometry(16, LeftCaptionTops[static_cast<size_t>(k)], 89, 49);
        cap->setFont(leftFont);
        cap->setWordWrap(true);
        cap->setAlignment(Qt::AlignCenter);
        cap->installEventFilter(this);
        cap->hide();
        m_leftCaptions[static_cast<size_t>(k)] = cap;
    }
    for (int k = 0; k < TopTabCount; ++k) {
        auto* pic = new cTransPictureBox(this);
        pic->setObjectName(QStringLiteral("img_toptab%1").arg(k));
        pic->setGeometry(128 + 70 * k, 1, 66, 21);
        pic->setStyle(2);
        pic->setTransparentColor(Magenta);
        pic->setSyncTransparentColor(true);
        pic->setBorderStyle(0);
        pic->setFocusPolicy(Qt::NoFocus);
        // A click on the picture box selects through the same path as a press on its caption.
        connect(pic, &cTransPictureBox::Click, this, [this, k] { img_toptab_Click(k); });
        m_topPics[static_cast<size_t>(k)] = pic;
    }
    for (int k = 0; k < TopTabCount; ++k) {
        auto* cap = new TabCaption(QStringLiteral("Text1"), this);
        cap->setObjectName(QStringLiteral("lbl_toptab%1").arg(k));
        cap->setGeometry(131 + 70 * k, 4, 60, 15);
        cap->setAlignment(Qt::AlignCenter);
        cap->setCursor(Qt::ArrowCursor);
        cap->installEventFilter(this);
        // Each caption keeps a font of its own: the control's font does not pass to it.
        QFont own = Controls::containerFont(this);
        // Setting each attribute to its own value marks it as explicitly set in the caption's
        // font, so a later font on the control does not propagate into these attributes.
        own.setFamily(own.family());
        own.setPointSizeF(own.pointSizeF());
        own.setBold(own.bold());
        own.setItalic(own.italic());
        cap->setFont(own);
        m_topCaptions[static_cast<size_t>(k)] = cap;
    }
    // Creation selects top tab 0, then left tab 0; nobody is listening yet.
    selectTop(0);
    selectLeft(0);
    // A new control: the container's font; the tab counts are stored only.
    setFont(Controls::containerFont(this));
    m_numTopTabs = 7;
    m_numLeftTabs = 5;
}

// Picture numbers index m_topImages from 1: 1 is unselected, 2 is selected. A number outside the
// list clears the picture but is still stored, so setTopImageSelected can reapply it.
void Larktab::setTopPicture(int k, int picture) {
    m_topPicture[static_cast<size_t>(k)] = picture;
    const int i = picture - 1;
    m_topPics[static_cast<size_t>(k)]->setPictureFile(
        i >= 0 && i < m_topImages.size() ? m_topImages[i] : QImage());
}

void Larktab::setLeftPicture(int k, int picture) {
    m_leftPicture[static_cast<size_t>(k)] = picture;
    const int i = picture - 1;
    m_leftPics[static_cast<size_t>(k)]->setPixmap(
        i >= 0 && i < m_leftImages.size() ? QPixmap::fromImage(m_leftImages[i]) : QPixmap());
}

// QLabel draws its text in the WindowText role, so this recolours the caption only.
void Larktab::setCaptionColour(QLabel* l, const QColor& c) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}

void Larktab::selectTop(int index) {
    for (int k = 0; k < TopTabCount; ++k)
        setTopPicture(k, 1);
    m_selectedTopTab = static_cast<float>(index);
    if (index < 0 || index >= TopTabCount)
        throw ScalerError(Err::Subscript, QStringLiteral("Subscript out of range"));
    setTopPicture(index, 2);
    // The top frame line opens under the selected tab.
    m_lines[4].setP1(QPoint(70 * index + 194, m_lines[4].y1()));
    m_lines[5].setP1(QPoint(70 * index + 128, m_lines[5].y1()));
    update();
}

// Unselected captions turn white and the selected caption black. The left frame gap runs from
// index * LeftTabPitch + TopOffset + 5 down to (index + 1) * LeftTabPitch + TopOffset.
void Larktab::selectLeft(int index) {
    for (int k = 0; k < LeftTabCount; ++k) {
        setLeftPicture(k, 1);
        setCaptionColour(m_leftCaptions[static_cast<size_t>(k)], Qt::white);
    }
    m_selectedLeftTab = static_cast<float>(index);
    if (index < 0 || index >= LeftTabCount)
        throw ScalerError(Err::Subscript, QStringLiteral("Subscript out of range"));
    setLeftPicture(index, 2);
    setCaptionColour(m_leftCaptions[static_cast<size_t>(index)], Qt::black);
    // The left frame line opens beside the selected tab; without left tabs it is one line.
    if (m_numLeftTabs != 0) {
        m_lines[2].setP1(QPoint(m_lines[2].x1(), (index + 1) * LeftTabPitch + TopOffset));
        m_lines[3].setP2(QPoint(m_lines[3].x2(), index * LeftTabPitch + TopOffset + 5));
    } else {
        m_lines[2].setP1(QPoint(m_lines[2].x1(), 2 * LeftTabPitch + TopOffset));
        m_lines[3].setP2(QPoint(m_lines[3].x2(), TopOffset + 5 + 2 * LeftTabPitch));
    }
    update();
}

// MouseDown carries a fixed 99, 99, then the left and top selections as floats.
void Larktab::img_toptab_Click(int index) {
    if (!isEnabled())
        return;
    selectTop(index);
    Q_EMIT MouseDown(99, 99, m_selectedLeftTab, m_selectedTopTab);
}

void Larktab::img_lefttab_Click(int index) {
    selectLeft(index);
    Q_EMIT MouseDown(99, 99, m_selectedLeftTab, m_selectedTopTab);
}

// This selects without raising MouseDown and turns every top caption black.
void Larktab::img_top_refresh(int index) {
    selectTop(index);
    for (QLabel* cap : m_topCaptions)
        setCaptionColour(cap, Qt::black);
}

// A top caption selects on the press and swallows release and double-click. A left picture or
// caption selects only on a release whose point still lies inside the pressed widget, so dragging
// off cancels. All other events pass to QWidget's default filter.
bool Larktab::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    for (int k = 0; k < TopTabCount; ++k) {
        if (watched != m_topCaptions[static_cast<size_t>(k)])
            continue;
        if (type == QEvent::MouseButtonPress) {
            img_toptab_Click(k);
            return true;
        }
        if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)
            return true;
        return QWidget::eventFilter(watched, event);
    }
    for (int k = 0; k < LeftTabCount; ++k) {
        if (watched != m_leftPics[static_cast<size_t>(k)] &&
            watched != m_leftCaptions[static_cast<size_t>(k)])
            continue;
        if (type == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (static_cast<QWidget*>(watched)->rect().contains(me->position().toPoint()))
                img_lefttab_Click(k);
            return true;
        }
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            return true;
        return QWidget::eventFilter(watched, event);
    }
    return QWidget::eventFilter(watched, event);
}

// With any BackStyle other than 1, the background is not painted. BorderStyle 1 adds a 1-pixel
// black outline over the 2-pixel frame lines.
void Larktab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_backStyle == 1)
        p.fillRect(rect(), m_backColor);
    p.setPen(QPen(m_drawnLineColor, 2));
    for (const QLine& l : m_lines)
        p.drawLine(l);
    if (m_borderStyle == 1) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void Larktab::setBackColor(const QColor& c) {
    m_backColor = c;
    update();
}

void Larktab::setBackStyle(int v) {
    m_backStyle = v;
    update();
}

void Larktab::setBorderStyle(int v) {
    m_borderStyle = v;
    update();
}

// Loading stores LineColor without changing the drawn colour; this setter changes both.
void Larktab::setLineColor(const QColor& c) {
    m_lineColor = c;
    m_drawnLineColor = c;
    update();
}

// Each tab's stored picture number is reapplied so the new art shows at once; a number past the
// end of the new list clears that picture.
void Larktab::setLeftImageSelected(const QList<QImage>& images) {
    m_leftImages = images;
    for (int k = 0; k < LeftTabCount; ++k)
        setLeftPicture(k, m_leftPicture[static_cast<size_t>(k)]);
}

void Larktab::setTopImageSelected(const QList<QImage>& images) {
    m_topImages = images;
    for (int k = 0; k < TopTabCount; ++k)
        setTopPicture(k, m_topPicture[static_cast<size_t>(k)]);
}

// Both caption sets change in place and keep their other attributes; the control's own font is
// left alone.
void Larktab::applyCaptionFont(const std::function<void(QFont&)>& change) {
    for (QLabel* cap : m_topCaptions) {
        QFont f = cap->font();
        change(f);
        cap->setFont(f);
    }
    for (QLabel* cap : m_leftCaptions) {
        QFont f = cap->font();
        change(f);
        cap->setFont(f);
    }
}

void Larktab::setFontBold(bool v) {
    applyCaptionFont([v](QFont& f) { f.setBold(v); });
}
void Larktab::setFontItalic(bool v) {
    applyCaptionFont([v](QFont& f) { f.setItalic(v); });
}
void Larktab::setFontName(const QString& v) {
    applyCaptionFont([v](QFont& f) { f.setFamily(v); });
}
void Larktab::setFontSize(double v) {
    if (v > 0)
        applyCaptionFont([v](QFont& f) { f.setPointSizeF(v); });
}

QString Larktab::lefttext(int k) const {
    return m_leftCaptions.at(static_cast<size_t>(k))->text();
}
void Larktab::setLefttext(int k, const QString& text) {
    m_leftCaptions.at(static_cast<size_t>(k))->setText(text);
}
QString Larktab::toptext(int k) const {
    return m_topCaptions.at(static_cast<size_t>(k))->text();
}
void Larktab::setToptext(int k, const QString& text) {
    m_topCaptions.at(static_cast<size_t>(k))->setText(text);
}

// The first n tabs show and the rest hide: n at or above the count shows all, 0 or below hides
// all. The selection is not changed.
void Larktab::setNumTopTabs(int n) {
    m_numTopTabs = n;
    for (int k = 0; k < TopTabCount; ++k) {
        m_topPics[static_cast<size_t>(k)]->setVisible(k < n);
        m_topCaptions[static_cast<size_t>(k)]->setVisible(k < n);
    }
}

void Larktab::setNumLeftTabs(int n) {
    m_numLeftTabs = n;
    for (int k = 0; k < LeftTabCount; ++k) {
        m_leftPics[static_cast<size_t>(k)]->setVisible(k < n);
        m_leftCaptions[static_cast<size_t>(k)]->setVisible(k < n);
    }
}

// An empty FontName and a FontSize of 0 or below keep what the Font entry gave. Tab counts are
// stored without showing or hiding tabs, and the selection and pictures stay as they were.
void Larktab::readProperties(const PropertyBag& bag) {
    m_backColor = bag.readColor(QStringLiteral("BackColor"), Controls::inactiveBorder());
    m_foreColor = bag.readColor(QStringLiteral("ForeColor"), Controls::buttonText());
    setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    QFont f = bag.readFont(QStringLiteral("Font"), Controls::containerFont(this));
    m_backStyle = bag.readInt(QStringLiteral("BackStyle"), 1);
    m_borderStyle = bag.readInt(QStringLiteral("BorderStyle"), 0);
    m_lineColor = bag.readColor(QStringLiteral("LineColor"), Qt::black);
    for (int k = 0; k < LeftTabCount; ++k)
        setLefttext(
            k, bag.readString(QStringLiteral("lefttext%1").arg(k), QStringLiteral("Video Scaler")));
    for (int k = 0; k < TopTabCount; ++k)
        setToptext(k, bag.readString(QStringLiteral("toptext%1").arg(k), QStringLiteral("Label1")));
    f.setBold(bag.readBool(QStringLiteral("FontBold"), false));
    f.setItalic(bag.readBool(QStringLiteral("FontItalic"), false));
    const QString name = bag.readString(QStringLiteral("FontName"), QString());
    if (!name.isEmpty())
        f.setFamily(name);
    const double size = bag.readDouble(QStringLiteral("FontSize"), 0);
    if (size > 0)
        f.setPointSizeF(size);
    setFont(f);
    m_fontTransparent = bag.readBool(QStringLiteral("FontTransparent"), true);
    m_numTopTabs = bag.readInt(QStringLiteral("NumTopTabs"), 7);
    m_numLeftTabs = bag.readInt(QStringLiteral("NumLeftTabs"), 5);
    update();
}

// The two image entries are written as empty strings, so the tab art is not saved. FontName and
// FontSize default to empty and 0, matching how loading treats them.
void Larktab::writeProperties(PropertyBag& bag) {
    bag.WriteProperty(QStringLiteral("Enabled"), Controls::ownEnabled(this), true);
    bag.WriteProperty(QStringLiteral("BackColor"), m_backColor, Controls::inactiveBorder());
    bag.WriteProperty(QStringLiteral("ForeColor"), m_foreColor, Controls::buttonText());
    bag.WriteProperty(QStringLiteral("Font"), font(), Controls::containerFont(this));
    bag.WriteProperty(QStringLiteral("BackStyle"), m_backStyle, 1);
    bag.WriteProperty(QStringLiteral("BorderStyle"), m_borderStyle, 0);
    bag.WriteProperty(QStringLiteral("LineColor"), m_lineColor, QColor(Qt::black));
    bag.WriteProperty(QStringLiteral("LeftImageSelected"), QString());
    bag.WriteProperty(QStringLiteral("TopImageSelected"), QString());
    for (int k = 0; k < LeftTabCount; ++k)
        bag.WriteProperty(QStringLiteral("lefttext%1").arg(k), lefttext(k),
                          QStringLiteral("Video Scaler"));
    for (int k = 0; k < TopTabCount; ++k)
        bag.WriteProperty(QStringLiteral("toptext%1").arg(k), toptext(k), QStringLiteral("Label1"));
    bag.WriteProperty(QStringLiteral("FontBold"), FontBold(), false);
    bag.WriteProperty(QStringLiteral("FontItalic"), FontItalic(), false);
    bag.WriteProperty(QStringLiteral("FontName"), FontName(), QString());
    bag.WriteProperty(QStringLiteral("FontSize"), FontSize(), 0.0);
    bag.WriteProperty(QStringLiteral("FontTransparent"), m_fontTransparent, true);
    bag.WriteProperty(QStringLiteral("NumTopTabs"), m_numTopTabs, 7);
    bag.WriteProperty(QStringLiteral("NumLeftTabs"), m_numLeftTabs, 5);
}
