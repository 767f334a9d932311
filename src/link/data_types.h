#pragma once
// The data-type table's flags, display names and channel ranges.

#include "records.h"

#include <QString>

struct AppContext;

// Sets the flag fields of every record of ctx.state.DataTypeTable from the built-in lists. Values
// and the reserved words are left alone. A failure is reported as "mod_scaler_datatypes" /
// "DataTypes_SetupArray"; when the operator stops, the remaining records stay as they were.
void DataTypes_SetupArray(AppContext& ctx);

// The display name of a data type (128..248, trimmed); an empty text for 249..256 and anything
// outside the table.
QString dataTypeName(int dataType);

// Who asks for the channels of a per-input data type.
enum class ChannelUse {
    BulkRead,        // User_ReadSettings
    BulkProgram,     // scaler_program (honours ShowSDI)
    SettingsListing, // the settings listing: every channel the bulk read fills
};

struct ChannelRange {
    int first = 0;
    int last = 0;
    bool operator==(const ChannelRange&) const = default;
};

// The channels of a PerInput data type for `use`. The range flags are tested in the order
// RgbInputs, VideoInputs, SdiInput; the first one set wins.
ChannelRange perInputChannels(const DataTypeRecord& record, ChannelUse use, bool showSdi = false);
