// Saving and loading setups through the program's tables: the dialogs and their answers, the
// remembered path, the items chosen against the file's mask, whole files replaced atomically (also
// when the disk refuses the write), damaged files refused with every table unchanged, and the
// start-up's load of "default.q5s".

#include "app_context.h"
#include "config_store.h"
#include "file_bytes.h"
#include "frm_main.h"
#include "install_setups.h"
#include "prompter.h"
#include "scaler_sim.h"
#include "setup_file.h"
#include "setup_files.h"
#include "startup.h"
#include "startup_rig.h"
#include "terminator.h"
#include "test_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <csignal>
#include <sys/resource.h>

namespace {

// Reads the "Settings" key from the program section of the native per-user store, which is where a
// remembered setup path is kept.
QString storedSetupPath() {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, ConfigStore::Organisation,
                ConfigStore::Application);
    s.beginGroup(ConfigStore::ProgramSection);
    return s.value(QStringLiteral("Settings")).toString();
}

// Members are destroyed in reverse order, so the settings guard goes last. ctx needs prompter and
// terminator declared before it, and files captures this to reach offers and choice.
struct Rig {
    FreshSettings settings; // kept until everything else has gone
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    struct Offer {
        int offered;
        QString note;
    };
    std::vector<Offer> offers;
    int choice = 0;
    bool choiceNotStored = false; // the chooser fails once the operator has chosen
    // Records each offer with its note and answers with `choice`. When choiceNotStored is set, it
    // throws only after setting `chosen`, as a chooser that fails to remember the operator's
    // choice would.
    SetupFiles files{ctx, [this](int offered, const QString& note, int& chosen) {
                         offers.push_back({offered, note});
                         chosen = choice;
                         if (choiceNotStored)
                             throw ScalerError(Err::PermissionDenied, QStringLiteral("not stored"));
                     }};

    Rig() {
        ctx.link.timings() = LinkTimings::patient();
        ctx.state.ProgramFolder = dir.path() + QLatin1Char('/');
        ctx.state.Settings.LastSetupPath = ctx.state.ProgramFolder + QStringLiteral("default.q5s");
        // Something distinctive in every table.
        for (int i = 0; i <= 128; ++i)
            for (int c = 0; c < ChannelCount; ++c)
                ctx.state.DataTypeTable[size_t(i)].Value[size_t(c)] = 100 * i + c;
        ctx.state.DataTypeTable[6].PerInput = VB_TRUE;
        ctx.state.ButtonDefs[0].setCaption(QStringLiteral("Freeze"));
        ctx.state.PresetArray[1].Count = 3;
        ctx.state.PresetArray[1].DataType[2] = 134;
        ctx.state.PresetArray[1].Value[2] = 500;
        ResolutionRecord r;
        r.INumber = 9;
        r.Name = QStringLiteral("1280x1024");
        r.HTotal = 1688;
        // Three entries with entry 0 empty give a resolution bound of 2. The last entry, entry 2,
        // is the one test cards would cover.
        ctx.state.ResolutionArray = {ResolutionRecord{}, r, r};
        QByteArray seg(32, 'a');
        // Card 0 gets three segments; every other card gets a single empty one.
        ctx.state.TestcardBuffers[0] = {seg, seg, seg};
        for (int k = 1; k < TestcardCount; ++k)
            ctx.state.TestcardBuffers[size_t(k)] = {QByteArray()};
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Saves every item of the current tables to `name`.
    // Saves every item of the current tables to `name` (a note that the layout left an entry
    // out is acknowledged).
    void saveAll(const char* name) {
        // All four items are chosen. Ok answers the note about the left-out resolution entry, and
        // the default answer is cleared afterwards so that any later unexpected prompt is not
        // answered without notice.
        choice = 15;
        prompter.answerSaveFile(path(name));
        prompter.setDefaultAnswer(PromptAnswer::Ok);
        int items = 15;
        if (!files.User_SaveALL(items))
            qFatal("save failed");
        prompter.setDefaultAnswer(std::nullopt);
    }
};

struct Snapshot {
    DataTypeTableArray dt;
    ButtonDefsArray buttons;
    PresetArrayType presets;
    ResolutionArrayType res;
    std::array<TestcardSegments, TestcardCount> cards;
    // Copies all five tables. The defaulted == compares every one, so a test can show that a
    // refused or cancelled load changed nothing.
    explicit Snapshot(const AppState& s)
        : dt(s.DataTypeTable), buttons(s.ButtonDefs), presets(s.PresetArray),
          res(s.ResolutionArray), cards(s.TestcardBuffers) {}
    bool operator==(const Snapshot&) const = default;
};

QByteArray settingsOnlyFile(int mask) {
    // Default tables with marks a load can be recognised by: row 6 channel 0 is 4242 and button 3
    // has a caption. Two resolution entries give a bound of 1. The mask chooses which sections are
    // written.
    setupfile::Tables t;
    t.dataTypes[6].Value[0] = 4242;
    t.buttons[3].setCaption(QStringLiteral("From file"));
    t.resolutions.resize(2);
    t.resolutions[1].Name = QStringLiteral("from file");
    return setupfile::write(t, mask).bytes;
}

} // namespace

class TestSetupFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveCancelledAtItems();
    void saveReplacesOldFileAndRemembersPath();
    void saveAddsTheDefaultExtension();
    void savedSetupReloadsByteIdentical();
    void failedWriteKeepsOldFile();
    void failedEncodingKeepsOldFile_data();
    void failedEncodingKeepsOldFile();
    void leftOutResolutionEntryIsTold_data();
    void leftOutResolutionEntryIsTold();
    void loadOfMissingFileRemembersPath();
    void rememberedNameIsNotStoredAgain_data();
    void rememberedNameIsNotStoredAgain();
    void loadWithDialogs();
    void goingOnAfterTheChoiceIsNotStored_data();
    void goingOnAfterTheChoiceIsNotStored();
    void loadOffersOnlyTheFilesItems();
    void wantedItemsLimitedToFileMask_data();
    void wantedItemsLimitedToFileMask();
    void headerlessLoadEmptiesPresets();
    void damagedFileChangesNothing_data();
    void damagedFileChangesNothing();
    void misfittingElementReportedOnce_data();
    void misfittingElementReportedOnce();
    void startupLoadsDefaultSetup();
};

void TestSetupFiles::saveCancelledAtItems() {
    Rig rig;
    const QString before = rig.ctx.state.Settings.LastSetupPath;
    rig.choice = 0;
    int items = 15;
    // Cancelling at the item dialog sets items to 0, asks for no file, and leaves the remembered
    // path as it was.
    QVERIFY(!rig.files.User_SaveALL(items));
    QCOMPARE(items, 0);
    QCOMPARE(rig.offers.size(), size_t(1));
    QCOMPARE(rig.offers[0].offered, 15);
    QCOMPARE(rig.offers[0].note, QStringLiteral("Select items to Save"));
    QVERIFY(rig.prompter.asked().empty());
    QCOMPARE(rig.ctx.state.Settings.LastSetupPath, before);

    // Cancelling the file dialog writes nothing either.
    rig.choice = 15;
    rig.prompter.answerSaveFile(QString());
    items = 15;
    QVERIFY(!rig.files.User_SaveALL(items));
    // Cancelling the file dialog returns false but leaves items at the choice, 15, and no file is
    // created.
    QCOMPARE(items, 15);
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files), QStringList());
}

void TestSetupFiles::saveReplacesOldFileAndRemembersPath() {
    Rig rig;
    const QString target = rig.path("show.q5s");
    // The old file is 300000 bytes of 'x', longer than the new one, so the check below shows the
    // new file replaced it rather than writing over its start.
    QVERIFY(writeFile(target, QByteArray(300000, 'x')));
    rig.choice = ItemPresets;
    rig.prompter.answerSaveFile(target);
    int items = 15;
    QVERIFY(rig.files.User_SaveALL(items));
    QCOMPARE(items, ItemPresets);

    const PromptRequest& asked = rig.prompter.asked().at(0);
    QCOMPARE(asked.kind, PromptKind::SaveFile);
    QCOMPARE(asked.title, QStringLiteral("Save Q5 setup File"));
    QCOMPARE(asked.text, rig.ctx.state.ProgramFolder + QStringLiteral("default.q5s"));
    QCOMPARE(asked.defaultText, QStringLiteral("Q5 Setup Files (*.q5s)"));
    // No overwrite question is asked: the one prompt is the file dialog itself.
    QCOMPARE(rig.prompter.asked().size(), size_t(1)); // no overwrite question
    QCOMPARE(rig.ctx.state.Settings.LastSetupPath, target);
    QCOMPARE(storedSetupPath(), target);

    // Nothing of the longer old file is left: the header and the preset section alone.
    const QByteArray f = readAll(target);
    // Presets alone give 161 + 1015 records. Record 2 holds mask 2, and record 23 (byte 22 * 128)
    // holds the preset count 1015.
    QCOMPARE(f.size(), 1176 * 128);
    QCOMPARE(f.left(2), QByteArray("\x02\x00", 2));
    QCOMPARE(f.mid(128, 2), QByteArray("\x02\x00", 2));
    QCOMPARE(f.mid(22 * 128, 4), QByteArray("\xf7\x03\x00\x00", 4));
    QVERIFY(!f.contains('x'));
}

void TestSetupFiles::saveAddsTheDefaultExtension() {
    Rig rig;
    rig.choice = ItemSettings;
    // No extension is typed; the saved file and the remembered path both gain ".q5s".
    rig.prompter.answerSaveFile(rig.path("studio"));
    int items = 15;
    QVERIFY(rig.files.User_SaveALL(items));
    QVERIFY(QFile::exists(rig.path("studio.q5s")));
    QCOMPARE(rig.ctx.state.Settings.LastSetupPath, rig.path("studio.q5s"));
}

void TestSetupFiles::savedSetupReloadsByteIdentical() {
    Rig a;
    a.saveAll("first.q5s");
    const QByteArray first = readAll(a.path("first.q5s"));

    Rig b;
    // b's resolution table is cut to one entry, so the second file matches the first only if the
    // load restored all three entries.
    b.ctx.state.ResolutionArray.resize(1);
    int items = 15;
    QVERIFY(b.files.User_LoadALL(nullptr, a.path("first.q5s"), items));
    QCOMPARE(b.ctx.state.DataTypeTable[6].Value[3], 603);
    QCOMPARE(b.ctx.state.ButtonDefs[0].captionText(), QStringLiteral("Freeze"));
    QCOMPARE(b.ctx.state.PresetArray[1].Value[2], 500);
    QCOMPARE(b.ctx.state.ResolutionArray[1].Name, QStringLiteral("1280x1024"));
    b.saveAll("second.q5s");
    QCOMPARE(readAll(b.path("second.q5s")), first);
}

void TestSetupFiles::failedWriteKeepsOldFile() {
    Rig rig;
    const QString target = rig.path("keep.q5s");
    const QByteArray old = settingsOnlyFile(ItemSettings);
    QVERIFY(writeFile(target, old));

    // The disk refuses anything beyond 64 KB (as a full disk would); the whole setup is larger.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    rig.choice = 15;
    rig.prompter.answerSaveFile(target);
    rig.prompter.answer(PromptAnswer::Yes); // the error box
    int items = 15;
    // A full setup is well over 64 KB (more than 1176 records of 128 bytes), so the write must
    // fail partway.
    const bool saved15 = rig.files.User_SaveALL(items);
    setrlimit(RLIMIT_FSIZE, &saved);

    QVERIFY(!saved15);
    QCOMPARE(readAll(target), old);
    // Only keep.q5s is left in the folder, with its old bytes, so the failed save left no partial
    // or extra file.
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.q5s")});
    QCOMPARE(rig.prompter.asked().size(), size_t(2));
    QCOMPARE(rig.prompter.asked()[1].kind, PromptKind::Message);

    // A folder that does not exist: reported, nothing written.
    rig.prompter.answerSaveFile(rig.path("missing/folder/x.q5s"));
    rig.prompter.answer(PromptAnswer::No);
    // The save fails because the folder does not exist; the error box is answered No.
    QVERIFY(!rig.files.User_SaveALL(items));
    QVERIFY(rig.prompter.allAnswered());
}

void TestSetupFiles::failedEncodingKeepsOldFile_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("operator goes on") << int(PromptAnswer::Yes);
    QTest::newRow("operator stops") << int(PromptAnswer::No);
}

void TestSetupFiles::failedEncodingKeepsOldFile() {
    QFETCH(int, answer);
    Rig rig;
    const QString target = rig.path("keep.q5s");
    const QByteArray old = settingsOnlyFile(ItemSettings);
    QVERIFY(writeFile(target, old));
    // A resolution table whose bound (32768) a file cannot hold: nothing valid to write.
    rig.ctx.state.ResolutionArray.resize(32769);
    rig.choice = ItemResolution;
    rig.prompter.answerSaveFile(target);
    rig.prompter.answer(PromptAnswer(answer)); // the error box
    int items = 15;
    // Whether the operator goes on or stops at the error box, the save fails and the old file
    // keeps its bytes.
    QVERIFY(!rig.files.User_SaveALL(items));
    QCOMPARE(readAll(target), old);
    QCOMPARE(rig.prompter.asked().size(), size_t(2));
    QVERIFY(rig.prompter.asked()[1].text.contains(QStringLiteral("Attempt to continue?")));
    QVERIFY(rig.prompter.allAnswered());
}

void TestSetupFiles::leftOutResolutionEntryIsTold_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("lastEntryEmpty");
    QTest::addColumn<int>("card");     // the one test card that holds segments; -1 none
    QTest::addColumn<int>("segments"); // its segments (bound + 1)
    QTest::addColumn<bool>("told");
    // Items 12 are resolutions plus test cards.
    QTest::newRow("test cards and resolutions") << 15 << false << 0 << 3 << true;
    QTest::newRow("resolutions without test cards") << 5 << false << 0 << 3 << false;
    QTest::newRow("test cards without resolutions") << 9 << false << 0 << 3 << false;
    // The extra empty entry is the last entry instead of "1920x1080", so the covered entry holds
    // nothing and no note is given.
    QTest::newRow("the entry left out is empty") << 12 << true << 0 << 3 << false;
    // Test cards chosen, but every card empty: no card is written over the entry.
    QTest::newRow("every test card empty") << 15 << false << -1 << 0 << false;
    // A later card is written where card 0 would have begun; a bound of 1 is written too.
    QTest::newRow("only the last card, of two segments") << 15 << false << 14 << 2 << true;
}

void TestSetupFiles::leftOutResolutionEntryIsTold() {
    QFETCH(int, items);
    QFETCH(bool, lastEntryEmpty);
    QFETCH(int, card);
    QFETCH(int, segments);
    QFETCH(bool, told);
    Rig rig;
    rig.ctx.state.ResolutionArray[2].Name = QStringLiteral("1920x1080");
    for (TestcardSegments& c : rig.ctx.state.TestcardBuffers)
        c = {QByteArray()};
    if (card >= 0)
        rig.ctx.state.TestcardBuffers[size_t(card)] =
            TestcardSegments(segments, QByteArray(32, 'a'));
    if (lastEntryEmpty)
        rig.ctx.state.ResolutionArray.push_back(ResolutionRecord{});
    rig.choice = items;
    rig.prompter.answerSaveFile(rig.path("told.q5s"));
    if (told)
        rig.prompter.answer(PromptAnswer::Ok);
    int offered = 15;
    QVERIFY(rig.files.User_SaveALL(offered));
    QVERIFY(QFile::exists(rig.path("told.q5s")));
    // When told, the second prompt is the information box after the file dialog.
    QCOMPARE(rig.prompter.asked().size(), size_t(told ? 2 : 1));
    QVERIFY(rig.prompter.unexpected().isEmpty());
    if (!told)
        return;
    const PromptRequest& box = rig.prompter.asked()[1];
    QCOMPARE(box.title, QStringLiteral("Save Q5 setup File"));
    QCOMPARE(box.icon, PromptIcon::Information);
    QCOMPARE(box.text,
             QStringLiteral("Resolution entry 2 (\"1920x1080\") is not in the saved file: a setup "
                            "file that also holds test cards has no room for the last entry of the "
                            "resolution table.\r\nTo keep it, also save the resolution table as a "
                            "resolution data file (Tools > Advanced > Resolution Create and Edit, "
                            "File > Save as)."));
}

void TestSetupFiles::loadOfMissingFileRemembersPath() {
    Rig rig;
    const Snapshot before(rig.ctx.state);
    const QString missing = rig.path("gone.q5s");
    int items = 0;
    // A missing file returns false with no prompt and no item offer, but its path is still
    // remembered and stored, and the tables stay as they were.
    QVERIFY(!rig.files.User_LoadALL(nullptr, missing, items));
    QVERIFY(rig.prompter.asked().empty());
    QVERIFY(rig.offers.empty());
    QCOMPARE(rig.ctx.state.Settings.LastSetupPath, missing);
    QCOMPARE(storedSetupPath(), missing);
    QVERIFY(Snapshot(rig.ctx.state) == before);
}

void TestSetupFiles::rememberedNameIsNotStoredAgain_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stored");
    QTest::newRow("the remembered name") << QStringLiteral("default.q5s") << false;
    QTest::newRow("another name") << QStringLiteral("studio.q5s") << true;
}

// Loading the setup whose name is already remembered writes nothing to the configuration store
// (every start loads "default.q5s"); another name is stored with the whole configuration.
void TestSetupFiles::rememberedNameIsNotStoredAgain() {
    QFETCH(QString, name);
    QFETCH(bool, stored);
    Rig rig;
    QCOMPARE(rig.ctx.state.Settings.LastSetupPath, rig.dir.filePath(QStringLiteral("default.q5s")));
    // The store's file is replaced by one holding only the Settings key. Any rewrite then changes
    // its bytes and adds the other keys of the section, such as "Comms Type".
    const QString store = QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                    ConfigStore::Organisation, ConfigStore::Application)
                              .fileName();
    QDir().mkpath(QFileInfo(store).path());
    // Only the remembered name: a store written again holds every key of the section.
    const QByteArray before =
        "[SCALERControl]\nSettings=" + rig.dir.filePath(QStringLiteral("default.q5s")).toUtf8() +
        "\n";
    QVERIFY(writeFile(store, before));
    int items = 0;
    QVERIFY(!rig.files.User_LoadALL(nullptr, rig.dir.filePath(name), items));
    QCOMPARE(rig.ctx.state.Settings.LastSetupPath, rig.dir.filePath(name));
    QCOMPARE(storedSetupPath(), rig.dir.filePath(name));
    QCOMPARE(readAll(store) != before, stored);
    QCOMPARE(readAll(store).contains("Comms%20Type="), stored);
}

void TestSetupFiles::loadWithDialogs() {
    Rig rig;
    QVERIFY(writeFile(rig.path("pick.q5s"), settingsOnlyFile(ItemSettings)));
    rig.prompter.answerOpenFile(QString()); // cancelled
    int items = 0;
    // An empty path opens the file dialog, and cancelling it makes the load return false.
    QVERIFY(!rig.files.User_LoadALL(nullptr, QString(), items));
    const PromptRequest& asked = rig.prompter.asked().at(0);
    QCOMPARE(asked.kind, PromptKind::OpenFile);
    QCOMPARE(asked.title, QStringLiteral("Open Setup File"));
    QCOMPARE(asked.defaultText, QStringLiteral("Q5 Setup Files (*.q5s)"));

    rig.prompter.answerOpenFile(rig.path("pick.q5s"));
    rig.choice = ItemSettings;
    QVERIFY(rig.files.User_LoadALL(nullptr, QString(), items));
    QCOMPARE(items, ItemSettings);
    QCOMPARE(rig.ctx.state.DataTypeTable[6].Value[0], 4242);
    QCOMPARE(rig.ctx.state.ButtonDefs[3].captionText(), QStringLiteral("From file"));
    // The file's button 0 has no caption, so loading settings replaced the Rig's "Freeze".
    QCOMPARE(rig.ctx.state.ButtonDefs[0].captionText(), QString());
}

void TestSetupFiles::goingOnAfterTheChoiceIsNotStored_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("goOn");
    QTest::newRow("save, go on") << true << true;
    QTest::newRow("save, stop") << true << false;
    QTest::newRow("load, go on") << false << true;
    QTest::newRow("load, stop") << false << false;
}

// The item dialog reports that it could not remember the choices only after the operator has
// chosen: going on uses that choice, stopping does nothing.
void TestSetupFiles::goingOnAfterTheChoiceIsNotStored() {
    QFETCH(bool, save);
    QFETCH(bool, goOn);
    Rig rig;
    rig.choiceNotStored = true;
    // The continue box comes before the file dialog, so asked()[0] is the box in both the save and
    // the load cases.
    rig.prompter.answer(goOn ? PromptAnswer::Yes : PromptAnswer::No);
    int items = 0;
    if (save) {
        rig.choice = ItemPresets;
        rig.prompter.answerSaveFile(rig.path("kept.q5s"));
        items = 15;
        QCOMPARE(rig.files.User_SaveALL(items), goOn);
        QCOMPARE(QFileInfo::exists(rig.path("kept.q5s")), goOn);
        if (goOn)
            QCOMPARE(QFileInfo(rig.path("kept.q5s")).size(), qint64(1176 * 128));
    } else {
        QVERIFY(writeFile(rig.path("pick.q5s"), settingsOnlyFile(ItemSettings)));
        rig.choice = ItemSettings;
        QCOMPARE(rig.files.User_LoadALL(nullptr, rig.path("pick.q5s"), items), goOn);
        QCOMPARE(rig.ctx.state.DataTypeTable[6].Value[0], goOn ? 4242 : 600);
    }
    // Going on leaves the chosen items. Stopping leaves items as passed in: 15 for a save and 0
    // for a load.
    QCOMPARE(items, goOn ? rig.choice : (save ? 15 : 0));
    QVERIFY(rig.prompter.asked().at(0).text.contains(QStringLiteral("Attempt to continue?")));
}

void TestSetupFiles::loadOffersOnlyTheFilesItems() {
    Rig rig;
    const Snapshot before(rig.ctx.state);
    QVERIFY(writeFile(rig.path("five.q5s"), settingsOnlyFile(ItemSettings | ItemResolution)));
    rig.choice = 0; // cancelled
    int items = 0;
    // Only the file's items, mask 5, are offered, and cancelling leaves every table unchanged.
    QVERIFY(!rig.files.User_LoadALL(nullptr, rig.path("five.q5s"), items));
    QCOMPARE(rig.offers.size(), size_t(1));
    QCOMPARE(rig.offers[0].offered, 5);
    QCOMPARE(rig.offers[0].note, QStringLiteral("Select items to Load"));
    QCOMPARE(items, 0);
    QVERIFY(Snapshot(rig.ctx.state) == before);

    rig.choice = ItemResolution;
    QVERIFY(rig.files.User_LoadALL(nullptr, rig.path("five.q5s"), items));
    QCOMPARE(items, ItemResolution);
    QCOMPARE(rig.ctx.state.ResolutionArray.size(), size_t(2));
    QCOMPARE(rig.ctx.state.ResolutionArray[1].Name, QStringLiteral("from file"));
    // Choosing resolution alone replaced the three-entry table with the file's two entries and
    // left the rows as they were.
    QVERIFY(rig.ctx.state.DataTypeTable == before.dt);
}

void TestSetupFiles::wantedItemsLimitedToFileMask_data() {
    QTest::addColumn<int>("fileMask");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("settingsLoaded");
    QTest::addColumn<bool>("resolutionLoaded");
    QTest::newRow("Defaults (5) of a settings file") << 1 << 5 << true << true << false;
    QTest::newRow("Defaults (5) of a full file") << 15 << 5 << true << true << true;
    QTest::newRow("start-up (1) of a test-card file") << 8 << 1 << false << false << false;
    QTest::newRow("resolution (4) of a settings file") << 1 << 4 << false << false << false;
}

void TestSetupFiles::wantedItemsLimitedToFileMask() {
    QFETCH(int, fileMask);
    QFETCH(int, items);
    QFETCH(bool, result);
    QFETCH(bool, settingsLoaded);
    QFETCH(bool, resolutionLoaded);
    Rig rig;
    const Snapshot before(rig.ctx.state);
    QVERIFY(writeFile(rig.path("f.q5s"), settingsOnlyFile(fileMask)));
    const int asked = items;
    // A non-zero items value is not offered to the chooser. It is limited to the file's mask:
    // settings from a mask-1 file load, while asking only for what the file lacks returns false.
    // items itself stays as passed.
    QCOMPARE(rig.files.User_LoadALL(nullptr, rig.path("f.q5s"), items), result);
    QCOMPARE(items, asked);
    QVERIFY(rig.offers.empty());
    QCOMPARE(rig.ctx.state.DataTypeTable[6].Value[0], settingsLoaded ? 4242 : 600);
    // The Rig's table has three entries and the file's has two, so the size shows whether
    // resolutions were loaded.
    QCOMPARE(rig.ctx.state.ResolutionArray.size(), size_t(resolutionLoaded ? 2 : 3));
    // Presets and test cards are never touched by these loads.
    QVERIFY(rig.ctx.state.PresetArray == before.presets);
    QVERIFY(rig.ctx.state.TestcardBuffers == before.cards);
}

void TestSetupFiles::headerlessLoadEmptiesPresets() {
    Rig rig;
    const auto res = rig.ctx.state.ResolutionArray;
    int items = 0;
    QVERIFY(rig.files.User_LoadALL(nullptr, QStringLiteral(Q5_TEST_DATA "/setups/headerless.q5s"),
                                   items));
    // A headerless file loads with items 0, without an offer or a prompt. Its presets are emptied,
    // while resolutions, which it lacks, stay as they were.
    QCOMPARE(items, 0);
    QVERIFY(rig.offers.empty());
    QVERIFY(rig.prompter.asked().empty());
    QVERIFY(rig.ctx.state.PresetArray == PresetArrayType{});
    QCOMPARE(rig.ctx.state.DataTypeTable[6].Value[0], 250);
    QCOMPARE(rig.ctx.state.ButtonDefs[0].captionText(), QStringLiteral("Zoom"));
    QVERIFY(rig.ctx.state.ResolutionArray == res);
}

void TestSetupFiles::damagedFileChangesNothing_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("itemsOffered"); // a header found sound offers its items first
    const QByteArray good = settingsOnlyFile(15);
    QByteArray negative = good;
    // Byte 6 * 128 starts record 7, the resolution bound.
    negative.replace(6 * 128, 4, QByteArray("\xff\xff\xff\xff", 4));
    QByteArray flags = good;
    // Byte 30 * 128 starts record 31, which is row 7 with mask 15, reported as data type 135. Its
    // header is sound, so the chooser is offered the items before the data is refused.
    flags.replace(30 * 128, 2, QByteArray("\x05\x00", 2));
    QTest::newRow("negative bound")
        << negative << "its header is damaged: record 7 gives the bound -1, outside 0 to 32767"
        << false;
    QTest::newRow("row flag word 5")
        << flags << "its data is damaged: data type 135 has flag words other than 0 and -1" << true;
    QTest::newRow("macro file") << QByteArray("0,1,134,500\r\n128,0,130,0\r\n")
                                << "it is not a setup file" << false;
    QTest::newRow("picture file") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16)
                                  << "it is not a setup file" << false;
    QTest::newRow("empty file") << QByteArray() << "it is not a setup file" << false;
    QTest::newRow("first word 3") << QByteArray("\x03\x00", 2) << "it is not a setup file" << false;
    QTest::newRow("header of test cards of 32768 segments")
        << readAll(QStringLiteral(Q5_TEST_DATA "/fuzz/setup_file/testcard_bounds_32767.q5s"))
        << "test card 1 has 32767 segments, more than a card holds (8449)" << false;
}

void TestSetupFiles::damagedFileChangesNothing() {
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    QFETCH(bool, itemsOffered);
    Rig rig;
    const Snapshot before(rig.ctx.state);
    QVERIFY(writeFile(rig.path("bad.q5s"), file));
    // Items 15 skips the chooser and items 0 asks it; each load shows one box and changes no
    // table.
    for (int items : {15, 0}) {
        rig.choice = 15;
        rig.prompter.answer(PromptAnswer::Ok);
        QVERIFY(!rig.files.User_LoadALL(nullptr, rig.path("bad.q5s"), items));
        QVERIFY(Snapshot(rig.ctx.state) == before);
    }
    // One box per load, naming the file and the reason; no application problem, nothing counted.
    QCOMPARE(rig.prompter.asked().size(), size_t(2));
    for (const PromptRequest& p : rig.prompter.asked()) {
        QCOMPARE(p.title, QStringLiteral("Open Setup File"));
        QCOMPARE(p.text,
                 QStringLiteral("Setup File Not Loaded.\r\nbad.q5s: ") + reason + QLatin1Char('.'));
    }
    // A refused file is reported to the operator only; the error counter stays at 0.
    QCOMPARE(rig.ctx.errors.errorcount(), 0);
    QCOMPARE(rig.offers.size(), size_t(itemsOffered ? 1 : 0));
    QVERIFY(rig.prompter.unexpected().isEmpty());
}

void TestSetupFiles::misfittingElementReportedOnce_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("operator goes on") << int(PromptAnswer::Yes);
    QTest::newRow("operator stops") << int(PromptAnswer::No);
}

void TestSetupFiles::misfittingElementReportedOnce() {
    QFETCH(int, answer);
    Rig rig;
    const Snapshot before(rig.ctx.state);
    QByteArray f = settingsOnlyFile(ItemSettings | ItemResolution);
    // Two rows whose spare text claims more bytes than their records hold.
    f.replace((24 + 2 - 1) * 128 + 62, 2, QByteArray("\x70\x00", 2));
    f.replace((24 + 9 - 1) * 128 + 62, 2, QByteArray("\x70\x00", 2));
    QVERIFY(writeFile(rig.path("odd.q5s"), f));
    rig.prompter.answer(PromptAnswer(answer));
    int items = 5;
    const bool goOn = PromptAnswer(answer) == PromptAnswer::Yes;
    QCOMPARE(rig.files.User_LoadALL(nullptr, rig.path("odd.q5s"), items), goOn);
    QCOMPARE(rig.prompter.asked().size(), size_t(1));
    QVERIFY(rig.prompter.asked()[0].text.contains(QStringLiteral("Attempt to continue?")));
    if (goOn) {
        QCOMPARE(rig.ctx.state.DataTypeTable[6].Value[0], 4242);
        // Row 2 falls back to a default row, whose channel 5 is 0 and not the Rig's 205, while the
        // rest of the file still loads.
        QCOMPARE(rig.ctx.state.DataTypeTable[2].Value[5], 0); // cleared to its default row
        QCOMPARE(rig.ctx.state.ResolutionArray[1].Name, QStringLiteral("from file"));
    } else {
        QVERIFY(Snapshot(rig.ctx.state) == before);
    }
}

void TestSetupFiles::startupLoadsDefaultSetup() {
    q5sim::ScalerSim sim;
    // Port 0 lets the simulator take any free TCP port; tcpPort() passes the chosen one to the
    // start-up rig.
    QVERIFY(sim.listenTcp(0));
    StartupRig app(sim.tcpPort());
    AppContext& ctx = app.ctx;
    QVERIFY(writeFile(ctx.state.ProgramFolder + QStringLiteral("default.q5s"),
                      settingsOnlyFile(ItemSettings | ItemResolution)));
    // The loader is installed before start() so that the start-up run loads default.q5s from the
    // program folder.
    installStartupSetupLoader(app.startup, ctx);
    QVERIFY(app.start());
    // No "Startup error" box; the file's settings and buttons are in the tables.
    for (const PromptRequest& p : app.prompter.asked())
        QVERIFY2(p.title != QStringLiteral("Startup error"), qPrintable(p.text));
    QCOMPARE(ctx.state.ButtonDefs[3].captionText(), QStringLiteral("From file"));
    QCOMPARE(ctx.state.Settings.LastSetupPath,
             ctx.state.ProgramFolder + QStringLiteral("default.q5s"));
    // Closing the main window ends the start-up rig's run.
    app.window()->close();
}

QTEST_MAIN(TestSetupFiles)
#include "tst_setup_files.moc"
