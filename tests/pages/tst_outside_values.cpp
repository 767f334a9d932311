// A main input that names no input at all, read from the scaler or loaded with a setup, against
// the simulator: the program source list shows no row, the per-input controls keep what they
// show, one line goes to "error.log", no box is shown however often the status poll refreshes,
// nothing is written back, and the program goes on until the operator chooses an input.

#include "main_window_rig.h"

#include "bulk_transfer.h"

#include "zetSlider.h"

#include <QComboBox>
#include <QFile>
#include <QtTest>

class TestOutsideValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainInputNamingNoInput_data();
    void mainInputNamingNoInput();
};

void TestOutsideValues::mainInputNamingNoInput_data() {
    QTest::addColumn<bool>("fromScaler"); // else loaded into the table as a setup file does
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("logged");
    QTest::newRow("scaler says 11") << true << 11 << QStringLiteral("Main input 11 names no input");
    QTest::newRow("setup holds -1")
        << false << -1 << QStringLiteral("Main input -1 names no input");
    QTest::newRow("setup holds 34")
        << false << 34 << QStringLiteral("Main input 34 names no input");
}

void TestOutsideValues::mainInputNamingNoInput() {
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

QTEST_MAIN(TestOutsideValues)
#include "tst_outside_values.moc"
