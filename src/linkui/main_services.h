#pragma once
// What the link, multi-unit and preferences dialogs need from the main window. The dialogs live
// below the window and may not know it, so the window hands them these calls when it opens them;
// a test hands its own. An empty call does nothing (and an empty openComms reports failure).

#include "link_state.h"

#include <functional>

struct MainWindowServices {
    // Main_OpenComms: saves the configuration, reopens the link, reads the firmware version and
    // draws the state; true when the scaler answered.
    std::function<bool()> openComms;
    // Main_SetControls: shows DataTypeTable in the window's controls.
    std::function<void()> setControls;
    // Main_scaler_State: draws the link state.
    std::function<void(ScalerState)> scalerState;
    // Hands ButtonDefs 0..9 to the front-panel strip and initialises its buttons.
    std::function<void()> refreshButtonStrip;
    // Main_InitFrm_main: rebuilds the lists, slider ranges and audio frames.
    std::function<void()> initMainWindow;
    // Closes the parameter database (before the program ends).
    std::function<void()> closeDatabase;
};
