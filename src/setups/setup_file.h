#pragma once
// The ".q5s" setup file as bytes: a writer and a reader over plain tables, no files, no windows.
//
// A setup file is a sequence of 128-byte records (record n starts at byte (n - 1) * 128), each
// holding at most one element at its start, the rest zero; bytes beyond the end of a file read as
// zero. Records 1-23 are the header (version, item mask, 0, the tables' upper bounds, the preset
// record count); the sections follow from record 24, each starting at 24 plus the *bounds* of the
// sections before it, so a section's last element shares its record with the next section written
// there and is overwritten by it. The writer keeps that layout byte for byte; the reader takes an
// element only from a record it owns and gives a shadowed element a safe default.
//
// The reader trusts nothing: bounds, lengths and shapes are checked, nothing is read outside a
// record, and every table comes back whole in a staging copy that the caller commits or drops.

#include "records.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace setupfile {

constexpr int RecordSize = 128;
constexpr int FirstSectionRecord = 24;
constexpr int PresetRecordsEach = 203; // Count, then 101 x (Value, DataType)
constexpr int MaxBound = 32767;        // bounds are stored as 16-bit words
// The largest test-card bound: a read of a whole card gives segments 0..8448 and the empty one
// after them.
constexpr int MaxTestcardBound = 8449;
// The header: records 1 to 23.
constexpr int HeaderBytes = 23 * RecordSize;
constexpr int WrittenVersion = 2;

// The tables a setup file carries.
struct Tables {
    DataTypeTableArray dataTypes{};
    ButtonDefsArray buttons{};
    PresetArrayType presets{};
    ResolutionArrayType resolutions = ResolutionArrayType(1);
    std::array<TestcardSegments, TestcardCount> testcards{};
};

// An element the writer could not store (it does not fit its record, or a number does not fit
// its field); the rest of the file is written.
struct SkippedElement {
    QString what; // e.g. "resolution entry 3"
    QString why;
};

struct WriteResult {
    QByteArray bytes;
    std::vector<SkippedElement> skipped;
    // The resolution entry left out because the first test card written took its record (the
    // table's last entry), or -1.
    int resolutionLeftOut = -1;
};

// Writes a version-2 file holding the chosen items (ItemMask bits) of `tables`. The header always
// holds every bound. Throws ScalerError(Overflow) when a table's upper bound exceeds 32767.
WriteResult write(const Tables& tables, int items);

// The form of a file, told by the first word of record 1.
enum class Form { NotSetup, Headerless, Version1, Version2 };
Form formOf(const QByteArray& bytes);

// What the header says, checked. `refusal` is empty when the file can be read, and otherwise
// says why not in plain words ("it is not a setup file"). A table smaller than the program's
// loads at the file's bounds; a larger one is refused, and so is a test card larger than a card.
struct Header {
    Form form = Form::NotSetup;
    int mask = 0; // the file's item mask (header forms)
    int D = 0, Bb = 0, Bp = 0, Br = 0, P = 0;
    std::array<int, TestcardCount> T{};
    QString refusal;
};
Header readHeader(const QByteArray& bytes);

// The bytes a reader needs of a file with this (accepted) header: anything beyond lies past every
// record the header addresses.
qint64 bytesNeeded(const Header& h);

struct ReadResult {
    bool ok = false;
    QString refusal; // why the file was refused (ok false)
    // Items whose tables are in `tables` and replace the program's (headerless: settings and
    // presets).
    int loaded = 0;
    // Elements that did not fit their record and were cleared; the rest of the file is read.
    int clearedElements = 0;
    Tables tables;
};

// Reads the items `items` (already limited to the file's mask by the caller, or any value for a
// headerless file, which ignores it) into fresh tables. A data-type row that is not in the file or
// cannot be read takes its row of `defaultRows` (the start-up flags, values zero).
ReadResult read(const QByteArray& bytes, int items, const DataTypeTableArray& defaultRows);

// Element codecs, exposed for tests of the layouts. These are the file's own layouts, not the
// records' byte forms of records.h; a button keeps ButtonDef's field order.
QByteArray encodeRow(const DataTypeRecord& row);
QByteArray encodeButton(const ButtonDef& button);
QByteArray encodeResolution(const ResolutionRecord& entry);
QByteArray encodeSegment(const QByteArray& segment);

} // namespace setupfile

// A test-card segment as the file's byte array: element 0 is 0, elements 1..n the characters.
void User_UnicodeArray(const QByteArray& text, QByteArray& bytes);
// The segment back from the file's byte array: the 32 characters of elements 1..32 when the
// array's upper bound is exactly 32, otherwise the empty segment.
void User_UnicodeString(QByteArray& text, const QByteArray& bytes);
