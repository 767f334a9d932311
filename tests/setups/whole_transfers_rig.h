#pragma once
// The main window with the whole transfers and the test-card commands installed as the program
// installs them, against the simulator, which can hold its own values, presets, a resolution
// table and test cards; the item dialog is answered with OK as soon as it is up.
#include "brief_deadlines.h"
#include "config_store.h"
#include "file_bytes.h"
#include "frm_loadsaveoptions.h"
#include "frm_progress.h"
#include "install_setups.h"
#include "install_transfers.h"
#include "main_widgets.h"
#include "main_window_rig.h"
#include "resolution_transfer.h"
#include "setup_files.h"
#include "sim_block_frames.h"
#include "test_records.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// A card 4 pixels wide whose blocks after its header are `fill`, ended as a stream is: a block
// holding the end code and its padding (where a read back stops), then the closing block.
inline QByteArray card(int blocks, char fill) {
    QByteArray c(blocks * 32, fill);
    c.replace(40, 4, QByteArray::fromHex("04000400"));
    return c + QByteArray(64, '\0');
}

// What the scaler holds.
struct Held {
    std::vector<int> values;
    std::array<QList<q5sim::SimPresets::Entry>, 5> presets;
    QList<QByteArray> table;
    std::array<QByteArray, 15> cards;
    bool operator==(const Held&) const = default;
};

struct Rig : MainWindowRig {
    q5sim::BlockFrames blocks{sim};
    QTimer dialogs; // answers the item dialog with OK once it is up
    int itemDialogs = 0;

    Rig() {
        ProgramSettings& p = ctx.state.Settings;
        p.AllSettings = p.AllPresets = p.AllResolution = p.AllTestcards = true;
        installTransfers(*win, ctx);
        installSetups(*win, ctx);
        win->show();
        QObject::connect(&dialogs, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<frm_LoadSaveOptions*>(QApplication::activeModalWidget())) {
                ++itemDialogs;
                d->cmd_ok()->click();
            }
        });
        dialogs.start(2);
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Brings the scaler on-line the way the program does.
    bool online() {
        if (!connectSim())
            return false;
        win->Main_scaler_State(ScalerState::Online);
        return ctx.state.ScalerOnline && ctx.state.MenusEnabled;
    }

    // The scaler's own setup: a value on every channel a read covers, presets 0 and 3, a table of
    // three resolutions and cards 0 and 1.
    void seedScaler() {
        for (int dt = 128; dt <= 255; ++dt) {
            const DataTypeRecord& r = ctx.state.dt(dt);
            if (r.ReadOnly || r.NotBulk || dt == 216 || dt == 217 || (dt >= 241 && dt <= 244))
                continue;
            ChannelRange ch{0, 0};
            if (r.PerInput)
                ch = perInputChannels(r, ChannelUse::BulkRead, false);
            for (int c = ch.first; c <= ch.last; ++c)
                sim.setValue(dt, c, 1 + (dt + c) % 2);
        }
        sim.presets().setEntries(0, {{150, 3}, {160, 200}, {134, 77}});
        sim.presets().setEntries(3, {{171, 1}});
        // The table goes in as the panel programs one; the panel then goes back to its own.
        AppState& st = ctx.state;
        const ResolutionArrayType own = st.ResolutionArray;
        st.ResolutionArray = {ResolutionRecord{},
                              timingEntry("Studio 1", "R", 47712.0, 1664, 798, 1280, 768),
                              timingEntry("Wall 2", "RC", 31469.0, 800, 525, 640, 480),
                              timingEntry("Gallery 3", "RY", 67500.0, 2200, 1125, 1920, 1080)};
        QVERIFY(Resolution_Program(ctx, nullptr));
        st.ResolutionArray = own;
        blocks.setTestcard(0, card(20, '\x5A'));
        blocks.setTestcard(1, card(9, '\x3C'));
        prompter.clear();
    }
    // Forgets the presets, the table and the cards (a scaler that lost them).
    void wipeScaler() {
        for (int p = 0; p < 5; ++p)
            sim.presets().setEntries(p, {});
        blocks.handle(QByteArray::fromHex("530324043F"));
        for (int k = 0; k < 15; ++k)
            blocks.setTestcard(k, QByteArray());
    }
    Held held() const {
        Held h;
        for (int dt = 128; dt <= 256; ++dt)
            for (int c = 0; c < 11; ++c)
                h.values.push_back(sim.value(dt, c));
        for (int p = 0; p < 5; ++p)
            h.presets[size_t(p)] = const_cast<q5sim::ScalerSim&>(sim).presets().entries(p);
        for (int i = 0; i < blocks.resolutionEntries(); ++i)
            h.table << blocks.resolutionPage(i, 0) << blocks.resolutionPage(i, 1);
        for (int k = 0; k < 15; ++k)
            h.cards[size_t(k)] = blocks.testcard(k);
        return h;
    }

    void click(int option) {
        QTest::mouseClick(c<QWidget>(controlObjectName("img_topoption", option)), Qt::LeftButton);
    }
    // After a command: menus and top bar open, the status poll running, on-line, no long
    // operation, the progress window closed.
    void checkUsable() {
        QVERIFY(ctx.state.MenusEnabled);
        QVERIFY(win->menuItem(QStringLiteral("mnu_tools"))->isEnabled());
        QVERIFY(win->tmr_readvariablesettings()->isActive());
        QVERIFY(ctx.state.ScalerOnline);
        QVERIFY(!ctx.state.LongOperation);
        QVERIFY(!win->progressWindow().window().isLoaded());
        QVERIFY(win->progressWindow().window().isHidden());
        // The test decides when the status poll reads.
        win->tmr_readvariablesettings()->stop();
    }
    // After a loss: the lamp, the flags, the status poll, the link, the top bar and the Tools menu
    // all say off-line, and the long operation is over.
    void checkOffline() {
        const AppState& s = ctx.state;
        QCOMPARE(win->stateColour(), QColor(255, 0, 0));
        QCOMPARE(win->stateCaption()->text(), QStringLiteral(" Scaler OFF-Line"));
        QVERIFY(!s.ScalerOnline);
        QCOMPARE(s.ScalerDisabled, 1);
        QVERIFY(!win->tmr_readvariablesettings()->isActive());
        QVERIFY(!ctx.link.IsOpen());
        QVERIFY(!s.MenusEnabled);
        QVERIFY(!s.LongOperation);
        QVERIFY(!win->progressWindow().window().isLoaded());
        QCOMPARE(win->menuItem(QStringLiteral("mnu_tools_online"))->text(),
                 QStringLiteral("Bring scaler online"));
        QVERIFY(win->menuItem(QStringLiteral("mnu_tools_online"))->isEnabled());
    }
    // Writes "default.q5s" holding the panel's present (default) settings.
    void writeDefaults() {
        prompter.answerSaveFile(path("default.q5s"));
        int items = ItemSettings;
        QVERIFY(SetupFiles(ctx, [](int offered, const QString&, int& chosen) {
                    chosen = offered;
                }).User_SaveALL(items));
    }
    // Reads everything, answering the test-card and save questions.
    void readAll(const QString& saveTo) {
        prompter.answer(PromptAnswer::Ok); // "Reading all testcards may take a long time"
        prompter.answer(saveTo.isEmpty() ? PromptAnswer::Cancel : PromptAnswer::Ok);
        if (!saveTo.isEmpty()) {
            prompter.answerSaveFile(saveTo);
            prompter.answer(PromptAnswer::Ok); // the table's last entry is left out of the file
        }
        click(1);
    }
    // The simulator answers `after` exchanges, then none (-1 count) or `count`; each exchange gets
    // the short answer time only when it will go unanswered (set as the one before it goes out).
    void silentFrom(int after, int count = -1) {
        sim.setFault(q5sim::Fault::Silent, count, after);
        deadlines.reset();
        deadlines = std::make_unique<BriefDeadlines>(ctx.link, BriefDeadlines::from(after, count));
    }
    std::unique_ptr<BriefDeadlines> deadlines;
    // Presses Abort on the progress window when the `nth` frame for which `match` holds goes out.
    void abortOn(std::function<bool(const QByteArray&)> match, int nth) {
        auto seen = std::make_shared<int>(0);
        QObject::connect(&ctx.link, &ScalerLink::sent, win.get(),
                         [this, match, nth, seen](const QByteArray& b) {
                             if (match(b) && ++*seen == nth)
                                 win->progressWindow().window().cmd_progress_abort()->click();
                         });
    }
};

// A parameter frame of command `cmd` ("80" read, "00" write); of a preset data type (241..244)
// or of any other.
inline bool parameterFrame(const QByteArray& b, const char* cmd, bool preset) {
    if (!b.startsWith(QByteArray("F") + cmd))
        return false;
    const QByteArray dt = b.mid(5, 2);
    return preset == (dt >= "F1" && dt <= "F4");
}

} // namespace
