#pragma once
// Everything a part of the program needs from the application: the shared state, the prompt seam,
// the error reporter, the link, the terminator, the registry of open windows and the services the
// installed rooms offer each other. The application
// builds one; a test builds its own with a ScriptedPrompter and a RecordingTerminator.

#include "app_state.h"
#include "error_control.h"
#include "installed_services.h"
#include "link_state.h"
#include "long_operation_services.h"
#include "prompter.h"
#include "scaler_link.h"
#include "small_services.h"
#include "terminator.h"

#include <functional>

class TransferRun;

struct AppContext {
    AppContext(Prompter& p, Terminator& t) : prompter(p), terminator(t), errors(p, t) {
        // Once the end of the program is asked for, nothing more goes on the wire, whatever the
        // code still on the call stack goes on to do.
        terminator.addCleanup([this] { link.closeForGood(); });
        // The link opens the active unit with CurrentLink and any other unit with its own
        // settings; a unit number the program does not have opens nothing.
        link.setConfigProvider([this](int channel) -> std::optional<LinkSettings> {
            if (channel == state.CurrentLink.CommsActiveChannel)
                return state.CurrentLink;
            if (channel >= 0 && std::size_t(channel) < state.MultiUnitArray.size())
                return state.MultiUnitArray[std::size_t(channel)].Link;
            return std::nullopt;
        });
    }
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    AppState state;
    Prompter& prompter;
    Terminator& terminator;
    ErrorControl errors;
    ScalerLink link;
    // The windows currently loaded (IsFormLoaded); every window registers itself here.
    FormRegistry forms;
    InstalledServices services;
    // What a long operation switches off and back on (LongOperationGuard); the main window
    // registers its menus, status poll and progress window here while it exists.
    LongOperationServices longOperation;
    // Draws the link state `to` on the window: lamp, menus and status poll, and off-line the box
    // that says so (`offlineBox`; empty: "Scaler OFF-Line"). The main window registers it while
    // it exists; only setScalerState (link_state.h) calls it.
    std::function<void(ScalerState to, const QString& offlineBox)> drawScaler;
    // The transfer of many exchanges in progress, innermost first (TransferRun sets it).
    TransferRun* transferRun = nullptr;
};
