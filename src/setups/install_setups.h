#pragma once
// Plugs the setups, presets and macros into the main window: the macro transport's handlers.

class frm_Main;
struct AppContext;

void installSetups(frm_Main& window, AppContext& ctx);
