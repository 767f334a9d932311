// The resolution editor's table and commands driven as an operator drives them: rows loaded into
// the tabs, entries updated, added and deleted, the modeline command, the data files, the scaler
// commands against a simulator over loopback TCP, the guide, and the main window's hand-over.

#include "editor_rig.h"
#include "fails_fast.h"

#include <QTest>

// Each private slot is one test case; QtTest runs initTestCase first, then the remaining slots in
// the order they are declared, each `_data` slot feeding the slot of the same name.
class TestResolutionTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The C locale fixes the decimal separator to a dot, so the expected box texts such as
    // "25.175" and "0.000" hold on any host locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void rowLoadsIntoBothTabs();
    void rowWithoutLineTotalIsReported();
    void updateRewritesTheCurrentEntry();
    void updateWithoutADataRowDoesNothing();
    void entryFromTheEditor_data();
    void entryFromTheEditor();
    void appendBeyondTheLastNumberIsRefused();
    void popupMenuAndDelete();
    void linuxModelineCommand();
    void interlaceAndPolarityMirror();
    void loadCancelledShowsTheArrayAgain();
    void loadOfANumberNoFieldHoldsChangesNothing();
    void scalerProgramThenReadBack();
    void scalerMenuRefusals();
    void quickGuide();
    void mainWindowCommitsAndReconnects_data();
    void mainWindowCommitsAndReconnects();
};

void TestResolutionTable::rowLoadsIntoBothTabs() {
    ResolutionArrayType table = fiveEntries();
    // Appended after entry 5, so it becomes entry 6 and grid row 5; its zero second field is what
    // keeps that row hidden while row 4 (entry 5) shows.
    table.push_back(entry("hidden", 0, 480, 31469, 800, 525, 96, 2, 48, 33, "PP"));
    Editor e(table);
    QVERIFY(e.w->grid()->isRowHidden(5));
    QVERIFY(!e.w->grid()->isRowHidden(4));
    // clickRow takes an entry number; grid rows are 0-based, so entry k sits on row k-1.
    e.clickRow(1);
    QVERIFY(e.w->RowSelected());
    // Index 0 of each polarity pair means negative, index 1 positive: entry 1 loads as negative
    // horizontal and positive vertical on both the quick (hpol/vpol) and detailed (dhpol/dvpol)
    // tabs.
    for (const char* b : {"opt_hpol(0)", "opt_dhpol(0)", "opt_vpol(1)", "opt_dvpol(1)"})
        QVERIFY2(e.c<QAbstractButton>(QString::fromLatin1(b))->isChecked(), b);
    const ResolutionEditorModel& m = e.w->model();
    // The scaler record keeps polarity as a VB-style boolean: -1 for negative, 0 for positive,
    // matching the "-H+V" label below.
    QCOMPARE(m.scaler.HSyncNegative, int16_t(-1));
    QCOMPARE(m.scaler.VSyncNegative, int16_t(0));
    // Sync start is active plus front porch, 640 + 16 = 656; the end adds the 96-clock sync, 656 +
    // 96 = 752.
    QCOMPARE(m.modeline.HSyncStart, 656.0);
    QCOMPARE(m.modeline.HSyncEnd, 752.0);
    // The model keeps the full-precision clock (25.1752 MHz), while the text box rounds it to
    // three decimals.
    QCOMPARE(m.modeline.PixelClock, 25.1752);
    QCOMPARE(e.text(Box::txt_hactivep), QString("640"));
    QCOMPARE(e.text(Box::txt_hfrontp), QString("16"));
    QCOMPARE(e.text(Box::txt_pixel), QString("25.175"));
    QCOMPARE(e.c<QLineEdit>("txt_name")->text(), QString("640x480"));
    QCOMPARE(e.c<QLabel>("txt_pol")->text(), QString("-H+V"));

    // A CCIR interlaced row ticks its flag boxes on both tabs.
    e.clickRow(5);
    QVERIFY(e.c<QCheckBox>("chk_flags_ccir")->isChecked());
    QVERIFY(!e.c<QCheckBox>("chk_flags_rgb")->isChecked());
    QVERIFY(e.c<QCheckBox>("chk_dinterlaced")->isChecked());
    QVERIFY(e.c<QCheckBox>("chk_interlaced")->isChecked());
    // Loading rows never raises a message box.
    QVERIFY(e.prompter.asked().empty());
}

void TestResolutionTable::rowWithoutLineTotalIsReported() {
    ResolutionArrayType table = fiveEntries();
    // Entry 2 loses its line total, so loading it must be refused.
    table[2].HTotal = 0;
    Editor e(table);
    e.clickRow(1);
    // Entry 1 is loaded first so there is a known state to compare against once the refused load
    // returns.
    const ModelineRecord before = e.w->model().modeline;
    const ScalerParams scaler = e.w->model().scaler;
    e.prompter.answer(PromptAnswer::Yes);
    e.clickRow(2);
    QCOMPARE(e.prompter.asked().size(), size_t(1));
    QCOMPARE(e.prompter.asked()[0].title, QString("Application problem"));
    // The refused row leaves the model and the boxes exactly as entry 1 set them.
    QCOMPARE(e.w->model().modeline, before);
    QCOMPARE(e.w->model().scaler, scaler);
    QCOMPARE(e.text(Box::txt_hactivep), QString("640"));
}

void TestResolutionTable::updateRewritesTheCurrentEntry() {
    ResolutionArrayType table = fiveEntries();
    // These three fields are not edited on either tab; the update must carry them over unchanged.
    table[2].INumber = 7;
    table[2].VFreq = 60;
    table[2].Mode = 5;
    Editor e(table);
    e.clickRow(2);
    e.w->tabs()->setCurrentIndex(1);
    e.type(Box::txt_hsyncp, QStringLiteral("120"));
    // Answering No to the confirmation must leave the stored entry identical to the original.
    e.prompter.answer(PromptAnswer::No);
    e.click(QStringLiteral("cmd_update"));
    QCOMPARE(e.askedTexts(), QStringList({"Update resolution table ?"}));
    QCOMPARE(e.at(2), table[2]);

    e.prompter.answer(PromptAnswer::Yes);
    e.click(QStringLiteral("cmd_update"));
    const ResolutionRecord& r = e.at(2);
    QCOMPARE(r.HSync, int16_t(120));
    // HTotal is recomputed from active, front porch, sync and back porch, so the wider sync
    // changes the total rather than being stored alone.
    QCOMPARE(r.HTotal, int16_t(1048)); // the total follows its four parts
    QCOMPARE(r.Sync, QString("PP"));
    QCOMPARE(QList<int>({r.INumber, r.VFreq, r.Mode}), QList<int>({7, 60, 5}));
    QCOMPARE(e.at(1), table[1]);
    QCOMPARE(e.at(3), table[3]);
    QCOMPARE(e.w->currentEntry(), 2);
    // Column 6 of the entry's grid row (row 1 for entry 2) shows the new sync width, so the grid
    // is refreshed after the write.
    QCOMPARE(e.w->grid()->item(1, 6)->text(), QString("120"));
}

void TestResolutionTable::updateWithoutADataRowDoesNothing() {
    // A default Editor has no entries, so no row is loaded.
    Editor e;
    e.w->tabs()->setCurrentIndex(1);
    e.type(Box::txt_pixel, QStringLiteral("65"));
    e.click(QStringLiteral("cmd_update"));
    // With nothing loaded, Update asks nothing and writes nothing, and the derived scan rate box
    // keeps its initial "0.000".
    QVERIFY(e.prompter.asked().empty());
    QCOMPARE(e.entries(), 0);
    QCOMPARE(e.text(Box::txt_hscanrate), QString("0.000"));
}

void TestResolutionTable::entryFromTheEditor_data() {
    QTest::addColumn<double>("hfreqKhz");
    QTest::addColumn<double>("clocks");
    QTest::addColumn<double>("hfreq");
    QTest::addColumn<int>("htotal");
    QTest::addColumn<int>("reports");
    // HFreq is typed in kHz and stored in whole hertz: 48.363 kHz becomes 48363 Hz.
    QTest::newRow("kHz to whole hertz") << 48.363 << 1344.0 << 48363.0 << 1344 << 0;
    // Ties round to even: 48363.5 Hz becomes 48364, and 1343.5 clocks becomes 1344.
    QTest::newRow("half up to even") << 48.3635 << 1343.5 << 48364.0 << 1344 << 0;
    // 31468.5 Hz rounds down to the even 31468, and 1342.5 clocks rounds to 1342.
    QTest::newRow("half down to even") << 31.4685 << 1342.5 << 31468.0 << 1342 << 0;
    // A line total beyond 16 bits is reported; going on, the field keeps its value (0 when new)
    // and the later fields are written.
    QTest::newRow("overflow") << 48.363 << 40000.0 << 48363.0 << 0 << 1;
}

void TestResolutionTable::entryFromTheEditor() {
    QFETCH(double, hfreqKhz);
    QFETCH(double, clocks);
    QFETCH(double, hfreq);
    QFETCH(int, htotal);
    QFETCH(int, reports);
    Editor e;
    // The scaler record is filled directly, standing in for the values the editor tabs would hold.
    ScalerParams& s = e.w->model().scaler;
    s.HFreq = hfreqKhz;
    s.ClocksPerLine = clocks;
    s.LinesPerField = 806;
    s.HActive = 1024;
    s.VActive = 768;
    s.HStart = 160;
    s.VStart = 29;
    s.HSync = 136;
    s.VSync = 6;
    s.HSyncNegative = 0;
    // HSyncNegative 0 and VSyncNegative -1 must come out as "PN": positive horizontal, negative
    // vertical.
    s.VSyncNegative = -1;
    s.Flags = QStringLiteral("CR");
    e.w->model().modeline.Name = QStringLiteral("typed");
    // A default Yes answers every box, including the overflow report, so the add runs to
    // completion.
    e.prompter.setDefaultAnswer(PromptAnswer::Yes);
    e.w->Add_resolution();
    QCOMPARE(int(e.prompter.asked().size()), reports);
    QCOMPARE(e.entries(), 1);
    const ResolutionRecord& r = e.at(1);
    QCOMPARE(r.HFreq, hfreq);
    QCOMPARE(int(r.HTotal), htotal);
    // Each scaler field lands in its record field: LinesPerField goes to VTotal, HStart to HPos,
    // VStart to VPos, and the rest keep their names.
    QCOMPARE(QList<int>({r.VTotal, r.HWidth, r.VHeight, r.HPos, r.VPos, r.HSync, r.VSync}),
             QList<int>({806, 1024, 768, 160, 29, 136, 6}));
    QCOMPARE(r.Sync, QString("PN"));
    QCOMPARE(r.Flags, QString("CR"));
    QCOMPARE(r.Name, QString("typed"));
}

void TestResolutionTable::appendBeyondTheLastNumberIsRefused() {
    // Index 0 is unused, so 32768 elements hold entries 1 to 32767; the next number would be
    // 32768, past the signed 16-bit range.
    Editor e(ResolutionArrayType(32768)); // entries 1 to 32767
    // A valid line total, so the entry number is the only reason left to refuse the append.
    e.w->model().scaler.ClocksPerLine = 800;
    e.prompter.answer(PromptAnswer::Yes);
    e.w->Add_resolution();
    QCOMPARE(e.prompter.asked().size(), size_t(1));
    QCOMPARE(e.prompter.asked()[0].title, QString("Application problem"));
    QCOMPARE(e.entries(), 32767);
}

void TestResolutionTable::popupMenuAndDelete() {
    Editor e(fiveEntries());
    // The window must be shown and exposed before the context menu can report itself as visible.
    e.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(e.w.get()));
    QTableWidget* g = e.w->grid();
    const QPoint at = g->visualItemRect(g->item(1, 0)).center();
    emit g->customContextMenuRequested(at);
    // The context menu is offered only once a row has been loaded.
    QVERIFY(!e.w->editMenu()->isVisible()); // no row loaded yet
    e.clickRow(2);
    emit g->customContextMenuRequested(at);
    QVERIFY(e.w->editMenu()->isVisible());
    // Hiding the menu avoids blocking on its popup; the delete action is then triggered directly.
    e.w->editMenu()->hide();
    e.w->menuItem(QStringLiteral("mnu_edit_delete"))->trigger();
    const ResolutionArrayType before = fiveEntries();
    QCOMPARE(e.entries(), 4);
    // Deleting entry 2 shifts every later entry down one number: old entry 3 becomes entry 2 and
    // old entry 5 becomes entry 4.
    QCOMPARE(e.at(2), before[3]);
    QCOMPARE(e.at(4), before[5]);
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(g->item(1, 0)->text(), QString("1024x768"));
    QCOMPARE(g->item(3, 0)->text(), QString("720x576 CCIR"));
    // The last entry: the array only gets shorter.
    e.clickRow(4);
    e.w->menuItem(QStringLiteral("mnu_edit_delete"))->trigger();
    QCOMPARE(e.entries(), 3);
    QCOMPARE(e.at(3), before[4]);
    // Deleting asks for no confirmation.
    QVERIFY(e.prompter.asked().empty());
}

void TestResolutionTable::linuxModelineCommand() {
    Editor e(fiveEntries());
    QAction* item = e.w->menuItem(QStringLiteral("mnu_modeline"));
    // A blank input and then a cancelled input (nullopt) each open the prompt and change nothing.
    e.prompter.answerInput(QStringLiteral("   "));
    item->trigger();
    e.prompter.answerInput(std::nullopt);
    item->trigger();
    QCOMPARE(e.prompter.asked().size(), size_t(2));
    QCOMPARE(e.prompter.asked()[0].title, QString("Modeline Calculation"));
    // The prompt offers a default modeline text built by the editor; it is checked here exactly as
    // shown.
    QCOMPARE(e.prompter.asked()[0].defaultText,
             QString("Modeline \"1024x768\" 48.16  1024 1048 1112 1216   768  768  769  791"));
    // Neither a blank nor a cancelled input fills the boxes, so the pixel clock stays at "0.000".
    QCOMPARE(e.text(Box::txt_pixel), QString("0.000"));

    e.prompter.clear();
    e.prompter.answerInput(
        QStringLiteral("Modeline \"1024x768\" 48.16  1024 1048 1112 1216   768  768  769  791"));
    e.prompter.answer(PromptAnswer::Yes);
    item->trigger();
    QCOMPARE(e.askedTexts().last(), QString("Add to resolution table ?"));
    QVERIFY(e.c<QCheckBox>("chk_flags_rgb")->isChecked());
    // The line rate is the pixel clock over the line total: 48.16 MHz / 1216 = 39.605 kHz, which
    // is stored as 39605 Hz.
    QCOMPARE(e.c<QLabel>("txt_hfreq")->text(), QString("39.605 Khz"));
    QCOMPARE(e.entries(), 6);
    const ResolutionRecord& r = e.at(6);
    QCOMPARE(r.Name, QString("1024x768"));
    QCOMPARE(r.HFreq, 39605.0);
    QCOMPARE(
        QList<int>({r.HWidth, r.VHeight, r.HTotal, r.VTotal, r.HSync, r.VSync, r.HPos, r.VPos}),
        QList<int>({1024, 768, 1216, 791, 64, 1, 104, 22}));
    // The text has no sync flags, so both polarities come out negative ("NN") and the entry is
    // marked RGB ("R").
    QCOMPARE(r.Sync, QString("NN"));
    QCOMPARE(r.Flags, QString("R"));

    // A text that is no modeline is reported and offers nothing.
    e.prompter.clear();
    e.prompter.answerInput(QStringLiteral("Modeline \"x\" 48.16 1024"));
    e.prompter.answer(PromptAnswer::Yes); // continue after the report
    item->trigger();
    // Only two boxes appear, the input and the report; no "Add" confirmation is offered for a
    // malformed text.
    QCOMPARE(e.prompter.asked().size(), size_t(2));
    QCOMPARE(e.prompter.asked()[1].title, QString("Application problem"));
    QCOMPARE(e.entries(), 6);
}

void TestResolutionTable::interlaceAndPolarityMirror() {
    Editor e;
    auto* quick = e.c<QCheckBox>("chk_interlaced");
    auto* detailed = e.c<QCheckBox>("chk_dinterlaced");
    // The interlace boxes on the two tabs mirror each other in both directions.
    e.click(QStringLiteral("chk_interlaced"));
    QVERIFY(detailed->isChecked());
    e.click(QStringLiteral("chk_dinterlaced"));
    QVERIFY(!quick->isChecked());

    e.click(QStringLiteral("opt_calcmode(0)"));
    QVERIFY(!e.c<QGroupBox>("fra_hpol")->isHidden());
    // Each option button must be at least 20 pixels tall; a screenshot of the quick GTF layout is
    // then saved.
    QVERIFY(e.c<QAbstractButton>("opt_hpol(1)")->height() >= 20);
    saveShot(e.w.get(), QStringLiteral("resolution-editor-quick-gtf.png"));
    e.click(QStringLiteral("opt_hpol(1)"));
    QVERIFY(e.c<QAbstractButton>("opt_dhpol(1)")->isChecked());
    // Choosing positive on either tab checks the matching button on the other and writes 0 into
    // both the detailed and the scaler record.
    QCOMPARE(e.w->model().detailed.HSyncNegative, int16_t(0));
    QCOMPARE(e.w->model().scaler.HSyncNegative, int16_t(0));
    e.click(QStringLiteral("opt_dvpol(1)"));
    QVERIFY(e.c<QAbstractButton>("opt_vpol(1)")->isChecked());
    QCOMPARE(e.w->model().scaler.VSyncNegative, int16_t(0));
    e.click(QStringLiteral("opt_calcmode(1)"));
    // The horizontal polarity group is shown in calculation mode 0 and hidden in mode 1.
    QVERIFY(e.c<QGroupBox>("fra_hpol")->isHidden());
    // "Clear all" puts both pairs back on negative.
    e.click(QStringLiteral("cmd_clear"));
    QVERIFY(e.c<QAbstractButton>("opt_hpol(0)")->isChecked());
    QVERIFY(e.c<QAbstractButton>("opt_vpol(0)")->isChecked());
}

void TestResolutionTable::loadCancelledShowsTheArrayAgain() {
    Editor e(fiveEntries());
    // An empty file name from the open dialog counts as a cancel; the grid is redrawn from the
    // unchanged array.
    e.prompter.answerOpenFile(QString());
    e.w->menuItem(QStringLiteral("mnu_file_load"))->trigger();
    QCOMPARE(e.w->grid()->rowCount(), 5);
    QCOMPARE(e.entries(), 5);

    // Saved and loaded again, the table is the same.
    const QString file = e.rig.dir.filePath(QStringLiteral("table.txt"));
    e.prompter.answerSaveFile(file);
    e.w->menuItem(QStringLiteral("mnu_file_save"))->trigger();
    // Shrinking to two elements leaves only entry 1, so the reload below must restore all five.
    e.ctx.state.ResolutionArray.resize(2);
    e.w->Resolution_table_refresh();
    e.prompter.answerOpenFile(file);
    e.w->menuItem(QStringLiteral("mnu_file_load"))->trigger();
    QCOMPARE(e.entries(), 5);
    QCOMPARE(e.w->grid()->item(4, 0)->text(), QString("720x576 CCIR"));
    // Every queued answer was consumed, so both dialogs really were shown.
    QVERIFY(e.prompter.allAnswered());
}

// A saved table whose HWidth of 800x600 an operator changed to 40000: the load is refused in one
// box naming the line and the column, and the table and the grid stay as they were (no entry of
// width 0 for Program to send).
void TestResolutionTable::loadOfANumberNoFieldHoldsChangesNothing() {
    Editor e(fiveEntries());
    const QString file = e.rig.dir.filePath(QStringLiteral("table.txt"));
    e.prompter.answerSaveFile(file);
    e.w->menuItem(QStringLiteral("mnu_file_save"))->trigger();
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf("800x600");
    QVERIFY(at > 0);
    // The file has fixed-width columns: the HWidth field starts 34 bytes after the name and is 8
    // bytes wide, so the 5-digit value can replace "800" in place.
    QCOMPARE(bytes.mid(at + 34, 8), QByteArray("800     "));
    bytes.replace(at + 34, 8, "40000   ");
    QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
    f.close();
    e.prompter.clear();

    e.prompter.answerOpenFile(file);
    e.w->menuItem(QStringLiteral("mnu_file_load"))->trigger();
    // Only the open dialog and one error box appear; the load does not go on to show further
    // boxes.
    QCOMPARE(e.prompter.asked().size(), size_t(2)); // the open dialog and one box
    QCOMPARE(e.prompter.asked()[1].text,
             QStringLiteral("Resolution Data File Corrupted.\r\nLine 8: the HWidth column holds "
                            "40000, which does not fit its 16-bit field."));
    // The array and the grid both match their state before the load, so a bad field rejects the
    // whole file rather than a single entry.
    QCOMPARE(e.ctx.state.ResolutionArray, fiveEntries());
    QCOMPARE(e.w->grid()->rowCount(), 5);
    QCOMPARE(e.w->grid()->item(1, 0)->text(), QString("800x600"));
    // The failure is reported in the box only; no error.log is written to the rig directory.
    QVERIFY(!QFile::exists(e.rig.dir.filePath(QStringLiteral("error.log"))));
}

void TestResolutionTable::scalerProgramThenReadBack() {
    Editor e(fiveEntries());
    QVERIFY(e.rig.openLink());
    e.prompter.answer(PromptAnswer::Ok); // "Resolutions programmed"
    // While the transfer waits on the link, the window's menus are off and it cannot be closed.
    bool checkedDuring = false;
    // A zero-delay timer fires inside the event loop that runs while the transfer waits on the
    // link; checkedDuring proves the checks ran mid-transfer.
    QTimer::singleShot(0, e.w.get(), [&] {
        checkedDuring = true;
        QVERIFY(e.w->transferRunning());
        QVERIFY(!e.w->menuBar()->isEnabled());
        QVERIFY(!e.w->close());
    });
    e.w->menuItem(QStringLiteral("mnu_scaler_program"))->trigger();
    QVERIFY(checkedDuring);
    QVERIFY(e.w->isVisible());
    QVERIFY(e.w->menuBar()->isEnabled());
    QCOMPARE(e.askedTexts(), QStringList({"Resolutions programmed"}));
    // Five entries give ten block writes on the link.
    QCOMPARE(e.rig.blockWrites().size(), 10);
    QVERIFY(!e.ctx.link.IsOpen()); // the menu leaves the link closed

    // Only index 0 remains, so every entry must come back from the scaler.
    e.ctx.state.ResolutionArray = ResolutionArrayType(1);
    e.w->Resolution_table_refresh();
    e.prompter.answer(PromptAnswer::Ok); // "Resolution information read"
    e.w->menuItem(QStringLiteral("mnu_scaler_read"))->trigger();
    QCOMPARE(e.askedTexts().last(), QString("Resolution information read"));
    QCOMPARE(e.entries(), 5);
    const ResolutionArrayType sent = fiveEntries();
    // Each entry read back equals the one sent, field by field.
    for (int k = 1; k <= 5; ++k) {
        ResolutionRecord expected = sent[size_t(k)];
        QCOMPARE(e.at(k), expected);
    }
    QCOMPARE(e.w->grid()->rowCount(), 5);
    QCOMPARE(e.w->grid()->item(2, 0)->text(), QString("1024x768"));
}

void TestResolutionTable::scalerMenuRefusals() {
    Editor e;
    // With no entries, Program stops at this box before touching the link.
    e.prompter.answer(PromptAnswer::Ok);
    e.w->menuItem(QStringLiteral("mnu_scaler_program"))->trigger();
    QCOMPARE(e.prompter.asked().back().text, QString("No Resolution data to program"));
    QCOMPARE(e.prompter.asked().back().title, QString("Video Mode Generator"));

    // A port nobody listens on.
    LinkSettings& l = e.ctx.state.CurrentLink;
    l.CommsType = 0;
    l.CommsEthAddress = QStringLiteral("127.0.0.1");
    // ClosedPort provides a local port with no listener; a zero port would mean none was obtained,
    // hence the check.
    const q5sim::ClosedPort closedPort;
    const quint16 closed = closedPort.port();
    QVERIFY(closed != 0);
    l.CommsEthPort = QString::number(closed);
    e.ctx.state.ResolutionArray = fiveEntries();
    // The default Ok answers the error box raised by the failed open.
    e.prompter.setDefaultAnswer(PromptAnswer::Ok);
    e.w->menuItem(QStringLiteral("mnu_scaler_read"))->trigger();
    QCOMPARE(e.prompter.asked().back().text, QString("Couldn't open serial port"));
    QCOMPARE(e.prompter.asked().back().title, QString("Serial port error"));
    // The failed read keeps the five assigned entries.
    QCOMPARE(e.entries(), 5);
    // The table is not rebuilt by a read that never started: it still shows no rows.
    QCOMPARE(e.w->grid()->rowCount(), 0);
}

void TestResolutionTable::quickGuide() {
    Editor e;
    e.w->menuItem(QStringLiteral("mnu_about_guide"))->trigger();
    // The guide opens as a child of the editor window.
    auto* tip = e.w->findChild<frm_resCreateEdit_Tip*>();
    QVERIFY(tip);
    QCOMPARE(tip->windowTitle(), QString("Quick Guide"));
    const QString text = frm_resCreateEdit_Tip::guideText();
    QVERIFY(text.startsWith(QStringLiteral("Simple resolution creation\r\n\r\n1. Select Create")));
    // The guide text is checked as written, including the run-together "resolutionto" and a bare
    // "\r" with no "\n" after it.
    QVERIFY(text.contains(QStringLiteral("Vertical resolutionto the correct value")));
    QVERIFY(text.contains(QStringLiteral("for a resolution.\r2. The application")));
    QVERIFY(text.endsWith(QStringLiteral("suitable for the scaler.")));
    // Exactly 17 CRLF pairs; the bare "\r" is not counted among them.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 17);
    // Escape dismisses the guide window.
    QTest::keyClick(tip, Qt::Key_Escape);
}

void TestResolutionTable::mainWindowCommitsAndReconnects_data() {
    QTest::addColumn<bool>("scalerThere");
    QTest::addColumn<QList<int>>("drawn"); // the link states drawn, in order
    // Each row gives the link states expected in drawing order: exactly one state per commit.
    QTest::newRow("link reopens") << true << QList<int>{int(ScalerState::Online)};
    QTest::newRow("link stays shut") << false << QList<int>{int(ScalerState::Offline)};
}

// The Tools item opens the editor and waits for it; when it closes, the table goes into the
// database (entries without a line total left out) and the link is opened again. The link state is
// drawn again (lamp, menus, status poll): on-line, or off-line for a link that does not come back,
// never passed for on-line.
void TestResolutionTable::mainWindowCommitsAndReconnects() {
    QFETCH(bool, scalerThere);
    QFETCH(QList<int>, drawn);
    MainWindowRig f;
    installResolution(*f.win, f.ctx);
    QList<int> drawing;
    // Wraps the rig's drawing hook so every drawn state is recorded while still being drawn.
    f.ctx.drawScaler = [&drawing, draw = f.ctx.drawScaler](ScalerState to, const QString& box) {
        drawing << int(to);
        draw(to, box);
    };
    QVERIFY(f.connectSim());
    f.ctx.state.ResolutionArray = fiveEntries();
    // Declared outside the if so the closed port stays reserved until the test ends.
    const q5sim::ClosedPort closedPort;
    if (!scalerThere) {
        const quint16 closed = closedPort.port();
        QVERIFY(closed != 0);
        f.ctx.state.CurrentLink.CommsEthPort = QString::number(closed); // nobody listens there
    }
    f.prompter.setDefaultAnswer(PromptAnswer::Ok);
    // The poll timer runs before the editor opens; afterwards it must be active only when the
    // scaler answers.
    f.win->tmr_readvariablesettings()->start();
    // The pointer while the handler refills the output-image list: the hourglass.
    auto* list = f.c<QComboBox>(QStringLiteral("cbo_set_opimage(0)"));
    QList<int32_t> pointers;
    // Records the screen pointer at each row inserted while the output-image list is refilled.
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted,
                     [&pointers] { pointers << currentScreenPointer(); });

    // Runs inside the Tools item's wait, once the editor is up: it finds the visible editor,
    // checks the main menus are off, then clears entry 4's line total so the commit must leave
    // that entry out.
    const auto closeEditor = failsFast([&] {
        QWidget* editor = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frm_resCreateEdit") && w->isVisible())
                editor = w;
        QVERIFY(editor);
        // The main window's menus are off while the editor is open.
        QVERIFY(!f.win->menuItem(QStringLiteral("mnu_tools"))->isEnabled());
        f.ctx.state.ResolutionArray[4].HTotal = 0;
        editor->close();
    });
    // Queued with zero delay, so the close runs while the trigger below is still waiting on the
    // editor.
    QTimer::singleShot(0, closeEditor);
    f.win->menuItem(QStringLiteral("mnu_tools_resolution"))->trigger();
    // Once the trigger returns, the editor is closed and no longer registered as a loaded form.
    QVERIFY(!f.ctx.forms.IsFormLoaded(QStringLiteral("frm_resCreateEdit")));

    QSqlQuery q(QSqlDatabase::database(f.dbName));
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM Resolution ORDER BY INumber")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // The database rows follow INumber order and skip entry 4, whose line total is 0.
    QCOMPARE(names, QStringList({"640x480", "800x600", "1024x768", "720x576 CCIR"}));
    QCOMPARE(list->count(), 4);
    QVERIFY(!pointers.isEmpty());
    // The hourglass shows for every row inserted, and the default pointer is back once the refill
    // finishes.
    QCOMPARE(pointers, QList<int32_t>(pointers.size(), ScreenPointer::Hourglass));
    QCOMPARE(currentScreenPointer(), ScreenPointer::Default);
    QVERIFY(!f.ctx.state.LongOperation);

    QCOMPARE(f.ctx.state.ScalerOnline, scalerThere);
    QCOMPARE(f.ctx.link.IsOpen(), scalerThere);
    QStringList boxes;
    for (const PromptRequest& r : f.prompter.asked())
        boxes << r.text;
    // Only a link that fails to come back raises the "Scaler OFF-Line" box.
    QCOMPARE(boxes, scalerThere ? QStringList() : QStringList({"Scaler OFF-Line"}));
    QCOMPARE(f.win->tmr_readvariablesettings()->isActive(), scalerThere);
    // The drawn states equal the expected list exactly: one Online or one Offline, never an Online
    // for a link that stayed shut.
    QCOMPARE(drawing, drawn);
}

QTEST_MAIN(TestResolutionTable)
#include "tst_resolution_table.moc"
