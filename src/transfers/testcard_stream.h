#pragma once
// The test-card stream: the bytes of one card as the scaler stores it and as a ".tc" file holds it.
//
//   64-byte header | 11 blank lines | H picture lines | end code 00 00 | 1..32 zero bytes of
//   padding up to the next multiple of 32 | a closing block of 32 zero bytes
//
// Picture data use the 4:2:2 byte order Cb, Y, Cr, Y. A run marker "n FF" stands for n + 1 further
// copies of the pair before it on the same line.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// Two neighbouring pixels of one row: a real pair (all bytes non-zero), a run marker (Y1 = FF,
// Cb = count, Y2 = Cr = 0) or a removed element (all zero).
struct PairElement {
    quint8 Y1 = 0;
    quint8 Cb = 0;
    quint8 Y2 = 0;
    quint8 Cr = 0;
    bool operator==(const PairElement&) const = default;
    bool isReal() const { return Y1 && Cb && Y2 && Cr; }
    bool isMarker() const { return Y1 && Cb && !Y2 && !Cr; }
    static PairElement marker(int count) { return {0xFF, static_cast<quint8>(count), 0, 0}; }
};

// The pairs of a picture, row by row: element r * W/2 + c - 1 is pair column c (1..W/2) of row r.
using PairArray = std::vector<PairElement>;

namespace TestcardStream {

constexpr int CardLimit = 270336; // bytes of one card: 8448 blocks of 32
constexpr int BlockSize = 32;
constexpr int HeaderSize = 64;
constexpr int BlankLines = 11;
constexpr int LineCodeBytes = 14; // black pair, blanking run, start and end codes

// The 24-byte title field: the title filled with blanks and cut to 24 characters. Characters that
// do not fit one byte are counted in `unencodable` and written as 0.
QByteArray titleField(const QString& title, int* unencodable = nullptr);
// The two 32-byte header pieces.
QByteArray headerFirstHalf(const QByteArray& title24);
QByteArray headerSecondHalf(int width, int height);

QByteArray blackPair();
QByteArray blankingRun();
QByteArray lineStart(bool secondBlankLine = false);
QByteArray lineEnd(bool secondBlankLine = false);
// The fill markers of a blank line, each two bytes, for W - 2 pixels.
QByteArray fillMarkers(int width);
QByteArray blankLine(int width, bool second);
int blankLineLength(int width);
// One picture line: codes and the row's elements.
QByteArray pictureLine(const PairElement* row, int pairs);
// The bytes an element takes in a line: 4 for a real pair, 2 for a marker, 0 otherwise.
int elementBytes(const PairElement& e);

// Bytes of the header and the blank lines (where the picture lines begin).
int preambleLength(int width);
// Length of the whole stream, given the length of its picture lines (codes included).
qint64 streamLength(int width, qint64 pictureLineBytes);

// Receives the pieces of a stream in order, with the points where a writer may report progress
// or stop. Every call that returns false stops the writer at once.
class PieceSink {
public:
    virtual ~PieceSink() = default;
    // `final` marks the end code; the sink pads it to the block boundary.
    virtual bool piece(const QByteArray& piece, bool final) = 0;
    virtual bool afterFillMarker() { return true; }
    virtual void beforeElement(int /*row*/) {}
    virtual bool afterElement(int /*row*/) { return true; }
    virtual void afterLine(int /*row*/) {}
};

// Writes the stream of a picture piece by piece into `sink`; false when the sink stopped it.
// Pieces: the header halves, each black pair as two 2-byte pieces, each marker and code, each
// real pair as two pieces (Cb Y1, then Cr Y2), the end code (final), then the closing block.
// With withHeader false the writer starts at the blank lines (the caller wrote the header).
bool write(const PairArray& pairs, int width, int height, const QByteArray& title24,
           PieceSink& sink, bool withHeader = true);

// The whole stream of a picture as one byte string.
QByteArray build(const PairArray& pairs, int width, int height, const QString& title);

} // namespace TestcardStream
