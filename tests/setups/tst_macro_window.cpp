// The macro transport on the main window against the simulator: the four buttons driven with the
// mouse, a recording made with the page controls played back frame for frame, and the pauses of
// playback measured on the clock.
#include "fails_fast.h"
#include "install_setups.h"
#include "main_window_rig.h"
#include "zetSlider.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace {

struct Rig : MainWindowRig {
    QElapsedTimer clock;
    QList<std::pair<qint64, QByteArray>> received;

    Rig() {
        installSetups(*win, ctx);
        win->show();
        clock.start();
        QObject::connect(&sim, &q5sim::ScalerSim::commandReceived, [this](const QByteArray& c) {
            received.append({clock.elapsed(), c});
        });
    }
    bool online() {
        if (!connectSim())
            return false;
        win->Main_scaler_State(ScalerState::Online);
        return ctx.state.ScalerOnline;
    }
    QAbstractButton* button(const char* name) {
        return c<QAbstractButton>(QString::fromLatin1(name));
    }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    QString caption() const { return win->stateCaption()->text(); }
    QString file(const QByteArray& text) {
        const QString path = dir.filePath(QStringLiteral("play.q5m"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("OMBRA2 Macro definition file\r\nVersion 1.0\r\n"
                    "Format ADJUSTMENT,CHANNEL,VALUE,READ/WRITE\r\n" +
                    text);
        return path;
    }
};

} // namespace

class TestMacroWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordingPlaysBackTheSameFrames();
    void pauseTwiceResumesAndIdlePauseOnlySelectsStop();
    void delayIsMeasuredByTheClock();
};

void TestMacroWindow::recordingPlaysBackTheSameFrames() {
    Rig r;
    QVERIFY(r.online());
    r.click("cmd_macrorecord");
    QCOMPARE(r.ctx.state.MacroState, int(MacroRecording));
    QCOMPARE(r.caption(), QStringLiteral(" Recording Macro"));
    QVERIFY(!r.button("cmd_macroplay")->isEnabled());
    QVERIFY(!r.button("cmd_macro_pause")->isEnabled());
    r.sim.clearCommands();
    auto* buzzer = r.c<QCheckBox>(QStringLiteral("chk_buzzerenable(0)"));
    auto* digital = r.c<QCheckBox>(QStringLiteral("chk_DIGIRGB(0)"));
    buzzer->setChecked(!buzzer->isChecked());
    digital->setChecked(!digital->isChecked());
    const QList<QByteArray> recorded = r.sim.commands();
    QCOMPARE(recorded.size(), 2);

    const QString saved = r.dir.filePath(QStringLiteral("rec.q5m"));
    r.prompter.answerSaveFile(saved);
    r.click("cmd_macro_stop");
    QCOMPARE(r.ctx.state.MacroState, int(MacroIdle));
    QCOMPARE(r.caption(), QStringLiteral(" Scaler ON-Line"));
    QVERIFY(r.button("cmd_macroplay")->isEnabled());

    // Each step writes its frame; the window's resync after it sends nothing more, as the
    // controls already show the values.
    r.sim.clearCommands();
    r.c<zetSlider>(QStringLiteral("slide_macrospeed(0)"))->setValue(1);
    r.prompter.answerOpenFile(saved);
    r.click("cmd_macroplay");
    QCOMPARE(r.sim.commands(), recorded);
    QCOMPARE(r.ctx.state.MacroState, int(MacroIdle));
    QVERIFY(r.button("cmd_macro_stop")->isChecked());
    QVERIFY(r.prompter.unexpected().isEmpty());
}

void TestMacroWindow::pauseTwiceResumesAndIdlePauseOnlySelectsStop() {
    Rig r;
    QVERIFY(r.online());
    r.click("cmd_macro_pause");
    QVERIFY(r.button("cmd_macro_stop")->isChecked());
    QCOMPARE(r.ctx.state.MacroState, int(MacroIdle));

    r.c<zetSlider>(QStringLiteral("slide_macrospeed(0)"))->setValue(5);
    r.prompter.answerOpenFile(r.file("203,0,0,0\r\n130,0,0,0\r\n"));
    int sentWhilePaused = -1;
    QString captionWhilePaused;
    bool paused = false;
    // Pause is pressed once the scaler has the first step (the press is queued before the scaler
    // answers it), so it lands during the first step's half second however slow the machine;
    // 700 ms later the second step would have gone had the pause not held.
    const auto firstStep = QObject::connect(
        &r.sim, &q5sim::ScalerSim::commandReceived, r.win.get(),
        [&] {
            if (paused)
                return;
            paused = true;
            r.click("cmd_macro_pause");
            const auto playAgain = failsFast([&] {
                sentWhilePaused = int(r.sim.commands().size());
                captionWhilePaused = r.caption();
                QVERIFY(r.button("cmd_macro_pause")->isChecked());
                r.click("cmd_macro_pause"); // the selected button, pressed again
            });
            QTimer::singleShot(700, r.win.get(), playAgain);
        },
        Qt::QueuedConnection);
    r.sim.clearCommands();
    r.click("cmd_macroplay");
    QObject::disconnect(firstStep);
    QCOMPARE(sentWhilePaused, 1);
    QCOMPARE(captionWhilePaused, QStringLiteral(" Macro Paused"));
    QCOMPARE(r.sim.commands(), (QList<QByteArray>{"F0000CB000000CB\r", "F00008200000082\r"}));
    QCOMPARE(r.ctx.state.MacroState, int(MacroIdle));
    QCOMPARE(r.caption(), QStringLiteral(" Scaler ON-Line"));
}

void TestMacroWindow::delayIsMeasuredByTheClock() {
    Rig r;
    QVERIFY(r.online());
    r.c<zetSlider>(QStringLiteral("slide_macrospeed(0)"))->setValue(1);
    r.prompter.answerOpenFile(r.file("203,0,0,0\r\nDELAY,0.4\r\n203,0,0,0\r\nRATE,0.3\r\n"
                                     "203,0,0,0\r\n"));
    r.received.clear();
    r.click("cmd_macroplay");
    QCOMPARE(r.received.size(), 3);
    const qint64 delay = r.received[1].first - r.received[0].first;
    const qint64 rate = r.received[2].first - r.received[1].first;
    // A busy machine can only make the pauses longer.
    QVERIFY2(delay >= 390, QByteArray::number(delay));
    QVERIFY2(rate >= 290, QByteArray::number(rate));
    QCOMPARE(r.c<zetSlider>(QStringLiteral("slide_macrospeed(0)"))->Value(), 3);
}

QTEST_MAIN(TestMacroWindow)
#include "tst_macro_window.moc"
