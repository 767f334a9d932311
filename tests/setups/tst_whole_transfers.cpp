// The whole-transfer commands as step sequences: every service records its call in one log, the
// prompts are answered by the scripted prompter, and each command's log is compared with the
// sequence written out in full. The long-operation bracket is checked on every way out,
// an error answered No included.

#include "app_context.h"
#include "prompter.h"
#include "resync_scope.h"
#include "terminator.h"
#include "whole_transfers.h"

#include <QTest>

namespace {

// A fixture that runs one command against recording services. Each service lambda appends one
// entry to log, and the answer fields below decide what the services return. The lambdas capture
// this and read those fields when called, so a test may change them after construction. t is
// declared last, so every field it reaches through services() has already been initialised when t
// is built.
struct Rig {
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    // Declared after prompter and terminator, so both are constructed before ctx is built from
    // them.
    AppContext ctx{prompter, terminator};
    QStringList log;
    // Answers of the services.
    int itemChoice = 15;
    bool loadResult = true;
    bool resolutionRead = true;
    bool countAnswered = true;
    int count = 15;
    bool presetsLoaded = true;
    // -1 matches no read, since card numbers start at 0.
    int abortAtRead = -1; // card number whose read presses Abort
    int failAtRead = -1;  // card number whose read the scaler stops answering
    QString failIn;       // a service that raises an error
    // Built from a fresh services() whose lambdas all point back at this Rig, so the command's
    // calls land in this log and this fixture's answers.
    WholeTransfers t{ctx, services()};

    Rig() {
        // Only the switch to Online is logged, which is why every top-bar command's log below
        // starts with "online". Tools commands never log it.
        ctx.drawScaler = [this](ScalerState to, const QString&) {
            if (to == ScalerState::Online)
                log << QStringLiteral("online");
        };
        ctx.link.timings() = LinkTimings::patient();
        // Commands run only with menus enabled; closedMenusDoNothing shows that with menus off no
        // command logs anything.
        ctx.state.MenusEnabled = true;
        // The Defaults command loads "default.q5s" from this folder, which appears in its log as
        // "/q5/default.q5s".
        ctx.state.ProgramFolder = QStringLiteral("/q5");
    }
    // The ScalerError goes to the command's own error handling, which asks "Attempt to continue?";
    // the Yes and No tests check both answers.
    void maybeFail(const QString& name) {
        if (name == failIn)
            throw ScalerError(Err::InvalidCall, name);
    }
    TransferServices services() {
        TransferServices s;
        // The entry is logged before maybeFail can throw, so a failing call still appears in the
        // log. maybeFail gets only the text before '(' (for example "readCard(1)" becomes
        // "readCard"), so failIn = "readCard" fails every card read.
        auto rec = [this](const QString& e) {
            log << e;
            maybeFail(e.section(QLatin1Char('('), 0, 0));
        };
        s.disableMenu = [this, rec](bool e) {
            // The flag is set before logging, so it is already changed if the log call throws, and
            // checkClosed reads the flag itself.
            ctx.state.MenusEnabled = e;
            rec(e ? QStringLiteral("menus on") : QStringLiteral("menus off"));
        };
        s.setControls = [this, rec] {
            // Logs whether the update would reach the scaler: true only when the scaler is online
            // and ResyncScope does not silence the state.
            rec(QStringLiteral("setControls(sends=%1)")
                    .arg(ctx.state.ScalerOnline && !ResyncScope::silences(ctx.state) ? "true"
                                                                                     : "false"));
        };
        s.statusTimer = [rec](bool on) {
            rec(on ? QStringLiteral("timer on") : QStringLiteral("timer off"));
        };
        s.chooseItems = [this, rec](int offered, const QString& note, int& chosen) {
            chosen = itemChoice; // the dialog has closed when storing the choice fails
            rec(QStringLiteral("items(%1, %2)").arg(offered).arg(note));
        };
        // Showing progress clears the abort flag and closing it sets the flag. A command that
        // closes the progress window therefore sees an abort, which is how a failed resolution
        // read skips the test cards.
        s.showProgress = [this, rec](bool owner) {
            ctx.state.AbortRequested = false;
            rec(owner ? QStringLiteral("progress") : QStringLiteral("progress(no owner)"));
        };
        s.hideProgress = [rec] { rec(QStringLiteral("hide progress")); };
        s.closeProgress = [this, rec] {
            ctx.state.AbortRequested = true;
            rec(QStringLiteral("close progress"));
        };
        s.stepText = [rec](const QString& t) { rec(QStringLiteral("text(%1)").arg(t)); };
        s.saveAll = [rec](int& items) {
            // Logs the item mask the command passes in. In these tests it follows what the window
            // holds, for example 3 with a preset present or 9 after test cards were read.
            rec(QStringLiteral("saveAll(%1)").arg(items));
            return true;
        };
        // Logs the file name and the item mask passed in; the return value comes from loadResult,
        // so false acts like a missing file or a cancelled open dialog.
        s.loadAll = [this, rec](const QString& f, int& items) {
            rec(QStringLiteral("loadAll(%1, %2)").arg(f).arg(items));
            return loadResult;
        };
        s.readSettings = [rec] { rec(QStringLiteral("readSettings")); };
        s.programSettings = [rec] { rec(QStringLiteral("programSettings")); };
        s.readPresets = [rec] {
            rec(QStringLiteral("readPresets"));
            return true;
        };
        s.programPresets = [rec] { rec(QStringLiteral("programPresets")); };
        s.savePresets = [rec] {
            rec(QStringLiteral("savePresets"));
            return true;
        };
        // presetsLoaded decides whether the load counts as having found presets. With false,
        // presetCommands expects no program question.
        s.loadPresets = [this, rec] {
            rec(QStringLiteral("loadPresets"));
            return presetsLoaded;
        };
        s.readResolution = [this, rec] {
            rec(QStringLiteral("readResolution"));
            return resolutionRead;
        };
        s.programResolution = [rec] { rec(QStringLiteral("programResolution")); };
        s.resolutionToDatabase = [rec](bool f) {
            rec(QStringLiteral("resToDb(%1)").arg(f ? "true" : "false"));
        };
        s.refillOutputImageLists = [rec] { rec(QStringLiteral("refillLists")); };
        // nullopt stands for a count request that got no reply. readCardsByCount then expects the
        // command to close progress and ask nothing more.
        s.testcardCount = [this, rec]() -> std::optional<int> {
            rec(QStringLiteral("count request"));
            if (!countAnswered)
                return std::nullopt;
            return count;
        };
        // A read that fails or is aborted leaves the array it was handed as it was.
        s.readTestcard = [this, rec](TestcardSegments& card, int k) {
            rec(QStringLiteral("readCard(%1)").arg(k));
            // The abort flag is set before returning false, so the command sees a pressed Abort. A
            // card in failAtRead returns false with the flag left clear.
            if (k == abortAtRead)
                ctx.state.AbortRequested = true;
            if (k == abortAtRead || k == failAtRead)
                return false;
            // A good read fills three segments of 32 bytes of one letter that depends on k ('a'
            // for card 0, 'c' for card 2), so each buffer can be traced to the read that filled
            // it.
            card = TestcardSegments(3, QByteArray(32, char('a' + k)));
            return true;
        };
        s.resendTestcard = [rec](const TestcardSegments&, int n) {
            rec(QStringLiteral("resendCard(%1)").arg(n));
        };
        return s;
    }
    // Index 0 is Defaults, 1 Read, 2 Program, 3 Save and 4 Load; with menus enabled, index 5 only
    // brings the scaler online.
    void click(int index) { t.img_topoption_Click(index); }
    // After every command: the bracket is closed.
    void checkClosed(bool online = true) const {
        QVERIFY(ctx.state.MenusEnabled);
        QVERIFY(!ctx.state.LongOperation);
        if (online)
            QVERIFY(ctx.state.ScalerOnline);
    }
};

// `part` appears in `log` in this order, other entries between allowed.
bool inOrder(const QStringList& log, const QStringList& part) {
    qsizetype at = 0;
    for (const QString& e : part) {
        at = log.indexOf(e, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// Turns a brace list of Latin-1 literals into a QStringList, so expected logs can be written
// inline and joined with +.
QStringList L(std::initializer_list<const char*> items) {
    QStringList l;
    for (const char* i : items)
        l << QString::fromLatin1(i);
    return l;
}

} // namespace

// Each *_data slot supplies the rows for the slot of the same name, which reads them with QFETCH.
class TestWholeTransfers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contentMaskOfTables();
    void closedMenusDoNothing();
    void defaultsSequence_data();
    void defaultsSequence();
    void readSequence_data();
    void readSequence();
    void readCardsByCount_data();
    void readCardsByCount();
    void programSequence();
    void saveSequence();
    void loadSequence_data();
    void loadSequence();
    void errorAnsweredNoClosesBracket_data();
    void errorAnsweredNoClosesBracket();
    void errorAnsweredYesGoesOn_data();
    void errorAnsweredYesGoesOn();
    void presetCommands_data();
    void presetCommands();
    void presetCommandInsideAnotherLongOperation();
};

// contentMask always has bit 1. It adds 4 once the resolution table has an entry beyond bound 1
// (size 3), 2 for a preset with a count, and 8 for a test card buffer of three or more segments.
// With all of them, 1 + 2 + 4 + 8 = 15.
void TestWholeTransfers::contentMaskOfTables() {
    AppState s;
    QCOMPARE(contentMask(s), 1);
    s.ResolutionArray.resize(2); // one entry: bound 1, not offered
    QCOMPARE(contentMask(s), 1);
    s.ResolutionArray.resize(3);
    QCOMPARE(contentMask(s), 5);
    s.PresetArray[4].Count = 1;
    QCOMPARE(contentMask(s), 7);
    s.TestcardBuffers[9] = TestcardSegments(2); // bound 1 counts as empty
    QCOMPARE(contentMask(s), 7);
    s.TestcardBuffers[9] = TestcardSegments(3);
    QCOMPARE(contentMask(s), 15);
}

// Even bringing the scaler online is skipped while menus are off. The same rig then runs option 5
// once menus are back, to show the rig itself still logs.
void TestWholeTransfers::closedMenusDoNothing() {
    Rig rig;
    rig.ctx.state.MenusEnabled = false;
    for (int i = 0; i < 5; ++i)
        rig.click(i);
    QCOMPARE(rig.log, QStringList());
    rig.ctx.state.MenusEnabled = true;
    rig.click(5);
    QCOMPARE(rig.log, L({"online"}));
}

// An answer of -1 queues nothing, because without a default file the program question is never
// asked.
void TestWholeTransfers::defaultsSequence_data() {
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no default file")
        << false << -1 << L({"online", "menus off", "loadAll(/q5/default.q5s, 5)", "menus on"});
    // The "5" in the loadAll entry is the mask passed in, settings plus resolution table (1 + 4).
    QTest::newRow("not programmed") << true << int(PromptAnswer::No)
                                    << L({"online", "menus off", "loadAll(/q5/default.q5s, 5)",
                                          "setControls(sends=false)", "menus on"});
    QTest::newRow("programmed") << true << int(PromptAnswer::Yes)
                                << L({"online", "menus off", "loadAll(/q5/default.q5s, 5)",
                                      "setControls(sends=false)", "progress",
                                      "text(Programming factory defaults...)", "programSettings",
                                      "close progress", "menus on"});
}

// Buffer 3 is seeded so that each row, including the one with no default file, can check that the
// command empties it.
void TestWholeTransfers::defaultsSequence() {
    QFETCH(bool, loaded);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    Rig rig;
    rig.loadResult = loaded;
    rig.ctx.state.TestcardBuffers[3] = TestcardSegments(5, QByteArray(32, 'x'));
    if (answer >= 0)
        rig.prompter.answer(PromptAnswer(answer));
    rig.click(0);
    QCOMPARE(rig.log, expected);
    if (answer >= 0) {
        // The expected title is spelled as the command shows it.
        QCOMPARE(rig.prompter.asked().at(0).title, QStringLiteral("Scaler configeration"));
        QCOMPARE(rig.prompter.asked().at(0).text, QStringLiteral("Program scaler with defaults?"));
    }
    QCOMPARE(rig.ctx.state.TestcardBuffers[3], TestcardSegments{QByteArray()});
    rig.checkClosed();
}

void TestWholeTransfers::readSequence_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("resolutionRead");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("expected");
    // The common tail of every Read that got past the item dialog: the display is updated,
    // progress is closed, and the timer and menus come back.
    const QStringList update = L({"text(Updating display)", "setControls(sends=false)",
                                  "close progress", "timer on", "menus on"});
    // An item choice of 0 reads nothing and shows no progress; it only restores the timer and
    // menus.
    QTest::newRow("cancelled") << 0 << true << QList<int>{}
                               << L({"online", "menus off", "timer off",
                                     "items(15, Select Items To Read)", "timer on", "menus on"});
    QTest::newRow("settings and presets")
        << 3 << true << QList<int>{}
        << L({"online", "menus off", "timer off", "items(15, Select Items To Read)", "progress",
              "text(Reading Settings)", "readSettings", "text()", "text(Reading Presets)",
              "readPresets", "text()"}) +
               update;
    QTest::newRow("resolution read")
        << 4 << true << QList<int>{}
        << L({"online", "menus off", "timer off", "items(15, Select Items To Read)", "progress",
              "text(Reading Resolution Data)", "readResolution", "resToDb(false)", "refillLists"}) +
               update;
    // A failed resolution read closes the progress window, which skips the test cards.
    QTest::newRow("resolution read fails")
        << 12 << false << QList<int>{}
        << L({"online", "menus off", "timer off", "items(15, Select Items To Read)", "progress",
              "text(Reading Resolution Data)", "readResolution", "text()", "close progress"}) +
               update;
    // Item 8 picks only the test cards; the queued Cancel answers the question before reading
    // them, so progress is hidden and the update runs.
    QTest::newRow("test cards declined")
        << 8 << true << QList<int>{int(PromptAnswer::Cancel)}
        << L({"online", "menus off", "timer off", "items(15, Select Items To Read)", "progress",
              "hide progress"}) +
               update;
}

void TestWholeTransfers::readSequence() {
    QFETCH(int, items);
    QFETCH(bool, resolutionRead);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, expected);
    Rig rig;
    rig.itemChoice = items;
    rig.resolutionRead = resolutionRead;
    // Buffer 0 is seeded to prove it is emptied whichever way the Read ends.
    rig.ctx.state.TestcardBuffers[0] = TestcardSegments(5, QByteArray(32, 'x'));
    for (int a : answers)
        rig.prompter.answer(PromptAnswer(a));
    rig.click(1);
    QCOMPARE(rig.log, expected);
    QVERIFY(rig.prompter.allAnswered());
    // Emptied before the item dialog, so also when cancelled.
    QCOMPARE(rig.ctx.state.TestcardBuffers[0], TestcardSegments{QByteArray()});
    rig.checkClosed();
}

// With no abort or failure, a count of c reads cards 0 to c-1, but a count of 16 reads only cards
// 0 to 13, the same as 14. A failed card is skipped and the reads go on; an aborted card stops the
// loop and the save question is not asked.
void TestWholeTransfers::readCardsByCount_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("abortAt");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<bool>("saveAsked");
    QTest::addColumn<QList<int>>("held"); // the buffers that hold a card afterwards
    QTest::newRow("count 0") << 0 << true << -1 << -1 << QStringList() << false << QList<int>{};
    QTest::newRow("count 2") << 2 << true << -1 << -1 << L({"readCard(0)", "readCard(1)"}) << true
                             << QList<int>{0, 1};
    QStringList to13, to14;
    QList<int> cards13;
    for (int k = 0; k <= 13; ++k) {
        to13 << QStringLiteral("readCard(%1)").arg(k);
        cards13 << k;
    }
    to14 = to13 + QStringList{QStringLiteral("readCard(14)")};
    QTest::newRow("count 14") << 14 << true << -1 << -1 << to13 << true << cards13;
    QTest::newRow("count 15") << 15 << true << -1 << -1 << to14 << true << cards13 + QList<int>{14};
    QTest::newRow("count 16 reads 0 to 13") << 16 << true << -1 << -1 << to13 << true << cards13;
    // A card read in part takes no buffer; the cards read whole keep theirs.
    QTest::newRow("abort during card 1")
        << 5 << true << 1 << -1 << L({"readCard(0)", "readCard(1)"}) << false << QList<int>{0};
    QTest::newRow("card 1 unanswered")
        << 3 << true << -1 << 1 << L({"readCard(0)", "readCard(1)", "readCard(2)"}) << true
        << QList<int>{0, 2};
    QTest::newRow("no reply") << 0 << false << -1 << -1 << QStringList() << false << QList<int>{};
}

void TestWholeTransfers::readCardsByCount() {
    QFETCH(int, count);
    QFETCH(bool, answered);
    QFETCH(int, abortAt);
    QFETCH(int, failAt);
    QFETCH(QStringList, cards);
    QFETCH(bool, saveAsked);
    QFETCH(QList<int>, held);
    Rig rig;
    rig.itemChoice = ItemTestcards;
    rig.count = count;
    rig.countAnswered = answered;
    rig.abortAtRead = abortAt;
    rig.failAtRead = failAt;
    // Every row reaches the card step, so this answer is always used; the second is queued only
    // where a save is expected.
    rig.prompter.answer(PromptAnswer::Ok); // "Reading all testcards may take a long time"
    if (saveAsked)
        rig.prompter.answer(PromptAnswer::Ok); // "Save to file?"
    rig.click(1);

    QStringList expected =
        L({"online", "menus off", "timer off", "items(15, Select Items To Read)", "progress",
           "hide progress", "progress", "text(Reading Testcards)", "count request"});
    // Exactly one prompt, the long-time question, is asked when the count gets no reply.
    if (!answered) {
        // The count's own read tells why (its box, or the loss of the scaler): nothing more.
        expected << L({"close progress", "timer on", "menus on"});
        QCOMPARE(rig.prompter.asked().size(), 1);
    } else {
        expected << cards << QStringLiteral("close progress");
        if (saveAsked)
            expected << QStringLiteral("saveAll(%1)").arg(cards.isEmpty() ? 1 : 9);
        expected << L({"text(Updating display)", "setControls(sends=false)", "close progress",
                       "timer on", "menus on"});
    }
    QCOMPARE(rig.log, expected);
    QVERIFY(rig.prompter.allAnswered());
    rig.checkClosed();
    // All fifteen buffers are checked: a buffer holds its card's letters only if that card was
    // read whole, otherwise it is emptied.
    for (int k = 0; k < 15; ++k)
        QCOMPARE(rig.ctx.state.TestcardBuffers[size_t(k)],
                 held.contains(k) ? TestcardSegments(3, QByteArray(32, char('a' + k)))
                                  : TestcardSegments{QByteArray()});
}

// The window holds all four kinds, so 15 is offered. resendCard numbers are the buffer index plus
// one (0 gives 1, 14 gives 15), and buffer 5, at bound 1, is skipped.
void TestWholeTransfers::programSequence() {
    Rig rig;
    rig.ctx.state.ResolutionArray.resize(3);
    rig.ctx.state.PresetArray[0].Count = 2;
    rig.ctx.state.TestcardBuffers[0] = TestcardSegments(3);
    rig.ctx.state.TestcardBuffers[14] = TestcardSegments(4);
    rig.ctx.state.TestcardBuffers[5] = TestcardSegments(2); // bound 1: not sent
    rig.itemChoice = 15;
    rig.click(2);
    QCOMPARE(rig.log, L({"online",
                         "menus off",
                         "timer off",
                         "items(15, Select Items To Programe)",
                         "progress(no owner)",
                         "text(Programming Settings)",
                         "programSettings",
                         "progress(no owner)",
                         "text(Programming Presets)",
                         "programPresets",
                         "progress(no owner)",
                         "text(Programming Resolution data)",
                         "programResolution",
                         "progress(no owner)",
                         "text(Programming TestCards)",
                         "resendCard(1)",
                         "resendCard(15)",
                         "close progress",
                         "menus on",
                         "timer on"}));
    rig.checkClosed();

    // Only the items the window holds are offered; cancelling programs nothing.
    Rig empty;
    // A new rig holds only settings, so the dialog offers 1, and choosing nothing leaves only the
    // timer and menus restored.
    empty.itemChoice = 0;
    empty.click(2);
    QCOMPARE(empty.log, L({"online", "menus off", "timer off", "items(1, Select Items To Programe)",
                           "timer on", "menus on"}));
    empty.checkClosed();
}

// The preset makes the mask 1 + 2 = 3. Save shows no item dialog and does not touch the status
// timer.
void TestWholeTransfers::saveSequence() {
    Rig rig;
    rig.ctx.state.PresetArray[2].Count = 1;
    rig.click(3);
    QCOMPARE(rig.log, L({"online", "menus off", "saveAll(3)", "menus on"}));
    rig.checkClosed();
}

void TestWholeTransfers::loadSequence_data() {
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("items");
    QTest::addColumn<QStringList>("expected");
    // After a good load the file name is empty and the mask 0 as the stub logs them. The table
    // goes to the database with true and the lists are refilled before the program question.
    const QStringList loaded = L({"online", "menus off", "loadAll(, 0)", "resToDb(true)",
                                  "refillLists", "setControls(sends=false)"});
    QTest::newRow("open dialog cancelled")
        << false << -1 << 0 << L({"online", "menus off", "loadAll(, 0)", "menus on"});
    QTest::newRow("not programmed")
        << true << int(PromptAnswer::No) << 0 << loaded + L({"menus on"});
    // Answering Yes leads to the item dialog offering 1 (settings only); choosing 0 programs
    // nothing and restores the timer.
    QTest::newRow("program items cancelled")
        << true << int(PromptAnswer::Yes) << 0
        << loaded + L({"items(1, Select Items To Programe)", "timer on", "menus on"});
    QTest::newRow("programmed") << true << int(PromptAnswer::Yes) << 1
                                << loaded + L({"items(1, Select Items To Programe)",
                                               "progress(no owner)", "text(Programming Settings)",
                                               "programSettings", "close progress", "menus on"});
}

// Buffer 2 is seeded to check that Load empties it in each row, even when the open dialog is
// cancelled.
void TestWholeTransfers::loadSequence() {
    QFETCH(bool, loaded);
    QFETCH(int, answer);
    QFETCH(int, items);
    QFETCH(QStringList, expected);
    Rig rig;
    rig.loadResult = loaded;
    rig.itemChoice = items;
    rig.ctx.state.TestcardBuffers[2] = TestcardSegments(4);
    if (answer >= 0)
        rig.prompter.answer(PromptAnswer(answer));
    rig.click(4);
    QCOMPARE(rig.log, expected);
    if (answer >= 0)
        QCOMPARE(rig.prompter.asked().at(0).text, QStringLiteral("Program scaler ?"));
    QCOMPARE(rig.ctx.state.TestcardBuffers[2], TestcardSegments{QByteArray()});
    rig.checkClosed();
}

// timerWasOff says whether the command turned the status timer off and so must turn it back on.
// programQuestion marks Defaults, whose Yes comes before the error prompt.
void TestWholeTransfers::errorAnsweredNoClosesBracket_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("timerWasOff");
    QTest::addColumn<bool>("programQuestion");
    QTest::newRow("Defaults, programming")
        << 0 << QStringLiteral("programSettings") << false << true;
    QTest::newRow("Read, settings") << 1 << QStringLiteral("readSettings") << true << false;
    QTest::newRow("Read, update") << 1 << QStringLiteral("setControls") << true << false;
    QTest::newRow("Program, presets") << 2 << QStringLiteral("programPresets") << true << false;
    QTest::newRow("Save") << 3 << QStringLiteral("saveAll") << false << false;
    QTest::newRow("Load, lists") << 4 << QStringLiteral("refillLists") << false << false;
    // Tools > Presets (10 Read, 11 Program): the status poll is off for the whole command.
    QTest::newRow("Read Presets") << 10 << QStringLiteral("readPresets") << true << false;
    QTest::newRow("Program Presets") << 11 << QStringLiteral("programPresets") << true << false;
}

void TestWholeTransfers::errorAnsweredNoClosesBracket() {
    QFETCH(int, command);
    QFETCH(QString, failing);
    QFETCH(bool, timerWasOff);
    QFETCH(bool, programQuestion);
    Rig rig;
    rig.failIn = failing;
    rig.itemChoice = 3;
    // A preset with a count makes Program and Tools > Program Presets actually reach
    // programPresets.
    rig.ctx.state.PresetArray[0].Count = 1;
    if (programQuestion)
        rig.prompter.answer(PromptAnswer::Yes);
    rig.prompter.answer(PromptAnswer::No); // "An Error Occured in the application"
    if (command == 10)
        rig.t.mnu_tools_readpresets_Click();
    else if (command == 11)
        rig.t.mnu_tools_programpresets_Click();
    else
        rig.click(command);
    QVERIFY(rig.prompter.allAnswered());
    // The last prompt asked must be the error report, so no prompt comes after a No.
    QVERIFY(rig.prompter.asked().back().text.contains(QStringLiteral("Attempt to continue?")));
    // The window is usable again: menus on, the timer back, the progress window closed.
    QCOMPARE(rig.log.last(), QStringLiteral("menus on"));
    QCOMPARE(rig.log.contains(QStringLiteral("timer on")), timerWasOff);
    if (rig.log.contains(QStringLiteral("progress")) ||
        rig.log.contains(QStringLiteral("progress(no owner)")))
        QVERIFY(rig.log.contains(QStringLiteral("close progress")));
    // Only Defaults, Read, Program and Load bring the scaler online; Save and the Tools commands
    // (10, 11) are checked without it.
    rig.checkClosed(command < 3 || command == 4);
}

// Going on after an error goes on with the next statement of the command.
void TestWholeTransfers::errorAnsweredYesGoesOn_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("items");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("goesOn");
    // Each row's answers cover every prompt in order. In "Read, first card" that is Ok for the
    // long-time question, Yes for each failed card and Ok for the save; with no card read, saveAll
    // gets 3 because preset 0 has a count.
    const int yes = int(PromptAnswer::Yes), ok = int(PromptAnswer::Ok);
    QTest::newRow("Read, item choice not stored")
        << 1 << QStringLiteral("items") << 1 << QList<int>{yes}
        << L({"items(15, Select Items To Read)", "progress", "text(Reading Settings)",
              "readSettings", "text(Updating display)", "menus on"});
    QTest::newRow("Read, first card")
        << 1 << QStringLiteral("readCard") << 8 << QList<int>{ok, yes, yes, ok}
        << L({"readCard(0)", "readCard(1)", "close progress", "saveAll(3)",
              "text(Updating display)", "menus on"});
    // The first Yes is the program question and the second goes on after the failed window update.
    QTest::newRow("Defaults, window update")
        << 0 << QStringLiteral("setControls") << 0 << QList<int>{yes, yes}
        << L({"setControls(sends=false)", "progress", "text(Programming factory defaults...)",
              "programSettings", "close progress", "menus on"});
    QTest::newRow("Program, settings")
        << 2 << QStringLiteral("programSettings") << 3 << QList<int>{yes}
        << L({"programSettings", "progress(no owner)", "text(Programming Presets)",
              "programPresets", "close progress", "menus on", "timer on"});
    // After Yes the Load goes on to setControls and then asks the program question, which is
    // answered No.
    QTest::newRow("Load, lists") << 4 << QStringLiteral("refillLists") << 0
                                 << QList<int>{yes, int(PromptAnswer::No)}
                                 << L({"refillLists", "setControls(sends=false)", "menus on"});
}

void TestWholeTransfers::errorAnsweredYesGoesOn() {
    QFETCH(int, command);
    QFETCH(QString, failing);
    QFETCH(int, items);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, goesOn);
    Rig rig;
    rig.failIn = failing;
    rig.itemChoice = items;
    // Two cards, so the card row fails both reads (readCard matches every number) and then goes on
    // to the save.
    rig.count = 2;
    rig.ctx.state.PresetArray[0].Count = 1;
    for (int a : answers)
        rig.prompter.answer(PromptAnswer(a));
    rig.click(command);
    QVERIFY(rig.prompter.allAnswered());
    // On failure the whole log is printed, joined with '|', to show where the sequence differs.
    QVERIFY2(inOrder(rig.log, goesOn), qPrintable(rig.log.join(QLatin1Char('|'))));
    rig.checkClosed();
}

// Command 0 reads, 1 programs, 2 saves and 3 loads presets; 4 is a read whose service reports
// failure. An empty message means no prompt is expected.
void TestWholeTransfers::presetCommands_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("used");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message");
    QTest::newRow("read, presets found")
        << 0 << true << -1
        << L({"menus off", "timer off", "progress", "text(Reading Presets )", "readPresets",
              "close progress", "savePresets", "timer on", "menus on"})
        << QString();
    // With no preset in use, the read still runs but nothing is saved, and one Ok answers the
    // notice.
    QTest::newRow("read, none found")
        << 0 << false << int(PromptAnswer::Ok)
        << L({"menus off", "timer off", "progress", "text(Reading Presets )", "readPresets",
              "close progress", "timer on", "menus on"})
        << QStringLiteral("Read Presets: No Presets found");
    // A read that stopped part-way left the presets in hand, which are not the scaler's.
    QTest::newRow("read stopped part-way")
        << 4 << true << -1
        << L({"menus off", "timer off", "progress", "text(Reading Presets )", "readPresets",
              "close progress", "timer on", "menus on"})
        << QString();
    QTest::newRow("program, none loaded") << 1 << false << int(PromptAnswer::Ok)
                                          << L({"menus off", "timer off", "timer on", "menus on"})
                                          << QStringLiteral("Program Presets: No Presets Loaded");
    QTest::newRow("program") << 1 << true << -1
                             << L({"menus off", "timer off", "progress",
                                   "text(Programming Presets )", "programPresets", "close progress",
                                   "timer on", "menus on"})
                             << QString();
    // The save notice carries the title and text written here, not a Save title.
    QTest::newRow("save, none found") << 2 << false << int(PromptAnswer::Ok)
                                      << L({"menus off", "timer off", "timer on", "menus on"})
                                      << QStringLiteral("Read Presets: No Presets found");
    QTest::newRow("load answered No")
        << 3 << true << int(PromptAnswer::No)
        << L({"menus off", "timer off", "loadPresets", "timer on", "menus on"})
        << QStringLiteral("Load Presets: Programme Presets into scaler ?");
    QTest::newRow("load answered Yes")
        << 3 << true << int(PromptAnswer::Yes)
        << L({"menus off", "timer off", "loadPresets", "progress", "text(Programming Presets )",
              "programPresets", "close progress", "timer on", "menus on"})
        << QStringLiteral("Load Presets: Programme Presets into scaler ?");
    QTest::newRow("load of empty presets asks nothing")
        << 3 << false << -1 << L({"menus off", "timer off", "loadPresets", "timer on", "menus on"})
        << QString();
}

// The read service held by t is replaced so that every preset read can record, while it runs,
// whether the long operation is set and the menus are off, and can fail for command 4.
void TestWholeTransfers::presetCommands() {
    QFETCH(int, command);
    QFETCH(bool, used);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    Rig rig;
    if (used)
        rig.ctx.state.PresetArray[3].Count = 4;
    if (answer >= 0)
        rig.prompter.answer(PromptAnswer(answer));
    bool timerOffDuring = false;
    rig.t.services().readPresets = [&] {
        rig.log << QStringLiteral("readPresets");
        timerOffDuring = rig.ctx.state.LongOperation && !rig.ctx.state.MenusEnabled;
        return command != 4;
    };
    switch (command) {
    case 0:
    case 4:
        rig.t.mnu_tools_readpresets_Click();
        QVERIFY(timerOffDuring);
        break;
    case 1:
        rig.t.mnu_tools_programpresets_Click();
        break;
    case 2:
        rig.t.mnu_tools_savepresets_Click();
        break;
    case 3:
        rig.t.mnu_tools_loadpresets_Click();
        break;
    }
    QCOMPARE(rig.log, expected);
    if (!message.isEmpty()) {
        QCOMPARE(rig.prompter.asked().size(), size_t(1));
        const PromptRequest& p = rig.prompter.asked()[0];
        QCOMPARE(p.title + QStringLiteral(": ") + p.text, message);
    } else {
        QVERIFY(rig.prompter.asked().empty());
    }
    // The Tools commands never bring the scaler online, so only the menus and the long-operation
    // flag are checked.
    rig.checkClosed(false);
}

// A Tools command run while another long operation holds the window leaves the long-operation
// flag set.
void TestWholeTransfers::presetCommandInsideAnotherLongOperation() {
    // The flag is set before the command, as if another operation already held the window; the
    // command still runs its full bracket but must not clear the flag.
    Rig rig;
    rig.ctx.state.LongOperation = true;
    rig.ctx.state.PresetArray[3].Count = 4;
    rig.t.mnu_tools_programpresets_Click();
    QCOMPARE(rig.log, L({"menus off", "timer off", "progress", "text(Programming Presets )",
                         "programPresets", "close progress", "timer on", "menus on"}));
    QVERIFY(rig.ctx.state.LongOperation);
}

// The fixture needs no widgets, so a GUI-less application suffices.
QTEST_GUILESS_MAIN(TestWholeTransfers)
#include "tst_whole_transfers.moc"
