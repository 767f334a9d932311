// The parameter database: its built-in rows, the program folder set-up, list filling and lookups.

#include "db_test_support.h"
#include "list_loader.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTest>

// Most tests build their own DbTestContext, whose database is filled with the built-in rows unless
// SchemaOnly is asked for; the program folder tests work in a QTemporaryDir instead.
class TestParameterDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each _data slot adds named rows, and Qt runs the slot of the same name once per row, reading
    // the columns back with QFETCH.
    void sourceLists_data();
    void sourceLists();
    void sourceTypes_data();
    void sourceTypes();
    void functionListsKeepScalerNumbering();
    void functionsAreUsableByButtons();
    void dataTypeNames_data();
    void dataTypeNames();
    void optionTextsFollowLists_data();
    void optionTextsFollowLists();
    void fixedOptionTexts_data();
    void fixedOptionTexts();
    void optionTextsByScalerType_data();
    void optionTextsByScalerType();
    void resolutionRowsComplete();

    void loadListItemTexts();
    void loadListFailureReportedOnce();
    void refillSelectsNothingAndIsSilent();
    void lookupsBindTheirValues();

    void programFolderFilledOnce();
    void openRefusesMissingOrDamagedFile();
    void failedCreationLeavesNoFile();
};

// Collects the texts the combo shows, in list order, so a whole list can be compared with one
// QCOMPARE.
static QStringList items(const QComboBox& c) {
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

// Reads back the channel the loader stored on each item; an item with no channel shows as -1
// instead of being dropped, so the list keeps its positions and a missing channel still fails the
// comparison.
static QList<int> channels(const QComboBox& c) {
    QList<int> out;
    for (int i = 0; i < c.count(); ++i)
        out << channelOfItem(&c, i).value_or(-1);
    return out;
}

// Without the SDI model the SDI row is left out, so position 9 holds channel 10 (LOGO); preview
// keeps only the first nine sources and lock the first ten.
void TestParameterDb::sourceLists_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("showSDI");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("chans");
    const QStringList all = {"RGB1", "RGB2", "RGB3", "CV1", "CV2", "CV3",
                             "SV1",  "SV2",  "SV3",  "SDI", "LOGO"};
    QStringList noSdi = all;
    noSdi.removeAll("SDI");
    QTest::newRow("program, SDI model")
        << int(SourceList::Program) << true << all << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("program, other model")
        << int(SourceList::Program) << false << noSdi << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
    QTest::newRow("preview never SDI or LOGO") << int(SourceList::Preview) << true << all.mid(0, 9)
                                               << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("lock, SDI model") << int(SourceList::Lock) << true << all.mid(0, 10)
                                     << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

// Each source list keeps the channel of its row: with a row left out, positions and channels part.
void TestParameterDb::sourceLists() {
    QFETCH(int, which);
    QFETCH(bool, showSDI);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, chans);
    DbTestContext t;
    QComboBox combo;
    // The list kind travels through the data table as an int and is turned back into SourceList
    // here.
    Main_LoadSourceListDB(&combo, t.db, SourceList(which), showSDI, t.ctx.errors);
    QCOMPARE(items(combo), texts);
    QCOMPARE(channels(combo), chans);
    // The loader fills the list but selects nothing.
    QCOMPARE(combo.currentIndex(), -1);
    // indexOfChannel must undo channelOfItem: in the "other model" row, channel 10 is found at
    // index 9, not 10.
    for (int i = 0; i < chans.size(); ++i)
        QCOMPARE(indexOfChannel(&combo, chans[i]), i);
    // A successful fill raises no message box.
    QVERIFY(t.prompter.asked().empty());
}

void TestParameterDb::sourceTypes_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("type");
    QTest::newRow("RGB1") << "RGB1" << 0 << 0;
    QTest::newRow("RGB3") << "RGB3" << 2 << 0;
    QTest::newRow("CV1") << "CV1" << 3 << 1;
    QTest::newRow("SV3") << "SV3" << 8 << 1;
    QTest::newRow("SDI") << "SDI" << 9 << 2;
    QTest::newRow("LOGO") << "LOGO" << 10 << 3;
}

void TestParameterDb::sourceTypes() {
    QFETCH(QString, source);
    QFETCH(int, channel);
    QFETCH(int, type);
    DbTestContext t;
    // The last argument is the SDI-model flag, set here so that the SDI row can be found as well.
    const auto row = sourceByName(t.db, SourceList::Program, source, true);
    QVERIFY(row.has_value());
    QCOMPARE(row->Channel, channel);
    QCOMPARE(row->Type, type);
    // The lookup by channel must lead back to the same name, so name and channel round-trip in
    // both directions.
    QCOMPARE(sourceByChannel(t.db, SourceList::Program, channel, true), std::optional(source));
}

// The function number written for a button is its list position: the list of the model without
// SDI must be the first part of the SDI model's list.
void TestParameterDb::functionListsKeepScalerNumbering() {
    DbTestContext t;
    QComboBox sdi, other;
    // The same function query, once for the SDI model and once for the other model.
    Main_LoadListDB(&sdi, t.db, ListSql::functionList(true), t.ctx.errors);
    Main_LoadListDB(&other, t.db, ListSql::functionList(false), t.ctx.errors);
    QCOMPARE(other.count(), 24);
    QCOMPARE(sdi.count(), 25);
    // Equal first 24 entries mean a stored position names the same function on both models; only
    // the SDI model has a 25th entry.
    QCOMPARE(items(sdi).mid(0, 24), items(other));
    QCOMPARE(sdi.itemText(24), QString("Select SDI"));
    // The table holds exactly as many rows as the SDI model's list shows, so no function row is
    // left out of it.
    QCOMPARE(t.column("SELECT count(*) FROM CustomFunctions"), QStringList{"25"});
}

// Every function can be set up on a button without an error: its data type exists, its mode is
// known, a select function names an input, and limits are in order.
void TestParameterDb::functionsAreUsableByButtons() {
    DbTestContext t;
    QSqlQuery q(t.db);
    // The columns are read back by position below: 0 name, 1 data type, 2 mode, 3 linked source, 4
    // and 5 limits, 6 and 7 repeat, 8 and 9 alternate texts.
    QVERIFY(q.exec("SELECT Name, MessageType, Mode, ProgramLink, min, max, Repeatable, "
                   "RepeatInterval, AlternateName, AlternateDefault FROM CustomFunctions"));
    int n = 0;
    while (q.next()) {
        ++n;
        const QString name = q.value(0).toString();
        const int dt = q.value(1).toInt();
        const int mode = q.value(2).toInt();
        // The same range of data types that dataTypeNames finds in the DataTypes table.
        QVERIFY2(dt >= 128 && dt <= 256, qPrintable(name));
        QVERIFY2(mode >= 0 && mode <= 5, qPrintable(name));
        // Mode 0 is the select kind: it must write data type 130 and name a source that the SDI
        // model's program list holds.
        if (mode == 0) {
            QCOMPARE(dt, 130);
            QVERIFY2(sourceByName(t.db, SourceList::Program, q.value(3).toString(), true),
                     qPrintable(name));
        }
        // For modes 1 and 2 the minimum must be strictly below the maximum, so equal limits fail
        // too.
        if (mode == 1 || mode == 2)
            QVERIFY2(q.value(4).toInt() < q.value(5).toInt(), qPrintable(name));
        // A repeatable function needs a positive interval.
        if (q.value(6).toInt() != 0)
            QVERIFY2(q.value(7).toInt() > 0, qPrintable(name));
        // Both alternate texts are checked after trimming: the name must not be blank and the
        // default holds at most four characters.
        QVERIFY2(!q.value(8).toString().trimmed().isEmpty(), qPrintable(name));
        QVERIFY2(q.value(9).toString().trimmed().size() <= 4, qPrintable(name));
    }
    // Guards against an empty table, which would pass every check in the loop without running it.
    QVERIFY(n > 0);
}

void TestParameterDb::dataTypeNames_data() {
    QTest::addColumn<int>("dt");
    QTest::addColumn<QString>("name");
    QTest::newRow("128") << 128 << "Sharpness";
    QTest::newRow("130") << 130 << "Main Input";
    QTest::newRow("167") << 167 << "Debug";
    QTest::newRow("170") << 170 << "Button Option";
    QTest::newRow("196") << 196 << "Brightness";
    QTest::newRow("230") << 230 << "Ip address 2";
    QTest::newRow("243") << 243 << "Reserved";
    QTest::newRow("248") << 248 << "Reserved";
}

// Every data type 128..256 has a name row (the settings listing needs one for each).
void TestParameterDb::dataTypeNames() {
    QFETCH(int, dt);
    QFETCH(QString, name);
    DbTestContext t;
    // If the dt values are distinct, 129 rows between 128 and 256 leave no data type without a
    // name, since 256 - 128 + 1 = 129.
    QCOMPARE(t.column("SELECT count(*) FROM DataTypes"), QStringList{"129"});
    QCOMPARE(t.column("SELECT min(dt) FROM DataTypes"), QStringList{"128"});
    QCOMPARE(t.column("SELECT max(dt) FROM DataTypes"), QStringList{"256"});
    QCOMPARE(
        t.column(
            QString("Select DataTypes.typename From DataTypes  Where DataTypes.dt = %1").arg(dt)),
        QStringList{name});
}

// firstValue is the option value of list position 0, so position p must carry the text of value p
// + firstValue.
void TestParameterDb::optionTextsFollowLists_data() {
    QTest::addColumn<int>("dt");
    QTest::addColumn<QString>("listSql");
    QTest::addColumn<int>("firstValue");
    QTest::addColumn<QStringList>("texts"); // what the list shows, in order
    const QStringList functions = {
        "Select RGB1",     "Select RGB2",       "Select RGB3",     "Select CV1",
        "Select CV2",      "Select CV3",        "Select SV1",      "Select SV2",
        "Select SV3",      "Select LOGO",       "Zoom In",         "Zoom Out",
        "Shrink Less",     "Shrink More",       "Freeze",          "Recall Preset 1",
        "Recall Preset 2", "Recall Preset 3",   "Recall Preset 4", "Recall Preset 5",
        "Next Testcard",   "Previous Testcard", "Preview Follow",  "Film Mode",
        "Select SDI"};
    const QStringList aspects = {"Full", "4:3", "16:9", "14:9", "1.85:1", "2.35:1"};
    const QStringList sdi = {"Auto", "625/50", "525/60", "720p50", "720p60", "1080i50", "1080i60"};
    QStringList logos = {"Logo"};
    for (int i = 1; i <= 14; ++i)
        logos << QStringLiteral("Testcard %1").arg(i);
    QTest::newRow("video standard")
        << 138 << ListSql::VideoStandards << 0
        << QStringList{"Auto", "PAL", "NTSC", "SECAM", "PAL-M", "PAL-N", "NTSC 4.43"};
    QTest::newRow("genlock method")
        << 147 << ListSql::LockMethods << 0
        << QStringList{"Free Run", "Frame Lock", "Genlock", "Genlock and Key"};
    QTest::newRow("button function") << 170 << ListSql::functionList(true) << 0 << functions;
    QTest::newRow("interlace") << 184 << ListSql::InterlaceModes << 0
                               << QStringList{"Auto", "Motion Adaptive", "Weave", "Bob",
                                              "Film Mode"};
    QTest::newRow("RGB type") << 193 << ListSql::RGBTypes << 0
                              << QStringList{"RGBHV", "RGBS", "RGsB", "YPbPr"};
    QTest::newRow("audio") << 208 << ListSql::AudioSources << 0
                           << QStringList{"Audio 1", "Audio 2",      "Audio 3",
                                          "Audio 4", "SDI Embedded", "Mute"};
    // In the testcard list the option values are one-based: position 0 ("Logo") is option value 1
    // and "Testcard 14" is value 15.
    QTest::newRow("testcard, one-based") << 220 << ListSql::LogoSources << 1 << logos;
    QTest::newRow("out aspect") << 224 << ListSql::AspectTypes << 0 << aspects;
    QTest::newRow("in aspect") << 225 << ListSql::AspectTypes << 0 << aspects;
    QTest::newRow("output type") << 226 << ListSql::outputTypeRefill(true, false) << 0
                                 << QStringList{"RGBHV", "RGBS",    "RGsB",
                                                "YPbPr", "CV / YC", "CV / YC + RGBS"};
    QTest::newRow("SDI standard") << 240 << ListSql::SDIStandards << 0 << sdi;
    QTest::newRow("SDI2 standard") << 251 << ListSql::SDIStandards << 0 << sdi;
    QTest::newRow("main input") << 130 << ListSql::sourceList(SourceList::Program, true) << 0
                                << QStringList{"RGB1", "RGB2", "RGB3", "CV1", "CV2", "CV3",
                                               "SV1",  "SV2",  "SV3",  "SDI", "LOGO"};
}

// The settings listing names a value by the option text of that value; it must be the text the
// list shows at the value's position.
void TestParameterDb::optionTextsFollowLists() {
    QFETCH(int, dt);
    QFETCH(QString, listSql);
    QFETCH(int, firstValue);
    QFETCH(QStringList, texts);
    DbTestContext t;
    QComboBox list;
    Main_LoadListDB(&list, t.db, listSql, t.ctx.errors, ListItemData::SecondColumn);
    QCOMPARE(items(list), texts);
    QSqlQuery q(t.db);
    // The query is prepared once and its two values are bound for each position, in placeholder
    // order: data type first, then option value.
    QVERIFY(q.prepare("Select dtoptions.text From DataTypes,dtoptions Where DataTypes.dt = ? "
                      "And dtoptions.value = ? And DataTypes.Option=dtoptions.option"));
    // Each position needs exactly one text for its value, and that text must equal the list's own
    // text.
    for (int pos = 0; pos < texts.size(); ++pos) {
        q.addBindValue(dt);
        q.addBindValue(pos + firstValue);
        QVERIFY(q.exec());
        QVERIFY2(q.next(), qPrintable(QString("no text for value %1").arg(pos + firstValue)));
        QCOMPARE(q.value(0).toString(), texts[pos]);
        // A second row would mean two texts for the same value, so the listing's result would
        // depend on row order.
        QVERIFY(!q.next());
    }
}

// Data types whose texts are checked with no list query beside them.
void TestParameterDb::fixedOptionTexts_data() {
    QTest::addColumn<int>("dt");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("flicker") << 146 << QStringList{"Off", "Low", "Med", "High"};
    QTest::newRow("flip") << 149 << QStringList{"Off", "H", "V", "HV"};
    QTest::newRow("cross colour") << 154 << QStringList{"Off", "Low", "Med", "High"};
    QTest::newRow("smoothing") << 161 << QStringList{"Off", "Med", "High", "Auto"};
    QTest::newRow("deglitch") << 163 << QStringList{"Off", "On"};
    QTest::newRow("autoset sense") << 255 << QStringList{"Low", "Med", "High", "V.High"};
}

void TestParameterDb::fixedOptionTexts() {
    QFETCH(int, dt);
    QFETCH(QStringList, texts);
    DbTestContext t;
    // Sorting by value checks the order of the texts only; whether the values start at 0 or have
    // gaps is not checked here.
    QCOMPARE(t.column(QString("SELECT dtoptions.text FROM DataTypes, dtoptions WHERE "
                              "DataTypes.dt = %1 AND DataTypes.Option = dtoptions.option "
                              "ORDER BY dtoptions.value")
                          .arg(dt)),
             texts);
}

// Cases of the join by scaler type: value 9 of data type 130 has a text for type 2 but none for
// type 1, type 4 finds nothing even for the common text "Med", and value -3 has no text at all.
void TestParameterDb::optionTextsByScalerType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("dt");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("SDI input on an SDI type") << 2 << 130 << 9 << QStringList{"SDI"};
    QTest::newRow("SDI input on another type") << 1 << 130 << 9 << QStringList{};
    QTest::newRow("common text on every type") << 13 << 154 << 2 << QStringList{"Med"};
    QTest::newRow("type code without rows") << 4 << 154 << 2 << QStringList{};
    QTest::newRow("value without text") << 14 << 154 << -3 << QStringList{};
    QTest::newRow("first function") << 9 << 170 << 0 << QStringList{"Select RGB1"};
}

// The option texts of the scaler in use: the settings listing's query, run as it stands.
void TestParameterDb::optionTextsByScalerType() {
    QFETCH(int, type);
    QFETCH(int, dt);
    QFETCH(int, value);
    QFETCH(QStringList, texts);
    DbTestContext t;
    // The numbers are pasted in with arg, as the listing does; the bracketed [Index] names are
    // identifier quotes, which SQLite accepts, so the query runs as the listing writes it.
    const QString sql =
        QString("SELECT dtoptions.text FROM DataTypes INNER JOIN (ProductType INNER JOIN "
                "(dtoptions INNER JOIN ProductSupport ON dtoptions.SupportedDevice = "
                "ProductSupport.[Index]) ON ProductType.[Index] = ProductSupport.ProductType) ON "
                "DataTypes.Option = dtoptions.option WHERE (((ProductType.[Index])=%1 ) AND "
                "((DataTypes.dt)=%2 )  AND ((dtoptions.value)=%3 ))")
            .arg(type)
            .arg(dt)
            .arg(value);
    // A type, data type or value with no matching join row gives an empty column, not an error.
    QCOMPARE(t.column(sql), texts);
}

void TestParameterDb::resolutionRowsComplete() {
    DbTestContext t;
    QComboBox list;
    Main_LoadListDB(&list, t.db, ListSql::Resolutions, t.ctx.errors);
    // Fifteen resolutions, from "640x480 60Hz" first to "NTSC 525/60" last.
    QCOMPARE(list.count(), 15);
    QCOMPARE(list.itemText(0), QString("640x480 60Hz"));
    QCOMPARE(list.itemText(14), QString("NTSC 525/60"));
    // No resolution row may lack any timing field, and HTotal must not be zero.
    QCOMPARE(t.column("SELECT count(*) FROM Resolution WHERE Name IS NULL OR Flags IS NULL OR "
                      "HWidth IS NULL OR VHeight IS NULL OR HFreq IS NULL OR VFreq IS NULL OR "
                      "HTotal IS NULL OR VTotal IS NULL OR HSync IS NULL OR VSync IS NULL OR "
                      "HPos IS NULL OR VPos IS NULL OR Sync IS NULL OR HTotal = 0"),
             QStringList{"0"});
    // The sync code must be one of the four polarity pairs.
    QCOMPARE(t.column("SELECT count(*) FROM Resolution WHERE Sync NOT IN ('PP','NP','PN','NN')"),
             QStringList{"0"});
    QStringList numbers = t.column("SELECT INumber FROM Resolution ORDER BY INumber");
    QCOMPARE(numbers.first(), QString("1"));
    QCOMPARE(numbers.last(), QString("15"));
}

void TestParameterDb::loadListItemTexts() {
    // SchemaOnly gives the tables without the built-in rows, so only the rows inserted here are
    // present.
    DbTestContext t(DbTestContext::SchemaOnly);
    QVERIFY(t.exec("INSERT INTO OutputTypes (Type, Flags) VALUES ('A', 'R'), (NULL, 'R'), "
                   "('B', NULL), ('C', 'C')"));
    QComboBox combo;
    Main_LoadListDB(&combo, t.db, "SELECT Type FROM OutputTypes", t.ctx.errors);
    // With one column, the row whose text is NULL is left out: four rows give three items.
    QCOMPARE(items(combo), (QStringList{"A", "B", "C"}));
    Main_LoadListDB(&combo, t.db, "SELECT Type, Flags FROM OutputTypes", t.ctx.errors);
    // With two columns, each item joins the columns with " - " and a NULL shows as empty text, so
    // all four rows appear, including the one whose first column is NULL.
    QCOMPARE(items(combo), (QStringList{"A - R", " - R", "B - ", "C - C"}));
    // An empty table clears the list and raises no box.
    Main_LoadListDB(&combo, t.db, "SELECT Ratio FROM AspectTypes", t.ctx.errors);
    QCOMPARE(combo.count(), 0);
    QVERIFY(t.prompter.asked().empty());
}

void TestParameterDb::loadListFailureReportedOnce() {
    DbTestContext t;
    QComboBox combo;
    // Old items show whether a failed fill clears the list.
    combo.addItems({"old 1", "old 2"});
    // Queues the answer for the single box the failure raises.
    t.prompter.answer(PromptAnswer::Yes); // continue
    Main_LoadListDB(&combo, t.db, "Select Standard From NoSuchTable", t.ctx.errors);
    // Even when the query fails, the old items are gone.
    QCOMPARE(combo.count(), 0);
    QCOMPARE(t.prompter.asked().size(), size_t(1));
    // One failure gives one logged error, DatabaseFailure, alongside the one box.
    QCOMPARE(t.loggedErrors(), QList<int>{Err::DatabaseFailure});
    QVERIFY(t.prompter.unexpected().isEmpty());
}

// The binding puts the value back after a refill: the refill itself must select nothing and raise
// no change event, also when the list had a selection before.
void TestParameterDb::refillSelectsNothingAndIsSilent() {
    DbTestContext t;
    QComboBox combo;
    // Index 2 is selected before the refill, so the test can show that the old selection is
    // cleared.
    combo.addItems({"x", "y", "z"});
    combo.setCurrentIndex(2);
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
    QSignalSpy activated(&combo, &QComboBox::activated);
    Main_LoadListDB(&combo, t.db, ListSql::LockMethods, t.ctx.errors);
    QCOMPARE(combo.count(), 4);
    // Cleared to no selection, yet the spies below see no currentIndexChanged and no activated
    // signal.
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(activated.count(), 0);
    // A second fill replaces the items: still 4, not 8.
    Main_LoadListDB(&combo, t.db, ListSql::LockMethods, t.ctx.errors);
    QCOMPARE(combo.count(), 4); // refilled, not doubled
    QCOMPARE(changed.count(), 0);
}

void TestParameterDb::lookupsBindTheirValues() {
    DbTestContext t;
    // The quotes are doubled inside the SQL literal, so the stored name is Cam's ' OR 1=1 -- with
    // single quotes.
    QVERIFY(t.exec("INSERT INTO ProgramSource (Source, Channel, Type, AvailProgram, AvailLock, "
                   "AvailSDI, AvailNOTSDI) VALUES ('Cam''s '' OR 1=1 --', 12, 1, 1, 0, 0, 1)"));
    // The lookup finds this name only because it binds the value; pasting it into the SQL text
    // would break the statement.
    const auto row = sourceByName(t.db, SourceList::Program, "Cam's ' OR 1=1 --", false);
    QVERIFY(row.has_value());
    QCOMPARE(row->Channel, 12);
    // A name that would match every row if spliced into the query text finds nothing when bound.
    QVERIFY(!sourceByName(t.db, SourceList::Program, "x' OR '1'='1", false));
    // The row has AvailLock 0, so the lock list does not hold it.
    QVERIFY(!sourceByName(t.db, SourceList::Lock, "Cam's ' OR 1=1 --", false));
    // The built-in SDI row is channel 9; without the SDI model no program source has that channel.
    QVERIFY(!sourceByChannel(t.db, SourceList::Program, 9, false)); // SDI: SDI models only
    // LOGO, channel 10, is never in the preview list, not even on the SDI model.
    QVERIFY(!sourceByChannel(t.db, SourceList::Preview, 10, true));
    QCOMPARE(sourceByChannel(t.db, SourceList::Lock, 9, true), std::optional<QString>("SDI"));

    // One function with NULL alternates and one with padded alternates, to see how the lookup
    // reads them.
    QVERIFY(t.exec("INSERT INTO CustomFunctions (Name, AlternateName, AlternateDefault) VALUES "
                   "('Nulls', NULL, NULL), ('Padded', '  AB ', ' CD  ')"));
    const auto nulls = functionAliases(t.db, "Nulls");
    // NULL columns come back as empty strings, not as a missing result.
    QVERIFY(nulls && nulls->AlternateName.isEmpty() && nulls->AlternateDefault.isEmpty());
    const auto padded = functionAliases(t.db, "Padded");
    QVERIFY(padded);
    QCOMPARE(padded->AlternateName, QString("AB"));
    QCOMPARE(padded->AlternateDefault, QString("CD"));
    // An unknown function name gives an empty optional rather than an error.
    QVERIFY(!functionAliases(t.db, "No such function"));

    // With the table gone the lookup must throw a ScalerError, so a database fault is not taken
    // for "no such channel".
    QVERIFY(t.exec("DROP TABLE ProgramSource"));
    try {
        sourceByChannel(t.db, SourceList::Program, 0, false);
        QFAIL("a failing lookup must raise");
    } catch (const ScalerError& e) {
        QCOMPARE(e.number, Err::DatabaseFailure);
    }
}

void TestParameterDb::programFolderFilledOnce() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("sub/folder/");
    // The folder does not exist yet: sub/folder/ is made below the temporary directory, and any
    // problems come back as a list of texts.
    const QStringList problems = ParameterDb::installProgramFolder(folder);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    QFile installed(folder + "vidstd1.txt"),
        shipped(QStringLiteral(Q5_SOURCE_DIR) + "/resources/vidstd1.txt");
    QVERIFY(installed.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly));
    // The installed file must equal the shipped resource byte for byte.
    QCOMPARE(installed.readAll(), shipped.readAll()); // byte for byte
    QVERIFY(QFileInfo::exists(folder + "scaler2004.db"));
    QVERIFY(QFileInfo(folder + "release.txt").isWritable());
    // A leftover .part file would mean the database was not finished.
    QVERIFY(!QFileInfo::exists(folder + "scaler2004.db.part"));

    {
        // In its own scope so the database handle is gone before the second install; the query is
        // finished before close.
        QSqlDatabase db = ParameterDb::open(folder + "scaler2004.db", DbTestContext::uniqueName());
        QSqlQuery q(db);
        QVERIFY(q.exec("UPDATE Resolution SET Name = 'kept' WHERE INumber = 1"));
        q.finish();
        ParameterDb::close(db);
    }
    QFile notes(folder + "release.txt");
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("mine");
    notes.close();

    // A second run over a filled folder must keep both the edited database row and the changed
    // notes.
    ParameterDb::installProgramFolder(folder); // a second start replaces nothing
    QSqlDatabase db = ParameterDb::open(folder + "scaler2004.db", DbTestContext::uniqueName());
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT Name FROM Resolution WHERE INumber = 1") && q.next());
    QCOMPARE(q.value(0).toString(), QString("kept"));
    q.finish();
    ParameterDb::close(db);
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), QByteArray("mine"));
}

void TestParameterDb::openRefusesMissingOrDamagedFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("scaler2004.db");
    try {
        // Opening a path that does not exist must throw FileNotFound.
        ParameterDb::open(path, DbTestContext::uniqueName());
        QFAIL("opening a missing database must fail");
    } catch (const ScalerError& e) {
        QCOMPARE(e.number, Err::FileNotFound);
    }
    // The failed open must not leave an empty database file at the path.
    QVERIFY(!QFileInfo::exists(path)); // no empty database is left behind

    QFile damaged(path);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' cannot be read as a database, so opening fails with DatabaseFailure
    // instead of FileNotFound.
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    try {
        ParameterDb::open(path, DbTestContext::uniqueName());
        QFAIL("opening a damaged database must fail");
    } catch (const ScalerError& e) {
        QCOMPARE(e.number, Err::DatabaseFailure);
    }
}

void TestParameterDb::failedCreationLeavesNoFile() {
    QTemporaryDir dir;
    // A directory at the target path makes creating the file impossible.
    QVERIFY(QDir(dir.path()).mkdir("target.db")); // a folder where the file should go
    const QString path = dir.filePath("target.db");
    QVERIFY_THROWS_EXCEPTION(ScalerError, ParameterDb::createDatabase(path));
    QVERIFY(QFileInfo(path).isDir());
    // The failed creation leaves the directory as it was and no .part file beside it.
    QVERIFY(!QFileInfo::exists(path + ".part"));
}

QTEST_MAIN(TestParameterDb)
#include "tst_parameter_db.moc"
