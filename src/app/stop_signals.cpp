#include "stop_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The first stop signal (0: none yet).
volatile std::sig_atomic_t g_signal = 0;
// The handler writes a byte into [0]; the event loop watches [1].
int g_wake[2] = {-1, -1};
// The timer of the last resort, armed by the first stop signal.
timer_t g_lastResort{};
bool g_haveLastResort = false;
itimerspec g_lastResortIn{};

// Only async-signal-safe calls: timer_settime, write.
void onStopSignal(int sig) {
    const int saved = errno;
    if (g_signal == 0) {
        g_signal = sig;
        if (g_haveLastResort)
            ::timer_settime(g_lastResort, 0, &g_lastResortIn, nullptr);
    }
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_wake[0], &c, 1);
    errno = saved;
}

// The orderly stop has not ended the process in time: it ends by the stop signal itself (a
// SIGALRM from elsewhere ends it as it always did). Only async-signal-safe calls: sigaction,
// raise, _exit.
void onLastResort(int) {
    const int sig = g_signal != 0 ? int(g_signal) : SIGALRM;
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(sig, &byDefault, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void handle(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
}

} // namespace

void installStopSignals(int lastResortMs) {
    // Non-blocking both ways: a handler never waits on a full socket, and the watch reads until
    // it is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_wake) != 0)
        return;
    sigevent timeout{};
    timeout.sigev_notify = SIGEV_SIGNAL;
    timeout.sigev_signo = SIGALRM;
    if (::timer_create(CLOCK_MONOTONIC, &timeout, &g_lastResort) == 0) {
        g_lastResortIn.it_value.tv_sec = lastResortMs / 1000;
        g_lastResortIn.it_value.tv_nsec = long(lastResortMs % 1000) * 1000000L;
        handle(SIGALRM, onLastResort);
        g_haveLastResort = true;
    }
    handle(SIGINT, onStopSignal);
    handle(SIGTERM, onStopSignal);
}

bool stopSignalCame() {
    return g_signal != 0;
}

StopSignalWatch::StopSignalWatch(std::function<void()> stop) : m_stop(std::move(stop)) {
    if (g_wake[1] < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_wake[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        char bytes[16];
        while (::read(g_wake[1], bytes, sizeof bytes) > 0) {
        }
        check();
    });
}

void StopSignalWatch::check() {
    if (m_stopped || !stopSignalCame())
        return;
    m_stopped = true;
    m_stop();
}

StopSignalWatch::~StopSignalWatch() = default;
