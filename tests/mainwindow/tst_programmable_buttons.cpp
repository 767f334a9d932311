// The programmable front-panel buttons: records built from table CustomFunctions, refreshed from
// the stored values, and handed to the strip as 120-unit texts.

#include "ButtonStrip.h"
#include "db_test_support.h"
#include "programmable_buttons.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

class FakeStrip : public ButtonStripTarget {
public:
    void PassButtonState(int index, const QString& text) override {
        if (index < 0 || index > 9)
            throw ScalerError(Err::Subscript);
        calls << QStringLiteral("pass %1").arg(index);
        texts[size_t(index)] = text;
    }
    void InitiliseButtons() override { calls << QStringLiteral("init"); }
    void ValueSet(int messageType, int value, OutsideValues&) override {
        calls << QStringLiteral("value %1 %2").arg(messageType).arg(value);
    }
    QStringList calls;
    std::array<QString, 10> texts;
};

// The on-screen strip behind the buttons' interface.
class StripPort : public ButtonStripTarget {
public:
    explicit StripPort(ButtonStrip& s) : strip(s) {}
    void PassButtonState(int index, const QString& text) override {
        strip.PassButtonState(text, index);
    }
    void InitiliseButtons() override { strip.InitiliseButtons(); }
    void ValueSet(int messageType, int value, OutsideValues& outside) override {
        strip.ValueSet(messageType, value, outside);
    }
    ButtonStrip& strip;
};

// A database with a few functions and the inputs they select.
void addFunctions(DbTestContext& t) {
    QVERIFY(t.exec("INSERT INTO ProgramSource (Source, Channel, Type, AvailProgram, AvailSDI, "
                   "AvailNOTSDI) VALUES ('RGB1', 0, 0, 1, 1, 1), ('CV2', 4, 1, 1, 1, 1), "
                   "('SDI', 9, 2, 1, 1, 0)"));
    QVERIFY(
        t.exec("INSERT INTO CustomFunctions (Name, MessageType, Repeatable, RepeatInterval, Mode, "
               "ProgramLink, command, min, max, AvailSDI, AvailNOTSDI) VALUES "
               "('Select CV2', 130, 0, 0, 0, 'CV2', NULL, 0, 0, 1, 1),"
               "('Select SDI', 130, 0, 0, 0, 'SDI', NULL, 0, 0, 1, 0),"
               "('Select nothing', 130, 0, 0, 0, NULL, NULL, 0, 0, 1, 1),"
               "('Zoom In', 134, 1, 250, 1, NULL, NULL, 100, 1000, 1, 1),"
               "('Preset 3', 241, 0, NULL, 4, NULL, 3, 0, 2, 1, 1),"
               "('Film Mode', 227, 0, -5, 5, NULL, 8, 7, 9, 1, 1),"
               "('Freeze', 156, -1, 0, 3, NULL, NULL, 0, 1, 1, 1),"
               "('Too big', 134, 0, 0, 1, NULL, NULL, 0, 99999, 1, 1),"
               "('No type', NULL, 0, 0, 1, NULL, NULL, 0, 1, 1, 1),"
               "('Bad type', 300, 0, 0, 1, NULL, NULL, 0, 1, 1, 1)"));
}

// Button 2 as an earlier function left it.
ButtonDef earlierButton() {
    ButtonDef b;
    b.command = 9;
    b.MessageType = 150;
    b.Value = 77;
    b.Repeatable = VB_TRUE;
    b.RepeatInterval = 500;
    b.Mode = 2;
    b.FunctionIndex = 6;
    b.min = -5;
    b.max = 55;
    return b;
}

} // namespace

class TestProgrammableButtons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setupBuildsRecord_data();
    void setupBuildsRecord();
    void setupHandsTextForm();
    void setupWithoutRowRenewsCaptionsOnly();
    void setupWritesTheRowOnlyWhenItNamesAnotherButton();
    void setupReportsBadColumn_data();
    void setupReportsBadColumn();
    void refreshOneDataType();
    void refreshAll();
    void refreshRefusesOutsideValues_data();
    void refreshRefusesOutsideValues();
    void aliasSurvivesSelectingTheFunction();
    void textsAreReadWithoutByteOrderDetection_data();
    void textsAreReadWithoutByteOrderDetection();
    void refreshOfOneDataTypeTheStripCannotHold();
    void realStripActsOnTheRecord();
};

void TestProgrammableButtons::setupBuildsRecord_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("showSDI");
    // MessageType, Value, Repeatable, RepeatInterval, Mode, min, max, command
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("select: the input's channel")
        << "Select CV2" << false << QList<int>{130, 4, 0, 500, 0, -5, 55, 0};
    QTest::newRow("select: input of SDI models only, other model")
        << "Select SDI" << false << QList<int>{130, 0, 0, 500, 0, -5, 55, 0};
    QTest::newRow("select: input of SDI models only, SDI model")
        << "Select SDI" << true << QList<int>{130, 9, 0, 500, 0, -5, 55, 0};
    QTest::newRow("select: no link")
        << "Select nothing" << false << QList<int>{130, 0, 0, 500, 0, -5, 55, 0};
    QTest::newRow("increment: stored value, limits, period")
        << "Zoom In" << false << QList<int>{134, 400, -1, 250, 1, 100, 1000, 0};
    QTest::newRow("command: Null period keeps the old one")
        << "Preset 3" << false << QList<int>{241, 0, 0, 500, 4, 0, 2, 3};
    QTest::newRow("show only: limits kept, negative period kept")
        << "Film Mode" << false << QList<int>{227, 1, 0, 500, 5, -5, 55, 8};
    QTest::newRow("toggle: any non-zero is true")
        << "Freeze" << false << QList<int>{156, 1, -1, 500, 3, 0, 1, 0};
}

void TestProgrammableButtons::setupBuildsRecord() {
    QFETCH(QString, function);
    QFETCH(bool, showSDI);
    QFETCH(QList<int>, expected);
    DbTestContext t(DbTestContext::SchemaOnly);
    addFunctions(t);
    auto& s = t.ctx.state;
    s.Settings.ShowSDI = showSDI;
    s.dt(134).Value[0] = 400;
    s.dt(227).Value[0] = 1;
    s.dt(156).Value[0] = 1;
    s.ButtonDefs[2] = earlierButton();
    FakeStrip strip;

    Main_SetupButton(2, function, "  Ab  ", t.db, t.ctx, strip);

    const ButtonDef& b = s.ButtonDefs[2];
    const QList<int> got = {b.MessageType, b.Value, b.Repeatable, b.RepeatInterval,
                            b.Mode,        b.min,   b.max,        b.command};
    QCOMPARE(got, expected);
    QCOMPARE(b.FunctionIndex, int16_t(6)); // set by the page, not here
    QCOMPARE(b.aliasText(), QString("Ab"));
    QCOMPARE(QString::fromUtf16(b.Alias.data(), 10), QString("Ab        "));
    QCOMPARE(QString::fromUtf16(b.Caption.data(), 20), QString("Ab").leftJustified(20));
    QCOMPARE(strip.calls, (QStringList{"pass 2", "init"}));
    QCOMPARE(strip.texts[2], b.toText());
    QCOMPARE(t.column("SELECT ButtonNumber FROM CustomFunctions WHERE Name = '" + function + "'"),
             QStringList{"2"});
    QVERIFY(t.prompter.asked().empty());
    QCOMPARE(s.ButtonDefs[1], ButtonDef{}); // no other button touched
}

// The strip receives the 78 record bytes as 39 code units, low byte first, then 81 zero units.
void TestProgrammableButtons::setupHandsTextForm() {
    DbTestContext t(DbTestContext::SchemaOnly);
    addFunctions(t);
    t.ctx.state.ButtonDefs[9] = earlierButton();
    FakeStrip strip;
    Main_SetupButton(9, "Preset 3", QString::fromUtf16(u"P\u00e9\u4e2d"), t.db, t.ctx, strip);
    const QString text = strip.texts[9];
    QCOMPARE(text.size(), 120);
    QList<ushort> units;
    for (const QChar c : text)
        units << c.unicode();
    QList<ushort> expected = {3, 241, 0, 0, 500}; // command .. RepeatInterval
    expected << 'P' << 0x00e9 << 0x4e2d;          // Caption, then blanks
    for (int i = 3; i < 20; ++i)
        expected << ' ';
    expected << 4 << 6;                  // Mode, FunctionIndex
    expected << 'P' << 0x00e9 << 0x4e2d; // Alias, then blanks
    for (int i = 3; i < 10; ++i)
        expected << ' ';
    expected << 2 << 0; // max, min
    for (int i = 39; i < 120; ++i)
        expected << 0;
    QCOMPARE(units, expected);

    t.ctx.state.ButtonDefs[9].command = -2;
    t.ctx.state.ButtonDefs[9].Mode = 5;
    strip.calls.clear();
    Main_ButtonRefresh(0, 0, t.ctx, strip);
    QCOMPARE(strip.texts[9].at(0).unicode(), ushort(0xfffe));
}

void TestProgrammableButtons::setupWithoutRowRenewsCaptionsOnly() {
    DbTestContext t(DbTestContext::SchemaOnly);
    addFunctions(t);
    t.ctx.state.ButtonDefs[4] = earlierButton();
    FakeStrip strip;
    Main_SetupButton(4, "zoom in", "New", t.db, t.ctx, strip); // names match exactly
    QCOMPARE(t.ctx.state.ButtonDefs[4], earlierButton());
    QCOMPARE(strip.calls, QStringList{"init"});
    QCOMPARE(t.column("SELECT count(*) FROM CustomFunctions WHERE ButtonNumber IS NOT NULL"),
             QStringList{"0"});
    QVERIFY(t.prompter.asked().empty());
}

void TestProgrammableButtons::setupWritesTheRowOnlyWhenItNamesAnotherButton() {
    // Every start shows the ten buttons again: a row that already names the button is not
    // written (SQLite's count of changed rows on this connection stays put).
    DbTestContext t(DbTestContext::SchemaOnly);
    addFunctions(t);
    FakeStrip strip;
    const QString changes = QStringLiteral("SELECT total_changes()");
    const QString zoomRow = QStringLiteral("SELECT ButtonNumber FROM CustomFunctions WHERE Name = "
                                           "'Zoom In'");
    Main_SetupButton(3, "Zoom In", "Z+", t.db, t.ctx, strip);
    QCOMPARE(t.column(zoomRow), QStringList{"3"});
    const QStringList afterFirst = t.column(changes);
    Main_SetupButton(3, "Zoom In", "Z+", t.db, t.ctx, strip);
    QCOMPARE(t.column(changes), afterFirst);
    Main_SetupButton(4, "Zoom In", "Z+", t.db, t.ctx, strip);
    QCOMPARE(t.column(zoomRow), QStringList{"4"});
    QCOMPARE(t.column(changes).value(0).toInt(), afterFirst.value(0).toInt() + 1);
    QCOMPARE(t.ctx.state.ButtonDefs[4].aliasText(), QString("Z+"));
}

void TestProgrammableButtons::setupReportsBadColumn_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("error");
    QTest::addColumn<QList<int>>("expected"); // MessageType, Value, Mode, max
    QTest::newRow("stored value beyond 16 bits")
        << "Zoom In" << int(Err::Overflow) << QList<int>{134, 77, 1, 1000};
    QTest::newRow("limit beyond 16 bits")
        << "Too big" << int(Err::Overflow) << QList<int>{134, 5, 1, 55};
    QTest::newRow("Null data type")
        << "No type" << int(Err::InvalidUseOfNull) << QList<int>{150, 77, 1, 1};
    QTest::newRow("data type without a table entry")
        << "Bad type" << int(Err::Subscript) << QList<int>{300, 77, 1, 1};
}

// A field that cannot be set is reported and keeps its value; the other steps still run.
void TestProgrammableButtons::setupReportsBadColumn() {
    QFETCH(QString, function);
    QFETCH(int, error);
    QFETCH(QList<int>, expected);
    DbTestContext t(DbTestContext::SchemaOnly);
    addFunctions(t);
    t.ctx.state.ButtonDefs[0] = earlierButton();
    t.ctx.state.dt(134).Value[0] = function == "Zoom In" ? 40000 : 5;
    t.ctx.state.dt(150).Value[0] = 77;
    FakeStrip strip;
    t.prompter.answer(PromptAnswer::Yes);
    Main_SetupButton(0, function, "x", t.db, t.ctx, strip);
    QCOMPARE(t.loggedErrors(), QList<int>{error});
    const ButtonDef& b = t.ctx.state.ButtonDefs[0];
    QCOMPARE((QList<int>{b.MessageType, b.Value, b.Mode, b.max}), expected);
    QCOMPARE(strip.calls, (QStringList{"pass 0", "init"}));
    QVERIFY(t.prompter.unexpected().isEmpty());
}

void TestProgrammableButtons::refreshOneDataType() {
    DbTestContext t(DbTestContext::SchemaOnly);
    t.ctx.state.ButtonDefs[0] = earlierButton();
    t.ctx.state.ButtonDefs[3].Mode = 1;
    FakeStrip strip;
    Main_ButtonRefresh(165, 4, t.ctx, strip);
    QCOMPARE(strip.calls, (QStringList{"value 165 4", "pass 0"}));
    QCOMPARE(strip.texts[0], earlierButton().toText());
    QCOMPARE(t.ctx.state.ButtonDefs[3].Value, int16_t(0));
}

void TestProgrammableButtons::refreshAll() {
    DbTestContext t(DbTestContext::SchemaOnly);
    auto& s = t.ctx.state;
    s.dt(134).Value[0] = 250;
    s.dt(227).Value[0] = 1;
    s.dt(130).Value[0] = 6;
    s.ButtonDefs[0].MessageType = 130; // select button: keeps its input
    s.ButtonDefs[0].Value = 3;
    s.ButtonDefs[1].MessageType = 134;
    s.ButtonDefs[1].Mode = 1;
    s.ButtonDefs[2].MessageType = 134;
    s.ButtonDefs[2].Mode = 2;
    s.ButtonDefs[3].MessageType = 227;
    s.ButtonDefs[3].Mode = 5;
    FakeStrip strip;
    Main_ButtonRefresh(0, 12345, t.ctx, strip);
    QStringList passes;
    for (int i = 0; i <= 9; ++i)
        passes << QString("pass %1").arg(i);
    QCOMPARE(strip.calls, passes); // no lamp changes: nothing but the records
    QCOMPARE(s.ButtonDefs[0].Value, int16_t(3));
    QCOMPARE(s.ButtonDefs[1].Value, int16_t(250));
    QCOMPARE(s.ButtonDefs[2].Value, int16_t(250));
    QCOMPARE(s.ButtonDefs[3].Value, int16_t(1));
    for (int i = 0; i <= 9; ++i)
        QCOMPARE(strip.texts[size_t(i)], s.ButtonDefs[size_t(i)].toText());
    QVERIFY(t.prompter.asked().empty());
}

// A value or a record from outside that a button cannot hold is refused when every button is
// refreshed: one line in the log for the refresh, no box, that button keeps its value, and the
// other buttons are refreshed.
void TestProgrammableButtons::refreshRefusesOutsideValues_data() {
    QTest::addColumn<int>("buttonType"); // MessageType of buttons 5 and 6
    QTest::addColumn<int>("stored");     // the table's value of data type 134
    QTest::addColumn<QString>("logged");
    QTest::newRow("value beyond 16 bits")
        << 134 << -32769
        << "Error:6 Desc: Data type 134, channel 0: the value -32769 is refused: button 6 shows it "
           "as a 16-bit number and keeps its value";
    QTest::newRow("record naming no data type")
        << 300 << 5
        << "Error:9 Desc: Data type 170, channel 5: the value 300 is refused: button 6 shows it "
           "as its data type, which holds no setting; the button keeps its value";
}

void TestProgrammableButtons::refreshRefusesOutsideValues() {
    QFETCH(int, buttonType);
    QFETCH(int, stored);
    QFETCH(QString, logged);
    DbTestContext t(DbTestContext::SchemaOnly);
    auto& s = t.ctx.state;
    s.dt(134).Value[0] = stored;
    s.dt(135).Value[0] = 66;
    s.ButtonDefs[5].MessageType = int16_t(buttonType);
    s.ButtonDefs[5].Mode = 2;
    s.ButtonDefs[5].Value = 120;
    s.ButtonDefs[6].MessageType = int16_t(buttonType);
    s.ButtonDefs[6].Mode = 2;
    s.ButtonDefs[7].MessageType = 135;
    s.ButtonDefs[7].Mode = 1;
    FakeStrip strip;
    Main_ButtonRefresh(0, stored, t.ctx, strip);
    QCOMPARE(s.ButtonDefs[5].Value, int16_t(120));
    QCOMPARE(s.ButtonDefs[7].Value, int16_t(66));
    QCOMPARE(strip.calls.size(), 10);
    QFile log(t.dir.filePath(QStringLiteral("error.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    QCOMPARE(text.count(QLatin1Char('\n')), 1);
    QVERIFY2(text.contains(logged), qPrintable(text));
    QVERIFY(t.prompter.asked().empty());
    QVERIFY(!t.terminator.requested());
}

// Selecting a function proposes its alias through the list's change handler; the alias the button
// had (from a loaded setup) must still be what the box shows and the record holds afterwards.
void TestProgrammableButtons::aliasSurvivesSelectingTheFunction() {
    ButtonDefsArray defs{};
    defs[1].FunctionIndex = 2;
    defs[1].setAlias("Mine");
    QComboBox list;
    list.addItems({"f0", "f1", "f2"});
    list.setCurrentIndex(-1);
    QLineEdit alias;
    // The page's handlers, as they behave: a new function proposes its alternate name, and every
    // alias change is stored in the record.
    connect(&list, &QComboBox::currentIndexChanged, &alias,
            [&](int) { alias.setText(QStringLiteral("Prop")); });
    connect(&alias, &QLineEdit::textChanged, &alias,
            [&](const QString& s) { defs[1].setAlias(s); });

    Main_ShowButtonRow(&list, &alias, defs[1]);
    QCOMPARE(list.currentIndex(), 2);
    QCOMPARE(alias.text(), QString("Mine      ")); // all ten units as stored
    QCOMPARE(defs[1].aliasText(), QString("Mine"));

    defs[1].FunctionIndex = 3; // as many as the list has items: the selection stays
    Main_ShowButtonRow(&list, &alias, defs[1]);
    QCOMPARE(list.currentIndex(), 2);
    QCOMPARE(defs[1].aliasText(), QString("Mine"));

    ButtonDef never{}; // a record never assigned shows an empty alias
    never.FunctionIndex = -1;
    Main_ShowButtonRow(&list, &alias, never);
    QCOMPARE(list.currentIndex(), -1);
    QCOMPARE(alias.text(), QString());
}

// The refresh of one data type whose value a button of the strip cannot hold: the strip refuses it
// through the refresh, with one line in the log and no box, and its copy keeps its value.
void TestProgrammableButtons::refreshOfOneDataTypeTheStripCannotHold() {
    DbTestContext t;
    ButtonStrip strip;
    StripPort port(strip);
    t.ctx.state.dt(134).Value[0] = 300;
    Main_SetupButton(4, "Zoom In", "Z+", t.db, t.ctx, port);
    QCOMPARE(strip.buttonCopy(4).Value, int16_t(300));
    Main_ButtonRefresh(134, 70000, t.ctx, port);
    QCOMPARE(strip.buttonCopy(4).Value, int16_t(300));
    QFile log(t.dir.filePath(QStringLiteral("error.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    QCOMPARE(text.count(QLatin1Char('\n')), 1);
    QVERIFY2(text.contains("SUB:Main_ButtonRefresh Error:6 Desc: Data type 134, channel 0: the "
                           "value 70000 is refused: button 5 shows it as a 16-bit number and keeps "
                           "its value"),
             qPrintable(text));
    QVERIFY(t.prompter.asked().empty());
}

// The on-screen strip takes the record from its text form and acts on it.
void TestProgrammableButtons::realStripActsOnTheRecord() {
    DbTestContext t;
    ButtonStrip strip;
    StripPort port(strip);
    t.ctx.state.dt(134).Value[0] = 300;
    Main_SetupButton(3, "Select CV2", " Cam2 ", t.db, t.ctx, port);
    Main_SetupButton(4, "Zoom In", "Z+", t.db, t.ctx, port);
    QCOMPARE(strip.buttonCopy(3), t.ctx.state.ButtonDefs[3]);
    QCOMPARE(strip.buttonCopy(4), t.ctx.state.ButtonDefs[4]);
    QCOMPARE(strip.lbl_bttn(3)->text(), QString("Cam2"));
    QCOMPARE(strip.lbl_bttn(4)->text(), QString("Z+"));

    QSignalSpy action(&strip, &ButtonStrip::ActionButton);
    strip.ButtonPress(3);
    QCOMPARE(action.count(), 2); // the input, and the same input as preview
    QCOMPARE(action.at(0), (QList<QVariant>{4, 130, 0}));
    strip.ButtonPress(4);
    QCOMPARE(action.last(), (QList<QVariant>{301, 134, 0}));
    QVERIFY(t.prompter.asked().empty());
}

// A caption or alias whose first unit is U+FEFF or U+FFFE comes back as stored: it is not taken
// for a byte-order mark (which would drop it or byte-swap the rest).
void TestProgrammableButtons::textsAreReadWithoutByteOrderDetection_data() {
    QTest::addColumn<ushort>("first");
    QTest::newRow("U+FEFF") << ushort(0xFEFF);
    QTest::newRow("U+FFFE") << ushort(0xFFFE);
}

void TestProgrammableButtons::textsAreReadWithoutByteOrderDetection() {
    QFETCH(ushort, first);
    const QString text = QString(QChar(first)) + QStringLiteral("Cam 1");
    // The record as a file holds it: caption at byte 10, alias at byte 54, little-endian units.
    QByteArray bytes(ButtonDef::ByteSize, '\0');
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        for (int at : {10, 54}) {
            bytes[at + 2 * i] = char(u & 0xFF);
            bytes[at + 2 * i + 1] = char(u >> 8);
        }
    }
    ButtonDef b;
    QVERIFY(ButtonDef::fromBytes(bytes, b));
    QCOMPARE(b.captionText(), text);
    QCOMPARE(b.aliasText(), text);
    ButtonDef back;
    QVERIFY(ButtonDef::fromText(b.toText(), back));
    QCOMPARE(back.captionText(), text);

    QComboBox list;
    QLineEdit alias;
    Main_ShowButtonRow(&list, &alias, b);
    QCOMPARE(alias.text(), text);
}

QTEST_MAIN(TestProgrammableButtons)
#include "tst_programmable_buttons.moc"
