#pragma once
// Reading test cards that come from outside the program: the 32-byte segments of a card read back
// from the scaler, where such a read ends, and the header of a ".tc" file (the card's stream as
// sent to the scaler, nothing before or after it). Every size here is bounded by the card's.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace TestcardFile {

constexpr qint64 HeaderBytes = 64;
constexpr qint64 MaxBytes = 270336; // one card: 8448 blocks of 32 bytes
constexpr int SegmentBytes = 32;
constexpr int LastReadBlock = 8448; // a read asks for blocks 0..8448

struct Header {
    QString title;  // 24 characters, one per byte
    int width = 0;  // bytes 40 and 41, low byte first, unsigned
    int height = 0; // bytes 42 and 43
};

// The fields of a ".tc" header from the file's first 64 bytes; nullopt when there are fewer.
std::optional<Header> readHeader(const QByteArray& bytes);

// The segment a block-read answer carries: the answer without its first 8 and its last byte.
// nullopt when the answer is not a whole 41-byte frame, so no segment of another length is ever
// stored.
std::optional<QByteArray> segmentOf(const QByteArray& answer);

// Where the header and the blank lines of a card of this width end (bytes from the start). Their
// fill markers may look like an end mark, so the read never tests the segments before it.
qint64 preambleEnd(int width);
// The card's width as segment 1 holds it (stream bytes 40 and 41); 0 when it is too short.
int widthFromSegment1(const QByteArray& segment1);

// True when segment `index` ends a read: from index 4 on, and only once the segment begins at or
// beyond `preambleEnd`: a run of 20 zero bytes starting at its ninth byte or later, or first
// three bytes FF FF FF.
bool endsRead(const QByteArray& segment, int index, qint64 preambleEnd);

// Makes the segments of a read that ended at an end mark (the last segment) into the card's whole
// stream. A last segment beginning FF FF FF is erased memory and is dropped. At the run of zero
// bytes the stream is completed as it was written: its end code is the first two bytes of that
// run, zero bytes pad it to the end of its block, and a closing block of 32 zero bytes follows.
// Bytes that cannot end a stream (zeros from before the segment preceding the mark) and a stream
// that would be longer than a card are left as they were read.
void completeRead(QList<QByteArray>& segments);

} // namespace TestcardFile
