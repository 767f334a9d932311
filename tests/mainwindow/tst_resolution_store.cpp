// The resolution table store: table Resolution <-> ResolutionArray.

#include "db_test_support.h"
#include "resolution_store.h"
#include "test_records.h"

#include <QTest>

// Tests of Main_ResDBtoResArray and Main_ResArraytoResDB against a DbTestContext. Each test
// inserts rows as SQL or fills ctx.state.ResolutionArray, then reads, writes or both. It checks
// the array, the table, the boxes the prompter was asked to show and the errors logged. Slot 0 of
// the array is an empty ResolutionRecord that every read keeps.
class TestResolutionStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsInNumberOrderAndWritesBack();
    void incompleteRowsAreRemoved_data();
    void incompleteRowsAreRemoved();
    void emptyTableKeepsArray();
    void moreRowsThanEntriesReportedOnce();
    void entriesWithoutTotalAreLeftOut();
    void entryZeroOnlyEmptiesTable();
    void unreadableFieldReportedAndZero_data();
    void unreadableFieldReportedAndZero();
    void failedRewriteKeepsTable_data();
    void failedRewriteKeepsTable();
};

namespace {

// One row: INumber, Name, Flags, HWidth, VHeight, HFreq, VFreq, HTotal, VTotal, HSync, VSync, HPos,
// VPos, Sync (SQL literals).
QString insertRow(const QString& values) {
    // The 14 columns are listed in the order of the comment above. `values` is pasted in as it is,
    // so each caller writes its own SQL literals, NULL and quoted text included.
    return "INSERT INTO Resolution (INumber, Name, Flags, HWidth, VHeight, HFreq, VFreq, HTotal, "
           "VTotal, HSync, VSync, HPos, VPos, Sync) VALUES (" +
           values + ")";
}

// An 800 x 600 entry at 60 Hz with the horizontal total `htotal`.
ResolutionRecord svga(const char* name, int htotal) {
    // VFreq is set apart from entry() on the next line, so the record gets the 60 Hz of the
    // comment above.
    ResolutionRecord r = entry(name, 800, 600, 37878.79, htotal, 628, 128, 4, 88, 23, "PP");
    r.VFreq = 60;
    return r;
}

} // namespace

// Rows are inserted out of order (20, 5, 10). The read places them by INumber in slots 1 to 3,
// keeps text exactly as stored, spaces included, and carries the int16 limits -32768 and 32767
// through unchanged.
void TestResolutionStore::readsInNumberOrderAndWritesBack() {
    DbTestContext t(DbTestContext::SchemaOnly);
    QVERIFY(t.exec(insertRow("20, 'C', 'R', 1024, 768, 48363.1, 60, 1344, 806, 136, 6, 160, 29, "
                             "'NN'")));
    QVERIFY(t.exec(insertRow("5, '  PAL 625  ', ' CI ', 720, 576, 15625.5, 50, 864, 625, 64, 3, "
                             "68, 22, 'NN '")));
    QVERIFY(t.exec(insertRow("10, 'B', 'RY', -1, 32767, 45000, 59, 1650, 750, 40, 5, -220, "
                             "-32768, 'PN'")));
    // Size 4 is entry 0 plus the three rows.
    Main_ResDBtoResArray(t.db, t.ctx);
    auto& a = t.ctx.state.ResolutionArray;
    QCOMPARE(a.size(), size_t(4));
    QCOMPARE(a[0], ResolutionRecord{});
    QCOMPARE(a[1].INumber, 5);
    QCOMPARE(a[1].Name, QString("  PAL 625  ")); // read as stored
    QCOMPARE(a[1].Flags, QString(" CI "));
    QCOMPARE(a[1].HFreq, 15625.5);
    QCOMPARE(a[1].VFreq, int16_t(50));
    QCOMPARE(a[2].INumber, 10);
    QCOMPARE(a[2].HWidth, int16_t(-1));
    QCOMPARE(a[2].VHeight, int16_t(32767));
    QCOMPARE(a[2].HPos, int16_t(-220));
    QCOMPARE(a[2].VPos, int16_t(-32768));
    QCOMPARE(a[2].Sync, QString("PN"));
    QCOMPARE(a[3].INumber, 20);
    // Mode has no column in the INSERT, so the record keeps its default 0.
    QCOMPARE(a[3].Mode, int16_t(0));

    QVERIFY(Main_ResArraytoResDB(t.db, true, t.ctx));
    // The rewrite numbers rows by array slot, so 5, 10 and 20 become 1, 2 and 3. It trims Name,
    // Flags and Sync, for example "  PAL 625  " to "PAL 625" and "NN " to "NN". HFreq 45000 is
    // concatenated as "45000.0" because it is stored as a real.
    QCOMPARE(t.column("SELECT INumber || '|' || Name || '|' || Flags || '|' || HWidth || '|' || "
                      "VHeight || '|' || HFreq || '|' || VFreq || '|' || HTotal || '|' || VTotal "
                      "|| '|' || HSync || '|' || VSync || '|' || HPos || '|' || VPos || '|' || "
                      "Sync FROM Resolution ORDER BY INumber"),
             (QStringList{"1|PAL 625|CI|720|576|15625.5|50|864|625|64|3|68|22|NN",
                          "2|B|RY|-1|32767|45000.0|59|1650|750|40|5|-220|-32768|PN",
                          "3|C|R|1024|768|48363.1|60|1344|806|136|6|160|29|NN"}));

    // This snapshot lets the second read be compared with the first. After the rewrite only the
    // numbers and the trimmed text differ; numeric fields such as HFreq and VPos read back the
    // same.
    const ResolutionArrayType before = a;
    Main_ResDBtoResArray(t.db, t.ctx);
    QCOMPARE(a.size(), size_t(4));
    QCOMPARE(a[1].Name, QString("PAL 625"));
    QCOMPARE(a[1].INumber, 1);
    QCOMPARE(a[2].HFreq, before[2].HFreq);
    QCOMPARE(a[3].VPos, before[3].VPos);
    // Neither read nor the write raised a box.
    QVERIFY(t.prompter.asked().empty());
}

// Each row gives the rows to insert, the number of warning boxes to answer, and the names expected
// to remain in both table and array. A NULL in HSync, Name, HFreq or Sync makes a row incomplete,
// unlike the NULL VFreq and NULL INumber cases below, which are reported and read as 0.
void TestResolutionStore::incompleteRowsAreRemoved_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QStringList>("namesLeft");
    const QString ok = "'R', 800, 600, 37878.79, 60, 1056, 628, 128, 4, 88, 23, 'PP'";
    QTest::newRow("second row without HSync")
        << QStringList{"1, 'A', " + ok,
                       "2, 'B', 'R', 800, 600, 37878.79, 60, 1056, 628, NULL, 4, "
                       "88, 23, 'PP'",
                       "3, 'C', " + ok}
        << 1 << QStringList{"A", "C"};
    // All three rows go, so there are three boxes, the table ends empty and the array holds only
    // entry 0.
    QTest::newRow("every row incomplete")
        << QStringList{"1, NULL, " + ok,
                       "2, 'B', 'R', 800, 600, NULL, 60, 1056, 628, 128, 4, 88, 23, 'PP'",
                       "3, 'C', 'R', 800, 600, 37878.79, 60, 1056, 628, 128, 4, 88, 23, NULL"}
        << 3 << QStringList{};
}

void TestResolutionStore::incompleteRowsAreRemoved() {
    QFETCH(QStringList, rows);
    QFETCH(int, boxes);
    QFETCH(QStringList, namesLeft);
    DbTestContext t(DbTestContext::SchemaOnly);
    for (const QString& r : rows)
        QVERIFY(t.exec(insertRow(r)));
    // One Ok is queued per expected box. The incomplete rows are deleted from the table as well as
    // left out of the array, and none of this is logged as an error.
    for (int i = 0; i < boxes; ++i)
        t.prompter.answer(PromptAnswer::Ok);
    Main_ResDBtoResArray(t.db, t.ctx);
    QCOMPARE(int(t.prompter.asked().size()), boxes);
    for (const PromptRequest& box : t.prompter.asked()) {
        QCOMPARE(box.title, QString("Resolution Database"));
        QCOMPARE(box.text, QString("Incomplete entry found in resolution data - Removed"));
        QCOMPARE(box.icon, PromptIcon::Warning);
        QCOMPARE(box.buttons, PromptButtons::Ok);
    }
    QCOMPARE(t.column("SELECT Name FROM Resolution ORDER BY INumber"), namesLeft);
    const auto& a = t.ctx.state.ResolutionArray;
    // The +1 is slot 0, so the surviving names start at index 1.
    QCOMPARE(int(a.size()), namesLeft.size() + 1);
    for (int k = 0; k < namesLeft.size(); ++k)
        QCOMPARE(a[size_t(k + 1)].Name, namesLeft[k]);
    QVERIFY(t.loggedErrors().isEmpty());
}

// More complete rows than 16-bit entry numbers allow: the first 32766 are read, the rest stay in
// the table, and one report says so (a report per row would end the program at every start).
void TestResolutionStore::moreRowsThanEntriesReportedOnce() {
    // The recursive CTE inserts 32768 complete rows. The read stops at array size 32767, which is
    // entry 0 plus 32766 rows ending at "R32766". R32767 and R32768 stay in the table, whose count
    // is still 32768.
    DbTestContext t(DbTestContext::SchemaOnly);
    QVERIFY(
        t.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32768) "
               "INSERT INTO Resolution (INumber, Name, Flags, HWidth, VHeight, HFreq, VFreq, "
               "HTotal, VTotal, HSync, VSync, HPos, VPos, Sync) SELECT i, 'R' || i, 'R', 640, "
               "480, 31469, 60, 800, 525, 96, 2, 48, 33, 'NN' FROM n"));
    // The single Yes answers the one "Application problem" box, and no end of the program is
    // requested.
    t.prompter.answer(PromptAnswer::Yes); // "An Error Occured in the application ..."
    Main_ResDBtoResArray(t.db, t.ctx);
    const auto& a = t.ctx.state.ResolutionArray;
    QCOMPARE(a.size(), size_t(32767));
    QCOMPARE(a[32766].Name, QString("R32766"));
    QCOMPARE(t.prompter.asked().size(), size_t(1));
    QCOMPARE(t.prompter.asked()[0].title, QString("Application problem"));
    QVERIFY(!t.terminator.requested());
    QCOMPARE(t.column("SELECT count(*) FROM Resolution"), QStringList{"32768"});
}

void TestResolutionStore::emptyTableKeepsArray() {
    DbTestContext t(DbTestContext::SchemaOnly);
    // With an empty table the read leaves an already filled array as it was.
    t.ctx.state.ResolutionArray = {ResolutionRecord{}, svga("kept", 1056)};
    Main_ResDBtoResArray(t.db, t.ctx);
    QCOMPARE(t.ctx.state.ResolutionArray.size(), size_t(2));
    QCOMPARE(t.ctx.state.ResolutionArray[1].Name, QString("kept"));

    // A cleared array is given back its entry 0 by the read.
    t.ctx.state.ResolutionArray.clear();
    Main_ResDBtoResArray(t.db, t.ctx);
    QCOMPARE(t.ctx.state.ResolutionArray.size(), size_t(1)); // entry 0 always exists
    QVERIFY(t.prompter.asked().empty());
}

void TestResolutionStore::entriesWithoutTotalAreLeftOut() {
    DbTestContext t(DbTestContext::SchemaOnly);
    // svga("two", 0) has HTotal 0, which the writer leaves out. The others are written under their
    // slot numbers 1 and 3. On reading back, "three" lands in slot 2 but keeps its stored INumber
    // 3.
    t.ctx.state.ResolutionArray = {ResolutionRecord{}, svga("one", 1056), svga("two", 0),
                                   svga("three", 1056)};
    QVERIFY(Main_ResArraytoResDB(t.db, false, t.ctx));
    QCOMPARE(t.column("SELECT INumber || ' ' || Name FROM Resolution ORDER BY INumber"),
             (QStringList{"1 one", "3 three"}));
    Main_ResDBtoResArray(t.db, t.ctx);
    const auto& a = t.ctx.state.ResolutionArray;
    QCOMPARE(a.size(), size_t(3));
    QCOMPARE(a[2].Name, QString("three"));
    QCOMPARE(a[2].INumber, 3);
}

void TestResolutionStore::entryZeroOnlyEmptiesTable() {
    // The default context starts with rows in Resolution. An array holding only entry 0 writes
    // nothing and leaves the table empty.
    DbTestContext t;
    QVERIFY(t.column("SELECT count(*) FROM Resolution") != QStringList{"0"});
    t.ctx.state.ResolutionArray = ResolutionArrayType(1);
    QVERIFY(Main_ResArraytoResDB(t.db, true, t.ctx));
    QCOMPARE(t.column("SELECT count(*) FROM Resolution"), QStringList{"0"});
    QVERIFY(t.prompter.asked().empty());
}

void TestResolutionStore::unreadableFieldReportedAndZero_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("error");
    // The cases and the error code each one logs: a NULL gives InvalidUseOfNull, 40000 past the
    // int16 range gives Overflow, and text in a numeric column gives TypeMismatch.
    QTest::newRow("Null VFreq") << "1, 'A', 'R', 800, 600, 37878.79, NULL, 1056, 628, 128, 4, 88, "
                                   "23, 'PP'"
                                << int(Err::InvalidUseOfNull);
    QTest::newRow("Null INumber") << "NULL, 'A', 'R', 800, 600, 37878.79, 60, 1056, 628, 128, 4, "
                                     "88, 23, 'PP'"
                                  << int(Err::InvalidUseOfNull);
    QTest::newRow("HWidth too large") << "1, 'A', 'R', 40000, 600, 37878.79, 60, 1056, 628, 128, "
                                         "4, 88, 23, 'PP'"
                                      << int(Err::Overflow);
    QTest::newRow("text in HTotal") << "1, 'A', 'R', 800, 600, 37878.79, 60, 'wide', 628, 128, 4, "
                                       "88, 23, 'PP'"
                                    << int(Err::TypeMismatch);
}

// A field that cannot be read is reported, keeps 0, and its entry stays; the next row is read.
void TestResolutionStore::unreadableFieldReportedAndZero() {
    QFETCH(QString, row);
    QFETCH(int, error);
    DbTestContext t(DbTestContext::SchemaOnly);
    QVERIFY(t.exec(insertRow(row)));
    QVERIFY(t.exec(insertRow("2, 'B', 'R', 800, 600, 37878.79, 60, 1056, 628, 128, 4, 88, 23, "
                             "'PP'")));
    // The Yes answers the error report. The read goes on with the remaining fields and the next
    // row, so there are 3 slots (entry 0 plus two rows) and the table keeps both rows.
    t.prompter.answer(PromptAnswer::Yes);
    Main_ResDBtoResArray(t.db, t.ctx);
    QCOMPARE(t.loggedErrors(), QList<int>{error});
    const auto& a = t.ctx.state.ResolutionArray;
    QCOMPARE(a.size(), size_t(3));
    QCOMPARE(a[1].Name, QString("A"));
    QCOMPARE(a[1].VTotal, int16_t(628)); // the fields after the failing one are read
    QCOMPARE(a[2].Name, QString("B"));
    QCOMPARE(t.column("SELECT count(*) FROM Resolution"), QStringList{"2"});
    QVERIFY(t.prompter.unexpected().isEmpty());
}

// There are two ways to make the rewrite fail. One is a trigger that aborts the insert of "bad"
// after "good 1" and "good 2" are already in. The other is a read-only connection to the same
// file.
void TestResolutionStore::failedRewriteKeepsTable_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("an add refused half-way") << false;
    QTest::newRow("read-only database") << true;
}

// The rewrite is all or nothing: a failure rolls back to the table as it was, is reported, and
// gives false.
void TestResolutionStore::failedRewriteKeepsTable() {
    QFETCH(bool, readOnly);
    DbTestContext t;
    const QStringList before = t.column("SELECT INumber || ' ' || Name FROM Resolution ORDER BY "
                                        "INumber");
    QVERIFY(before.size() >= 3);
    if (readOnly) {
        // The context's connection is closed and the same file at t.path is reopened read-only
        // under a new connection name. t.db is replaced so the store writes through it.
        ParameterDb::close(t.db);
        t.db = QSqlDatabase::addDatabase("QSQLITE", DbTestContext::uniqueName());
        t.db.setDatabaseName(t.path);
        t.db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QVERIFY(t.db.open());
    } else {
        QVERIFY(t.exec("CREATE TRIGGER refuse BEFORE INSERT ON Resolution WHEN NEW.Name = 'bad' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    t.ctx.state.ResolutionArray = {ResolutionRecord{}, svga("good 1", 1056), svga("good 2", 1056),
                                   svga("bad", 1056), svga("good 3", 1056)};
    const ResolutionArrayType array = t.ctx.state.ResolutionArray;
    // Yes answers the DatabaseFailure report, yet the table must still be rolled back.
    t.prompter.answer(PromptAnswer::Yes); // even "continue" must not leave a half table
    QVERIFY(!Main_ResArraytoResDB(t.db, true, t.ctx));
    QCOMPARE(t.loggedErrors(), QList<int>{Err::DatabaseFailure});
    // The table matches its first listing, and the array passed in is left unchanged.
    QCOMPARE(t.column("SELECT INumber || ' ' || Name FROM Resolution ORDER BY INumber"), before);
    QCOMPARE(t.ctx.state.ResolutionArray, array);
    QVERIFY(t.prompter.unexpected().isEmpty());

    // The connection is usable afterwards: no transaction is left open.
    if (!readOnly) {
        // With the trigger dropped, the same array writes its four entries. This shows the failed
        // attempt left no transaction open on the connection.
        QVERIFY(t.exec("DROP TRIGGER refuse"));
        QVERIFY(Main_ResArraytoResDB(t.db, true, t.ctx));
        QCOMPARE(t.column("SELECT count(*) FROM Resolution"), QStringList{"4"});
    }
}

// QTEST_MAIN supplies main(). The .moc include carries the meta-object code for the Q_OBJECT class
// declared in this .cpp.
QTEST_MAIN(TestResolutionStore)
#include "tst_resolution_store.moc"
