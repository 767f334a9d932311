/*
 * Holds the constant rule tables for the page handlers and the small decisions built on them. The
 * tables cover sliders, input lists and arrow pads, and accessor functions hand them out as spans.
 * The handler units pair each rule with its entry in the control catalogue. padWrites turns one
 * Change of a pad into catalogue data-type writes. The remaining functions map an input type to
 * the frame shown and read the output type from a reply.
 */
#include "page_rules.h"

#include "parameter_protocol.h"

#include <array>

namespace pages {

namespace {

using F = SliderFollowUp;

// One entry per slider with its follow-up and whether a MouseUp handler is installed;
// slide_oscadjust is the only entry without one, slide_zoom is the only one that refreshes the
// buttons and slide_shrink the only one that redraws the preview.
constexpr std::array kSliders = {
    SliderRule{"slide_zoom", F::ButtonRefresh, true},
    SliderRule{"slide_shrink", F::PipUpdate, true},
    SliderRule{"slide_rgblevel", F::None, true},
    SliderRule{"slide_FadeRate", F::None, true},
    SliderRule{"slide_schphase", F::None, true},
    SliderRule{"slide_pixelphase", F::None, true},
    SliderRule{"slide_red", F::None, true},
    SliderRule{"slide_green", F::None, true},
    SliderRule{"slide_blue", F::None, true},
    SliderRule{"slide_brightness", F::None, true},
    SliderRule{"slide_contrast", F::None, true},
    SliderRule{"slide_saturation", F::None, true},
    SliderRule{"slide_hue", F::None, true},
    SliderRule{"slide_sharpness", F::None, true},
    SliderRule{"slide_lumadelay", F::None, true},
    SliderRule{"slide_audiovolume", F::None, true},
    SliderRule{"slide_audiobalance", F::None, true},
    SliderRule{"slide_audioheadphone", F::None, true},
    SliderRule{"slide_ymin", F::None, true},
    SliderRule{"slide_umin", F::None, true},
    SliderRule{"slide_vmin", F::None, true},
    SliderRule{"slide_ymax", F::None, true},
    SliderRule{"slide_umax", F::None, true},
    SliderRule{"slide_vmax", F::None, true},
    SliderRule{"slide_oscadjust", F::None, false},
};

// Module texts that a list's error step reports under; kCode is used only by the SDI2 list of the
// "Lock" page.
constexpr const char* kMain = "frm_main";
constexpr const char* kCode = "Tamberlin - frm_Main (Code)";

// cbo_control_SDIStandard carries null module and procedure, so its handler has no error step of
// its own.
constexpr std::array kLists = {
    ListRule{"cbo_inputtype", kMain, "cbo_inputtype_Click"},
    ListRule{"cbo_control_deinterlaceRGB", kMain, "cbo_control_deinterlaceRGB_click"},
    ListRule{"cbo_control_videostandard", kMain, "cbo_control_videostandard_Click"},
    ListRule{"cbo_control_deinterlace", kMain, "cbo_control_deinterlace_click"},
    ListRule{"cbo_control_SDIStandard", nullptr, nullptr},
    ListRule{"cbo_control_deinterlacesdi", kMain, "cbo_control_deinterlacesdi_click"},
    ListRule{"cbo_logoselect", kMain, "cbo_logoselect_Click"},
    ListRule{"cbo_set_aspectin", kMain, "cbo_set_aspectin_click"},
    ListRule{"cbo_audio_channel", kMain, "cbo_audio_channel_Click"},
    ListRule{"cbo_control_SDI2Standard", kCode, "cbo_control_SDI2Standard_Change"},
};

// Fields are name, writesX, writesY, pipUpdate: arr_pixel writes only X, arr_line only Y, and only
// arr_shiftmain redraws the preview.
constexpr std::array kPads = {
    PadRule{"arr_panmain", true, true, false}, PadRule{"arr_shiftmain", true, true, true},
    PadRule{"arr_tl", true, true, false},      PadRule{"arr_br", true, true, false},
    PadRule{"arr_pos", true, true, false},     PadRule{"arr_pan", true, true, false},
    PadRule{"arr_shift", true, true, false},   PadRule{"arr_pixel", true, false, false},
    PadRule{"arr_line", false, true, false},
};

} // namespace

std::span<const SliderRule> sliderRules() {
    return kSliders;
}

std::span<const ListRule> inputListRules() {
    return kLists;
}

bool memberWrites(const ControlDef& control, int changedIndex) {
    // A control whose catalogue writer is not EveryMember writes only from member 0, so mirrored
    // members raising the same handler do not repeat the write.
    return control.writer == Writer::EveryMember || changedIndex == 0;
}

std::span<const PadRule> padRules() {
    return kPads;
}

std::vector<Write> padWrites(const PadRule& rule, int32_t storedX, int32_t storedY, int32_t newX,
                             int32_t newY) {
    // X is written with the catalogue's dataType and Y with dataType2; for example stored (10, 3)
    // and new (10, 5) on a pad writing both axes gives the single write {dataType2, 5}.
    const ControlDef& pad = controlDef(rule.name);
    std::vector<Write> out;
    if (rule.writesX && newX != storedX)
        out.push_back({pad.dataType, newX});
    if (rule.writesY && newY != storedY)
        out.push_back({pad.dataType2, newY});
    return out;
}

std::optional<int32_t> outputTypeFromReadBack(const QByteArray& reply) {
    // The decoding and the checks on the reply all happen in usableAnswerValue; this only names
    // the use.
    return usableAnswerValue(reply);
}

InputFrame inputFrameFor(int type) {
    switch (type) {
    case 0:
        return InputFrame::Rgb;
    case 2:
        return InputFrame::Sdi;
    case 3:
        return InputFrame::Logo;
    // Type 1 and any value outside 0, 2 and 3, negatives included, show the CV/YC frame.
    default:
        return InputFrame::Ccir;
    }
}

} // namespace pages
