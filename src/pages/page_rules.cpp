#include "page_rules.h"

#include "parameter_protocol.h"

#include <array>

namespace pages {

namespace {

using C = Channel;
using F = SliderFollowUp;

constexpr std::array kSliders = {
    SliderRule{"slide_zoom", 134, C::Zero, F::ButtonRefresh, true},
    SliderRule{"slide_shrink", 135, C::Zero, F::PipUpdate, true},
    SliderRule{"slide_rgblevel", 132, C::Zero, F::None, true},
    SliderRule{"slide_FadeRate", 245, C::Zero, F::None, true},
    SliderRule{"slide_schphase", 133, C::Zero, F::None, true},
    SliderRule{"slide_pixelphase", 145, C::CurrentInput, F::None, true},
    SliderRule{"slide_red", 197, C::CurrentInput, F::None, true},
    SliderRule{"slide_green", 198, C::CurrentInput, F::None, true},
    SliderRule{"slide_blue", 199, C::CurrentInput, F::None, true},
    SliderRule{"slide_brightness", 187, C::CurrentInput, F::None, true},
    SliderRule{"slide_contrast", 188, C::CurrentInput, F::None, true},
    SliderRule{"slide_saturation", 185, C::CurrentInput, F::None, true},
    SliderRule{"slide_hue", 186, C::CurrentInput, F::None, true},
    SliderRule{"slide_sharpness", 128, C::CurrentInput, F::None, true},
    SliderRule{"slide_lumadelay", 189, C::CurrentInput, F::None, true},
    SliderRule{"slide_audiovolume", 207, C::CurrentInput, F::None, true},
    SliderRule{"slide_audiobalance", 209, C::CurrentInput, F::None, true},
    SliderRule{"slide_audioheadphone", 253, C::Zero, F::None, true},
    SliderRule{"slide_ymin", 175, C::Zero, F::None, true},
    SliderRule{"slide_umin", 176, C::Zero, F::None, true},
    SliderRule{"slide_vmin", 177, C::Zero, F::None, true},
    SliderRule{"slide_ymax", 178, C::Zero, F::None, true},
    SliderRule{"slide_umax", 179, C::Zero, F::None, true},
    SliderRule{"slide_vmax", 180, C::Zero, F::None, true},
    SliderRule{"slide_oscadjust", 152, C::Zero, F::None, false},
};

constexpr const char* kMain = "frm_main";
constexpr const char* kCode = "Tamberlin - frm_Main (Code)";
using R = Reach;
using W = Writer;

constexpr std::array kLists = {
    ListRule{"cbo_inputtype", 193, C::CurrentInput, 0, R::MembersWithEntries, W::Member0, kMain,
             "cbo_inputtype_Click"},
    ListRule{"cbo_control_deinterlaceRGB", 184, C::CurrentInput, 0, R::EveryMember, W::Member0,
             kMain, "cbo_control_deinterlaceRGB_click"},
    ListRule{"cbo_control_videostandard", 138, C::CurrentInput, 0, R::MembersWithEntries,
             W::Member0, kMain, "cbo_control_videostandard_Click"},
    ListRule{"cbo_control_deinterlace", 184, C::CurrentInput, 0, R::EveryMember, W::Member0, kMain,
             "cbo_control_deinterlace_click"},
    ListRule{"cbo_control_SDIStandard", 240, C::CurrentInput, 0, R::EveryMember, W::EveryMember,
             nullptr, nullptr},
    ListRule{"cbo_control_deinterlacesdi", 184, C::CurrentInput, 0, R::EveryMember, W::Member0,
             kMain, "cbo_control_deinterlacesdi_click"},
    ListRule{"cbo_logoselect", 220, C::Zero, 1, R::MembersWithEntries, W::Member0, kMain,
             "cbo_logoselect_Click"},
    ListRule{"cbo_set_aspectin", 225, C::CurrentInput, 0, R::MembersWithEntries, W::Member0, kMain,
             "cbo_set_aspectin_click"},
    ListRule{"cbo_audio_channel", 208, C::CurrentInput, 0, R::MembersWithEntries, W::Member0, kMain,
             "cbo_audio_channel_Click"},
    ListRule{"cbo_control_SDI2Standard", 251, C::CurrentInput, 0, R::EveryMember, W::EveryMember,
             kCode, "cbo_control_SDI2Standard_Change"},
};

constexpr std::array kPads = {
    PadRule{"arr_panmain", 159, 160, true, true, C::Zero, false},
    PadRule{"arr_shiftmain", 218, 219, true, true, C::Zero, true},
    PadRule{"arr_tl", 182, 183, true, true, C::CurrentInput, false},
    PadRule{"arr_br", 222, 223, true, true, C::CurrentInput, false},
    PadRule{"arr_pos", 173, 174, true, true, C::Zero, false},
    PadRule{"arr_pan", 159, 160, true, true, C::Zero, false},
    PadRule{"arr_shift", 218, 219, true, true, C::Zero, false},
    PadRule{"arr_pixel", 157, 157, true, false, C::Zero, false},
    PadRule{"arr_line", 158, 158, false, true, C::Zero, false},
};

} // namespace

std::span<const SliderRule> sliderRules() {
    return kSliders;
}

std::span<const ListRule> inputListRules() {
    return kLists;
}

bool listWrites(const ListRule& rule, int changedIndex) {
    return rule.writer == Writer::EveryMember || changedIndex == 0;
}

std::span<const PadRule> padRules() {
    return kPads;
}

std::vector<Write> padWrites(const PadRule& rule, int32_t storedX, int32_t storedY, int32_t newX,
                             int32_t newY) {
    std::vector<Write> out;
    if (rule.writesX && newX != storedX)
        out.push_back({rule.dataTypeX, newX});
    if (rule.writesY && newY != storedY)
        out.push_back({rule.dataTypeY, newY});
    return out;
}

std::optional<int32_t> outputTypeFromReadBack(const QByteArray& reply) {
    if (reply.size() < 16 || !User_CheckChecksum(reply))
        return std::nullopt;
    return answerValue(reply.left(16));
}

InputFrame inputFrameFor(int type) {
    switch (type) {
    case 0:
        return InputFrame::Rgb;
    case 2:
        return InputFrame::Sdi;
    case 3:
        return InputFrame::Logo;
    default:
        return InputFrame::Ccir;
    }
}

} // namespace pages
