/*
 * Checks the lifecycle of the progress window held by ProgressWindow and how it drives the two
 * abort flags in AppState. The wrapper creates the frm_progress on first reference without loading
 * it. Touching any control, or showing the window, loads it and clears AbortRequested and
 * ImageAbort. Unload, the close box, and destruction of the wrapper or of the owner widget set
 * both flags again. The abort button, Enter and Escape also set them but leave the window open,
 * and Hide keeps the flags as they are. The last test injects a clock into the HiResPerc bar to
 * check that repaints come at most once per 50 ms.
 */
#include "HiResPerc.h"
#include "app_state.h"
#include "frm_progress.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestFrmProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void touchingAControlLoadsHiddenAndClearsFlags_data();
    void touchingAControlLoadsHiddenAndClearsFlags();
    void unloadSetsFlagsAndNextShowClears();
    void hideKeepsFlags();
    void abortKeepsWindowOpen_data();
    void abortKeepsWindowOpen();
    void closeBoxUnloads();
    void destructionSetsFlags();
    void barDrawsChangesAtMostEvery50ms();
};

namespace {
// Sets both abort flags at once, so a test can see whether a load cleared them.
void setFlags(AppState& s, bool v) {
    s.AbortRequested = v;
    s.ImageAbort = v;
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    // Returns false so the paint still reaches the widget; the filter only counts.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

// Rows 0 to 3 reach a control through frm_progress's accessors; row 4 finds the bar by object name
// through the meta-object system, which must load the window as well.
void TestFrmProgress::touchingAControlLoadsHiddenAndClearsFlags_data() {
    QTest::addColumn<int>("control");
    QTest::newRow("progress_image") << 0;
    QTest::newRow("lbl_imgstate") << 1;
    QTest::newRow("cmd_progress_abort") << 2;
    QTest::newRow("caption") << 3;
    QTest::newRow("bar reached by name") << 4;
}

void TestFrmProgress::touchingAControlLoadsHiddenAndClearsFlags() {
    QFETCH(int, control);
    AppState state;
    setFlags(state, true);
    ProgressWindow progress(state);
    QVERIFY(!progress.exists());
    frm_progress& w = progress.window(); // created on first reference, not loaded by that alone
    QVERIFY(!w.isLoaded());
    // The flag set above is still true, so creating the window alone did not load it.
    QVERIFY(state.AbortRequested);
    switch (control) {
    case 0:
        w.progress_image()->setValue(3);
        break;
    case 1:
        w.lbl_imgstate()->setText("Reading Presets");
        break;
    case 2:
        w.cmd_progress_abort()->setEnabled(false);
        break;
    case 3:
        w.setCaption("Reading Resolutions");
        break;
    default:
        // setProperty returns true here because the bar exposes a "Value" property; with the
        // design max of 100, a value of 2 reads as 2%.
        QVERIFY(w.findChild<QObject*>("progress_image")->setProperty("Value", 2));
        QCOMPARE(w.findChild<HiResPerc*>("progress_image")->text(), QString("2%"));
        break;
    }
    QVERIFY(w.isLoaded());
    // Loading by touching a control leaves the window hidden; only Show makes it visible.
    QVERIFY(!w.isVisible());
    QVERIFY(!state.AbortRequested);
    QVERIFY(!state.ImageAbort);
}

void TestFrmProgress::unloadSetsFlagsAndNextShowClears() {
    AppState state;
    ProgressWindow progress(state);
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    // Show with an owner loads and shows the window; its title is the design caption.
    progress->Show(&owner);
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->windowTitle(), QString("Scaler Progress"));
    progress->setCaption("Programming Resolutions");
    progress->lbl_imgstate()->setText("Reading Settings");
    progress->progress_image()->setMax(4);
    progress->progress_image()->setValue(2);
    // 2 of 4 is 50 %.
    QCOMPARE(progress->progress_image()->text(), QString("50%"));

    progress->Unload(); // an operation that ends normally
    QVERIFY(!progress->isVisible());
    QVERIFY(state.AbortRequested);
    QVERIFY(state.ImageAbort);

    progress->Show(nullptr); // without an owner
    QVERIFY(!state.AbortRequested);
    QVERIFY(!state.ImageAbort);
    // A fresh load starts from the design state.
    QCOMPARE(progress->caption(), QString("Scaler Progress"));
    QCOMPARE(progress->lbl_imgstate()->text(),
             QString("Reading current Scaler settings... please wait"));
    QCOMPARE(progress->progress_image()->text(), QString("0%"));
    // The max of 4 set earlier is back to the design 100, so unloading drops every change made
    // while the window was loaded.
    QCOMPARE(progress->progress_image()->max(), 100);
}

void TestFrmProgress::hideKeepsFlags() {
    AppState state;
    ProgressWindow progress(state);
    progress->Show(nullptr);
    progress->cmd_progress_abort()->click();
    // Hide keeps the window loaded, so the flags set by the abort button survive it and the next
    // Show does not clear them.
    progress->Hide();
    progress->Show(nullptr);
    QVERIFY(state.AbortRequested);
    QVERIFY(state.ImageAbort);
}

void TestFrmProgress::abortKeepsWindowOpen_data() {
    QTest::addColumn<int>("key"); // 0: the button itself
    QTest::newRow("button") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestFrmProgress::abortKeepsWindowOpen() {
    QFETCH(int, key);
    AppState state;
    ProgressWindow progress(state);
    progress->Show(nullptr);
    QVERIFY(!state.ImageAbort);
    // Row 0 clicks the button; the other rows send Enter or Escape to the window, and both keys
    // reach the same abort handling.
    if (key == 0)
        QTest::mouseClick(progress->cmd_progress_abort(), Qt::LeftButton);
    else
        QTest::keyClick(&progress.window(), Qt::Key(key));
    QVERIFY(state.AbortRequested);
    QVERIFY(state.ImageAbort);
    // Abort only sets the flags; the window stays visible and loaded.
    QVERIFY(progress->isVisible());
    QVERIFY(progress->isLoaded());
}

void TestFrmProgress::closeBoxUnloads() {
    AppState state;
    ProgressWindow progress(state);
    progress->Show(nullptr);
    // close() returns true, so the close is accepted; it unloads the window as Unload does and
    // sets both flags.
    QVERIFY(progress->close());
    QVERIFY(!progress->isLoaded());
    QVERIFY(state.AbortRequested);
    QVERIFY(state.ImageAbort);
}

void TestFrmProgress::destructionSetsFlags() {
    AppState state;
    {
        ProgressWindow progress(state);
        progress->Load();
        QVERIFY(!state.AbortRequested);
    }
    // Leaving the scope destroyed the wrapper together with its loaded window, and that set both
    // flags.
    QVERIFY(state.AbortRequested);
    QVERIFY(state.ImageAbort);

    // A window its owner destroyed is created afresh at the next reference.
    ProgressWindow progress(state);
    {
        QWidget owner;
        // Destroying the owner at the end of this block destroys the window too, which sets the
        // flags and leaves the wrapper without a window.
        progress->Show(&owner);
        QVERIFY(!state.AbortRequested);
    }
    QVERIFY(!progress.exists());
    QVERIFY(state.AbortRequested);
    // Touching the bar creates and loads a new window, which clears the flags again.
    progress->progress_image()->setValue(1);
    QVERIFY(!state.AbortRequested);
}

void TestFrmProgress::barDrawsChangesAtMostEvery50ms() {
    AppState state;
    ProgressWindow progress(state);
    progress->Show(nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(&progress.window()));
    HiResPerc* bar = progress->progress_image();
    qint64 now = 1000;
    // The bar reads the time from this lambda, so the test moves the clock by hand instead of
    // waiting.
    bar->setClock([&now] { return now; });
    PaintCounter counter;
    bar->installEventFilter(&counter);
    QCoreApplication::processEvents();
    // Paints caused by showing the window are discarded, so the counts below start at zero.
    counter.paints = 0;
    // Sets a value, lets the event loop deliver any queued paint, then returns the running count.
    auto paintsAfter = [&](int value) {
        bar->setValue(value);
        QCoreApplication::processEvents();
        return counter.paints;
    };
    // With a max of 1000 each percent is 10 counts: 10 shows 1%, 20 shows 2% and 50 shows 5%.
    bar->setMax(1000);

    QCOMPARE(paintsAfter(10), 1); // the first count after loading is drawn at once
    QCOMPARE(bar->text(), QString("1%"));
    now = 1100;
    // 14 of 1000 still reads 1%, so nothing changed on screen and no drawing is held back.
    QCOMPARE(paintsAfter(14), 1); // still shows "1%": nothing to draw
    QVERIFY(!bar->pendingDraw().isActive());
    now = 1120;
    // At 1120 more than 50 ms have passed since 1000, so 2% is drawn at once and 1120 becomes the
    // time of the last drawing.
    QCOMPARE(paintsAfter(20), 2);
    QCOMPARE(bar->text(), QString("2%"));
    now = 1140; // 20 ms after the last drawing: held back
    QCOMPARE(paintsAfter(30), 2);
    now = 1150;
    // At 1150, only 30 ms after 1120, 4% waits in pendingDraw instead of being painted.
    QCOMPARE(paintsAfter(40), 2);
    QCOMPARE(bar->text(), QString("2%"));
    QVERIFY(bar->pendingDraw().isActive());
    now = 1170; // 50 ms: the latest count is drawn at once
    QCOMPARE(paintsAfter(50), 3);
    QCOMPARE(bar->text(), QString("5%"));
    QVERIFY(!bar->pendingDraw().isActive());
    now = 1175;
    // At 1175, 5 ms after 1170, 50% is held back.
    QCOMPARE(paintsAfter(500), 3);
    QCOMPARE(paintsAfter(52), 3); // a count back to what is shown cancels the held one
    QVERIFY(!bar->pendingDraw().isActive());

    now = 1219; // the last count of a run: shown when its time comes, without another call
    // Checked before any event is handled: the held drawing is due 1 ms later, and a busy
    // machine may well let that millisecond pass before the next look.
    bar->setValue(1000);
    QCOMPARE(counter.paints, 3);
    QCOMPARE(bar->text(), QString("5%"));
    QVERIFY(bar->pendingDraw().isActive());
    // At 1219 the last drawing, made at 1170, is 49 ms old, so the held drawing's timer has at
    // most 1 ms left.
    QVERIFY(bar->pendingDraw().remainingTime() <= 1);
    QTRY_COMPARE_WITH_TIMEOUT(bar->text(), QString("100%"), 20000);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 4);
    // 1000 of 1000 fills all 100 units.
    QCOMPARE(bar->filledUnits(), 100);
}

QTEST_MAIN(TestFrmProgress)
#include "tst_frm_progress.moc"
