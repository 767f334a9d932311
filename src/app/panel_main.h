#pragma once
// The program's whole run: one running instance, the splash window, the start-up and the main
// window until it closes. It reads no command line and no environment of its own; the
// configuration is the per-user settings store and the program folder is the per-user data
// folder.

#include <functional>

class QApplication;

// Runs the program and returns its exit code. `watch`, when given, is called once the application
// object exists and before anything is shown (the start-up benchmark watches the first paint with
// it).
int runPanel(int argc, char** argv, const std::function<void(QApplication&)>& watch = {});
