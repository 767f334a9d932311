#pragma once
// The macro file (".q5m"): three header lines, then one line per record
// "DataType,Channel,Value,Cmd"; a hand-written file may also hold the steps "PAUSE",
// "DELAY,<seconds>" and "RATE,<seconds>". CR LF after every line.
//
// The reader takes the file line by line, at most 32767 step lines, and accepts only what playback
// can carry out safely: a write or read of a data type 128..255 on channel 0..10 (255 too for a
// write) with a value the six-digit frame can carry, an empty record "0,0,0,0", or a PAUSE, DELAY
// or RATE step. Numbers with a fraction are taken to whole numbers; a field that is not a number
// reads as 0 and seconds that are not a number as the limit. Anything else is skipped; both are
// counted in `problems`, so that the caller can report the file once. A file is refused as a whole
// when it is not text, when none of its step lines is taken, or when a record line holds a number
// its field of the record cannot hold (a channel beyond 16 bits; a data type, value or command
// beyond 32 bits; OutsideValues::fileNumber names the line and the column).

#include "records.h"

#include "text_lines.h"

#include <QByteArray>
#include <QString>
#include <vector>

inline const QString kMacroFileHeader = QStringLiteral("OMBRA2 Macro definition file");
// At most this many step lines are read (the record count is a 16-bit number).
constexpr int kMacroMaxLines = 32767;
// The largest macro file read; a full one takes well under a megabyte.
constexpr qint64 kMacroFileLimit = 4 * 1024 * 1024;
// Step kinds (DataType of a record whose Cmd is 255).
constexpr int32_t MacroStepCmd = 255;
constexpr int32_t MacroStepPause = 1;
constexpr int32_t MacroStepDelay = 2;
constexpr int32_t MacroStepRate = 3;
// The limits of the steps, in tenths of a second.
constexpr int32_t MacroDelayLimit = 6000;
constexpr int32_t MacroRateLimit = 600;

// The text of a macro file holding records 0..upper bound of `buffer`.
QByteArray macroFileBytes(const std::vector<MacroRecord>& buffer);

struct MacroFileRead {
    // Why the file is refused as a whole: its bytes are not text (then nothing else was read),
    // none of its step lines was taken, or a number its field cannot hold (then it carries no
    // records, problems or limit messages). Empty otherwise.
    QString refusal;
    // False when the second line does not name version 1.0 (or the file is shorter than that).
    bool versionOk = false;
    // Records 0..N-1 in file order, then one empty record (upper bound N).
    std::vector<MacroRecord> records;
    textfile::LineProblems problems;
    // A DELAY or RATE beyond its limit or not a number, in file order: true for a DELAY, false
    // for a RATE. Each was set to its limit.
    std::vector<bool> limitMessages;
};
MacroFileRead readMacroFile(const QByteArray& bytes);
