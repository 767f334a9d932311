// The page handlers' rules that need no window: what an arrow pad sends, which input frame a kind
// of input shows.

#include "page_rules.h"

#include <QtTest>
#include <cstring>

using namespace pages;

// Registers the vector of writes as a metatype so that QTest can carry it as a data column;
// addColumn<std::vector<Write>> and QFETCH of that column both depend on it.
Q_DECLARE_METATYPE(std::vector<pages::Write>)

namespace {
// Finds a pad's rule in padRules() by comparing names as C strings. An unknown name ends the whole
// run through qFatal, so a misspelled row fails loudly and the function never returns without a
// rule.
const PadRule& pad(const char* name) {
    for (const PadRule& r : padRules())
        if (std::strcmp(r.name, name) == 0)
            return r;
    qFatal("no pad %s", name);
}
} // namespace

class TestPageRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void padWritesOnlyMovedAxes_data();
    void padWritesOnlyMovedAxes();
    void inputFrameFollowsType_data();
    void inputFrameFollowsType();
};

void TestPageRules::padWritesOnlyMovedAxes_data() {
    QTest::addColumn<QString>("pad");
    QTest::addColumn<QList<int>>("storedAndNew"); // stored X, stored Y, new X, new Y
    QTest::addColumn<std::vector<Write>>("writes");

    // The four numbers are stored X, stored Y, new X, new Y. Here only Y moves, from 0 to 1, and
    // the single expected write is 158 with 1. The next row moves only X, from 5 to 7, and expects
    // no write at all.
    QTest::newRow("line pad: the vertical value, on a type shared by both axes")
        << "arr_line" << QList<int>{0, 0, 0, 1} << std::vector<Write>{{158, 1}};
    QTest::newRow("line pad: the horizontal axis is not its own")
        << "arr_line" << QList<int>{5, 5, 7, 5} << std::vector<Write>{};
    QTest::newRow("pixel pad: horizontal only")
        << "arr_pixel" << QList<int>{0, 0, -1, 3} << std::vector<Write>{{157, -1}};
    QTest::newRow("shift pad: one axis moved")
        << "arr_shift" << QList<int>{50, 50, 51, 50} << std::vector<Write>{{218, 51}};
    QTest::newRow("shift pad on the Application page: the other axis")
        << "arr_shiftmain" << QList<int>{50, 50, 50, 49} << std::vector<Write>{{219, 49}};
    // With both axes moved, the writes come out X first: 222 with 2, then 223 with -3. The loop
    // below compares them by index, so a change in that order fails this row.
    QTest::newRow("both axes moved: X first")
        << "arr_br" << QList<int>{0, 0, 2, -3} << std::vector<Write>{{222, 2}, {223, -3}};
    // Stored and new values are equal (X 120, Y 0), so no axis has moved and nothing is written.
    QTest::newRow("a tick at the limit sends nothing")
        << "arr_pos" << QList<int>{120, 0, 120, 0} << std::vector<Write>{};
}

void TestPageRules::padWritesOnlyMovedAxes() {
    QFETCH(QString, pad);
    QFETCH(QList<int>, storedAndNew);
    QFETCH(std::vector<Write>, writes);
    // The qualifier `::pad` is needed because the QString fetched above, also named pad, hides the
    // helper function.
    const auto got = padWrites(::pad(qPrintable(pad)), storedAndNew[0], storedAndNew[1],
                               storedAndNew[2], storedAndNew[3]);
    // Sizes are compared first, so the index loop never reads past the end of either vector.
    QCOMPARE(got.size(), writes.size());
    for (size_t i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].dataType, writes[i].dataType);
        QCOMPARE(got[i].value, writes[i].value);
    }
}

void TestPageRules::inputFrameFollowsType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("cropEnabled");
    QTest::newRow("RGB") << 0 << int(InputFrame::Rgb) << true;
    QTest::newRow("composite") << 1 << int(InputFrame::Ccir) << true;
    QTest::newRow("SDI") << 2 << int(InputFrame::Sdi) << true;
    QTest::newRow("logo / test card") << 3 << int(InputFrame::Logo) << false;
    // Kinds outside 0..3, whether 4 or -1, fall back to the composite frame with cropping enabled,
    // just like kind 1. Only kind 3 turns cropping off.
    QTest::newRow("a kind above 3") << 4 << int(InputFrame::Ccir) << true;
    QTest::newRow("a negative kind") << -1 << int(InputFrame::Ccir) << true;
}

void TestPageRules::inputFrameFollowsType() {
    QFETCH(int, type);
    QFETCH(int, frame);
    QFETCH(bool, cropEnabled);
    QCOMPARE(int(inputFrameFor(type)), frame);
    QCOMPARE(cropEnabledFor(type), cropEnabled);
}

QTEST_APPLESS_MAIN(TestPageRules)
#include "tst_page_rules.moc"
