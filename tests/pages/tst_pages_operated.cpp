// Every control of the "Application", "Input", "Output", "Lock" and "System" pages that writes one
// setting, operated as an operator does it (mouse and keys on the shown window), against the
// simulator: the frames it received and the value it now holds. A row's stored values of 147 (lock
// method) and 226 (output type) open the frames whose controls depend on them.

#include "control_catalogue.h"
#include "main_window_rig.h"

#include "ArrowControl.h"
#include "zetSlider.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Each data row stores one of these as an int in its "op" column, and the test converts it back
// with Op(op) before switching on it.
enum class Op {
    StepAndClick, // a one-unit step with the right button, then a left click on the thumb
    ListDown,     // the Down key on a list
    Arrow,        // a click on one arrow of a pad (0 left, 1 up, 2 right, 3 down)
    Click,        // a left click on a button whose message box is answered with OK
    Press,        // a left click on an option button, a flip picture or a check box
};

// Moves the slider up one unit by right-clicking two pixels past the thumb's right edge, then
// left-clicks the middle of the thumb. Both clicks land on the row thumbTop()+8. For example, with
// the thumb at x 40 and no icon (16 wide), the right click goes to x 58. The left click reads
// thumbPosition() again after the step, so it lands at the new position + 8.
void stepAndClick(zetSlider* s) {
    // The main window's sliders carry a narrow thumb; the built-in one is 16 pixels wide.
    const int thumb = s->SliderIcon().isNull() ? 16 : s->SliderIcon().width();
    const int y = int(s->thumbTop()) + 8;
    QTest::mouseClick(s, Qt::RightButton, Qt::NoModifier,
                      QPoint(int(s->thumbPosition()) + thumb + 2, y));
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(s->thumbPosition()) + thumb / 2, y));
}

} // namespace

class TestPagesOperated : public QObject {
    Q_OBJECT
    std::unique_ptr<PagesRig> rig;

private Q_SLOTS:
    void initTestCase() {
        // Indices 1..10 must be valid, so the array is sized 11; entry 0 keeps its default value.
        rig = std::make_unique<PagesRig>(MainWindowOptions{true, true});
        // The output resolutions 1..10 of the database, none of them with the "C" flag.
        rig->ctx.state.ResolutionArray.resize(11);
        for (int i = 1; i <= 10; ++i)
            rig->ctx.state.ResolutionArray[size_t(i)].Flags = QStringLiteral("R");
        // A failed QVERIFY in initTestCase skips every test function of the class, so a rig that
        // fails to bind stops the run here.
        QVERIFY(rig->bindAndConnect());
    }
    void cleanupTestCase() { rig.reset(); }

    void operatedControlWritesItsSetting_data();
    void operatedControlWritesItsSetting();
    void everyWritingControlHasAHandler_data();
    void everyWritingControlHasAHandler();
    void padKeepsToItsRange_data();
    void padKeepsToItsRange();
    void fadeRateInTenthsOfASecond();

private:
    // The table and the scaler hold zeros but for `stored` (data type, channel, value triples),
    // shown by a quiet binding run; then the scaler is on-line, `page` is shown and the
    // simulator's log is empty.
    void showStored(const QList<int>& stored, int page);
};

// Each row gives the page to show, the control's object name, the operation, an arrow index (read
// only by Op::Arrow), stored data type/channel/value triples, the exact frames expected in order,
// and one triple that the simulator must hold afterwards.
void TestPagesOperated::operatedControlWritesItsSetting_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("arrow");
    QTest::addColumn<QList<int>>("stored"); // data type, channel, value triples
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QList<int>>("simValue"); // data type, channel, value on the line

    // The stored value 250 stepped once gives 251 in the simulator. The same frame is listed once
    // per time it goes out: three times for zoom and shrink, and twice for the other sliders.
    QTest::newRow("slide_zoom(1)")
        << 0 << QStringLiteral("slide_zoom(1)") << int(Op::StepAndClick) << 0
        << QList<int>{134, 0, 250}
        << QStringList{QStringLiteral("F0000860000FB81\r"), QStringLiteral("F0000860000FB81\r"),
                       QStringLiteral("F0000860000FB81\r")}
        << QList<int>{134, 0, 251};
    QTest::newRow("slide_shrink(1)")
        << 2 << QStringLiteral("slide_shrink(1)") << int(Op::StepAndClick) << 0
        << QList<int>{135, 0, 50}
        << QStringList{QStringLiteral("F000087000033BA\r"), QStringLiteral("F000087000033BA\r"),
                       QStringLiteral("F000087000033BA\r")}
        << QList<int>{135, 0, 51};
    QTest::newRow("slide_rgblevel(0)")
        << 2 << QStringLiteral("slide_rgblevel(0)") << int(Op::StepAndClick) << 0
        << QList<int>{132, 0, 80}
        << QStringList{QStringLiteral("F000084000051D5\r"), QStringLiteral("F000084000051D5\r")}
        << QList<int>{132, 0, 81};
    QTest::newRow("slide_FadeRate(0)")
        << 2 << QStringLiteral("slide_FadeRate(0)") << int(Op::StepAndClick) << 0
        << QList<int>{245, 0, 25}
        << QStringList{QStringLiteral("F0000F500001A0F\r"), QStringLiteral("F0000F500001A0F\r")}
        << QList<int>{245, 0, 26};
    // The stored values 147=1 and 226=4 open the frame that holds this slider. The stored -10
    // stepped once is -9, and the simulator's 16777207 equals 16777216 − 9, the value read back
    // after -9 crosses the line.
    QTest::newRow("slide_schphase(0)")
        << 2 << QStringLiteral("slide_schphase(0)") << int(Op::StepAndClick) << 0
        << QList<int>{147, 0, 1, 226, 0, 4, 133, 0, -10}
        << QStringList{QStringLiteral("F000085FFFFF77A\r"), QStringLiteral("F000085FFFFF77A\r")}
        << QList<int>{133, 0, 16777207};
    // On the Input page the stored value of 130 on channel 0 selects which channel a control
    // writes. Here 130=1 sends pixel phase and red, green and blue on channel 1, while the rows
    // below with 130=4 write on channel 4.
    QTest::newRow("slide_pixelphase(0)")
        << 1 << QStringLiteral("slide_pixelphase(0)") << int(Op::StepAndClick) << 0
        << QList<int>{130, 0, 1, 145, 1, 10}
        << QStringList{QStringLiteral("F00019100000B9D\r"), QStringLiteral("F00019100000B9D\r")}
        << QList<int>{145, 1, 11};
    QTest::newRow("slide_red(0)") << 1 << QStringLiteral("slide_red(0)") << int(Op::StepAndClick)
                                  << 0 << QList<int>{130, 0, 1, 197, 1, 100}
                                  << QStringList{QStringLiteral("F0001C50000652B\r"),
                                                 QStringLiteral("F0001C50000652B\r")}
                                  << QList<int>{197, 1, 101};
    QTest::newRow("slide_green(0)")
        << 1 << QStringLiteral("slide_green(0)") << int(Op::StepAndClick) << 0
        << QList<int>{130, 0, 1, 198, 1, 100}
        << QStringList{QStringLiteral("F0001C60000652C\r"), QStringLiteral("F0001C60000652C\r")}
        << QList<int>{198, 1, 101};
    QTest::newRow("slide_blue(0)")
        << 1 << QStringLiteral("slide_blue(0)") << int(Op::StepAndClick) << 0
        << QList<int>{130, 0, 1, 199, 1, 100}
        << QStringList{QStringLiteral("F0001C70000652D\r"), QStringLiteral("F0001C70000652D\r")}
        << QList<int>{199, 1, 101};
    QTest::newRow("slide_brightness(0)")
        << 1 << QStringLiteral("slide_brightness(0)") << int(Op::StepAndClick) << 0
        << QList<int>{130, 0, 4, 187, 4, 100}
        << QStringList{QStringLiteral("F0004BB00006524\r"), QStringLiteral("F0004BB00006524\r")}
        << QList<int>{187, 4, 101};
    QTest::newRow("slide_contrast(0)")
        << 1 << QStringLiteral("slide_contrast(0)") << int(Op::StepAndClick) << 0
        << QList<int>{130, 0, 4, 188, 4, 100}
        << QStringList{QStringLiteral("F0004BC00006525\r"), QStringLiteral("F0004BC00006525\r")}
        << QList<int>{188, 4, 101};
    QTest::newRow("slide_saturation(0)")
        << 1 << QStringLiteral("slide_saturation(0)") << int(Op::StepAndClick) << 0
        << QList<int>{130, 0, 4, 185, 4, 100}
        << QStringList{QStringLiteral("F0004B900006522\r"), QStringLiteral("F0004B900006522\r")}
        << QList<int>{185, 4, 101};
    QTest::newRow("slide_hue(0)") << 1 << QStringLiteral("slide_hue(0)") << int(Op::StepAndClick)
                                  << 0 << QList<int>{130, 0, 4, 186, 4, -10}
                                  << QStringList{QStringLiteral("F0004BAFFFFF7B3\r"),
                                                 QStringLiteral("F0004BAFFFFF7B3\r")}
                                  << QList<int>{186, 4, 16777207};
    // -2 stepped to -1 comes back from the simulator as 16777215 (16777216 − 1). Luma delay below
    // steps from -1 to 0, and audio volume from -5 to -4, read back as 16777212.
    QTest::newRow("slide_sharpness(0)")
        << 1 << QStringLiteral("slide_sharpness(0)") << int(Op::StepAndClick) << 0
        << QList<int>{130, 0, 4, 128, 4, -2}
        << QStringList{QStringLiteral("F000480FFFFFF81\r"), QStringLiteral("F000480FFFFFF81\r")}
        << QList<int>{128, 4, 16777215};
    QTest::newRow("slide_lumadelay(0)")
        << 1 << QStringLiteral("slide_lumadelay(0)") << int(Op::StepAndClick) << 0
        << QList<int>{130, 0, 4, 189, 4, -1}
        << QStringList{QStringLiteral("F0004BD000000C1\r"), QStringLiteral("F0004BD000000C1\r")}
        << QList<int>{189, 4, 0};
    QTest::newRow("slide_audiovolume(0)")
        << 1 << QStringLiteral("slide_audiovolume(0)") << int(Op::StepAndClick) << 0
        << QList<int>{130, 0, 4, 207, 4, -5}
        << QStringList{QStringLiteral("F0004CFFFFFFCCD\r"), QStringLiteral("F0004CFFFFFFCCD\r")}
        << QList<int>{207, 4, 16777212};
    QTest::newRow("slide_audiobalance(0)")
        << 1 << QStringLiteral("slide_audiobalance(0)") << int(Op::StepAndClick) << 0
        << QList<int>{130, 0, 4, 209, 4, 0}
        << QStringList{QStringLiteral("F0004D1000001D6\r"), QStringLiteral("F0004D1000001D6\r")}
        << QList<int>{209, 4, 1};
    // Although 130 is 4, the headphone level is stored and expected on channel 0, unlike the other
    // audio sliders.
    QTest::newRow("slide_audioheadphone(0)")
        << 1 << QStringLiteral("slide_audioheadphone(0)") << int(Op::StepAndClick) << 0
        << QList<int>{130, 0, 4, 253, 0, 0}
        << QStringList{QStringLiteral("F0000FD000001FE\r"), QStringLiteral("F0000FD000001FE\r")}
        << QList<int>{253, 0, 1};
    // On the Lock page, 147=2 opens the frame of the Y/U/V minimum and maximum sliders. Each of
    // them steps from 100 to 101 on its own data type.
    QTest::newRow("slide_ymin(0)")
        << 3 << QStringLiteral("slide_ymin(0)") << int(Op::StepAndClick) << 0
        << QList<int>{147, 0, 2, 175, 0, 100}
        << QStringList{QStringLiteral("F0000AF00006514\r"), QStringLiteral("F0000AF00006514\r")}
        << QList<int>{175, 0, 101};
    QTest::newRow("slide_umin(0)")
        << 3 << QStringLiteral("slide_umin(0)") << int(Op::StepAndClick) << 0
        << QList<int>{147, 0, 2, 176, 0, 100}
        << QStringList{QStringLiteral("F0000B000006515\r"), QStringLiteral("F0000B000006515\r")}
        << QList<int>{176, 0, 101};
    QTest::newRow("slide_vmin(0)")
        << 3 << QStringLiteral("slide_vmin(0)") << int(Op::StepAndClick) << 0
        << QList<int>{147, 0, 2, 177, 0, 100}
        << QStringList{QStringLiteral("F0000B100006516\r"), QStringLiteral("F0000B100006516\r")}
        << QList<int>{177, 0, 101};
    QTest::newRow("slide_ymax(0)")
        << 3 << QStringLiteral("slide_ymax(0)") << int(Op::StepAndClick) << 0
        << QList<int>{147, 0, 2, 178, 0, 100}
        << QStringList{QStringLiteral("F0000B200006517\r"), QStringLiteral("F0000B200006517\r")}
        << QList<int>{178, 0, 101};
    QTest::newRow("slide_umax(0)")
        << 3 << QStringLiteral("slide_umax(0)") << int(Op::StepAndClick) << 0
        << QList<int>{147, 0, 2, 179, 0, 100}
        << QStringList{QStringLiteral("F0000B300006518\r"), QStringLiteral("F0000B300006518\r")}
        << QList<int>{179, 0, 101};
    QTest::newRow("slide_vmax(0)")
        << 3 << QStringLiteral("slide_vmax(0)") << int(Op::StepAndClick) << 0
        << QList<int>{147, 0, 2, 180, 0, 100}
        << QStringList{QStringLiteral("F0000B400006519\r"), QStringLiteral("F0000B400006519\r")}
        << QList<int>{180, 0, 101};
    // With no stored values, the slider on page 7 starts from the all-zero table, and one step
    // writes 1 on 152.
    QTest::newRow("slide_oscadjust(0)")
        << 7 << QStringLiteral("slide_oscadjust(0)") << int(Op::StepAndClick) << 0 << QList<int>{}
        << QStringList{QStringLiteral("F00009800000199\r")} << QList<int>{152, 0, 1};
    // Pressing Down on the program list moves 130 on channel 0 from 0 to 1. Two frames are
    // expected, but the simulator check covers only 130.
    QTest::newRow("cbo_set_program(0)")
        << 1 << QStringLiteral("cbo_set_program(0)") << int(Op::ListDown) << 0
        << QList<int>{130, 0, 0, 197, 0, 100, 197, 1, 120}
        << QStringList{QStringLiteral("F00008200000183\r"), QStringLiteral("F0001C50000783E\r")}
        << QList<int>{130, 0, 1};
    QTest::newRow("cbo_set_preview(0)")
        << 0 << QStringLiteral("cbo_set_preview(0)") << int(Op::ListDown) << 0
        << QList<int>{130, 0, 0} << QStringList{QStringLiteral("F0000A5000001A6\r")}
        << QList<int>{165, 0, 1};
    QTest::newRow("cbo_set_lock(0)")
        << 3 << QStringLiteral("cbo_set_lock(0)") << int(Op::ListDown) << 0 << QList<int>{130, 0, 0}
        << QStringList{QStringLiteral("F0000A4000001A5\r")} << QList<int>{164, 0, 1};
    QTest::newRow("cbo_inputtype(0)")
        << 1 << QStringLiteral("cbo_inputtype(0)") << int(Op::ListDown) << 0
        << QList<int>{130, 0, 0} << QStringList{QStringLiteral("F0000C1000001C2\r")}
        << QList<int>{193, 0, 1};
    QTest::newRow("cbo_control_deinterlaceRGB(0)")
        << 1 << QStringLiteral("cbo_control_deinterlaceRGB(0)") << int(Op::ListDown) << 0
        << QList<int>{130, 0, 0} << QStringList{QStringLiteral("F0000B8000001B9\r")}
        << QList<int>{184, 0, 1};
    // Storing 3, 9 or 10 in 130 shows the list of the matching input. Each write then goes to that
    // channel: 138 and 184 on channel 3, 240 and 184 on channel 9, and 220 on channel 0 for the
    // logo list.
    QTest::newRow("cbo_control_videostandard(0)")
        << 1 << QStringLiteral("cbo_control_videostandard(0)") << int(Op::ListDown) << 0
        << QList<int>{130, 0, 3} << QStringList{QStringLiteral("F00038A0000018E\r")}
        << QList<int>{138, 3, 1};
    QTest::newRow("cbo_control_deinterlace(0)")
        << 1 << QStringLiteral("cbo_control_deinterlace(0)") << int(Op::ListDown) << 0
        << QList<int>{130, 0, 3} << QStringList{QStringLiteral("F0003B8000001BC\r")}
        << QList<int>{184, 3, 1};
    QTest::newRow("cbo_control_SDIStandard(0)")
        << 1 << QStringLiteral("cbo_control_SDIStandard(0)") << int(Op::ListDown) << 0
        << QList<int>{130, 0, 9} << QStringList{QStringLiteral("F0009F0000001FA\r")}
        << QList<int>{240, 9, 1};
    QTest::newRow("cbo_control_deinterlacesdi(0)")
        << 1 << QStringLiteral("cbo_control_deinterlacesdi(0)") << int(Op::ListDown) << 0
        << QList<int>{130, 0, 9} << QStringList{QStringLiteral("F0009B8000001C2\r")}
        << QList<int>{184, 9, 1};
    // The logo list starts at the stored 1, so one Down writes 2.
    QTest::newRow("cbo_logoselect(0)")
        << 1 << QStringLiteral("cbo_logoselect(0)") << int(Op::ListDown) << 0
        << QList<int>{130, 0, 10, 220, 0, 1} << QStringList{QStringLiteral("F0000DC000002DE\r")}
        << QList<int>{220, 0, 2};
    QTest::newRow("cbo_set_aspectin(0)")
        << 1 << QStringLiteral("cbo_set_aspectin(0)") << int(Op::ListDown) << 0
        << QList<int>{130, 0, 0} << QStringList{QStringLiteral("F0000E1000001E2\r")}
        << QList<int>{225, 0, 1};
    QTest::newRow("cbo_audio_channel(0)")
        << 1 << QStringLiteral("cbo_audio_channel(0)") << int(Op::ListDown) << 0
        << QList<int>{130, 0, 0} << QStringList{QStringLiteral("F0000D0000001D1\r")}
        << QList<int>{208, 0, 1};
    QTest::newRow("cbo_control_SDI2Standard(0)")
        << 3 << QStringLiteral("cbo_control_SDI2Standard(0)") << int(Op::ListDown) << 0
        << QList<int>{130, 0, 0} << QStringList{QStringLiteral("F0000FB000001FC\r")}
        << QList<int>{251, 0, 1};
    // This button uses Op::Click, so the message box it raises is answered with OK before the
    // click. The expected result is 254 on channel 1 set to 1.
    QTest::newRow("img_Autoset") << 1 << QStringLiteral("img_Autoset") << int(Op::Click) << 0
                                 << QList<int>{130, 0, 1}
                                 << QStringList{QStringLiteral("F0001FE00000100\r")}
                                 << QList<int>{254, 1, 1};
    // Arrow 2 (right) moves the horizontal value 159 from 50 to 51. In the next row, arrow 1 (up)
    // moves 219 from 50 down to 49, so up lowers the vertical value.
    QTest::newRow("arr_panmain") << 0 << QStringLiteral("arr_panmain") << int(Op::Arrow) << 2
                                 << QList<int>{130, 0, 0, 159, 0, 50, 160, 0, 50}
                                 << QStringList{QStringLiteral("F00009F000033D2\r")}
                                 << QList<int>{159, 0, 51};
    QTest::newRow("arr_shiftmain")
        << 0 << QStringLiteral("arr_shiftmain") << int(Op::Arrow) << 1
        << QList<int>{130, 0, 0, 218, 0, 50, 219, 0, 50}
        << QStringList{QStringLiteral("F0000DB0000310C\r")} << QList<int>{219, 0, 49};
    QTest::newRow("arr_tl") << 1 << QStringLiteral("arr_tl") << int(Op::Arrow) << 2
                            << QList<int>{130, 0, 4}
                            << QStringList{QStringLiteral("F0004B6000001BB\r")}
                            << QList<int>{182, 4, 1};
    // Down from 0 gives -1 on 223, channel 4, which the simulator reads back as 16777215.
    QTest::newRow("arr_br") << 1 << QStringLiteral("arr_br") << int(Op::Arrow) << 3
                            << QList<int>{130, 0, 4}
                            << QStringList{QStringLiteral("F0004DFFFFFFFE0\r")}
                            << QList<int>{223, 4, 16777215};
    QTest::newRow("arr_pos") << 2 << QStringLiteral("arr_pos") << int(Op::Arrow) << 2
                             << QList<int>{130, 0, 0}
                             << QStringList{QStringLiteral("F0000AD000001AE\r")}
                             << QList<int>{173, 0, 1};
    QTest::newRow("arr_pan") << 2 << QStringLiteral("arr_pan") << int(Op::Arrow) << 3
                             << QList<int>{130, 0, 0}
                             << QStringList{QStringLiteral("F0000A0000001A1\r")}
                             << QList<int>{160, 0, 1};
    QTest::newRow("arr_shift") << 2 << QStringLiteral("arr_shift") << int(Op::Arrow) << 0
                               << QList<int>{130, 0, 0, 218, 0, 50, 219, 0, 50}
                               << QStringList{QStringLiteral("F0000DA0000310B\r")}
                               << QList<int>{218, 0, 49};
    QTest::newRow("arr_pixel") << 3 << QStringLiteral("arr_pixel") << int(Op::Arrow) << 2
                               << QList<int>{130, 0, 0, 147, 0, 2}
                               << QStringList{QStringLiteral("F00009D0000019E\r")}
                               << QList<int>{157, 0, 1};
    QTest::newRow("arr_line") << 3 << QStringLiteral("arr_line") << int(Op::Arrow) << 3
                              << QList<int>{130, 0, 0, 147, 0, 2}
                              << QStringList{QStringLiteral("F00009E0000019F\r")}
                              << QList<int>{158, 0, 1};
    // Changing the output image sends five frames in the order listed. The simulator check looks
    // only at 131, which moves from 1 to 2.
    QTest::newRow("cbo_set_opimage(0)")
        << 2 << QStringLiteral("cbo_set_opimage(0)") << int(Op::ListDown) << 0
        << QList<int>{131, 0, 1, 226, 0, 2}
        << QStringList{QStringLiteral("F00008300000285\r"), QStringLiteral("F00008100000283\r"),
                       QStringLiteral("F8000E262\r"), QStringLiteral("F00008100000283\r"),
                       QStringLiteral("F0000E2000002E4\r")}
        << QList<int>{131, 0, 2};
    // Although this list starts from 131=1, its Down press writes 226, the output type, with the
    // value 1.
    QTest::newRow("cbo_set_optype(0)")
        << 2 << QStringLiteral("cbo_set_optype(0)") << int(Op::ListDown) << 0
        << QList<int>{131, 0, 1}
        << QStringList{QStringLiteral("F00008100000182\r"), QStringLiteral("F0000E2000001E3\r")}
        << QList<int>{226, 0, 1};
    QTest::newRow("cbo_set_aspectout(0)")
        << 2 << QStringLiteral("cbo_set_aspectout(0)") << int(Op::ListDown) << 0 << QList<int>{}
        << QStringList{QStringLiteral("F0000E0000001E1\r")} << QList<int>{224, 0, 1};
    // The lock method list moves 147 from 1 to 2.
    QTest::newRow("com_control_set_method(0)")
        << 3 << QStringLiteral("com_control_set_method(0)") << int(Op::ListDown) << 0
        << QList<int>{147, 0, 1} << QStringList{QStringLiteral("F00009300000295\r")}
        << QList<int>{147, 0, 2};
    // A press on an option button writes that button's own value rather than a step. For example,
    // 255 takes 3 here, 161 takes 3 and 163 takes 1 further down.
    QTest::newRow("opt_autosenseVhigh(0)")
        << 1 << QStringLiteral("opt_autosenseVhigh(0)") << int(Op::Press) << 0 << QList<int>{}
        << QStringList{QStringLiteral("F0000FF00000302\r")} << QList<int>{255, 0, 3};
    QTest::newRow("opt_ccrhigh(0)")
        << 2 << QStringLiteral("opt_ccrhigh(0)") << int(Op::Press) << 0
        << QList<int>{147, 0, 1, 226, 0, 4} << QStringList{QStringLiteral("F00009A0000039D\r")}
        << QList<int>{154, 0, 3};
    QTest::newRow("opt_frlow(0)") << 2 << QStringLiteral("opt_frlow(0)") << int(Op::Press) << 0
                                  << QList<int>{147, 0, 1, 226, 0, 4}
                                  << QStringList{QStringLiteral("F00009200000193\r")}
                                  << QList<int>{146, 0, 1};
    QTest::newRow("opt_smoothAuto(0)")
        << 2 << QStringLiteral("opt_smoothAuto(0)") << int(Op::Press) << 0 << QList<int>{}
        << QStringList{QStringLiteral("F0000A1000003A4\r")} << QList<int>{161, 0, 3};
    QTest::newRow("opt_deglitchon(0)")
        << 2 << QStringLiteral("opt_deglitchon(0)") << int(Op::Press) << 0 << QList<int>{}
        << QStringList{QStringLiteral("F0000A3000001A4\r")} << QList<int>{163, 0, 1};
    // Both flip pictures write data type 149: "fliph(1)" writes 1 and "fliphv(0)" writes 3.
    QTest::newRow("pic_fliph(1)") << 0 << QStringLiteral("pic_fliph(1)") << int(Op::Press) << 0
                                  << QList<int>{}
                                  << QStringList{QStringLiteral("F00009500000196\r")}
                                  << QList<int>{149, 0, 1};
    QTest::newRow("pic_fliphv(0)")
        << 2 << QStringLiteral("pic_fliphv(0)") << int(Op::Press) << 0 << QList<int>{}
        << QStringList{QStringLiteral("F00009500000398\r")} << QList<int>{149, 0, 3};
    // Two check boxes on different pages both write 156. On page 0 the box sets it from 0 to 1.
    // The next row starts from 156=1 on page 2, and its press clears it to 0.
    QTest::newRow("chk_freeze(1)")
        << 0 << QStringLiteral("chk_freeze(1)") << int(Op::Press) << 0 << QList<int>{}
        << QStringList{QStringLiteral("F00009C0000019D\r")} << QList<int>{156, 0, 1};
    QTest::newRow("chk_freeze(0)")
        << 2 << QStringLiteral("chk_freeze(0)") << int(Op::Press) << 0 << QList<int>{156, 0, 1}
        << QStringList{QStringLiteral("F00009C0000009C\r")} << QList<int>{156, 0, 0};
    QTest::newRow("chk_DIGIRGB(0)")
        << 3 << QStringLiteral("chk_DIGIRGB(0)") << int(Op::Press) << 0 << QList<int>{}
        << QStringList{QStringLiteral("F0000F7000001F8\r")} << QList<int>{247, 0, 1};
    QTest::newRow("chk_buzzerenable(0)")
        << 5 << QStringLiteral("chk_buzzerenable(0)") << int(Op::Press) << 0 << QList<int>{}
        << QStringList{QStringLiteral("F0000CB000001CC\r")} << QList<int>{203, 0, 1};
}

// For each row the test shows the stored values, checks that the control can take input, operates
// it once, and then compares the frames sent, the simulator's value, and any message boxes that
// had no queued answer.
void TestPagesOperated::operatedControlWritesItsSetting() {
    QFETCH(int, page);
    QFETCH(QString, control);
    QFETCH(int, op);
    QFETCH(int, arrow);
    QFETCH(QList<int>, stored);
    QFETCH(QStringList, frames);
    QFETCH(QList<int>, simValue);

    showStored(stored, page);

    QWidget* w = rig->c<QWidget>(control);
    // A hidden or disabled control would ignore the input, so this row fails here, naming the
    // control, rather than failing later on the frame list.
    QVERIFY2(w->isVisible() && w->isEnabled(), qPrintable(control));
    switch (Op(op)) {
    case Op::StepAndClick:
        stepAndClick(qobject_cast<zetSlider*>(w));
        break;
    case Op::ListDown:
        QTest::keyClick(w, Qt::Key_Down);
        break;
    case Op::Arrow:
        // pic_arrow picks the arrow picture by index: 0 left, 1 up, 2 right, 3 down.
        QTest::mouseClick(qobject_cast<ArrowControl*>(w)->pic_arrow(arrow), Qt::LeftButton);
        break;
    case Op::Click:
        // The answer is queued before the click because the button's message box opens while the
        // click is being handled.
        rig->prompter.answer(PromptAnswer::Ok);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        break;
    case Op::Press:
        // The click lands 8 pixels in, at half the height, on the left part of the widget, where
        // the box or picture is.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2));
        break;
    }

    // The whole list is compared, so an extra, missing or reordered frame fails the row.
    QCOMPARE(rig->frames(), frames);
    // The value is read back from the simulator, not from the table, so it shows what actually
    // crossed the line.
    QCOMPARE(rig->sim.value(simValue[0], simValue[1]), simValue[2]);
    // Any box shown without a queued answer is listed, joined with '|', in the failure message.
    QVERIFY2(rig->prompter.unexpected().isEmpty(),
             qPrintable(rig->prompter.unexpected().join(QLatin1Char('|'))));
}

// Every control of the catalogue that writes its setting raises an event a page handler takes:
// a control whose rule is missing would drop what the operator does without a word.
void TestPagesOperated::everyWritingControlHasAHandler_data() {
    QTest::addColumn<QString>("event");
    // There is one row per catalogue control that has a channel rule. Controls with
    // ChannelRule::None write nothing and get no row.
    for (const ControlDef& d : controlCatalogue()) {
        if (d.channel == ChannelRule::None)
            continue;
        const char* raised = nullptr;
        // The event name is the control's name plus a suffix set by its kind: "_Adjusted" for
        // sliders, "_change" for arrow pads, "_Click" for lists, check boxes, option buttons and
        // flip pictures.
        switch (d.kind) {
        case ControlKind::Slider:
            raised = "_Adjusted";
            break;
        case ControlKind::ArrowPad:
            raised = "_change";
            break;
        case ControlKind::List:
        case ControlKind::CheckBox:
        case ControlKind::Option:
        case ControlKind::FlipPicture:
            raised = "_Click";
            break;
        case ControlKind::StatusLabel:
        case ControlKind::Tagged:
            break; // raises no event: it cannot write
        }
        // A status label or tagged control that has a channel rule gets an empty event string. The
        // test then fails on it, so such a catalogue entry is reported instead of skipped.
        QTest::newRow(qPrintable(controlObjectName(d)))
            << (raised ? QLatin1String(d.name) + QLatin1String(raised) : QString());
    }
}

void TestPagesOperated::everyWritingControlHasAHandler() {
    QFETCH(QString, event);
    QVERIFY2(!event.isEmpty(), "a control of this kind raises no event");
    // The event name, composed as above, must be one the main window has a page handler for;
    // otherwise the failure message names the missing event.
    QVERIFY2(rig->win->hasPageHandler(event), qPrintable(event));
}

// Sets types 128..256 on channels 0..10 to zero, then applies the triples in order, so a later
// triple overrides an earlier one. The loop stops when fewer than three numbers remain, so a
// trailing partial triple is ignored.
void TestPagesOperated::showStored(const QList<int>& stored, int page) {
    AppState& s = rig->ctx.state;
    s.ScalerOnline = false;
    for (int dt = 128; dt <= 256; ++dt)
        for (int ch = 0; ch < 11; ++ch)
            rig->set(dt, ch, 0);
    for (qsizetype i = 0; i + 2 < stored.size(); i += 3)
        rig->set(stored[i], stored[i + 1], stored[i + 2]);
    rig->win->Main_SetControls();
    // The scaler is set on-line only after Main_SetControls and before the page is shown, so the
    // operation that follows reaches the simulator.
    s.ScalerOnline = true;
    rig->showPage(page);
    // The command log is cleared last, so frames() returns only what the operation itself sends.
    rig->sim.clearCommands();
}

// One press on an arrow at the edge of the pad's range: pan and shift run 0 to 100, the crop
// corners and the output position -120 to 120, the lock offsets -2048 to 2048 and show bare
// numbers.
void TestPagesOperated::padKeepsToItsRange_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pad");
    QTest::addColumn<int>("arrow"); // 0 left, 1 up, 2 right, 3 down
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("shownX");
    QTest::addColumn<QString>("shownY");

    // At 0, pressing left or up sends nothing, and both labels stay "H: 0" and "V: 0".
    QTest::newRow("PAN at 0, left")
        << 0 << QStringLiteral("arr_panmain") << 0 << QList<int>{} << QStringList{}
        << QStringLiteral("H: 0") << QStringLiteral("V: 0");
    QTest::newRow("PAN at 0, up") << 2 << QStringLiteral("arr_pan") << 1 << QList<int>{}
                                  << QStringList{} << QStringLiteral("H: 0")
                                  << QStringLiteral("V: 0");
    QTest::newRow("SHIFT at 0, left")
        << 0 << QStringLiteral("arr_shiftmain") << 0 << QList<int>{} << QStringList{}
        << QStringLiteral("H: 0") << QStringLiteral("V: 0");
    QTest::newRow("SHIFT at 0, up")
        << 2 << QStringLiteral("arr_shift") << 1 << QList<int>{} << QStringList{}
        << QStringLiteral("H: 0") << QStringLiteral("V: 0");
    // At the top of the 0..100 range, pressing right sends nothing and the label stays "H: 100".
    QTest::newRow("SHIFT at 100, right")
        << 2 << QStringLiteral("arr_shift") << 2 << QList<int>{218, 0, 100, 219, 0, 100}
        << QStringList{} << QStringLiteral("H: 100") << QStringLiteral("V: 100");
    // The top-left corner at -100 is still inside -120..120, so pressing left sends a frame and
    // shows "H: -101".
    QTest::newRow("TL at -100, left")
        << 1 << QStringLiteral("arr_tl") << 0 << QList<int>{130, 0, 4, 182, 4, -100}
        << QStringList{QStringLiteral("F0004B6FFFF9B53\r")} << QStringLiteral("H: -101")
        << QStringLiteral("V: 0");
    // On this pad, down lowers the vertical value. At -120 that would leave the range, so nothing
    // is sent and the label stays "V: -120".
    QTest::newRow("BR at -120, down (reversed)")
        << 1 << QStringLiteral("arr_br") << 3 << QList<int>{130, 0, 4, 223, 4, -120}
        << QStringList{} << QStringLiteral("H: 0") << QStringLiteral("V: -120");
    QTest::newRow("POS at 120, right")
        << 2 << QStringLiteral("arr_pos") << 2 << QList<int>{173, 0, 120} << QStringList{}
        << QStringLiteral("H: 120") << QStringLiteral("V: 0");
    // On the position pad, down raises the vertical value, from 110 to 111, and one frame is sent.
    QTest::newRow("POS at 110, down")
        << 2 << QStringLiteral("arr_pos") << 3 << QList<int>{174, 0, 110}
        << QStringList{QStringLiteral("F0000AE00006F1D\r")} << QStringLiteral("H: 0")
        << QStringLiteral("V: 111");
    // The lock offset pads show bare numbers with no "H:" or "V:" prefix. Pressing right from 2047
    // reaches the 2048 limit, sends one frame, and shows "2048".
    QTest::newRow("Pixel at 2047, right")
        << 3 << QStringLiteral("arr_pixel") << 2 << QList<int>{147, 0, 2, 157, 0, 2047}
        << QStringList{QStringLiteral("F00009D000800A5\r")} << QStringLiteral("2048")
        << QStringLiteral("2047");
    // At -2048, pressing up would leave the range, so nothing is sent and both labels read
    // "-2048".
    QTest::newRow("Line at -2048, up")
        << 3 << QStringLiteral("arr_line") << 1 << QList<int>{147, 0, 2, 158, 0, -2048}
        << QStringList{} << QStringLiteral("-2048") << QStringLiteral("-2048");
}

void TestPagesOperated::padKeepsToItsRange() {
    QFETCH(int, page);
    QFETCH(QString, pad);
    QFETCH(int, arrow);
    QFETCH(QList<int>, stored);
    QFETCH(QStringList, frames);
    QFETCH(QString, shownX);
    QFETCH(QString, shownY);

    showStored(stored, page);
    auto* a = rig->c<ArrowControl>(pad);
    QVERIFY(a->isVisible() && a->isEnabled());
    QTest::mouseClick(a->pic_arrow(arrow), Qt::LeftButton);

    QCOMPARE(rig->frames(), frames);
    QCOMPARE(a->lbl_valx()->text(), shownX);
    QCOMPARE(a->lbl_valy()->text(), shownY);
    // Each row saves a screenshot named after its data tag.
    rig->shot(QStringLiteral("pad-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(rig->prompter.unexpected().isEmpty());
}

// The fader rate runs 0 to 50 tenths of a second, starts at 5 and shows tenths.
void TestPagesOperated::fadeRateInTenthsOfASecond() {
    {
        // The fresh rig is neither bound nor shown, so its slider shows the built-in defaults.
        // These are the range 0..50 and the value 5, shown as "0.5" because the label is in
        // tenths.
        PagesRig fresh;
        auto* f = fresh.c<zetSlider>(QStringLiteral("slide_FadeRate(0)"));
        QCOMPARE(f->Min(), 0);
        QCOMPARE(f->max(), 50);
        QCOMPARE(f->Value(), 5);
        QCOMPARE(f->lbl_value()->text(), QStringLiteral("0.5"));
    }
    // A stored 25 is shown as "2.5" after the binding run.
    showStored({245, 0, 25}, 2);
    auto* f = rig->c<zetSlider>(QStringLiteral("slide_FadeRate(0)"));
    QCOMPARE(f->lbl_value()->text(), QStringLiteral("2.5"));
    rig->shot(QStringLiteral("fader-rate-2.5.png"));
    // A click at the right end of the rail goes to the top of the range: 5 seconds.
    const QRect rail = f->railRect();
    // The click lands one pixel inside the rail's right end, at mid-height, so it falls on the
    // rail and not past its end.
    QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier,
                      QPoint(rail.right() - 1, rail.center().y()));
    // Two identical frames are expected. The value 50 is shown as "5", with no decimal part.
    QCOMPARE(rig->frames(), (QStringList{QStringLiteral("F0000F500003227\r"),
                                         QStringLiteral("F0000F500003227\r")}));
    QCOMPARE(f->Value(), 50);
    QCOMPARE(f->lbl_value()->text(), QStringLiteral("5"));
    // The simulator holds 50, so the top of the range actually reached the line.
    QCOMPARE(rig->sim.value(245, 0), 50);
}

QTEST_MAIN(TestPagesOperated)
#include "tst_pages_operated.moc"
