// Icons read when first drawn: the extension buttons' icons of the program's style, then the very
// pictures the application style gives, and the program's icon, the picture of its file.

#include "deferred_icons.h"
#include "info_windows.h"

#include <QApplication>
#include <QStyleOption>
#include <QTest>
#include <QWidget>

class TestDeferredIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void samePicturesAsTheStyle_data();
    void samePicturesAsTheStyle();
    void programIconIsItsPicture();
    void wrapsTheChosenStyle_data();
    void wrapsTheChosenStyle();
};

void TestDeferredIcons::samePicturesAsTheStyle_data() {
    QTest::addColumn<int>("pixmap");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("widgetGone");
    QTest::newRow("horizontal, left to right")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton) << int(Qt::LeftToRight) << false;
    QTest::newRow("horizontal, right to left")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton) << int(Qt::RightToLeft) << false;
    QTest::newRow("vertical") << int(QStyle::SP_ToolBarVerticalExtensionButton)
                              << int(Qt::LeftToRight) << false;
    QTest::newRow("widget gone before the first draw")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton) << int(Qt::RightToLeft) << true;
    QTest::newRow("another icon, made at once")
        << int(QStyle::SP_MessageBoxWarning) << int(Qt::LeftToRight) << false;
}

void TestDeferredIcons::samePicturesAsTheStyle() {
    QFETCH(int, pixmap);
    QFETCH(int, direction);
    QFETCH(bool, widgetGone);
    const auto sp = static_cast<QStyle::StandardPixmap>(pixmap);
    DeferredIconStyle deferred;
    QProxyStyle plain;
    auto widget = std::make_unique<QWidget>();
    QStyleOption opt;
    opt.initFrom(widget.get());
    opt.direction = static_cast<Qt::LayoutDirection>(direction);
    const QIcon icon = deferred.standardIcon(sp, &opt, widget.get());
    const QIcon expected = plain.standardIcon(sp, &opt, widget.get());
    if (widgetGone)
        widget.reset();
    QVERIFY(!expected.isNull());
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), expected.availableSizes());
    for (int side : {16, 32})
        QCOMPARE(icon.pixmap(side).toImage(), expected.pixmap(side).toImage());
}

// The program's icon, read when first asked for: the 256 x 256 picture of its file.
void TestDeferredIcons::programIconIsItsPicture() {
    const QIcon icon = ProgramInfo::icon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(256, 256)}));
    const QImage file(QStringLiteral(Q5_SOURCE_DIR "/resources/icons/q5panel.png"));
    QCOMPARE(file.size(), QSize(256, 256));
    // A pixmap holds its picture premultiplied: the file goes the same way there and back, whose
    // rounding of half-transparent pixels depends on the processor's instructions.
    QCOMPARE(icon.pixmap(256).toImage().convertToFormat(QImage::Format_ARGB32),
             file.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                 .convertToFormat(QImage::Format_ARGB32));
}

// The style an operator chose (with -style or QT_STYLE_OVERRIDE) stays the one that draws.
void TestDeferredIcons::wrapsTheChosenStyle_data() {
    QTest::addColumn<QString>("chosen");
    QTest::newRow("windows") << QStringLiteral("windows");
    QTest::newRow("fusion") << QStringLiteral("fusion");
}

void TestDeferredIcons::wrapsTheChosenStyle() {
    QFETCH(QString, chosen);
    QApplication::setStyle(chosen);
    installDeferredIconStyle();
    const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    QVERIFY(proxy);
    QVERIFY(dynamic_cast<const DeferredIconStyle*>(proxy));
    QCOMPARE(proxy->baseStyle()->name(), chosen);
}

QTEST_MAIN(TestDeferredIcons)
#include "tst_deferred_icons.moc"
