/*
 * Builds the byte stream of one test card from its pair array: header pieces, blank lines of black
 * pairs, fill markers and line codes, one picture line per row, then the end code, padding and a
 * closing block. write is the one path that emits these bytes. It hands each piece to a PieceSink
 * in stream order and stops as soon as the sink refuses one. build collects the pieces into one
 * array. blankLineLength, preambleLength and streamLength compute the same sizes without building
 * bytes, so they must change together with the writers.
 */
#include "testcard_stream.h"

#include "block_frames.h"

namespace TestcardStream {

using SFrame::bytes;

QByteArray titleField(const QString& title, int* unencodable) {
    // Padding with 24 blanks and then cutting to 24 always gives exactly 24 characters: "Bars"
    // becomes "Bars" and 20 blanks, and a longer title loses its tail. Each UTF-16 unit is checked
    // alone, so a character outside the basic plane counts twice.
    const QString t = (title + QString(24, QLatin1Char(' '))).left(24);
    QByteArray out;
    int bad = 0;
    for (QChar c : t) {
        if (c.unicode() > 255) {
            ++bad;
            out.append('\0');
        } else {
            out.append(static_cast<char>(c.unicode()));
        }
    }
    if (unencodable)
        *unencodable = bad;
    return out;
}

// Only 24 title bytes plus 8 fixed bytes make the 32-byte half, so a title24 shorter than 24 bytes
// gives a shorter half; pass titleField's result.
QByteArray headerFirstHalf(const QByteArray& title24) {
    QByteArray out = title24.left(24);
    out.append(bytes({0x20, 0x00, 0x28, 0x00, 0x00, 0x04, 0x00, 0x00}));
    return out;
}

QByteArray headerSecondHalf(int width, int height) {
    QByteArray out(8, '\0');
    SFrame::appendLe16(out, width);
    SFrame::appendLe16(out, height);
    SFrame::appendLe16(out, 64);
    SFrame::appendLe16(out, 10);
    out.append(QByteArray(16, '\0'));
    return out;
}

QByteArray blackPair() {
    return bytes({0x80, 0x10, 0x80, 0x10});
}
QByteArray blankingRun() {
    return bytes({0x1D, 0xFF});
}
QByteArray lineStart(bool second) {
    return bytes({0xFF, 0x00, 0x00, second ? 0xA0 : 0x80});
}
QByteArray lineEnd(bool second) {
    return bytes({0xFF, 0x00, 0x00, second ? 0xB0 : 0x90});
}

QByteArray fillMarkers(int width) {
    QByteArray out;
    // Covers every pixel except the leading black pair. A marker with count FF stands for 256
    // pairs, which is 512 pixels, and the rest takes one marker for x/2 pairs. For width 720, x is
    // 718: one FF FF marker, then 206 pixels left, written as count 102.
    int x = width - 2;
    while (x > 0) {
        if (x >= 512) {
            out.append(bytes({0xFF, 0xFF}));
            x -= 512;
        } else {
            out.append(static_cast<char>(x / 2 - 1));
            out.append(static_cast<char>(0xFF));
            x = 0;
        }
    }
    return out;
}

QByteArray blankLine(int width, bool second) {
    return blackPair() + blankingRun() + lineStart(second) + blackPair() + fillMarkers(width) +
           lineEnd(second);
}

// Black pair 4, blanking run 2, start code 4, second black pair 4 and end code 4 make 18, plus 2
// per fill marker, one for each started 512 pixels. For width 720 this is 18 + 2 * 2 = 22, the
// same count fillMarkers produces.
int blankLineLength(int width) {
    return 18 + 2 * ((width - 2 + 511) / 512);
}

int elementBytes(const PairElement& e) {
    if (e.isReal())
        return 4;
    if (e.isMarker())
        return 2;
    return 0;
}

QByteArray pictureLine(const PairElement* row, int pairs) {
    QByteArray out = blackPair() + blankingRun() + lineStart();
    for (int c = 0; c < pairs; ++c) {
        const PairElement& e = row[c];
        if (e.isReal())
            out.append(bytes({e.Cb, e.Y1, e.Cr, e.Y2}));
        else if (e.isMarker())
            out.append(bytes({e.Cb, e.Y1}));
    }
    out.append(lineEnd());
    return out;
}

int preambleLength(int width) {
    return HeaderSize + BlankLines * blankLineLength(width);
}

qint64 streamLength(int width, qint64 pictureLineBytes) {
    const qint64 withEnd = preambleLength(width) + pictureLineBytes + 2;
    // Dividing and adding one always pads, even on a block boundary: 100 bytes pad to 128, and 96
    // also pad to 128. The closing block then brings the total to 160.
    const qint64 padded = (withEnd / BlockSize + 1) * BlockSize; // 1..32 bytes of padding
    return padded + BlockSize;
}

bool write(const PairArray& pairs, int width, int height, const QByteArray& title24,
           PieceSink& sink, bool withHeader) {
    const QByteArray black = blackPair();
    const QByteArray blackHalf = black.left(2);
    auto blackPairPieces = [&] {
        return sink.piece(blackHalf, false) && sink.piece(blackHalf, false);
    };

    if (withHeader && (!sink.piece(headerFirstHalf(title24), false) ||
                       !sink.piece(headerSecondHalf(width, height), false)))
        return false;

    for (int line = 0; line < BlankLines; ++line) {
        // Only the second of the blank lines takes the other start and end codes.
        const bool second = line == 1;
        if (!blackPairPieces() || !sink.piece(blankingRun(), false) ||
            !sink.piece(lineStart(second), false) || !blackPairPieces())
            return false;
        const QByteArray fill = fillMarkers(width);
        for (int i = 0; i < fill.size(); i += 2) {
            if (!sink.piece(fill.mid(i, 2), false) || !sink.afterFillMarker())
                return false;
        }
        if (!sink.piece(lineEnd(second), false))
            return false;
    }

    const int half = width / 2;
    QByteArray firstHalf(2, '\0');
    QByteArray secondHalf(2, '\0');
    QByteArray markerPiece(2, '\0');
    for (int r = 0; r < height; ++r) {
        if (!blackPairPieces() || !sink.piece(blankingRun(), false) ||
            !sink.piece(lineStart(), false))
            return false;
        const PairElement* row = pairs.data() + static_cast<size_t>(r) * half;
        for (int c = 0; c < half; ++c) {
            sink.beforeElement(r);
            const PairElement& e = row[c];
            if (e.isReal()) {
                firstHalf[0] = static_cast<char>(e.Cb);
                firstHalf[1] = static_cast<char>(e.Y1);
                secondHalf[0] = static_cast<char>(e.Cr);
                secondHalf[1] = static_cast<char>(e.Y2);
                if (!sink.piece(firstHalf, false) || !sink.piece(secondHalf, false))
                    return false;
            } else if (e.isMarker()) {
                markerPiece[0] = static_cast<char>(e.Cb);
                markerPiece[1] = static_cast<char>(e.Y1);
                if (!sink.piece(markerPiece, false))
                    return false;
            }
            if (!sink.afterElement(r))
                return false;
        }
        if (!sink.piece(lineEnd(), false))
            return false;
        sink.afterLine(r);
    }
    return sink.piece(QByteArray(2, '\0'), true) && sink.piece(QByteArray(BlockSize, '\0'), false);
}

namespace {
class CollectingSink : public PieceSink {
public:
    QByteArray out;
    bool piece(const QByteArray& p, bool final) override {
        out.append(p);
        if (final)
            out.append(QByteArray(BlockSize - static_cast<int>(out.size() % BlockSize), '\0'));
        return true;
    }
};
} // namespace

QByteArray build(const PairArray& pairs, int width, int height, const QString& title) {
    CollectingSink sink;
    write(pairs, width, height, titleField(title), sink);
    return sink.out;
}

} // namespace TestcardStream
