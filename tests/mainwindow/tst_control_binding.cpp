// Main_SetControls: each kind of bound control shows DataTypeTable by its rule, and the values it
// writes raise the controls' events, which send nothing while ScalerOnline is False. Also the
// writes of the controls' events through the page handlers, on the right channel.

#include "main_window_rig.h"
#include "parameter_protocol.h"

#include "ButtonStrip.h"
#include "ctl_ActiveLabel.h"
#include "main_widgets.h"
#include "zetSlider.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

class TestControlBinding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sliders_data();
    void sliders();
    void lists_data();
    void lists();
    void checkBoxes_data();
    void checkBoxes();
    void flipPictures();
    void optionGroups_data();
    void optionGroups();
    void statusLabel_data();
    void statusLabel();
    void genlockRule_data();
    void genlockRule();
    void sourceLookup_data();
    void sourceLookup();
    void buttonFunctionsKeepStoredAliases();
    void stripFollowsModes();
    void reentryReturnsAtOnce();
    void inputWithoutChannelIsLoggedOnce();
    void offlineRunSendsNothing();
    void controlEventsWrite_data();
    void controlEventsWrite();
    void resyncNeverSendsUnreadValues_data();
    void resyncNeverSendsUnreadValues();
};

namespace {
constexpr int Kept = -1000; // a control that must keep what it showed

void fillChannels(MainWindowRig& f, int dataType, int base) {
    for (int ch = 0; ch < ChannelCount; ++ch)
        f.setValue(dataType, ch, base + ch);
}

} // namespace

void TestControlBinding::sliders_data() {
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("shownChannel"); // Kept: the slider keeps its value
    QTest::newRow("composite input: RGB-only keeps") << 4 << "slide_red(0)" << 197 << Kept;
    QTest::newRow("composite input: video slider") << 4 << "slide_brightness(0)" << 187 << 4;
    QTest::newRow("composite input: unranged") << 4 << "slide_audiovolume(0)" << 207 << 4;
    QTest::newRow("RGB input: RGB-only") << 1 << "slide_red(0)" << 197 << 1;
    QTest::newRow("RGB input: video-only keeps") << 1 << "slide_brightness(0)" << 187 << Kept;
    QTest::newRow("SDI input: video-only keeps") << 9 << "slide_hue(0)" << 186 << Kept;
    QTest::newRow("global ignores the input") << 4 << "slide_zoom(0)" << 134 << 0;
    QTest::newRow("global on the other page") << 4 << "slide_zoom(1)" << 134 << 0;
}

void TestControlBinding::sliders() {
    QFETCH(int, input);
    QFETCH(QString, slider);
    QFETCH(int, dataType);
    QFETCH(int, shownChannel);
    MainWindowRig f;
    auto* s = f.c<zetSlider>(slider);
    s->setValue(77);
    fillChannels(f, dataType, 120);
    f.setInput(input);
    f.bindQuietly();
    QCOMPARE(s->Value(), shownChannel == Kept ? 77 : 120 + shownChannel);
    QVERIFY(f.prompter.asked().empty());
}

void TestControlBinding::lists_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("index"); // Kept: the list keeps index 1
    QTest::newRow("zero-based") << "cbo_set_aspectout(0)" << 224 << 2 << 2;
    QTest::newRow("zero-based -1 clears") << "cbo_set_aspectout(0)" << 224 << -1 << -1;
    QTest::newRow("zero-based below -1 keeps") << "cbo_set_aspectout(0)" << 224 << -5 << Kept;
    QTest::newRow("per-input list, input 4") << "cbo_inputtype(0)" << 193 << 2 << 2;
    QTest::newRow("test card one-based") << "cbo_logoselect(0)" << 220 << 3 << 2;
    QTest::newRow("test card 0 clears") << "cbo_logoselect(0)" << 220 << 0 << -1;
    QTest::newRow("resolution one-based") << "cbo_set_opimage(0)" << 131 << 1 << 0;
    QTest::newRow("resolution 0 clears") << "cbo_set_opimage(0)" << 131 << 0 << -1;
}

void TestControlBinding::lists() {
    QFETCH(QString, list);
    QFETCH(int, dataType);
    QFETCH(int, value);
    QFETCH(int, index);
    MainWindowRig f;
    auto* cbo = f.c<QComboBox>(list);
    QVERIFY(cbo->count() > 3);
    f.setInput(4);
    // The list shows item 1 from the table (item 2 of a one-based list), as the program shows it.
    const bool oneBased = dataType == 220 || dataType == 131;
    auto showItem1 = [&] {
        f.setValue(dataType, 0, oneBased ? 2 : 1);
        f.setValue(dataType, 4, oneBased ? 2 : 1);
        f.bindQuietly();
        QCOMPARE(cbo->currentIndex(), 1);
    };
    showItem1();
    for (int ch = 0; ch < ChannelCount; ++ch)
        f.setValue(dataType, ch, ch == 4 || ch == 0 ? value : 0);
    f.bindQuietly();
    QCOMPARE(cbo->currentIndex(), index == Kept ? 1 : index);

    // A value at or beyond the item count keeps the selection (one-based lists: count + 1).
    showItem1();
    f.setValue(dataType, 0, cbo->count() + (oneBased ? 1 : 0));
    f.setValue(dataType, 4, cbo->count() + (oneBased ? 1 : 0));
    f.bindQuietly();
    QCOMPARE(cbo->currentIndex(), 1);
    QVERIFY(f.prompter.asked().empty());
}

void TestControlBinding::checkBoxes_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("state");
    QTest::newRow("0 clear") << 0 << int(Qt::Unchecked);
    QTest::newRow("1 ticked") << 1 << int(Qt::Checked);
    QTest::newRow("2 grey") << 2 << int(Qt::PartiallyChecked);
    QTest::newRow("7 keeps, no report") << 7 << Kept;
    QTest::newRow("-1 keeps, no report") << -1 << Kept;
}

void TestControlBinding::checkBoxes() {
    QFETCH(int, value);
    QFETCH(int, state);
    MainWindowRig f;
    auto* freeze0 = f.c<QCheckBox>(QStringLiteral("chk_freeze(0)"));
    auto* freeze1 = f.c<QCheckBox>(QStringLiteral("chk_freeze(1)"));
    auto* buzzer = f.c<QCheckBox>(QStringLiteral("chk_buzzerenable(0)"));
    buzzer->setTristate(true);
    buzzer->setCheckState(Qt::PartiallyChecked);
    f.setValue(156, 0, value);
    f.setValue(203, 0, value);
    f.bindQuietly();
    if (state == Kept) {
        QCOMPARE(buzzer->checkState(), Qt::PartiallyChecked);
    } else {
        QCOMPARE(int(freeze0->checkState()), state);
        QCOMPARE(int(freeze1->checkState()), state);
        QCOMPARE(int(buzzer->checkState()), state);
    }
    QVERIFY(f.prompter.asked().empty());
}

void TestControlBinding::flipPictures() {
    MainWindowRig f;
    static const char* const kNames[] = {"pic_flipoff", "pic_fliph", "pic_flipv", "pic_fliphv"};
    auto borders = [&] {
        QList<int> out;
        for (int i = 0; i < 2; ++i)
            for (const char* n : kNames)
                out << f.c<FlipPicture>(controlObjectName(n, i))->BorderStyle();
        return out;
    };
    f.setValue(149, 0, 2);
    f.bindQuietly();
    QCOMPARE(borders(), (QList<int>{0, 0, 1, 0, 0, 0, 1, 0}));
    for (int bad : {4, -1}) {
        f.setValue(149, 0, bad);
        f.bindQuietly();
        QCOMPARE(borders(), (QList<int>{0, 0, 1, 0, 0, 0, 1, 0}));
    }
}

void TestControlBinding::optionGroups_data() {
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("selected"); // empty: the group keeps its choice
    QTest::newRow("smoothing 3 is auto") << 161 << 3 << "opt_smoothAuto(0)";
    QTest::newRow("smoothing 1 is medium") << 161 << 1 << "opt_smoothmed(0)";
    QTest::newRow("cross colour 2") << 154 << 2 << "opt_ccrmed(0)";
    QTest::newRow("flicker 3") << 146 << 3 << "opt_frhigh(0)";
    QTest::newRow("autoset sense 3") << 255 << 3 << "opt_autosenseVhigh(0)";
    QTest::newRow("deglitch 1") << 163 << 1 << "opt_deglitchon(0)";
    QTest::newRow("deglitch 2 keeps") << 163 << 2 << "";
    QTest::newRow("negative keeps") << 161 << -1 << "";
}

void TestControlBinding::optionGroups() {
    QFETCH(int, dataType);
    QFETCH(int, value);
    QFETCH(QString, selected);
    MainWindowRig f;
    const QHash<int, QString> first = {{161, "opt_smoothoff(0)"},
                                       {154, "opt_ccroff(0)"},
                                       {146, "opt_froff(0)"},
                                       {255, "opt_autosenselow(0)"},
                                       {163, "opt_deglitchoff(0)"}};
    f.c<QRadioButton>(first.value(dataType))->setChecked(true);
    f.setValue(dataType, 0, value);
    f.bindQuietly();
    const QString expected = selected.isEmpty() ? first.value(dataType) : selected;
    QVERIFY(f.c<QRadioButton>(expected)->isChecked());
}

void TestControlBinding::statusLabel_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::newRow("1 active") << 1 << false << true;
    QTest::newRow("0 inactive") << 0 << true << false;
    QTest::newRow("2 keeps") << 2 << true << true;
}

void TestControlBinding::statusLabel() {
    QFETCH(int, value);
    QFETCH(bool, before);
    QFETCH(bool, after);
    MainWindowRig f;
    auto* film = f.c<ctl_ActiveLabel>(QStringLiteral("actl_filemode"));
    film->setValue(before);
    f.setValue(227, 0, value);
    f.bindQuietly();
    QCOMPARE(film->Value(), after);
}

void TestControlBinding::genlockRule_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("first method") << 0 << true;
    QTest::newRow("third method") << 2 << false;
}

void TestControlBinding::genlockRule() {
    QFETCH(int, method);
    QFETCH(bool, enabled);
    MainWindowRig f;
    f.c<QComboBox>(QStringLiteral("cbo_set_opimage(0)"))->setEnabled(!enabled);
    f.c<QComboBox>(QStringLiteral("cbo_set_optype(0)"))->setEnabled(!enabled);
    f.setValue(DT_GENLOCK, 0, method);
    f.bindQuietly();
    QCOMPARE(f.c<QComboBox>(QStringLiteral("com_control_set_method(0)"))->currentIndex(), method);
    QCOMPARE(f.c<QComboBox>(QStringLiteral("cbo_set_opimage(0)"))->isEnabled(), enabled);
    QCOMPARE(f.c<QComboBox>(QStringLiteral("cbo_set_optype(0)"))->isEnabled(), enabled);
}

void TestControlBinding::sourceLookup_data() {
    QTest::addColumn<bool>("showSDI");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("shown"); // the text shown; "RGB2" = unchanged, empty = no row
    QTest::newRow("logo, after a left-out SDI row")
        << false << "cbo_set_program(0)" << 130 << 10 << "LOGO";
    QTest::newRow("SDI on a model without SDI")
        << false << "cbo_set_program(0)" << 130 << 9 << "RGB2";
    QTest::newRow("SDI on an SDI model") << true << "cbo_set_program(0)" << 130 << 9 << "SDI";
    QTest::newRow("preview channel 5") << false << "cbo_set_preview(0)" << 165 << 5 << "CV3";
    QTest::newRow("lock never logo") << false << "cbo_set_lock(0)" << 164 << 10 << "RGB2";
    // A value that names no input at all shows as unknown.
    QTest::newRow("no such channel") << false << "cbo_set_lock(0)" << 164 << 42 << "";
}

void TestControlBinding::sourceLookup() {
    QFETCH(bool, showSDI);
    QFETCH(QString, list);
    QFETCH(int, dataType);
    QFETCH(int, channel);
    QFETCH(QString, shown);
    MainWindowRig f({showSDI});
    auto* cbo = f.c<QComboBox>(list);
    // The list shows RGB2 (channel 1) from the table.
    f.setValue(dataType, 0, 1);
    f.bindQuietly();
    QCOMPARE(cbo->currentText(), QStringLiteral("RGB2"));
    f.setValue(dataType, 0, channel);
    f.bindQuietly();
    QCOMPARE(cbo->currentText(), shown);
    QVERIFY(f.prompter.asked().empty());
}

void TestControlBinding::buttonFunctionsKeepStoredAliases() {
    MainWindowRig f;
    // The function list's own event (the Buttons page handler) proposes the function's name.
    auto* list5 = f.c<QComboBox>(QStringLiteral("cbo_buttonSetup(5)"));
    list5->setCurrentIndex(4);
    // Then definitions come in from outside (a setup file).
    ButtonDef& b3 = f.ctx.state.ButtonDefs[3];
    b3.FunctionIndex = 2;
    b3.setAlias(QStringLiteral("MINE"));
    ButtonDef& b5 = f.ctx.state.ButtonDefs[5];
    b5.FunctionIndex = static_cast<int16_t>(list5->count());
    b5.setAlias(QStringLiteral("XY"));
    f.bindQuietly();
    QCOMPARE(f.c<QComboBox>(QStringLiteral("cbo_buttonSetup(3)"))->currentIndex(), 2);
    QCOMPARE(f.c<QLineEdit>(QStringLiteral("lbl_buttonalias(3)"))->text(),
             QStringLiteral("MINE      "));
    // A function index equal to the item count keeps the selection; the alias is still shown.
    QCOMPARE(list5->currentIndex(), 4);
    QCOMPARE(f.c<QLineEdit>(QStringLiteral("lbl_buttonalias(5)"))->text(),
             QStringLiteral("XY        "));
}

void TestControlBinding::stripFollowsModes() {
    MainWindowRig f;
    ButtonStrip* strip = f.win->buttonStrip();
    for (auto [preview, instant] : {std::pair{1, 0}, std::pair{0, 1}}) {
        f.setValue(DT_PREVIEW_LOCK, 0, preview);
        f.setValue(DT_INPUT_SELECT, 0, instant);
        f.bindQuietly();
        QCOMPARE(strip->PreviewFollow(), preview != 0);
        QCOMPARE(strip->InstantMain(), instant != 0);
    }
}

void TestControlBinding::reentryReturnsAtOnce() {
    MainWindowRig f;
    auto* zoom = f.c<zetSlider>(QStringLiteral("slide_zoom(0)"));
    f.setValue(134, 0, 200);
    f.bindQuietly();
    bool flagSeen = false;
    int zoomAfterNested = 0;
    f.win->setPageHandler(QStringLiteral("cbo_set_program_Click"), [&](int) {
        flagSeen = f.win->reentryFlag();
        f.setValue(134, 0, 300);
        f.win->Main_SetControls(); // returns at once: the run is in progress
        zoomAfterNested = zoom->Value();
    });
    f.setValue(DT_MAIN_INPUT, 0, 3);
    f.bindQuietly();
    QVERIFY(flagSeen);
    QCOMPARE(zoomAfterNested, 200);
    QVERIFY(!f.win->reentryFlag());
    QCOMPARE(zoom->Value(), 300); // the outer run reaches the zoom slider afterwards
}

// A main input that names no input comes from outside (the scaler, a setup file): every run
// shows the rest, no box is shown, and the log has one line for it until the input changes.
void TestControlBinding::inputWithoutChannelIsLoggedOnce() {
    MainWindowRig f;
    auto logged = [&f] {
        QFile log(f.dir.filePath(QStringLiteral("error.log")));
        return log.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(log.readAll())
                         .count(QStringLiteral("Error:9 Desc: Main input 11 names no input"))
                   : -1;
    };
    f.setValue(187, 4, 120);
    f.setInput(11); // no such channel
    f.setValue(134, 0, 300);
    f.bindQuietly();
    f.bindQuietly();
    QVERIFY(f.prompter.asked().empty());
    QCOMPARE(logged(), 1);
    QVERIFY(!f.win->reentryFlag());
    QCOMPARE(f.c<zetSlider>(QStringLiteral("slide_zoom(0)"))->Value(), 300);
    QCOMPARE(f.c<QComboBox>(QStringLiteral("cbo_set_program(0)"))->currentIndex(), -1);
    f.setInput(4);
    f.bindQuietly(); // a later run shows the input's settings again
    QCOMPARE(f.c<zetSlider>(QStringLiteral("slide_brightness(0)"))->Value(), 120);
    QCOMPARE(f.c<QComboBox>(QStringLiteral("cbo_set_program(0)"))->currentText(),
             QStringLiteral("CV2"));
    QCOMPARE(logged(), 1);
    QVERIFY(f.prompter.asked().empty());
}

void TestControlBinding::offlineRunSendsNothing() {
    MainWindowRig f;
    QVERIFY(f.connectSim());
    // New values for every kind of control.
    for (int dt = DT_FIRST; dt <= DT_LAST; ++dt)
        for (int ch = 0; ch < ChannelCount; ++ch)
            f.setValue(dt, ch, 1);
    f.setValue(134, 0, 200);
    f.ctx.state.ScalerOnline = false;
    f.win->Main_SetControls();
    f.ctx.state.ScalerOnline = true;
    QCOMPARE(f.c<zetSlider>(QStringLiteral("slide_zoom(0)"))->Value(), 200);
    QTest::qWait(100);
    QVERIFY(f.sim.commands().isEmpty());

    // The same run while online echoes a changed value back to the scaler.
    f.setValue(134, 0, 300);
    f.win->Main_SetControls();
    // Writes wait for the scaler's acknowledgement: the command has arrived by now.
    // The zoom slider stands on two pages: its page handler writes once for each member.
    QCOMPARE(f.sim.commands(), (QList<QByteArray>{"F00008600012CB3\r", "F00008600012CB3\r"}));
}

void TestControlBinding::controlEventsWrite_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("newValue");
    QTest::addColumn<QList<QByteArray>>("frames");
    // A change on either page's zoom slider reaches the other page's member, whose handler writes
    // at once; then the changed member's handler writes the same value.
    QTest::newRow("slider array, member 1")
        << "slide_zoom(1)" << 0 << 300
        << QList<QByteArray>{"F00008600012CB3\r", "F00008600012CB3\r"};
    QTest::newRow("slider array, member 0")
        << "slide_zoom(0)" << 0 << 200
        << QList<QByteArray>{"F0000860000C84E\r", "F0000860000C84E\r"};
    QTest::newRow("per-input slider on input 4")
        << "slide_brightness(0)" << 4 << 120 << QList<QByteArray>{"F0004BB00007837\r"};
    // The program source list writes the row's Channel: LOGO is item 9 but channel 10.
    QTest::newRow("source list writes the channel")
        << "cbo_set_program(0)" << 0 << 9 << QList<QByteArray>{"F00008200000A8C\r"};
    QTest::newRow("button function on its button's channel")
        << "cbo_buttonSetup(3)" << 0 << 5 << QList<QByteArray>{"F0003AA000005B2\r"};
}

void TestControlBinding::controlEventsWrite() {
    QFETCH(QString, control);
    QFETCH(int, input);
    QFETCH(int, newValue);
    QFETCH(QList<QByteArray>, frames);
    MainWindowRig f;
    f.setInput(input);
    f.setValue(134, 0, 100);
    f.bindQuietly();
    QVERIFY(f.connectSim());
    QWidget* w = f.c<QWidget>(control);
    if (auto* s = qobject_cast<zetSlider*>(w))
        s->setValue(newValue);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentIndex(newValue);
    QCOMPARE(f.sim.commands(), frames);
    QVERIFY(f.prompter.asked().empty());
}

void TestControlBinding::resyncNeverSendsUnreadValues_data() {
    QTest::addColumn<bool>("unread");
    QTest::addColumn<int>("brightness"); // on the scaler afterwards, input CV3
    QTest::addColumn<int>("deinterlace");

    // Values read or loaded: the new input's values follow the table, as they always did.
    QTest::newRow("known") << false << 0 << 0;
    // Values the panel never had: the scaler keeps its own until they are read.
    QTest::newRow("unread") << true << 40 << 2;
}

// The program source changes (the source is written, then the controls follow the table): the
// per-input controls show the new input's values and their events write them.
void TestControlBinding::resyncNeverSendsUnreadValues() {
    QFETCH(bool, unread);
    QFETCH(int, brightness);
    QFETCH(int, deinterlace);
    MainWindowRig f;
    f.setInput(3);
    f.setValue(187, 3, 10);
    f.setValue(184, 3, 1);
    f.bindQuietly();
    if (unread)
        f.ctx.state.markAllValuesUnread();
    f.sim.setValue(187, 5, 40);
    f.sim.setValue(184, 5, 2);
    QVERIFY(f.connectSim());

    QByteArray reply;
    QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 0, 5, DT_MAIN_INPUT, reply, false), TXRX_DONE);
    f.win->Main_SetControls();
    QCOMPARE(f.c<zetSlider>(QStringLiteral("slide_brightness(0)"))->Value(), 0);
    QCOMPARE(f.sim.value(187, 5), brightness);
    QCOMPARE(f.sim.value(184, 5), deinterlace);
    QCOMPARE(f.sim.value(130, 0), 5);

    // The operator's own change is sent, and from then on the value counts as known.
    f.sim.clearCommands();
    f.c<zetSlider>(QStringLiteral("slide_brightness(0)"))->setValue(12);
    QCOMPARE(f.sim.commands().size(), 1);
    QCOMPARE(f.sim.value(187, 5), 12);
    QVERIFY(!f.ctx.state.valueUnread(187, 5));
    QVERIFY(f.prompter.asked().empty());
}

QTEST_MAIN(TestControlBinding)
#include "tst_control_binding.moc"
