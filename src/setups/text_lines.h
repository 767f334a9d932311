#pragma once
// What the preset and macro files share: reading a bounded text file as trimmed lines of
// comma-separated fields, numbers in those fields, and replacing a file only once its whole text
// is written.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace textfile {

// One line of a file: its number (counted from 1) and its fields, each with blanks around it
// dropped and a pair of enclosing double quotes removed. Blank lines are not listed.
struct Line {
    int number = 0;
    QStringList fields;
};

// Splits text (one byte a character) at CR, LF or CR LF into its non-blank lines.
std::vector<Line> splitLines(const QByteArray& text);

// A whole decimal number ("-12", "+7"); nullopt for anything else, or beyond 64 bits.
std::optional<qint64> wholeNumber(const QString& field);
// A decimal number with an optional fraction ("2.5", "-0.25"); nullopt for anything else.
std::optional<double> decimalNumber(const QString& field);

// Reads at most `limit` bytes of a file. nullopt (and `problem` set) when it cannot be opened or
// read, or when it holds more than `limit` bytes.
std::optional<QByteArray> readBounded(const QString& path, qint64 limit, QString& problem);

// Writes `bytes` to `path` through a temporary file that replaces any old file only when
// everything was written. False (with `problem` set) leaves any old file as it was.
bool writeWhole(const QString& path, const QByteArray& bytes, QString& problem);

// `chosen` with `suffix` (".q5p") added when its file name has no extension.
QString withDefaultSuffix(const QString& chosen, const QString& suffix);

} // namespace textfile
