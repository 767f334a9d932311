#include "terminator.h"

#include <QCoreApplication>
#include <QTimer>

void Terminator::terminate(int code) {
    if (m_requested)
        return;
    m_requested = true;
    m_code = code;
    for (auto& f : m_cleanup)
        f();
    exitApplication(code);
}

void Terminator::exitApplication(int code) {
    QCoreApplication::exit(code);
    // When no event loop runs yet (start-up), main() checks requested() before exec(); a queued
    // exit covers a loop that starts later in the same call chain.
    QTimer::singleShot(0, qApp, [code] { QCoreApplication::exit(code); });
}
