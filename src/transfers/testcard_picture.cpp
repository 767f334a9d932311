#include "testcard_picture.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define Q5_PAIRS_SIMD 1
#endif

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

namespace {

#ifdef Q5_PAIRS_SIMD
// Sixteen pixels at a time in 16-bit lanes. The arithmetic is the tables' arithmetic, exactly:
// with the chroma offset folded into the rounding constant (128 * 256 + 128) every sum lies in
// 0..65535, so unsigned 16-bit lanes hold each sum whatever the order of its terms.
#define Q5_AVX2 __attribute__((target("avx2")))

// 16 + floor(220 * v / 256); 220 * 255 fits 16 bits.
Q5_AVX2 inline __m256i studio16(__m256i v) {
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(220)), 8),
                            _mm256_set1_epi16(16));
}

// floor((kr * r + kg * g + kb * b + constant) / 256) of studio-range values.
Q5_AVX2 inline __m256i weigh16(__m256i r, __m256i g, __m256i b, short kr, short kg, short kb,
                               short constant) {
    const __m256i rg = _mm256_add_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(kr)),
                                        _mm256_mullo_epi16(g, _mm256_set1_epi16(kg)));
    const __m256i bc =
        _mm256_add_epi16(_mm256_mullo_epi16(b, _mm256_set1_epi16(kb)), _mm256_set1_epi16(constant));
    return _mm256_srli_epi16(_mm256_add_epi16(rg, bc), 8);
}

// The average of each two neighbouring lanes, an exact half going to the even value; the result
// is in the low lane of each 32-bit lane.
Q5_AVX2 inline __m256i halfEven16(__m256i v) {
    const __m256i sum = _mm256_add_epi16(v, _mm256_srli_epi32(v, 16));
    const __m256i half = _mm256_srli_epi16(sum, 1);
    return _mm256_add_epi16(half,
                            _mm256_and_si256(_mm256_and_si256(sum, half), _mm256_set1_epi16(1)));
}

// Eight elements (Y1, Cb, Y2, Cr bytes) from the red, green and blue values of sixteen pixels.
Q5_AVX2 inline __m256i pairs16(__m256i r, __m256i g, __m256i b) {
    r = studio16(r);
    g = studio16(g);
    b = studio16(b);
    const short centred = static_cast<short>(0x8080);
    const __m256i y = weigh16(r, g, b, 77, 150, 29, 128);
    const __m256i cr = halfEven16(weigh16(r, g, b, 131, -110, -21, centred));
    const __m256i cb = halfEven16(weigh16(r, g, b, -44, -87, 131, centred));
    const __m256i cbByte = _mm256_slli_epi32(_mm256_and_si256(cb, _mm256_set1_epi32(0xFFFF)), 8);
    return _mm256_or_si256(_mm256_or_si256(y, cbByte), _mm256_slli_epi32(cr, 24));
}

// Red, green and blue of sixteen pixels, zero-extended to 16 bits, picked from `a` and `b` (each
// 128-bit half separately) by the byte indexes of the masks; -1 picks nothing.
Q5_AVX2 inline __m256i pick16(__m256i a, __m256i b, __m128i fromA, __m128i fromB) {
    return _mm256_or_si256(_mm256_shuffle_epi8(a, _mm256_broadcastsi128_si256(fromA)),
                           _mm256_shuffle_epi8(b, _mm256_broadcastsi128_si256(fromB)));
}

Q5_AVX2 inline __m256i load2(const void* low, const void* high) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(low))),
        _mm_loadu_si128(static_cast<const __m128i*>(high)), 1);
}

// 24-bit pixels R, G, B: `count` pixels (a multiple of 16) from `line` into count / 2 elements.
Q5_AVX2 void packedPairs(const uchar* line, int count, PairElement* out) {
    // Of each eight pixels, 0-2 come from their first 16 bytes and 3-7 from bytes 8-23: no byte
    // beyond the pixels converted is read.
    const __m128i rA = _mm_setr_epi8(0, -1, 3, -1, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i rB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 1, -1, 4, -1, 7, -1, 10, -1, 13, -1);
    const __m128i gA = _mm_setr_epi8(1, -1, 4, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i gB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, -1, 5, -1, 8, -1, 11, -1, 14, -1);
    const __m128i bA = _mm_setr_epi8(2, -1, 5, -1, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i bB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 3, -1, 6, -1, 9, -1, 12, -1, 15, -1);
    for (int i = 0; i < count; i += 16, line += 48, out += 8) {
        const __m256i a = load2(line, line + 24);
        const __m256i b = load2(line + 8, line + 32);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out),
            pairs16(pick16(a, b, rA, rB), pick16(a, b, gA, gB), pick16(a, b, bA, bB)));
    }
}

// 32-bit pixels (QRgb: B, G, R, A bytes in memory), as packedPairs.
Q5_AVX2 void wordPairs(const QRgb* line, int count, PairElement* out) {
    const __m128i rA = _mm_setr_epi8(2, -1, 6, -1, 10, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i rB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 2, -1, 6, -1, 10, -1, 14, -1);
    const __m128i gA = _mm_setr_epi8(1, -1, 5, -1, 9, -1, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i gB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 1, -1, 5, -1, 9, -1, 13, -1);
    const __m128i bA = _mm_setr_epi8(0, -1, 4, -1, 8, -1, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i bB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 0, -1, 4, -1, 8, -1, 12, -1);
    for (int i = 0; i < count; i += 16, line += 16, out += 8) {
        const __m256i a = load2(line, line + 8);
        const __m256i b = load2(line + 4, line + 12);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out),
            pairs16(pick16(a, b, rA, rB), pick16(a, b, gA, gB), pick16(a, b, bA, bB)));
    }
}

bool haveSimd() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

} // namespace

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
    // The pixels of each row taken sixteen at a time where the processor can; the rest one pair
    // at a time.
    int wide = 0;
#ifdef Q5_PAIRS_SIMD
    if (haveSimd())
        wide = 2 * half - (2 * half) % 16;
#endif
    for (int r = 0; r < height; ++r) {
        PairElement* out = pairs.data() + static_cast<size_t>(r) * half;
        if (packed) {
            const uchar* line = src.constScanLine(r);
#ifdef Q5_PAIRS_SIMD
            if (wide)
                packedPairs(line, wide, out);
#endif
            line += 3 * wide;
            for (int c = wide / 2; c < half; ++c, line += 6)
                out[c] = pair(line[0], line[1], line[2], line[3], line[4], line[5]);
        } else {
            const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(r));
#ifdef Q5_PAIRS_SIMD
            if (wide)
                wordPairs(line, wide, out);
#endif
            for (int c = wide / 2; c < half; ++c) {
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
    // A line of `half` pairs with m markers holds r >= 2m real pairs, and r + 252m >= half; the
    // markers stand for 2 or more elements each, so 4m <= half. Its elements take 4r + 2m bytes.
    const qint64 half = width / 2;
    qint64 least = 4 * half;
    for (qint64 m = 1; 4 * m <= half; ++m) {
        const qint64 r = std::max(2 * m, half - 252 * m);
        least = std::min(least, 4 * r + 2 * m);
        if (r == 2 * m)
            break; // more markers only add bytes
    }
    return TestcardStream::streamLength(width, (least + TestcardStream::LineCodeBytes) *
                                                   static_cast<qint64>(height));
}

qint64 estimateSize(const PairArray& pairs, int height) {
    qint64 size = 0;
    for (const PairElement& e : pairs)
        size += TestcardStream::elementBytes(e);
    return size + static_cast<qint64>(height - 1) * TestcardStream::LineCodeBytes;
}

} // namespace TestcardPicture
