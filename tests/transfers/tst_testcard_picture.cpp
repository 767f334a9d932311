// Colour conversion, pair building and run marking of test-card pictures.
#include "testcard_picture.h"

#include <QCryptographicHash>
#include <QImage>
#include <QTest>

using TestcardPicture::Ycc;

Q_DECLARE_METATYPE(Ycc)

namespace {

PairElement letter(QChar c) {
    // Distinct real pairs for the letters A, B, C.
    const int k = c.unicode() - 'A';
    return PairElement{static_cast<quint8>(40 + k), 128, static_cast<quint8>(40 + k), 128};
}

// "AAAB" -> elements; rows separated by "|".
PairArray rows(const QString& text, int* width, int* height) {
    const QStringList rs = text.split(QLatin1Char('|'));
    PairArray out;
    for (const QString& r : rs)
        for (QChar c : r)
            out.push_back(letter(c));
    *height = static_cast<int>(rs.size());
    *width = static_cast<int>(rs.first().size()) * 2;
    return out;
}

// Elements back as tokens: a letter, "m<n>" for a marker, "-" for a removed element.
QString tokens(const PairArray& pairs) {
    QStringList out;
    for (const PairElement& e : pairs) {
        if (e.isMarker())
            out << QStringLiteral("m%1").arg(e.Cb);
        else if (e == PairElement{})
            out << QStringLiteral("-");
        else
            out << QString(QChar('A' + (e.Y1 - 40)));
    }
    return out.join(QLatin1Char(' '));
}

QString repeat(const QString& t, int n) {
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << t;
    return l.join(QLatin1Char(' '));
}

} // namespace

class TestTestcardPicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pixels_data();
    void pixels();
    void pairs_data();
    void pairs();
    void runMarking_data();
    void runMarking();
    void markedRowsDecodeToTheOriginal();
    void estimate();
    void picturesOfEveryPixelFormat_data();
    void picturesOfEveryPixelFormat();
    void rowsLongerThanABlock_data();
    void rowsLongerThanABlock();
    void everyColourKeepsItsBytes_data();
    void everyColourKeepsItsBytes();
    void leastStreamLength_data();
    void leastStreamLength();
};

void TestTestcardPicture::pixels_data() {
    QTest::addColumn<QColor>("rgb");
    QTest::addColumn<Ycc>("ycc");
    QTest::newRow("black") << QColor(0, 0, 0) << Ycc{16, 128, 128};
    QTest::newRow("white") << QColor(255, 255, 255) << Ycc{235, 128, 128};
    QTest::newRow("red") << QColor(255, 0, 0) << Ycc{82, 90, 240};
    QTest::newRow("blue") << QColor(0, 0, 255) << Ycc{41, 240, 110};
    QTest::newRow("green") << QColor(0, 255, 0) << Ycc{144, 54, 34};
    QTest::newRow("mid grey") << QColor(128, 128, 128) << Ycc{126, 128, 128};
}

void TestTestcardPicture::pixels() {
    QFETCH(QColor, rgb);
    QFETCH(Ycc, ycc);
    const Ycc got = TestcardPicture::convertPixel(rgb.red(), rgb.green(), rgb.blue());
    QCOMPARE(got.Y, ycc.Y);
    QCOMPARE(got.Cb, ycc.Cb);
    QCOMPARE(got.Cr, ycc.Cr);
}

void TestTestcardPicture::pairs_data() {
    QTest::addColumn<Ycc>("left");
    QTest::addColumn<Ycc>("right");
    QTest::addColumn<int>("y1");
    QTest::addColumn<int>("cb");
    QTest::addColumn<int>("y2");
    QTest::addColumn<int>("cr");
    QTest::newRow("two red") << Ycc{82, 90, 240} << Ycc{82, 90, 240} << 82 << 90 << 82 << 240;
    QTest::newRow("red and blue") << Ycc{82, 90, 240} << Ycc{41, 240, 110} << 82 << 165 << 41
                                  << 175;
    // Averages of x.5 go to the even neighbour: 100.5 -> 100, 101.5 -> 102.
    QTest::newRow("halves") << Ycc{50, 100, 101} << Ycc{60, 101, 102} << 50 << 100 << 60 << 102;
}

void TestTestcardPicture::pairs() {
    QFETCH(Ycc, left);
    QFETCH(Ycc, right);
    QFETCH(int, y1);
    QFETCH(int, cb);
    QFETCH(int, y2);
    QFETCH(int, cr);
    const PairElement e = TestcardPicture::makePair(left, right);
    QCOMPARE(int(e.Y1), y1);
    QCOMPARE(int(e.Cb), cb);
    QCOMPARE(int(e.Y2), y2);
    QCOMPARE(int(e.Cr), cr);
}

void TestTestcardPicture::runMarking_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("marked");
    QTest::newRow("run of 3 stays") << "AAAB"
                                    << "A A A B";
    QTest::newRow("run of 4") << "AAAAB"
                              << "A A m1 - B";
    QTest::newRow("row ends with a run of 5") << "CAAAAA"
                                              << "C A A m1 - A";
    QTest::newRow("row ends with a run of 4") << "CBAAAA"
                                              << "C B A A A A";
    QTest::newRow("continues the row above") << "BBBA|AAAC"
                                             << "B B B A A m1 - C";
    QTest::newRow("300 equal then B")
        << QString(300, QLatin1Char('A')) + QLatin1Char('B')
        << QStringLiteral("A A m251 ") + repeat("-", 251) + " A A m43 " + repeat("-", 43) + " B";
}

void TestTestcardPicture::runMarking() {
    QFETCH(QString, picture);
    QFETCH(QString, marked);
    int w = 0, h = 0;
    PairArray pairs = rows(picture, &w, &h);
    QVERIFY(TestcardPicture::markRuns(pairs, w, h));
    QCOMPARE(tokens(pairs), marked);
}

void TestTestcardPicture::markedRowsDecodeToTheOriginal() {
    // Rows of pseudo-random runs: decoding each marked row (a marker n = n + 1 copies of the
    // element before it, removed elements dropped) gives the row back.
    const int w = 2 * 700, h = 6;
    PairArray original;
    quint32 seed = 12345;
    for (int r = 0; r < h; ++r) {
        int c = 0;
        while (c < w / 2) {
            seed = seed * 1103515245u + 12345u;
            const int len = std::min<int>(w / 2 - c, 1 + (seed >> 16) % 400);
            const QChar l('A' + (seed >> 8) % 3);
            for (int i = 0; i < len; ++i)
                original.push_back(letter(l));
            c += len;
        }
    }
    PairArray marked = original;
    QVERIFY(TestcardPicture::markRuns(marked, w, h));
    for (int r = 0; r < h; ++r) {
        PairArray decoded;
        for (int c = 0; c < w / 2; ++c) {
            const PairElement& e = marked[static_cast<size_t>(r * w / 2 + c)];
            if (e.isMarker()) {
                QVERIFY2(!decoded.empty(), "a marker opens its row");
                QVERIFY(e.Cb >= 1 && e.Cb <= 251);
                for (int k = 0; k <= e.Cb; ++k)
                    decoded.push_back(decoded.back());
            } else if (e.isReal()) {
                decoded.push_back(e);
            }
        }
        const PairArray expected(original.begin() + r * w / 2, original.begin() + (r + 1) * w / 2);
        QVERIFY2(decoded == expected, qPrintable(QStringLiteral("row %1").arg(r)));
    }
}

void TestTestcardPicture::estimate() {
    // 4 per real pair, 2 per marker, 14 per line but the first.
    int w = 0, h = 0;
    PairArray pairs = rows(QStringLiteral("AAAAB|CCCCC"), &w, &h);
    QVERIFY(TestcardPicture::markRuns(pairs, w, h));
    QCOMPARE(tokens(pairs), QStringLiteral("A A m1 - B C C m1 - C"));
    QCOMPARE(TestcardPicture::estimateSize(pairs, h), qint64(6 * 4 + 2 * 2 + 14));
}

void TestTestcardPicture::picturesOfEveryPixelFormat_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("24-bit") << int(QImage::Format_RGB888);
    QTest::newRow("32-bit") << int(QImage::Format_RGB32);
    QTest::newRow("with alpha, drawn over black") << int(QImage::Format_ARGB32);
    QTest::newRow("palette") << int(QImage::Format_Indexed8);
}

void TestTestcardPicture::picturesOfEveryPixelFormat() {
    // The top-left 4 x 4 pixels of a 7 x 6 picture, in every pixel format, give the same pairs;
    // a pixel with alpha counts as drawn over black (alpha 0: black, white at 128: grey 128).
    QFETCH(int, format);
    const bool alpha = format == QImage::Format_ARGB32;
    const QRgb px[4][4] = {
        {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)},
        {qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)},
        {qRgb(128, 128, 128), qRgb(64, 32, 16), qRgb(200, 100, 50), qRgb(10, 20, 30)},
        {qRgba(255, 0, 0, alpha ? 0 : 255), qRgba(255, 255, 255, alpha ? 128 : 255), qRgb(0, 0, 0),
         qRgb(1, 2, 3)},
    };
    QImage argb(7, 6, QImage::Format_ARGB32);
    argb.fill(qRgb(90, 90, 90)); // outside the 4 x 4 taken
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            argb.setPixel(x, y, px[y][x]);
    // (A palette of these few colours is exact when made from opaque pixels.)
    const QImage img = alpha ? argb
                             : argb.convertToFormat(QImage::Format_RGB32)
                                   .convertToFormat(QImage::Format(format), Qt::AvoidDither);
    QCOMPARE(int(img.format()), format);
    PairArray pairs;
    QVERIFY(TestcardPicture::convertImage(img, 4, 4, pairs));
    // Y1, Cb, Y2, Cr of each pair, row by row.
    const QList<QList<int>> expected = {
        {235, 128, 16, 128},
        {82, 72, 144, 137},
        {41, 128, 210, 128},
        {169, 184, 107, 119},
        {126, 122, 50, 136},
        {122, 112, 31, 150},
        alpha ? QList<int>{16, 128, 126, 128} : QList<int>{82, 109, 235, 184},
        {16, 128, 17, 128},
    };
    QList<QList<int>> got;
    for (const PairElement& e : pairs)
        got.append({e.Y1, e.Cb, e.Y2, e.Cr});
    QCOMPARE(got, expected);
}

void TestTestcardPicture::rowsLongerThanABlock_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("24-bit") << int(QImage::Format_RGB888);
    QTest::newRow("32-bit") << int(QImage::Format_RGB32);
}

void TestTestcardPicture::rowsLongerThanABlock() {
    // 20 pixels a row: long rows are converted in blocks of pixels and the rest one pair at a
    // time; both give the bytes the single pixels give. The picture lies in a buffer that ends
    // with its last pixel, so a read past a row shows under the address sanitizer. The pairs
    // include averages of exact halves rounded down (pair 8 Cb) and up (pair 6 Cb, 7 Cr).
    QFETCH(int, format);
    const QRgb colours[20] = {
        qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(255, 0, 0),     qRgb(0, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 255, 0),   qRgb(0, 255, 255),   qRgb(255, 0, 255),
        qRgb(1, 2, 3),       qRgb(254, 253, 252), qRgb(128, 128, 128), qRgb(127, 129, 126),
        qRgb(10, 200, 30),   qRgb(200, 10, 30),   qRgb(64, 32, 16),    qRgb(16, 32, 64),
        qRgb(255, 255, 255), qRgb(0, 0, 0),       qRgb(90, 180, 45),   qRgb(45, 90, 180)};
    const int w = 20, h = 2;
    const int depth = format == QImage::Format_RGB888 ? 3 : 4;
    std::vector<uchar> buffer(static_cast<size_t>(w * h * depth));
    QImage img(buffer.data(), w, h, w * depth, QImage::Format(format));
    for (int x = 0; x < w; ++x) {
        img.setPixel(x, 0, colours[x]);
        img.setPixel(x, 1, colours[w - 1 - x]); // the second row mirrored
    }
    PairArray pairs;
    QVERIFY(TestcardPicture::convertImage(img, w, h, pairs));
    // Y1, Cb, Y2, Cr of each pair, row by row.
    const QList<QList<int>> expected = {
        {16, 128, 235, 128},  {82, 72, 144, 137},   {41, 128, 210, 128},  {169, 184, 107, 119},
        {17, 128, 233, 128},  {126, 128, 125, 128}, {121, 95, 75, 134},   {50, 130, 42, 131},
        {235, 128, 16, 128},  {134, 128, 90, 100},  {90, 128, 134, 100},  {16, 128, 235, 128},
        {42, 130, 50, 131},   {75, 95, 121, 134},   {125, 128, 126, 128}, {233, 128, 17, 128},
        {107, 184, 169, 119}, {210, 128, 41, 128},  {144, 72, 82, 137},   {235, 128, 16, 128},
    };
    QList<QList<int>> got;
    for (const PairElement& e : pairs)
        got.append({e.Y1, e.Cb, e.Y2, e.Cr});
    QCOMPARE(got, expected);
}

void TestTestcardPicture::everyColourKeepsItsBytes_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("24-bit") << int(QImage::Format_RGB888);
    QTest::newRow("32-bit") << int(QImage::Format_RGB32);
}

void TestTestcardPicture::everyColourKeepsItsBytes() {
    // All 2^24 colours once each, in a scrambled order so that neighbours of every kind are
    // averaged: the SHA-1 of the pairs is that of the pairs the single-pixel arithmetic gives.
    QFETCH(int, format);
    const int w = 4096, h = 4096;
    QImage img(w, h, QImage::Format(format));
    for (int y = 0; y < h; ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Multiplying by an odd number is a one-to-one map of 24-bit numbers.
            const quint32 c = (static_cast<quint32>(y * w + x) * 0x9E3779u) & 0xFFFFFF;
            if (format == QImage::Format_RGB888) {
                line[3 * x] = static_cast<uchar>(c >> 16);
                line[3 * x + 1] = static_cast<uchar>(c >> 8);
                line[3 * x + 2] = static_cast<uchar>(c);
            } else {
                reinterpret_cast<QRgb*>(line)[x] = 0xFF000000u | c;
            }
        }
    }
    PairArray pairs;
    QVERIFY(TestcardPicture::convertImage(img, w, h, pairs));
    const QByteArrayView bytes(reinterpret_cast<const char*>(pairs.data()),
                               static_cast<qsizetype>(pairs.size() * sizeof(PairElement)));
    QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(),
             QByteArray("86fe7989d095856f39a914cfa45863803c401785"));
}

void TestTestcardPicture::leastStreamLength_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<qint64>("least");
    QTest::addColumn<qint64>("black"); // the stream of a black picture of that size, 0 = not made
    // One colour is the shortest a picture can be: the least may not exceed it.
    QTest::newRow("640 x 480") << 640 << 480 << qint64(16672) << qint64(16672);
    QTest::newRow("4 x 2, no room for a marker") << 4 << 2 << qint64(384) << qint64(384);
    QTest::newRow("1016 x 8") << 1016 << 8 << qint64(640) << qint64(672);
    QTest::newRow("6000 x 5000") << 6000 << 5000 << qint64(670592) << qint64(0);
    QTest::newRow("8 x 30000") << 8 << 30000 << qint64(720320) << qint64(0);
    QTest::newRow("30000 x 30000") << 30000 << 30000 << qint64(18421600) << qint64(0);
}

void TestTestcardPicture::leastStreamLength() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(qint64, least);
    QFETCH(qint64, black);
    QCOMPARE(TestcardPicture::minimumStreamLength(width, height), least);
    if (black == 0)
        return;
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::black);
    PairArray pairs;
    QVERIFY(TestcardPicture::convertImage(img, width, height, pairs));
    QVERIFY(TestcardPicture::markRuns(pairs, width, height));
    const qint64 lines = TestcardPicture::estimateSize(pairs, height) + 14;
    QCOMPARE(TestcardStream::streamLength(width, lines), black);
}

QTEST_GUILESS_MAIN(TestTestcardPicture)
#include "tst_testcard_picture.moc"
