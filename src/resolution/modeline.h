#pragma once
// The timing the resolution editor works on, in two forms: ModelineRecord (a Linux-style modeline:
// pixel clock and the eight horizontal and vertical positions) and ScalerParams (what the scaler
// shows in its "Adjust image parameters" menu and keeps in its resolution table).

#include <QString>
#include <cstdint>

struct ModelineRecord {
    QString Name;          // quotes removed, underscores turned into spaces
    double PixelClock = 0; // MHz
    double HDisp = 0;      // pixels
    double HSyncStart = 0; // pixels
    double HSyncEnd = 0;   // pixels
    double HTotal = 0;     // pixels
    double VDisp = 0;      // lines
    double VSyncStart = 0; // lines
    double VSyncEnd = 0;   // lines
    double VTotal = 0;     // lines
    QString Flags;         // flag letters of the resolution on show (R, C, I)
    bool operator==(const ModelineRecord&) const = default;
};

struct ScalerParams {
    QString Name;
    double HFreq = 0;         // kHz
    double ClocksPerLine = 0; // pixels
    double LinesPerField = 0; // lines
    double HActive = 0;
    double VActive = 0;
    double HSync = 0;
    double VSync = 0;
    double HStart = 0; // pixels from the end of horizontal sync to the end of the line
    double VStart = 0; // lines from the end of vertical sync to the end of the field
    double HTotal = 0;
    double VTotal = 0;
    int16_t HSyncNegative = 0; // -1 negative, 0 positive
    int16_t VSyncNegative = 0;
    QString Flags; // flag letters for a new or updated table entry ("R", "RI", ...)
    bool operator==(const ScalerParams&) const = default;
};

// Module text of the editor window's error reports.
inline const QString kEditorModule = QStringLiteral("ModeForge - frm_resCreateEdit (Code)");

// Reduces every run of spaces to one space.
QString collapseSpaces(QString text);

// The flag words of a modeline text (case-sensitive): -1 where a pair has no word.
struct ModelineWords {
    bool interlaced = false;
    int hButton = -1; // 1 "+hsync", 0 "-hsync"
    int vButton = -1; // 1 "+vsync", 0 "-vsync"
};
ModelineWords modelineWords(const QString& text);

// Reads the name and the nine numbers of a (space-collapsed) modeline text into `record`, storing
// each field as soon as it is read. A text without two double quotes, with fewer than nine numbers
// or with a field that is not a number raises ScalerError; the fields stored before it keep their
// new values.
void readModelineFields(const QString& text, ModelineRecord& record);

// Derives the scaler's values from the modeline. A zero HTotal raises ScalerError (division by
// zero) and leaves `params` as it was.
void Modeline_ToScalerParams(const ModelineRecord& modeline, ScalerParams& params,
                             int16_t interlaced);

// The scaler modeline line: one 122-character line in the layout of a resolution data file line.
QString scalerModelineLine(const ScalerParams& params, bool interlacedChecked);
