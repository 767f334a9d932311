// A minimal Qt program: one empty window, ending once it has been painted.
#include "startup_probe.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstPaintProbe probe([](QWidget*) { return true; });
    app.installEventFilter(&probe);
    QWidget window;
    window.show();
    return app.exec();
}
