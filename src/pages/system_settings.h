#pragma once
// The "System" and "Settings" page commands: Store, Reset, the report's Refresh and Print.

#include <QStringList>

class PageFrame;
class QPlainTextEdit;

void installSystemAndSettingsHandlers(PageFrame& frame);

// The lines of a text box as it shows them (a line too long for a box that wraps counts as its
// pieces), each cut to `width` characters, at most 32767 lines.
QStringList displayedLines(const QPlainTextEdit& box, int width = 79);
