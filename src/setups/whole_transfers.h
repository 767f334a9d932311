#pragma once
// The commands that move a whole setup at once: the top bar's Defaults, Read, Program, Save and
// Load, and the Tools menu's preset commands.
//
// Each command is a fixed sequence of steps over the services below (the window, the progress
// window, the status timer, the link and the transfers of the other parts of the program), so the
// sequences run and are tested without the window. Every command runs inside one long-operation
// bracket, a scope guard: however the command ends (an error answered No included) the menus and
// the top bar come back, the status timer is restored, the progress window closes and the
// long-operation flag clears. The window's own refreshes run in a silent ResyncScope, so they
// send nothing. A scaler lost during a command (it stopped answering, or its link closed) stops
// the command at the step that met it; the end of the bracket leaves it told and off-line, with
// the status timer off and the menus as the off-line state has them.

#include "records.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

struct AppContext;
struct AppState;
class TransferRun;

// What the commands use of the rest of the program. A service left empty is not available yet:
// its step does nothing.
struct TransferServices {
    // The window.
    std::function<void(bool enabled)> disableMenu; // Main_DisableMenu(enabled, True)
    std::function<void()> setControls;             // Main_SetControls
    std::function<void(bool on)> statusTimer;      // tmr_readvariablesettings.Enabled
    std::function<void()> hourglass;               // the command's wait cursor
    std::function<void()> restoreCursor;
    // The item dialog: offered mask and note in, chosen mask out (0 = cancelled). The choice is
    // in `chosen` as soon as the dialog has closed, also when the service then raises an error.
    std::function<void(int offered, const QString& note, int& chosen)> chooseItems;
    // The progress window: Show (with the main window as owner or without), Hide, Unload, the
    // step text.
    std::function<void(bool withOwner)> showProgress;
    std::function<void()> hideProgress;
    std::function<void()> closeProgress;
    std::function<void(const QString&)> stepText;

    // Whole setups.
    std::function<bool(int& items)> saveAll;                          // User_SaveALL
    std::function<bool(const QString& fileName, int& items)> loadAll; // User_LoadALL
    // Parameters.
    std::function<void()> readSettings;    // User_ReadSettings
    std::function<void()> programSettings; // scaler_program
    // Presets.
    std::function<bool()> readPresets;    // User_ReadPresets: True when the presets were replaced
    std::function<void()> programPresets; // User_ProgramPresets
    std::function<bool()> savePresets;    // User_SavePresets
    std::function<bool()> loadPresets;    // User_LoadPresets
    // The resolution table.
    std::function<bool()> readResolution;                // Resolution_Read
    std::function<void()> programResolution;             // Resolution_Program
    std::function<void(bool flag)> resolutionToDatabase; // Main_ResArraytoResDB
    std::function<void()> refillOutputImageLists;
    // Test cards.
    // The count of cards the scaler holds; nullopt when it did not answer (told through the
    // transfer run: "No Reply from Scaler", or the loss of the scaler).
    std::function<std::optional<int>()> testcardCount;
    // Image_ReadTestcard: True when the card was read to its end.
    std::function<bool(TestcardSegments& card, int cardNo)> readTestcard;
    std::function<void(const TestcardSegments& card, int number)>
        resendTestcard; // Image_ResendTestcard
};

// The items the window holds: settings always; presets when one is used; the resolution table
// when it has two entries or more; test cards when a buffer has more than two segments.
int contentMask(const AppState& state);

class WholeTransfers {
public:
    WholeTransfers(AppContext& ctx, TransferServices services);

    TransferServices& services() { return m_s; }

    // The top bar: 0 Defaults, 1 Read, 2 Program, 3 Save, 4 Load; nothing while the menus are
    // closed.
    void img_topoption_Click(int index);

    // Tools > Presets. (Tools > Testcards belongs to the transfers, which bracket it alike.)
    void mnu_tools_readpresets_Click();
    void mnu_tools_programpresets_Click();
    void mnu_tools_savepresets_Click();
    void mnu_tools_loadpresets_Click();

private:
    class Bracket;
    void defaults();
    void read();
    // The parts of read(): false when the command ends there.
    bool readTable(TransferRun& run, Bracket& b);
    bool readTestcards(TransferRun& run, Bracket& b);
    void program();
    void save();
    void load();
    bool programSequence(TransferRun& run, Bracket& b, int mask);
    void emptyTestcards();
    void savePresetsOrSayNone();

    AppContext& m_ctx;
    TransferServices m_s;
};
