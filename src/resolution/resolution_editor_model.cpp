/*
 * Holds the resolution editor's state apart from its widgets: the parsed modeline, the scaler
 * values derived from it, the detailed-timing values, and the text shown in each box. Modeline
 * text, typed in or computed by GTF or CVT, goes through Modeline_Parse into `modeline` and
 * `scaler`. fill_scaler_parameters then renders those values as display strings.
 * fill_detailed_parameters copies the scaler values into the detailed tab, and
 * calc_detailed_parameters goes back the other way. validate_Detailed completes missing detailed
 * values from the ones entered. The window learns of changes through the onDisplayChanged and
 * onBoxChanged callbacks; failures go to ErrorControl through StepRunner, and warnings to the
 * Prompter.
 */
#include "resolution_editor_model.h"

#include "error_control.h"
#include "prompter.h"
#include "timing_text.h"

#include <QClipboard>
#include <QGuiApplication>

using timing::shortestNumber;
using DT = DetailedTiming;
using Box = DetailedBox;

namespace {

// One row of the tab: the count field and the time field with their boxes.
struct Row {
    // Pixels or lines for the part.
    double DT::*count;
    // Microseconds or milliseconds for the same part.
    double DT::*time;
    Box countBox;
    Box timeBox;
};

// Active, front porch, sync width, back porch, total.
constexpr Row kHRows[5] = {
    {&DT::HActivePixels, &DT::HActiveMicros, Box::txt_hactivep, Box::txt_hactiveu},
    {&DT::HFrontPixels, &DT::HFrontMicros, Box::txt_hfrontp, Box::txt_hfrontu},
    {&DT::HSyncPixels, &DT::HSyncMicros, Box::txt_hsyncp, Box::txt_hsyncu},
    {&DT::HBackPixels, &DT::HBackMicros, Box::txt_hbackp, Box::txt_hbacku},
    {&DT::HTotalPixels, &DT::HTotalMicros, Box::txt_htotalp, Box::txt_htotalu},
};
constexpr Row kVRows[5] = {
    {&DT::VActiveLines, &DT::VActiveMillis, Box::txt_vactivel, Box::txt_vactivem},
    {&DT::VFrontLines, &DT::VFrontMillis, Box::txt_vfrontl, Box::txt_vfrontm},
    {&DT::VSyncLines, &DT::VSyncMillis, Box::txt_vsyncl, Box::txt_vsyncm},
    {&DT::VBackLines, &DT::VBackMillis, Box::txt_vbackl, Box::txt_vbackm},
    {&DT::VTotalLines, &DT::VTotalMillis, Box::txt_vtotall, Box::txt_vtotalm},
};
// Index of the total row in kHRows and kVRows; the four rows before it are its parts.
constexpr int kTotal = 4;

// Indexed by the DetailedBox value in detailedField, so this order must follow the enum's order.
constexpr double DT::*kBoxFields[kDetailedBoxCount] = {
    &DT::PixelClock,   &DT::ScanRate,     &DT::HActivePixels, &DT::HActiveMicros,
    &DT::HFrontPixels, &DT::HFrontMicros, &DT::HSyncPixels,   &DT::HSyncMicros,
    &DT::HBackPixels,  &DT::HBackMicros,  &DT::HTotalPixels,  &DT::HTotalMicros,
    &DT::Refresh,      &DT::VActiveLines, &DT::VActiveMillis, &DT::VFrontLines,
    &DT::VFrontMillis, &DT::VSyncLines,   &DT::VSyncMillis,   &DT::VBackLines,
    &DT::VBackMillis,  &DT::VTotalLines,  &DT::VTotalMillis,
};

// The sum-row case: the four parts of `m` are all known.
bool partsKnown(const DT& d, const Row (&rows)[5], double DT::*Row::*member) {
    // Only the four parts are tested, never the total. Zero or a negative value counts as not
    // known.
    for (int i = 0; i < 4; ++i)
        if (!(d.*(rows[i].*member) > 0))
            return false;
    return true;
}

// The missing-member case: member i is 0 and the other four (the total included) are known.
// Returns the member completed, or -1. `first` is the first member that may be completed.
int completeMember(DT& d, const Row (&rows)[5], double DT::*Row::*member, int first) {
    // Only one member is filled per call: the first zero member whose four other values are all
    // above zero. Passing `first` = 1 keeps the active member from being filled.
    for (int i = first; i < 4; ++i) {
        if (d.*(rows[i].*member) != 0)
            continue;
        bool othersKnown = true;
        for (int j = 0; j < 5; ++j)
            if (j != i && !(d.*(rows[j].*member) > 0))
                othersKnown = false;
        if (!othersKnown)
            continue;
        // Example: total 800, active 640, sync 96, back 48 with front 0 gives front = 800 − 640 −
        // 96 − 48 = 16.
        double v = d.*(rows[kTotal].*member);
        for (int j = 0; j < 4; ++j)
            if (j != i)
                v -= d.*(rows[j].*member);
        d.*(rows[i].*member) = v;
        return i;
    }
    return -1;
}

} // namespace

double DetailedTiming::*detailedField(DetailedBox box) {
    return kBoxFields[static_cast<int>(box)];
}

// Count boxes hold pixels or lines and are shown as whole numbers. The clock, rate and time boxes
// get three decimals.
bool detailedBoxIsCount(DetailedBox box) {
    switch (box) {
    case Box::txt_hactivep:
    case Box::txt_hfrontp:
    case Box::txt_hsyncp:
    case Box::txt_hbackp:
    case Box::txt_htotalp:
    case Box::txt_vactivel:
    case Box::txt_vfrontl:
    case Box::txt_vsyncl:
    case Box::txt_vbackl:
    case Box::txt_vtotall:
        return true;
    default:
        return false;
    }
}

ResolutionEditorModel::ResolutionEditorModel(Prompter& prompter, ErrorControl& errors)
    : m_prompter(prompter), m_errors(errors) {}

// The callback is optional; with none set, the change is silent.
void ResolutionEditorModel::changed() {
    if (onDisplayChanged)
        onDisplayChanged();
}

void ResolutionEditorModel::setInterlacedBox(int value) {
    // The two interlace boxes copy each other; a box set to its own value runs nothing.
    if (value == m_interlaced)
        return;
    m_interlaced = value;
    changed();
}

// Index 0 means negative sync (word −1), and any other index means positive (0). Both `scaler` and
// `detailed` take the word so the two views agree. Selecting the current index changes nothing and
// fires no callback.
void ResolutionEditorModel::selectHPolarity(int index) {
    if (index == m_polarity.h)
        return;
    m_polarity.h = index;
    const int16_t word = index == 0 ? -1 : 0;
    scaler.HSyncNegative = word;
    detailed.HSyncNegative = word;
    changed();
}

void ResolutionEditorModel::selectVPolarity(int index) {
    if (index == m_polarity.v)
        return;
    m_polarity.v = index;
    const int16_t word = index == 0 ? -1 : 0;
    scaler.VSyncNegative = word;
    detailed.VSyncNegative = word;
    changed();
}

// onBoxChanged fires only when the stored text really differs, so redisplaying unchanged values
// raises no events.
void ResolutionEditorModel::setBoxText(DetailedBox box, const QString& text) {
    QString& current = m_boxes[static_cast<int>(box)];
    if (current == text)
        return;
    current = text;
    if (onBoxChanged)
        onBoxChanged(box);
}

void ResolutionEditorModel::showBox(DetailedBox box) {
    const double v = detailed.*detailedField(box);
    setBoxText(box, detailedBoxIsCount(box) ? timing::wholeNumber(v) : timing::threeDecimals(v));
}

// ---------------------------------------------------------------------------------------------
// Modeline text and scaler parameters

void ResolutionEditorModel::Modeline_Parse(QString& text, int16_t& interlaced) {
    // The collapsed text is written back to the caller's string. It must be collapsed before field
    // reading, which splits on single spaces.
    text = collapseSpaces(text);
    const ModelineWords words = modelineWords(text);
    // Here `interlaced` is only ever set to −1, never cleared, so the caller's starting value
    // stands when the word is absent.
    if (words.interlaced)
        interlaced = -1;
    // A polarity selector moves only when its word is present; otherwise the current choice and
    // sync words stay.
    if (words.hButton >= 0)
        selectHPolarity(words.hButton);
    if (words.vButton >= 0)
        selectVPolarity(words.vButton);
    // A bad text throws here, before the scaler values or the display change. `modeline` may keep
    // the fields read before the fault.
    readModelineFields(text, modeline);
    Modeline_ToScalerParams(modeline, scaler, interlaced);
    fill_scaler_parameters();
}

void ResolutionEditorModel::fill_scaler_parameters() {
    StepRunner step(m_errors, kEditorModule, QStringLiteral("fill_scaler_parameters"));
    // The interlace display follows the editor's box, not the modeline text.
    const bool checked = m_interlaced == 1;
    ScalerDisplay& d = m_display;
    // Each value is set in its own step, and the results are not checked. A failure in one is
    // reported and the later ones still run.
    step([&] { d.txt_title = scaler.Name; });
    step([&] { d.txt_interlaced = checked ? QStringLiteral("ON") : QStringLiteral("OFF"); });
    // Example: 31.46875 is shown as "31.469 Khz".
    step([&] { d.txt_hfreq = QString::number(scaler.HFreq, 'f', 3) + QStringLiteral(" Khz"); });
    step([&] {
        d.txt_clkline = shortestNumber(scaler.ClocksPerLine);
        d.txt_linefield = shortestNumber(scaler.LinesPerField);
        d.txt_hactive = shortestNumber(scaler.HActive);
        d.txt_vactive = shortestNumber(scaler.VActive);
        d.txt_hstart = shortestNumber(scaler.HStart);
        d.txt_vstart = shortestNumber(scaler.VStart);
        d.txt_hsync = shortestNumber(scaler.HSync);
        d.txt_vsync = shortestNumber(scaler.VSync);
    });
    step([&] {
        // Any nonzero sync word shows as negative. Example: −1 and 0 give "-H+V".
        d.txt_pol = QLatin1String(scaler.HSyncNegative ? "-H" : "+H") +
                    QLatin1String(scaler.VSyncNegative ? "-V" : "+V");
    });
    step([&] { d.txt_vml = scalerModelineLine(scaler, checked); });
    changed();
}

bool ResolutionEditorModel::cmd_convert_Click(const QString& txt_modeline) {
    StepRunner step(m_errors, kEditorModule, QStringLiteral("cmd_convert_Click"));
    // Parsing works on a copy, so the caller's text is not collapsed. Only the word "interlaced"
    // can turn `interlaced` on, since it starts at 0.
    QString text = txt_modeline;
    int16_t interlaced = 0;
    bool read = false;
    step([&] {
        Modeline_Parse(text, interlaced);
        read = true;
    });
    // True only when parsing, conversion and display all finished without an error.
    return read;
}

bool ResolutionEditorModel::Toolbar1_ButtonClick() {
    StepRunner step(m_errors, kEditorModule, QStringLiteral("Toolbar1_ButtonClick"));
    QClipboard* clipboard = nullptr;
    if (!step([&] {
            // A clipboard exists only under a GUI application. Without one, ObjectRequired is
            // reported and nothing is copied.
            if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
                !(clipboard = QGuiApplication::clipboard()))
                throw ScalerError(Err::ObjectRequired, QStringLiteral("No clipboard"));
        }))
        return false;
    step([&] { clipboard->clear(); });
    bool copied = false;
    step([&] {
        clipboard->setText(m_display.txt_vml);
        copied = true;
    });
    // True only when the modeline line was placed on the clipboard.
    return copied;
}

bool ResolutionEditorModel::Modeline_ByRefresh(double width, double height, double frameRate,
                                               int16_t& interlaced, bool useGtf) {
    // An out-of-range frame rate shows a warning and returns before any state changes.
    if (!frameRateInRange(frameRate)) {
        m_prompter.message(QStringLiteral("Resolution"), QStringLiteral("Frame Rate out of range"),
                           PromptIcon::Warning, PromptButtons::Ok);
        return false;
    }
    QString text;
    if (useGtf) {
        // The GTF call and the Modeline_Parse below are not wrapped in a step, so a ScalerError
        // from either goes to the caller.
        text = GTF_ByRefresh(width, height, frameRate, interlaced, m_polarity);
    } else {
        StepRunner step(m_errors, kTimingModule, QStringLiteral("CVT_ByRefresh"));
        step([&] { text = CVT_ByRefresh(width, height, frameRate, interlaced); });
        // An empty text means CVT produced nothing or its step failed; that failure has already
        // been reported.
        if (text.isEmpty())
            return false; // reported: nothing was computed
    }
    Modeline_Parse(text, interlaced);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Detailed timing

void ResolutionEditorModel::redisplay() {
    for (int i = 0; i < kDetailedBoxCount; ++i)
        showBox(static_cast<Box>(i));
}

// Every box is refreshed except the two active horizontal ones, which keep their current text.
void ResolutionEditorModel::format_detailed_paramaeters() {
    for (int i = 0; i < kDetailedBoxCount; ++i) {
        const Box b = static_cast<Box>(i);
        if (b != Box::txt_hactivep && b != Box::txt_hactiveu)
            showBox(b);
    }
}

// The sync words are zeroed here. Selecting index 0 afterwards sets them to −1 only if a selector
// was not already at 0.
void ResolutionEditorModel::cmd_clear_Click() {
    for (double DT::*f : kBoxFields)
        detailed.*f = 0;
    detailed.HSyncNegative = 0;
    detailed.VSyncNegative = 0;
    redisplay();
    selectHPolarity(0);
    selectVPolarity(0);
}

void ResolutionEditorModel::detailed_calc_pixelclk() {
    DT& d = detailed;
    // A line or field total is filled in only when it is still 0 and all four of its parts are
    // known.
    if (d.HTotalPixels == 0 && partsKnown(d, kHRows, &Row::count)) {
        d.HTotalPixels = d.HActivePixels + d.HFrontPixels + d.HSyncPixels + d.HBackPixels;
        showBox(Box::txt_htotalp);
    }
    if (d.VTotalLines == 0 && partsKnown(d, kVRows, &Row::count)) {
        d.VTotalLines = d.VActiveLines + d.VFrontLines + d.VSyncLines + d.VBackLines;
        showBox(Box::txt_vtotall);
    }
    if (d.HTotalPixels != 0 && d.ScanRate != 0) {
        // Scan rate in kHz times pixels per line over 1000 gives MHz. Example: 800 × 31.469 / 1000
        // = 25.175.
        d.PixelClock = d.HTotalPixels * d.ScanRate / 1000;
        showBox(Box::txt_pixel);
    }
    if (d.PixelClock != 0) {
        // One over MHz is microseconds per pixel. Example: 800 / 25.175 ≈ 31.778 µs.
        d.HTotalMicros = (1 / d.PixelClock) * d.HTotalPixels;
        showBox(Box::txt_htotalu);
    }
}

// The steps run in order because each uses values set by the ones before it. The scan rate comes
// from the line period first and is then used for every vertical conversion. Example: HTotalMicros
// 31.778 gives ScanRate ≈ 31.469 kHz.
void ResolutionEditorModel::validate_Detailed() {
    DT& d = detailed;
    // 1. Scan rate from the line period.
    if (d.HTotalMicros != 0)
        d.ScanRate = (1 / d.HTotalMicros) * 1000;
    // 2. Horizontal pixel row.
    if (partsKnown(d, kHRows, &Row::count)) {
        d.HTotalPixels = d.HActivePixels + d.HFrontPixels + d.HSyncPixels + d.HBackPixels;
        showBox(Box::txt_htotalp);
        if (d.PixelClock != 0)
            d.HTotalMicros = (1 / d.PixelClock) * d.HTotalPixels;
        if (d.HTotalMicros != 0)
            d.ScanRate = (1 / d.HTotalMicros) * 1000;
    } else if (const int i = completeMember(d, kHRows, &Row::count, 0); i >= 0) {
        if (d.PixelClock != 0)
            d.*kHRows[i].time = (1 / d.PixelClock) * (d.*kHRows[i].count);
    }
    // 3. Horizontal microseconds row (never completes the active member).
    if (partsKnown(d, kHRows, &Row::time)) {
        d.HTotalMicros = d.HActiveMicros + d.HFrontMicros + d.HSyncMicros + d.HBackMicros;
        if (d.PixelClock != 0)
            d.HTotalPixels = d.HTotalMicros / (1 / d.PixelClock);
        if (d.HTotalMicros != 0)
            d.ScanRate = (1 / d.HTotalMicros) * 1000;
    } else if (const int i = completeMember(d, kHRows, &Row::time, 1); i >= 0) {
        if (d.PixelClock != 0)
            d.*kHRows[i].count = (d.*kHRows[i].time) / (1 / d.PixelClock);
    }
    // 4. Frame rate from the field period.
    if (d.VTotalMillis != 0)
        d.Refresh = (1 / d.VTotalMillis) * 1000;
    // 5. Vertical line row.
    if (partsKnown(d, kVRows, &Row::count)) {
        d.VTotalLines = d.VActiveLines + d.VFrontLines + d.VSyncLines + d.VBackLines;
        showBox(Box::txt_vtotall);
        if (d.ScanRate != 0)
            d.VTotalMillis = (1 / d.ScanRate) * d.VTotalLines;
        if (d.VTotalMillis != 0)
            d.Refresh = (1 / d.VTotalMillis) * 1000;
    } else if (const int i = completeMember(d, kVRows, &Row::count, 0); i >= 0) {
        if (d.ScanRate != 0)
            d.*kVRows[i].time = (1 / d.ScanRate) * (d.*kVRows[i].count);
    }
    // 6. Vertical milliseconds row (never completes the active member).
    if (partsKnown(d, kVRows, &Row::time)) {
        d.VTotalMillis = d.VActiveMillis + d.VFrontMillis + d.VSyncMillis + d.VBackMillis;
        if (d.ScanRate != 0)
            d.VTotalLines = d.VTotalMillis / (1 / d.ScanRate);
        if (d.VTotalMillis != 0)
            d.Refresh = (1 / d.VTotalMillis) * 1000;
    } else if (const int i = completeMember(d, kVRows, &Row::time, 1); i >= 0) {
        if (d.ScanRate != 0)
            d.*kVRows[i].count = (d.*kVRows[i].time) / (1 / d.ScanRate);
    }
    // 7.-8. Cross-conversion between counts and times.
    if (d.PixelClock != 0) {
        for (const Row& r : kHRows)
            if (d.*r.count > 0)
                d.*r.time = (1 / d.PixelClock) * (d.*r.count);
        for (const Row& r : kHRows)
            if (d.*r.time > 0)
                d.*r.count = (d.*r.time) / (1 / d.PixelClock);
    }
    // The scan rate is in kHz, so one over it is milliseconds per line.
    if (d.ScanRate != 0) {
        for (const Row& r : kVRows)
            if (d.*r.count > 0)
                d.*r.time = (1 / d.ScanRate) * (d.*r.count);
        for (const Row& r : kVRows)
            if (d.*r.time > 0)
                d.*r.count = (d.*r.time) / (1 / d.ScanRate);
    }
    // 9.
    redisplay();
    // 10. Name: built from the boxes when the title is blank.
    if (txt_name.trimmed().isEmpty()) {
        QString base = boxText(Box::txt_hactivep) + QStringLiteral(" x ") +
                       boxText(Box::txt_vactivel) +
                       (m_interlaced == 1 ? QStringLiteral("i ") : QStringLiteral(" ")) +
                       boxText(Box::txt_vrefresh) + QStringLiteral("Hz");
        base += QString(24, QLatin1Char('_'));
        d.Name = base.left(23) + QLatin1Char('U');
        txt_name = d.Name;
    } else {
        d.Name = txt_name;
    }
    // 11. Flags.
    scaler.Flags = chk_flags_ccir == 1 ? QStringLiteral("C") : QString();
    if (chk_flags_rgb == 1)
        scaler.Flags += QLatin1Char('R');
    if (chk_flags_ccir != 1 && chk_flags_rgb != 1) {
        scaler.Flags = QStringLiteral("R");
        chk_flags_rgb = 1;
    }
    if (m_interlaced == 1)
        scaler.Flags += QLatin1Char('I');
    changed();
}

bool ResolutionEditorModel::validate_check() {
    const DT& d = detailed;
    // The green case needs both the pixel clock and the scan rate to be 0. The red case is any
    // horizontal time being 0. The result is true only when neither case holds.
    const bool green = d.PixelClock == 0 && d.ScanRate == 0;
    const bool red = d.HActiveMicros == 0 || d.HFrontMicros == 0 || d.HSyncMicros == 0 ||
                     d.HBackMicros == 0 || d.HTotalMicros == 0;
    QString text;
    if (red && green)
        text = QStringLiteral("You must enter 4 of the 5 Red parameters and 2 of the 3 Green "
                              "parameters");
    else if (red)
        text = QStringLiteral("You must enter 4 of the 5 parameters in the Red area");
    else if (green)
        text = QStringLiteral("You must enter 2 of the 3 parameters in the Green area");
    else
        return true;
    m_prompter.message(QStringLiteral("Detailed timing entry"), text, PromptIcon::Warning,
                       PromptButtons::Ok);
    return false;
}

// The modeline is rebuilt from the detailed values, always as non-interlaced. Example: total 800,
// back 48, sync 96 gives HSyncStart 656 and HSyncEnd 752.
bool ResolutionEditorModel::calc_detailed_parameters() {
    StepRunner step(m_errors, kEditorModule, QStringLiteral("calc_detailed_parameters"));
    const DT& d = detailed;
    // The derivation divides by the line total: a zero total is reported before anything changes.
    if (d.HTotalPixels == 0) {
        step.fail(Err::DivisionByZero, errorDescription(Err::DivisionByZero));
        return false;
    }
    ModelineRecord m = modeline;
    m.Name = d.Name;
    m.PixelClock = d.PixelClock;
    m.HDisp = d.HActivePixels;
    m.HSyncStart = d.HTotalPixels - d.HBackPixels - d.HSyncPixels;
    m.HSyncEnd = d.HTotalPixels - d.HBackPixels;
    m.HTotal = d.HTotalPixels;
    m.VDisp = d.VActiveLines;
    m.VSyncStart = d.VTotalLines - d.VBackLines - d.VSyncLines;
    m.VSyncEnd = d.VTotalLines - d.VBackLines;
    m.VTotal = d.VTotalLines;
    if (!step([&] { Modeline_ToScalerParams(m, scaler, 0); }))
        return false;
    // `modeline` is replaced only after the conversion succeeds, so a failure leaves both it and
    // `scaler` as they were.
    modeline = m;
    fill_scaler_parameters();
    return true;
}

bool ResolutionEditorModel::fill_detailed_parameters() {
    StepRunner step(m_errors, kEditorModule, QStringLiteral("fill_detailed_parameters"));
    const ScalerParams& s = scaler;
    const ModelineRecord& m = modeline;
    // Example: 31.469 kHz × 800 / 1000 = 25.175 MHz.
    const double pixelClock = s.HFreq * s.ClocksPerLine / 1000;
    // Every divisor is tested first: a resolution without a line rate, clock or totals is
    // reported and the tab keeps what it shows.
    if (pixelClock == 0 || s.HFreq == 0 || s.VTotal * s.HTotal == 0) {
        step.fail(Err::DivisionByZero, errorDescription(Err::DivisionByZero));
        return false;
    }
    DT& d = detailed;
    d.PixelClock = pixelClock;
    d.ScanRate = s.HFreq;
    d.HActivePixels = s.HActive;
    d.HActiveMicros = (1 / d.PixelClock) * d.HActivePixels;
    // The porches come from `modeline`, because the scaler values hold only sync widths and
    // starts.
    d.HFrontPixels = m.HSyncStart - m.HDisp;
    d.HFrontMicros = (1 / d.PixelClock) * d.HFrontPixels;
    d.HSyncPixels = s.HSync;
    d.HSyncMicros = (1 / d.PixelClock) * d.HSyncPixels;
    d.HBackPixels = m.HTotal - m.HSyncEnd;
    d.HBackMicros = (1 / d.PixelClock) * d.HBackPixels;
    d.HTotalPixels = s.HTotal;
    d.HTotalMicros = (1 / d.PixelClock) * d.HTotalPixels;
    // This works out to line rate in Hz over pixels per frame. Example: 31.469 × 800 × 1000 / (525
    // × 800) ≈ 59.94 Hz.
    d.Refresh = 1 / ((s.VTotal * s.HTotal) / (s.HFreq * s.ClocksPerLine * 1000));
    d.VActiveLines = s.VActive;
    d.VActiveMillis = (1 / d.ScanRate) * d.VActiveLines;
    d.VSyncLines = s.VSync;
    d.VSyncMillis = (1 / d.ScanRate) * d.VSyncLines;
    d.VFrontLines = m.VSyncStart - m.VDisp;
    d.VFrontMillis = (1 / d.ScanRate) * d.VFrontLines;
    d.VBackLines = m.VTotal - m.VSyncEnd;
    d.VBackMillis = (1 / d.ScanRate) * d.VBackLines;
    d.VTotalLines = s.VTotal;
    d.VTotalMillis = (1 / d.ScanRate) * d.VTotalLines;
    redisplay();
    txt_name = s.Name;
    // The flag boxes are read from `modeline.Flags`. setInterlacedBox signals only when its value
    // changes, so changed() is called afterwards regardless.
    chk_flags_rgb = m.Flags.contains(QLatin1Char('R')) ? 1 : 0;
    chk_flags_ccir = m.Flags.contains(QLatin1Char('C')) ? 1 : 0;
    setInterlacedBox(m.Flags.contains(QLatin1Char('I')) ? 1 : 0);
    changed();
    return true;
}
