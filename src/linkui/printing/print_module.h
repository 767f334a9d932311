#pragma once
// The print module's one entry point, looked up by name in libq5print.so: prints `lines` on the
// default printer (printOnDefaultPrinter).

#include <QString>
#include <QStringList>

#define Q5_PRINT_ENTRY "q5_print_lines"
using PrintLinesEntry = bool (*)(const QStringList& lines, QString& problem);
