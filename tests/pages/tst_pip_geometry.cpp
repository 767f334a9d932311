// The picture-in-picture editor's model in twips (output 2940 x 2210): preset boxes, size options,
// presses, moves and resizes, random ticks, and the preview placed from stored values.

#include "page_rules.h"
#include "pip_geometry.h"

#include <QtTest>

using namespace pages;

namespace {
// Flattens the writes into alternating data type and value, so a whole list of writes compares
// against one literal list; for the centre writes the first pair follows the column and the second
// the row, as the preset rows show.
QList<int> values(const std::vector<Write>& writes) {
    QList<int> out;
    for (const Write& w : writes)
        out << w.dataType << w.value;
    return out;
}
// Builds a geometry whose only set field is the image box in twips, so presses, moves and ticks
// start from a known place with no drag under way.
PipGeometry at(double left, double top, double width, double height) {
    PipGeometry g;
    g.image = {left, top, width, height};
    return g;
}
} // namespace

class TestPipGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void presetBoxCentres_data();
    void presetBoxCentres();
    void sizeOptions();
    void pressInCornerZoneOnlyBeyondTheTenth_data();
    void pressInCornerZoneOnlyBeyondTheTenth();
    void moveFollowsPointerInsideBox_data();
    void moveFollowsPointerInsideBox();
    void resizeKeepsShapeWithinLimits_data();
    void resizeKeepsShapeWithinLimits();
    void moveWithoutButtonEndsDrag();
    void randomTickLandsOnLimits_data();
    void randomTickLandsOnLimits();
    void previewFromStoredValues_data();
    void previewFromStoredValues();
    void outputTypeReadBack_data();
    void outputTypeReadBack();
};

void TestPipGeometry::presetBoxCentres_data() {
    QTest::addColumn<int>("size"); // image size option
    QTest::addColumn<int>("box");
    QTest::addColumn<QList<int>>("writes");
    // Each row expects the centres as percentages of the output: for 2x2 box 1 the image is 1470
    // wide with its left at 1470, so its centre 2205 is 2205 / 2940 = 75 percent across, while the
    // row stays at 25.
    QTest::newRow("2x2 box 0") << 1 << 0 << QList<int>{218, 25, 219, 25};
    QTest::newRow("2x2 box 1") << 1 << 1 << QList<int>{218, 75, 219, 25};
    QTest::newRow("2x2 box 2") << 1 << 2 << QList<int>{218, 25, 219, 75};
    QTest::newRow("2x2 box 3") << 1 << 3 << QList<int>{218, 75, 219, 75};
    // Columns: exact halves 12.5, 37.5, 62.5, 87.5 go to the even neighbour. Rows: the cell is
    // 552 twips high (552.5 rounds to even), so 12.5, 37.48, 62.46, 87.43 (derived).
    QTest::newRow("4x4 box 4, top-left") << 2 << 4 << QList<int>{218, 12, 219, 12};
    QTest::newRow("4x4 box 5") << 2 << 5 << QList<int>{218, 38, 219, 12};
    QTest::newRow("4x4 box 6") << 2 << 6 << QList<int>{218, 62, 219, 12};
    QTest::newRow("4x4 box 7") << 2 << 7 << QList<int>{218, 88, 219, 12};
    QTest::newRow("4x4 box 15, second row") << 2 << 15 << QList<int>{218, 12, 219, 37};
    QTest::newRow("4x4 box 3") << 2 << 3 << QList<int>{218, 62, 219, 62};
    // Box 10 sits at left 2205 and top 1656: its centre 2205 + 367.5 = 2572.5 is exactly 87.5
    // percent and goes to 88, while 1656 + 276.25 = 1932.25 is 87.43 percent down and gives 87.
    QTest::newRow("4x4 box 10, bottom-right") << 2 << 10 << QList<int>{218, 88, 219, 87};
}

void TestPipGeometry::presetBoxCentres() {
    QFETCH(int, size);
    QFETCH(int, box);
    QFETCH(QList<int>, writes);
    PipGeometry g;
    g.setSize(PipSize(size));
    // The second argument tells placeOnBox whether the box number is read as a 2x2 box.
    g.placeOnBox(box, size == TwoByTwo);
    QCOMPARE(values(g.centreWrites()), writes);
}

void TestPipGeometry::sizeOptions() {
    PipGeometry g;
    g.setSize(TwoByTwo);
    // The size write is the image's share of the output in percent: 50 for 2x2, 25 for 4x4 and 100
    // for full screen.
    QCOMPARE(g.sizeWrite().value, 50);
    g.setSize(FourByFour);
    QCOMPARE(g.sizeWrite().value, 25);
    g.placeOnBox(10, false);
    // Box 10 on 4x4 is three cells across and down: 3 x 735 = 2205 and 3 x 552 = 1656.
    QCOMPARE(g.image.Left, 2205.0);
    QCOMPARE(g.image.Top, 1656.0);
    // Any box but 0..3 leaves a 2x2 image where it is.
    g.placeOnBox(9, true);
    QCOMPARE(g.image.Left, 2205.0);
    // Going full screen moves the image to the origin whatever box it was on, so both centre
    // writes become 50.
    g.setSize(Fullscreen);
    QCOMPARE(g.image.Left, 0.0);
    QCOMPARE(g.image.Top, 0.0);
    QCOMPARE(values(g.centreWrites()), (QList<int>{218, 50, 219, 50}));
    QCOMPARE(g.sizeWrite().value, 100);
}

void TestPipGeometry::pressInCornerZoneOnlyBeyondTheTenth_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("sizing");
    // Image 1000 x 750: the zone starts beyond 900 and 675.
    QTest::newRow("exactly at the tenth across") << 900.0 << 700.0 << false;
    QTest::newRow("exactly at the tenth down") << 950.0 << 675.0 << false;
    QTest::newRow("beyond both") << 901.0 << 676.0 << true;
    QTest::newRow("middle") << 500.0 << 300.0 << false;
}

void TestPipGeometry::pressInCornerZoneOnlyBeyondTheTenth() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, sizing);
    PipGeometry g = at(100, 100, 1000, 750);
    // A press outside the corner zone starts a move, so exactly one of the two flags is set
    // afterwards.
    QCOMPARE(g.press(x, y), sizing);
    QCOMPARE(g.sizing, sizing);
    QCOMPARE(g.moving, !sizing);
}

void TestPipGeometry::moveFollowsPointerInsideBox_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QList<double>>("leftTop");
    QTest::addColumn<QList<int>>("writes");
    // Image 1470 x 1105 at 735, 552.5, grabbed at 200, 199 (552.5 and 752.5 round to even).
    QTest::newRow("right and down")
        << 600.0 << 399.0 << QList<double>{1135, 752} << QList<int>{218, 64, 219, 59};
    QTest::newRow("past the right edge")
        << 2000.0 << 199.0 << QList<double>{1470, 552} << QList<int>{218, 75, 219, 50};
    QTest::newRow("past the top-left corner")
        << -1000.0 << -1000.0 << QList<double>{0, 0} << QList<int>{218, 25, 219, 25};
    QTest::newRow("past the bottom edge")
        << 200.0 << 2000.0 << QList<double>{735, 1105} << QList<int>{218, 50, 219, 75};
}

void TestPipGeometry::moveFollowsPointerInsideBox() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QList<double>, leftTop);
    QFETCH(QList<int>, writes);
    PipGeometry g = at(735, 552.5, 1470, 1105);
    QVERIFY(!g.press(200, 199));
    QCOMPARE(values(g.move(x, y, true)), writes);
    QCOMPARE(g.image.Left, leftTop[0]);
    QCOMPARE(g.image.Top, leftTop[1]);
}

void TestPipGeometry::resizeKeepsShapeWithinLimits_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<QList<double>>("image"); // left, top, width
    // Image 1470 x 1105 at 735, 552.5, pressed in its corner.
    QTest::newRow("wider") << 1600.0 << QList<int>{135, 54} << QList<double>{670, 487.5, 1600};
    QTest::newRow("narrower") << 1000.0 << QList<int>{135, 34} << QList<double>{970, 787.5, 1000};
    QTest::newRow("700 is too narrow") << 700.0 << QList<int>{} << QList<double>{735, 552.5, 1470};
    QTest::newRow("701 is not") << 701.0 << QList<int>{135, 24} << QList<double>{1119, 936.5, 701};
    // Left + w must stay below 2940 - 50.
    QTest::newRow("right edge at the margin")
        << 2155.0 << QList<int>{} << QList<double>{735, 552.5, 1470};
    QTest::newRow("just inside the margin")
        << 2154.0 << QList<int>{135, 73} << QList<double>{393, 210.5, 2154};
}

void TestPipGeometry::resizeKeepsShapeWithinLimits() {
    QFETCH(double, x);
    QFETCH(QList<int>, writes);
    QFETCH(QList<double>, image);
    PipGeometry g = at(735, 552.5, 1470, 1105);
    // 1400,1050 lies beyond 0.9 x 1470 and 0.9 x 1105, so this press starts a resize.
    QVERIFY(g.press(1400, 1050));
    QCOMPARE(values(g.move(x, 1050, true)), writes);
    QCOMPARE(g.image.Left, image[0]);
    QCOMPARE(g.image.Top, image[1]);
    QCOMPARE(g.image.Width, image[2]);
    // A refused resize keeps the old height 1105, which is not 1470 / 1.333333, so the shape check
    // runs only after a resize.
    if (!writes.isEmpty())
        QCOMPARE(g.image.Height, image[2] / 1.333333);
}

void TestPipGeometry::moveWithoutButtonEndsDrag() {
    PipGeometry g = at(735, 552.5, 1470, 1105);
    g.press(200, 199);
    // The release went to a message box; the next move comes with no button held.
    QVERIFY(g.move(800, 800, false).empty());
    // Both flags are cleared, so the later move with the button down finds no drag and leaves the
    // image at 735.
    QVERIFY(!g.moving && !g.sizing);
    QVERIFY(g.move(900, 900, true).empty());
    QCOMPARE(g.image.Left, 735.0);
}

void TestPipGeometry::randomTickLandsOnLimits_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("r1");
    QTest::addColumn<double>("r2");
    QTest::addColumn<QList<double>>("leftTop");
    QTest::addColumn<QList<int>>("writes");
    QTest::newRow("full size: always the corner")
        << 2940.0 << 0.7 << 0.3 << QList<double>{0, 0} << QList<int>{218, 50, 219, 50};
    QTest::newRow("a quarter, in range")
        << 735.0 << 0.5 << 0.5 << QList<double>{1469, 1104} << QList<int>{218, 62, 219, 62};
    QTest::newRow("a quarter, past the limits")
        << 735.0 << 0.99 << 0.99 << QList<double>{2205, 1658} << QList<int>{218, 88, 219, 88};
}

void TestPipGeometry::randomTickLandsOnLimits() {
    QFETCH(double, width);
    QFETCH(double, r1);
    QFETCH(double, r2);
    QFETCH(QList<double>, leftTop);
    QFETCH(QList<int>, writes);
    // The height keeps the output's shape, so a quarter width of 735 gives 552.5.
    PipGeometry g = at(100, 100, width, width * 2210 / 2940);
    QCOMPARE(values(g.randomTick(r1, r2)), writes);
    QCOMPARE(g.image.Left, leftTop[0]);
    QCOMPARE(g.image.Top, leftTop[1]);
}

void TestPipGeometry::previewFromStoredValues_data() {
    QTest::addColumn<QList<int>>("stored");   // shrink, h centre, v centre
    QTest::addColumn<QList<double>>("image"); // left, top, width, height
    QTest::newRow("full size, centred")
        << QList<int>{100, 50, 50} << QList<double>{0, 0, 2940, 2210};
    QTest::newRow("half size, centred")
        << QList<int>{50, 50, 50} << QList<double>{735, 552.5, 1470, 1105};
    QTest::newRow("centre at the top-left corner")
        << QList<int>{10, 0, 0} << QList<double>{0, 0, 294, 221};
    QTest::newRow("centre at the bottom-right corner")
        << QList<int>{10, 100, 100} << QList<double>{2646, 1989, 294, 221};
}

void TestPipGeometry::previewFromStoredValues() {
    QFETCH(QList<int>, stored);
    QFETCH(QList<double>, image);
    PipGeometry g;
    g.placeFromValues(stored[0], stored[1], stored[2]);
    QCOMPARE(g.image.Left, image[0]);
    QCOMPARE(g.image.Top, image[1]);
    QCOMPARE(g.image.Width, image[2]);
    QCOMPARE(g.image.Height, image[3]);
}

void TestPipGeometry::outputTypeReadBack_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("value"); // -1: the stored value stays
    QTest::newRow("answer") << QByteArray("F8000E200000567\r") << 5;
    QTest::newRow("answer, type 4") << QByteArray("F8000E200000466\r") << 4;
    // A reply that is too short is rejected even though its checksum is right.
    QTest::newRow("short answer with a good checksum") << QByteArray("F80E262\r") << -1;
    QTest::newRow("bad checksum") << QByteArray("F8000E200000568\r") << -1;
    QTest::newRow("refused") << QByteArray("F0000E200000567\r") << -1;
    QTest::newRow("nothing") << QByteArray() << -1;
}

void TestPipGeometry::outputTypeReadBack() {
    QFETCH(QByteArray, reply);
    QFETCH(int, value);
    const auto v = outputTypeFromReadBack(reply);
    QCOMPARE(v.has_value() ? *v : -1, value);
}

// The geometry model needs no application object, so the test runs without one.
QTEST_APPLESS_MAIN(TestPipGeometry)
#include "tst_pip_geometry.moc"
