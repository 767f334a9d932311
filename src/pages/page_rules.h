#pragma once
// The rules of the page handlers that need no window: what a slider does after its write, what an
// arrow pad sends, which input frame a kind of input shows. The data type, channel, mirror step,
// writing member and offset of each control are in the main window's catalogue of controls. The
// handler units apply them to the widgets.

#include "control_catalogue.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pages {

// Whether the handler raised by member `changedIndex` of the control writes.
bool memberWrites(const ControlDef& control, int changedIndex);

enum class SliderFollowUp { None, ButtonRefresh, PipUpdate };

// What a slider's handler does besides writing its catalogue data type.
struct SliderRule {
    const char* name;        // control array name
    SliderFollowUp followUp; // after the write of "Adjusted"
    bool mouseUp;            // has a "MouseUp" handler
};
// Every slider that writes a scaler setting.
std::span<const SliderRule> sliderRules();

// The error step of a list's handler.
struct ListRule {
    const char* name;
    const char* module; // error step texts; module null: no error step of its own
    const char* procedure;
};
// The lists of the "Input" page and the SDI2 list of the "Lock" page.
std::span<const ListRule> inputListRules();

// Which axes of an arrow pad write, and whether it redraws the picture-in-picture preview.
struct PadRule {
    const char* name;
    bool writesX;
    bool writesY;
    bool pipUpdate; // redraws the picture-in-picture preview after every Change
};
std::span<const PadRule> padRules();

struct Write {
    int dataType;
    int32_t value;
    bool operator==(const Write&) const = default;
};
// The writes of one Change of a pad (its data types from the catalogue): each axis the pad writes
// whose new value differs from the stored one, X first.
std::vector<Write> padWrites(const PadRule& rule, int32_t storedX, int32_t storedY, int32_t newX,
                             int32_t newY);

// The input frames of the "Input" page.
enum class InputFrame { Rgb, Ccir, Sdi, Logo };
// The frame a ProgramSource "Type" shows: 0 RGB, 2 SDI, 3 logo / test card, anything else CV/YC.
InputFrame inputFrameFor(int type);
// The crop frame is disabled for a logo / test card input only.
inline bool cropEnabledFor(int type) {
    return type != 3;
}

// The output type a read-back of data type 226 holds: the value digits of a usable 16-character
// answer; nullopt (the stored value stays) for a refusal, a bad checksum or a shorter answer.
std::optional<int32_t> outputTypeFromReadBack(const QByteArray& reply);

// The CV/YC output options apply from output type 4 on; below it the RGB level.
inline bool cvycOutput(int32_t outputType) {
    return outputType >= 4;
}

} // namespace pages
