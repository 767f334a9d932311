#pragma once
// Small parts of the main window that are plain pictures with a behaviour: the flip pictures,
// the link state indicator and the pictures of the top option bar; and the main window's lists.

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

// One of the four flip pictures of a row (off, horizontal, vertical, both). A fixed single border
// (BorderStyle 1) marks the chosen one; a click raises clicked().
class FlipPicture : public QWidget {
    Q_OBJECT
public:
    enum Variant { Off = 0, Horizontal = 1, Vertical = 2, Both = 3 };
    FlipPicture(Variant v, QWidget* parent = nullptr);
    int BorderStyle() const { return m_border; }
    void setBorderStyle(int style);
    QSize sizeHint() const override { return {36, 36}; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    Variant m_variant;
    int m_border = 0;
};

// The small filled circle left of the state caption.
class StateLamp : public QWidget {
    Q_OBJECT
public:
    explicit StateLamp(QWidget* parent = nullptr);
    QColor colour() const { return m_colour; }
    void setColour(const QColor& c);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_colour{255, 0, 0}; // off-line until drawn otherwise
};

// A picture of the top option bar with its caption drawn over it: pressing any mouse button shows
// the pressed picture, releasing it the resting one; a left click on the picture or the caption
// raises clicked().
class TopOption : public QWidget {
    Q_OBJECT
public:
    TopOption(const QString& caption, QWidget* parent = nullptr);
    QLabel* captionLabel() const { return m_caption; }
    bool pressed() const { return m_pressed; }
    // The resting and pressed pictures (entries k + 1 and k + 6 of the option picture list).
    void setPictures(const QPixmap& resting, const QPixmap& pressedPicture);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_caption;
    QPixmap m_resting;
    QPixmap m_pressedPicture;
    bool m_pressed = false;
    bool m_leftDown = false; // a press of the left button, which a release turns into a click
};

// The pictures of the top option bar: entries 1 to 5 resting, 6 to 10 pressed (index 0 unused).
QPixmap topOptionPicture(int entry, QSize size);

// A list of the main window: as wide as its minimum contents length in characters and an icon,
// whatever its items (the size of QComboBox::AdjustToMinimumContentsLengthWithIcon). Setting that
// policy, or a font change (as when the list is put on its page), builds the list's drop-down
// view at once, a large part of the main window's start-up over its 27 lists. This list reports
// the same sizes itself and leaves the view to be built when it first drops down (which gives it
// the list's font), taking the policy then.
class MainList : public QComboBox {
    Q_OBJECT
public:
    explicit MainList(QWidget* parent = nullptr) : QComboBox(parent) {}
    QSize sizeHint() const override { return contentsSize(); }
    QSize minimumSizeHint() const override { return contentsSize(); }
    void showPopup() override;

protected:
    void changeEvent(QEvent* e) override;

private:
    QSize contentsSize() const;
};
