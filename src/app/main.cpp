// The program's entry point.
#include "panel_main.h"

int main(int argc, char** argv) {
    return runPanel(argc, argv);
}
