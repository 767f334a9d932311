// The panel's start-up as the program runs it, ending once the main window has been painted.
#include "panel_main.h"
#include "startup_probe.h"

int main(int argc, char** argv) {
    static FirstPaintProbe probe([](QWidget* w) { return w->inherits("frm_Main"); });
    return runPanel(argc, argv, [](QApplication& app) { app.installEventFilter(&probe); });
}
