#pragma once
// Services shared by the windows all over the program: the pointer guard, the placed message box,
// frame enabling and the shell opener. None of them talks to the scaler.

#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>

class Prompter;
class QWidget;

// --- Design measures ------------------------------------------------------------------------
// The windows' places and sizes are designed in twips, 15 to the pixel; a window lays them out in
// whole pixels, dropping the fraction. (The custom controls round to the nearest pixel instead:
// their saved sizes come back as they were stored.)
namespace Twips {
constexpr int PerPixel = 15;
constexpr int px(int twips) {
    return twips / PerPixel;
}
} // namespace Twips

// --- The screen pointer ---------------------------------------------------------------------
// One program-wide pointer value shown over every window: 0 is the default (each window's own
// pointer), 11 the hourglass. It is a single value, not a stack. A program without windows has
// none: it reads as the default and setting it changes nothing.
namespace ScreenPointer {
constexpr int32_t Default = 0;
constexpr int32_t Hourglass = 11;
} // namespace ScreenPointer

int32_t currentScreenPointer();
void setScreenPointer(int32_t pointer);

// Pointer guard: saves the pointer in force when created; Restore (also run on destruction) puts
// it back.
//
//   cls_WaitCursor wait;
//   wait.SetCursor(ScreenPointer::Hourglass);
class cls_WaitCursor {
public:
    cls_WaitCursor() : m_saved(currentScreenPointer()) {}
    ~cls_WaitCursor() { Restore(); }
    cls_WaitCursor(const cls_WaitCursor&) = delete;
    cls_WaitCursor& operator=(const cls_WaitCursor&) = delete;

    void SetCursor(int32_t nPointer) { setScreenPointer(nPointer); }
    void Restore() { setScreenPointer(m_saved); }

private:
    int32_t m_saved;
};

// Makes a predefined system cursor (32512 the standard arrow, 32513 I-beam, 32514 wait, 32515
// cross, 32648 no, 32649 hand) the cursor of `target`; an unknown id changes nothing.
void SetCursorById(QWidget* target, int id);

// --- The placed message box -----------------------------------------------------------------
// Style bits and answer codes of the standard message box.
namespace MsgBoxStyle {
constexpr int32_t OkOnly = 0;
constexpr int32_t OkCancel = 1;
constexpr int32_t AbortRetryIgnore = 2;
constexpr int32_t YesNoCancel = 3;
constexpr int32_t YesNo = 4;
constexpr int32_t RetryCancel = 5;
constexpr int32_t Critical = 16;
constexpr int32_t Question = 32;
constexpr int32_t Exclamation = 48;
constexpr int32_t Information = 64;
} // namespace MsgBoxStyle

namespace MsgBoxResult {
constexpr int16_t Ok = 1;
constexpr int16_t Cancel = 2;
constexpr int16_t Abort = 3;
constexpr int16_t Retry = 4;
constexpr int16_t Ignore = 5;
constexpr int16_t Yes = 6;
constexpr int16_t No = 7;
} // namespace MsgBoxResult

// Twips (1/1440 inch) per screen pixel of the primary screen (15 at 96 dots per inch).
double twipsPerPixelX();
double twipsPerPixelY();

// Shows a message box whose top-left corner goes to (x, y) twips and which stays above all other
// windows; an empty title becomes "Message". Returns the answer code (MsgBoxResult).
int16_t MsgBoxEx(Prompter& prompter, const QString& prompt, int32_t buttons, const QString& title,
                 int32_t x, int32_t y);

// Where a box of size `box` wanted at pixel `wanted` is placed on a screen of size `screen`: at
// least one pixel inside the right and bottom edges, and at least at pixel 1 from the left and top.
QPoint msgBoxPlacement(QPoint wanted, QSize box, QSize screen);

// --- Windows --------------------------------------------------------------------------------
// Sets Enabled of `frame` and of the check boxes, text boxes, labels, option buttons, arrow pads,
// lists and sliders whose container is that frame; frames inside it follow with their contents at
// any depth. Other controls (buttons, pictures, the button strip, ...) keep their own state. A
// frame is a group box or a plain QFrame (`frame` itself may be any widget of `form`); plain
// holder widgets between a frame and its controls are looked through.
void EnableFrameControls(QWidget* frame, bool enabled, QWidget* form);

// --- The shell opener -----------------------------------------------------------------------
// Opens a web address (http or https only) with the desktop. Anything else, or an address the
// desktop cannot open, shows the "ExecuteLink" box.
void ExecuteLink(Prompter& prompter, const QString& target);
