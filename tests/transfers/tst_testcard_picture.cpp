// Colour conversion, pair building and run marking of test-card pictures.
#include "testcard_picture.h"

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
    // Every pair of the picture's top-left W x H pixels goes through the per-pixel formula; a
    // pixel with alpha a counts as its colour times a / 255 (drawn over black).
    QFETCH(int, format);
    const int w = 64, h = 36;
    QImage argb(w + 3, h + 2, QImage::Format_ARGB32);
    quint32 seed = 77;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int alpha = format == QImage::Format_ARGB32 ? int(seed & 0xFF) : 255;
            argb.setPixel(x, y, qRgba(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF, alpha));
        }
    const QImage img = argb.convertToFormat(QImage::Format(format));
    PairArray pairs;
    QVERIFY(TestcardPicture::convertImage(img, w, h, pairs));
    QCOMPARE(pairs.size(), size_t(w / 2 * h));
    for (int y = 0; y < h; ++y)
        for (int c = 0; c < w / 2; ++c) {
            const QRgb a = img.pixel(2 * c, y), b = img.pixel(2 * c + 1, y);
            auto dark = [](QRgb p) {
                const QRgb pm = qPremultiply(p);
                return TestcardPicture::convertPixel(qRed(pm), qGreen(pm), qBlue(pm));
            };
            const PairElement expected = TestcardPicture::makePair(dark(a), dark(b));
            QVERIFY2(pairs[size_t(y * w / 2 + c)] == expected,
                     qPrintable(QStringLiteral("row %1 pair %2").arg(y).arg(c)));
        }
}

QTEST_GUILESS_MAIN(TestTestcardPicture)
#include "tst_testcard_picture.moc"
