#pragma once
// Plugs the resolution editor into the main window: the Tools item "Resolution Create and Edit"
// and what it does when the editor closes: the edited table goes into the parameter database, the
// output-resolution lists are refilled and the link to the scaler is opened again.

struct AppContext;
class frm_Main;

void installResolution(frm_Main& main, AppContext& ctx);
void mnu_tools_resolution_Click(frm_Main& main, AppContext& ctx);
