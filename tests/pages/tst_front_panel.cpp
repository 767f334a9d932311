// The front-panel strip, the digit keys, the two button-mode boxes and the "Buttons" page's
// function lists and alias boxes, operated on the shown window against the simulator: the frames
// the scaler received, what the strip and the boxes show, and the window's state around the read
// that follows a preset recall.

#include "main_window_rig.h"

#include "parameter_protocol.h"

#include "ButtonStrip.h"
#include "cTransPictureBox.h"
#include "frm_progress.h"
#include "zetSlider.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Positions in the function list (without SDI).
constexpr int SelectCV1 = 3;
// The tests store these indices in ButtonDefs[n].FunctionIndex, then press or choose that button.
constexpr int SelectLOGO = 9;
constexpr int ZoomIn = 10;
constexpr int ZoomOut = 11;
constexpr int Freeze = 14;
constexpr int RecallPreset1 = 15;
constexpr int RecallPreset2 = 16;
constexpr int FilmMode = 23;
constexpr int NoFunction = 99; // beyond the list: the button keeps an empty definition

// An empty statement is how a row leaves the database unchanged. QVERIFY2 inside this void helper
// only returns from the helper, so a failing statement marks the test failed while the caller runs
// on.
void runSql(PagesRig& r, const QString& sql) {
    if (sql.isEmpty())
        return;
    QSqlQuery q(QSqlDatabase::database(r.dbName));
    QVERIFY2(q.exec(sql), qPrintable(sql));
}

// The window in front with the keyboard focus on `w`.
void focusOn(PagesRig& r, QWidget* w) {
    // The window is made active and waited for before setFocus. hasFocus reports the keyboard
    // focus of the active window, so checking it in an inactive one would fail.
    r.win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(r.win.get()));
    w->setFocus(Qt::OtherFocusReason);
    QVERIFY(w->hasFocus());
}

// Buttons 0 to 8 map to keys 1 to 9, and button 9 maps to key 0. For example, button 2 gives
// Qt::Key_1 + 2, which is Key_3; Qt's digit keys are consecutive.
Qt::Key digitKey(int button) {
    return button == 9 ? Qt::Key_0 : Qt::Key(Qt::Key_1 + button);
}

void sendKey(QWidget* to, QEvent::Type type, Qt::Key key, bool autoRepeat) {
    // The event text is the digit itself: Key_0 gives "0" and Key_1 + n gives the character '1' +
    // n. Only digit keys are meant here.
    const QString text(QChar(key == Qt::Key_0 ? '0' : '1' + (key - Qt::Key_1)));
    // The event is built by hand so that its autoRepeat flag can be set, imitating the release and
    // press pairs a held key produces.
    QKeyEvent e(type, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(to, &e);
}

// Returns true when every frame begins with "F80", the frames the tests treat as reads. An empty
// list also counts as all reads.
bool allReads(const QStringList& frames) {
    for (const QString& f : frames)
        if (!f.startsWith(QLatin1String("F80")))
            return false;
    return true;
}

} // namespace

// TestFrontPanel operates the strip, digit keys, mode boxes, function lists and alias boxes on a
// shown PagesRig window. Each test checks the simulator's frames, the prompts and what the widgets
// show.
class TestFrontPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stripActionWritesItsSetting_data();
    void stripActionWritesItsSetting();
    void everyActionShowsTheStoredValues_data();
    void everyActionShowsTheStoredValues();
    void presetRecallReadsTheScalerBack_data();
    void presetRecallReadsTheScalerBack();
    void digitKeys_data();
    void digitKeys();
    void keyRepeatEndsOnRelease_data();
    void keyRepeatEndsOnRelease();
    void exchangesWaitForBlockTransfers();
    void buttonModeBoxes_data();
    void buttonModeBoxes();
    void functionChoiceWritesAndRebuilds_data();
    void functionChoiceWritesAndRebuilds();
    void choiceAndTypedAliasSurviveStatusPoll();
    void aliasEdits_data();
    void aliasEdits();
};

void TestFrontPanel::stripActionWritesItsSetting_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("viaKey");
    QTest::addColumn<int>("presses");
    // instant and follow seed channel 0 of data types 172 and 246 before binding. sql runs against
    // the parameter database first. frames is the exact, ordered list of frames expected from the
    // presses.
    QTest::addColumn<int>("instant"); // stored 172
    QTest::addColumn<int>("follow");  // stored 246
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("frames");

    QTest::newRow("input, instant")
        << SelectCV1 << 0 << false << 1 << 1 << 0 << QString() << QStringList{"F00008200000385\r"};
    // With preview follow on, the same press sends a second frame after the selection.
    QTest::newRow("input, instant, preview follows")
        << SelectCV1 << 2 << true << 1 << 1 << 1 << QString()
        << QStringList{"F00008200000385\r", "F0000A5000003A8\r"};
    // Even with both modes on, a LOGO button sends a single frame.
    QTest::newRow("LOGO is never previewed")
        << SelectLOGO << 9 << true << 1 << 1 << 1 << QString() << QStringList{"F00008200000A8C\r"};
    // (Button 1 is the one the strip starts with as previewed: its first press selects.)
    QTest::newRow("input, first press previews")
        << SelectCV1 << 2 << false << 1 << 0 << 0 << QString() << QStringList{"F0000A5000003A8\r"};
    // A second press on the previewed button selects it, so the two frames come in
    // preview-then-select order.
    QTest::newRow("input, second press selects")
        << SelectCV1 << 2 << false << 2 << 0 << 0 << QString()
        << QStringList{"F0000A5000003A8\r", "F00008200000385\r"};
    QTest::newRow("LOGO, first press: nothing")
        << SelectLOGO << 2 << false << 1 << 0 << 0 << QString() << QStringList{};
    // The zoom starts at 100 in every row, so an increment and a decrement at its minimum each
    // send one frame.
    QTest::newRow("increment") << ZoomIn << 1 << true << 1 << 1 << 0 << QString()
                               << QStringList{"F000086000065EB\r"};
    QTest::newRow("decrement at its minimum")
        << ZoomOut << 1 << false << 1 << 1 << 0 << QString() << QStringList{"F000086000064EA\r"};
    QTest::newRow("toggle") << Freeze << 3 << false << 1 << 1 << 0 << QString()
                            << QStringList{"F00009C0000019D\r"};
    QTest::newRow("command") << RecallPreset2 << 4 << true << 1 << 1 << 0 << QString()
                             << QStringList{"F0000F1000002F3\r"};
    // The SQL raises the function's max to 3, and the recall goes out on that channel instead of
    // channel 0.
    QTest::newRow("command on the channel its max holds")
        << RecallPreset2 << 4 << false << 1 << 1 << 0
        << QStringLiteral("UPDATE CustomFunctions SET max = 3 WHERE Name = 'Recall Preset 2'")
        << QStringList{"F0003F1000002F6\r"};
    // A function that only shows a value sends nothing.
    QTest::newRow("show only") << FilmMode << 0 << false << 1 << 1 << 0 << QString()
                               << QStringList{};
    // No setup loaded: nothing is written, nothing is reported, the program goes on.
    QTest::newRow("no function, keys")
        << NoFunction << 0 << true << 5 << 1 << 0 << QString() << QStringList{};
    QTest::newRow("no function, clicks")
        << NoFunction << 0 << false << 5 << 1 << 0 << QString() << QStringList{};
}

void TestFrontPanel::stripActionWritesItsSetting() {
    QFETCH(int, function);
    QFETCH(int, button);
    QFETCH(bool, viaKey);
    QFETCH(int, presses);
    QFETCH(int, instant);
    QFETCH(int, follow);
    QFETCH(QString, sql);
    QFETCH(QStringList, frames);
    PagesRig r;
    runSql(r, sql);
    // set writes the table and the simulator together, so both agree before binding. The button's
    // function is chosen before bindAndConnect, because the binding run reads ButtonDefs.
    r.set(134, 0, 100);
    r.set(172, 0, instant);
    r.set(246, 0, follow);
    r.ctx.state.ButtonDefs[size_t(button)].FunctionIndex = int16_t(function);
    QVERIFY(r.bindAndConnect(0));
    ButtonStrip* strip = r.win->buttonStrip();
    // After binding, the strip's two modes follow the stored values, with any nonzero value
    // meaning on.
    QCOMPARE(strip->InstantMain(), instant != 0);
    QCOMPARE(strip->PreviewFollow(), follow != 0);
    // The focus is put on a check box so the digit keys go through the window's key handling
    // rather than into a text box.
    QWidget* away = r.c<QWidget>("chk_freeze(1)");
    focusOn(r, away);

    for (int i = 0; i < presses; ++i) {
        // viaKey presses the digit key for the button. Otherwise the button's picture in the strip
        // is clicked.
        if (viaKey)
            QTest::keyClick(away, digitKey(button));
        else
            QTest::mouseClick(strip->pic_bttn1(button), Qt::LeftButton);
    }

    // bindAndConnect cleared the simulator's log, so only the frames the presses caused are
    // compared here.
    QCOMPARE(r.frames(), frames);
    QVERIFY(r.prompter.asked().empty());
    QVERIFY(!r.terminator.requested());
}

// Whatever a button stands for, even no setting at all, its action ends with the buttons and the
// controls showing the stored values, sending nothing more.
void TestFrontPanel::everyActionShowsTheStoredValues_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<QStringList>("frames");
    QTest::newRow("no function") << NoFunction << QStringList{};
    QTest::newRow("toggle") << Freeze << QStringList{"F00009C0000019D\r"};
}

void TestFrontPanel::everyActionShowsTheStoredValues() {
    QFETCH(int, function);
    QFETCH(QStringList, frames);
    PagesRig r;
    r.set(134, 0, 100);
    // Instant mode is on. Button 0 carries the row's function, and button 1 carries the zoom
    // increment.
    r.set(172, 0, 1);
    r.ctx.state.ButtonDefs[0].FunctionIndex = int16_t(function);
    r.ctx.state.ButtonDefs[1].FunctionIndex = int16_t(ZoomIn);
    QVERIFY(r.bindAndConnect(0));
    // The zoom changes behind the panel's back: the table has 300, the slider and the zoom
    // button's copy still 100.
    r.ctx.state.dt(134).Value[0] = 300;
    auto* zoom = r.c<zetSlider>(QStringLiteral("slide_zoom(1)"));
    QCOMPARE(zoom->Value(), 100);
    ButtonStrip* strip = r.win->buttonStrip();

    // Whatever button 0 does, its action ends by showing the stored values again, so the slider
    // now reads 300.
    QTest::mouseClick(strip->pic_bttn1(0), Qt::LeftButton);
    QCOMPARE(r.frames(), frames);
    QCOMPARE(zoom->Value(), 300);
    // The zoom button steps on from the stored value.
    r.sim.clearCommands();
    QTest::mouseClick(strip->pic_bttn1(1), Qt::LeftButton);
    // The increment steps from 300, not 100, so its frame differs from the one the "increment" row
    // sends from 100.
    QCOMPARE(r.frames(), QStringList{"F00008600012DB4\r"});
    QVERIFY(r.prompter.asked().empty());
}

void TestFrontPanel::presetRecallReadsTheScalerBack_data() {
    QTest::addColumn<bool>("autoSync");
    QTest::addColumn<bool>("abort"); // the operator aborts at the first read
    QTest::newRow("auto synchronise off") << false << false;
    QTest::newRow("auto synchronise on") << true << false;
    QTest::newRow("read cut short") << true << true;
}

// With auto synchronise on, a preset recall is followed by a read of the scaler. During records
// the window's state at the first read frame, and the rest of the test checks everything is
// restored afterwards.
void TestFrontPanel::presetRecallReadsTheScalerBack() {
    QFETCH(bool, autoSync);
    QFETCH(bool, abort);
    PagesRig r;
    r.ctx.state.Settings.AutoSyncPS = autoSync;
    r.ctx.state.ButtonDefs[0].FunctionIndex = int16_t(RecallPreset1);
    r.set(134, 0, 100);
    QVERIFY(r.bindAndConnect(4));
    // Only the simulator changes after binding. The table still holds 100, so 300 can only arrive
    // through the read.
    r.sim.setValue(134, 0, 300); // what the scaler holds after the recall
    QTimer* poll = r.win->tmr_readvariablesettings();
    QWidget* away = r.c<QWidget>("chk_instantprogramselect(0)");
    focusOn(r, away);
    // The spy counts ActionButton emissions, which tells whether a key pressed during the read got
    // through.
    QSignalSpy actions(r.win->buttonStrip(), &ButtonStrip::ActionButton);

    // The window while the first read is on the line.
    struct During {
        bool seen = false, progressShown = false, menus = true, strip = true, poll = true,
             keyIgnored = false;
        QString step;
    } during;
    // This runs for every command the simulator receives while the recall is under way. Only the
    // first frame beginning "F80" is examined, and the seen flag turns off the rest. Pressing key
    // 2 here checks that a nested key press starts no action; an abort row clicks the progress
    // window's abort.
    connect(&r.sim, &q5sim::ScalerSim::commandReceived, this, [&](const QByteArray& c) {
        if (during.seen || !c.startsWith("F80"))
            return;
        during.seen = true;
        frm_progress& p = r.win->progressWindow().window();
        during.progressShown = p.isVisible();
        during.step = p.lbl_imgstate()->text();
        during.menus = r.win->menuItem(QStringLiteral("mnu_file"))->isEnabled();
        during.strip = r.win->buttonStrip()->isEnabled();
        during.poll = poll->isActive();
        const qsizetype before = actions.size();
        QTest::keyClick(away, Qt::Key_2);
        during.keyIgnored = actions.size() == before;
        if (abort)
            p.cmd_progress_abort()->click();
    });

    // Key 1 presses button 0, which recalls preset 1.
    QTest::keyClick(away, Qt::Key_1);

    const QStringList frames = r.frames();
    QVERIFY(!frames.isEmpty());
    QCOMPARE(frames.first(), QStringLiteral("F0000F1000001F2\r"));
    QVERIFY(r.prompter.asked().empty());
    // Without auto synchronise only the recall goes out, page 4 stays in place, and the poll timer
    // the rig stopped is not restarted.
    if (!autoSync) {
        QCOMPARE(frames.size(), 1);
        QCOMPARE(r.win->pageFrame(4)->x(), r.win->PageOriginLeft());
        QVERIFY(!poll->isActive()); // left as it was
        return;
    }
    QVERIFY(during.seen);
    QVERIFY(during.progressShown);
    QCOMPARE(during.step, QStringLiteral("Reading Settings"));
    QVERIFY(!during.menus);
    QVERIFY(!during.strip);
    QVERIFY(!during.poll);
    QVERIFY(during.keyIgnored);
    // The second frame is the first read.
    QCOMPARE(frames.at(1), QStringLiteral("F80038003\r"));
    QVERIFY(allReads(frames.mid(1))); // the values read are shown, not sent back
    // The page 0 zoom slider shows 300 when the read ran to the end. After an abort it keeps 100.
    QCOMPARE(r.c<zetSlider>("slide_zoom(0)")->Value(), abort ? 100 : 300);
    if (abort)
        QVERIFY(frames.size() < 20);
    // Everything is back, whichever way the read ended; the "Application" page is in front.
    QVERIFY(!r.win->progressWindow()->isLoaded());
    QVERIFY(r.win->menuItem(QStringLiteral("mnu_file"))->isEnabled());
    QVERIFY(r.win->buttonStrip()->isEnabled());
    QVERIFY(poll->isActive());
    QVERIFY(!r.ctx.state.LongOperation);
    QVERIFY(r.ctx.state.ScalerOnline);
    QCOMPARE(r.win->pageFrame(0)->x(), r.win->PageOriginLeft());
}

namespace {
// Held names what, if anything, is holding the panel when a digitKeys row presses its key.
enum class Held { Nothing, LongOperation, BlockTransfer, Offline };
}

void TestFrontPanel::digitKeys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("actions");
    // actions is the number of ActionButton signals expected, and frames the frames the simulator
    // should receive.
    QTest::addColumn<QStringList>("frames");
    const QStringList toggled{"F00009C0000019D\r"};
    QTest::newRow("window") << "chk_instantprogramselect(0)" << int(Held::Nothing) << 1 << toggled;
    // In an alias box or the access box the digit is typed text, so no button acts.
    QTest::newRow("typed into an alias box")
        << "lbl_buttonalias(2)" << int(Held::Nothing) << 0 << QStringList{};
    QTest::newRow("typed into the access box")
        << "cTransPictureBox1" << int(Held::Nothing) << 0 << QStringList{};
    QTest::newRow("long operation")
        << "chk_instantprogramselect(0)" << int(Held::LongOperation) << 0 << QStringList{};
    QTest::newRow("block transfer")
        << "chk_instantprogramselect(0)" << int(Held::BlockTransfer) << 0 << QStringList{};
    // The strip is disabled only because the scaler is off-line: the key presses, nothing is sent.
    QTest::newRow("scaler off-line")
        << "chk_instantprogramselect(0)" << int(Held::Offline) << 1 << QStringList{};
}

void TestFrontPanel::digitKeys() {
    QFETCH(QString, focus);
    QFETCH(int, held);
    QFETCH(int, actions);
    QFETCH(QStringList, frames);
    PagesRig r;
    r.ctx.state.ButtonDefs[0].FunctionIndex = int16_t(Freeze);
    QVERIFY(r.bindAndConnect(0));
    // The access box is reached through accessBox(), not by control name. The data uses
    // "cTransPictureBox1" to mark that row.
    QWidget* target = focus == QLatin1String("cTransPictureBox1")
                          ? static_cast<QWidget*>(r.win->accessBox())
                          : r.c<QWidget>(focus);
    if (Held(held) == Held::Offline) {
        // An Ok is queued for any prompt the switch to off-line raises. The strip must then be
        // disabled.
        r.prompter.answer(PromptAnswer::Ok);
        r.win->Main_scaler_State(ScalerState::Offline);
        QVERIFY(!r.win->buttonStrip()->isEnabled());
    }
    r.ctx.state.LongOperation = Held(held) == Held::LongOperation;
    std::optional<ScalerLink::BlockTransfer> transfer;
    // The block transfer is held by the optional until the test returns, so it covers the key
    // press.
    if (Held(held) == Held::BlockTransfer)
        transfer.emplace(r.ctx.link);
    // Page 4 is shown so the alias boxes can take the focus.
    r.showPage(4);
    // An alias box shows its function's name: the operator empties it before typing.
    if (auto* box = qobject_cast<QLineEdit*>(target))
        box->clear();
    focusOn(r, target);
    QSignalSpy spy(r.win->buttonStrip(), &ButtonStrip::ActionButton);

    QTest::keyClick(target, Qt::Key_1);

    QCOMPARE(spy.size(), actions);
    QCOMPARE(r.frames(), frames);
    if (auto* box = qobject_cast<QLineEdit*>(target))
        QCOMPARE(box->text(), QStringLiteral("1"));
    // The digit typed into the access box becomes the code typed so far.
    if (target == r.win->accessBox())
        QCOMPARE(r.win->typedCode(), QStringLiteral("1"));
}

void TestFrontPanel::keyRepeatEndsOnRelease_data() {
    QTest::addColumn<bool>("windowLosesFocus");
    QTest::newRow("key released") << false;
    QTest::newRow("window loses the keyboard while the key is down") << true;
}

void TestFrontPanel::keyRepeatEndsOnRelease() {
    QFETCH(bool, windowLosesFocus);
    PagesRig r;
    r.set(134, 0, 100);
    r.ctx.state.ButtonDefs[0].FunctionIndex = int16_t(ZoomIn); // repeats every 200 ms
    QVERIFY(r.bindAndConnect(0));
    ButtonStrip* strip = r.win->buttonStrip();
    QWidget* away = r.c<QWidget>("chk_freeze(1)");
    focusOn(r, away);

    // A plain press starts the repeat. The wait lasts until the press frame and at least one
    // repeat tick have arrived.
    sendKey(away, QEvent::KeyPress, Qt::Key_1, false);
    QTRY_VERIFY_WITH_TIMEOUT(r.frames().size() >= 2, 20000);
    // The key's own automatic repeat neither presses again nor lets go.
    const qsizetype before = r.frames().size();
    // The release and press pair that a held key's automatic repeat produces must neither add a
    // frame nor end the repeat.
    sendKey(away, QEvent::KeyRelease, Qt::Key_1, true);
    sendKey(away, QEvent::KeyPress, Qt::Key_1, true);
    QCOMPARE(r.frames().size(), before);
    QVERIFY(strip->repeating());

    // A real key release and the window losing activation each end the repeat.
    if (windowLosesFocus) {
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(r.win.get(), &deactivate);
    } else {
        sendKey(away, QEvent::KeyRelease, Qt::Key_1, false);
    }
    QVERIFY(!strip->repeating());
    const QStringList frames = r.frames();
    QCOMPARE(frames.at(0), QStringLiteral("F000086000065EB\r")); // 101 on the press
    QCOMPARE(frames.at(1), QStringLiteral("F00008600006AF0\r")); // 106 on the first tick
    // The wait of 300 ms is longer than the 200 ms repeat period, so one more tick after the end
    // would show up here.
    QTest::qWait(300);
    QCOMPARE(r.frames(), frames);
}

// While a BlockTransfer guard lives, User_ProtocolTXRX returns TXRX_BUSY and sends nothing. An
// exchange begun from an event handled inside another wait is refused in the same way.
void TestFrontPanel::exchangesWaitForBlockTransfers() {
    PagesRig r;
    QVERIFY(r.bindAndConnect(0));
    QByteArray reply;
    {
        ScalerLink::BlockTransfer transfer(r.ctx.link);
        QCOMPARE(User_ProtocolTXRX(r.ctx, CMD_WRITE, 0, 1, 156, reply, false), TXRX_BUSY);
    }
    // An exchange begun from an event handled while another wait runs is refused as well.
    int32_t nested = -1;
    // The zero-delay timer fires while SendAndWaitFor waits 50 ms for a reply to an empty frame,
    // so its exchange begins inside that wait.
    QTimer::singleShot(0, this, [&] {
        QByteArray inner;
        nested = User_ProtocolTXRX(r.ctx, CMD_WRITE, 0, 1, 156, inner, false);
    });
    r.ctx.link.SendAndWaitFor(QByteArray(), QByteArray(), reply, 50, false);
    QCOMPARE(nested, TXRX_BUSY);
    QCOMPARE(r.frames(), QStringList{});
    // Once the guard and the wait are gone, the same call goes through and sends exactly one
    // frame.
    QCOMPARE(User_ProtocolTXRX(r.ctx, CMD_WRITE, 0, 1, 156, reply, false), TXRX_DONE);
    QCOMPARE(r.frames(), QStringList{"F00009C0000019D\r"});
}

void TestFrontPanel::buttonModeBoxes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("instant"); // stored 172 before
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<bool>("instantMain");
    QTest::addColumn<bool>("previewFollow");
    QTest::addColumn<bool>("followEnabled");
    // instant seeds data type 172 before binding. The remaining columns are the strip's modes,
    // whether the preview follow box is enabled, and the stored value of data type 246 after the
    // click.
    QTest::addColumn<int>("stored246");
    QTest::newRow("instant program, online")
        << "chk_instantprogramselect(0)" << true << 0 << QStringList{"F0000AC000001AD\r"} << true
        << false << true << 0;
    // Off-line the value is not stored: the box changes, the strip does not.
    QTest::newRow("instant program, off-line") << "chk_instantprogramselect(0)" << false << 0
                                               << QStringList{} << false << false << false << 0;
    // Preview follow can be clicked only because instant is seeded 1 in its rows.
    QTest::newRow("preview follow, online")
        << "chk_previewfollowprogram(0)" << true << 1 << QStringList{"F0000F6000001F7\r"} << true
        << true << true << 1;
    // Off-line the choice is stored all the same, and the strip follows it at once.
    QTest::newRow("preview follow, off-line") << "chk_previewfollowprogram(0)" << false << 1
                                              << QStringList{} << true << true << true << 1;
}

void TestFrontPanel::buttonModeBoxes() {
    QFETCH(QString, box);
    QFETCH(bool, online);
    QFETCH(int, instant);
    QFETCH(QStringList, frames);
    QFETCH(bool, instantMain);
    QFETCH(bool, previewFollow);
    QFETCH(bool, followEnabled);
    QFETCH(int, stored246);
    PagesRig r;
    r.set(172, 0, instant);
    r.set(246, 0, 0);
    QVERIFY(r.bindAndConnect(4));
    QCOMPARE(r.c<QCheckBox>("chk_previewfollowprogram(0)")->isEnabled(), instant != 0);
    // The online flag is changed after binding, so only the click sees the scaler off-line.
    r.ctx.state.ScalerOnline = online;
    auto* check = r.c<QCheckBox>(box);

    // The click lands 6 pixels from the left edge at mid-height, the box's left end, rather than
    // the widget's centre where QTest clicks by default.
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));

    QVERIFY(check->isChecked());
    QCOMPARE(r.frames(), frames);
    QCOMPARE(r.win->buttonStrip()->InstantMain(), instantMain);
    QCOMPARE(r.win->buttonStrip()->PreviewFollow(), previewFollow);
    QCOMPARE(r.c<QCheckBox>("chk_previewfollowprogram(0)")->isEnabled(), followEnabled);
    QCOMPARE(r.stored(246, 0), stored246);
}

void TestFrontPanel::functionChoiceWritesAndRebuilds_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("alias"); // the box
    QTest::addColumn<QString>("caption");
    // from is the list index before the Down key, which moves it to from + 1. alias and caption
    // are what the box and the strip then show, and input is the value the definition stores.
    QTest::addColumn<int>("input"); // the channel the button now selects

    QTest::newRow("third entry for button 5")
        << 1 << QString() << QStringList{"F0004AA000002B0\r"} << "RGB3"
        << "RGB3" << 2;
    // With a Null proposed name, both the alias box and the strip caption end up empty.
    QTest::newRow("Null proposed name")
        << 2
        << QStringLiteral(
               "UPDATE CustomFunctions SET AlternateName = NULL WHERE Name = 'Select CV1'")
        << QStringList{"F0004AA000003B1\r"} << ""
        << "" << 3;
    // The apostrophe is doubled inside the SQL literal. The row checks that a function whose name
    // contains one is still found when chosen.
    QTest::newRow("name with an apostrophe")
        << 2
        << QStringLiteral("UPDATE CustomFunctions SET Name = 'Joe''s CV', AlternateName = 'JOE' "
                          "WHERE Name = 'Select CV1'")
        << QStringList{"F0004AA000003B1\r"} << "JOE"
        << "JOE" << 3;
    // A 12-character proposed name is shown whole in the box and in the caption.
    QTest::newRow("long proposed name kept whole")
        << 2
        << QStringLiteral("UPDATE CustomFunctions SET AlternateName = 'ABCDEFGHIJKL' "
                          "WHERE Name = 'Select CV1'")
        << QStringList{"F0004AA000003B1\r"} << "ABCDEFGHIJKL"
        << "ABCDEFGHIJKL" << 3;
}

void TestFrontPanel::functionChoiceWritesAndRebuilds() {
    QFETCH(int, from);
    QFETCH(QString, sql);
    QFETCH(QStringList, frames);
    QFETCH(QString, alias);
    QFETCH(QString, caption);
    QFETCH(int, input);
    PagesRig r;
    runSql(r, sql);
    // The rig ran Main_InitFrm_main before the SQL. Running it again builds the lists from the
    // changed database.
    r.win->Main_InitFrm_main(); // the lists as the database now has them
    r.ctx.state.ButtonDefs[4].FunctionIndex = int16_t(from);
    QVERIFY(r.bindAndConnect(4));
    auto* list = r.c<QComboBox>("cbo_buttonSetup(4)");
    QCOMPARE(list->currentIndex(), from);
    focusOn(r, list);

    // The Down key on the focused list moves to the next entry, and that change writes the new
    // function to the scaler.
    QTest::keyClick(list, Qt::Key_Down);

    QCOMPARE(r.frames(), frames);
    QCOMPARE(r.c<QLineEdit>("lbl_buttonalias(4)")->text(), alias);
    QCOMPARE(r.win->buttonStrip()->lbl_bttn(4)->text(), caption);
    const ButtonDef& b = r.ctx.state.ButtonDefs[4];
    QCOMPARE(int(b.FunctionIndex), from + 1);
    // The stored alias is compared with the box text's first 10 characters. For example,
    // "ABCDEFGHIJKL" is stored as "ABCDEFGHIJ".
    QCOMPARE(b.aliasText(), alias.left(10));
    QCOMPARE(int(b.MessageType), 130);
    QCOMPARE(int(b.Value), input);
    QVERIFY(r.prompter.asked().empty());
}

// A function chosen and an alias half typed must survive a status poll. The poll only reads, keeps
// the list entry, the text and the focus, and typing goes on, reaching the strip caption.
void TestFrontPanel::choiceAndTypedAliasSurviveStatusPoll() {
    PagesRig r;
    r.ctx.state.ButtonDefs[4].FunctionIndex = 1;
    QVERIFY(r.bindAndConnect(4));
    auto* list = r.c<QComboBox>("cbo_buttonSetup(4)");
    focusOn(r, list);
    QTest::keyClick(list, Qt::Key_Down);
    auto* alias = r.c<QLineEdit>("lbl_buttonalias(4)");
    focusOn(r, alias);
    alias->selectAll();
    QTest::keyClick(alias, Qt::Key_Backspace);
    QTest::keyClicks(alias, QStringLiteral("AB"));
    r.sim.clearCommands();

    // The poll handler is called directly because the rig stopped its timer.
    r.win->tmr_readvariablesettings_Timer();

    const QStringList frames = r.frames();
    QVERIFY(!frames.isEmpty());
    QVERIFY2(allReads(frames), qPrintable(frames.join(QLatin1Char(' '))));
    QCOMPARE(list->currentIndex(), 2);
    QCOMPARE(alias->text(), QStringLiteral("AB"));
    QVERIFY(alias->hasFocus());
    QTest::keyClicks(alias, QStringLiteral("C"));
    QCOMPARE(alias->text(), QStringLiteral("ABC"));
    QCOMPARE(r.win->buttonStrip()->lbl_bttn(4)->text(), QStringLiteral("ABC"));
    // The simulator holds the choice made before the poll, so that write reached the scaler.
    QCOMPARE(r.sim.value(170, 4), 2);
}

namespace {
// AliasOp lists the ways aliasEdits changes the alias box of button 6.
enum class AliasOp { Type, Paste, Click, EmptyAndLeave };
}

void TestFrontPanel::aliasEdits_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("box");
    // box is the alias box's text afterwards, and caption is the strip's label for button 6.
    QTest::addColumn<QString>("stored"); // ButtonDefs' alias without its filling blanks
    QTest::addColumn<QString>("caption");
    // Typing "ABCDE" over the selected text stops after four characters.
    QTest::newRow("typing stops at four characters") << int(AliasOp::Type) << QString() << "ABCD"
                                                     << "ABCD"
                                                     << "ABCD";
    // A paste of "WXYZ12345" keeps only its first four characters.
    QTest::newRow("a paste is cut to four characters") << int(AliasOp::Paste) << QString() << "WXYZ"
                                                       << "WXYZ"
                                                       << "WXYZ";
    // A click into the box removes the blanks that fill out the stored alias.
    QTest::newRow("a click takes the filling blanks") << int(AliasOp::Click) << QString() << "MINE"
                                                      << "MINE"
                                                      << "MINE";
    // An emptied box that loses the focus takes the function's default name back.
    QTest::newRow("emptied and left: the default comes back")
        << int(AliasOp::EmptyAndLeave) << QString() << "CV1"
        << "CV1"
        << "CV1";
    QTest::newRow("emptied and left, Null default")
        << int(AliasOp::EmptyAndLeave)
        << QStringLiteral(
               "UPDATE CustomFunctions SET AlternateDefault = NULL WHERE Name = 'Select CV1'")
        << ""
        << ""
        << "";
    // The function's row is gone: the button keeps its old definition, the box stays empty.
    QTest::newRow("emptied and left, unknown function")
        << int(AliasOp::EmptyAndLeave)
        << QStringLiteral("DELETE FROM CustomFunctions WHERE Name = 'Select CV1'") << ""
        << ""
        << "";
}

void TestFrontPanel::aliasEdits() {
    QFETCH(int, op);
    QFETCH(QString, sql);
    QFETCH(QString, box);
    QFETCH(QString, stored);
    QFETCH(QString, caption);
    PagesRig r;
    runSql(r, sql);
    ButtonDef& b = r.ctx.state.ButtonDefs[6];
    // Button 6 is set to select CV1 with its own alias "MINE" before binding.
    b.FunctionIndex = int16_t(SelectCV1);
    b.setAlias(QStringLiteral("MINE"));
    QVERIFY(r.bindAndConnect(4));
    auto* alias = r.c<QLineEdit>("lbl_buttonalias(6)");
    QCOMPARE(alias->text(), QStringLiteral("MINE      ")); // the stored alias in full

    switch (AliasOp(op)) {
    case AliasOp::Type:
        focusOn(r, alias);
        alias->selectAll();
        QTest::keyClicks(alias, QStringLiteral("ABCDE"));
        break;
    case AliasOp::Paste:
        QGuiApplication::clipboard()->setText(QStringLiteral("WXYZ12345"));
        focusOn(r, alias);
        alias->selectAll();
        QTest::keyClick(alias, Qt::Key_V, Qt::ControlModifier);
        break;
    case AliasOp::Click:
        // The focus starts on the list, so the click on the alias box is a move of the focus into
        // it.
        focusOn(r, r.c<QWidget>("cbo_buttonSetup(6)"));
        QTest::mouseClick(alias, Qt::LeftButton);
        break;
    case AliasOp::EmptyAndLeave:
        focusOn(r, alias);
        alias->selectAll();
        QTest::keyClick(alias, Qt::Key_Backspace);
        // Moving the focus to the list is what leaves the emptied box.
        focusOn(r, r.c<QWidget>("cbo_buttonSetup(6)"));
        break;
    }

    QCOMPARE(alias->text(), box);
    QCOMPARE(b.aliasText(), stored);
    QCOMPARE(r.win->buttonStrip()->lbl_bttn(6)->text(), caption);
    // No alias edit sends anything to the scaler.
    QCOMPARE(r.frames(), QStringList{}); // the alias stays in the panel
    QVERIFY(r.prompter.asked().empty());
}

QTEST_MAIN(TestFrontPanel)
#include "tst_front_panel.moc"
