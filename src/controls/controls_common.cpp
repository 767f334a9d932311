/*
 * Translates Qt's state into the values the program's controls report: the system colours are read
 * from the application palette's roles, mouse buttons and modifiers become bit codes, and Qt keys
 * become virtual-key codes. It also gives a control's container font, its own Enabled setting
 * apart from its parents, the property refusal error, and the test that lets a held repeat take
 * its next step.
 */
#include "controls_common.h"

#include "error_control.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace Controls {

QColor buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}
QColor buttonText() {
    return QApplication::palette().color(QPalette::ButtonText);
}
QColor windowColor() {
    return QApplication::palette().color(QPalette::Base);
}
QColor inactiveBorder() {
    return QApplication::palette().color(QPalette::Mid);
}

// Only one button maps at a time; any other button, such as an extra side button, gives 0.
int vbButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// The flags combine: Shift with Alt gives 1 | 4 = 5.
int vbShift(Qt::KeyboardModifiers modifiers) {
    int s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= 1;
    if (modifiers & Qt::ControlModifier)
        s |= 2;
    if (modifiers & Qt::AltModifier)
        s |= 4;
    return s;
}

// Letters and digits keep Qt's code, which equals the ASCII capital or digit: Key_A gives 65.
int vkFromQtKey(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    // Function keys count up from 112: F1 gives 112, F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

QFont containerFont(const QWidget* control) {
    if (control && control->parentWidget())
        return control->parentWidget()->font();
    return QApplication::font();
}

// WA_ForceDisabled is set only by the widget's own setEnabled(false), so a control disabled only
// through a parent still reads as enabled here.
bool ownEnabled(const QWidget* control) {
    return !control->testAttribute(Qt::WA_ForceDisabled);
}

void invalidPropertyValue() {
    throw ScalerError(Err::InvalidProperty, QStringLiteral("Invalid property value"));
}

// A missing widget stops the repeat, and so does a modal window that is neither the control's own
// window nor one containing it; the button and grab checks apply only to mouse repeats, so a
// keyboard repeat passes once the modal test does.
bool repeatMayContinue(const QWidget* pressed, bool heldWithMouse) {
    if (!pressed)
        return false;
    const QWidget* own = pressed->window();
    if (const QWidget* modal = QApplication::activeModalWidget();
        modal && modal != own && !modal->isAncestorOf(own))
        return false;
    if (!heldWithMouse)
        return true;
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        return false;
    if (const QWidget* grabber = QWidget::mouseGrabber();
        grabber && grabber != pressed && !grabber->isAncestorOf(pressed))
        return false;
    return true;
}

// Any other state, that is unchecked, gives 0.
int checkValue(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

} // namespace Controls
