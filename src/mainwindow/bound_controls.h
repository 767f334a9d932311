#pragma once
// The main window's controls that stand for a scaler parameter: one row per control, in the order
// the binding visits them. The window builds every control named here; the binding
// (Main_SetControls) and the page handlers read the data type each one carries from this table.

#include <QString>
#include <span>

class QWidget;

enum class BoundKind {
    StatusLabel, // ctl_ActiveLabel
    ArrowPad,    // ArrowControl: X data type, Y data type
    Slider,      // zetSlider (AdjustType)
    List,        // combo box
    CheckBox,
    FlipPicture, // pic_flipoff(i): the four flip pictures of row i
    OptionGroup, // the first option button of a group; the group follows its name
    NoRule,      // carries a data type but the binding leaves it alone
};

struct BoundControlDef {
    const char* name; // array name, e.g. "slide_zoom"
    int index;        // member index; -1 for a control that is not an array member
    BoundKind kind;
    int dataType;  // Tag, AdjustType, or the X data type of an arrow pad
    int dataType2; // TAG2 of an arrow pad; 0 otherwise
};

// Every bound control of the main window, in visiting order.
std::span<const BoundControlDef> boundControlTable();

// The object name of a control: "slide_zoom(0)" for an array member, the name alone otherwise.
QString controlObjectName(const char* name, int index);
inline QString controlObjectName(const BoundControlDef& d) {
    return controlObjectName(d.name, d.index);
}
