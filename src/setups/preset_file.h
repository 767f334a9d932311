#pragma once
// The preset file (".q5p"): three header lines, then for each preset 0..4 a line
// "<NEWPRESETp>" followed by one "DataType,Value" line per entry; CR LF after every line.
//
// The reader takes the file line by line and never trusts it: the presets stay exactly 0..4, at
// most 101 entries each, and a header met again starts its preset afresh. An item that is not a
// number reads as 0. A line it cannot use is skipped and counted in `problems`, so that the
// caller can report the file once. A file is refused as a whole, holding no presets to replace
// those held, when it is not text, when none of its lines after the three header lines is a preset
// header or an entry, or when an entry holds a number its field cannot hold (a data type beyond
// 16 bits, a value beyond 32 bits; OutsideValues::fileNumber names the line and the column).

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
    // Why the file is refused as a whole; empty when its presets are taken. A refused file leaves
    // `presets` empty.
    QString refusal;
    PresetArrayType presets{};
    textfile::LineProblems problems;
};
PresetFileRead readPresetFile(const QByteArray& bytes);
