/*
 * Turns a modeline text into a ModelineRecord, turns that into the scaler's values, and writes
 * those values back out as the scaler's modeline line. The text is first reduced to single spaces.
 * modelineWords then picks out the flag words, and readModelineFields reads the quoted name and
 * the nine numbers. Modeline_ToScalerParams derives the line frequency, sync widths and start
 * positions. A bad text or a zero line total raises ScalerError for the caller to report.
 */
#include "modeline.h"

#include "error_control.h"
#include "timing_text.h"

#include <QStringList>

using timing::roundEven;
using timing::shortestNumber;

// The loop is needed because one replace pass does not finish the job. Three spaces become two
// after the first pass and one after the second.
QString collapseSpaces(QString text) {
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    return text;
}

// Each word is a plain substring test on the whole text, the quoted name included. When both
// "+hsync" and "-hsync" appear, the "+" word wins.
ModelineWords modelineWords(const QString& text) {
    ModelineWords w;
    w.interlaced = text.contains(QLatin1String("interlaced"));
    if (text.contains(QLatin1String("+hsync")))
        w.hButton = 1;
    else if (text.contains(QLatin1String("-hsync")))
        w.hButton = 0;
    if (text.contains(QLatin1String("+vsync")))
        w.vButton = 1;
    else if (text.contains(QLatin1String("-vsync")))
        w.vButton = 0;
    return w;
}

void readModelineFields(const QString& text, ModelineRecord& record) {
    const qsizetype q1 = text.indexOf(QLatin1Char('"'));
    // The closing quote is searched for only when an opening one exists. Either one missing gives
    // q2 < 0.
    const qsizetype q2 = q1 < 0 ? -1 : text.indexOf(QLatin1Char('"'), q1 + 1);
    if (q2 < 0)
        throw ScalerError(Err::InvalidCall,
                          QStringLiteral("The modeline has no name in double quotes"));
    // The slice starts at the opening quote and stops before the closing one, so the remove below
    // takes out that leading quote.
    QString name = text.mid(q1, q2 - q1).trimmed();
    name.remove(QLatin1Char('"'));
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    record.Name = name;

    // The order matches the modeline's number order, so the k-th number after the name lands in
    // the k-th field.
    double ModelineRecord::*const fields[9] = {
        &ModelineRecord::PixelClock, &ModelineRecord::HDisp,    &ModelineRecord::HSyncStart,
        &ModelineRecord::HSyncEnd,   &ModelineRecord::HTotal,   &ModelineRecord::VDisp,
        &ModelineRecord::VSyncStart, &ModelineRecord::VSyncEnd, &ModelineRecord::VTotal};
    qsizetype space = q2;
    for (int k = 0; k < 9; ++k) {
        // Each number starts at a space, so the text must already be collapsed to single spaces.
        space = text.indexOf(QLatin1Char(' '), space + 1);
        if (space < 0)
            throw ScalerError(Err::InvalidCall,
                              QStringLiteral("The modeline holds fewer than nine numbers"));
        qsizetype next = text.indexOf(QLatin1Char(' '), space + 1);
        // Only the ninth number may run to the end of the text. Any word after it, such as a sync
        // flag, ends it at the next space.
        if (next < 0) {
            if (k < 8)
                throw ScalerError(Err::InvalidCall,
                                  QStringLiteral("The modeline holds fewer than nine numbers"));
            next = text.size();
        }
        // Example: `"640x480" 25.175 640 656 752 800 480 490 492 525` gives PixelClock 25.175 and
        // VTotal 525, with the last number running to the end of the text.
        const auto value = timing::plainNumber(QStringView(text).mid(space, next - space));
        if (!value)
            throw ScalerError(Err::TypeMismatch, errorDescription(Err::TypeMismatch));
        record.*fields[k] = *value;
    }
}

void Modeline_ToScalerParams(const ModelineRecord& m, ScalerParams& p, int16_t interlaced) {
    if (m.HTotal == 0)
        throw ScalerError(Err::DivisionByZero, errorDescription(Err::DivisionByZero));
    // The results are built in a copy, and `params` is written once at the end.
    ScalerParams r = p;
    r.Name = m.Name;
    // A pixel clock in MHz times 1000 over pixels per line gives kHz. Example: 25.175 × 1000 / 800
    // = 31.469 kHz, which is halved when interlaced.
    r.HFreq = m.PixelClock * 1000 / m.HTotal;
    if (interlaced)
        r.HFreq /= 2;
    r.ClocksPerLine = m.HTotal;
    r.LinesPerField = interlaced ? roundEven(m.VTotal * 2) : m.VTotal;
    r.HActive = m.HDisp;
    r.VActive = interlaced ? roundEven(m.VDisp * 2) : m.VDisp;
    // Positions are counted from the end of sync to the end of the line or field. Example: 800 −
    // 752 = 48 pixels, 525 − 492 = 33 lines, HSync 752 − 656 = 96.
    r.HStart = m.HTotal - m.HSyncEnd;
    r.HTotal = m.HTotal;
    r.VTotal = r.LinesPerField;
    r.VStart = m.VTotal - m.VSyncEnd;
    r.HSync = m.HSyncEnd - m.HSyncStart;
    r.VSync = m.VSyncEnd - m.VSyncStart;
    p = r;
}

QString scalerModelineLine(const ScalerParams& p, bool interlacedChecked) {
    // Two letters, horizontal then vertical: N for a negative sync word, P for a positive one.
    const QString misc =
        QLatin1String(p.HSyncNegative ? "N" : "P") + QLatin1String(p.VSyncNegative ? "N" : "P");
    // HFreq is in kHz, so times 1000 it becomes a whole even number of Hz.
    return timing::dataLine({p.Name, interlacedChecked ? QStringLiteral("RI") : QStringLiteral("R"),
                             shortestNumber(p.HActive), shortestNumber(p.VActive),
                             shortestNumber(roundEven(p.HFreq * 1000)), QStringLiteral("00"),
                             shortestNumber(p.HTotal), shortestNumber(p.VTotal),
                             shortestNumber(p.HSync), shortestNumber(p.VSync),
                             shortestNumber(p.HStart), shortestNumber(p.VStart), misc});
}
