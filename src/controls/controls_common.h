#pragma once
// Helpers shared by the program's own controls: the system colours, mouse and keyboard state as the
// controls report it, the design unit (twips) and the property refusal error.

#include <QColor>
#include <QFont>
#include <Qt>
#include <cmath>

class QCheckBox;
class QWidget;

namespace Controls {

// The system colours the controls use as defaults.
QColor buttonFace();     // 0x8000000F
QColor buttonText();     // 0x80000012
QColor windowColor();    // 0x80000005
QColor inactiveBorder(); // 0x8000000B

// The mouse button as reported by the controls' events: 1 left, 2 right, 4 middle.
int vbButton(Qt::MouseButton button);
// The shift state: 1 Shift, 2 Ctrl, 4 Alt.
int vbShift(Qt::KeyboardModifiers modifiers);
// The virtual-key code of a Qt key (letters give their capitals, Shift 16, Ctrl 17, Alt 18);
// 0 for keys without one.
int vkFromQtKey(int key);

// Design positions are given in twips, 15 to the pixel. The controls round to the nearest pixel
// (a strip's picture at 310 twips stands at 21 pixels); the windows' layouts drop the fraction.
constexpr int TwipsPerPixel = 15;
inline int px(int twips) {
    return static_cast<int>(std::lround(twips / double(TwipsPerPixel)));
}

// The container's font of a control (its parent's, or the application's when it has none).
QFont containerFont(const QWidget* control);

// Whether the repeat of a control held down on `pressed` may take its next step: no modal window
// has opened over the control's own window (it takes the release with it) and, for a repeat held
// with the mouse, a mouse button is still held and no other widget has taken the mouse.
bool repeatMayContinue(const QWidget* pressed, bool heldWithMouse = true);

// A check box's Value: 0 unchecked, 1 checked, 2 grayed.
int checkValue(const QCheckBox* box);

// The control's own Enabled setting, whatever its container's state.
bool ownEnabled(const QWidget* control);

// Raises error 380 (invalid property value) to the code that set the property.
[[noreturn]] void invalidPropertyValue();

} // namespace Controls
