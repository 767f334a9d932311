#pragma once
// What both start-up probes share: when the watched top-level window gets its first paint event,
// "painted" goes to standard output and the process ends at once. The benchmark times a probe from
// its start to that line.

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <unistd.h>

class FirstPaintProbe : public QObject {
public:
    // `isWatched` tells the window to watch from any top-level widget.
    template <class F> explicit FirstPaintProbe(F isWatched) : m_isWatched(std::move(isWatched)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!m_seen && e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && m_isWatched(w)) {
                m_seen = true;
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                ::_exit(0);
            }
        }
        return false;
    }

private:
    std::function<bool(QWidget*)> m_isWatched;
    bool m_seen = false;
};
