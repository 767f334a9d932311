#include "line_printer.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

bool printLinesOn(QPagedPaintDevice& paper, const QStringList& lines, QString& problem) {
    QPainter painter;
    if (!painter.begin(&paper)) {
        problem = QStringLiteral("The printer could not start the document");
        return false;
    }
    // The printer's own font and margins. A tab goes to the next stop of eight average
    // characters, as in the text box.
    const QFontMetricsF fm(painter.font(), painter.device());
    const qreal tabStop = 8.0 * fm.averageCharWidth();
    const qreal pageHeight = painter.device()->height();
    qreal top = 0;
    for (const QString& line : lines) {
        if (top > 0 && top + fm.height() > pageHeight) {
            if (!paper.newPage()) {
                painter.end();
                problem = QStringLiteral("The printer could not start a new page");
                return false;
            }
            top = 0;
        }
        qreal x = 0;
        const QStringList pieces = line.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                x = (std::floor(x / tabStop) + 1) * tabStop;
            if (!pieces[i].isEmpty()) {
                painter.drawText(QPointF(x, top + fm.ascent()), pieces[i]);
                x += fm.horizontalAdvance(pieces[i]);
            }
        }
        top += fm.lineSpacing();
    }
    if (!painter.end()) {
        problem = QStringLiteral("The printer could not finish the document");
        return false;
    }
    return true;
}

bool printOnDefaultPrinter(const QStringList& lines, QString& problem) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        problem = QStringLiteral("No default printer is set up");
        return false;
    }
    QPrinter printer(info);
    if (!printer.isValid()) {
        problem = QStringLiteral("The default printer ") + info.printerName() +
                  QStringLiteral(" cannot be used");
        return false;
    }
    return printLinesOn(printer, lines, problem);
}

ScriptedPrompter::Printer pdfPrinter(const QString& path) {
    // A PDF writer, not a printer set to PDF output: a printer asks the system's print server
    // for its default printer first, and a test has no business on the network.
    return [path](const QStringList& lines, QString& problem) {
        QPdfWriter pdf(path);
        pdf.setResolution(1200);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        return printLinesOn(pdf, lines, problem);
    };
}
