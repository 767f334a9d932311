// The "Output" page's lists and enabling rules, the lock method, the two-page check box and flip
// pictures, and the picture-in-picture editor and preview on the shown window against the
// simulator. Pictures of the "Output" page and of the editor mid-drag go to the test-output folder.

#include "main_window_rig.h"

#include "main_widgets.h"

#include "ArrowControl.h"
#include "zetSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

namespace {

void giveResolutions(PagesRig& r, int withFlags, const QString& flags) {
    r.ctx.state.ResolutionArray.resize(11);
    for (int i = 1; i <= 10; ++i)
        r.ctx.state.ResolutionArray[size_t(i)].Flags = i == withFlags ? flags : QStringLiteral("R");
}

QString outputFolder() {
    QString dir = qEnvironmentVariable("Q5_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QStringLiteral(Q5_BINARY_DIR "/test-output");
    QDir().mkpath(dir);
    return dir;
}

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2));
}

} // namespace

class TestOutputLockPip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outputImageOffersTypesOfItsResolution_data();
    void outputImageOffersTypesOfItsResolution();
    void outputTypeEnablesItsOptions_data();
    void outputTypeEnablesItsOptions();
    void lockMethodEnablesKeyAndOffset_data();
    void lockMethodEnablesKeyAndOffset();
    void freezeAndFlipStayInStepOnBothPages();
    void pipDragMovesAndResizes();
    void pipPresetBoxesAndSizeOptions();
    void pipRandomModeRunsTimer();
};

void TestOutputLockPip::outputImageOffersTypesOfItsResolution_data() {
    QTest::addColumn<QString>("flags"); // of the second resolution
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("types");
    QTest::addColumn<QStringList>("frames");
    const QStringList sent = {"F00008300000285\r", "F00008100000283\r", "F8000E262\r"};
    QTest::newRow("with C") << "RYC" << true << 6 << sent;
    QTest::newRow("lower-case c only") << " c " << true << 4 << sent;
    QTest::newRow("without C") << "R" << true << 4 << sent;
    // Offline nothing is stored: the list follows the first resolution's flags.
    QTest::newRow("offline") << "RYC" << false << 4 << QStringList{};
}

void TestOutputLockPip::outputImageOffersTypesOfItsResolution() {
    QFETCH(QString, flags);
    QFETCH(bool, online);
    QFETCH(int, types);
    QFETCH(QStringList, frames);
    PagesRig r;
    giveResolutions(r, 2, flags);
    r.set(131, 0, 1);
    r.set(226, 0, 7); // what the scaler answers: an entry no list shows
    r.ctx.state.dt(226).Value[0] = 0;
    QVERIFY(r.bindAndConnect(2));
    r.ctx.state.ScalerOnline = online;
    auto* image = r.c<QComboBox>("cbo_set_opimage(0)");
    QTest::keyClick(image, Qt::Key_Down);

    QCOMPARE(r.frames(), frames);
    QCOMPARE(r.c<QComboBox>("cbo_set_optype(0)")->count(), types);
    QCOMPARE(r.stored(226, 0), online ? 7 : 0);
}

void TestOutputLockPip::outputTypeEnablesItsOptions_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<bool>("cvyc");
    QTest::newRow("CV / YC (4)") << 4 << QStringList{"F00008100000182\r", "F0000E2000004E6\r"}
                                 << true;
    QTest::newRow("YPbPr (3)") << 3 << QStringList{"F00008100000182\r", "F0000E2000003E5\r"}
                               << false;
}

void TestOutputLockPip::outputTypeEnablesItsOptions() {
    QFETCH(int, type);
    QFETCH(QStringList, frames);
    QFETCH(bool, cvyc);
    PagesRig r;
    giveResolutions(r, 1, QStringLiteral("RC"));
    r.set(131, 0, 1);
    r.set(226, 0, type == 4 ? 3 : 4);
    QVERIFY(r.bindAndConnect(2));
    // The binding chose the first resolution, whose "C" offers six types.
    auto* optype = r.c<QComboBox>("cbo_set_optype(0)");
    QCOMPARE(optype->count(), 6);
    r.sim.clearCommands();
    QTest::keyClick(optype, type == 4 ? Qt::Key_Down : Qt::Key_Up);

    QCOMPARE(optype->currentIndex(), type);
    QCOMPARE(r.frames(), frames);
    for (const char* c : {"slide_schphase(0)", "opt_ccroff(0)", "opt_frhigh(0)"})
        QCOMPARE(r.c<QWidget>(QLatin1String(c))->isEnabled(), cvyc);
    QCOMPARE(r.c<QWidget>("slide_rgblevel(0)")->isEnabled(), !cvyc);
    QCOMPARE(r.c<QWidget>("lbl_rgblevel(0)")->isEnabled(), !cvyc);
}

void TestOutputLockPip::lockMethodEnablesKeyAndOffset_data() {
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("third method") << true << 1 << 2 << QStringList{"F00009300000295\r"} << true;
    QTest::newRow("second method") << true << 2 << 1 << QStringList{"F00009300000194\r"} << false;
    // Offline the choice is not kept: the stored method comes back, and the rule follows it.
    QTest::newRow("offline") << false << 1 << 2 << QStringList{} << false;
}

void TestOutputLockPip::lockMethodEnablesKeyAndOffset() {
    QFETCH(bool, online);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, frames);
    QFETCH(bool, enabled);
    PagesRig r;
    r.set(147, 0, from);
    QVERIFY(r.bindAndConnect(3));
    r.ctx.state.ScalerOnline = online;
    auto* method = r.c<QComboBox>("com_control_set_method(0)");
    QTest::keyClick(method, to > from ? Qt::Key_Down : Qt::Key_Up);

    QCOMPARE(r.frames(), frames);
    QCOMPARE(method->currentIndex(), online ? to : from);
    for (const char* c : {"slide_ymin(0)", "slide_vmax(0)", "arr_pixel", "arr_line"})
        QCOMPARE(r.c<QWidget>(QLatin1String(c))->isEnabled(), enabled);
}

void TestOutputLockPip::freezeAndFlipStayInStepOnBothPages() {
    PagesRig r;
    QVERIFY(r.bindAndConnect(0));
    click(r.c<QCheckBox>("chk_freeze(1)"));
    QVERIFY(r.c<QCheckBox>("chk_freeze(0)")->isChecked());
    click(r.c<FlipPicture>("pic_fliph(1)"));
    click(r.c<FlipPicture>("pic_fliph(1)")); // the chosen one again: sent again
    for (int row : {0, 1})
        for (const char* n : {"pic_flipoff", "pic_fliph", "pic_flipv", "pic_fliphv"})
            QCOMPARE(r.c<FlipPicture>(controlObjectName(n, row))->BorderStyle(),
                     QLatin1String(n) == QLatin1String("pic_fliph") ? 1 : 0);
    r.showPage(2);
    click(r.c<QRadioButton>("opt_smoothAuto(0)"));
    click(r.c<QRadioButton>("opt_smoothAuto(0)")); // the selected option again: sent again
    click(r.c<QCheckBox>("chk_freeze(0)"));
    QVERIFY(!r.c<QCheckBox>("chk_freeze(1)")->isChecked());

    QCOMPARE(r.frames(),
             (QStringList{"F00009C0000019D\r", "F00009500000196\r", "F00009500000196\r",
                          "F0000A1000003A4\r", "F0000A1000003A4\r", "F00009C0000009C\r"}));
}

void TestOutputLockPip::pipDragMovesAndResizes() {
    PagesRig r;
    r.set(135, 0, 50);
    r.set(218, 0, 50);
    r.set(219, 0, 50);
    QVERIFY(r.bindAndConnect(3));
    QWidget* image = r.c<QWidget>("pic_pipwindow");
    // Half the output, centred: 1470 x 1105 twips at 735, 552.5, 20 twips a pixel across.
    QCOMPARE(image->geometry(), QRect(37, 28, 74, 56));

    // Drag from one point to another: every move writes the centre.
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(image, QPoint(30, 10));
    QTest::mouseMove(image, QPoint(30, 30));
    r.win->grab().save(outputFolder() + QStringLiteral("/pip-editor-mid-drag.png"));
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QCOMPARE(r.frames(), (QStringList{"F0000DA0000401A\r", "F0000DB0000320D\r", "F0000DA00004B25\r",
                                      "F0000DB0000441F\r"}));
    QCOMPARE(r.sim.value(218, 0), 75);
    QCOMPARE(r.sim.value(219, 0), 68);
    r.sim.clearCommands();

    // Its bottom-right corner: the width follows the pointer; after the release the shrink
    // sliders take the new size and write it once each.
    r.set(218, 0, 50);
    r.set(219, 0, 50);
    r.ctx.state.ScalerOnline = false;
    r.win->Main_SetControls();
    r.ctx.state.ScalerOnline = true;
    r.sim.clearCommands();
    QCOMPARE(image->geometry(), QRect(37, 28, 74, 56));
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(70, 53));
    QTest::mouseMove(image, QPoint(80, 53));
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(80, 53));
    QCOMPARE(r.frames(),
             (QStringList{"F000087000036BD\r", "F000087000036BD\r", "F000087000036BD\r"}));
    QCOMPARE(r.c<zetSlider>("slide_shrink(1)")->Value(), 54);

    // A move with no press changes nothing.
    r.sim.clearCommands();
    QTest::mouseMove(image, QPoint(20, 20));
    QVERIFY(r.frames().isEmpty());

    // A message box over the window ends a drag: the moves after it write nothing.
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QEvent blocked(QEvent::WindowBlocked);
    QApplication::sendEvent(r.win.get(), &blocked);
    QTest::mouseMove(image, QPoint(20, 20));
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(r.frames().isEmpty());
}

void TestOutputLockPip::pipPresetBoxesAndSizeOptions() {
    PagesRig r;
    r.set(135, 0, 50);
    r.set(218, 0, 50);
    r.set(219, 0, 50);
    QVERIFY(r.bindAndConnect(3));
    auto box = [&](int i) { return r.c<QLabel>(controlObjectName("pic_pip_position", i)); };
    QVERIFY(!box(0)->isEnabled());

    click(r.c<QRadioButton>("opt_pipsize(1)")); // 2x2: size, then box 0
    QVERIFY(box(3)->isEnabled() && !box(4)->isEnabled());
    QTest::mouseClick(box(3), Qt::LeftButton);
    QTest::mouseClick(box(5), Qt::LeftButton); // not offered with 2x2
    QCOMPARE(r.frames(), (QStringList{"F000087000032B9\r", "F0000DA000019F3\r", "F0000DB000019F4\r",
                                      "F0000DA00004B25\r", "F0000DB00004B26\r"}));
    r.sim.clearCommands();

    // 4x4: size 25, the top-left cell; the resync moves the shrink sliders, which write 25
    // once each; then the third cell of the top row.
    click(r.c<QRadioButton>("opt_pipsize(2)"));
    QTest::mouseClick(box(6), Qt::LeftButton);
    QCOMPARE(r.frames(), (QStringList{"F000087000019A0\r", "F0000DA00000CE6\r", "F0000DB00000CE7\r",
                                      "F000087000019A0\r", "F000087000019A0\r", "F0000DA00003E18\r",
                                      "F0000DB00000CE7\r"}));
    r.sim.clearCommands();

    // Fullscreen: the centre and then the size, no box offered; the sliders follow the size.
    click(r.c<QRadioButton>("opt_pipsize(3)"));
    QCOMPARE(r.frames(), (QStringList{"F0000DA0000320C\r", "F0000DB0000320D\r", "F000087000064EB\r",
                                      "F000087000064EB\r", "F000087000064EB\r"}));
    for (int i = 0; i < 16; ++i)
        QVERIFY(!box(i)->isEnabled());
    QCOMPARE(r.c<QWidget>("pic_pipwindow")->geometry(), QRect(0, 0, 147, 111));
    r.sim.clearCommands();

    // A corner press chooses "Free Size" first (its size write, 100), then sizes by the pointer:
    // 2400 twips wide (82 %); after the release the sliders take 82.
    QWidget* image = r.c<QWidget>("pic_pipwindow");
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(140, 105));
    QVERIFY(r.c<QRadioButton>("opt_pipsize(0)")->isChecked());
    QTest::mouseMove(image, QPoint(120, 105));
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(120, 105));
    QCOMPARE(r.frames(), (QStringList{"F000087000064EB\r", "F000087000052D9\r", "F000087000052D9\r",
                                      "F000087000052D9\r"}));
}

void TestOutputLockPip::pipRandomModeRunsTimer() {
    PagesRig r;
    r.set(135, 0, 100); // a full-size picture: every random place is the corner
    r.set(218, 0, 50);
    r.set(219, 0, 50);
    QVERIFY(r.bindAndConnect(3));
    auto* timer = r.win->findChild<QTimer*>(QStringLiteral("tmr_screensave"));
    auto* interval = r.c<zetSlider>("slide_randompositiontime");
    QVERIFY(!timer->isActive());
    QCOMPARE(timer->interval(), 10000);
    click(r.c<QRadioButton>("opt_pipwindow_mode(1)"));
    QVERIFY(timer->isActive());
    QVERIFY(interval->isEnabled());
    interval->setValue(60);
    QCOMPARE(timer->interval(), 60000);
    // One tick a second: the first writes the centre, 50 and 50.
    interval->setValue(1);
    QTRY_COMPARE_WITH_TIMEOUT(r.frames().size(), 2, 20000);
    click(r.c<QRadioButton>("opt_pipwindow_mode(0)"));
    QCOMPARE(r.frames(), (QStringList{"F0000DA0000320C\r", "F0000DB0000320D\r"}));
    QVERIFY(!timer->isActive());
    QVERIFY(!interval->isEnabled());

    // The "Output" and "Input" pages as the operator sees them.
    r.showPage(2);
    r.win->grab().save(outputFolder() + QStringLiteral("/output-page.png"));
    r.showPage(1);
    r.win->grab().save(outputFolder() + QStringLiteral("/input-page.png"));
}

QTEST_MAIN(TestOutputLockPip)
#include "tst_output_lock_pip.moc"
