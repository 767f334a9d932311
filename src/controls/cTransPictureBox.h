#pragma once
// cTransPictureBox: a picture control with a see-through colour. It shows one picture at its
// natural size (Style 0), tiled (1) or stretched (2) over the control, and every pixel of the
// transparent colour is neither drawn nor hit by the mouse, so whatever lies behind shows through.
// Clicks, keys and mouse actions are passed on to the container as events.

#include <QColor>
#include <QImage>
#include <QWidget>

class PropertyBag;

class cTransPictureBox : public QWidget {
    Q_OBJECT
public:
    explicit cTransPictureBox(QWidget* parent = nullptr);

    // The picture; setting it applies it with resizing (Style 0: the control takes the picture's
    // size). A null image means none: the picture is cleared and TransparentColor becomes black.
    QImage PictureFile() const { return m_picture; }
    void setPictureFile(const QImage& picture);
    // 0 natural size, 1 tiled, 2 stretched; other values raise error 380 and change nothing.
    int Style() const { return m_style; }
    void setStyle(int style);
    // The hidden colour; takes effect at once, without composing the picture again.
    QColor TransparentColor() const { return m_transparentColor; }
    void setTransparentColor(const QColor& c);
    // Stored and saved only.
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& c) { m_backColor = c; }
    // True: TransparentColor is taken from the composed image's pixel at 0,0 each time the
    // picture is applied.
    bool SyncTransparentColor() const { return m_syncTransparentColor; }
    void setSyncTransparentColor(bool v) { m_syncTransparentColor = v; }
    // 0 none, 1 fixed single.
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int v);
    QImage MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QImage& icon);
    // 0 default, 1 arrow, 2 cross, 3 I-beam, 11 hourglass, 99 the MouseIcon picture.
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int v);

    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag);

    // The composed image as drawn (before the see-through colour is taken out).
    QImage composedImage() const { return m_composed; }

Q_SIGNALS:
    void Click();
    void DblClick();
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);
    void KeyDown(int KeyCode, int Shift);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void ApplyPicture(const QImage& picture, bool resizeToPicture);
    void ComposePicture(const QImage& picture);
    void applyMask();

    QImage m_picture;
    QColor m_transparentColor = Qt::black;
    QColor m_backColor = Qt::black;
    int m_style = 1;
    bool m_syncTransparentColor = false;
    int m_borderStyle = 1;
    QImage m_mouseIcon;
    int m_mousePointer = 0;
    QImage m_composed;
    QImage m_shown; // m_composed with the see-through pixels taken out
    bool m_applying = false;
    bool m_afterDblClick = false;
};
