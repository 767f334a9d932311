#pragma once
// The program's whole run: one running instance, the splash window, the start-up and the main
// window until it closes. It reads no command line and no environment of its own; the
// configuration is the per-user settings store and the program folder is the per-user data
// folder.

#include "link_timings.h"

#include <functional>

class QApplication;

// Runs the program and returns its exit code: 0 when the operator closes it or SIGINT or SIGTERM
// ends it; 1 when another instance runs (once its "Start Error" box is closed) or an error ends
// it. `watch`, when given, is called once the application object exists and before anything is
// shown (the start-up benchmark watches the first paint with it). `timings` are the link's waits
// on the scaler: the program runs with the scaler's own; a test's probe gives patient ones, so that
// a busy machine cannot take its panel off-line.
int runPanel(int argc, char** argv, const std::function<void(QApplication&)>& watch = {},
             const LinkTimings& timings = LinkTimings());
