#pragma once
// SIGINT (Ctrl+C) and SIGTERM (a desktop log-out) ask the program to stop. The handler only notes
// the first signal, wakes the event loop and arms the last resort: the event loop running at that
// moment (the main loop, a box's, a wait of the start-up or the link) runs the orderly stop, and a
// process still running `lastResortMs` after the first signal ends by that signal, as it would
// without a handler.

#include <functional>
#include <memory>

class QSocketNotifier;

// Installs the handlers. Called before the application object exists: a signal that comes
// meanwhile is kept for the StopSignalWatch made afterwards.
void installStopSignals(int lastResortMs);
// True once a stop signal has come.
bool stopSignalCame();

// Calls `stop` once, from the event loop that runs when a stop signal has come (or came before
// the watch was made), or from check(). Needs the application object.
class StopSignalWatch {
public:
    explicit StopSignalWatch(std::function<void()> stop);
    ~StopSignalWatch();
    // Calls `stop` now if a stop signal has come and it has not been called yet (for code that
    // noticed the signal before an event loop did).
    void check();
    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;

private:
    std::function<void()> m_stop;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_stopped = false;
};
