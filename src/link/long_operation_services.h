#pragma once
// What a long operation (LongOperationGuard, long_operation.h) switches off and back on. The main
// window registers its own in AppContext::longOperation while it exists; a command that runs
// without the window hands in its own.

#include <functional>

struct LongOperationServices {
    std::function<void(bool enabled)> menus;  // Main_DisableMenu(enabled, True)
    std::function<void(bool on)> statusTimer; // tmr_readvariablesettings
    std::function<void()> closeProgress;      // unloads frm_progress when it is loaded
};
