#pragma once
// The one bracket around a long operation: a whole transfer, a Tools command, a test-card command,
// the read of every setting, a tool window awaited until it closes. While the guard lives the
// menus, the top options and the panel are off, the status poll is stopped and the long-operation
// flag is set, so that neither a menu, a digit key nor a poll tick starts anything of its own.
// Whichever way the operation ends (an error the operator stopped at, an early return), the end
// closes the progress window the operation left open, tells a loss of the scaler the operation
// met and nobody has told yet (which draws it off-line), starts the poll again where the state
// drawn runs it (on-line or demo mode: an operation that drew the scaler off-line, or lost it,
// leaves it stopped), brings the menus back as that state allows and puts the flag back to its
// former value (set still when the operation ran inside another).
//
//   LongOperationGuard guard(ctx);
//   step([&] { ... });   // may leave early: the guard still ends the bracket
//
// The window registers the services (AppContext::longOperation); a command that runs without the
// window hands in its own.

#include "long_operation_services.h"

struct AppContext;
struct AppState;

class LongOperationGuard {
public:
    // Whether opening the bracket stops the status poll, or the operation stops it itself
    // (stopPoll) at the step its sequence says.
    enum class Poll { StopNow, OperationStops };

    explicit LongOperationGuard(AppContext& ctx, Poll poll = Poll::StopNow);
    LongOperationGuard(AppContext& ctx, LongOperationServices services, Poll poll = Poll::StopNow);
    ~LongOperationGuard();
    LongOperationGuard(const LongOperationGuard&) = delete;
    LongOperationGuard& operator=(const LongOperationGuard&) = delete;

    // The operation's own steps that switch part of the bracket before its end; the end then
    // undoes only what is still switched.
    void stopPoll();  // poll off now; on again at the end
    void startPoll(); // poll on now, whatever the state drawn
    void openMenus(); // menus on now
    // The progress window is (or may be, when the work shows it) open: the end closes it.
    void progressOpen() { m_progressOpen = true; }
    void closeProgress();

private:
    AppContext& m_ctx;
    AppState& m_state;
    LongOperationServices m_services;
    bool m_wasLong;
    bool m_pollStopped = false;
    bool m_menusClosed = false;
    bool m_progressOpen = false;
};
