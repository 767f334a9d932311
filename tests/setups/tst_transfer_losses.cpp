// A scaler that stops answering in the middle of a transfer of blocks or counts (the resolution
// table, the test cards) or of the read of every setting, on the main window against the
// simulator: the transfer stops, one box says where, the scaler is drawn off-line (lamp,
// ScalerOnline, status poll, menus) and nothing more goes on the line; a transfer that stopped
// on a miss asks the scaler whether it is still there before it says so, and the command around
// it stops too (no card is sent into the silence, no "Save to file?" for cards that were not
// read).
#include "whole_transfers_rig.h"

#include "frm_imageinfo.h"
#include "loss_box.h"
#include "picture_file.h"
#include "scaler_read.h"

#include <QLineEdit>

namespace {

enum Command {
    ReadCards,                // the top bar's Read of the test cards
    ReadTable,                // the top bar's Read of the resolution table
    ProgramTable,             // the top bar's Program of the table and the cards
    ProgramCards,             // the top bar's Program of the cards
    ToolsReadCard,            // Tools > Read Testcard
    ToolsProgramCard,         // Tools > Program Testcard of a ".tc" file
    ToolsProgramPicture,      // Tools > Program Testcard of a picture, its ".tc" copy declined
    ToolsProgramPictureSaved, // the same, the compressed picture saved as a ".tc" file
    ReadSettingsOnly          // the read of every setting on its own (Main_ReadScalerSettings)
};

} // namespace

class TestTransferLosses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scalerThatStopsAnsweringIsLostOnce_data();
    void scalerThatStopsAnsweringIsLostOnce();
};

void TestTransferLosses::scalerThatStopsAnsweringIsLostOnce_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("after");         // exchanges answered before the answers stop
    QTest::addColumn<int>("sent");          // frames the panel put on the line in all
    QTest::addColumn<QString>("stoppedAt"); // the box's line that says where the answers stopped
    // What went out after the first unanswered frame: only the firmware-version read that asks
    // whether the scaler is still there, never a block or count of another card.
    QTest::addColumn<QList<QByteArray>>("asked");
    // What comes back instead of each answer from then on: nothing, or garbage.
    QTest::addColumn<QByteArray>("instead");
    const QByteArray version("F8000D252\r");
    const QList<QByteArray> twice{version, version};
    const QByteArray garbage("~#?!%\r");
    QTest::newRow("Read, silent right after the card count")
        << int(ReadCards) << 1 << 4
        << "Reading a test card stopped at test card 1: nothing more of the transfer was sent."
        << twice << QByteArray();
    // The count, card 1's count and its blocks 0 to 2 are answered; block 3 is not.
    QTest::newRow("Read, silent part-way through the first card")
        << int(ReadCards) << 5 << 8
        << "Reading a test card stopped at test card 1, block 3: nothing more of the transfer was "
           "sent."
        << twice << QByteArray();
    QTest::newRow("Read, silent right after the resolution count")
        << int(ReadTable) << 1 << 4
        << "Reading the resolution table stopped at resolution entry 1, page 1: nothing more of "
           "the transfer was sent."
        << twice << QByteArray();
    // The table's start frame goes unanswered and the scaler is asked twice more: no card is
    // sent.
    QTest::newRow("Program, silent from the table's start frame")
        << int(ProgramTable) << 0 << 3
        << "Programming the resolution table stopped at its start frame: nothing more of the "
           "transfer was sent."
        << twice << QByteArray();
    // The start frame and entry 1's first page are acknowledged; its second page is not.
    QTest::newRow("Program, silent part-way through the table")
        << int(ProgramTable) << 2 << 5
        << "Programming the resolution table stopped at resolution entry 1, page 2: nothing more "
           "of the transfer was sent."
        << twice << QByteArray();
    QTest::newRow("Program, silent part-way through the first card")
        << int(ProgramCards) << 5 << 8
        << "Programming a test card stopped at test card 1, block 5: nothing more of the transfer "
           "was sent."
        << twice << QByteArray();
    QTest::newRow("Tools > Read Testcard, silent from the start")
        << int(ToolsReadCard) << 0 << 3
        << "Reading a test card stopped at the count of test cards: nothing more of the transfer "
           "was sent."
        << twice << QByteArray();
    // The card count of the dialog and blocks 0 to 2 are answered; block 3 is not.
    QTest::newRow("Tools > Program Testcard, silent part-way through the card")
        << int(ToolsProgramCard) << 4 << 7
        << "Programming a test card stopped at test card 1, block 3: nothing more of the transfer "
           "was sent."
        << twice << QByteArray();
    // The card count of the dialog and blocks 0 to 3 (the header and the first blank lines) are
    // answered; block 4 is not. Saved or not, no block follows it.
    QTest::newRow("Tools > Program Testcard of a picture, not saved, silent part-way")
        << int(ToolsProgramPicture) << 5 << 8
        << "Programming a test card stopped at test card 1, block 4: nothing more of the transfer "
           "was sent."
        << twice << QByteArray();
    QTest::newRow("Tools > Program Testcard of a picture, saved, silent part-way")
        << int(ToolsProgramPictureSaved) << 5 << 8
        << "Programming a test card stopped at test card 1, block 4: nothing more of the transfer "
           "was sent."
        << twice << QByteArray();
    QTest::newRow("read of the settings alone, silent part-way")
        << int(ReadSettingsOnly) << 40 << 43
        << "Reading settings: the first exchange without a usable answer was data type 163, "
           "channel 0; the last exchange sent was data type 165, channel 0, and nothing more of "
           "the transfer was sent."
        << QList<QByteArray>{"F8000A424\r", "F8000A525\r"} << QByteArray();
    // Garbage in place of a block or of the answers that follow is no silence.
    QTest::newRow("Read, garbage part-way through the first card")
        << int(ReadCards) << 5 << 8
        << "Reading a test card stopped at test card 1, block 3: nothing more of the transfer was "
           "sent."
        << twice << garbage;
    QTest::newRow("Read, garbage right after the resolution count")
        << int(ReadTable) << 1 << 4
        << "Reading the resolution table stopped at resolution entry 1, page 1: nothing more of "
           "the transfer was sent."
        << twice << garbage;
}

void TestTransferLosses::scalerThatStopsAnsweringIsLostOnce() {
    QFETCH(int, command);
    QFETCH(int, after);
    QFETCH(int, sent);
    QFETCH(QString, stoppedAt);
    QFETCH(QList<QByteArray>, asked);
    QFETCH(QByteArray, instead);
    Rig rig;
    ProgramSettings& p = rig.ctx.state.Settings;
    p.AllSettings = p.AllPresets = p.AllResolution = p.AllTestcards = false;
    QVERIFY(rig.online());
    rig.seedScaler();
    for (int k = 2; k < 15; ++k)
        rig.blocks.setTestcard(k, card(4, char('a' + k)));
    rig.win->tmr_readvariablesettings()->stop();
    AppState& s = rig.ctx.state;
    s.ResolutionArray = {ResolutionRecord{}, timingEntry("Held", "R", 31469.0, 800, 525, 640, 480),
                         timingEntry("Held 2", "R", 31469.0, 800, 525, 640, 480)};
    const ResolutionArrayType table = s.ResolutionArray;
    s.TestcardBuffers[0] = TestcardSegments(10, QByteArray(32, 'x'));
    s.TestcardBuffers[1] = TestcardSegments(10, QByteArray(32, 'y'));
    rig.sim.clearCommands();
    const int writes = rig.blocks.writesReceived();

    // The silence: every exchange after the first `after` goes unanswered and is waited out
    // briefly (switched as the last answered one goes out); those before it get patient
    // deadlines.
    const auto brief = [&rig] {
        LinkTimings t = rig.ctx.link.timings();
        for (int* d : {&t.answerMs, &t.resolutionStartMs, &t.resolutionPageAckMs,
                       &t.resolutionCountMs, &t.resolutionPageReadMs, &t.testcardAckMs,
                       &t.testcardBlockReadMs, &t.testcardCountMs})
            *d = 100;
        rig.ctx.link.timings() = t;
    };
    // Garbage answers every frame from the first unanswered one on, which is on the line, not
    // yet read, when the link says it was sent.
    const auto garbageFromNow = [&rig, instead] {
        rig.sim.setInputOverride([instead](const QByteArray& in) {
            return q5sim::ScalerSim::Handled{in.size(), instead};
        });
    };
    int frames = 0;
    QList<QByteArray> afterTheMiss;
    QObject::connect(&rig.ctx.link, &ScalerLink::sent, rig.win.get(), [&](const QByteArray& b) {
        if (++frames == after)
            brief();
        if (frames == after + 1 && !instead.isEmpty())
            garbageFromNow();
        if (frames > after + 1)
            afterTheMiss << b;
    });
    if (after == 0)
        brief();
    if (instead.isEmpty())
        rig.sim.setFault(q5sim::Fault::Silent, -1, after);

    switch (Command(command)) {
    case ReadCards:
        p.AllTestcards = true;
        rig.prompter.answer(PromptAnswer::Ok); // "Reading all testcards may take a long time"
        rig.prompter.answer(PromptAnswer::Ok); // the one box
        rig.click(1);
        break;
    case ReadTable:
        p.AllResolution = true;
        rig.prompter.answer(PromptAnswer::Ok);
        rig.click(1);
        break;
    case ProgramTable:
        p.AllResolution = p.AllTestcards = true;
        rig.prompter.answer(PromptAnswer::Ok);
        rig.click(2);
        break;
    case ProgramCards:
        p.AllTestcards = true;
        rig.prompter.answer(PromptAnswer::Ok);
        rig.click(2);
        break;
    case ToolsReadCard:
        rig.prompter.answer(PromptAnswer::Ok);
        rig.win->menuItem(QStringLiteral("mnu_tools_readtestcard"))->trigger();
        break;
    case ToolsProgramCard:
    case ToolsProgramPicture:
    case ToolsProgramPictureSaved: {
        const char* chosen = command == ToolsProgramCard ? "card.tc" : "picture.png";
        QFile file(rig.path(chosen));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(command == ToolsProgramCard ? card(8, '\x21') : pngPictureBytes());
        file.close();
        rig.prompter.answerOpenFile(rig.path(chosen));
        if (command == ToolsProgramPicture) {
            rig.prompter.answer(PromptAnswer::No); // "Save the compressed image?"
        } else if (command == ToolsProgramPictureSaved) {
            rig.prompter.answer(PromptAnswer::Yes);
            rig.prompter.answerSaveFile(rig.path("picture.tc"));
        }
        rig.prompter.answer(PromptAnswer::Ok);
        // The card dialog: a picture's title is typed in, a ".tc" file's comes from its header.
        QTimer dialog;
        QObject::connect(&dialog, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<frm_imageinfo*>(QApplication::activeModalWidget())) {
                if (d->txt_image_title()->text().isEmpty())
                    d->txt_image_title()->setText(QStringLiteral("Picture"));
                d->findChild<QPushButton*>(QStringLiteral("cmd_program_image"))->click();
            }
        });
        dialog.start(2);
        rig.win->menuItem(QStringLiteral("mnu_tools_logoupload"))->trigger();
        break;
    }
    case ReadSettingsOnly:
        rig.prompter.answer(PromptAnswer::Ok);
        QVERIFY(!Main_ReadScalerSettings(*rig.win));
        break;
    }

    QCOMPARE(frames, sent);
    QCOMPARE(afterTheMiss, asked);
    if (command == ProgramTable)
        // The table's pages up to the unanswered one (after the start frame, one per answered
        // exchange), and no card block into the silence.
        QCOMPARE(rig.blocks.writesReceived(), writes + after);
    QVERIFY(rig.prompter.allAnswered());
    const QString why = instead.isEmpty() ? kStoppedAnswering : kAnswersDamaged;
    QVERIFY(lossBoxSays(rig.prompter.asked().back(), why, stoppedAt));
    // A later run that finds the link lost says the same.
    QCOMPARE(rig.ctx.link.lastError(), why);
    for (const PromptRequest& r : rig.prompter.asked()) {
        QVERIFY2(r.text != QStringLiteral("Save to file?"), "cards not read are offered");
        QVERIFY2(!r.text.startsWith(QStringLiteral("No Reply")), qPrintable(r.text));
    }
    // Drawn off-line: lamp, flags, poll, link, the top bar and the menus.
    rig.checkOffline();
    // A read that stopped replaces nothing; the link's own report of the loss says nothing more.
    QVERIFY(s.ResolutionArray == table);
    QCoreApplication::processEvents();
    QCOMPARE(frames, sent);
    QCOMPARE(rig.prompter.unexpected(), QStringList());
}

QTEST_MAIN(TestTransferLosses)
#include "tst_transfer_losses.moc"
