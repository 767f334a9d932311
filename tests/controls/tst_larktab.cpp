/*
 * Checks Larktab, a tab selector built from cTransPictureBox tab pictures, caption labels and
 * lines. A press on a caption, or on the opaque part of a tab picture, selects that tab. It raises
 * MouseDown, whose last two values are the left and top tab indices, swaps the tab pictures and
 * moves the separating lines. img_top_refresh does the same from code, even while the control is
 * disabled, and refuses index 8 with ScalerError 9. Font, line colour and saved properties are
 * checked both for what they store and for what they redraw.
 */
#include "Larktab.h"
#include "cTransPictureBox.h"
#include "error_control.h"
#include "property_bag.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class TestLarktab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void topTabClick();
    void leftTabClick();
    void disabledIgnoresClicksButRefreshWorks();
    void numTopTabs_data();
    void numTopTabs();
    void fontAndLineColour();
    void savedProperties();
};

void TestLarktab::topTabClick() {
    Larktab t;
    t.show();
    QSignalSpy down(&t, &Larktab::MouseDown);
    // A press on the caption selects the tab.
    QTest::mousePress(t.lbl_toptab(3), Qt::LeftButton);
    QCOMPARE(down.count(), 1);
    // The last two values are the selected left tab, still 0, and the top tab just pressed, 3.
    QCOMPARE(down.at(0), (QVariantList{99, 99, 0.0f, 3.0f}));
    QCOMPARE(t.line(5).p1(), QPoint(404, 21));
    QCOMPARE(t.line(6).p1(), QPoint(338, 21));
    // The selected tab shows picture 2 and the other tabs show picture 1.
    QCOMPARE(t.topTabPicture(3), 2);
    QCOMPARE(t.topTabPicture(0), 1);

    // A click on the tab picture, away from its see-through corners, selects it too.
    cTransPictureBox* pic = t.img_toptab(5);
    QTest::mouseClick(pic, Qt::LeftButton, {}, QPoint(33, 15));
    QCOMPARE(down.count(), 2);
    QCOMPARE(down.at(1).at(3).toFloat(), 5.0f);
    // Its magenta corner is not part of the tab: the pixel belongs to the selector.
    QCOMPARE(t.childAt(pic->geometry().topLeft()), nullptr);
    // A point inside the tab's face, (33, 19) from its corner, does hit the picture.
    QCOMPARE(t.childAt(pic->geometry().topLeft() + QPoint(33, 19)), static_cast<QWidget*>(pic));
}

void TestLarktab::leftTabClick() {
    Larktab t;
    t.show();
    // Created with no left tabs yet: the left side is one unbroken line.
    QCOMPARE(t.line(3).p1(), QPoint(125, 138));
    QCOMPARE(t.line(4).p2(), QPoint(125, 143));
    QCOMPARE(t.NumLeftTabs(), 5);
    t.setNumLeftTabs(6);
    // Selects top tab 4 from code before the left-tab click, so that index shows up in the
    // MouseDown below.
    t.img_top_refresh(4);
    QSignalSpy down(&t, &Larktab::MouseDown);
    QTest::mouseClick(t.lbl_lefttab(2), Qt::LeftButton);
    QCOMPARE(down.count(), 1);
    QCOMPARE(down.at(0), (QVariantList{99, 99, 2.0f, 4.0f})); // the current top tab in Y
    QCOMPARE(t.line(3).p1(), QPoint(125, 197));
    QCOMPARE(t.line(4).p2(), QPoint(125, 143));
    QCOMPARE(t.leftTabPicture(2), 2);
    // The selected left caption is drawn black and the others white.
    QCOMPARE(t.lbl_lefttab(2)->palette().color(QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(t.lbl_lefttab(0)->palette().color(QPalette::WindowText), QColor(Qt::white));
}

void TestLarktab::disabledIgnoresClicksButRefreshWorks() {
    Larktab t;
    t.show();
    t.setEnabled(false);
    QSignalSpy down(&t, &Larktab::MouseDown);
    QTest::mousePress(t.lbl_toptab(2), Qt::LeftButton);
    QTest::mouseClick(t.img_toptab(2), Qt::LeftButton, {}, QPoint(33, 15));
    // While the control is disabled, neither the caption press nor the picture click selects
    // anything.
    QCOMPARE(down.count(), 0);
    QCOMPARE(t.SelectedTopTab(), 0.0f);
    t.img_top_refresh(6);
    QCOMPARE(down.count(), 0);
    QCOMPARE(t.SelectedTopTab(), 6.0f);
    QCOMPARE(t.line(5).p1().x(), 614);
    QCOMPARE(t.lbl_toptab(1)->palette().color(QPalette::WindowText), QColor(Qt::black));
    try {
        t.img_top_refresh(8);
        QFAIL("index 8 accepted");
    } catch (const ScalerError& e) {
        // Index 8 is refused with error number 9.
        QCOMPARE(e.number, 9);
    }
    QCOMPARE(t.topTabPicture(6), 1); // every tab got its normal picture before the failure
}

void TestLarktab::numTopTabs_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("seven") << 7;
    QTest::newRow("eight") << 8;
    QTest::newRow("none") << 0;
}

void TestLarktab::numTopTabs() {
    QFETCH(int, count);
    Larktab t;
    t.show();
    t.setNumTopTabs(count);
    for (int k = 0; k < Larktab::TopTabCount; ++k) {
        // Tabs below the count are shown and the rest are hidden, so a count of 0 hides every tab.
        QCOMPARE(t.img_toptab(k)->isVisible(), k < count);
        QCOMPARE(t.lbl_toptab(k)->isVisible(), k < count);
    }
}

void TestLarktab::fontAndLineColour() {
    Larktab t;
    t.setFontBold(true);
    for (int k = 0; k < Larktab::TopTabCount; ++k)
        QVERIFY(t.lbl_toptab(k)->font().bold());
    for (int k = 0; k < Larktab::LeftTabCount; ++k)
        QVERIFY(t.lbl_lefttab(k)->font().bold());
    QVERIFY(!t.FontBold()); // the control's own font is unchanged
    QFont big = t.font();
    big.setPointSize(30);
    t.setFont(big); // the captions keep theirs
    QVERIFY(t.lbl_toptab(0)->font().pointSize() != 30);
    QVERIFY(t.lbl_toptab(0)->font().bold());

    const QImage before = t.grab().toImage();
    PropertyBag bag;
    bag.WriteProperty("LineColor", QColor(Qt::red));
    // LineColor read from a bag is stored but not painted: the line pixel at (400, 377) keeps its
    // old colour until setLineColor repaints it.
    t.readProperties(bag);
    QCOMPARE(t.LineColor(), QColor(Qt::red));
    QCOMPARE(t.grab().toImage().pixelColor(400, 377), before.pixelColor(400, 377));
    t.setLineColor(Qt::red);
    QCOMPARE(t.grab().toImage().pixelColor(400, 377), QColor(Qt::red));
    QCOMPARE(t.grab().toImage().pixelColor(689, 200), QColor(Qt::red));
}

void TestLarktab::savedProperties() {
    Larktab t;
    PropertyBag bag;
    bag.WriteProperty("TOPTEXT2", QStringLiteral("Output"));
    bag.WriteProperty("numtoptabs", 3);
    t.readProperties(bag);
    // Keys match without regard to case, and captions that were not read keep their design text.
    QCOMPARE(t.toptext(2), QString("Output"));
    QCOMPARE(t.toptext(0), QString("Label1"));
    QCOMPARE(t.NumTopTabs(), 3);
    QVERIFY(t.img_toptab(5)->isVisibleTo(&t)); // stored only: visibility stays as designed
    PropertyBag out;
    t.writeProperties(out);
    // Only captions that differ from their design text are written.
    QVERIFY(out.contains("toptext2"));
    QVERIFY(!out.contains("toptext0"));
    QCOMPARE(out.ReadProperty("NumTopTabs").toInt(), 3);
}

QTEST_MAIN(TestLarktab)
#include "tst_larktab.moc"
