#pragma once
// Number and column texts shared by the timing maths, the scaler modeline line and the resolution
// data file. Every text written here uses "." as the decimal point whatever the locale.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace timing {

// Rounding to the nearest whole number, an exact half going to the even neighbour.
double roundEven(double v);
// The same rule applied at the second decimal.
double round2(double v);

// A number in its shortest decimal form: at most 15 significant digits, no exponent, no trailing
// zeros, "." as the decimal point (1024, 64.25, 39.6052631578947).
QString shortestNumber(double v);
// The "##0.000" display: at least one digit before the point and exactly three after it.
QString threeDecimals(double v);
// The whole-number display: rounded half-even, plain digits with a leading "-" when negative.
QString wholeNumber(double v);

// Left-aligned, blank-filled on the right and cut to width.
QString fixedColumn(const QString& text, int width);

// Leading-number reading: blanks, tabs and line feeds anywhere are skipped; an optional sign,
// digits with at most one "." and an optional exponent ("E" or "D") are taken; reading stops at the
// first other character; a text without a leading number reads 0. "&H" and "&O" introduce a
// hexadecimal or an octal whole number. Never fails.
double leadingNumber(QStringView text);

// A text that is wholly one decimal number (blanks at both ends allowed, "." as the point, optional
// sign and exponent); nullopt for anything else, the empty text included.
std::optional<double> plainNumber(QStringView text);

// One line of the resolution data file layout: a column of 26 characters and twelve of 8.
constexpr int kDataLineLength = 122;
constexpr int kNameWidth = 26;
constexpr int kColumnWidth = 8;
// values: the 13 column texts, Name first; each is padded and cut to its column.
QString dataLine(const QStringList& values);

} // namespace timing
