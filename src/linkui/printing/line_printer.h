#pragma once
// Lines of text on paper: one document, the printer's own font and margins, a tab to the next
// stop of eight average characters. The program reaches the default printer through the print
// module (print_module.h), so that Qt PrintSupport is loaded with the first print only.

#include "prompter.h"

#include <QString>
#include <QStringList>

class QPagedPaintDevice;

// Paints `lines` on `paper` (a printer, or a PDF writer) as one document. False (with `problem`
// set) when painting could not start.
bool printLinesOn(QPagedPaintDevice& paper, const QStringList& lines, QString& problem);

// Prints `lines` on the system's default printer. False (with `problem` set) when there is none,
// it cannot be used or the document could not be printed.
bool printOnDefaultPrinter(const QStringList& lines, QString& problem);

// A printer for ScriptedPrompter::setPrinter that writes each document into the PDF file at
// `path` (the last document printed replaces the one before).
ScriptedPrompter::Printer pdfPrinter(const QString& path);
