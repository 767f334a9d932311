// Reading a Linux modeline, deriving the scaler's values, the scaler modeline line and the copy to
// the clipboard.

#include "error_control.h"
#include "prompter.h"
#include "resolution_editor_model.h"
#include "terminator.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The text ends in a space so that words the tests append, such as interlaced or the sync flags,
// stand apart from the last number, 791. Its nine numbers are the pixel clock in MHz, then four
// horizontal and four vertical counts.
const QString kInitialText =
    QStringLiteral("Modeline \"1024x768\" 48.16  1024 1048 1112 1216   768  768  769  791 ");

// Members are built in declaration order, so the prompter and terminator exist before ErrorControl
// and the model take them by reference. Moving those fields below them would hand over objects not
// yet built.
struct Editor {
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    ErrorControl errors{prompter, terminator};
    ResolutionEditorModel model{prompter, errors};
    Editor() {
        // The window's load selects the negative buttons of both pairs.
        model.selectHPolarity(0);
        model.selectVPolarity(0);
    }
};

} // namespace

class TestModeline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialTextGivesTheScalerValues();
    void interlacedWordDoublesTheFrameValues();
    void namesAndSpaces_data();
    void namesAndSpaces();
    void flagWords_data();
    void flagWords();
    void malformedTextKeepsWhatWasRead_data();
    void malformedTextKeepsWhatWasRead();
    void zeroLineTotalIsReportedAndChangesNothing();
    void interlacedBoxSetsFlagsAndLabel();
    void copyPutsTheLineOnTheClipboard();
};

void TestModeline::initialTextGivesTheScalerValues() {
    Editor e;
    QVERIFY(e.model.cmd_convert_Click(kInitialText));
    const ModelineRecord& m = e.model.modeline;
    QCOMPARE(m.Name, QString("1024x768"));
    QCOMPARE(m.PixelClock, 48.16);
    QCOMPARE(QList<double>({m.HDisp, m.HSyncStart, m.HSyncEnd, m.HTotal}),
             QList<double>({1024, 1048, 1112, 1216}));
    QCOMPARE(QList<double>({m.VDisp, m.VSyncStart, m.VSyncEnd, m.VTotal}),
             QList<double>({768, 768, 769, 791}));
    // Worked: 48.16 MHz × 1000 / 1216 clocks per line ≈ 39.605 kHz, the same quotient the display
    // below shows to three decimals.
    QCOMPARE(e.model.scaler.HFreq, 48.16 * 1000 / 1216);
    const ScalerDisplay& d = e.model.display();
    QCOMPARE(d.txt_hfreq, QString("39.605 Khz"));
    // The sync widths are 1112 − 1048 = 64 and 769 − 768 = 1. The start values equal total minus
    // sync end: 1216 − 1112 = 104 and 791 − 769 = 22.
    QCOMPARE(QStringList({d.txt_clkline, d.txt_linefield, d.txt_hactive, d.txt_vactive, d.txt_hsync,
                          d.txt_vsync, d.txt_hstart, d.txt_vstart}),
             QStringList({"1216", "791", "1024", "768", "64", "1", "104", "22"}));
    QCOMPARE(d.txt_pol, QString("-H-V"));
    QCOMPARE(d.txt_interlaced, QString("OFF"));
    // The line is a 26-character name column followed by twelve 8-character columns, 26 + 12 × 8 =
    // 122. Its HFreq column, 39605, is the 39.605 kHz rate in whole hertz with the fraction
    // dropped.
    QCOMPARE(d.txt_vml, QString("1024x768                  R       1024    768     39605   00      "
                                "1216    791     64      1       104     22      NN      "));
    QCOMPARE(d.txt_vml.size(), 122);
    // A convert that succeeds asks the operator nothing.
    QVERIFY(e.prompter.asked().empty());
}

void TestModeline::interlacedWordDoublesTheFrameValues() {
    Editor e;
    QVERIFY(e.model.cmd_convert_Click(kInitialText + QStringLiteral("interlaced")));
    const ScalerParams& s = e.model.scaler;
    // The word halves the line rate to 48160 / 1216 / 2 ≈ 19.803 kHz and doubles the frame counts
    // (791 → 1582 lines, 768 → 1536 active). The start and sync lines stay as read.
    QCOMPARE(s.HFreq, 48.16 * 1000 / 1216 / 2);
    QCOMPARE(s.LinesPerField, 1582.0);
    QCOMPARE(s.VActive, 1536.0);
    QCOMPARE(s.VStart, 22.0);
    QCOMPARE(s.VSync, 1.0);
    QCOMPARE(e.model.display().txt_hfreq, QString("19.803 Khz"));
    // The flags column follows the quick tab's box, not the modeline's word.
    QCOMPARE(e.model.display().txt_vml.mid(26, 8), QString("R       "));
}

void TestModeline::namesAndSpaces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameColumn");
    // Underscores become spaces, runs of blanks inside and around the name collapse to one or
    // vanish, and the 26-character column cuts a longer name while modeline.Name keeps all 30
    // characters.
    QTest::newRow("underscores become spaces")
        << "Modeline \"1024x768_60\" 48.16 1024 1048 1112 1216 768 768 769 791"
        << "1024x768 60"
        << "1024x768 60               ";
    QTest::newRow("runs of spaces in the name")
        << "Modeline  \"1024   x   768\"   48.16  1024 1048   1112 1216 768 768 769 791"
        << "1024 x 768"
        << "1024 x 768                ";
    QTest::newRow("30 characters cut to 26")
        << "Modeline \"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234\" 48.16 1024 1048 1112 1216 768 768 769 791"
        << "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"
        << "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
}

void TestModeline::namesAndSpaces() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, nameColumn);
    Editor e;
    QVERIFY(e.model.cmd_convert_Click(text));
    QCOMPARE(e.model.modeline.Name, name);
    QCOMPARE(e.model.modeline.VTotal, 791.0);
    QCOMPARE(e.model.display().txt_vml.left(26), nameColumn);
    // Everything after the name column matches the kInitialText line, so the name's treatment
    // never shifts the other columns.
    QCOMPARE(e.model.display().txt_vml.mid(26), QString("R       1024    768     39605   00      "
                                                        "1216    791     64      1       104     "
                                                        "22      NN      "));
}

void TestModeline::flagWords_data() {
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("hButton");
    QTest::addColumn<int>("vButton");
    QTest::addColumn<int>("hWord");
    QTest::addColumn<int>("vWord");
    QTest::addColumn<QString>("misc");
    // -HSync and Interlace match no word the reader knows, while +hsync and +vsync are recognised.
    // Button 1 is positive and 0 negative; the scaler's words are -1 for negative and 0 for
    // positive.
    QTest::newRow("other spellings change nothing")
        << "-HSync Interlace" << 0 << 0 << -1 << -1 << "NN";
    QTest::newRow("+hsync -vsync") << "+hsync -vsync" << 1 << 0 << 0 << -1 << "PN";
    QTest::newRow("+vsync alone") << "+vsync" << 0 << 1 << -1 << 0 << "NP";
}

void TestModeline::flagWords() {
    QFETCH(QString, words);
    QFETCH(int, hButton);
    QFETCH(int, vButton);
    QFETCH(int, hWord);
    QFETCH(int, vWord);
    QFETCH(QString, misc);
    Editor e;
    QVERIFY(e.model.cmd_convert_Click(kInitialText + words));
    QCOMPARE(e.model.polarityButtons().h, hButton);
    QCOMPARE(e.model.polarityButtons().v, vButton);
    QCOMPARE(int(e.model.scaler.HSyncNegative), hWord);
    QCOMPARE(int(e.model.scaler.VSyncNegative), vWord);
    // The detailed tab's words follow the same buttons.
    QCOMPARE(int(e.model.detailed.HSyncNegative), hWord);
    QCOMPARE(int(e.model.detailed.VSyncNegative), vWord);
    // The last column holds the two polarity letters, H first, padded with six blanks.
    QCOMPARE(e.model.display().txt_vml.right(8), misc + QString(6, ' '));
    QCOMPARE(e.model.scaler.LinesPerField, 791.0); // "Interlace" is not the word
}

void TestModeline::malformedTextKeepsWhatWasRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error");
    QTest::addColumn<QList<double>>("expected"); // PixelClock..VTotal after the failure
    QTest::addColumn<QString>("name");
    // Eight numbers for nine fields: PixelClock through VSyncStart take 1 to 7. The eighth has no
    // space after it and is not stored, so VSyncEnd and VTotal keep 769 and 791 from the first
    // convert.
    QTest::newRow("eight numbers, no trailing space")
        << "Modeline \"new\" 1 2 3 4 5 6 7 8" << int(Err::InvalidCall)
        << QList<double>({1, 2, 3, 4, 5, 6, 7, 769, 791}) << "new";
    // Reading stops at x, the fourth number (HSyncEnd), so only PixelClock, HDisp and HSyncStart
    // take the new 1, 2 and 3.
    QTest::newRow("a field that is no number")
        << "Modeline \"new\" 1 2 3 x 5 6 7 8 9" << int(Err::TypeMismatch)
        << QList<double>({1, 2, 3, 1112, 1216, 768, 768, 769, 791}) << "new";
    // Without the closing quote not even the name is taken, and every field keeps the first
    // convert's values.
    QTest::newRow("no closing quote")
        << "Modeline \"new 1 2 3 4 5 6 7 8 9" << int(Err::InvalidCall)
        << QList<double>({48.16, 1024, 1048, 1112, 1216, 768, 768, 769, 791}) << "1024x768";
}

// The failure is reported; the fields read before it keep their new values, the scaler's values
// and the display keep the old ones.
void TestModeline::malformedTextKeepsWhatWasRead() {
    QFETCH(QString, text);
    QFETCH(int, error);
    QFETCH(QList<double>, expected);
    QFETCH(QString, name);
    Editor e;
    // The first convert sets known values, so the failing convert can be seen to leave them in the
    // scaler and in the line.
    QVERIFY(e.model.cmd_convert_Click(kInitialText));
    const ScalerParams scalerBefore = e.model.scaler;
    const QString lineBefore = e.model.display().txt_vml;

    QTemporaryDir dir;
    // Errors are logged to a file in a temporary folder, so the log line can be read back below.
    e.errors.starterrorhandler(dir.filePath("error.log"), 2);
    // This is the answer to the "Application problem" box that the failure raises.
    e.prompter.answer(PromptAnswer::No);
    QVERIFY(!e.model.cmd_convert_Click(text));
    const ModelineRecord& m = e.model.modeline;
    QCOMPARE(m.Name, name);
    QCOMPARE(QList<double>({m.PixelClock, m.HDisp, m.HSyncStart, m.HSyncEnd, m.HTotal, m.VDisp,
                            m.VSyncStart, m.VSyncEnd, m.VTotal}),
             expected);
    QCOMPARE(e.model.scaler, scalerBefore);
    QCOMPARE(e.model.display().txt_vml, lineBefore);
    QCOMPARE(e.prompter.asked().back().title, QString("Application problem"));
    QFile log(dir.filePath("error.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log line names the form, the routine and the Err number taken from the row.
    QVERIFY(log.readAll().contains(
        QStringLiteral(" FILE:ModeForge - frm_resCreateEdit (Code) SUB:cmd_convert_Click Error:%1")
            .arg(error)
            .toLatin1()));
}

void TestModeline::zeroLineTotalIsReportedAndChangesNothing() {
    Editor e;
    QVERIFY(e.model.cmd_convert_Click(kInitialText));
    const ScalerParams scalerBefore = e.model.scaler;
    // Yes is queued for the error box. The terminator check below shows that this answer does not
    // request the end of the program.
    e.prompter.answer(PromptAnswer::Yes);
    QVERIFY(!e.model.cmd_convert_Click(
        QStringLiteral("Modeline \"zero\" 48.16 1024 1048 1112 0 768 768 769 791")));
    QCOMPARE(e.model.scaler, scalerBefore);
    // HFreq stays finite, because the division by HTotal 0 never reaches the stored values.
    QVERIFY(std::isfinite(e.model.scaler.HFreq));
    QCOMPARE(e.prompter.asked().size(), size_t(1));
    QVERIFY(!e.terminator.requested());

    // The derivation on its own raises division by zero and leaves the record alone.
    ModelineRecord m;
    ScalerParams p = scalerBefore;
    try {
        Modeline_ToScalerParams(m, p, 0);
        QFAIL("HTotal 0 must raise");
    } catch (const ScalerError& err) {
        QCOMPARE(err.number, Err::DivisionByZero);
    }
    // p still equals its copy, so the exception leaves the output parameter as it was.
    QCOMPARE(p, scalerBefore);
}

void TestModeline::interlacedBoxSetsFlagsAndLabel() {
    Editor e;
    e.model.setInterlacedBox(1);
    QVERIFY(e.model.cmd_convert_Click(kInitialText));
    QCOMPARE(e.model.display().txt_interlaced, QString("ON"));
    QCOMPARE(e.model.display().txt_vml.mid(26, 8), QString("RI      "));
    e.model.setInterlacedBox(2); // grey is not "checked"
    // fill_scaler_parameters refreshes the display from the stored values without reading the
    // modeline text again.
    e.model.fill_scaler_parameters();
    QCOMPARE(e.model.display().txt_interlaced, QString("OFF"));
    QCOMPARE(e.model.display().txt_vml.mid(26, 8), QString("R       "));
}

void TestModeline::copyPutsTheLineOnTheClipboard() {
    Editor e;
    QVERIFY(e.model.cmd_convert_Click(kInitialText));
    // The clipboard is filled with other text first, so the compare proves that the toolbar button
    // wrote it.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    QVERIFY(e.model.Toolbar1_ButtonClick());
    QCOMPARE(QGuiApplication::clipboard()->text(), e.model.display().txt_vml);
    QVERIFY(e.prompter.asked().empty());
}

QTEST_MAIN(TestModeline)
#include "tst_modeline.moc"
