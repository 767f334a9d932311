#pragma once
// What a room offers the other rooms once it is installed. The room that provides a service sets
// it in its install function and empties it when its installed instance goes (the context
// outlives every window); a room that uses one looks at it each time it needs it, so the order
// in which the rooms are installed does not matter. An empty service: the room that provides it
// is not installed (a test installs only the rooms it needs).

#include "records.h"

#include <QString>
#include <functional>

class QWidget;

struct InstalledServices {
    // Firmware_GetIdent through the firmware window (loaded hidden when it is not open), which
    // shows the progress and the outcome when it is next opened.
    std::function<void(QString& ident)> firmwareIdent;
    // Image_ReadTestcard and Image_ResendTestcard of the run's test-card module, the one the
    // Tools > Testcards commands use.
    std::function<bool(TestcardSegments& card, int cardNo, QWidget* progressForm)> readTestcard;
    std::function<void(const TestcardSegments& card, int cardNumber, QWidget* progressForm)>
        resendTestcard;
};
