#pragma once
// How the setups subsystem plugs into the program: the start-up's load of "default.q5s", the macro
// transport's handlers and the main window's whole-transfer commands.

struct AppContext;
class Startup;
class frm_Main;

// Registers this subsystem's handlers with the main window.
void installSetups(frm_Main& window, AppContext& ctx);
// Gives the start-up its loader of the default setup (settings and buttons of "default.q5s").
void installStartupSetupLoader(Startup& startup, AppContext& ctx);
