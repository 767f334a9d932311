// The panel as the program runs it, except that its orderly stop never ends: the main window's
// close event, which the stop sends, blocks for good. The probe prints "closing" as it comes. Its
// link waits patiently on the scaler (LinkTimings::patient()), as the patient panel's does.
#include "panel_main.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

class StuckClose : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Close || !o->isWidgetType() || !o->inherits("frm_Main"))
            return false;
        std::puts("closing");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
};

} // namespace

int main(int argc, char** argv) {
    static StuckClose stuck;
    return runPanel(
        argc, argv, [](QApplication& app) { app.installEventFilter(&stuck); },
        LinkTimings::patient());
}
