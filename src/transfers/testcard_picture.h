#pragma once
// Turning picture pixels into test-card pairs: limited-range YCbCr with the colour difference
// shared by each horizontal pair (4:2:2), then run marking and the size estimate.

#include "testcard_stream.h"

#include <QImage>
#include <QString>
#include <functional>

namespace TestcardPicture {

// Largest picture side the card header can describe.
constexpr int MaxSide = 32767;

struct Ycc {
    int Y = 0;
    int Cb = 0;
    int Cr = 0;
    bool operator==(const Ycc&) const = default;
};

// One pixel: studio range first (16 + floor(220 * v / 256)), then the integer matrix.
Ycc convertPixel(int r, int g, int b);
// The element of two neighbouring pixels; the colour differences are their averages, an exact
// half going to the even neighbour.
PairElement makePair(const Ycc& left, const Ycc& right);

// Rounds a picture side down to a multiple of 4.
inline int roundedSide(int side) {
    return side - side % 4;
}

// The fewest bytes a whole stream of a W x H picture can take, whatever its pixels. In a line,
// every marker stands for 2 to 252 elements and has a real pair of its own run before it and one
// after it, so a line of uniform colour is the shortest: two real pairs and a marker for every
// 254 pairs. A size whose minimum exceeds the card cannot be sent, and needs no decoding to know.
qint64 minimumStreamLength(int width, int height);

// Polled while a long loop runs: returns true to stop. The conversion calls it once per row, the
// run marking once per element; the callee keeps its own cost low (it lets window events run at
// most every few milliseconds).
using StopCheck = std::function<bool()>;

// The pairs of the top-left W x H pixels of `image` (W, H multiples of 4, within the image).
// Transparent pixels are taken as drawn over black. False when `stop` asked to stop.
bool convertImage(const QImage& image, int width, int height, PairArray& pairs,
                  const StopCheck& stop = {});

// Marks runs of equal pairs in place, row by row. False when `stop` asked to stop.
bool markRuns(PairArray& pairs, int width, int height, const StopCheck& stop = {});

// Bytes the picture lines will take, less one line's codes: 4 per real pair, 2 per marker, plus
// 14 for each line but the first.
qint64 estimateSize(const PairArray& pairs, int height);

} // namespace TestcardPicture
