// Values from the scaler that a field cannot hold, on the link alone: the read of every setting
// brings button functions beyond 16 bits. The field keeps what it held, the rest of the read is
// done, each read writes one line for the data type (naming its first refused channel and value)
// however many of its channels are refused, no box is shown, and no number of reads ends the
// program. The window's fields, the setup files and the resolution editor refuse theirs in
// tests/pages/tst_outside_values_window.cpp.

#include "bulk_transfer.h"
#include "data_types.h"
#include "sim_link.h"

#include <QTest>

class TestOutsideValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonFunctionsBeyondTheirField_data();
    void buttonFunctionsBeyondTheirField();
};

void TestOutsideValues::buttonFunctionsBeyondTheirField_data() {
    QTest::addColumn<QList<int>>("functions"); // what the scaler holds for buttons 0..9
    QTest::addColumn<QList<int>>("refused");   // the buttons that keep their function
    QTest::addColumn<QString>("logged");
    QTest::newRow("one button")
        << QList<int>{20, 65545, 22, 23, 24, 25, 26, 27, 28, 29} << QList<int>{1}
        << "Data type 170, channel 1: the value 65545 is refused: a button function is a 16-bit "
           "number; the button keeps its function";
    QTest::newRow("three buttons, one line")
        << QList<int>{20, 65545, 22, 23, 70000, 25, 26, 27, 28, 100000} << QList<int>{1, 4, 9}
        << "Data type 170, channel 1: the value 65545 is refused: a button function is a 16-bit "
           "number; the button keeps its function";
    QTest::newRow("just beyond 16 bits, last button")
        << QList<int>{20, 21, 22, 23, 24, 25, 26, 27, 32767, 32768} << QList<int>{9}
        << "Data type 170, channel 9: the value 32768 is refused: a button function is a 16-bit "
           "number; the button keeps its function";
}

// Five reads in a row, each bringing the values again.
void TestOutsideValues::buttonFunctionsBeyondTheirField() {
    QFETCH(QList<int>, functions);
    QFETCH(QList<int>, refused);
    QFETCH(QString, logged);
    SimLink r;
    DataTypes_SetupArray(r.ctx);
    AppState& s = r.ctx.state;
    // Any box is answered, so that a report counted toward the end of the program runs on to it.
    r.prompter.setDefaultAnswer(PromptAnswer::Yes);
    for (int b = 0; b <= 9; ++b) {
        s.ButtonDefs[size_t(b)].FunctionIndex = int16_t(b);
        s.ButtonDefs[size_t(b)].Alias.fill(u'a');
        r.sim.setValue(DT_BUTTON_OPTION, b, functions[b]);
    }
    QVERIFY(r.open(Transport::Tcp));

    for (int round = 0; round < 5; ++round) {
        QVERIFY(User_ReadSettings(r.ctx, nullptr));
        QVERIFY2(!r.terminator.requested(), qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(r.log().count(logged), round + 1);
        QCOMPARE(r.log().count(QStringLiteral("is refused")), round + 1);
    }
    QCOMPARE(r.prompter.asked().size(), size_t(0));

    // A refused button keeps its function and its alias; every other one took its new function
    // and gave up its alias.
    for (int b = 0; b <= 9; ++b) {
        const ButtonDef& def = s.ButtonDefs[size_t(b)];
        const bool kept = refused.contains(b);
        QCOMPARE(int(def.FunctionIndex), kept ? b : functions[b]);
        QCOMPARE(def.Alias[0], kept ? u'a' : u'\0');
    }
    QVERIFY(s.ScalerOnline);
}

QTEST_MAIN(TestOutsideValues)
#include "tst_outside_values.moc"
