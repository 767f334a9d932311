#pragma once
// The scaler's byte frames ("S" frames) that carry the resolution table, the test cards and the
// entry into the boot loader, and the two ready-made parameter reads used beside them.
//
// Layout: 'S', count (bytes after the count byte), command, operands, final byte. The final byte is
// the low 8 bits of the sum of all earlier bytes; the panel writes "?" in its place except in the
// reset and version frames. Frames are byte strings (one byte per character).

#include <QByteArray>
#include <initializer_list>
#include <optional>

namespace SFrame {

constexpr char Lead = 0x53;        // 'S'
constexpr char Placeholder = 0x3F; // '?', written where a checksum would stand
constexpr int DataBytes = 32;      // data bytes of one block
constexpr int BlockWriteLength = 41;
constexpr int BlockReadLength = 9;

// Block areas.
constexpr int AreaTestcards = 0;
constexpr int AreaResolution = 1;

// The byte string of the values, one byte each (the low 8 bits of each value).
QByteArray bytes(std::initializer_list<int> values);

// Low 8 bits of the sum of the bytes.
quint8 checksum(const QByteArray& bytes);

// The 16-bit little-endian fields of block payloads (resolution entries, test-card headers):
// appends the low 16 bits of `v`, low byte first; reads the field at byte `at`, which must lie
// inside `bytes`.
void appendLe16(QByteArray& out, int v);
int le16(const QByteArray& bytes, qsizetype at);

// 53 27 22 area item 00 lo hi, 32 data bytes, 3F. `data` must hold exactly 32 bytes.
QByteArray BlockWrite(int area, int item, int block, const QByteArray& data);
// 53 07 A2 area item 00 lo hi 3F.
QByteArray BlockRead(int area, int item, int block);
// 53 03 24 04 3F: readies the scaler for resolution pages; sent as hex text (StartFrameHex).
QByteArray StartFrame();
QByteArray StartFrameHex();
// 53 02 40 95: the scaler's acknowledgement.
QByteArray AckFrame();
// 53 06 04 01 55 AA 55 B2: restart into the boot loader.
QByteArray ResetFrame();
// 53 03 A4 07 3F: name of the firmware file.
QByteArray NameQuery();
// 53 03 81 1B F2: firmware version.
QByteArray VersionQuery();

// Ready-made parameter reads (hex text, "??" for the checksum digits).
QByteArray ResolutionCountRead(); // data type 216
QByteArray TestcardCountRead();   // data type 217

// The entry or card count from a parameter read answer: the two hex digits fifth and fourth from
// the end (the value's low byte). An answer too short to hold them, or whose two digits are not
// hex digits, is no answer.
std::optional<int> parseCount(const QByteArray& answer);
// The 32 data bytes of a block read answer (positions 9 to 40, counted from 1); empty when the
// answer is too short to hold them.
QByteArray blockData(const QByteArray& answer);
// The firmware name from a NameQuery answer: the bytes from position 8 up to the byte before the
// first NUL, blanks trimmed. Empty for the "unknown query" answer 53 02 00 55.
QByteArray nameFromAnswer(const QByteArray& answer);
// True for the answer of firmware that does not know the name query.
bool isUnknownQueryAnswer(const QByteArray& answer);
// The firmware version from a VersionQuery answer (code of the fifth byte); nullopt when short.
std::optional<int> versionFromAnswer(const QByteArray& answer);

} // namespace SFrame
