// The main window's look, rendered offscreen: its sliders carry the rail and thumb of their
// design, the page selector lets the window show around its tabs and fits every caption into its
// tab, and the access box hides its see-through colour completely.

#include "main_window_rig.h"

#include "Larktab.h"
#include "cTransPictureBox.h"
#include "main_widgets.h"
#include "zetSlider.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTest>

class TestMainLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void slidersCarryTheirDesign();
    void sliderDrawsRailAndThumb_data();
    void sliderDrawsRailAndThumb();
    void tabCaptionsFitTheirTabs();
    void pageSelectorAndAccessBox();
    void listsTakeThePolicySizes_data();
    void listsTakeThePolicySizes();
};

namespace {
bool dark(QRgb c) {
    return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
}
} // namespace

void TestMainLook::slidersCarryTheirDesign() {
    MainWindowRig f;
    const QList<zetSlider*> sliders = f.win->findChildren<zetSlider*>();
    QCOMPARE(sliders.size(), 29);
    for (zetSlider* s : sliders) {
        const QString name = s->objectName();
        QCOMPARE(s->size(), QSize(129, 16));
        QCOMPARE(s->RailStyle(), 99);
        QVERIFY2(s->RailPicture().size() == QSize(99, 6), qPrintable(name));
        if (name == QLatin1String("slide_oscadjust(0)")) {
            // The oscillator slider keeps the built-in 16 x 16 thumb.
            QVERIFY(s->SliderIcon().isNull());
            QCOMPARE(s->railRect().right(), 95);
        } else {
            QVERIFY2(s->SliderIcon().size() == QSize(8, 16), qPrintable(name));
            QCOMPARE(s->railRect().right(), 99);
        }
    }
    QCOMPARE(f.c<zetSlider>(QStringLiteral("slide_zoom(0)"))->AdjustType(), 134);
    QCOMPARE(f.c<zetSlider>(QStringLiteral("slide_FadeRate(0)"))->AdjustType(), 245);
}

void TestMainLook::sliderDrawsRailAndThumb_data() {
    QTest::addColumn<int>("value");  // the fader slider, set to run from 0 to 100
    QTest::addColumn<int>("thumbX"); // a column inside the thumb as drawn
    QTest::addColumn<double>("position");
    QTest::newRow("in range") << 50 << 48 << 46.5;
    QTest::newRow("above max") << 103 << 97 << 95.79;
    QTest::newRow("below min") << -3 << 1 << -2.79;
}

void TestMainLook::sliderDrawsRailAndThumb() {
    QFETCH(int, value);
    QFETCH(int, thumbX);
    QFETCH(double, position);
    MainWindowRig f;
    f.win->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.win.get()));
    auto* s = f.c<zetSlider>(QStringLiteral("slide_FadeRate(0)"));
    QCOMPARE(s->Min(), 0);
    // Whole numbers from 0 to 100 (the slider's design range is 0 to 50 in tenths).
    s->setMax(100);
    s->setDecimalDisplay(false);
    s->setValue(value);
    QCOMPARE(s->Value(), value);
    QVERIFY(qAbs(s->thumbPosition() - position) < 1e-9);
    const QImage img = s->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(img.size(), QSize(129, 16));
    // The rail: a dark top line, then a grey ramp from 96 at its left end to 240 at its right.
    QCOMPARE(img.pixel(70, 5), qRgb(64, 64, 64));
    QCOMPARE(img.pixel(13, 7), qRgb(112, 112, 112));
    QCOMPARE(img.pixel(90, 8), qRgb(225, 225, 225));
    // The thumb: a grey face with a black lower edge, where the value puts it.
    QCOMPARE(img.pixel(thumbX, 1), qRgb(192, 192, 192));
    QCOMPARE(img.pixel(thumbX, 15), qRgb(0, 0, 0));
    QCOMPARE(s->lbl_value()->x(), 105);
    QCOMPARE(s->lbl_value()->text(), QString::number(value));
}

void TestMainLook::tabCaptionsFitTheirTabs() {
    MainWindowRig f;
    f.ctx.state.EngineeringMode = true;
    double left = 0, top = 0;
    f.win->Main_SelectPage(left, top);
    auto* tabs = f.c<Larktab>(QStringLiteral("Larktab1"));
    QCOMPARE(tabs->toptext(7), QStringLiteral("Engineering"));
    const QImage img = tabs->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int k = 0; k < 8; ++k) {
        const QRect box = tabs->lbl_toptab(k)->geometry();
        QVERIFY(tabs->lbl_toptab(k)->isVisibleTo(tabs));
        // Text cut at the box's edges leaves ink in its outermost columns; whole text does not.
        bool ink = false, edgeInk = false;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x)
                ink = ink || dark(img.pixel(x, y));
            edgeInk = edgeInk || dark(img.pixel(box.left(), y)) || dark(img.pixel(box.right(), y));
        }
        QVERIFY2(ink, qPrintable(tabs->toptext(k)));
        QVERIFY2(!edgeInk, qPrintable(tabs->toptext(k)));
    }
}

void TestMainLook::pageSelectorAndAccessBox() {
    MainWindowRig f;
    auto* tabs = f.c<Larktab>(QStringLiteral("Larktab1"));
    QCOMPARE(tabs->BackStyle(), 0);
    auto* box = f.c<cTransPictureBox>(QStringLiteral("cTransPictureBox1"));
    QCOMPARE(box->Style(), 0);
    QCOMPARE(box->TransparentColor(), QColor(255, 0, 255));
    QVERIFY(!box->SyncTransparentColor());
    QCOMPARE(box->BorderStyle(), 0);
    QCOMPARE(box->geometry(), QRect(640, 456, 28, 31));

    const QImage client =
        f.win->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Beside the page, inside the page selector: the window's own grey shows through.
    QVERIFY(tabs->geometry().contains(620, 300));
    QCOMPARE(client.pixel(620, 300), qRgb(192, 192, 192));
    // The access box: its mark shows, and no pixel is magenta or tinted with it.
    bool mark = false;
    for (int y = 456; y < client.height(); ++y) {
        for (int x = 640; x < client.width(); ++x) {
            const QRgb c = client.pixel(x, y);
            mark = mark || qRed(c) < 128;
            QVERIFY2(!(qRed(c) - qGreen(c) > 40 && qBlue(c) - qGreen(c) > 40),
                     qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(c, 8, 16)));
        }
    }
    QVERIFY(mark);
}

// A list of the main window has the sizes a QComboBox gets from the policy
// AdjustToMinimumContentsLengthWithIcon, whatever its items, without that policy being set.
void TestMainLook::listsTakeThePolicySizes_data() {
    QTest::addColumn<int>("characters");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("placeholder");
    QTest::newRow("empty") << 10 << QStringList() << QString();
    QTest::newRow("items wider than ten characters")
        << 10 << QStringList{QStringLiteral("Composite video input"), QStringLiteral("S")}
        << QString();
    QTest::newRow("button functions") << 22 << QStringList{QStringLiteral("Preset 1")} << QString();
    QTest::newRow("placeholder") << 10 << QStringList()
                                 << QStringLiteral("A placeholder longer than ten characters");
}

void TestMainLook::listsTakeThePolicySizes() {
    QFETCH(int, characters);
    QFETCH(QStringList, items);
    QFETCH(QString, placeholder);
    QWidget parent;
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    parent.setFont(f);
    // Made without a parent and then put on the window, as the main window's lists are.
    auto* qt = new QComboBox;
    qt->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* ours = new MainList;
    for (QComboBox* c : {qt, static_cast<QComboBox*>(ours)}) {
        c->setMinimumContentsLength(characters);
        c->addItems(items);
        c->setPlaceholderText(placeholder);
        c->setParent(&parent);
    }
    QCOMPARE(ours->sizeHint(), qt->sizeHint());
    QCOMPARE(ours->minimumSizeHint(), qt->minimumSizeHint());
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCOMPARE(ours->sizeHint(), qt->sizeHint());
    // Its drop-down shows the list's font, as that of a QComboBox does.
    qt->showPopup();
    ours->showPopup();
    QCOMPARE(ours->view()->font(), qt->view()->font());
    QCOMPARE(ours->view()->font().family(), f.family());
    ours->hidePopup();
    qt->hidePopup();
}

QTEST_MAIN(TestMainLook)
#include "tst_main_look.moc"
