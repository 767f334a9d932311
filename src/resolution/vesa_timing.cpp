/*
 * Builds "Modeline" text lines for a width, height, refresh rate and interlace flag by following
 * the steps of the VESA CVT and GTF timing formulas. Each formula estimates the line period from
 * the frame period, derives the vertical totals and the horizontal blanking from the ideal duty
 * cycle, then works out the pixel clock. joinFields writes the result with shortestNumber and a
 * name from timingModeName. A divisor that is zero or not finite, or a line period that is not
 * positive, throws ScalerError with Err::DivisionByZero.
 */
#include "vesa_timing.h"

#include "error_control.h"
#include "timing_text.h"

#include <cmath>

using timing::round2;
using timing::roundEven;
using timing::shortestNumber;

namespace {

constexpr double kCellGranularity = 8;     // pixels
constexpr double kBlankingStep = 16;       // pixels (two cells)
constexpr double kMinVSyncBackPorch = 550; // microseconds
constexpr double kCvtMinVFrontPorch = 3;   // lines
constexpr double kGtfMinVFrontPorch = 1;   // lines
constexpr double kGtfVSyncWidth = 3;       // lines
constexpr double kCvtMinVBackPorchExtra = 5;
// The duty cycle is D = 30 - 300 * P / 1000 with P in microseconds. For P = 20 this gives D = 24
// percent.
constexpr double kDutyCycleOffset = 30;    // C', percent
constexpr double kDutyCycleGradient = 300; // M', percent per ms of line period
constexpr double kCvtMinDutyCycle = 20;    // percent
constexpr double kHSyncPercent = 8;        // percent of the total pixels
constexpr double kCvtClockStep = 0.25;     // MHz

[[noreturn]] void divisionByZero() {
    throw ScalerError(Err::DivisionByZero, errorDescription(Err::DivisionByZero));
}

// NaN and infinity are refused as well, because a check for zero alone would let them flow into
// the formulas.
void requireNonZero(double divisor) {
    if (divisor == 0 || !std::isfinite(divisor))
        divisionByZero();
}

QString joinFields(const QString& name, double clock, double ha, double hss, double hse, double ht,
                   double vl, double vss, double vse, double vt, int16_t interlaced,
                   const QString& polarity) {
    const QChar sp = QLatin1Char(' ');
    // When the mode is not interlaced, the empty word leaves two blanks before the polarity text.
    return QStringLiteral("Modeline") + sp + QLatin1Char('"') + name + QLatin1Char('"') + sp +
           shortestNumber(clock) + sp + shortestNumber(ha) + sp + shortestNumber(hss) + sp +
           shortestNumber(hse) + sp + shortestNumber(ht) + sp + shortestNumber(vl) + sp +
           shortestNumber(vss) + sp + shortestNumber(vse) + sp + shortestNumber(vt) + sp +
           (interlaced ? QStringLiteral("interlaced") : QString()) + sp + polarity;
}

} // namespace

QString timingModeName(double width, double height, double frameRate, int16_t interlaced) {
    // The name is padded with underscores, cut to 23 characters and ends in 'U', so it is always
    // 24 characters. For 640, 480, 60 and progressive, "640 x 480 60Hz" gets nine underscores.
    QString name = shortestNumber(width) + QStringLiteral(" x ") + shortestNumber(height) +
                   (interlaced ? QStringLiteral("i ") : QStringLiteral(" ")) +
                   shortestNumber(frameRate) + QStringLiteral("Hz");
    name += QString(24, QLatin1Char('_'));
    return name.left(23) + QLatin1Char('U');
}

bool frameRateInRange(double frameRate) {
    // 20 Hz itself is excluded, and 120 Hz is included.
    return frameRate > 20 && frameRate <= 120;
}

QString CVT_ByRefresh(double W, double H, double R, int16_t I) {
    requireNonZero(H);
    requireNonZero(R);
    // 1. Vertical sync width by aspect ratio.
    const double A = round2(W / H);
    // Ratios are compared at two decimals: 1920/1080 gives 1.78, which matches 16/9, so VS is 5.
    // Any ratio not listed keeps 10.
    double VS = 10;
    if (A == round2(4.0 / 3.0))
        VS = 4;
    else if (A == round2(16.0 / 9.0))
        VS = 5;
    else if (A == round2(16.0 / 10.0))
        VS = 6;
    else if (A == round2(5.0 / 4.0) || A == round2(15.0 / 9.0))
        VS = 7;
    // 2.-5.
    const double F = I ? 2 * R : R;
    // The width is rounded to whole 8-pixel cells: 1366 gives 1368.
    const double HA = roundEven(W / kCellGranularity) * kCellGranularity;
    const double VL = I ? roundEven(H / 2) : roundEven(H);
    const double IL = I ? 0.5 : 0;
    // 6. Estimated line period in microseconds.
    const double P =
        (1 / F - kMinVSyncBackPorch / 1000000) / (VL + kCvtMinVFrontPorch + IL) * 1000000;
    // P is not positive when the frame period is under 550 microseconds, as for progressive rates
    // above about 1818 Hz. The negated test also catches NaN.
    if (!(P > 0))
        divisionByZero();
    // 7.-8.
    double SBP = roundEven(kMinVSyncBackPorch / P) + 1;
    // For 1920 x 1080 at 60 Hz, P is 14.8815 and 550 / P rounds to 37, so SBP is 38. That is above
    // VS + 5 = 10, which gives VT = 1121.
    if (SBP < VS + kCvtMinVBackPorchExtra)
        SBP = VS + kCvtMinVBackPorchExtra;
    const double VT = VL + SBP + IL + kCvtMinVFrontPorch;
    // 9.-11. Blanking from the ideal duty cycle, at least 20 %.
    const double D = kDutyCycleOffset - kDutyCycleGradient * P / 1000;
    double HB;
    // The same example gives D = 25.5356, so HB = 41 * 16 = 656 and HT = 2576.
    if (D < kCvtMinDutyCycle)
        HB = roundEven(HA * kCvtMinDutyCycle / (100 - kCvtMinDutyCycle) / kBlankingStep) *
             kBlankingStep;
    else
        HB = roundEven(HA * D / (100 - D) / kBlankingStep) * kBlankingStep;
    const double HT = HA + HB;
    // 12. Pixel clock rounded down to the clock step.
    const double CLK = std::floor(HT / P / kCvtClockStep) * kCvtClockStep;
    // 13. Horizontal sync and porches.
    const double HS = roundEven(kHSyncPercent / 100 * HT / kCellGranularity) * kCellGranularity;
    const double HBP = HB / 2;
    // The sync is 26 cells (208 pixels), the back porch is half the blanking (328), and the front
    // porch is 120. The line's horizontal values are therefore 1920, 2040, 2248 and 2576.
    const double HFP = HB - HBP - HS;
    // 14.
    return joinFields(timingModeName(W, H, R, I), round2(CLK), roundEven(HA), roundEven(HA + HFP),
                      roundEven(HA + HFP + HS), roundEven(HT), roundEven(VL),
                      roundEven(VL + kCvtMinVFrontPorch), roundEven(VL + kCvtMinVFrontPorch + VS),
                      roundEven(VT), I, QStringLiteral("-hsync +vsync "));
}

QString GTF_ByRefresh(double W, double H, double R, int16_t I, PolarityButtons buttons) {
    requireNonZero(R);
    // 1.-3.
    const double HA = roundEven(W / kCellGranularity) * kCellGranularity;
    // Unlike CVT, the half height is not rounded again, so an odd interlaced height such as 481
    // gives 240.5 lines.
    const double VL = I ? roundEven(H) / 2 : roundEven(H);
    const double F = I ? 2 * R : R;
    const double IL = I ? 0.5 : 0;
    // 4.-6.
    const double P0 =
        (1 / F - kMinVSyncBackPorch / 1000000) / (VL + kGtfMinVFrontPorch + IL) * 1000000;
    if (!(P0 > 0))
        divisionByZero();
    const double SBP = roundEven(kMinVSyncBackPorch / P0);
    const double VT = VL + SBP + IL + kGtfMinVFrontPorch;
    requireNonZero(VT);
    // 7. Line period corrected by the estimated field rate.
    const double F0 = 1 / P0 / VT * 1000000;
    // P is P0 scaled by F0 / F, the ratio of the field rate P0 would give to the requested one.
    const double P = P0 / (F / F0);
    // 8.-9. Blanking from the ideal duty cycle (no floor).
    const double D = kDutyCycleOffset - kDutyCycleGradient * P / 1000;
    requireNonZero(100 - D);
    // Unlike CVT, there is no 20 percent floor on the duty cycle.
    const double HB = roundEven(HA * D / (100 - D) / kBlankingStep) * kBlankingStep;
    const double HT = HA + HB;
    const double CLK = HT / P;
    // 10.
    const double HS = roundEven(kHSyncPercent / 100 * HT / kCellGranularity) * kCellGranularity;
    // The front porch is half the blanking less the sync, so the sync ends at the middle of the
    // blanking.
    const double HFP = HB / 2 - HS;
    // 11.
    QString polarity;
    // Only 1 and 0 write a polarity word; any other button value leaves that sync out of the line.
    if (buttons.h == 1)
        polarity += QStringLiteral("+hsync ");
    else if (buttons.h == 0)
        polarity += QStringLiteral("-hsync ");
    if (buttons.v == 1)
        polarity += QStringLiteral("+vsync ");
    else if (buttons.v == 0)
        polarity += QStringLiteral("-vsync ");
    // Only the clock is rounded here, so interlaced vertical values can print with ".5".
    return joinFields(timingModeName(W, H, R, I), round2(CLK), HA, HA + HFP, HA + HFP + HS, HT, VL,
                      VL + kGtfMinVFrontPorch + IL, VL + kGtfMinVFrontPorch + IL + kGtfVSyncWidth,
                      VT, I, polarity);
}

double aspectHeight(double width, double a, double b) {
    requireNonZero(a);
    requireNonZero(b);
    // 1920 with 16:9 gives 1080, and 1366 gives 768.375, which rounds to 768.
    return roundEven(width / (a / b));
}
