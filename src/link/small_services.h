#pragma once
// Services shared by windows and modules all over the program: the pointer guard, the placed
// message box, frame enabling, the registry of open windows, the shell opener and small text
// routines. None of them talks to the scaler.

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

class Prompter;
class QWidget;

// --- The screen pointer ---------------------------------------------------------------------
// One program-wide pointer value shown over every window: 0 is the default (each window's own
// pointer), 11 the hourglass. It is a single value, not a stack.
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

// The windows currently loaded, by name. A window registers when it is created and counts as
// unloaded once it is destroyed (or removed explicitly).
class FormRegistry : public QObject {
    Q_OBJECT
public:
    explicit FormRegistry(QObject* parent = nullptr) : QObject(parent) {}

    // Registers `window` under `name`; without a name it goes by its objectName, which may be
    // set after registering.
    void add(QWidget* window, const QString& name = QString());
    void remove(QWidget* window);
    // True while a window of that name (compared without regard to case) is loaded.
    bool IsFormLoaded(const QString& formName) const;
    // Runs the event loop until no window of that name is loaded.
    void waitWhileLoaded(const QString& formName);

Q_SIGNALS:
    void formUnloaded(const QString& name);

private:
    struct Entry {
        QObject* window;
        QString name;
    };
    void forget(QObject* window);
    std::vector<Entry> m_forms;
};

// --- The shell opener -----------------------------------------------------------------------
// Opens a web address (http or https only) with the desktop. Anything else, or an address the
// desktop cannot open, shows the "ExecuteLink" box.
void ExecuteLink(Prompter& prompter, const QString& target);

// --- Text routines (comparisons are exact) --------------------------------------------------
// `path` followed by the platform's separator when it does not already end in one.
QString AddBackslash(const QString& path);
// The part of `text` after the last `ch`; the whole text when `ch` does not occur.
QString TextAfterLast(const QString& text, QChar ch);
// The part of `text` after the last full stop; the whole text when it holds none.
QString FileExtension(const QString& text);
// The part of `text` before the first `find`; the whole text when `find` does not occur.
QString main_JustFileName(const QString& text, QChar find);
// Removes one character of each adjacent pair of `ch`; true when anything changed.
bool RemoveDoubledChar(QString& text, QChar ch);
// Removes every `ch`; true when anything changed.
bool RemoveChar(QString& text, QChar ch);
// Replaces every `ch` by `replacement`; refused (false, text unchanged) when `replacement` itself
// contains `ch`, which would never end.
bool ReplaceChar(QString& text, QChar ch, const QString& replacement);
