// The page handler frame on the real window against the simulator: mirrored arrays, values put in
// by code, an offline, busy, silent or refusing scaler, the error step, the program source's input
// frames, Autoset's advice, the one-based lists on a resync, and the arrow pads' guard.

#include "brief_deadlines.h"
#include "main_window_rig.h"

#include "page_frame.h"
#include "parameter_protocol.h"

#include "ArrowControl.h"
#include "list_loader.h"
#include "main_widgets.h"
#include "zetSlider.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <optional>

namespace {
QStringList messageTitles(const ScriptedPrompter& p) {
    QStringList out;
    for (const PromptRequest& r : p.asked())
        out << r.title;
    return out;
}
} // namespace

class TestPageHandlers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mirroredSliderShowsValueBeforeWritesAndWritesTwice();
    void valueFromCodeWritesOnlyWhenItChanges();
    void offlineChangesSendAndStoreNothing();
    void busyMouseUpPutsSliderBackToStoredValue();
    void dragEndedByAnotherWindowLeavesNoDrag();
    void silentOrRefusingScalerIsReportedAndHandlerGoesOn();
    void failingStepIsReportedAndPadGuardCleared_data();
    void failingStepIsReportedAndPadGuardCleared();
    void programSourceShowsFrameOfItsKind_data();
    void programSourceShowsFrameOfItsKind();
    void autosetAdviceUnlessWriteFailed_data();
    void autosetAdviceUnlessWriteFailed();
    void autosetPictureShowsPressedWhileHeld();
    void oneBasedListIsStableOnResync();
    void shiftPadAlwaysRedrawsPreviewAndHeldPadRepeats();
};

void TestPageHandlers::mirroredSliderShowsValueBeforeWritesAndWritesTwice() {
    PagesRig r;
    r.set(134, 0, 100);
    QVERIFY(r.bindAndConnect());
    auto* app = r.c<zetSlider>("slide_zoom(1)");
    auto* out = r.c<zetSlider>("slide_zoom(0)");
    QList<int> shownAtWrite;
    QObject::connect(&r.sim, &q5sim::ScalerSim::commandReceived, &r.sim,
                     [&] { shownAtWrite << out->Value(); });

    app->setValue(250);

    QCOMPARE(shownAtWrite, (QList<int>{250, 250}));
    QCOMPARE(r.frames(), (QStringList{"F0000860000FA80\r", "F0000860000FA80\r"}));
    QCOMPARE(r.stored(134, 0), 250);
}

void TestPageHandlers::valueFromCodeWritesOnlyWhenItChanges() {
    PagesRig r;
    r.set(132, 0, 80);
    QVERIFY(r.bindAndConnect(2));
    auto* level = r.c<zetSlider>("slide_rgblevel(0)");
    level->setValue(80);
    // Refilling a list by code selects nothing and raises nothing.
    QSqlDatabase db = QSqlDatabase::database(r.dbName);
    Main_LoadListDB(r.c<QComboBox>("cbo_inputtype(0)"), db, ListSql::RGBTypes, r.ctx.errors);
    QVERIFY(r.frames().isEmpty());

    level->setValue(90);
    QCOMPARE(r.frames(), (QStringList{"F00008400005ADE\r"}));
}

void TestPageHandlers::offlineChangesSendAndStoreNothing() {
    PagesRig r;
    r.set(130, 0, 4);
    r.set(187, 4, 100);
    QVERIFY(r.bindAndConnect(1));
    r.ctx.state.ScalerOnline = false;
    r.ctx.state.MacroState = MacroRecording;

    r.c<zetSlider>("slide_brightness(0)")->setValue(120);
    QTest::keyClick(r.c<QComboBox>("cbo_control_videostandard(0)"), Qt::Key_Down);
    QTest::mouseClick(r.c<ArrowControl>("arr_tl")->pic_arrow(2), Qt::LeftButton);

    QVERIFY(r.frames().isEmpty());
    QCOMPARE(r.stored(187, 4), 100);
    QCOMPARE(r.stored(138, 4), 0);
    QCOMPARE(r.stored(182, 4), 0);
    QCOMPARE(r.ctx.state.MacroCount, int16_t(0));
}

void TestPageHandlers::busyMouseUpPutsSliderBackToStoredValue() {
    PagesRig r;
    r.set(130, 0, 1);
    r.set(197, 1, 100);
    QVERIFY(r.bindAndConnect(1));
    auto* red = r.c<zetSlider>("slide_red(0)");
    r.ctx.state.ProtocolBusy = true; // another exchange is running

    red->setValue(130);
    QCOMPARE(r.stored(197, 1), 100);
    QCOMPARE(red->Value(), 130);
    QTest::mouseClick(red, Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(red->thumbPosition()) + 8, int(red->thumbTop()) + 8));

    QCOMPARE(red->Value(), 100);
    QVERIFY(r.frames().isEmpty());
}

void TestPageHandlers::dragEndedByAnotherWindowLeavesNoDrag() {
    PagesRig r;
    r.set(147, 0, 2); // a lock method that uses the key values
    r.set(178, 0, 100);
    QVERIFY(r.bindAndConnect(3));
    auto* ymax = r.c<zetSlider>("slide_ymax(0)");
    const QPoint grab(int(ymax->thumbPosition()) + 8, int(ymax->thumbTop()) + 8);
    QTest::mousePress(ymax, Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseMove(ymax, grab + QPoint(20, 0));
    const int dragged = ymax->Value();
    QVERIFY(dragged > 100);
    QVERIFY(!r.frames().isEmpty());
    r.sim.clearCommands();

    // A message box opens on the window and takes the release.
    QEvent blocked(QEvent::WindowBlocked);
    QApplication::sendEvent(r.win.get(), &blocked);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(grab + QPoint(20, 0)),
                        ymax->mapToGlobal(QPointF(grab + QPoint(20, 0))), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(ymax, &release);
    // Back on the window, a move with the button held is no drag.
    QTest::mouseMove(ymax, grab + QPoint(60, 0));

    QCOMPARE(ymax->Value(), dragged);
    QCOMPARE(r.frames(), QStringList());
}

void TestPageHandlers::silentOrRefusingScalerIsReportedAndHandlerGoesOn() {
    PagesRig r;
    QVERIFY(r.bindAndConnect(1));
    r.prompter.answer(PromptAnswer::Ok);
    r.prompter.answer(PromptAnswer::Ok);
    r.sim.setFault(q5sim::Fault::Silent, 1);
    r.sim.setRefused(193, true);
    {
        // The first write goes unacknowledged and is waited out briefly; the answered ones have
        // patient deadlines.
        const BriefDeadlines deadlines(r.ctx.link, {1}, &LinkTimings::answerMs, 100);
        // Program source "CV1": unanswered, yet stored, and the page shows the CV/YC frame.
        QTest::keyClick(r.c<QComboBox>("cbo_set_program(0)"), Qt::Key_Down);
        QTest::keyClick(r.c<QComboBox>("cbo_set_program(0)"), Qt::Key_Down);
        QTest::keyClick(r.c<QComboBox>("cbo_set_program(0)"), Qt::Key_Down);
    }
    QCOMPARE(r.stored(130, 0), 3);
    QVERIFY(r.c<QGroupBox>("fra_ccirsource(0)")->isVisible());
    QVERIFY(!r.c<QGroupBox>("fra_rgbsource(0)")->isVisible());

    // Back to "RGB1", then a refused RGB input type. A refused write is never acknowledged: the
    // link waits out its deadline for the acknowledgement, so it is waited out briefly as well
    // (the page does the same whether the refusal came within it or after it).
    r.c<QComboBox>("cbo_set_program(0)")->setCurrentIndex(0);
    {
        const BriefDeadlines deadlines(r.ctx.link, {1}, &LinkTimings::answerMs, 100);
        QTest::keyClick(r.c<QComboBox>("cbo_inputtype(0)"), Qt::Key_Down);
    }
    QCOMPARE(r.stored(193, 0), 1);

    const auto& asked = r.prompter.asked();
    int boxes9006 = 0;
    for (const PromptRequest& q : asked)
        if (q.text.startsWith(QLatin1String("Error 9006")))
            ++boxes9006;
    QCOMPARE(boxes9006, 2);
    QVERIFY(r.prompter.unexpected().isEmpty());
}

void TestPageHandlers::failingStepIsReportedAndPadGuardCleared_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("go on") << int(PromptAnswer::Yes);
    QTest::newRow("leave") << int(PromptAnswer::No);
}

void TestPageHandlers::failingStepIsReportedAndPadGuardCleared() {
    QFETCH(int, answer);
    PagesRig r;
    QVERIFY(r.bindAndConnect(0));
    // The preview's redraw after the SHIFT pad fails: each Change reports it.
    r.pages->setPipUpdate(
        [] { throw ScalerError(Err::InvalidProperty, QStringLiteral("Invalid property value")); });
    r.prompter.answer(PromptAnswer(answer));
    r.prompter.answer(PromptAnswer(answer));
    auto* shift = r.c<ArrowControl>("arr_shiftmain");
    QTest::mouseClick(shift->pic_arrow(2), Qt::LeftButton);
    QTest::mouseClick(shift->pic_arrow(2), Qt::LeftButton); // the guard did not stay set

    QCOMPARE(messageTitles(r.prompter),
             (QStringList{"Application problem", "Application problem"}));
    QCOMPARE(r.frames(), (QStringList{"F0000DA000001DB\r", "F0000DA000002DC\r"}));
    QFile log(r.dir.filePath(QStringLiteral("error.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY2(text.contains("frm_main") && text.contains("arr_shiftmain_change"), text.constData());
}

void TestPageHandlers::programSourceShowsFrameOfItsKind_data() {
    QTest::addColumn<bool>("showSDI");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("cropEnabled"); // -1: not looked at
    QTest::addColumn<QStringList>("frames");

    QTest::newRow("RGB") << false << true << "RGB3"
                         << "fra_rgbsource(0)" << 1 << QStringList{"F00008200000284\r"};
    QTest::newRow("S-video") << false << true << "SV1"
                             << "fra_ccirsource(0)" << 1 << QStringList{"F00008200000688\r"};
    QTest::newRow("SDI") << true << true << "SDI"
                         << "fra_sdisource(0)" << 1 << QStringList{"F0000820000098B\r"};
    // Without the SDI row the test card is the tenth entry; it writes its Channel, 10.
    QTest::newRow("test card") << false << true << "LOGO"
                               << "fra_logosource(0)" << 0 << QStringList{"F00008200000A8C\r"};
    // Offline the binding puts the list back on the stored source, whose own run re-enables the
    // crop frame; the frame of the chosen kind is shown all the same.
    QTest::newRow("offline: frame follows, nothing sent")
        << false << false << "LOGO"
        << "fra_logosource(0)" << -1 << QStringList{};
}

void TestPageHandlers::programSourceShowsFrameOfItsKind() {
    QFETCH(bool, showSDI);
    QFETCH(bool, online);
    QFETCH(QString, source);
    QFETCH(QString, frame);
    QFETCH(int, cropEnabled);
    QFETCH(QStringList, frames);
    PagesRig r({showSDI, false});
    QVERIFY(r.bindAndConnect(1));
    auto* program = r.c<QComboBox>("cbo_set_program(0)");
    const int target = program->findText(source);
    QVERIFY(target > 0);
    // The step onto the entry, from the entry above it (whose kind of input is shown already).
    program->setCurrentIndex(target - 1);
    r.ctx.state.ScalerOnline = online;
    r.sim.clearCommands();
    QTest::keyClick(program, Qt::Key_Down);

    QCOMPARE(r.frames(), frames);
    for (const char* f :
         {"fra_rgbsource(0)", "fra_ccirsource(0)", "fra_sdisource(0)", "fra_logosource(0)"})
        QCOMPARE(r.c<QGroupBox>(QLatin1String(f))->isVisible(), frame == QLatin1String(f));
    if (cropEnabled >= 0)
        for (const char* c : {"arr_tl", "arr_br", "cbo_set_aspectin(0)"})
            QCOMPARE(r.c<QWidget>(QLatin1String(c))->isEnabled(), cropEnabled == 1);

    // Any other input enables the crop frame again.
    program->setCurrentIndex(0);
    QVERIFY(r.c<QGroupBox>("fra_rgbsource(0)")->isVisible());
    QVERIFY(r.c<QWidget>("arr_tl")->isEnabled());
}

void TestPageHandlers::autosetAdviceUnlessWriteFailed_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("advice");
    QTest::addColumn<QStringList>("frames");
    QTest::newRow("acknowledged") << "online" << true << QStringList{"F0002FE00000101\r"};
    QTest::newRow("offline: nothing sent") << "offline" << true << QStringList{};
    QTest::newRow("busy: nothing sent") << "busy" << true << QStringList{};
    QTest::newRow("demo mode") << "demo" << false << QStringList{};
    QTest::newRow("unanswered") << "silent" << false << QStringList{"F0002FE00000101\r"};
}

void TestPageHandlers::autosetAdviceUnlessWriteFailed() {
    QFETCH(QString, state);
    QFETCH(bool, advice);
    QFETCH(QStringList, frames);
    PagesRig r;
    r.set(130, 0, 2);
    QVERIFY(r.bindAndConnect(1));
    AppState& s = r.ctx.state;
    s.ScalerOnline = state != QLatin1String("offline");
    s.ProtocolBusy = state == QLatin1String("busy");
    s.DemoMode = state == QLatin1String("demo");
    // The silent scaler's write is waited out briefly; any other exchange has the rig's patient
    // deadline.
    std::optional<BriefDeadlines> deadlines;
    if (state == QLatin1String("silent")) {
        r.sim.setFault(q5sim::Fault::Silent, 1);
        deadlines.emplace(r.ctx.link, std::set<int>{1}, &LinkTimings::answerMs, 100);
        r.prompter.answer(PromptAnswer::Ok);
    }
    if (advice)
        r.prompter.answer(PromptAnswer::Ok);
    // A click on the caption over the picture.
    QTest::mouseClick(r.c<QLabel>("lbl_Autoset"), Qt::LeftButton);

    QCOMPARE(r.frames(), frames);
    QCOMPARE(messageTitles(r.prompter).contains(QStringLiteral("Autoset")), advice);
    if (advice) {
        const PromptRequest& q = r.prompter.asked().back();
        QCOMPARE(q.text, QStringLiteral("You should perform a read once the Autoset has "
                                        "completed\r\nthis will ensure that the Application and "
                                        "Scaler are in sync"));
        QCOMPARE(q.icon, PromptIcon::Information);
    }
    QVERIFY(r.prompter.unexpected().isEmpty());
}

void TestPageHandlers::autosetPictureShowsPressedWhileHeld() {
    PagesRig r;
    QVERIFY(r.bindAndConnect(1));
    r.ctx.state.ScalerOnline = false; // the advice comes all the same
    auto* picture = r.c<QLabel>("img_Autoset");
    const QImage resting = topOptionPicture(2, picture->size()).toImage();
    const QImage pressed = topOptionPicture(7, picture->size()).toImage();
    QVERIFY(resting != pressed);

    QTest::mousePress(picture, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
    QCOMPARE(picture->pixmap().toImage(), pressed);
    QTest::mouseRelease(picture, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
    QCOMPARE(picture->pixmap().toImage(), resting);
    QVERIFY(r.prompter.asked().empty()); // the right button clicks nothing

    // Pressing the caption leaves the picture alone; its click runs Autoset.
    r.prompter.answer(PromptAnswer::Ok);
    QTest::mousePress(r.c<QLabel>("lbl_Autoset"), Qt::LeftButton);
    QCOMPARE(picture->pixmap().toImage(), resting);
    QTest::mouseRelease(r.c<QLabel>("lbl_Autoset"), Qt::LeftButton);
    QCOMPARE(messageTitles(r.prompter), QStringList{"Autoset"});
}

void TestPageHandlers::oneBasedListIsStableOnResync() {
    PagesRig r;
    r.set(130, 0, 10);
    r.set(220, 0, 1);
    QVERIFY(r.bindAndConnect(1));
    auto* logo = r.c<QComboBox>("cbo_logoselect(0)");
    QCOMPARE(logo->currentIndex(), 0);
    QTest::keyClick(logo, Qt::Key_Down);
    QTest::keyClick(logo, Qt::Key_Down);
    r.win->Main_SetControls();
    r.win->Main_SetControls();

    QCOMPARE(r.frames(), (QStringList{"F0000DC000002DE\r", "F0000DC000003DF\r"}));
    QCOMPARE(logo->currentIndex(), 2);
}

void TestPageHandlers::shiftPadAlwaysRedrawsPreviewAndHeldPadRepeats() {
    PagesRig r;
    r.set(218, 0, 100);
    r.set(219, 0, 50);
    r.set(147, 0, 2); // a lock method that uses the lock offsets
    QVERIFY(r.bindAndConnect(0));
    int redraws = 0;
    r.pages->setPipUpdate([&] { ++redraws; });

    // At the right-hand limit a step changes nothing: nothing is sent, the preview is redrawn.
    QTest::mouseClick(r.c<ArrowControl>("arr_shiftmain")->pic_arrow(2), Qt::LeftButton);
    QCOMPARE(redraws, 1);
    QVERIFY(r.frames().isEmpty());

    // A held pixel arrow: one step at the press, ten more at the first repeat tick.
    r.showPage(3);
    auto* pixel = r.c<ArrowControl>("arr_pixel");
    QTest::mousePress(pixel->pic_arrow(2), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(r.frames().size(), 2, 20000);
    QTest::mouseRelease(pixel->pic_arrow(2), Qt::LeftButton);
    QCOMPARE(r.frames(), (QStringList{"F00009D0000019E\r", "F00009D00000BA8\r"}));
}

QTEST_MAIN(TestPageHandlers)
#include "tst_page_handlers.moc"
