#pragma once
// The rules of the page handlers that need no window: which data type and channel each control
// writes, which member of a control array writes, what an arrow pad sends, which input frame a
// kind of input shows. The handler units apply them to the widgets.

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pages {

// The channel a control writes on.
enum class Channel {
    Zero,         // a global setting
    CurrentInput, // a per-input setting: the current input's channel, read at each write
};

// Which member of a control array writes after the mirror step.
enum class Writer {
    Member0,     // only member 0 writes (through the event the mirror step raises in it)
    EveryMember, // whichever member raised the event writes
};

// How far a list's mirror step reaches.
enum class Reach {
    EveryMember,
    MembersWithEntries, // members whose list is empty are passed over
};

enum class SliderFollowUp { None, ButtonRefresh, PipUpdate };

struct SliderRule {
    const char* name; // control array name
    int dataType;
    Channel channel;
    SliderFollowUp followUp; // after the write of "Adjusted"
    bool mouseUp;            // has a "MouseUp" handler
};
// Every slider that writes a scaler setting.
std::span<const SliderRule> sliderRules();

struct ListRule {
    const char* name;
    int dataType;
    Channel channel;
    int offset; // added to the selection position to give the value written
    Reach reach;
    Writer writer;
    const char* module; // error step texts; module null: no error step of its own
    const char* procedure;
};
// The lists of the "Input" page and the SDI2 list of the "Lock" page.
std::span<const ListRule> inputListRules();
// Whether the handler raised by member `changedIndex` writes.
bool listWrites(const ListRule& rule, int changedIndex);

struct PadRule {
    const char* name;
    int dataTypeX;
    int dataTypeY;
    bool writesX;
    bool writesY;
    Channel channel;
    bool pipUpdate; // redraws the picture-in-picture preview after every Change
};
std::span<const PadRule> padRules();

struct Write {
    int dataType;
    int32_t value;
    bool operator==(const Write&) const = default;
};
// The writes of one Change of a pad: each axis the pad writes whose new value differs from the
// stored one, X first.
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
