#pragma once
// A borderless picture box of a control that holds a row of them (the arrow pad's arrows, the
// front-panel strip's buttons): it reports presses and releases of any mouse button with its
// index in the control and shows its pressed or its released picture, which the control's own
// kind paints.

#include <QWidget>
#include <functional>

namespace Controls {

class PressPicture : public QWidget {
public:
    PressPicture(int index, QWidget* parent) : QWidget(parent), m_index(index) {}

    std::function<void(int)> onPress;
    std::function<void(int)> onRelease;

    // Repaints only when the picture changes: the strip's lamps are refreshed every second.
    void setPressedPicture(bool pressed) {
        if (pressed == m_pressed)
            return;
        m_pressed = pressed;
        update();
    }
    bool showsPressed() const { return m_pressed; }

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (onPress)
            onPress(m_index);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onRelease)
            onRelease(m_index);
    }

private:
    int m_index;
    bool m_pressed = false;
};

} // namespace Controls
