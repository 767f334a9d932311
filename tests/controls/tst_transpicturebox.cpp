/*
 * Checks cTransPictureBox, a picture control that hides the pixels of one see-through colour both
 * from drawing and from mouse hit tests. setStyle chooses natural size (0), tiled (1) or stretched
 * (2). setPictureFile composes the picture and, when sync is on, takes the see-through colour from
 * the picture itself, here the magenta frame of framedSquare. Styles 3 and 7 are refused with
 * ScalerError and leave the control as it was. Mouse and key input is passed on as the control's
 * own events, and readProperties applies the synced colour over the stored one.
 */
#include "cTransPictureBox.h"
#include "error_control.h"
#include "event_log.h"
#include "property_bag.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {
const QColor Magenta(255, 0, 255);

// 20 x 20: magenta all round a blue 10 x 10 square.
QImage framedSquare() {
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Magenta);
    QPainter(&img).fillRect(5, 5, 10, 10, Qt::blue);
    return img;
}
} // namespace

class TestTransPictureBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seeThroughColour_data();
    void seeThroughColour();
    void styles_data();
    void styles();
    void refusedStyleKeepsState();
    void noPictureClearsColour();
    void eventsPassedOn();
    void savedPropertiesApplyPictureOnce();
};

void TestTransPictureBox::seeThroughColour_data() {
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QColor>("corner"); // what shows at the picture's corner
    // With sync on, the magenta frame turns see-through and the container's white shows at the
    // corner; with sync off, the stored black is used and magenta stays visible.
    QTest::newRow("colour taken from the picture") << true << QColor(Qt::white);
    QTest::newRow("stored colour kept") << false << Magenta;
}

void TestTransPictureBox::seeThroughColour() {
    QFETCH(bool, sync);
    QWidget container;
    container.resize(60, 40);
    container.setAutoFillBackground(true);
    QPalette pal = container.palette();
    pal.setColor(QPalette::Window, Qt::white);
    container.setPalette(pal);
    // The box sits at (10, 10), so container point (11, 11) is picture pixel (1, 1) in the frame,
    // and (20, 20) is pixel (10, 10) inside the blue square.
    auto* box = new cTransPictureBox(&container);
    box->move(10, 10);
    box->setStyle(0);
    box->setSyncTransparentColor(sync);
    box->setTransparentColor(Qt::black);
    box->setPictureFile(framedSquare());
    container.show();
    QCOMPARE(box->size(), QSize(20, 20)); // natural size
    QCOMPARE(box->TransparentColor(), sync ? Magenta : QColor(Qt::black));

    const QImage shot = container.grab().toImage();
    QTEST(shot.pixelColor(11, 11), "corner");
    QCOMPARE(shot.pixelColor(20, 20), QColor(Qt::blue));
    // See-through pixels take no mouse input either.
    QCOMPARE(container.childAt(11, 11), sync ? nullptr : box);
    QCOMPARE(container.childAt(20, 20), box);

    // A new see-through colour applies at once, without composing again.
    box->setTransparentColor(Qt::blue);
    // Blue now matches the see-through colour, so the square drops out of hit testing and the
    // white container shows through.
    QCOMPARE(container.childAt(20, 20), nullptr);
    QCOMPARE(container.grab().toImage().pixelColor(20, 20), QColor(Qt::white));
}

void TestTransPictureBox::styles_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QSize>("control");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    // Picture 4 x 2: left half red, right half green.
    QTest::newRow("tiled: third column starts at 2w")
        << 1 << QSize(8, 2) << QPoint(4, 0) << QColor(Qt::red);
    // Tiled: x 4 is column 0 of the second copy, which is red, and (6, 3) is column 2 of the
    // second row, which is green.
    QTest::newRow("tiled: second row") << 1 << QSize(8, 4) << QPoint(6, 3) << QColor(Qt::green);
    // Stretching from 4 to 8 wide doubles each column: x 3 maps back to column 1, red, and x 4 to
    // column 2, green.
    QTest::newRow("stretched") << 2 << QSize(8, 2) << QPoint(3, 1) << QColor(Qt::red);
    QTest::newRow("stretched, right half") << 2 << QSize(8, 2) << QPoint(4, 1) << QColor(Qt::green);
}

void TestTransPictureBox::styles() {
    QFETCH(int, style);
    QFETCH(QSize, control);
    QImage pic(4, 2, QImage::Format_RGB32);
    pic.fill(Qt::green);
    QPainter(&pic).fillRect(0, 0, 2, 2, Qt::red);
    cTransPictureBox box;
    box.resize(control);
    box.setSyncTransparentColor(false);
    // With sync off and black as the see-through colour, both red and green stay opaque.
    box.setTransparentColor(Qt::black);
    box.setStyle(style);
    box.setPictureFile(pic);
    QCOMPARE(box.size(), control); // tiled and stretched keep the control's size
    QFETCH(QPoint, at);
    QTEST(box.composedImage().pixelColor(at), "colour");
}

void TestTransPictureBox::refusedStyleKeepsState() {
    cTransPictureBox box;
    box.setStyle(0);
    box.setPictureFile(framedSquare());
    try {
        // 3 is refused with error number 380, and the style and natural size from the framed
        // picture stay as they were.
        box.setStyle(3);
        QFAIL("Style 3 accepted");
    } catch (const ScalerError& e) {
        QCOMPARE(e.number, 380);
    }
    QCOMPARE(box.Style(), 0);
    QCOMPARE(box.size(), QSize(20, 20));
}

void TestTransPictureBox::noPictureClearsColour() {
    cTransPictureBox box;
    box.setStyle(0);
    box.setPictureFile(framedSquare());
    QCOMPARE(box.TransparentColor(), Magenta);
    // An empty picture resets the see-through colour to black and leaves no composed image.
    box.setPictureFile(QImage());
    QCOMPARE(box.TransparentColor(), QColor(Qt::black));
    QVERIFY(box.composedImage().isNull());
}

void TestTransPictureBox::eventsPassedOn() {
    cTransPictureBox box;
    box.setStyle(0);
    box.setSyncTransparentColor(false);
    box.setPictureFile(framedSquare());
    box.show();
    QSignalSpy down(&box, &cTransPictureBox::MouseDown);
    QSignalSpy click(&box, &cTransPictureBox::Click);
    QSignalSpy key(&box, &cTransPictureBox::KeyDown);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 7));
    QCOMPARE(down.count(), 1);
    // The first two values are 1 for the left button and 1 for Shift, matching what the click
    // sent.
    QCOMPARE(down.at(0), (QVariantList{1, 1, 10.0f, 7.0f})); // pixels, as the container measures
    QCOMPARE(click.count(), 1);
    QTest::keyClick(&box, Qt::Key_Q);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(key.count(), 2);
    QCOMPARE(key.at(0).at(0).toInt(), int('Q'));
    // Return arrives as key code 13, and Q as its character code.
    QCOMPARE(key.at(1).at(0).toInt(), 13);

    // A double-click (press, release, double-click, release): the second press is DblClick
    // only, and its release raises no Click.
    EventLog log;
    log.watch(&box, &cTransPictureBox::MouseDown, QStringLiteral("MouseDown"));
    log.watch(&box, &cTransPictureBox::MouseUp, QStringLiteral("MouseUp"));
    log.watch(&box, &cTransPictureBox::Click, QStringLiteral("Click"));
    log.watch(&box, &cTransPictureBox::DblClick, QStringLiteral("DblClick"));
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(10, 7));
    QTest::mouseDClick(&box, Qt::LeftButton, {}, QPoint(10, 7));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(10, 7));
    // The first click gives press, release and Click; the double-click press gives DblClick alone,
    // and its release gives only MouseUp.
    QCOMPARE(log.names, (QStringList{"MouseDown", "MouseUp", "Click", "DblClick", "MouseUp"}));
}

void TestTransPictureBox::savedPropertiesApplyPictureOnce() {
    // Sync is read after the picture: it takes effect only in the last application.
    PropertyBag bag;
    bag.WriteProperty("picturefile", framedSquare());
    bag.WriteProperty("style", 0);
    bag.WriteProperty("SyncTransColor", true);
    bag.WriteProperty("TransparentColor", QColor(Qt::black));
    cTransPictureBox box;
    box.readProperties(bag);
    // Style 0 with the 20 x 20 picture gives the natural size, and with sync on the magenta frame
    // replaces the stored black.
    QCOMPARE(box.size(), QSize(20, 20));
    QCOMPARE(box.TransparentColor(), Magenta);

    PropertyBag bad;
    bad.WriteProperty("Style", 7);
    cTransPictureBox other;
    // A refused Style in a bag makes readProperties throw a ScalerError, as setStyle does.
    QVERIFY_THROWS_EXCEPTION(ScalerError, other.readProperties(bad));
}

QTEST_MAIN(TestTransPictureBox)
#include "tst_transpicturebox.moc"
