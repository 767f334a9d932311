// The status label and the percentage bar: what they show.
#include "HiResPerc.h"
#include "ctl_ActiveLabel.h"
#include "property_bag.h"

#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

class TestDisplayControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void activeLabelWords();
    void activeLabelClicksOnlyOnTheWord();
    void percentage_data();
    void percentage();
    void valueAboveMaxKeepsTheDrawing();
    void fillInvertsTheText();
    void loadedBarShowsZero();
};

// The label starts in its false state, "Inactive" in dark red, and setValue(true) swaps both the
// word and the colour.
void TestDisplayControls::activeLabelWords() {
    ctl_ActiveLabel l;
    const QColor green(0, 0xC0, 0), darkRed(0xC0, 0, 0);
    QCOMPARE(l.Label1()->text(), QString("Inactive"));
    QCOMPARE(l.Label1()->palette().color(QPalette::WindowText), darkRed);
    l.setValue(true);
    QCOMPARE(l.Label1()->text(), QString("Active"));
    QCOMPARE(l.Label1()->palette().color(QPalette::WindowText), green);
    l.setFalse_Text("Off");
    QCOMPARE(l.Label1()->text(), QString("Active")); // not shown until Value is false
    l.setValue(false);
    QCOMPARE(l.Label1()->text(), QString("Off"));

    // Property names are read without regard to case, so "TrueText" and "value" both load.
    PropertyBag bag;
    bag.WriteProperty("TrueText", QStringLiteral("Film"));
    bag.WriteProperty("value", true);
    ctl_ActiveLabel loaded;
    loaded.readProperties(bag);
    QCOMPARE(loaded.Label1()->text(), QString("Film"));
    PropertyBag out;
    loaded.writeProperties(out);
    // Written back, the bag holds exactly "Value" and "truetext", in that order and spelling.
    QCOMPARE(out.keys(), (QStringList{"Value", "truetext"}));
}

// Only presses on the word raise Click: point (2, 2) of the control lies left of Label1, so the
// count stays at 1.
void TestDisplayControls::activeLabelClicksOnlyOnTheWord() {
    ctl_ActiveLabel l;
    l.show();
    QSignalSpy click(&l, &ctl_ActiveLabel::Click);
    QTest::mouseClick(l.Label1(), Qt::LeftButton);
    QCOMPARE(click.count(), 1);
    QTest::mouseClick(&l, Qt::LeftButton, {}, QPoint(2, 2)); // left of the word
    QCOMPARE(click.count(), 1);
    // A double-click (press, release, double-click, release) is one Click and one DblClick.
    QSignalSpy dbl(&l, &ctl_ActiveLabel::DblClick);
    QTest::mouseClick(l.Label1(), Qt::LeftButton);
    QTest::mouseDClick(l.Label1(), Qt::LeftButton);
    QTest::mouseRelease(l.Label1(), Qt::LeftButton);
    // The earlier single click raised one Click, and the double-click sequence adds just one more,
    // so the count reaches 2, not 3.
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(click.count(), 2);
}

// Rows trace value / max. 2 / 3 is 66.67 %, shown rounded as "67%" or to one decimal as "66.7%",
// while the filled units drop the fraction to 66. 1 / 8 is 12.5 %, so the text rounds up to "13%"
// but the fill stays at 12.
void TestDisplayControls::percentage_data() {
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("hiRes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("filled");
    const QString point = QLocale::system().decimalPoint();
    QTest::newRow("two thirds") << 3 << 2 << false << "67%" << 66;
    QTest::newRow("two thirds, high resolution") << 3 << 2 << true << "66" + point + "7%" << 66;
    QTest::newRow("a half rounds away from zero") << 8 << 1 << false << "13%" << 12;
    QTest::newRow("full") << 5 << 5 << false << "100%" << 100;
    QTest::newRow("nothing yet") << 100 << 0 << false << "0%" << 0;
    QTest::newRow("max 0: shown as 0") << 0 << 0 << false << "0%" << 0;
    // A max of 0 gives 0 % at both resolutions, even with a negative value.
    QTest::newRow("max 0, high resolution") << 0 << -4 << true << "0" + point + "0%" << 0;
}

void TestDisplayControls::percentage() {
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(bool, hiRes);
    HiResPerc bar;
    bar.setMax(max);
    bar.setHiResolution(hiRes);
    bar.setValue(value);
    // Value is stored exactly as given, even when it is negative.
    QCOMPARE(bar.Value(), value);
    QTEST(bar.text(), "text");
    QTEST(bar.filledUnits(), "filled");
}

// A value above max is stored but not drawn: 11 of 10 leaves "40%" and the same image. setMax and
// setHiResolution do not redraw either, and the next value in range, 5 of 20, shows 25.0 % with
// the new settings.
void TestDisplayControls::valueAboveMaxKeepsTheDrawing() {
    HiResPerc bar;
    bar.setMax(10);
    bar.setValue(4);
    const QImage before = bar.surface();
    bar.setValue(11);
    QCOMPARE(bar.Value(), 11);
    QCOMPARE(bar.text(), QString("40%"));
    QCOMPARE(bar.surface(), before);
    bar.setMax(20); // stored only
    bar.setHiResolution(true);
    QCOMPARE(bar.surface(), before);
    bar.setValue(5);
    QCOMPARE(bar.text(), QString("25") + QLocale::system().decimalPoint() + "0%");
}

void TestDisplayControls::fillInvertsTheText() {
    HiResPerc bar;
    bar.setMax(100);
    bar.setValue(100);
    const QImage full = bar.surface();
    const QRgb background = bar.palette().color(QPalette::Button).rgb();
    // Each filled pixel is the inverse of the fill blue XOR the background, with alpha forced
    // opaque; a full bar has that colour from (1, 1) to the last pixel.
    const QRgb filled = ~(qRgb(0, 0, 192) ^ background) | 0xff000000u;
    QCOMPARE(full.pixel(1, 1), filled);
    QCOMPARE(full.pixel(full.width() - 1, full.height() - 1), filled);
    // Text pixels, drawn in the pen colour, come out white under the fill.
    bool white = false;
    for (int y = 0; y < full.height() && !white; ++y)
        for (int x = 0; x < full.width() && !white; ++x)
            white = full.pixel(x, y) == qRgb(255, 255, 255);
    QVERIFY(white);

    bar.setValue(0);
    // At 0 no fill remains, so the pixel is the plain button background, made opaque.
    QCOMPARE(bar.surface().pixel(1, 1), background | 0xff000000u);
}

void TestDisplayControls::loadedBarShowsZero() {
    PropertyBag bag;
    bag.WriteProperty("value", 50);
    bag.WriteProperty("max", 0); // a saved max of 0 loads without failing
    HiResPerc bar;
    bar.readProperties(bag);
    QCOMPARE(bar.Value(), 50);
    // With a max of 0 the loaded value 50 is kept but shown as 0 %, and the font falls back to its
    // default name and size because the bag gives none.
    QCOMPARE(bar.text(), QString("0%"));
    QCOMPARE(bar.FontName(), QString("MS Sans Serif"));
    QCOMPARE(bar.FontSize(), 10.0);
    PropertyBag out;
    bar.writeProperties(out);
    QVERIFY(out.contains("FontName")); // always written
    // FontBold is left out because the bag gave none, while Max is written even at 0.
    QVERIFY(!out.contains("FontBold"));
    QCOMPARE(out.ReadProperty("Max").toInt(), 0);
}

QTEST_MAIN(TestDisplayControls)
#include "tst_display_controls.moc"
