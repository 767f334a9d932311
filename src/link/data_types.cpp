/*
 * Fills the flags of every DataTypeRecord in ctx.state.DataTypeTable from fixed lists of data-type
 * spans. It also gives each data type from 128 to 248 a display name and works out which channels
 * a per-input data type covers for a given use. Records are indexed by data type minus DT_FIRST.
 * perInputChannels turns the RgbInputs, VideoInputs and SdiInput flags set by DataTypes_SetupArray
 * into a channel span, so the table must be set up before those spans mean anything.
 */
#include "data_types.h"

#include "app_context.h"

#include <array>
#include <initializer_list>
#include <string_view>

namespace {

// A closed span of data types: both ends belong to it.
struct Span {
    int from;
    int to;
};
using List = std::initializer_list<Span>;

// A linear scan that is true if dt lies in any span; for example, 184 lies in {182, 189} of
// kPerInput. An empty list gives false.
bool listed(int dt, List list) {
    for (const Span& s : list)
        if (dt >= s.from && dt <= s.to)
            return true;
    return false;
}

// Converts to the VB_TRUE and VB_FALSE values the records store.
int16_t flag(bool set) {
    return set ? VB_TRUE : VB_FALSE;
}

// Data types whose parameter has one value per channel.
constexpr List kPerInput = {{128, 128}, {138, 138}, {145, 145}, {170, 170}, {182, 189}, {193, 193},
                            {197, 199}, {207, 209}, {222, 223}, {225, 225}, {240, 240}, {254, 254}};
// Every span of the three input-range lists lies inside kPerInput, and the three lists are
// disjoint, so the order of checks in DataTypes_SetupArray never has to choose between them.
constexpr List kRgbRange = {{145, 145}, {193, 193}, {197, 199}, {254, 254}};
constexpr List kVideoRange = {{128, 128}, {138, 138}, {185, 189}};
constexpr List kSdiRange = {{240, 240}};
constexpr List kGroup = {{133, 134}, {137, 137}, {139, 144}, {150, 151},
                         {153, 153}, {155, 155}, {205, 206}};
constexpr List kSigned24 = {{128, 128}, {133, 133}, {157, 158}, {173, 174}, {182, 183}, {186, 186},
                            {189, 189}, {207, 207}, {209, 209}, {222, 223}, {253, 253}};
// A data type can sit in several of these lists at once, such as 136 in read-only, not-recordable
// and not-bulk; each list becomes its own flag.
constexpr List kReadOnly = {{136, 137}, {141, 141}, {143, 143}, {153, 153}, {155, 155},
                            {162, 162}, {171, 171}, {192, 192}, {194, 196}, {205, 206},
                            {210, 217}, {221, 221}, {227, 227}, {248, 250}};
constexpr List kNotRecordable = {{136, 137}, {153, 153}, {155, 155}, {169, 170},
                                 {181, 181}, {200, 200}, {255, 255}};
constexpr List kNotBulk = {{129, 129}, {139, 144}, {148, 148}, {150, 151}, {162, 162}, {166, 169},
                           {181, 181}, {190, 191}, {200, 202}, {228, 239}, {241, 244}, {256, 256}};

// kNames[i] names data type kFirstNamed + i, and the static_assert below ties the array's length
// to the last named type, 248. Names repeat ("Resolution" at 129 and 131), so a name does not
// identify one data type.
constexpr int kFirstNamed = 128;
constexpr std::array<std::string_view, 121> kNames = {
    "Sharpness",           // 128
    "Resolution",          // 129
    "Main Input",          // 130
    "Resolution",          // 131
    "Dac level",           // 132
    "CCIR sch phase",      // 133
    "Zoom",                // 134
    "Shrink",              // 135
    "HFREQ",               // 136
    "LINES",               // 137
    "Video Standard",      // 138
    "HPos",                // 139
    "VPos",                // 140
    "H Total",             // 141
    "V Total",             // 142
    "H Sync",              // 143
    "V Sync",              // 144
    "Phase",               // 145
    "Flicker Reduction",   // 146
    "Genlock",             // 147
    "HV POL",              // 148
    "Flip",                // 149
    "H Width",             // 150
    "V Height",            // 151
    "Osc Adjust",          // 152
    "Mem Width",           // 153
    "CCRS",                // 154
    "Mem Height",          // 155
    "Freeze",              // 156
    "Genlock Pixels",      // 157
    "Genlock Lines",       // 158
    "H PAN",               // 159
    "V PAN",               // 160
    "Antialias",           // 161
    "HV POL",              // 162
    "out deglitch",        // 163
    "Genlock input",       // 164
    "Preview Input",       // 165
    "Debug",               // 166
    "Debug",               // 167
    "Debug",               // 168
    "Button Number",       // 169
    "Button Option",       // 170
    "Debug",               // 171
    "Input Select",        // 172
    "H Shift",             // 173
    "V Shift",             // 174
    "Key Y Min",           // 175
    "Key U Min",           // 176
    "Key V Min",           // 177
    "Key Y Max",           // 178
    "Key U Max",           // 179
    "Key V Max",           // 180
    "Fault Code",          // 181
    "H Shift",             // 182
    "V Shift",             // 183
    "Interlace",           // 184
    "Saturation",          // 185
    "Hue",                 // 186
    "Brightness",          // 187
    "Contrast",            // 188
    "Luma Delay",          // 189
    "H Freq Coarse",       // 190
    "H Freq Fine",         // 191
    "Adj Pixel Frequency", // 192
    "RGB Type",            // 193
    "Pix FREQ2",           // 194
    "Vert Freq",           // 195
    "Brightness",          // 196 (the program reads the scaler type code here)
    "R Contrast",          // 197
    "G Contrast",          // 198
    "B Contrast",          // 199
    "Save",                // 200
    "Baud",                // 201
    "Address",             // 202
    "Buzzer",              // 203
    "IR Enable",           // 204
    "Board Temp",          // 205
    "Fan Speed",           // 206
    "Audio Volume",        // 207
    "Audio Conn",          // 208
    "Audio Balance",       // 209
    "Version",             // 210
    "Year",                // 211
    "Month",               // 212
    "Day",                 // 213
    "Power Cycles",        // 214
    "Power Hours",         // 215
    "Resolution Count",    // 216
    "Testcard Count",      // 217
    "H Center",            // 218
    "V Center",            // 219
    "Testcard",            // 220
    "Firmware Updates",    // 221
    "HSize",               // 222
    "VSize",               // 223
    "Out Aspect ratio",    // 224
    "In Aspect ratio",     // 225
    "Adj Type Out",        // 226
    "Filmmode detect",     // 227
    "IP Select",           // 228
    "IP address3",         // 229
    "Ip address 2",        // 230
    "IP address 1",        // 231
    "IP address 0",        // 232
    "IP Subnet",           // 233
    "IP GateWay 3",        // 234
    "IP GateWay 2",        // 235
    "IP GateWay 1",        // 236
    "IP Gateway 0",        // 237
    "IP Update",           // 238
    "IP Port",             // 239
    "SDI Video Standard",  // 240
    "Reserved",            // 241
    "Reserved",            // 242
    "Reserved",            // 243
    "Reserved",            // 244
    "Fade Time",           // 245
    "Preview Lock",        // 246
    "RGB Lock",            // 247
    "Reserved",            // 248
};
static_assert(kNames.size() == 248 - kFirstNamed + 1);

} // namespace

// Each record is set inside its own step, so an error in one record can be reported and the loop
// can go on with the next.
void DataTypes_SetupArray(AppContext& ctx) {
    StepRunner step(ctx.errors, QStringLiteral("mod_scaler_datatypes"),
                    QStringLiteral("DataTypes_SetupArray"));
    auto& table = ctx.state.DataTypeTable;
    // Covers as many data types as the table has records, starting at DT_FIRST.
    for (int dt = DT_FIRST; dt < DT_FIRST + static_cast<int>(table.size()); ++dt) {
        const bool goOn = step([&] {
            DataTypeRecord& r = table.at(static_cast<size_t>(dt - DT_FIRST));
            // Signed8 is cleared for every data type; no list sets it.
            r.Signed8 = VB_FALSE;
            r.PerInput = flag(listed(dt, kPerInput));
            // RGB is checked first, then video, then SDI.
            if (listed(dt, kRgbRange)) {
                r.RgbInputs = VB_TRUE;
            } else if (listed(dt, kVideoRange)) {
                r.VideoInputs = VB_TRUE;
            } else if (listed(dt, kSdiRange)) {
                r.SdiInput = VB_TRUE;
            } else {
                r.RgbInputs = VB_FALSE;
                r.VideoInputs = VB_FALSE;
                r.SdiInput = VB_FALSE;
                r.SpareRange = VB_FALSE;
            }
            r.GroupFlag = flag(listed(dt, kGroup));
            r.Signed24 = flag(listed(dt, kSigned24));
            r.ReadOnly = flag(listed(dt, kReadOnly));
            // Recordable is the inverse of its list: only data types in kNotRecordable get false.
            r.Recordable = flag(!listed(dt, kNotRecordable));
            r.NotBulk = flag(listed(dt, kNotBulk));
        });
        if (!goOn)
            return; // the operator stopped: later records stay as they were
    }
}

// Returns empty text for data types outside 128..248, for example 249 or DT_LAST.
QString dataTypeName(int dataType) {
    const int i = dataType - kFirstNamed;
    if (i < 0 || i >= static_cast<int>(kNames.size()))
        return {};
    const std::string_view n = kNames[static_cast<size_t>(i)];
    // The names are plain ASCII, so the Latin-1 conversion keeps them as written.
    return QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
}

// BulkRead and SettingsListing share one set of spans. BulkProgram ends video and general types at
// 9, or at 10 when showSdi is set, and has no SDI case, so an SDI data type there takes the
// general span. A video type with showSdi false gives {3, 10} for reading and {3, 9} for
// programming.
ChannelRange perInputChannels(const DataTypeRecord& r, ChannelUse use, bool showSdi) {
    const int lastProgrammed = showSdi ? 10 : 9;
    switch (use) {
    case ChannelUse::BulkRead:
    case ChannelUse::SettingsListing:
        if (r.RgbInputs)
            return {0, 2};
        if (r.VideoInputs)
            return {3, 10};
        if (r.SdiInput)
            return {9, 9};
        // A type in none of the three input ranges spans channels 0 to 10.
        return {0, 10};
    case ChannelUse::BulkProgram:
        if (r.RgbInputs)
            return {0, 2};
        if (r.VideoInputs)
            return {3, lastProgrammed};
        return {0, lastProgrammed};
    }
    // Reached only for a use outside the enumerators.
    return {0, 10};
}
