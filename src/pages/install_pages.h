#pragma once
// The page handlers of the main window. installPages registers every handler with the window
// (start-up calls it once, before the first binding run) and returns the frame they share, which
// the window owns; the units below register their own families and are called by installPages.

class frm_Main;
class PageFrame;
struct AppContext;

PageFrame& installPages(frm_Main& window, AppContext& ctx);

// The handler families, one unit each.
void installSliderHandlers(PageFrame& frame);
void installSourceHandlers(PageFrame& frame);
void installInputListHandlers(PageFrame& frame);
void installArrowPadHandlers(PageFrame& frame);
void installOutputListHandlers(PageFrame& frame);
void installOptionAndFlipHandlers(PageFrame& frame);
void installCheckAndLockHandlers(PageFrame& frame);
// The picture-in-picture editor and the preview drawn at the end of every binding run.
void installPipEditor(PageFrame& frame);
// The front-panel strip's actions, the digit keys and the two button-mode boxes.
void installFrontPanelHandlers(PageFrame& frame);
// The function and name of each front-panel button ("Buttons" page).
void installButtonAssignmentHandlers(PageFrame& frame);
