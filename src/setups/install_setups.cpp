/*
 * Connects the setups subsystem to the main window and the start-up. installSetups installs the
 * macro transport, gives the setup files an item chooser, and builds one WholeTransfers from the
 * services of servicesFor; the page and Tools menu handlers hold it by shared pointer. Those
 * services hold the window and the Shared state by raw pointer and the context by reference.
 * Keeper objects parented to the window keep the macro transport's result and the Shared state
 * alive until the window goes.
 */
#include "install_setups.h"

#include "HiResPerc.h"
#include "app_context.h"
#include "bulk_transfer.h"
#include "control_catalogue.h"
#include "frm_loadsaveoptions.h"
#include "frm_main.h"
#include "frm_progress.h"
#include "list_loader.h"
#include "macro_window.h"
#include "presets.h"
#include "resolution_store.h"
#include "resolution_transfer.h"
#include "setup_files.h"
#include "startup.h"
#include "testcard_module.h"
#include "whole_transfers.h"
#include "window_services.h"

#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QSqlDatabase>
#include <QTimer>
#include <memory>
#include <optional>

namespace {

// What the commands share for the program's run: the setup files, a test-card module of their own
// for a run without the transfers (when they are installed, cards go through theirs) and the
// command's wait cursor.
struct Shared {
    explicit Shared(AppContext& c) : ctx(c), files(c) {}
    // Made on first use and reused after that, so a run whose cards always go through the
    // context's hooks never builds one.
    TestcardModule& ownTestcards() {
        if (!testcards)
            testcards = std::make_unique<TestcardModule>(ctx);
        return *testcards;
    }
    AppContext& ctx;
    SetupFiles files;
    std::unique_ptr<TestcardModule> testcards;
    // hourglass fills this once and reuses it, and restoreCursor destroys it.
    std::optional<cls_WaitCursor> cursor;
};

// `shared` is captured as a raw pointer, so the services do not own it; it stays valid because
// installSetups hands it to a Keeper parented to the window. `ctx` is captured by reference and
// must outlive the services.
TransferServices servicesFor(frm_Main& w, AppContext& ctx, const std::shared_ptr<Shared>& sh) {
    TransferServices s;
    frm_Main* window = &w;
    Shared* shared = sh.get();
    // The window's connection is looked up by name at each call, and the false argument keeps the
    // lookup from opening it.
    auto db = [window] { return QSqlDatabase::database(window->databaseConnection(), false); };
    auto progress = [window]() -> frm_progress& { return window->progressWindow().window(); };

    s.disableMenu = [window](bool enabled) { window->Main_DisableMenu(enabled, true); };
    s.setControls = [window] { window->Main_SetControls(); };
    s.statusTimer = [window](bool on) {
        if (on)
            frm_Main::enableTimer(window->tmr_readvariablesettings());
        else
            window->tmr_readvariablesettings()->stop();
    };
    s.hourglass = [shared] {
        if (!shared->cursor)
            shared->cursor.emplace();
        shared->cursor->SetCursor(ScreenPointer::Hourglass);
    };
    s.restoreCursor = [shared] { shared->cursor.reset(); };
    // `chosen` is filled as soon as the dialog closes, so it holds the operator's pick even when
    // saving the remembered ticks throws.
    s.chooseItems = [window, &ctx](int offered, const QString& note, int& chosen) {
        chooseTransferItems(ctx.state, window, offered, note, chosen);
    };
    s.showProgress = [window, progress](bool withOwner) {
        progress().Show(withOwner ? window : nullptr);
    };
    s.hideProgress = [progress] { progress().Hide(); };
    s.closeProgress = [progress] { progress().Unload(); };
    s.stepText = [progress](const QString& t) { progress().lbl_imgstate()->setText(t); };

    s.saveAll = [shared](int& items) { return shared->files.User_SaveALL(items); };
    s.loadAll = [window, shared, &ctx](const QString& fileName, int& items) {
        const bool loaded = shared->files.User_LoadALL(window, fileName, items);
        // Loaded values are the setup's own: the window may send them back as known values.
        if (loaded)
            ctx.state.markAllValuesRead();
        return loaded;
    };
    s.readSettings = [&ctx, progress] { User_ReadSettings(ctx, progress().progress_image()); };
    s.programSettings = [&ctx, progress] { scaler_program(ctx, progress().progress_image()); };
    s.readPresets = [window, &ctx, progress] {
        return User_ReadPresets(ctx, &progress(),
                                [window] { window->Main_UpdateSettingsWindow(0); });
    };
    s.programPresets = [&ctx, progress] { User_ProgramPresets(ctx, &progress()); };
    s.savePresets = [&ctx] { return User_SavePresets(ctx); };
    s.loadPresets = [&ctx] { return User_LoadPresets(ctx); };
    s.readResolution = [&ctx, progress] { return Resolution_Read(ctx, &progress()); };
    s.programResolution = [&ctx, progress] {
        // An entry a setup file could not hold comes back empty at the end of the table (the
        // last one of a version-1 file, or one whose record the test cards took). It cannot be
        // sent and would stop the whole table: the entries before it are programmed.
        ResolutionArrayType& table = ctx.state.ResolutionArray;
        // Example: a table of 10 entries whose last two equal a default record gives used = 8. The
        // loop never trims below one entry.
        size_t used = table.size();
        while (used > 1 && table[used - 1] == ResolutionRecord{})
            --used;
        // Nothing to trim, so the table is sent as it is, with no copy.
        if (used == table.size()) {
            Resolution_Program(ctx, &progress());
            return;
        }
        // `held` is a full copy that the destructor puts back, so the trimmed entries return to
        // the table even when Resolution_Program throws.
        struct Restore {
            ResolutionArrayType& table;
            ResolutionArrayType held;
            ~Restore() { table = std::move(held); }
        } restore{table, table};
        table.resize(used);
        Resolution_Program(ctx, &progress());
    };
    s.resolutionToDatabase = [&ctx, db](bool flag) {
        QSqlDatabase conn = db();
        Main_ResArraytoResDB(conn, flag, ctx);
    };
    s.refillOutputImageLists = [window, &ctx, db] {
        QSqlDatabase conn = db();
        // Lists are numbered from 0, and the first index with no control ends the loop, so a gap
        // in the numbering leaves any later list unfilled.
        for (int i = 0;; ++i) {
            auto* list = window->ctl<QComboBox>(controlObjectName("cbo_set_opimage", i));
            if (!list)
                break;
            Main_LoadListDB(list, conn,
                            QStringLiteral("Select Name From Resolution  ORDER BY inumber"),
                            ctx.errors);
        }
    };
    s.testcardCount = [shared] {
        return shared->ownTestcards().readCardCount(QStringLiteral("the count of test cards"));
    };
    s.readTestcard = [shared, &ctx, progress](TestcardSegments& card, int cardNo) {
        // The context's hooks are used when they are set; otherwise the cards go through Shared's
        // module, made on first use.
        if (ctx.services.readTestcard)
            return ctx.services.readTestcard(card, cardNo, &progress());
        return shared->ownTestcards().Image_ReadTestcard(card, cardNo, &progress());
    };
    s.resendTestcard = [shared, &ctx, progress](const TestcardSegments& card, int number) {
        if (ctx.services.resendTestcard)
            ctx.services.resendTestcard(card, number, &progress());
        else
            shared->ownTestcards().Image_ResendTestcard(card, number, &progress());
    };
    return s;
}

// Keeps the objects behind the window's handlers alive as long as the window.
class Keeper : public QObject {
public:
    using QObject::QObject;
    // The window, as QObject parent, deletes the Keeper and so releases whatever this holds.
    std::shared_ptr<void> held;
};

} // namespace

void installSetups(frm_Main& window, AppContext& ctx) {
    auto* macros = new Keeper(&window);
    macros->held = installMacroTransport(window, ctx);

    // Whole transfers read and resend test cards through the transfers' module when the
    // transfers are installed (their Tools > Testcards commands stay theirs).
    auto shared = std::make_shared<Shared>(ctx);
    shared->files.setItemChooser([&window, &ctx](int offered, const QString& note, int& chosen) {
        chooseTransferItems(ctx.state, &window, offered, note, chosen);
    });
    // Only the handler lambdas below hold `whole`. The services it receives point into `shared`,
    // which the Keeper made next keeps alive.
    auto whole = std::make_shared<WholeTransfers>(ctx, servicesFor(window, ctx, shared));
    auto* keeper = new Keeper(&window);
    keeper->held = shared;
    window.setPageHandler(QStringLiteral("img_topoption_Click"),
                          [whole](int index) { whole->img_topoption_Click(index); });
    const std::pair<const char*, void (WholeTransfers::*)()> menus[] = {
        {"mnu_tools_readpresets", &WholeTransfers::mnu_tools_readpresets_Click},
        {"mnu_tools_programpresets", &WholeTransfers::mnu_tools_programpresets_Click},
        {"mnu_tools_savepresets", &WholeTransfers::mnu_tools_savepresets_Click},
        {"mnu_tools_loadpresets", &WholeTransfers::mnu_tools_loadpresets_Click},
    };
    // A C++17 lambda cannot capture a structured binding, so the member pointer is copied into
    // `h`. Each handler calls its member on the one WholeTransfers.
    for (const auto& [name, handler] : menus)
        window.setMenuHandler(QString::fromLatin1(name), [whole, h = handler] { ((*whole).*h)(); });
}

void installStartupSetupLoader(Startup& startup, AppContext& ctx) {
    // This SetupFiles is separate from the one in installSetups, is owned by the loader lambda,
    // and gets no item chooser here.
    auto files = std::make_shared<SetupFiles>(ctx);
    startup.setSetupLoader([files](frm_Main& owner, const QString& fileName, int items) {
        return files->User_LoadALL(&owner, fileName, items);
    });
}
