#pragma once
// The records shared by every part of the program. The byte forms below (a data type's 76 bytes,
// a button's 78 bytes and the button strip's record text made of them) have explicit
// little-endian serialisers: never copy these structs as memory. The setup file is not written
// in these forms: it has element layouts of its own (src/setups/setup_file.*), and takes from here
// only the button's field order (ButtonDef::forEachField).

#include "data_type_ids.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

constexpr int DataTypeCount = DT_LAST - DT_FIRST + 1; // 129 records, index = data type - 128
constexpr int ChannelCount = 11;                      // RGB1..3, CV1..3, SV1..3, SDI, LOGO

// 16-bit Booleans as stored: -1 set, 0 clear.
constexpr int16_t VB_TRUE = -1;
constexpr int16_t VB_FALSE = 0;

// One data type: flags and the value per channel. 76 bytes in its stored memory form; the setup
// file has a layout of its own (src/setups/setup_file.h).
struct DataTypeRecord {
    int16_t PerInput = 0;
    int16_t Signed8 = 0;
    int16_t Signed24 = 0;
    int16_t ReadOnly = 0;
    int16_t RgbInputs = 0;
    int16_t VideoInputs = 0;
    int16_t SdiInput = 0;
    int16_t SpareRange = 0;
    int16_t GroupFlag = 0;
    int16_t Reserved9 = 0;
    std::array<int32_t, ChannelCount> Value{};
    int16_t Reserved32 = 0;
    int16_t Reserved33 = 0;
    int16_t Recordable = 0;
    int16_t Reserved35 = 0;
    int16_t NotBulk = 0;
    int16_t Reserved37 = 0;
    // A text no logic sets: it keeps what the last loaded setup file held (one byte per
    // character), normally empty. Not part of the 76-byte form below.
    QByteArray SpareText;

    static constexpr int ByteSize = 76;
    QByteArray toBytes() const;
    // Reads a record from exactly ByteSize bytes (returns false when `bytes` is shorter).
    static bool fromBytes(const QByteArray& bytes, DataTypeRecord& out);
    bool operator==(const DataTypeRecord&) const = default;
};
using DataTypeTableArray = std::array<DataTypeRecord, DataTypeCount>;

// One programmable front-panel button. 78 bytes; handed to the button strip as a 120-unit text.
// The setup file stores the same fields in the same order, its texts one byte per character.
struct ButtonDef {
    int16_t command = 0;
    int16_t MessageType = 0;
    int16_t Value = 0;
    int16_t Repeatable = 0;
    int16_t RepeatInterval = 0;
    std::array<char16_t, 20> Caption{}; // UTF-16 code units, space-padded when assigned
    int16_t Mode = 0;
    int16_t FunctionIndex = 0;
    std::array<char16_t, 10> Alias{};
    int16_t max = 0;
    int16_t min = 0;

    static constexpr int ByteSize = 78;
    static constexpr int TextUnits = 120;
    // Calls `f` with each field in its stored order, the one order of every byte form of a button
    // (the 78 bytes here, the setup file's element): an int16_t, or a text (an array of char16_t).
    // `Button` is ButtonDef or const ButtonDef.
    template <class Button, class F> static void forEachField(Button& b, F&& f) {
        f(b.command);
        f(b.MessageType);
        f(b.Value);
        f(b.Repeatable);
        f(b.RepeatInterval);
        f(b.Caption);
        f(b.Mode);
        f(b.FunctionIndex);
        f(b.Alias);
        f(b.max);
        f(b.min);
    }
    QByteArray toBytes() const;
    static bool fromBytes(const QByteArray& bytes, ButtonDef& out);
    // The 120-unit text form: unit k holds bytes 2k (low half) and 2k+1; units 39..119 are zero.
    QString toText() const;
    // Reads the text form; units beyond 38 are ignored. False when the text is shorter than 39.
    static bool fromText(const QString& text, ButtonDef& out);

    // Fixed-length assignment: left-justified, padded with spaces, cut to the field's length.
    void setCaption(const QString& s);
    void setAlias(const QString& s);
    // The text with trailing spaces and NULs removed.
    QString captionText() const;
    QString aliasText() const;
    bool operator==(const ButtonDef&) const = default;
};
using ButtonDefsArray = std::array<ButtonDef, 11>; // 0..9 the buttons, 10 unused

// One output resolution (timing).
struct ResolutionRecord {
    int32_t reserved = 0;
    int32_t INumber = 0;
    QString Name;
    QString Flags; // letters R, Y, C, I, U
    int16_t HWidth = 0;
    int16_t VHeight = 0;
    double HFreq = 0; // Hz
    int16_t VFreq = 0;
    int16_t HTotal = 0; // 0 marks an entry not written to the database
    int16_t VTotal = 0;
    int16_t HSync = 0;
    int16_t VSync = 0;
    int16_t HPos = 0;
    int16_t VPos = 0;
    QString Sync;     // "PP", "NP", "PN", "NN": horizontal first
    int16_t Mode = 0; // 5 when Flags holds "C" (set when sent to the scaler)
    bool operator==(const ResolutionRecord&) const = default;
};
// Entries 1..n are the resolutions; entry 0 exists and holds none.
using ResolutionArrayType = std::vector<ResolutionRecord>;

// One scaler preset.
struct PresetRecord {
    int16_t Count = 0;
    std::array<int16_t, 101> DataType{};
    std::array<int32_t, 101> Value{};
    bool operator==(const PresetRecord&) const = default;
};
using PresetArrayType = std::array<PresetRecord, 5>;

// One macro step. Cmd 255 marks a PAUSE (DataType 1), DELAY (2) or RATE (3) step.
struct MacroRecord {
    int32_t Cmd = 0;
    int16_t Channel = 0;
    int32_t Value = 0;
    int32_t DataType = 0;
    bool operator==(const MacroRecord&) const = default;
};

enum MacroStates : int32_t {
    MacroIdle = 0,
    MacroRecording = 1,
    MacroPlaying = 2,
    MacroStopRequested = 3,
    MacroPaused = 4,
};

// The settings of one link.
struct LinkSettings {
    int16_t CommsActiveChannel = 0;
    int32_t CommsType = 1; // 1 serial, 0 Ethernet
    QString CommsSerParam = QStringLiteral("57600,n,8,1");
    QString CommsSerPort = QStringLiteral("COM1:");
    QString CommsEthPort = QStringLiteral("10001");
    QString CommsEthAddress = QStringLiteral("192.168.1.1");
    QString CommsEthMask = QStringLiteral("255.255.255.000");
    QString CommsName;
    bool operator==(const LinkSettings&) const = default;
};

// One configured (or unconfigured) scaler unit.
struct MultiUnitRecord {
    LinkSettings Link;
    PresetArrayType PresetsCopy{};
    ButtonDefsArray ButtonsCopy{};
    DataTypeTableArray DataTypesCopy{};
    int16_t Enabled = VB_FALSE;
    int16_t DataValid = VB_FALSE;
};

// Items of a whole transfer.
enum ItemMaskBits : int {
    ItemSettings = 1,
    ItemPresets = 2,
    ItemResolution = 4,
    ItemTestcards = 8,
};

// Scaler test card k (0..14) as 32-byte segments, as read back or loaded from a setup file.
using TestcardSegments = QList<QByteArray>;
constexpr int TestcardCount = 15;
