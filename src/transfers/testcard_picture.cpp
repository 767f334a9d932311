#include "testcard_picture.h"

#include <array>

namespace TestcardPicture {

namespace {

struct Tables {
    std::array<int, 256> studio{};
    // The matrix products of each studio-range value, per channel.
    std::array<int, 256> yR{}, yG{}, yB{}, crR{}, crG{}, crB{}, cbR{}, cbG{}, cbB{};
    Tables() {
        for (int v = 0; v < 256; ++v) {
            const int s = 16 + (220 * v) / 256;
            studio[v] = s;
            yR[v] = 77 * s;
            yG[v] = 150 * s;
            yB[v] = 29 * s;
            crR[v] = 131 * s;
            crG[v] = -110 * s;
            crB[v] = -21 * s;
            cbR[v] = -44 * s;
            cbG[v] = -87 * s;
            cbB[v] = 131 * s;
        }
    }
};
const Tables& tables() {
    static const Tables t;
    return t;
}

// Floor division by 256 (arithmetic shift, also for negative sums).
inline int floor256(int v) {
    return v >> 8;
}

inline int averageHalfEven(int a, int b) {
    const int s = a + b;
    int q = s >> 1;
    if ((s & 1) && (q & 1))
        ++q;
    return q;
}

inline Ycc convertStudio(int r, int g, int b) {
    Ycc out;
    out.Y = floor256(77 * r + 150 * g + 29 * b + 128);
    out.Cr = floor256(131 * r - 110 * g - 21 * b + 128) + 128;
    out.Cb = floor256(-44 * r - 87 * g + 131 * b + 128) + 128;
    return out;
}

} // namespace

Ycc convertPixel(int r, int g, int b) {
    const auto& t = tables().studio;
    return convertStudio(t[r & 0xFF], t[g & 0xFF], t[b & 0xFF]);
}

PairElement makePair(const Ycc& left, const Ycc& right) {
    PairElement e;
    e.Y1 = static_cast<quint8>(left.Y);
    e.Y2 = static_cast<quint8>(right.Y);
    e.Cb = static_cast<quint8>(averageHalfEven(left.Cb, right.Cb));
    e.Cr = static_cast<quint8>(averageHalfEven(left.Cr, right.Cr));
    return e;
}

bool convertImage(const QImage& image, int width, int height, PairArray& pairs,
                  const StopCheck& stop) {
    // 24-bit pixels are read as they are; anything else as 32-bit premultiplied pixels, which
    // are the colours drawn over black.
    const bool packed = image.format() == QImage::Format_RGB888;
    const bool direct = packed || image.format() == QImage::Format_ARGB32_Premultiplied ||
                        image.format() == QImage::Format_RGB32;
    const QImage src = direct ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int half = width / 2;
    // Every element is written below: a vector of the right size is reused without clearing it.
    const size_t count = static_cast<size_t>(half) * height;
    if (pairs.size() != count)
        pairs.resize(count);
    const Tables& t = tables();
    // One pair from two pixels: convertPixel on each through the tables, then makePair.
    const auto pair = [&t](int r0, int g0, int b0, int r1, int g1, int b1) {
        PairElement e;
        e.Y1 = static_cast<quint8>(floor256(t.yR[r0] + t.yG[g0] + t.yB[b0] + 128));
        e.Y2 = static_cast<quint8>(floor256(t.yR[r1] + t.yG[g1] + t.yB[b1] + 128));
        e.Cb = static_cast<quint8>(
            averageHalfEven(floor256(t.cbR[r0] + t.cbG[g0] + t.cbB[b0] + 128) + 128,
                            floor256(t.cbR[r1] + t.cbG[g1] + t.cbB[b1] + 128) + 128));
        e.Cr = static_cast<quint8>(
            averageHalfEven(floor256(t.crR[r0] + t.crG[g0] + t.crB[b0] + 128) + 128,
                            floor256(t.crR[r1] + t.crG[g1] + t.crB[b1] + 128) + 128));
        return e;
    };
    for (int r = 0; r < height; ++r) {
        PairElement* out = pairs.data() + static_cast<size_t>(r) * half;
        if (packed) {
            const uchar* line = src.constScanLine(r);
            for (int c = 0; c < half; ++c, line += 6)
                out[c] = pair(line[0], line[1], line[2], line[3], line[4], line[5]);
        } else {
            const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(r));
            for (int c = 0; c < half; ++c) {
                const QRgb a = line[2 * c];
                const QRgb b = line[2 * c + 1];
                out[c] = pair(qRed(a), qGreen(a), qBlue(a), qRed(b), qGreen(b), qBlue(b));
            }
        }
        // Window events (and so the Abort button) only run inside the check: once per row is
        // as often as anything can change.
        if (stop && stop())
            return false;
    }
    return true;
}

bool markRuns(PairArray& pairs, int width, int height, const StopCheck& stop) {
    const int half = width / 2;
    PairElement previous{255, 255, 255, 0};
    for (int r = 0; r < height; ++r) {
        int n = 0;
        bool flag = false;
        for (int c = 1; c <= half; ++c) {
            const size_t i = static_cast<size_t>(r) * half + c - 1; // element i + 1
            const PairElement e = pairs[i];
            if (e == previous) {
                ++n;
                if (n > 253) {
                    flag = true;
                    --n;
                }
                if (c == half && n > 3) {
                    flag = true;
                    --n;
                }
            } else if (n <= 2) {
                n = 0;
            } else {
                flag = true;
            }
            if (flag) {
                const size_t j = i - static_cast<size_t>(n) + 1;
                pairs[j] = PairElement::marker(n - 2);
                for (size_t k = j + 1; k < i; ++k)
                    pairs[k] = PairElement{};
                n = 0;
                flag = false;
            }
            previous = pairs[i];
            if (stop && stop())
                return false;
        }
    }
    return true;
}

qint64 minimumStreamLength(int width, int height) {
    const qint64 pairsPerLine = width / 2;
    const qint64 elementBytes = 2 * ((pairsPerLine + 255) / 256);
    return TestcardStream::streamLength(width, (elementBytes + TestcardStream::LineCodeBytes) *
                                                   static_cast<qint64>(height));
}

qint64 estimateSize(const PairArray& pairs, int height) {
    qint64 size = 0;
    for (const PairElement& e : pairs)
        size += TestcardStream::elementBytes(e);
    return size + static_cast<qint64>(height - 1) * TestcardStream::LineCodeBytes;
}

} // namespace TestcardPicture
