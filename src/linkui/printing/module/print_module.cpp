// The print module: the program loads it with its first print, and Qt PrintSupport with it.
#include "print_module.h"
#include "line_printer.h"

extern "C" Q_DECL_EXPORT bool q5_print_lines(const QStringList& lines, QString& problem) {
    return printOnDefaultPrinter(lines, problem);
}

// The entry point has the type the program calls it through.
[[maybe_unused]] static constexpr PrintLinesEntry kEntry = &q5_print_lines;
