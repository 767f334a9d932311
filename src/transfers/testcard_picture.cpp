#include "testcard_picture.h"

#include <array>

namespace TestcardPicture {

namespace {

struct Tables {
    std::array<int, 256> studio{};
    Tables() {
        for (int v = 0; v < 256; ++v)
            studio[v] = 16 + (220 * v) / 256;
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
    // Premultiplied pixels are the colour drawn over black.
    const QImage src = image.format() == QImage::Format_ARGB32_Premultiplied ||
                               image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int half = width / 2;
    pairs.assign(static_cast<size_t>(half) * height, PairElement{});
    const auto& t = tables().studio;
    for (int r = 0; r < height; ++r) {
        const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(r));
        PairElement* out = pairs.data() + static_cast<size_t>(r) * half;
        for (int c = 0; c < half; ++c) {
            const QRgb a = line[2 * c];
            const QRgb b = line[2 * c + 1];
            const Ycc left = convertStudio(t[qRed(a)], t[qGreen(a)], t[qBlue(a)]);
            const Ycc right = convertStudio(t[qRed(b)], t[qGreen(b)], t[qBlue(b)]);
            out[c] = makePair(left, right);
            if (stop && stop())
                return false;
        }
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

qint64 estimateSize(const PairArray& pairs, int height) {
    qint64 size = 0;
    for (const PairElement& e : pairs)
        size += TestcardStream::elementBytes(e);
    return size + static_cast<qint64>(height - 1) * TestcardStream::LineCodeBytes;
}

} // namespace TestcardPicture
