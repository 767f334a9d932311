#pragma once
// The program-wide state: every table and flag that the parts of the program share. One instance is
// owned by the application (AppContext) and handed by reference; tests build a fresh one per case.

#include "records.h"

#include <QString>
#include <array>
#include <bitset>

// The program's own configuration (section "SCALERControl"), filled by Reg_LoadSettings.
struct ProgramSettings {
    QString ResolutionFilePath;
    QString ScalerFolder;
    QString FirmwarePath;
    QString ImagePath;
    QString LastSetupPath;
    QString NumberOfChannels = QStringLiteral("0");
    QString NagScreen = QStringLiteral("0");
    bool AllPresets = true;
    bool AllResolution = true;
    bool AllSettings = true;
    bool AllTestcards = false;
    bool AutoSyncPS = false;
    bool ShowSDI = false;
    bool ShowAudio = false;
    // The engineering access code: a setting of its own, outside the saved section's 22 values.
    QString EngineeringCode = QStringLiteral("QJX");
    // The maker's web page opened from the Help menu: a setting of its own, likewise.
    QString WebAddress = QStringLiteral("https://www.ombra2.example/");
};

struct AppState {
    // Parameter values and flags, index = data type - 128.
    DataTypeTableArray DataTypeTable{};
    // Values the panel holds without having read them from the scaler or loaded them (a start-up
    // without a default setup, before its first read, or a read that failed). A write raised
    // while the controls are brought in line with the table (ControlsResyncing) never sends such
    // a value; a read, a load or the operator's own write makes it known.
    std::array<std::bitset<ChannelCount>, DataTypeCount> ValueUnread{};
    // Set while Main_SetControls puts the table into the controls, and while a silent refresh
    // sends nothing at all; only a ResyncScope (resync_scope.h) sets and clears them.
    bool ControlsResyncing = false;
    bool ControlsSilent = false;
    // Front-panel buttons 0..9 (10 unused).
    ButtonDefsArray ButtonDefs{};
    // Output resolutions; entry 0 holds none.
    ResolutionArrayType ResolutionArray = ResolutionArrayType(1);
    QString ResolutionSortColumn = QStringLiteral("INumber");
    PresetArrayType PresetArray{};
    // Macro recorder and player.
    int32_t MacroState = MacroIdle;
    int16_t MacroCount = 0;
    std::vector<MacroRecord> MacroBuffer;
    // Set once a recording has filled MacroCount and the overflow was reported.
    bool MacroFullReported = false;
    // Test cards 0..14.
    std::array<TestcardSegments, TestcardCount> TestcardBuffers{};

    LinkSettings CurrentLink;
    std::vector<MultiUnitRecord> MultiUnitArray = std::vector<MultiUnitRecord>(1);
    ProgramSettings Settings;

    // The folder that holds the database, "default.q5s", "error.log", "release.txt", "vidstd1.txt"
    // (ends with a separator).
    QString ProgramFolder;

    // The link state: exchanges go to the scaler, and whether it is drawn off-line (1: off-line or
    // a wrong firmware version). Only setScalerState (link_state.h) changes them.
    bool ScalerOnline = false;
    int32_t ScalerDisabled = 0;
    bool ProtocolBusy = false;
    bool DemoMode = false;
    bool EngineeringMode = false;
    bool MenusEnabled = true;
    bool AbortRequested = false;
    bool ImageAbort = false;
    // A whole transfer or a Tools command runs: the status poll and the digit keys wait.
    bool LongOperation = false;

    DataTypeRecord& dt(int dataType) {
        return DataTypeTable.at(static_cast<size_t>(dataType - DT_FIRST));
    }
    const DataTypeRecord& dt(int dataType) const {
        return DataTypeTable.at(static_cast<size_t>(dataType - DT_FIRST));
    }
    void markAllValuesUnread() {
        for (auto& b : ValueUnread)
            b.set();
    }
    void markAllValuesRead() {
        for (auto& b : ValueUnread)
            b.reset();
    }
    bool valueUnread(int dataType, int channel) const {
        return ValueUnread.at(size_t(dataType - DT_FIRST)).test(size_t(channel));
    }
    // The current input: channel 0 of DT_MAIN_INPUT.
    int currentInput() const { return dt(DT_MAIN_INPUT).Value[0]; }
};

// Holds ProtocolBusy for the rest of an exchange and clears it on every way out.
class BusyGuard {
public:
    explicit BusyGuard(AppState& state) : m_flag(state.ProtocolBusy) { m_flag = true; }
    ~BusyGuard() { m_flag = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& m_flag;
};
