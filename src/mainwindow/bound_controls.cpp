/*
 * Lists the main window's controls that stand for a scaler parameter, as a fixed table of rows in
 * visiting order, and builds the object names those controls are found by. The table is a
 * compile-time array handed out as a read-only span, so callers walk the rows in place and cannot
 * change them. Each row's name and index go through controlObjectName to give the widget's object
 * name. An arrow pad's row has index -1, so it names its control by the bare array name.
 */
#include "bound_controls.h"

#include <array>

namespace {

using K = BoundKind;

// The element type and count are deduced from the initializers, so adding or removing a row needs
// no other change here. Several controls share one data type and so show the same parameter.
// slide_zoom(1) on the Application page and slide_zoom(0) on the Output page both carry 134. The
// three deinterlace lists all carry 184. The arrow pads arr_pixel and arr_line give the same data
// type for X and for Y.
constexpr std::array kTable = {
    // Application
    BoundControlDef{"cbo_set_preview", 0, K::List, 165, 0},
    BoundControlDef{"actl_filemode", -1, K::StatusLabel, 227, 0},
    BoundControlDef{"chk_freeze", 1, K::CheckBox, 156, 0},
    BoundControlDef{"pic_flipoff", 1, K::FlipPicture, 149, 0},
    BoundControlDef{"slide_zoom", 1, K::Slider, 134, 0},
    BoundControlDef{"arr_panmain", -1, K::ArrowPad, 159, 160},
    BoundControlDef{"slide_shrink", 0, K::Slider, 135, 0},
    BoundControlDef{"arr_shiftmain", -1, K::ArrowPad, 218, 219},
    // Input
    BoundControlDef{"cbo_set_program", 0, K::List, 130, 0},
    BoundControlDef{"cbo_inputtype", 0, K::List, 193, 0},
    BoundControlDef{"cbo_control_deinterlaceRGB", 0, K::List, 184, 0},
    BoundControlDef{"slide_pixelphase", 0, K::Slider, 145, 0},
    BoundControlDef{"slide_red", 0, K::Slider, 197, 0},
    BoundControlDef{"slide_green", 0, K::Slider, 198, 0},
    BoundControlDef{"slide_blue", 0, K::Slider, 199, 0},
    BoundControlDef{"opt_autosenselow", 0, K::OptionGroup, 255, 0},
    BoundControlDef{"cbo_control_deinterlacesdi", 0, K::List, 184, 0},
    BoundControlDef{"cbo_control_SDIStandard", 0, K::List, 240, 0},
    BoundControlDef{"cbo_logoselect", 0, K::List, 220, 0},
    BoundControlDef{"cbo_control_videostandard", 0, K::List, 138, 0},
    BoundControlDef{"cbo_control_deinterlace", 0, K::List, 184, 0},
    BoundControlDef{"slide_brightness", 0, K::Slider, 187, 0},
    BoundControlDef{"slide_contrast", 0, K::Slider, 188, 0},
    BoundControlDef{"slide_saturation", 0, K::Slider, 185, 0},
    BoundControlDef{"slide_hue", 0, K::Slider, 186, 0},
    BoundControlDef{"slide_sharpness", 0, K::Slider, 128, 0},
    BoundControlDef{"slide_lumadelay", 0, K::Slider, 189, 0},
    BoundControlDef{"arr_tl", -1, K::ArrowPad, 182, 183},
    BoundControlDef{"arr_br", -1, K::ArrowPad, 222, 223},
    BoundControlDef{"cbo_set_aspectin", 0, K::List, 225, 0},
    BoundControlDef{"cbo_audio_channel", 0, K::List, 208, 0},
    BoundControlDef{"slide_audiovolume", 0, K::Slider, 207, 0},
    BoundControlDef{"slide_audiobalance", 0, K::Slider, 209, 0},
    BoundControlDef{"slide_audioheadphone", 0, K::Slider, 253, 0},
    // Output
    BoundControlDef{"cbo_set_opimage", 0, K::List, 131, 0},
    BoundControlDef{"arr_pos", -1, K::ArrowPad, 173, 174},
    BoundControlDef{"slide_zoom", 0, K::Slider, 134, 0},
    BoundControlDef{"arr_pan", -1, K::ArrowPad, 159, 160},
    BoundControlDef{"slide_shrink", 1, K::Slider, 135, 0},
    BoundControlDef{"arr_shift", -1, K::ArrowPad, 218, 219},
    BoundControlDef{"cbo_set_optype", 0, K::List, 226, 0},
    BoundControlDef{"cbo_set_aspectout", 0, K::List, 224, 0},
    BoundControlDef{"slide_schphase", 0, K::Slider, 133, 0},
    BoundControlDef{"opt_ccroff", 0, K::OptionGroup, 154, 0},
    BoundControlDef{"opt_froff", 0, K::OptionGroup, 146, 0},
    BoundControlDef{"slide_FadeRate", 0, K::Slider, 245, 0},
    BoundControlDef{"slide_rgblevel", 0, K::Slider, 132, 0},
    BoundControlDef{"opt_smoothoff", 0, K::OptionGroup, 161, 0},
    BoundControlDef{"opt_deglitchoff", 0, K::OptionGroup, 163, 0},
    BoundControlDef{"pic_flipoff", 0, K::FlipPicture, 149, 0},
    BoundControlDef{"chk_freeze", 0, K::CheckBox, 156, 0},
    // Lock
    BoundControlDef{"cbo_set_lock", 0, K::List, 164, 0},
    BoundControlDef{"com_control_set_method", 0, K::List, 147, 0},
    BoundControlDef{"cbo_control_SDI2Standard", 0, K::List, 251, 0},
    BoundControlDef{"chk_DIGIRGB", 0, K::CheckBox, 247, 0},
    BoundControlDef{"arr_pixel", -1, K::ArrowPad, 157, 157},
    BoundControlDef{"arr_line", -1, K::ArrowPad, 158, 158},
    BoundControlDef{"slide_ymin", 0, K::Slider, 175, 0},
    BoundControlDef{"slide_umin", 0, K::Slider, 176, 0},
    BoundControlDef{"slide_vmin", 0, K::Slider, 177, 0},
    BoundControlDef{"slide_ymax", 0, K::Slider, 178, 0},
    BoundControlDef{"slide_umax", 0, K::Slider, 179, 0},
    BoundControlDef{"slide_vmax", 0, K::Slider, 180, 0},
    // Buttons
    BoundControlDef{"cbo_buttonSetup", 0, K::List, 170, 0},
    BoundControlDef{"cbo_buttonSetup", 1, K::List, 170, 0},
    BoundControlDef{"cbo_buttonSetup", 2, K::List, 170, 0},
    BoundControlDef{"cbo_buttonSetup", 3, K::List, 170, 0},
    BoundControlDef{"cbo_buttonSetup", 4, K::List, 170, 0},
    BoundControlDef{"cbo_buttonSetup", 5, K::List, 170, 0},
    BoundControlDef{"cbo_buttonSetup", 6, K::List, 170, 0},
    BoundControlDef{"cbo_buttonSetup", 7, K::List, 170, 0},
    BoundControlDef{"cbo_buttonSetup", 8, K::List, 170, 0},
    BoundControlDef{"cbo_buttonSetup", 9, K::List, 170, 0},
    BoundControlDef{"chk_instantprogramselect", 0, K::CheckBox, 172, 0},
    BoundControlDef{"chk_previewfollowprogram", 0, K::CheckBox, 246, 0},
    // System
    BoundControlDef{"chk_buzzerenable", 0, K::CheckBox, 203, 0},
    BoundControlDef{"chk_irenable", 0, K::CheckBox, 204, 0},
    // Tagged, written elsewhere (status polling, the strip itself)
    BoundControlDef{"lbl_softwareversion", -1, K::NoRule, 210, 0},
    BoundControlDef{"lbl_swdate", -1, K::NoRule, 168, 0},
    BoundControlDef{"ButtonStrip", -1, K::NoRule, 9999, 0},
};

} // namespace

// The span points at static storage, so it stays valid for the whole run and keeps the table's row
// order.
std::span<const BoundControlDef> boundControlTable() {
    return kTable;
}

// Index 0 still counts as an array member: ("chk_irenable", 0) gives "chk_irenable(0)". Only a
// negative index gives the bare name, as ("arr_tl", -1) gives "arr_tl".
QString controlObjectName(const char* name, int index) {
    // Row names are plain ASCII literals, so the Latin-1 conversion keeps them exactly as written.
    const QString n = QString::fromLatin1(name);
    // For ("slide_zoom", 1) this appends "(", "1" and ")" to give "slide_zoom(1)".
    return index < 0 ? n : n + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}
