/*
 * Turns the operator's typing in the detailed timing boxes into DetailedTiming values held by the
 * model, and derives the dependent values at once, writing their boxes back through show. keyUp
 * sends the pixel-clock, scan-rate and frame-rate boxes to their own handlers. It sends each of
 * the twenty row boxes through rowReaction, whose Reaction record drives the shared runPattern.
 * Rows pair a count field with a time field through RowFields member pointers, so the same loops
 * handle horizontal and vertical rows. Each calculation runs inside a StepRunner step; where a
 * step's result is tested, a failed step is reported and ends the handler.
 */
#include "detailed_fields.h"

#include "error_control.h"
#include "modeline.h"
#include "resolution_editor_model.h"
#include "small_services.h"
#include "timing_text.h"

#include <QLocale>
#include <cmath>
#include <optional>

using DT = DetailedTiming;
using Box = DetailedBox;

namespace {

// Indexed by the numeric value of DetailedBox, so the order must follow the enum exactly; there
// are kDetailedBoxCount (23) names.
const char* const kBoxNames[kDetailedBoxCount] = {
    "txt_pixel",    "txt_hscanrate", "txt_hactivep", "txt_hactiveu", "txt_hfrontp", "txt_hfrontu",
    "txt_hsyncp",   "txt_hsyncu",    "txt_hbackp",   "txt_hbacku",   "txt_htotalp", "txt_htotalu",
    "txt_vrefresh", "txt_vactivel",  "txt_vactivem", "txt_vfrontl",  "txt_vfrontm", "txt_vsyncl",
    "txt_vsyncm",   "txt_vbackl",    "txt_vbackm",   "txt_vtotall",  "txt_vtotalm",
};

// The name builds the procedure names under which errors are reported, such as txt_hfrontp_KeyUp.
QString boxName(Box b) {
    return QString::fromLatin1(kBoxNames[static_cast<int>(b)]);
}

// A row of the tab: the count field (pixels or lines), the time field (microseconds or
// milliseconds) and the box of each; member pointers let one loop cover every row.
struct RowFields {
    double DT::*count;
    double DT::*time;
    Box countBox;
    Box timeBox;
};
// Order is active, front porch, sync, back porch, total; rowReaction and the clock handlers rely
// on index 4 being the total.
constexpr RowFields kHRows[5] = {
    {&DT::HActivePixels, &DT::HActiveMicros, Box::txt_hactivep, Box::txt_hactiveu},
    {&DT::HFrontPixels, &DT::HFrontMicros, Box::txt_hfrontp, Box::txt_hfrontu},
    {&DT::HSyncPixels, &DT::HSyncMicros, Box::txt_hsyncp, Box::txt_hsyncu},
    {&DT::HBackPixels, &DT::HBackMicros, Box::txt_hbackp, Box::txt_hbacku},
    {&DT::HTotalPixels, &DT::HTotalMicros, Box::txt_htotalp, Box::txt_htotalu},
};
constexpr RowFields kVRows[5] = {
    {&DT::VActiveLines, &DT::VActiveMillis, Box::txt_vactivel, Box::txt_vactivem},
    {&DT::VFrontLines, &DT::VFrontMillis, Box::txt_vfrontl, Box::txt_vfrontm},
    {&DT::VSyncLines, &DT::VSyncMillis, Box::txt_vsyncl, Box::txt_vsyncm},
    {&DT::VBackLines, &DT::VBackMillis, Box::txt_vbackl, Box::txt_vbackm},
    {&DT::VTotalLines, &DT::VTotalMillis, Box::txt_vtotall, Box::txt_vtotalm},
};

// The rate recomputed after a row's conversion: none, the scan rate from the line period, or the
// frame rate from the field period.
enum class Extra { None, ScanRate, Refresh };

} // namespace

// One box of a row: which field it edits, the other unit of its row, the divisor between them and
// how its text is read.
struct DetailedFields::Reaction {
    // Chooses the direction of the conversion: a count box yields the time, a time box yields the
    // count.
    bool isCount;
    double DT::*own;
    double DT::*other;
    Box otherBox;
    // The clock between the two units: PixelClock for horizontal rows, ScanRate for vertical ones;
    // while it is 0 the text is only stored, read with fallback.
    double DT::*divisor;
    // main reads the text when the divisor is known, fallback when it is 0.
    Rule main;
    Rule fallback;
    bool valueTest; // the text counts only when its leading number is not 0
    Extra extra;
    bool calcClock; // afterwards, a zero pixel clock is looked for from the totals
};

DetailedFields::DetailedFields(ResolutionEditorModel& model, ErrorControl& errors)
    : m_model(model), m_errors(errors) {
    // Replaces any hook the model had; with onShown empty only the line-period reaction runs.
    m_model.onBoxChanged = [this](Box b) {
        if (onShown)
            onShown(b);
        if (b == Box::txt_htotalu)
            txt_htotalu_Change();
    };
}

// Example with a locale whose decimal separator is a comma: "20,677" reads in that locale as
// 20.677; "20.677" is refused there because the point is its group separator, and the C locale
// then reads it as 20.677.
double DetailedFields::localeNumber(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    QLocale system; // the user's locale (the system's unless the program set another)
    system.setNumberOptions(QLocale::RejectGroupSeparator);
    double v = system.toDouble(t, &ok);
    if (!ok) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        v = c.toDouble(t, &ok);
    }
    // The finiteness test also refuses values such as infinity that the parser accepts as text.
    if (!ok || !std::isfinite(v))
        throw ScalerError(Err::TypeMismatch, errorDescription(Err::TypeMismatch));
    return v;
}

double DetailedFields::read(Rule rule, const QString& text) const {
    // The leading reading never throws, so only the locale rule can fail a step.
    return rule == Rule::Locale ? localeNumber(text) : timing::leadingNumber(text);
}

void DetailedFields::show(Box box) {
    // Counts are written as whole numbers, times with three decimals.
    const double v = m_model.detailed.*detailedField(box);
    m_model.setBoxText(box,
                       detailedBoxIsCount(box) ? timing::wholeNumber(v) : timing::threeDecimals(v));
}

// Stores the box's value and converts it into the other unit of its row, and for the totals into
// the matching rate; afterwards it may look for a pixel clock. With valueTest the text counts only
// if its leading number is not 0; otherwise any non-empty text counts.
void DetailedFields::runPattern(const Reaction& r, Box box, const QString& procedure) {
    StepRunner step(m_errors, kEditorModule, procedure);
    DT& d = m_model.detailed;
    const QString text = m_model.boxText(box);
    const bool present = r.valueTest ? timing::leadingNumber(text) != 0 : !text.isEmpty();
    // Known divisor: read with main and convert; unknown divisor: store only, read with fallback;
    // absent text: neither.
    if (present && d.*r.divisor != 0) {
        // A text that does not read keeps the field as it was; the conversion then runs on that.
        if (!step([&] { d.*r.own = read(r.main, text); }))
            return;
        const bool go = step([&] {
            const double own = d.*r.own;
            // A value that is not positive, or a negative other field, keeps the stored value but
            // skips the conversion; written this way, a NaN also fails the test.
            if (!(own > 0) || d.*r.other < 0)
                return;
            // Count to time divides by the clock, time to count multiplies: 1024 pixels at 65 MHz
            // give 15.754 µs, 15.754 µs at 65 MHz give 1024 pixels, 768 lines at 48.363 kHz give
            // 15.880 ms.
            d.*r.other = r.isCount ? (1 / d.*r.divisor) * own : own / (1 / d.*r.divisor);
            show(r.otherBox);
            if (r.extra == Extra::ScanRate) {
                // Runs for both horizontal total boxes; HTotalMicros is by now either just
                // computed or just typed. Example: 20.677 µs gives 48.363 kHz.
                d.ScanRate = (1 / d.HTotalMicros) * 1000;
                show(Box::txt_hscanrate);
            } else if (r.extra == Extra::Refresh) {
                // Only the line-count total asks for this. Example: 16.666 ms gives 60.002 Hz.
                d.Refresh = (1 / d.VTotalMillis) * 1000;
                show(Box::txt_vrefresh);
            }
        });
        // A failed conversion also skips the pixel-clock step.
        if (!go)
            return;
    } else if (present) {
        if (!step([&] { d.*r.own = read(r.fallback, text); }))
            return;
    }
    // Runs whether or not a value was present, for reactions with calcClock only, and calls
    // detailed_calc_pixelclk only while the clock is still 0.
    if (r.calcClock)
        step([&] {
            if (d.PixelClock == 0)
                m_model.detailed_calc_pixelclk();
        });
}

namespace {

using Rule = DetailedFields::Rule;

// The reaction of each row box, by box.
std::optional<DetailedFields::Reaction> rowReaction(Box b) {
    using Rx = DetailedFields::Reaction;
    // count builds the reaction of a count box, which never uses the value test; time builds that
    // of a time box and passes valueTest through.
    const auto count = [](const RowFields& row, double DT::*divisor, Rule main, Rule fallback,
                          Extra extra, bool clock) {
        return Rx{true, row.count, row.time, row.timeBox, divisor,
                  main, fallback,  false,    extra,       clock};
    };
    const auto time = [](const RowFields& row, double DT::*divisor, Rule main, Rule fallback,
                         bool valueTest, Extra extra, bool clock) {
        return Rx{false, row.time, row.count, row.countBox, divisor,
                  main,  fallback, valueTest, extra,        clock};
    };
    const auto PC = &DT::PixelClock;
    const auto SR = &DT::ScanRate;
    const Rule L = Rule::Locale;
    const Rule N = Rule::Leading;
    // Horizontal boxes convert through the pixel clock and look for it afterwards; vertical boxes
    // convert through the scan rate and do not, except the field-period box. Only the two
    // front-porch time boxes use the value test.
    switch (b) {
    case Box::txt_hactivep:
        return count(kHRows[0], PC, L, L, Extra::None, true);
    case Box::txt_hfrontp:
        return count(kHRows[1], PC, L, L, Extra::None, true);
    case Box::txt_hsyncp:
        return count(kHRows[2], PC, L, L, Extra::None, true);
    case Box::txt_hbackp:
        return count(kHRows[3], PC, L, L, Extra::None, true);
    case Box::txt_htotalp:
        return count(kHRows[4], PC, L, L, Extra::ScanRate, true);
    case Box::txt_hactiveu:
        return time(kHRows[0], PC, N, N, false, Extra::None, true);
    case Box::txt_hfrontu:
        return time(kHRows[1], PC, N, N, true, Extra::None, true);
    case Box::txt_hsyncu:
        return time(kHRows[2], PC, N, N, false, Extra::None, true);
    case Box::txt_hbacku:
        return time(kHRows[3], PC, N, N, false, Extra::None, true);
    case Box::txt_htotalu:
        return time(kHRows[4], PC, L, L, false, Extra::ScanRate, true);
    case Box::txt_vactivel:
        // The active and sync line counts read the leading number while the scan rate is known,
        // the locale number while it is 0.
        return count(kVRows[0], SR, N, L, Extra::None, false);
    case Box::txt_vfrontl:
        return count(kVRows[1], SR, N, N, Extra::None, false);
    case Box::txt_vsyncl:
        return count(kVRows[2], SR, N, L, Extra::None, false);
    case Box::txt_vbackl:
        return count(kVRows[3], SR, N, N, Extra::None, false);
    case Box::txt_vtotall:
        return count(kVRows[4], SR, L, L, Extra::Refresh, false);
    case Box::txt_vactivem:
        return time(kVRows[0], SR, N, N, false, Extra::None, false);
    case Box::txt_vfrontm:
        return time(kVRows[1], SR, N, N, true, Extra::None, false);
    case Box::txt_vsyncm:
        return time(kVRows[2], SR, N, N, false, Extra::None, false);
    case Box::txt_vbackm:
        return time(kVRows[3], SR, N, N, false, Extra::None, false);
    // The field period does not recompute the frame rate, but looks for the pixel clock.
    case Box::txt_vtotalm:
        return time(kVRows[4], SR, N, N, false, Extra::None, true);
    // The pixel-clock, scan-rate and frame-rate boxes have no row reaction.
    default:
        return std::nullopt;
    }
}

} // namespace

void DetailedFields::keyUp(Box box, bool periodKey) {
    const QString procedure = boxName(box) + QStringLiteral("_KeyUp");
    switch (box) {
    case Box::txt_pixel:
        pixelKeyUp(periodKey);
        return;
    case Box::txt_hscanrate:
        scanRateKeyUp();
        return;
    case Box::txt_vrefresh:
        refreshKeyUp();
        return;
    default:
        // The three boxes above are the only ones without a row reaction.
        if (const auto r = rowReaction(box))
            runPattern(*r, box, procedure);
    }
}

bool DetailedFields::lostFocus(Box box) {
    const int i = static_cast<int>(box);
    // Relies on the enum placing the ten horizontal row boxes between txt_hactivep and
    // txt_htotalu.
    const bool horizontal =
        i >= static_cast<int>(Box::txt_hactivep) && i <= static_cast<int>(Box::txt_htotalu);
    if (!horizontal && box != Box::txt_hscanrate)
        return false;
    StepRunner step(m_errors, kEditorModule, boxName(box) + QStringLiteral("_LostFocus"));
    // Leaving any of these boxes has the model rewrite the tab's values in their formatted form.
    step([&] { m_model.format_detailed_paramaeters(); });
    return true;
}

// Called from the box-change hook set up in the constructor each time the line-period box is
// written.
void DetailedFields::txt_htotalu_Change() {
    // Leading-number reading in both steps, no extra step.
    Reaction r = *rowReaction(Box::txt_htotalu);
    r.main = Rule::Leading;
    r.fallback = Rule::Leading;
    r.extra = Extra::None;
    runPattern(r, Box::txt_htotalu, QStringLiteral("txt_htotalu_Change"));
}

// Three steps, each run only when the previous one succeeded: horizontal times through the pixel
// clock, vertical times and frame rate through the scan rate, then a missing line period from the
// scan rate. An empty box changes nothing.
void DetailedFields::scanRateKeyUp() {
    StepRunner step(m_errors, kEditorModule, QStringLiteral("txt_hscanrate_KeyUp"));
    DT& d = m_model.detailed;
    const QString text = m_model.boxText(Box::txt_hscanrate);
    if (text.isEmpty())
        return;
    // The leading reading cannot fail, so it stands outside the steps.
    d.ScanRate = timing::leadingNumber(text);
    if (!step([&] {
            // Without a pixel total no clock can follow, and the horizontal times stay as they
            // are.
            if (d.HTotalPixels == 0)
                return;
            m_model.detailed_calc_pixelclk();
            if (d.PixelClock == 0)
                return;
            for (const RowFields& row : kHRows)
                if (d.*row.count != 0) {
                    // Microseconds are pixels divided by megahertz: 1344 pixels at 65 MHz give
                    // 20.677 µs.
                    d.*row.time = (1 / d.PixelClock) * (d.*row.count);
                    show(row.timeBox);
                }
        }))
        return;
    if (!step([&] {
            if (d.ScanRate == 0)
                return;
            for (const RowFields& row : kVRows)
                if (d.*row.count != 0) {
                    // Milliseconds are lines divided by kilohertz: 806 lines at 48.363 kHz give
                    // 16.666 ms.
                    d.*row.time = (1 / d.ScanRate) * (d.*row.count);
                    show(row.timeBox);
                }
            if (d.VTotalLines != 0) {
                d.Refresh = (1 / d.VTotalMillis) * 1000;
                show(Box::txt_vrefresh);
            }
        }))
        return;
    step([&] {
        // Only fills a missing line period: 50 kHz gives 20 µs, and with a 65 MHz clock 1300
        // pixels.
        if (d.HTotalMicros != 0 || d.ScanRate == 0)
            return;
        d.HTotalMicros = (1 / d.ScanRate) * 1000;
        if (d.PixelClock != 0) {
            d.HTotalPixels = d.HTotalMicros / (1 / d.PixelClock);
            show(Box::txt_htotalp);
        }
    });
}

// Stores the frame rate and refreshes the vertical times. Then, when scan rate, frame rate, pixel
// total and line total are all known, it derives the pixel clock and lets pixelclockcalc recompute
// every time from it. An empty box skips only the first part.
void DetailedFields::refreshKeyUp() {
    StepRunner step(m_errors, kEditorModule, QStringLiteral("txt_vrefresh_KeyUp"));
    DT& d = m_model.detailed;
    const QString text = m_model.boxText(Box::txt_vrefresh);
    if (!text.isEmpty()) {
        d.Refresh = timing::leadingNumber(text);
        if (!step([&] {
                if (d.VTotalLines == 0)
                    return;
                m_model.detailed_calc_pixelclk();
                if (d.ScanRate == 0)
                    return;
                for (const RowFields& row : kVRows)
                    if (d.*row.count != 0) {
                        d.*row.time = (1 / d.ScanRate) * (d.*row.count);
                        show(row.timeBox);
                    }
            }))
            return;
    }
    // The frame rate sets the pixel clock; every time follows from it.
    if (d.ScanRate != 0 && d.Refresh != 0 && d.HTotalPixels != 0 &&
        timing::roundEven(d.VTotalLines) != 0) {
        if (!step([&] {
                // Written as the reciprocal of a pixel period: 60 Hz × 806 lines × 1344 pixels =
                // 64,995,840 pixels per second, shown as 64.996 MHz.
                d.PixelClock = 1 / (1 / d.Refresh / d.VTotalLines / d.HTotalPixels) / 1000000;
                show(Box::txt_pixel);
            }))
            return;
        // pixelclockcalc reads the clock back from the box's three-decimal text, so the later
        // times follow the value as shown.
        pixelclockcalc();
    }
}

void DetailedFields::pixelKeyUp(bool periodKey) {
    StepRunner step(m_errors, kEditorModule, QStringLiteral("txt_pixel_KeyUp"));
    // Only the main keyboard's full stop triggers the text clean-up; a failing clean-up skips the
    // recalculation.
    if (periodKey)
        if (!step([&] {
                QString text = m_model.boxText(Box::txt_pixel);
                RemoveDoubledChar(text, QLatin1Char('.'));
                m_model.setBoxText(Box::txt_pixel, text);
            }))
            return;
    pixelclockcalc();
}

void DetailedFields::pixelclockcalc() {
    StepRunner step(m_errors, kEditorModule, QStringLiteral("pixelclockcalc"));
    DT& d = m_model.detailed;
    const double clock = timing::leadingNumber(m_model.boxText(Box::txt_pixel));
    // A box whose leading number is 0 changes nothing, including the stored clock.
    if (clock == 0)
        return;
    d.PixelClock = clock;
    // The order matters: the horizontal times give HTotalMicros, the scan rate is taken from it,
    // and the vertical times and frame rate follow from that scan rate.
    if (!step([&] {
            for (const RowFields& row : kHRows)
                if (d.*row.count != 0) {
                    d.*row.time = (1 / d.PixelClock) * (d.*row.count);
                    show(row.timeBox);
                }
        }))
        return;
    if (!step([&] {
            if (d.HTotalMicros != 0) {
                // With no line period the scan rate keeps its old value, and the vertical times
                // below follow that value.
                d.ScanRate = (1 / d.HTotalMicros) * 1000;
                show(Box::txt_hscanrate);
            }
        }))
        return;
    step([&] {
        if (d.ScanRate == 0)
            return;
        for (const RowFields& row : kVRows)
            if (d.*row.count != 0) {
                d.*row.time = (1 / d.ScanRate) * (d.*row.count);
                show(row.timeBox);
            }
        if (d.VTotalLines != 0) {
            d.Refresh = (1 / d.VTotalMillis) * 1000;
            show(Box::txt_vrefresh);
        }
    });
}
