// Values from outside the program that the window's fields, the setup files and the resolution
// editor cannot hold, against the simulator and setup files (the read of every setting on the link
// alone is tests/link/tst_outside_values.cpp). A main input that names no input at all: the
// program source list shows no row, the per-input controls keep what they show, one line goes to
// "error.log", no box is shown however often the status poll refreshes, nothing is written back,
// and the program goes on until the operator chooses an input. Any other value a field cannot
// hold (a number beyond its bits, a data type, channel or entry that does not exist): the field
// keeps what it held, the rest of the transfer is done, each transfer writes one line naming the
// data type, channel and value, and no number of transfers ends the program. The lines of a file
// the operator loads that its reader refuses are told in one box per load, which no number of
// loads lets end the program either.

#include "main_window_rig.h"

#include "bulk_transfer.h"
#include "frm_resCreateEdit.h"
#include "macro_transport.h"
#include "macro_window.h"
#include "presets.h"
#include "scaler_read.h"
#include "setup_file.h"
#include "setup_files.h"

#include "ButtonStrip.h"
#include "zetSlider.h"

#include <QComboBox>
#include <QFile>
#include <QTableWidget>
#include <QtTest>

namespace {

// Where an outside value meets a field that cannot hold it.
enum Place {
    ButtonValue,     // a button's data type into its Value (the buttons' refresh)
    ButtonDataType,  // a button record's data type as an index into the table (refresh)
    CommandChannel,  // a command button's channel as an index into the table (a press)
    PresetCount,     // a preset's count into its 101 entries (preset read)
    PresetEntryType, // an entry's data type into a 16-bit field (preset read)
    OutputImage,     // the output resolution as an index into ResolutionArray (a list choice)
};

// The functions of buttons 0..9 as positions in the function list, and the values their data
// types hold: select RGB1, select RGB2, select RGB3, film mode (227), freeze (156), recall preset
// 3 (241 on channel 0), select CV1 to CV3, zoom in (134).
constexpr int kFunctions[10] = {0, 1, 2, 23, 14, 17, 3, 4, 5, 10};

QString logText(const QString& dir) {
    QFile log(dir + QStringLiteral("/error.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
}

// The error reporter's boxes shown so far.
int reports(const ScriptedPrompter& prompter) {
    int n = 0;
    for (const PromptRequest& p : prompter.asked())
        n += p.title == QStringLiteral("Application problem");
    return n;
}

} // namespace

class TestOutsideValuesWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainInputNamingNoInput_data();
    void mainInputNamingNoInput();
    void valueNoFieldHolds_data();
    void valueNoFieldHolds();
    void fileLinesRefusedOnEveryLoad_data();
    void fileLinesRefusedOnEveryLoad();
};

void TestOutsideValuesWindow::mainInputNamingNoInput_data() {
    QTest::addColumn<bool>("fromScaler"); // else loaded into the table as a setup file does
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("logged");
    QTest::newRow("scaler says 11") << true << 11 << QStringLiteral("Main input 11 names no input");
    QTest::newRow("setup holds -1")
        << false << -1 << QStringLiteral("Main input -1 names no input");
    QTest::newRow("setup holds 34")
        << false << 34 << QStringLiteral("Main input 34 names no input");
}

void TestOutsideValuesWindow::mainInputNamingNoInput() {
    QFETCH(bool, fromScaler);
    QFETCH(int, input);
    QFETCH(QString, logged);
    PagesRig r;
    r.set(130, 0, 2);
    r.set(197, 2, 120);
    QVERIFY(r.bindAndConnect(1));
    auto* program = r.c<QComboBox>(QStringLiteral("cbo_set_program(0)"));
    auto* red = r.c<zetSlider>(QStringLiteral("slide_red(0)"));
    QCOMPARE(program->currentText(), QStringLiteral("RGB3"));
    QCOMPARE(red->Value(), 120);

    AppState& s = r.ctx.state;
    if (fromScaler) {
        r.sim.setValue(130, 0, input);
        QVERIFY(User_ReadSettings(r.ctx, nullptr));
    } else {
        s.dt(130).Value[0] = input;
    }
    // Shown as the read and load commands show what they brought, then refreshed by the status
    // poll more often than the error reporter's limit.
    s.ScalerOnline = false;
    r.win->Main_SetControls();
    s.ScalerOnline = true;
    r.sim.clearCommands();
    for (int tick = 0; tick < 6; ++tick)
        r.win->tmr_readvariablesettings_Timer();

    QCOMPARE(program->currentIndex(), -1);
    r.shot(QStringLiteral("main-input-%1.png").arg(input));
    QCOMPARE(red->Value(), 120);
    for (const QString& f : r.frames())
        QVERIFY2(f.startsWith(QLatin1String("F80")), qPrintable(f)); // status reads only
    QCOMPARE(s.dt(130).Value[0], input);
    QCOMPARE(r.sim.value(130, 0), fromScaler ? input : 2);

    // A per-input control has no input to write to.
    r.sim.clearCommands();
    red->setValue(121);
    QCOMPARE(r.frames(), QStringList{});

    QVERIFY2(r.prompter.asked().empty(),
             qPrintable(r.prompter.asked().empty() ? QString() : r.prompter.asked()[0].text));
    QVERIFY(!r.terminator.requested());
    QFile log(r.dir.filePath(QStringLiteral("error.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    QCOMPARE(text.count(logged), 1);

    // Choosing an input puts the panel back on its feet.
    program->setCurrentIndex(program->findText(QStringLiteral("CV1")));
    QCOMPARE(r.frames().value(0), QStringLiteral("F00008200000385\r"));
    QCOMPARE(r.sim.value(130, 0), 3);
    QVERIFY(r.prompter.asked().empty());
}

void TestOutsideValuesWindow::valueNoFieldHolds_data() {
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("fromFile"); // else read from the simulator
    QTest::addColumn<QString>("logged");
    QTest::newRow("value a button shows, read")
        << int(ButtonValue) << false
        << "Data type 227, channel 0: the value 70000 is refused: button 4 shows it as a 16-bit "
           "number and keeps its value";
    QTest::newRow("value a button shows, setup file")
        << int(ButtonValue) << true
        << "Data type 227, channel 0: the value 70000 is refused: button 4 shows it as a 16-bit "
           "number and keeps its value";
    QTest::newRow("data type a button shows, setup file")
        << int(ButtonDataType) << true
        << "Data type 170, channel 3: the value 300 is refused: button 4 shows it as its data "
           "type, which holds no setting; the button keeps its value";
    QTest::newRow("channel of a command button, setup file")
        << int(CommandChannel) << true
        << "Data type 241, channel 40: the value 3 is refused: the button's channel names no "
           "channel; nothing is written";
    QTest::newRow("preset count, read")
        << int(PresetCount) << false
        << "Data type 244, channel 0: the value 300 is refused: a preset holds at most 101 "
           "entries; 101 are read";
    QTest::newRow("data type of a preset entry, read")
        << int(PresetEntryType) << false
        << "Data type 243, channel 1: the value 70000 is refused: an entry's data type is a "
           "16-bit number; the entry keeps its data type and value";
    QTest::newRow("output resolution, read")
        << int(OutputImage) << false
        << "Data type 131, channel 0: the value 70000 is refused: it names no entry of the "
           "resolution table; the output types are left as they are";
    QTest::newRow("output resolution, setup file")
        << int(OutputImage) << true
        << "Data type 131, channel 0: the value 70000 is refused: it names no entry of the "
           "resolution table; the output types are left as they are";
}

// Five transfers in a row, each bringing the value again (a read of the simulator, or a load of
// the setup file and the operator's next action).
void TestOutsideValuesWindow::valueNoFieldHolds() {
    QFETCH(int, place);
    QFETCH(bool, fromFile);
    QFETCH(QString, logged);
    PagesRig r;
    AppState& s = r.ctx.state;
    // Any box is answered, so that a report counted toward the end of the program runs on to it.
    r.prompter.setDefaultAnswer(PromptAnswer::Yes);
    for (int b = 0; b <= 9; ++b) {
        r.set(DT_BUTTON_OPTION, b, kFunctions[b]);
        s.ButtonDefs[size_t(b)].FunctionIndex = int16_t(kFunctions[b]);
    }
    r.set(DT_INPUT_SELECT, 0, 1); // a select button takes the main input at once
    r.set(DT_PREVIEW_LOCK, 0, 0); // ... and not the preview
    r.set(227, 0, 1);             // film mode, shown by button 3
    r.set(156, 0, 0);             // freeze, shown by button 4
    r.set(DT_OUTPUT_RESOLUTION, 0, 2);
    QVERIFY(r.bindAndConnect(3));
    QCOMPARE(s.ButtonDefs[3].Value, int16_t(1));
    QCOMPARE(s.ButtonDefs[4].Value, int16_t(0));
    auto* optype = r.c<QComboBox>(QStringLiteral("cbo_set_optype(0)"));
    auto* opimage = r.c<QComboBox>(QStringLiteral("cbo_set_opimage(0)"));
    QVERIFY(opimage->count() >= 2);
    QStringList optypes;
    for (int i = 0; i < optype->count(); ++i)
        optypes << optype->itemText(i);
    QVERIFY(!optypes.isEmpty());

    // What the transfers bring.
    const QString setup = r.dir.filePath(QStringLiteral("outside.q5s"));
    if (fromFile) {
        setupfile::Tables t;
        t.dataTypes = s.DataTypeTable;
        t.buttons = s.ButtonDefs;
        t.dataTypes[156 - DT_FIRST].Value[0] = 1;
        switch (place) {
        case ButtonValue:
            t.dataTypes[227 - DT_FIRST].Value[0] = 70000;
            break;
        case ButtonDataType:
            t.buttons[3].MessageType = 300;
            t.buttons[3].Value = 77;
            break;
        case CommandChannel:
            t.buttons[5].max = 40;
            break;
        case OutputImage:
            t.dataTypes[DT_OUTPUT_RESOLUTION - DT_FIRST].Value[0] = 70000;
            break;
        default:
            QFAIL("no setup file for this place");
        }
        QFile f(setup);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(setupfile::write(t, ItemSettings).bytes);
    } else {
        r.sim.setValue(156, 0, 1);
        switch (place) {
        case ButtonValue:
            r.sim.setValue(227, 0, 70000);
            break;
        case PresetCount:
            r.sim.presets().setEntries(0, {{140, 4}});
            r.sim.presets().setCountOverride(300);
            break;
        case PresetEntryType:
            r.sim.presets().setEntries(1, {{70000, 5}, {150, 6}});
            r.sim.presets().setEntries(2, {{160, 7}});
            s.PresetArray[1].Count = 2;
            s.PresetArray[1].DataType[0] = 199;
            s.PresetArray[1].Value[0] = 9;
            s.PresetArray[1].DataType[1] = 198;
            s.PresetArray[1].Value[1] = 8;
            break;
        case OutputImage:
            r.sim.setValue(DT_OUTPUT_RESOLUTION, 0, 70000);
            break;
        default:
            QFAIL("the simulator does not bring this place's value");
        }
    }

    for (int round = 0; round < 5; ++round) {
        if (fromFile) {
            SetupFiles files(r.ctx);
            int items = ItemSettings;
            QVERIFY(files.User_LoadALL(nullptr, setup, items));
            s.markAllValuesRead();
            r.bindQuietly();
            // Any strip action hands the loaded records to the strip.
            r.win->buttonStrip()->ButtonPress(0);
        } else if (place == PresetCount || place == PresetEntryType) {
            User_ReadPresets(r.ctx, nullptr);
        } else {
            QVERIFY(Main_ReadScalerSettings(*r.win));
        }
        switch (place) {
        case CommandChannel:
            r.sim.clearCommands();
            r.win->buttonStrip()->ButtonPress(5);
            QCOMPARE(r.frames(), QStringList{}); // no write on a channel that is none
            break;
        case OutputImage:
            // Chosen while the scaler is off-line: nothing is stored, and the stored entry is
            // the one the transfer brought.
            s.ScalerOnline = false;
            opimage->setCurrentIndex(round % 2);
            s.ScalerOnline = true;
            break;
        default:
            break;
        }
        QVERIFY2(!r.terminator.requested(), qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(logText(r.dir.path()).count(logged), round + 1);
    }
    QCOMPARE(reports(r.prompter), 0);

    // The field keeps what it held; the fields after it were filled.
    switch (place) {
    case ButtonValue:
        QCOMPARE(s.ButtonDefs[3].Value, int16_t(1));
        QCOMPARE(r.win->buttonStrip()->buttonCopy(3).Value, int16_t(1));
        QCOMPARE(s.ButtonDefs[4].Value, int16_t(1));
        QCOMPARE(r.win->buttonStrip()->buttonCopy(4).Value, int16_t(1));
        break;
    case ButtonDataType:
        QCOMPARE(s.ButtonDefs[3].Value, int16_t(77));
        QCOMPARE(s.ButtonDefs[4].Value, int16_t(1));
        break;
    case CommandChannel:
        QCOMPARE(s.ButtonDefs[4].Value, int16_t(1)); // the refresh after the press was done
        break;
    case PresetCount:
        for (const PresetRecord& p : s.PresetArray)
            QCOMPARE(int(p.Count), 101);
        QCOMPARE(int(s.PresetArray[0].DataType[0]), 140);
        QCOMPARE(s.PresetArray[0].Value[0], 4);
        break;
    case PresetEntryType:
        QCOMPARE(int(s.PresetArray[1].Count), 2);
        QCOMPARE(int(s.PresetArray[1].DataType[0]), 199);
        QCOMPARE(s.PresetArray[1].Value[0], 9);
        QCOMPARE(int(s.PresetArray[1].DataType[1]), 150);
        QCOMPARE(s.PresetArray[1].Value[1], 6);
        QCOMPARE(int(s.PresetArray[2].Count), 1);
        QCOMPARE(int(s.PresetArray[2].DataType[0]), 160);
        QCOMPARE(s.PresetArray[2].Value[0], 7);
        break;
    case OutputImage: {
        QStringList after;
        for (int i = 0; i < optype->count(); ++i)
            after << optype->itemText(i);
        QCOMPARE(after, optypes);
        QCOMPARE(s.dt(DT_OUTPUT_RESOLUTION).Value[0], 70000);
        QCOMPARE(s.dt(156).Value[0], 1); // the rest of the transfer was stored
        break;
    }
    default:
        break;
    }
}

namespace {

enum Reader { PresetFile, MacroFile, ResolutionEntrySync, ResolutionEntryNoTotal };

ResolutionRecord entry(const char* name, int16_t hTotal, int16_t hPos, int16_t hSync) {
    ResolutionRecord e;
    e.Name = QString::fromLatin1(name);
    e.Flags = QStringLiteral("R");
    e.HWidth = 640;
    e.VHeight = 480;
    e.HFreq = 31469;
    e.HTotal = hTotal;
    e.VTotal = 525;
    e.HSync = hSync;
    e.VSync = 2;
    e.HPos = hPos;
    e.VPos = 33;
    e.Sync = QStringLiteral("NN");
    return e;
}

} // namespace

void TestOutsideValuesWindow::fileLinesRefusedOnEveryLoad_data() {
    QTest::addColumn<int>("reader");
    QTest::addColumn<QString>("logged");
    QTest::newRow("preset file: a line that is no entry")
        << int(PresetFile) << "line 5: not a data type and a value";
    QTest::newRow("macro file: data type no frame carries")
        << int(MacroFile) << "line 4: not a command the scaler's frame can carry";
    QTest::newRow("resolution entry: sync edge beyond 16 bits")
        << int(ResolutionEntrySync) << "Entry 1: a sync edge of -65533 does not fit 16 bits";
    QTest::newRow("resolution entry: no line total")
        << int(ResolutionEntryNoTotal) << "Error:11 Desc: Division by zero";
}

// The same file loaded (or the same entry chosen) five times: one box each time, never the end.
void TestOutsideValuesWindow::fileLinesRefusedOnEveryLoad() {
    QFETCH(int, reader);
    QFETCH(QString, logged);
    PagesRig r;
    AppState& s = r.ctx.state;
    r.prompter.setDefaultAnswer(PromptAnswer::Yes);
    const QString path = r.dir.filePath(QStringLiteral("outside.txt"));
    QByteArray bytes;
    switch (reader) {
    case PresetFile:
        bytes = "OMBRA2 Preset definition file\r\nVersion 1.0\r\nFormat ADJUSTMENT,VALUE\r\n"
                "<NEWPRESET0>\r\n131\r\n150,6\r\n<NEWPRESET1>\r\n160,7\r\n";
        break;
    case MacroFile:
        bytes = "OMBRA2 Macro definition file\r\nVersion 1.0\r\n"
                "Format ADJUSTMENT,CHANNEL,VALUE,READ/WRITE\r\n300,0,1,0\r\n150,2,7,0\r\n";
        break;
    default:
        s.ResolutionArray = {ResolutionRecord{},
                             reader == ResolutionEntrySync ? entry("edges", 1, 32767, 32767)
                                                           : entry("no total", 0, 48, 96),
                             entry("sound", 800, 48, 96)};
        break;
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    std::shared_ptr<MacroTransport> macros;
    std::unique_ptr<frm_resCreateEdit> editor;
    if (reader == MacroFile)
        macros = installMacroTransport(*r.win, r.ctx);
    if (reader >= ResolutionEntrySync) {
        editor = std::make_unique<frm_resCreateEdit>(r.ctx);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    }
    const auto clickRow = [&](int row) {
        QTableWidget* grid = editor->grid();
        const QRect cell = grid->visualItemRect(grid->item(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    QString name;
    if (editor)
        name = editor->model().modeline.Name;

    for (int round = 0; round < 5; ++round) {
        switch (reader) {
        case PresetFile:
            QVERIFY(loadPresetFile(r.ctx, path));
            break;
        case MacroFile:
            QVERIFY(macros->loadMacroFile(path));
            break;
        default:
            clickRow(0);
            break;
        }
        QVERIFY2(!r.terminator.requested(), qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(reports(r.prompter), round + 1);
        QCOMPARE(logText(r.dir.path()).count(logged), round + 1);
    }

    // What the refused line or field held is left out; the rest was taken.
    switch (reader) {
    case PresetFile:
        QCOMPARE(int(s.PresetArray[0].Count), 1);
        QCOMPARE(int(s.PresetArray[0].DataType[0]), 150);
        QCOMPARE(s.PresetArray[0].Value[0], 6);
        QCOMPARE(int(s.PresetArray[1].DataType[0]), 160);
        break;
    case MacroFile:
        QCOMPARE(s.MacroBuffer.size(), size_t(2));
        QCOMPARE(s.MacroBuffer[0], (MacroRecord{0, 2, 7, 150}));
        break;
    default: {
        // The editor kept what it held, and the next entry loads as ever.
        QCOMPARE(editor->model().modeline.Name, name);
        clickRow(1);
        QCOMPARE(editor->model().modeline.Name, QStringLiteral("sound"));
        QCOMPARE(reports(r.prompter), 5);
        break;
    }
    }
}

QTEST_MAIN(TestOutsideValuesWindow)
#include "tst_outside_values_window.moc"
