// The picture conversion against an outside reference: ffmpeg's rgb24 -> uyvy422 conversion
// (BT.601, limited range). Every Y, Cb and Cr sample must be within 1 of ours, before run marking.
#include "outside_tool.h"
#include "testcard_picture.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Colour bars, ramps of each primary and of grey, and seeded noise.
QImage referencePicture(int w, int h) {
    // Format_RGB888 keeps each pixel as three bytes in r, g, b order, the layout ffmpeg's rgb24
    // input reads.
    QImage img(w, h, QImage::Format_RGB888);
    const QRgb barColours[] = {qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255),
                               qRgb(0, 255, 0),     qRgb(255, 0, 255), qRgb(255, 0, 0),
                               qRgb(0, 0, 255),     qRgb(0, 0, 0)};
    // A fixed seed gives the noise rows the same pixels on every run.
    quint32 seed = 2024;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Ramps from 0 to 255 across the row (x = 319 gives 255 when w = 320); w must be at
            // least 2.
            const int v = x * 255 / (w - 1);
            QRgb c;
            // Cuts the picture into six bands of rows; with h = 120 each band is 20 rows, and
            // bands 4 and 5 are both noise.
            switch (y * 6 / h) {
            case 0:
                // Eight bars, each w / 8 = 40 pixels wide at w = 320.
                c = barColours[x * 8 / w];
                break;
            case 1:
                c = qRgb(v, v, v);
                break;
            case 2:
                // The mask wraps the product, so blue steps sharply: v = 40 gives 280 & 0xFF = 24.
                c = qRgb(v, 255 - v, (v * 7) & 0xFF);
                break;
            case 3:
                c = qRgb((v * 3) & 0xFF, v, 255 - v);
                break;
            default:
                // The generator moves one step per noise pixel in row order, so the noise depends
                // only on w and h.
                seed = seed * 1664525u + 1013904223u;
                c = qRgb(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF);
            }
            img.setPixel(x, y, c);
        }
    }
    return img;
}

} // namespace

class TestTestcardColour : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void agreesWithFfmpeg();
};

void TestTestcardColour::agreesWithFfmpeg() {
    Q5_REQUIRE_OUTSIDE_TOOL("ffmpeg", "ffmpeg");
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const int w = 320, h = 120;
    const QImage picture = referencePicture(w, h);
    QTemporaryDir dir;
    QByteArray rgb;
    // Copies exactly w * 3 bytes per row, so any scanline padding is left out of the packed
    // rawvideo input.
    for (int y = 0; y < h; ++y)
        rgb.append(reinterpret_cast<const char*>(picture.constScanLine(y)), w * 3);
    QFile in(dir.filePath(QStringLiteral("in.rgb")));
    QVERIFY(in.open(QIODevice::WriteOnly) && in.write(rgb) == rgb.size());
    in.close();

    QProcess p;
    p.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                     QStringLiteral("rgb24"), QStringLiteral("-s"),
                     QStringLiteral("%1x%2").arg(w).arg(h), QStringLiteral("-i"), in.fileName(),
                     QStringLiteral("-pix_fmt"), QStringLiteral("uyvy422"), QStringLiteral("-f"),
                     QStringLiteral("rawvideo"), dir.filePath(QStringLiteral("out.uyvy"))});
    // Waits up to 60 seconds for ffmpeg to exit.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QFile out(dir.filePath(QStringLiteral("out.uyvy")));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray uyvy = out.readAll();
    // uyvy422 takes 4 bytes per pair of pixels, so 2 bytes per pixel.
    QCOMPARE(uyvy.size(), w * h * 2);

    PairArray pairs;
    QVERIFY(TestcardPicture::convertImage(picture, w, h, pairs));
    int worst = 0;
    for (int i = 0; i < w * h / 2; ++i) {
        const PairElement& e = pairs[static_cast<size_t>(i)];
        // Pair i is bytes 4i to 4i+3, in the order Cb, Y1, Cr, Y2; the quint8 cast keeps bytes
        // above 127 from turning negative.
        const auto ref = [&](int k) { return int(quint8(uyvy.at(4 * i + k))); };
        const int diffs[] = {std::abs(e.Cb - ref(0)), std::abs(e.Y1 - ref(1)),
                             std::abs(e.Cr - ref(2)), std::abs(e.Y2 - ref(3))};
        for (int d : diffs) {
            // Fails at the first sample more than 1 away and reports its row as i / (w / 2).
            if (d > 1)
                QFAIL(qPrintable(QStringLiteral("pair %1 (row %2): ours Cb %3 Y %4 Cr %5 Y %6, "
                                                "ffmpeg %7 %8 %9 %10")
                                     .arg(i)
                                     .arg(i / (w / 2))
                                     .arg(e.Cb)
                                     .arg(e.Y1)
                                     .arg(e.Cr)
                                     .arg(e.Y2)
                                     .arg(ref(0))
                                     .arg(ref(1))
                                     .arg(ref(2))
                                     .arg(ref(3))));
            worst = std::max(worst, d);
        }
    }
    // Holds whenever the loop finishes without a QFAIL.
    QVERIFY(worst <= 1);
}

QTEST_GUILESS_MAIN(TestTestcardColour)
#include "tst_testcard_colour.moc"
