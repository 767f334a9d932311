#pragma once
// The catalogue of the main window's controls: one row for every control that holds a value
// (slider, list, check box, arrow pad, option button, flip picture, status label) or carries a
// data type, saying what it is and how it stands for its scaler parameter. The layout builds the
// controls from it, the binding (Main_SetControls) shows DataTypeTable in its bound rows in
// catalogue order, the start-up sets the ranges it gives, and the page handlers take their data
// types, channels, mirror steps, writing members and list offsets from it.

#include <QString>
#include <QStringList>
#include <span>
#include <vector>

enum class ControlKind {
    StatusLabel, // ctl_ActiveLabel
    ArrowPad,    // ArrowControl: X data type, Y data type
    Slider,      // zetSlider (AdjustType)
    List,        // combo box
    CheckBox,
    FlipPicture, // one of the four flip pictures of a row
    Option,      // an option button of a group
    Tagged,      // carries a data type that the binding leaves alone (readings, the strip)
};

// The channel a control's value is written on.
enum class ChannelRule {
    None,         // the control writes nothing itself
    Zero,         // a global setting
    CurrentInput, // a per-input setting: the current input's channel, read at each write
    Member,       // the member's index (function list k writes on button k's channel)
};

// How a change of one member reaches the other members of its array.
enum class Mirror {
    None,
    EveryMember,
    MembersWithEntries, // lists: members whose list is empty are passed over
};

// Which member writes after the mirror step.
enum class Writer {
    Member0,     // only member 0 (through the event the mirror step raises in it)
    EveryMember, // whichever member raised the event
};

enum class OptionGroup {
    None,
    AutosetSense,
    CrossColour,
    Flicker,
    Smoothing,
    Deglitch,
    PipMode,
    PipSize,
    SettingsShown,
};

// A slider's or arrow pad's value range: the control's design range, or the one the start-up sets
// (Initial, then max, then Min).
struct ValueRange {
    enum class Set { None, Design, StartUp };
    Set set = Set::None;
    int initial = 0;
    int max = 0;
    int min = 0;
};

struct ControlDef {
    const char* name; // array name, e.g. "slide_zoom"
    int index;        // member index; -1 for a control that is not an array member
    ControlKind kind;
    int dataType;  // the data type the control stands for (X of an arrow pad); 0 none
    int dataType2; // the Y data type of an arrow pad; 0 otherwise
    bool bound;    // carries its data type (Tag, AdjustType) and the binding shows it
    ChannelRule channel = ChannelRule::None;
    Mirror mirror = Mirror::None;
    Writer writer = Writer::Member0;
    int listOffset = 0;                    // added to a list's position to give the value written
    OptionGroup group = OptionGroup::None; // option buttons
    int level = 0; // the value an option button or a flip picture stands for
    ValueRange range{};
};

// Every control of the catalogue; the bound ones in the order the binding visits them.
std::span<const ControlDef> controlCatalogue();

// The row of member `index` of `name` (-1: a control that is not an array member); null when the
// catalogue has none.
const ControlDef* findControl(const char* name, int index);
// The row of the first member of `name`; the catalogue must have one.
const ControlDef& controlDef(const char* name);

// The rows of a group's option buttons, and their object names ("opt_smoothoff(0)", ...), in
// value order.
std::vector<const ControlDef*> optionGroupRows(OptionGroup group);
QStringList optionGroupMembers(OptionGroup group);
// The names of the four flip pictures of a row, in value order (off, H, V, H+V).
QStringList flipPictureNames();

// The object name of a control: "slide_zoom(0)" for an array member, the name alone otherwise.
QString controlObjectName(const char* name, int index);
inline QString controlObjectName(const ControlDef& d) {
    return controlObjectName(d.name, d.index);
}
