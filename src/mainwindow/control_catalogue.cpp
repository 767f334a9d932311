/*
 * Describes each main-window control the panel knows, including ones the binding never visits, as
 * one constant row per control in the order the binding walks them. A row gives the control's kind
 * and its data type (two for an arrow pad). It also says whether the binding visits it, how it
 * picks a channel, which members mirror and write a change, and its list offset, option group,
 * level and value range. Small constexpr builders fill each kind's usual pattern. Lookups scan the
 * rows linearly by name, and the option and flip lookups turn rows into object names ordered by
 * level, which the binding uses to map a stored value to one member.
 */
#include "control_catalogue.h"

#include <QtGlobal>
#include <algorithm>

namespace {

using K = ControlKind;
using C = ChannelRule;
using M = Mirror;
using W = Writer;
using G = OptionGroup;
using Set = ValueRange::Set;

// Arguments come as initial, max, min in that order: startUp(100, 1000, 100) starts at 100 with
// maximum 1000 and minimum 100, tagged Set::StartUp.
constexpr ValueRange startUp(int initial, int max, int min) {
    return {Set::StartUp, initial, max, min};
}
// Same triple tagged Set::Design; the fader rate row uses it for its 0 to 50 range starting at 5.
constexpr ValueRange design(int initial, int max, int min) {
    return {Set::Design, initial, max, min};
}

// A slider: every member follows the changed one and writes.
constexpr ControlDef slider(const char* name, int index, int dataType, C channel, ValueRange r) {
    // Every slider has no second data type, no list offset and no group, and is visited by the
    // binding; only channel rule and range differ.
    return {name,           index,          K::Slider, dataType, 0, true, channel,
            M::EveryMember, W::EveryMember, 0,         G::None,  0, r};
}
// A nonzero offset is subtracted from the stored value before it becomes the list index: with
// offset 1, a stored 0 clears the selection and a stored 3 selects item 2. Group, level and range
// keep their defaults.
constexpr ControlDef list(const char* name, int index, int dataType, C channel, M mirror, W writer,
                          int offset = 0) {
    return {name, index, K::List, dataType, 0, true, channel, mirror, writer, offset};
}
constexpr ControlDef check(const char* name, int index, int dataType, W writer) {
    // A check box reads channel Zero and mirrors to every member; only its writer rule varies.
    return {name, index, K::CheckBox, dataType, 0, true, C::Zero, M::EveryMember, writer};
}
// Takes min then max, but design() wants max before min: pad(..., -120, 120) gives a Design range
// with initial 0, max 120, min -120. Index -1 makes the object name the bare name.
constexpr ControlDef pad(const char* name, int x, int y, C channel, int min, int max) {
    return {name,    -1, K::ArrowPad,        x, y, true, channel, M::None, W::EveryMember, 0,
            G::None, 0,  design(0, max, min)};
}
// An option button; the first of a group that stands for a data type carries it.
constexpr ControlDef option(const char* name, int index, int dataType, G group, int level) {
    // An option with data type 0 stands for nothing, so it gets channel None and is never visited.
    // With a real data type only the level-0 button is visited: opt_autosensemed carries 255 at
    // level 1 but is skipped. The binding then checks the group member whose level equals the
    // stored value.
    const bool standsFor = dataType != 0;
    return {name,
            index,
            K::Option,
            dataType,
            0,
            standsFor && level == 0,
            standsFor ? C::Zero : C::None,
            M::None,
            W::Member0,
            0,
            group,
            level};
}
// A flip picture of row `index`; the "off" picture carries the data type.
constexpr ControlDef flip(const char* name, int index, int level) {
    // Each flip picture carries 149, but only level 0 (the "off" picture) is visited. The level
    // also places the picture in flipPictureNames, so a stored value of 0..3 picks the picture of
    // that level.
    return {name,    index,          K::FlipPicture, 149, 0,       level == 0,
            C::Zero, M::EveryMember, W::EveryMember, 0,   G::None, level};
}

// The binding indexes its widget list by the row number it reads here, so inserting or reordering
// a row shifts which widget each row pairs with. Brace-form rows leave later fields at their
// defaults. Rows marked false are never visited. Tagged rows, though marked true, are skipped by
// the binding's kind check.
constexpr ControlDef kRows[] = {
    // Application
    list("cbo_set_preview", 0, 165, C::Zero, M::MembersWithEntries, W::Member0),
    {"actl_filemode", -1, K::StatusLabel, 227, 0, true},
    check("chk_freeze", 1, 156, W::Member0),
    flip("pic_flipoff", 1, 0),
    flip("pic_fliph", 1, 1),
    flip("pic_flipv", 1, 2),
    flip("pic_fliphv", 1, 3),
    slider("slide_zoom", 1, 134, C::Zero, startUp(100, 1000, 100)),
    pad("arr_panmain", 159, 160, C::Zero, 0, 100),
    slider("slide_shrink", 0, 135, C::Zero, startUp(100, 100, 10)),
    pad("arr_shiftmain", 218, 219, C::Zero, 0, 100),
    {"slide_macrospeed", 0, K::Slider, 0, 0, false},
    {"chk_macroloop", -1, K::CheckBox, 0, 0, false},
    // Input
    list("cbo_set_program", 0, 130, C::Zero, M::MembersWithEntries, W::EveryMember),
    list("cbo_inputtype", 0, 193, C::CurrentInput, M::MembersWithEntries, W::Member0),
    list("cbo_control_deinterlaceRGB", 0, 184, C::CurrentInput, M::EveryMember, W::Member0),
    slider("slide_pixelphase", 0, 145, C::CurrentInput, startUp(0, 31, 0)),
    slider("slide_red", 0, 197, C::CurrentInput, startUp(100, 150, 75)),
    slider("slide_green", 0, 198, C::CurrentInput, startUp(100, 150, 75)),
    slider("slide_blue", 0, 199, C::CurrentInput, startUp(100, 150, 75)),
    option("opt_autosenselow", 0, 255, G::AutosetSense, 0),
    option("opt_autosensemed", 0, 255, G::AutosetSense, 1),
    option("opt_autosensehigh", 0, 255, G::AutosetSense, 2),
    option("opt_autosenseVhigh", 0, 255, G::AutosetSense, 3),
    list("cbo_control_deinterlacesdi", 0, 184, C::CurrentInput, M::EveryMember, W::Member0),
    list("cbo_control_SDIStandard", 0, 240, C::CurrentInput, M::EveryMember, W::EveryMember),
    list("cbo_logoselect", 0, 220, C::Zero, M::MembersWithEntries, W::Member0, 1),
    list("cbo_control_videostandard", 0, 138, C::CurrentInput, M::MembersWithEntries, W::Member0),
    list("cbo_control_deinterlace", 0, 184, C::CurrentInput, M::EveryMember, W::Member0),
    slider("slide_brightness", 0, 187, C::CurrentInput, startUp(100, 180, 0)),
    slider("slide_contrast", 0, 188, C::CurrentInput, startUp(100, 180, 0)),
    slider("slide_saturation", 0, 185, C::CurrentInput, startUp(100, 180, 0)),
    slider("slide_hue", 0, 186, C::CurrentInput, startUp(0, 90, -90)),
    slider("slide_sharpness", 0, 128, C::CurrentInput, startUp(0, 7, -7)),
    slider("slide_lumadelay", 0, 189, C::CurrentInput, startUp(0, 3, -4)),
    pad("arr_tl", 182, 183, C::CurrentInput, -120, 120),
    pad("arr_br", 222, 223, C::CurrentInput, -120, 120),
    list("cbo_set_aspectin", 0, 225, C::CurrentInput, M::MembersWithEntries, W::Member0),
    list("cbo_audio_channel", 0, 208, C::CurrentInput, M::MembersWithEntries, W::Member0),
    slider("slide_audiovolume", 0, 207, C::CurrentInput, startUp(0, 15, -16)),
    slider("slide_audiobalance", 0, 209, C::CurrentInput, startUp(0, 15, -15)),
    slider("slide_audioheadphone", 0, 253, C::Zero, startUp(0, 15, -15)),
    // Output
    list("cbo_set_opimage", 0, 131, C::Zero, M::MembersWithEntries, W::Member0, 1),
    pad("arr_pos", 173, 174, C::Zero, -120, 120),
    slider("slide_zoom", 0, 134, C::Zero, startUp(100, 1000, 100)),
    pad("arr_pan", 159, 160, C::Zero, 0, 100),
    slider("slide_shrink", 1, 135, C::Zero, startUp(100, 100, 10)),
    pad("arr_shift", 218, 219, C::Zero, 0, 100),
    list("cbo_set_optype", 0, 226, C::Zero, M::None, W::Member0),
    list("cbo_set_aspectout", 0, 224, C::Zero, M::MembersWithEntries, W::Member0),
    slider("slide_schphase", 0, 133, C::Zero, startUp(0, 180, -180)),
    option("opt_ccroff", 0, 154, G::CrossColour, 0),
    option("opt_ccrlow", 0, 154, G::CrossColour, 1),
    option("opt_ccrmed", 0, 154, G::CrossColour, 2),
    option("opt_ccrhigh", 0, 154, G::CrossColour, 3),
    option("opt_froff", 0, 146, G::Flicker, 0),
    option("opt_frlow", 0, 146, G::Flicker, 1),
    option("opt_frmed", 0, 146, G::Flicker, 2),
    option("opt_frhigh", 0, 146, G::Flicker, 3),
    // The fader rate keeps its design range: 0 to 5 seconds, shown in tenths.
    slider("slide_FadeRate", 0, 245, C::Zero, design(5, 50, 0)),
    slider("slide_rgblevel", 0, 132, C::Zero, startUp(80, 255, 0)),
    option("opt_smoothoff", 0, 161, G::Smoothing, 0),
    option("opt_smoothmed", 0, 161, G::Smoothing, 1),
    option("opt_smoothhigh", 0, 161, G::Smoothing, 2),
    option("opt_smoothAuto", 0, 161, G::Smoothing, 3),
    option("opt_deglitchoff", 0, 163, G::Deglitch, 0),
    option("opt_deglitchon", 0, 163, G::Deglitch, 1),
    flip("pic_flipoff", 0, 0),
    flip("pic_fliph", 0, 1),
    flip("pic_flipv", 0, 2),
    flip("pic_fliphv", 0, 3),
    check("chk_freeze", 0, 156, W::Member0),
    // Lock
    list("cbo_set_lock", 0, 164, C::Zero, M::MembersWithEntries, W::Member0),
    list("com_control_set_method", 0, 147, C::Zero, M::MembersWithEntries, W::Member0),
    list("cbo_control_SDI2Standard", 0, 251, C::CurrentInput, M::EveryMember, W::EveryMember),
    check("chk_DIGIRGB", 0, 247, W::EveryMember),
    pad("arr_pixel", 157, 157, C::Zero, -2048, 2048),
    pad("arr_line", 158, 158, C::Zero, -2048, 2048),
    slider("slide_ymin", 0, 175, C::Zero, startUp(0, 255, 0)),
    slider("slide_umin", 0, 176, C::Zero, startUp(0, 255, 0)),
    slider("slide_vmin", 0, 177, C::Zero, startUp(0, 255, 0)),
    slider("slide_ymax", 0, 178, C::Zero, startUp(255, 255, 0)),
    slider("slide_umax", 0, 179, C::Zero, startUp(255, 255, 0)),
    slider("slide_vmax", 0, 180, C::Zero, startUp(255, 255, 0)),
    option("opt_pipwindow_mode", 0, 0, G::PipMode, 0),
    option("opt_pipwindow_mode", 1, 0, G::PipMode, 1),
    option("opt_pipsize", 0, 0, G::PipSize, 0),
    option("opt_pipsize", 1, 0, G::PipSize, 1),
    option("opt_pipsize", 2, 0, G::PipSize, 2),
    option("opt_pipsize", 3, 0, G::PipSize, 3),
    {"slide_randompositiontime", -1, K::Slider, 0, 0, false},
    // Buttons
    list("cbo_buttonSetup", 0, 170, C::Member, M::None, W::EveryMember),
    list("cbo_buttonSetup", 1, 170, C::Member, M::None, W::EveryMember),
    list("cbo_buttonSetup", 2, 170, C::Member, M::None, W::EveryMember),
    list("cbo_buttonSetup", 3, 170, C::Member, M::None, W::EveryMember),
    list("cbo_buttonSetup", 4, 170, C::Member, M::None, W::EveryMember),
    list("cbo_buttonSetup", 5, 170, C::Member, M::None, W::EveryMember),
    list("cbo_buttonSetup", 6, 170, C::Member, M::None, W::EveryMember),
    list("cbo_buttonSetup", 7, 170, C::Member, M::None, W::EveryMember),
    list("cbo_buttonSetup", 8, 170, C::Member, M::None, W::EveryMember),
    list("cbo_buttonSetup", 9, 170, C::Member, M::None, W::EveryMember),
    check("chk_instantprogramselect", 0, 172, W::Member0),
    check("chk_previewfollowprogram", 0, 246, W::Member0),
    // System (the IR box is hidden and has no handler of its own)
    check("chk_buzzerenable", 0, 203, W::Member0),
    {"chk_irenable", 0, K::CheckBox, 204, 0, true},
    // Settings
    option("opt_settings_toshow", 0, 0, G::SettingsShown, 0),
    option("opt_settings_toshow", 1, 0, G::SettingsShown, 1),
    // Engineering: writes data type 152 but carries none, so the binding leaves it alone.
    {"slide_oscadjust", 0, K::Slider, 152, 0, false, C::Zero, M::None, W::Member0, 0, G::None, 0,
     startUp(60, 63, 0)},
    // Tagged, written elsewhere (status polling, the strip itself)
    {"lbl_softwareversion", -1, K::Tagged, 210, 0, true},
    {"lbl_swdate", -1, K::Tagged, 168, 0, true},
    {"ButtonStrip", -1, K::Tagged, 9999, 0, true},
};

} // namespace

// Read-only span over static storage, valid for the whole run, in row order.
std::span<const ControlDef> controlCatalogue() {
    return kRows;
}

// Matches name and index together and returns the first match, or nullptr when none matches; a pad
// must be asked for with index -1.
const ControlDef* findControl(const char* name, int index) {
    for (const ControlDef& d : kRows)
        if (qstrcmp(d.name, name) == 0 && d.index == index)
            return &d;
    return nullptr;
}

// Matches by name alone and returns the first row in table order: controlDef("slide_zoom") gives
// the Application page's index-1 row, not the Output one. A name found in no row ends the program
// through qFatal.
const ControlDef& controlDef(const char* name) {
    for (const ControlDef& d : kRows)
        if (qstrcmp(d.name, name) == 0)
            return d;
    qFatal("control %s is not in the catalogue", name);
}

// Collects every Option row of the group; an unused group yields an empty vector.
std::vector<const ControlDef*> optionGroupRows(OptionGroup group) {
    std::vector<const ControlDef*> rows;
    for (const ControlDef& d : kRows)
        if (d.kind == ControlKind::Option && d.group == group)
            rows.push_back(&d);
    // The sort is stable, so rows of equal level keep their catalogue order. The pointers stay
    // valid because they point into static storage.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ControlDef* a, const ControlDef* b) { return a->level < b->level; });
    return rows;
}

// A negative index becomes 0, and opt_pipsize at index 2 gives "opt_pipsize(2)". Position k is the
// member for stored value k, which selectOption relies on.
QStringList optionGroupMembers(OptionGroup group) {
    QStringList out;
    for (const ControlDef* d : optionGroupRows(group))
        out << controlObjectName(d->name, std::max(d->index, 0));
    return out;
}

// Starts with four empty names and fills slot d.level from the index-0 flip rows; a level with no
// such row stays empty. Row 1 shares these base names, so the caller adds its own row index.
QStringList flipPictureNames() {
    QStringList out(4);
    for (const ControlDef& d : kRows)
        if (d.kind == ControlKind::FlipPicture && d.index == 0)
            out[d.level] = QString::fromLatin1(d.name);
    return out;
}

// Only a negative index gives the bare name; ("slide_zoom", 0) gives "slide_zoom(0)".
QString controlObjectName(const char* name, int index) {
    const QString n = QString::fromLatin1(name);
    return index < 0 ? n : n + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}
