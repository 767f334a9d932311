#pragma once
// The preset file (".q5p"): three header lines, then for each preset 0..4 a line
// "<NEWPRESETp>" followed by one "DataType,Value" line per entry; CR LF after every line.
//
// The reader takes the file line by line and never trusts it: the presets stay exactly 0..4, at
// most 101 entries each, and a header met again starts its preset afresh. An item that is not a
// number reads as 0. A line it cannot use is skipped, and a number too large for its field is not
// stored (its entry still counts); both are counted in `problems`, so that the caller can report
// the file once. A file that is not text, or none of whose lines after the three header lines is
// a preset header or an entry, is refused as a whole: it holds no presets to replace those held.

#include "records.h"

#include "text_lines.h"

#include <QByteArray>
#include <QString>

inline const QString kPresetFileHeader = QStringLiteral("OMBRA2 Preset definition file");
// The largest preset file read: five full presets take about 10 KB.
constexpr qint64 kPresetFileLimit = 1024 * 1024;

// The text of a preset file holding `presets`.
QByteArray presetFileBytes(const PresetArrayType& presets);

struct PresetFileRead {
    // False when the file is not a preset file at all (not text, fewer than three lines, or no line
    // the reader can use); `refusal` says so.
    bool ok = false;
    QString refusal;
    PresetArrayType presets{};
    textfile::LineProblems problems;
};
PresetFileRead readPresetFile(const QByteArray& bytes);
