// The whole transfers on the main window against the simulator: a scaler holding its own values,
// presets, a resolution table and two test cards is read and saved, reset to the defaults, and
// loaded and programmed back, after which it holds what it started with; Abort pressed in the
// middle of each step leaves the window usable; and the status tick stays off the link while a
// long operation or an exchange runs.
#include "whole_transfers_rig.h"

#include "frm_imageinfo.h"
#include "loss_box.h"
#include "qt_prompter.h"
#include "setup_file.h"
#include "zetSlider.h"

#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>

namespace {

// The program's own boxes with an operator in front of them: the screen is looked at every few
// milliseconds; each box that comes up is noted (its first line) and answered (OK, or No where
// that is offered), and the most boxes seen up at the same time is kept.
struct BoxOperator {
    QTimer look;
    QStringList seen;
    qsizetype mostAtOnce = 0;

    BoxOperator() {
        QObject::connect(&look, &QTimer::timeout, [this] {
            QList<QMessageBox*> up;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                    up << b;
            mostAtOnce = qMax(mostAtOnce, up.size());
            for (QMessageBox* b : up)
                if (!b->property("seen").toBool()) {
                    b->setProperty("seen", true);
                    seen << b->text().section(QStringLiteral("\r\n"), 0, 0);
                }
            // A box is answered once it has been up for a look (and has been drawn).
            auto* top = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!top || !top->isVisible())
                return;
            if (!top->property("read").toBool()) {
                top->setProperty("read", true);
                return;
            }
            shoot();
            QAbstractButton* answer = top->button(QMessageBox::Ok);
            if (!answer)
                answer = top->button(QMessageBox::No);
            if (answer)
                answer->click();
        });
        look.start(5);
    }
    // With Q5_TEST_OUTPUT set (a run on a real display), the screen as the operator sees it.
    void shoot() {
        const QString out = qEnvironmentVariable("Q5_TEST_OUTPUT");
        QScreen* screen = QGuiApplication::primaryScreen();
        if (out.isEmpty() || !screen || !QDir().mkpath(out))
            return;
        screen->grabWindow(0).save(
            QDir(out).filePath(QStringLiteral("boxes-%1.png").arg(seen.size())));
    }
};

struct RigWithOperatorBoxes : MainWindowRigWith<QtPrompter> {
    QTimer dialogs; // answers the item dialog with OK once it is up

    RigWithOperatorBoxes() {
        ProgramSettings& p = ctx.state.Settings;
        p.AllSettings = true;
        p.AllPresets = p.AllResolution = p.AllTestcards = false;
        installTransfers(*win, ctx);
        installSetups(*win, ctx);
        win->show();
        QObject::connect(&dialogs, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<frm_LoadSaveOptions*>(QApplication::activeModalWidget()))
                d->cmd_ok()->click();
        });
        dialogs.start(2);
    }
};

} // namespace

class TestWholeTransfersSim : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readSaveDefaultsLoadProgramRestoresTheScaler();
    void abortAtEachStepLeavesTheWindowUsable_data();
    void abortAtEachStepLeavesTheWindowUsable();
    void toolsPresetsReadSaveLoadProgram();
    void toolsReadTestcardRunsAsLongOperation();
    void toolsProgramTestcardClosesItsProgressWindow_data();
    void toolsProgramTestcardClosesItsProgressWindow();
    void readGoesOnWhenTheItemChoiceCannotBeStored();
    void topBarPicturesFollowAnyButton_data();
    void topBarPicturesFollowAnyButton();
    void statusTickStaysOffTheLink_data();
    void statusTickStaysOffTheLink();
    void scalerLostPartWay_data();
    void scalerLostPartWay();
    void abortWhileTheScalerIsSilent();
    void scalerLostDuringProgramOneBox();
};

void TestWholeTransfersSim::readSaveDefaultsLoadProgramRestoresTheScaler() {
    Rig rig;
    rig.writeDefaults();
    QVERIFY(rig.online());
    rig.seedScaler();
    const Held start = rig.held();
    QCOMPARE(start.table.size(), 6); // two pages for each of the three resolutions
    QCOMPARE(rig.blocks.testcardCount(), 2);

    // Read everything, then save it from the question at the end of the read.
    const QString first = rig.path("whole.q5s");
    rig.readAll(first);
    rig.checkUsable();
    QVERIFY(rig.prompter.allAnswered());
    QCOMPARE(rig.prompter.unexpected().join(QLatin1Char('|')), QString());
    AppState& s = rig.ctx.state;
    QCOMPARE(s.dt(134).Value[0], 1);
    QCOMPARE(s.dt(135).Value[0], 2);
    QCOMPARE(s.PresetArray[0].Count, int16_t(3));
    QCOMPARE(s.ResolutionArray.size(), size_t(4));
    QCOMPARE(s.ResolutionArray[2].Name, QStringLiteral("Wall 2"));
    QCOMPARE(s.TestcardBuffers[0].size(), qsizetype(23)); // 22 blocks and the empty end
    QCOMPARE(s.TestcardBuffers[1].size(), qsizetype(12));
    // The output image lists offer the table just read.
    QCOMPARE(rig.c<QComboBox>(controlObjectName("cbo_set_opimage", 0))->itemText(2),
             QStringLiteral("Gallery 3"));

    // The window shown after the read is saved twice: the same file, byte for byte.
    const QString second = rig.path("again.q5s");
    const QString third = rig.path("third.q5s");
    for (const QString& to : {second, third}) {
        rig.prompter.answerSaveFile(to);
        rig.prompter.answer(PromptAnswer::Ok);
        rig.click(3);
        QVERIFY(rig.prompter.allAnswered());
    }
    // Each save says once which entry of the table the file leaves out.
    int told = 0;
    for (const PromptRequest& p : rig.prompter.asked())
        told += p.text.startsWith(QStringLiteral("Resolution entry 3 (\"Gallery 3\") is not in "
                                                 "the saved file"));
    QCOMPARE(told, 3);
    QVERIFY(s.MenusEnabled);
    const QByteArray saved = readAll(first);
    QVERIFY(saved.size() > 128 * 24);
    const QByteArray again = readAll(second);
    QCOMPARE(readAll(third), again);
    // The save asked at the end of the read comes before the window shows what was read: the
    // read took the names of the buttons whose function it changed, and the window then shows
    // (and keeps) the names their new functions propose. Everything else is the same.
    QCOMPARE(again.size(), saved.size());
    const int items = setupfile::readHeader(saved).mask;
    QCOMPARE(setupfile::readHeader(again).mask, items);
    const setupfile::ReadResult a = setupfile::read(saved, items, s.DataTypeTable);
    const setupfile::ReadResult b = setupfile::read(again, items, s.DataTypeTable);
    QVERIFY(a.ok && b.ok);
    QVERIFY(a.tables.dataTypes == b.tables.dataTypes);
    QVERIFY(a.tables.presets == b.tables.presets);
    QVERIFY(a.tables.resolutions == b.tables.resolutions);
    QVERIFY(a.tables.testcards == b.tables.testcards);
    for (int k = 0; k < 10; ++k) {
        const ButtonDef& before = a.tables.buttons[size_t(k)];
        const ButtonDef& after = b.tables.buttons[size_t(k)];
        QCOMPARE(after.FunctionIndex, before.FunctionIndex);
        QCOMPARE(before.aliasText(), QString());
        QVERIFY(!after.aliasText().isEmpty());
    }
    QCOMPARE(b.tables.buttons[0].aliasText(), QStringLiteral("RGB2"));
    QCOMPARE(b.tables.buttons[1].aliasText(), QStringLiteral("RGB3"));
    rig.win->tmr_readvariablesettings()->stop();

    // Defaults programs the default settings; the scaler then also loses its presets, table
    // and cards.
    rig.prompter.answer(PromptAnswer::Yes); // "Program scaler with defaults?"
    rig.click(0);
    rig.checkUsable();
    QVERIFY(rig.prompter.allAnswered());
    rig.wipeScaler();
    QVERIFY(rig.held() != start);
    QCOMPARE(rig.sim.value(134, 0), 0);

    // Load the saved file and program everything back.
    rig.prompter.answerOpenFile(first);
    rig.prompter.answer(PromptAnswer::Yes); // "Program scaler ?"
    rig.click(4);
    rig.checkUsable();
    QVERIFY(rig.prompter.allAnswered());
    QCOMPARE(rig.prompter.unexpected().join(QLatin1Char('|')), QString());
    QCOMPARE(rig.prompter.asked().back().text, QStringLiteral("Program scaler ?"));
    const Held end = rig.held();
    // Everything comes back but the table's last entry: a setup file that carries test cards
    // cannot hold it (card 0's first segment takes its record), so the two before it are sent.
    std::vector<int> values = start.values;
    values[(216 - 128) * 11] = 2; // the scaler's entry count
    QCOMPARE(end.values, values);
    QCOMPARE(end.table, start.table.mid(0, 4));
    QCOMPARE(end.presets, start.presets);
    QCOMPARE(end.cards, start.cards);
    // Loaded values count as the scaler's own.
    QVERIFY(!s.valueUnread(134, 0));
    QVERIFY(rig.itemDialogs >= 4);
}

void TestWholeTransfersSim::abortAtEachStepLeavesTheWindowUsable_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("step");
    QTest::newRow("Read, settings") << 1 << QStringLiteral("read settings");
    QTest::newRow("Read, presets") << 1 << QStringLiteral("read presets");
    QTest::newRow("Read, resolution table") << 1 << QStringLiteral("read table");
    QTest::newRow("Read, test cards") << 1 << QStringLiteral("read cards");
    QTest::newRow("Program, settings") << 2 << QStringLiteral("program settings");
    QTest::newRow("Program, presets") << 2 << QStringLiteral("program presets");
    QTest::newRow("Program, resolution table") << 2 << QStringLiteral("program table");
    QTest::newRow("Program, test cards") << 2 << QStringLiteral("program cards");
    QTest::newRow("Defaults, programming") << 0 << QStringLiteral("program settings");
    QTest::newRow("Load, programming") << 4 << QStringLiteral("program table");
}

void TestWholeTransfersSim::abortAtEachStepLeavesTheWindowUsable() {
    QFETCH(int, option);
    QFETCH(QString, step);
    Rig rig;
    rig.writeDefaults();
    QVERIFY(rig.online());
    rig.seedScaler();
    rig.prompter.setDefaultAnswer(PromptAnswer::Ok); // boxes the transfers show on an abort
    const QString file = rig.path("whole.q5s");
    if (option == 2 || option == 4) {
        rig.readAll(file);
        rig.checkUsable();
    }

    const std::map<QString, std::function<bool(const QByteArray&)>> steps = {
        {QStringLiteral("read settings"),
         [](const QByteArray& b) { return parameterFrame(b, "80", false); }},
        {QStringLiteral("read presets"),
         [](const QByteArray& b) { return parameterFrame(b, "80", true); }},
        {QStringLiteral("read table"),
         [](const QByteArray& b) { return b.startsWith(QByteArray::fromHex("5307A201")); }},
        {QStringLiteral("read cards"),
         [](const QByteArray& b) { return b.startsWith(QByteArray::fromHex("5307A200")); }},
        {QStringLiteral("program settings"),
         [](const QByteArray& b) { return parameterFrame(b, "00", false); }},
        {QStringLiteral("program presets"),
         [](const QByteArray& b) { return parameterFrame(b, "00", true); }},
        {QStringLiteral("program table"),
         [](const QByteArray& b) { return b.startsWith(QByteArray::fromHex("53272201")); }},
        {QStringLiteral("program cards"),
         [](const QByteArray& b) { return b.startsWith(QByteArray::fromHex("53272200")); }},
    };
    int sentInStep = 0;
    const auto& match = steps.at(step);
    QObject::connect(&rig.ctx.link, &ScalerLink::sent, rig.win.get(),
                     [&](const QByteArray& b) { sentInStep += match(b) ? 1 : 0; });
    rig.abortOn(match, 3);

    switch (option) {
    case 0:
        rig.prompter.answer(PromptAnswer::Yes); // "Program scaler with defaults?"
        break;
    case 4:
        rig.prompter.answerOpenFile(file);
        rig.prompter.answer(PromptAnswer::Yes); // "Program scaler ?"
        break;
    }
    rig.click(option);
    rig.checkUsable();
    // The abort came in the middle of the step, and the step stopped there (at the end of the
    // data type, entry or block in hand); preset programming runs to its end.
    QVERIFY(sentInStep >= 3);
    if (step != QStringLiteral("program presets"))
        QVERIFY2(sentInStep <= 13, qPrintable(QString::number(sentInStep)));
    QCOMPARE(rig.prompter.unexpected(), QStringList());

    // The window goes on working: a Save after the abort writes a file.
    rig.prompter.answerSaveFile(rig.path("after.q5s"));
    rig.click(3);
    QVERIFY(QFile::exists(rig.path("after.q5s")));
    QVERIFY(rig.ctx.state.MenusEnabled);
}

void TestWholeTransfersSim::toolsPresetsReadSaveLoadProgram() {
    Rig rig;
    QVERIFY(rig.online());
    rig.seedScaler();
    const Held start = rig.held();
    // Every exchange of the commands runs inside the long operation, with the status poll off.
    int outside = 0;
    QObject::connect(&rig.ctx.link, &ScalerLink::sent, rig.win.get(), [&] {
        if (!rig.ctx.state.LongOperation || rig.win->tmr_readvariablesettings()->isActive() ||
            rig.ctx.state.MenusEnabled)
            ++outside;
    });
    auto run = [&](const char* item) {
        rig.win->menuItem(QString::fromLatin1(item))->trigger();
        rig.checkUsable();
    };

    const QString file = rig.path("scaler.q5p");
    rig.prompter.answerSaveFile(file); // offered at once after the read
    run("mnu_tools_readpresets");
    QCOMPARE(rig.ctx.state.PresetArray[0].Count, int16_t(3));
    QVERIFY(QFile::exists(file));

    rig.wipeScaler();
    rig.ctx.state.PresetArray = PresetArrayType{};
    rig.prompter.answer(PromptAnswer::Ok); // "No Presets Loaded"
    run("mnu_tools_programpresets");
    QCOMPARE(rig.sim.presets().entries(0), QList<q5sim::SimPresets::Entry>());

    rig.prompter.answerOpenFile(file);
    rig.prompter.answer(PromptAnswer::Yes); // "Programme Presets into scaler ?"
    run("mnu_tools_loadpresets");
    QCOMPARE(rig.held().presets, start.presets);
    QVERIFY(rig.prompter.allAnswered());
    QCOMPARE(rig.prompter.unexpected(), QStringList());
    QCOMPARE(outside, 0);
}

void TestWholeTransfersSim::toolsReadTestcardRunsAsLongOperation() {
    Rig rig;
    QVERIFY(rig.online());
    rig.seedScaler();
    QList<bool> during;
    QObject::connect(&rig.ctx.link, &ScalerLink::sent, rig.win.get(), [&] {
        during << (rig.ctx.state.LongOperation && !rig.ctx.state.MenusEnabled);
    });
    // The operator cancels the card dialog once it is up.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<frm_imageinfo*>(QApplication::activeModalWidget()))
            static_cast<QDialog*>(d)->reject();
    });
    cancel.start(2);
    rig.win->menuItem(QStringLiteral("mnu_tools_readtestcard"))->trigger();
    rig.checkUsable();
    QVERIFY(!during.isEmpty()); // the dialog asked for the card count
    QVERIFY(!during.contains(false));
}

// Tools > Program Testcard shows the progress window while it works; whichever way the command
// ends, its window is gone when it returns.
void TestWholeTransfersSim::toolsProgramTestcardClosesItsProgressWindow_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("program"); // OK in the card dialog, or Cancel
    QTest::newRow("a picture, Cancel in the card dialog") << "bars.bmp" << false;
    QTest::newRow("a test card file, Cancel in the card dialog") << "card.tc" << false;
    QTest::newRow("a test card file, programmed") << "card.tc" << true;
    QTest::newRow("the open dialog cancelled") << "" << false;
}

void TestWholeTransfersSim::toolsProgramTestcardClosesItsProgressWindow() {
    QFETCH(QString, file);
    QFETCH(bool, program);
    Rig rig;
    QVERIFY(rig.online());
    QImage picture(16, 8, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(rig.path("bars.bmp")));
    {
        QFile tc(rig.path("card.tc"));
        QVERIFY(tc.open(QIODevice::WriteOnly));
        tc.write(card(4, '\x21'));
    }
    rig.prompter.answerOpenFile(file.isEmpty() ? QString() : rig.path(file.toLatin1().constData()));
    QTimer dialog;
    QObject::connect(&dialog, &QTimer::timeout, [program] {
        if (auto* d = qobject_cast<frm_imageinfo*>(QApplication::activeModalWidget())) {
            if (program)
                d->findChild<QPushButton*>(QStringLiteral("cmd_program_image"))->click();
            else
                static_cast<QDialog*>(d)->reject();
        }
    });
    dialog.start(2);
    rig.win->menuItem(QStringLiteral("mnu_tools_logoupload"))->trigger();
    QVERIFY(rig.prompter.allAnswered());
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<frm_progress*>(w) || !w->isVisible(), "the progress window is up");
    rig.checkUsable();
}

void TestWholeTransfersSim::readGoesOnWhenTheItemChoiceCannotBeStored() {
    Rig rig;
    QVERIFY(rig.online());
    rig.seedScaler();
    ProgramSettings& p = rig.ctx.state.Settings;
    p.AllPresets = p.AllResolution = p.AllTestcards = false; // the dialog offers settings only
    // A folder where the settings file should be: storing the item choice fails.
    const QString store = QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                    ConfigStore::Organisation, ConfigStore::Application)
                              .fileName();
    QFile::remove(store);
    QVERIFY(QDir().mkpath(store));
    struct Remove {
        QString path;
        ~Remove() { QDir(path).removeRecursively(); }
    } remove{store};
    rig.prompter.answer(PromptAnswer::Yes); // the error report: attempt to continue
    rig.click(1);
    rig.checkUsable();
    QVERIFY(rig.prompter.allAnswered());
    QCOMPARE(rig.prompter.asked().size(), size_t(1));
    QVERIFY(rig.prompter.asked()[0].text.contains(QStringLiteral("Attempt to continue?")));
    // Going on after the report reads what the operator chose.
    QCOMPARE(rig.itemDialogs, 1);
    QCOMPARE(rig.ctx.state.dt(134).Value[0], 1);
    QCOMPARE(rig.ctx.state.dt(135).Value[0], 2);
}

// Pressing and releasing any mouse button swaps the option's pictures, with the bar open or
// closed; only a left click on an open bar runs the command (here Save, which asks for a file).
void TestWholeTransfersSim::topBarPicturesFollowAnyButton_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("barOpen");
    QTest::addColumn<bool>("runs");
    QTest::newRow("left") << Qt::LeftButton << true << true;
    QTest::newRow("right") << Qt::RightButton << true << false;
    QTest::newRow("middle") << Qt::MiddleButton << true << false;
    QTest::newRow("left, bar closed") << Qt::LeftButton << false << false;
    QTest::newRow("right, bar closed") << Qt::RightButton << false << false;
}

void TestWholeTransfersSim::topBarPicturesFollowAnyButton() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, barOpen);
    QFETCH(bool, runs);
    Rig rig;
    QVERIFY(rig.online());
    if (!barOpen)
        rig.win->Main_DisableMenu(false, true);
    auto* save = rig.c<TopOption>(controlObjectName("img_topoption", 3));
    QVERIFY(!save->pressed());
    QTest::mousePress(save, button);
    QVERIFY(save->pressed());
    if (runs)
        rig.prompter.answerSaveFile(QString()); // the save dialog cancelled
    QTest::mouseRelease(save, button);
    QVERIFY(!save->pressed());
    QVERIFY(rig.prompter.allAnswered());
    QCOMPARE(rig.itemDialogs, runs ? 1 : 0);
    QCOMPARE(rig.ctx.state.MenusEnabled, barOpen);
}

void TestWholeTransfersSim::statusTickStaysOffTheLink_data() {
    QTest::addColumn<bool>("longOperation");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("reads");
    QTest::newRow("idle: the tick reads") << false << false << true;
    QTest::newRow("long operation") << true << false << false;
    QTest::newRow("exchange running") << false << true << false;
}

void TestWholeTransfersSim::statusTickStaysOffTheLink() {
    QFETCH(bool, longOperation);
    QFETCH(bool, busy);
    QFETCH(bool, reads);
    Rig rig;
    QVERIFY(rig.online());
    rig.prompter.setDefaultAnswer(PromptAnswer::Ok); // "Scaler OFF-Line"
    rig.win->tmr_readvariablesettings()->stop();
    rig.sim.clearCommands();
    // A silent scaler: a tick that reads would find it off-line.
    rig.sim.setFault(q5sim::Fault::Silent);
    rig.ctx.link.timings().answerMs = 100;
    rig.ctx.state.LongOperation = longOperation;
    rig.ctx.state.ProtocolBusy = busy;
    rig.win->tmr_readvariablesettings_Timer();
    QCOMPARE(!rig.sim.commands().isEmpty(), reads);
    // Skipped ticks count as nothing: the scaler stays on-line.
    QCOMPARE(rig.ctx.state.ScalerOnline, !reads);
    rig.ctx.state.LongOperation = false;
    rig.ctx.state.ProtocolBusy = false;
}

// The scaler is lost part-way through a Read, a Program or Tools > Read Presets (option 10): it
// stops answering, or the link closes as a write goes out. The command stops there, nothing more
// goes on the line, one box says where the answers stopped and the last exchange that went out
// (one place when the link closed at once), and afterwards the lamp, ScalerOnline, the status poll
// and the link all say off-line; a Read stopped so keeps the table the window held. A slider moved
// then sends nothing and shows nothing, and "Bring scaler online" brings the scaler back.
void TestWholeTransfersSim::scalerLostPartWay_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("silent");          // else the link closes
    QTest::addColumn<int>("after");            // exchanges answered first
    QTest::addColumn<int>("sent");             // frames the panel put on the line
    QTest::addColumn<QByteArray>("stopFrame"); // the start of the first frame the box names
    QTest::addColumn<QByteArray>("lastFrame"); // the start of the last frame sent
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("stoppedAt"); // the box's line that says where
    QTest::newRow("Read, silent from its 2nd read")
        << 1 << true << 1 << 4 << QByteArray("F800480") << QByteArray("F800680")
        << "The scaler stopped answering."
        << "Reading settings: the first exchange without a usable answer was data type 128, "
           "channel 4; the last exchange sent was data type 128, channel 6, and nothing more of "
           "the transfer was sent.";
    QTest::newRow("Read, silent from its 41st read")
        << 1 << true << 40 << 43 << QByteArray("F8000A3") << QByteArray("F8000A5")
        << "The scaler stopped answering."
        << "Reading settings: the first exchange without a usable answer was data type 163, "
           "channel 0; the last exchange sent was data type 165, channel 0, and nothing more of "
           "the transfer was sent.";
    QTest::newRow("Program, silent from its 20th write")
        << 2 << true << 19 << 22 << QByteArray("F00098A") << QByteArray("F000191")
        << "The scaler stopped answering."
        << "Programming settings: the first exchange without a usable answer was data type 138, "
           "channel 9; the last exchange sent was data type 145, channel 1, and nothing more of "
           "the transfer was sent.";
    QTest::newRow("Program, silent from its 41st write")
        << 2 << true << 40 << 43 << QByteArray("F0003AA") << QByteArray("F0005AA")
        << "The scaler stopped answering."
        << "Programming settings: the first exchange without a usable answer was data type 170, "
           "channel 3; the last exchange sent was data type 170, channel 5, and nothing more of "
           "the transfer was sent.";
    QTest::newRow("Program, link closed at the 21st write")
        << 2 << false << 20 << 21 << QByteArray("F000091") << QByteArray("F000091") << ""
        << "Programming settings stopped at data type 145, channel 0: nothing more of the transfer "
           "was sent.";
    // Preset 0's count (3) and its first type are read; nothing is offered for saving after.
    QTest::newRow("Tools > Read Presets, scaler silent part-way")
        << 10 << true << 2 << 5 << QByteArray("F8000F2") << QByteArray("F8000F3")
        << "The scaler stopped answering."
        << "Reading presets: the first exchange without a usable answer was data type 242, channel "
           "0; the last exchange sent was data type 243, channel 0, and nothing more of the "
           "transfer was sent.";
}

void TestWholeTransfersSim::scalerLostPartWay() {
    QFETCH(int, option);
    QFETCH(bool, silent);
    QFETCH(int, after);
    QFETCH(int, sent);
    QFETCH(QByteArray, stopFrame);
    QFETCH(QByteArray, lastFrame);
    QFETCH(QString, why);
    QFETCH(QString, stoppedAt);
    Rig rig;
    QVERIFY(rig.online());
    rig.seedScaler();
    rig.sim.clearCommands();
    rig.win->tmr_readvariablesettings()->stop();
    AppState& s = rig.ctx.state;
    s.dt(134).Value[0] = 99;
    const DataTypeTableArray table = s.DataTypeTable;
    const auto unread = s.ValueUnread;
    int frames = 0;
    QObject::connect(&rig.ctx.link, &ScalerLink::sent, rig.win.get(), [&] { ++frames; });
    if (silent)
        rig.silentFrom(after);
    else
        rig.sim.setFault(q5sim::Fault::DropLink, 1, after);
    rig.prompter.answer(PromptAnswer::Ok); // the one box
    if (option == 10)
        rig.win->menuItem(QStringLiteral("mnu_tools_readpresets"))->trigger();
    else
        rig.click(option);

    QCOMPARE(frames, sent);
    QCOMPARE(rig.sim.commands().value(after).left(7), stopFrame);
    QCOMPARE(rig.sim.commands().value(sent - 1).left(7), lastFrame);
    QCOMPARE(rig.prompter.asked().size(), size_t(1));
    QVERIFY(lossBoxSays(rig.prompter.asked()[0], why, stoppedAt));
    // Lamp, flags, poll, link and menus all say off-line.
    rig.checkOffline();
    if (option == 1) {
        for (size_t i = 0; i < table.size(); ++i)
            QVERIFY(s.DataTypeTable[i].Value == table[i].Value);
        QVERIFY(s.ValueUnread == unread);
    }

    // The link's own report of the loss, and a slider moved now: nothing more is said or sent.
    QCoreApplication::processEvents();
    auto* zoom = rig.c<zetSlider>(QStringLiteral("slide_zoom(0)"));
    zoom->setValue(zoom->Value() == 300 ? 301 : 300);
    QCoreApplication::processEvents();
    QCOMPARE(frames, sent);
    QCOMPARE(rig.prompter.asked().size(), size_t(1));
    QCOMPARE(rig.prompter.unexpected(), QStringList());

    rig.sim.setFault(q5sim::Fault::None);
    rig.win->mnu_tools_online_Click();
    QVERIFY(s.ScalerOnline);
    QCOMPARE(rig.win->stateColour(), QColor(0, 255, 0));
    QVERIFY(rig.win->tmr_readvariablesettings()->isActive());
    rig.win->tmr_readvariablesettings()->stop();
}

// Abort pressed while the scaler leaves an exchange unanswered: the Program stops before its next
// write, the scaler is asked once whether it is still there (it answers: not given up), that miss
// is reported once the command has stopped, and the window is on-line and usable.
void TestWholeTransfersSim::abortWhileTheScalerIsSilent() {
    Rig rig;
    QVERIFY(rig.online());
    rig.win->tmr_readvariablesettings()->stop();
    int frames = 0;
    QObject::connect(&rig.ctx.link, &ScalerLink::sent, rig.win.get(), [&] { ++frames; });
    rig.silentFrom(10, 1);
    rig.abortOn([](const QByteArray& b) { return parameterFrame(b, "00", false); }, 11);
    rig.prompter.answer(PromptAnswer::Ok); // the miss: "Error 9006"
    rig.click(2);
    QCOMPARE(frames, 12); // the eleventh write, unanswered, and the firmware-version read
    QCOMPARE(rig.prompter.asked().size(), size_t(1));
    QVERIFY(rig.prompter.asked()[0].text.startsWith(QStringLiteral("Error 9006")));
    QVERIFY(!rig.ctx.link.wasLost());
    rig.checkUsable();
}

// The scaler goes away in the middle of Program, before an operator answering the program's own
// boxes: one box comes up, and the window says off-line.
void TestWholeTransfersSim::scalerLostDuringProgramOneBox() {
    RigWithOperatorBoxes rig;
    QVERIFY(rig.connectSim());
    rig.win->Main_scaler_State(ScalerState::Online);
    rig.win->tmr_readvariablesettings()->stop();
    rig.sim.setFault(q5sim::Fault::DropLink, 1, 19);
    BoxOperator op;
    QTest::mouseClick(rig.c<QWidget>(controlObjectName("img_topoption", 2)), Qt::LeftButton);
    // The command has ended: every box came up and was answered meanwhile.
    QCOMPARE(op.seen, QStringList{"Scaler OFF-Line"});
    QCOMPARE(op.mostAtOnce, qsizetype(1));
    QCOMPARE(rig.win->stateCaption()->text(), QStringLiteral(" Scaler OFF-Line"));
    QVERIFY(!rig.ctx.state.ScalerOnline);
    QVERIFY(!rig.win->tmr_readvariablesettings()->isActive());
    QVERIFY(!rig.ctx.state.LongOperation);
}

QTEST_MAIN(TestWholeTransfersSim)
#include "tst_whole_transfers_sim.moc"
