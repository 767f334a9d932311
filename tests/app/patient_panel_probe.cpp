// The panel as the program runs it, except that its link waits patiently on the scaler (every
// deadline 20 s, LinkTimings::patient()): a busy machine that delays the scaler's answers cannot
// take it off-line.
#include "panel_main.h"

int main(int argc, char** argv) {
    return runPanel(argc, argv, {}, LinkTimings::patient());
}
