// The panel's start as the program runs it, up to the main window's first paint: then it writes
// the file of every shared library mapped into the process, one a line, then "painted", and ends.
#include "panel_main.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QSet>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || !o->isWidgetType() ||
            !static_cast<QWidget*>(o)->isWindow() || !o->inherits("frm_Main"))
            return false;
        QFile maps(QStringLiteral("/proc/self/maps"));
        QSet<QByteArray> seen;
        if (maps.open(QIODevice::ReadOnly))
            for (const QByteArray& line : maps.readAll().split('\n')) {
                const qsizetype file = line.indexOf('/');
                if (file >= 0 && line.contains(".so") && !seen.contains(line.mid(file))) {
                    seen.insert(line.mid(file));
                    std::printf("%s\n", line.mid(file).constData());
                }
            }
        std::puts("painted");
        std::fflush(stdout);
        ::_exit(0);
    }
};

} // namespace

int main(int argc, char** argv) {
    static FirstPaint probe;
    return runPanel(argc, argv, [](QApplication& app) { app.installEventFilter(&probe); });
}
