#include "whole_transfers.h"

#include "app_context.h"
#include "link_state.h"
#include "long_operation.h"
#include "resync_scope.h"
#include "small_services.h"
#include "transfer_run.h"

namespace {

const QString kFrmMain = QStringLiteral("frm_main");
const QString kConfigTitle = QStringLiteral("Scaler configeration");
const QString kProgramming = QStringLiteral("Programming the scaler");

template <class F, class... A> auto call(const F& f, A&&... a) {
    using R = decltype(f(std::forward<A>(a)...));
    if constexpr (std::is_void_v<R>) {
        if (f)
            f(std::forward<A>(a)...);
    } else {
        return f ? f(std::forward<A>(a)...) : R{};
    }
}

// The "Scaler configeration" question before programming what was loaded.
PromptAnswer askToProgram(Prompter& prompter, const QString& text) {
    PromptRequest r;
    r.title = kConfigTitle;
    r.text = text;
    r.buttons = PromptButtons::YesNo;
    r.icon = PromptIcon::Question;
    r.topmost = true;
    return prompter.message(r);
}

bool presetUsed(const AppState& s) {
    for (const PresetRecord& p : s.PresetArray)
        if (p.Count > 0)
            return true;
    return false;
}

} // namespace

int contentMask(const AppState& s) {
    int mask = ItemSettings;
    if (presetUsed(s))
        mask += ItemPresets;
    if (static_cast<long long>(s.ResolutionArray.size()) - 1 > 1)
        mask += ItemResolution;
    for (const TestcardSegments& card : s.TestcardBuffers)
        if (card.size() - 1 > 1) {
            mask += ItemTestcards;
            break;
        }
    return mask;
}

namespace {
// The whole transfers' services that a long operation switches.
LongOperationServices longOperationServices(const TransferServices& s) {
    return LongOperationServices{s.disableMenu, s.statusTimer, s.closeProgress};
}
} // namespace

// A whole transfer's long operation. Opening it closes the menus; the command then switches the
// timer, the progress window and the menus through it, so that leaving the scope, whichever way,
// undoes what is still open. A scaler lost during the command is told at its end and stays
// off-line.
class WholeTransfers::Bracket {
public:
    explicit Bracket(WholeTransfers& t)
        : m_t(t),
          m_guard(t.m_ctx, longOperationServices(t.m_s), LongOperationGuard::Poll::OperationStops) {
    }
    ~Bracket() { call(m_t.m_s.restoreCursor); }
    Bracket(const Bracket&) = delete;
    Bracket& operator=(const Bracket&) = delete;

    void timerOff() { m_guard.stopPoll(); }
    void timerOn() { m_guard.startPoll(); }
    void openMenus() { m_guard.openMenus(); }
    void showProgress(bool withOwner) {
        m_guard.progressOpen();
        call(m_t.m_s.showProgress, withOwner);
    }
    void hideProgress() { call(m_t.m_s.hideProgress); }
    // Touching the step text loads the window (hidden) when it was closed.
    void stepText(const QString& text) {
        m_guard.progressOpen();
        call(m_t.m_s.stepText, text);
    }
    void closeProgress() { m_guard.closeProgress(); }

private:
    WholeTransfers& m_t;
    LongOperationGuard m_guard;
};

WholeTransfers::WholeTransfers(AppContext& ctx, TransferServices services)
    : m_ctx(ctx), m_s(std::move(services)) {}

void WholeTransfers::emptyTestcards() {
    for (TestcardSegments& card : m_ctx.state.TestcardBuffers)
        card = TestcardSegments{QByteArray()};
}

void WholeTransfers::img_topoption_Click(int index) {
    AppState& s = m_ctx.state;
    if (!s.MenusEnabled || s.LongOperation)
        return;
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("img_topoption_Click"));
    if (!step([&] { setScalerState(m_ctx, ScalerState::Online); }))
        return;
    switch (index) {
    case 0:
        return defaults();
    case 1:
        return read();
    case 2:
        return program();
    case 3:
        return save();
    case 4:
        return load();
    default:
        return;
    }
}

// Each statement of a command that may fail is a step of its own: when the operator chooses to
// go on after an error, the command goes on with the next statement.
void WholeTransfers::defaults() {
    AppState& s = m_ctx.state;
    Bracket b(*this);
    TransferRun run(m_ctx, kProgramming, kFrmMain, QStringLiteral("img_topoption_Click"));
    if (!run([&] { emptyTestcards(); }))
        return;
    {
        // Nothing the file and the window's refresh change goes to the scaler.
        ResyncScope silent(s, ResyncScope::Silent);
        bool loaded = false;
        if (!run([&] {
                int items = ItemSettings | ItemResolution;
                loaded = call(m_s.loadAll,
                              AddBackslash(s.ProgramFolder) + QStringLiteral("default.q5s"), items);
            }))
            return;
        if (!loaded || !run([&] { call(m_s.setControls); }))
            return;
    }
    PromptAnswer answer = PromptAnswer::No;
    if (!run([&] {
            answer = askToProgram(m_ctx.prompter, QStringLiteral("Program scaler with defaults?"));
        }))
        return;
    if (answer != PromptAnswer::Yes)
        return;
    if (!run([&] {
            b.showProgress(true);
            b.stepText(QStringLiteral("Programming factory defaults..."));
            call(m_s.hourglass);
        }) ||
        !run([&] { call(m_s.programSettings); }))
        return;
    run([&] { b.closeProgress(); });
}

void WholeTransfers::read() {
    AppState& s = m_ctx.state;
    Bracket b(*this);
    TransferRun run(m_ctx, QStringLiteral("Reading from the scaler"), kFrmMain,
                    QStringLiteral("img_topoption_Click"));
    int mask = 0;
    if (!run([&] {
            b.timerOff();
            emptyTestcards();
        }) ||
        !run([&] {
            call(m_s.chooseItems, ItemSettings | ItemPresets | ItemResolution | ItemTestcards,
                 QStringLiteral("Select Items To Read"), mask);
        }))
        return;
    if (mask == 0)
        return;
    auto reading = [&](int bit, const char* text, const std::function<void()>& f) {
        if (!(mask & bit) || s.AbortRequested)
            return true;
        return run([&] {
                   b.stepText(QString::fromLatin1(text));
                   call(m_s.hourglass);
               }) &&
               run([&] { call(f); }) && run([&] { b.stepText(QString()); });
    };
    if (!run([&] { b.showProgress(true); }) ||
        !reading(ItemSettings, "Reading Settings", m_s.readSettings) ||
        !reading(ItemPresets, "Reading Presets", m_s.readPresets))
        return;
    if ((mask & ItemResolution) && !s.AbortRequested && !readTable(run, b))
        return;
    if ((mask & ItemTestcards) && !s.AbortRequested && !readTestcards(run, b))
        return;
    if (!run([&] {
            b.stepText(QStringLiteral("Updating display"));
            call(m_s.hourglass);
        }) ||
        !run([&] {
            ResyncScope silent(s, ResyncScope::Silent);
            call(m_s.setControls);
        }))
        return;
    run([&] {
        b.closeProgress();
        b.timerOn();
        b.openMenus();
    });
}

// The resolution table: a table read whole goes to the database and the output lists.
bool WholeTransfers::readTable(TransferRun& run, Bracket& b) {
    bool tableRead = false;
    if (!run([&] {
            b.stepText(QStringLiteral("Reading Resolution Data"));
            call(m_s.hourglass);
        }) ||
        !run([&] { tableRead = call(m_s.readResolution); }))
        return false;
    if (!tableRead)
        return run([&] {
            b.stepText(QString());
            b.closeProgress();
        });
    return run([&] { call(m_s.resolutionToDatabase, false); }) && run([&] {
               ResyncScope silent(m_ctx.state, ResyncScope::Silent);
               call(m_s.refillOutputImageLists);
           });
}

// The test cards, when the operator goes on past the warning: as many as the scaler counts, each
// replacing its buffer only when it came to the card's end (a card read in part is never
// programmed back or saved as the scaler's); then the offer to save them.
bool WholeTransfers::readTestcards(TransferRun& run, Bracket& b) {
    AppState& s = m_ctx.state;
    PromptAnswer go = PromptAnswer::Cancel;
    if (!run([&] {
            b.hideProgress();
            go =
                m_ctx.prompter.message(QStringLiteral("Read Testcards"),
                                       QStringLiteral("Reading all testcards may take a long time"),
                                       PromptIcon::Information, PromptButtons::OkCancel);
        }))
        return false;
    if (go != PromptAnswer::Ok)
        return true;
    std::optional<int> counted;
    if (!run([&] {
            b.showProgress(true);
            b.stepText(QStringLiteral("Reading Testcards"));
            call(m_s.hourglass);
        }) ||
        !run([&] { counted = call(m_s.testcardCount); }))
        return false;
    // No count: the run tells it ("No Reply from Scaler", or the scaler's loss); the window is
    // not updated, and the bracket closes the rest.
    if (!counted)
        return false;
    const int count = *counted;
    auto readCard = [&](int k) {
        return run([&] { call(m_s.readTestcard, s.TestcardBuffers[size_t(k)], k); });
    };
    for (int k = 0; k <= 13; ++k)
        if (count > k && !s.AbortRequested && !readCard(k))
            return false;
    if (count == 15 && !s.AbortRequested && !readCard(14))
        return false;
    const bool aborted = s.AbortRequested;
    if (!run([&] { b.closeProgress(); }))
        return false;
    if (count < 1 || aborted)
        return true;
    PromptAnswer save = PromptAnswer::Cancel;
    if (!run([&] {
            save = m_ctx.prompter.message(QStringLiteral("Save"), QStringLiteral("Save to file?"),
                                          PromptIcon::Question, PromptButtons::OkCancel);
        }))
        return false;
    return save != PromptAnswer::Ok || run([&] {
               int items = contentMask(s);
               call(m_s.saveAll, items);
           });
}

void WholeTransfers::program() {
    Bracket b(*this);
    TransferRun run(m_ctx, kProgramming, kFrmMain, QStringLiteral("img_topoption_Click"));
    int mask = 0;
    if (!run([&] { b.timerOff(); }) || !run([&] {
            call(m_s.chooseItems, contentMask(m_ctx.state),
                 QStringLiteral("Select Items To Programe"), mask);
        }))
        return;
    if (mask == 0)
        return;
    if (!programSequence(run, b, mask))
        return;
    run([&] {
        b.openMenus();
        b.timerOn();
    });
}

// False when an error or the loss of the scaler ended the command.
bool WholeTransfers::programSequence(TransferRun& run, Bracket& b, int mask) {
    AppState& s = m_ctx.state;
    auto phase = [&](const char* text) {
        return run([&] {
            b.showProgress(false);
            b.stepText(QString::fromLatin1(text));
            call(m_s.hourglass);
        });
    };
    if (mask & ItemSettings) {
        if (!phase("Programming Settings") || !run([&] { call(m_s.programSettings); }))
            return false;
    }
    if (mask & ItemPresets) {
        if (!phase("Programming Presets") || !run([&] { call(m_s.programPresets); }))
            return false;
    }
    if (mask & ItemResolution) {
        if (!phase("Programming Resolution data") || !run([&] { call(m_s.programResolution); }))
            return false;
    }
    if (mask & ItemTestcards) {
        if (!phase("Programming TestCards"))
            return false;
        for (int n = 1; n <= TestcardCount; ++n) {
            const TestcardSegments& card = s.TestcardBuffers[size_t(n - 1)];
            if (card.size() - 1 > 1 && !run([&] { call(m_s.resendTestcard, card, n); }))
                return false;
        }
    }
    return run([&] { b.closeProgress(); });
}

void WholeTransfers::save() {
    Bracket b(*this);
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("img_topoption_Click"));
    if (!step([&] {
            int items = contentMask(m_ctx.state);
            call(m_s.saveAll, items);
        }))
        return;
    step([&] { b.openMenus(); });
}

void WholeTransfers::load() {
    AppState& s = m_ctx.state;
    Bracket b(*this);
    TransferRun run(m_ctx, kProgramming, kFrmMain, QStringLiteral("img_topoption_Click"));
    PromptAnswer answer = PromptAnswer::No;
    {
        // Nothing the file and the window's refresh change goes to the scaler.
        ResyncScope silent(s, ResyncScope::Silent);
        bool loaded = false;
        if (!run([&] {
                emptyTestcards();
                int items = 0;
                loaded = call(m_s.loadAll, QString(), items);
            }))
            return;
        if (!loaded)
            return;
        if (!run([&] {
                call(m_s.hourglass);
                call(m_s.resolutionToDatabase, true);
            }) ||
            !run([&] {
                call(m_s.refillOutputImageLists);
                call(m_s.hourglass);
            }) ||
            !run([&] {
                call(m_s.setControls);
                call(m_s.restoreCursor);
            }) ||
            !run(
                [&] { answer = askToProgram(m_ctx.prompter, QStringLiteral("Program scaler ?")); }))
            return;
    }
    if (answer != PromptAnswer::Yes)
        return;
    int mask = 0;
    int offer = ItemSettings;
    if (!run([&] { offer = contentMask(s); }) || !run([&] {
            call(m_s.chooseItems, offer, QStringLiteral("Select Items To Programe"), mask);
        }))
        return;
    if (mask == 0) {
        run([&] { b.timerOn(); });
        return;
    }
    programSequence(run, b, mask);
}

// --- Tools > Presets ---------------------------------------------------------------------------

namespace {

// The Tools commands' long operation: menus closed and the status timer off for the command's
// time; the progress window, once shown, is unloaded however the command ends.
class ToolsBracket {
public:
    ToolsBracket(AppContext& ctx, const TransferServices& sv)
        : m_sv(sv), m_guard(ctx, longOperationServices(sv)) {}

    void showProgress(const QString& text) {
        m_guard.progressOpen();
        call(m_sv.showProgress, true);
        call(m_sv.stepText, text);
    }
    void closeProgress() { m_guard.closeProgress(); }

private:
    const TransferServices& m_sv;
    LongOperationGuard m_guard;
};

} // namespace

// Offers the presets in hand for saving, or says there are none.
void WholeTransfers::savePresetsOrSayNone() {
    if (presetUsed(m_ctx.state))
        call(m_s.savePresets);
    else
        m_ctx.prompter.message(QStringLiteral("Read Presets"), QStringLiteral("No Presets found"),
                               PromptIcon::Warning);
}

void WholeTransfers::mnu_tools_readpresets_Click() {
    ToolsBracket b(m_ctx, m_s);
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("mnu_tools_readpresets_Click"));
    step([&] {
        b.showProgress(QStringLiteral("Reading Presets "));
        const bool read = call(m_s.readPresets);
        b.closeProgress();
        // Only presets read whole are offered for saving: a read that stopped (the scaler lost, an
        // answer missing, an abort) left the presets in hand as they were, and those are not the
        // scaler's; what stopped it has been told.
        if (read)
            savePresetsOrSayNone();
    });
}

void WholeTransfers::mnu_tools_programpresets_Click() {
    ToolsBracket b(m_ctx, m_s);
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("mnu_tools_programpresets_Click"));
    step([&] {
        if (presetUsed(m_ctx.state)) {
            b.showProgress(QStringLiteral("Programming Presets "));
            call(m_s.programPresets);
            b.closeProgress();
        } else {
            m_ctx.prompter.message(QStringLiteral("Program Presets"),
                                   QStringLiteral("No Presets Loaded"), PromptIcon::Warning);
        }
    });
}

void WholeTransfers::mnu_tools_savepresets_Click() {
    ToolsBracket b(m_ctx, m_s);
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("mnu_tools_savepresets_Click"));
    step([&] { savePresetsOrSayNone(); });
}

void WholeTransfers::mnu_tools_loadpresets_Click() {
    ToolsBracket b(m_ctx, m_s);
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("mnu_tools_loadpresets_Click"));
    step([&] {
        if (!call(m_s.loadPresets) || !presetUsed(m_ctx.state))
            return;
        if (m_ctx.prompter.message(QStringLiteral("Load Presets"),
                                   QStringLiteral("Programme Presets into scaler ?"),
                                   PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
            return;
        b.showProgress(QStringLiteral("Programming Presets "));
        call(m_s.programPresets);
        b.closeProgress();
    });
}
