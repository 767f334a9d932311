#pragma once
// The values behind the detailed timing tab of the resolution editor. A numeric field of 0 means
// "missing"; the completion rules test for exactly 0 (missing) and for > 0 (known).

#include <QString>
#include <array>
#include <cstdint>

struct DetailedTiming {
    double PixelClock = 0; // MHz
    double ScanRate = 0;   // kHz
    double HActivePixels = 0;
    double HActiveMicros = 0;
    double HFrontPixels = 0;
    double HFrontMicros = 0;
    double HSyncPixels = 0;
    double HSyncMicros = 0;
    double HBackPixels = 0;
    double HBackMicros = 0;
    double HTotalPixels = 0;
    double HTotalMicros = 0;
    int16_t HSyncNegative = 0; // -1 negative horizontal sync
    double Refresh = 0;        // Hz
    double VActiveLines = 0;
    double VActiveMillis = 0;
    double VFrontLines = 0;
    double VFrontMillis = 0;
    double VSyncLines = 0;
    double VSyncMillis = 0;
    double VBackLines = 0;
    double VBackMillis = 0;
    double VTotalLines = 0;
    double VTotalMillis = 0;
    int16_t VSyncNegative = 0; // -1 negative vertical sync
    QString Name;
    bool operator==(const DetailedTiming&) const = default;
};

// The 23 numeric boxes of the detailed tab, in display order.
enum class DetailedBox : int {
    txt_pixel,
    txt_hscanrate,
    txt_hactivep,
    txt_hactiveu,
    txt_hfrontp,
    txt_hfrontu,
    txt_hsyncp,
    txt_hsyncu,
    txt_hbackp,
    txt_hbacku,
    txt_htotalp,
    txt_htotalu,
    txt_vrefresh,
    txt_vactivel,
    txt_vactivem,
    txt_vfrontl,
    txt_vfrontm,
    txt_vsyncl,
    txt_vsyncm,
    txt_vbackl,
    txt_vbackm,
    txt_vtotall,
    txt_vtotalm,
};
constexpr int kDetailedBoxCount = 23;

// The field a box shows, and whether it is shown as a whole number (counts) or with "##0.000".
double DetailedTiming::*detailedField(DetailedBox box);
bool detailedBoxIsCount(DetailedBox box);
