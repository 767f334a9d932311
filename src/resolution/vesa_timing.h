#pragma once
// The VESA Coordinated Video Timings (CRT blanking) and Generalized Timing Formula, as this
// program computes them: every "round" goes half to even, so results can differ from the
// published tables (which truncate in places). Each formula returns one Linux-style modeline text
// that the editor parses at once.

#include <QString>
#include <cstdint>

// Module text under which the timing formulas report their errors.
inline const QString kTimingModule = QStringLiteral("ModeForge - mod_gtf (Code)");

// Which button of a sync polarity pair is selected: 0 negative, 1 positive, -1 neither.
struct PolarityButtons {
    int h = 0;
    int v = 0;
};

// The 24-character mode name: "<W> x <H>[i] <R>Hz", filled with "_" to 23 characters, then "U".
QString timingModeName(double width, double height, double frameRate, int16_t interlaced);

// CVT with CRT blanking. Raises ScalerError (division by zero) for a zero height or a timing whose
// line period is not positive.
QString CVT_ByRefresh(double width, double height, double frameRate, int16_t interlaced);

// GTF; the polarity words come from the quick tab's polarity buttons (CVT always uses
// "-hsync +vsync"). Raises ScalerError like CVT_ByRefresh.
QString GTF_ByRefresh(double width, double height, double frameRate, int16_t interlaced,
                      PolarityButtons buttons);

// True when the dispatcher accepts the frame rate (above 20 Hz, up to 120 Hz).
bool frameRateInRange(double frameRate);

// The height that follows a width for the aspect ratio a / b: round(width / (a / b)). A zero part
// raises ScalerError (division by zero) instead of giving an infinite or zero height.
double aspectHeight(double width, double a, double b);
