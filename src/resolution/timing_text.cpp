/*
 * Formats numbers as fixed decimal texts and reads number texts in two ways: a lenient reader that
 * takes whatever number leads the text, and a strict one that accepts only a text that is wholly
 * one number. The formatters build on QString::number, and shortestNumber falls back from the 'g'
 * form to fixed decimals whenever 'g' would write an exponent. dataLine pads column texts with
 * fixedColumn into the data file's 122-character line. The functions share no state and can be
 * called in any order.
 */
#include "timing_text.h"

#include <cmath>
#include <cstdlib>

namespace timing {

double roundEven(double v) {
    // Relies on the default floating-point rounding mode, round to nearest with ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return std::nearbyint(v);
}

double round2(double v) {
    // Scaling by 100 moves the rounding to the second decimal, so 1.3333 becomes 133.33, then 133,
    // then 1.33. The result is the nearest double to that value, not an exact decimal.
    return std::nearbyint(v * 100.0) / 100.0;
}

namespace {

// Only texts holding a point are trimmed, so "1000" keeps its zeros, "12.500" becomes "12.5" and
// "3.000" becomes "3".
QString stripTrailingZeros(QString s) {
    if (!s.contains(QLatin1Char('.')))
        return s;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

} // namespace

QString shortestNumber(double v) {
    if (!std::isfinite(v))
        return QString::number(v);
    // Zero is handled here because the log10 below would be minus infinity for it.
    if (v == 0)
        return QStringLiteral("0");
    QString s = QString::number(v, 'g', 15);
    if (!s.contains(QLatin1Char('e')))
        return s;
    // Plain decimal with 15 significant digits instead of the exponent form.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    // The number of decimals keeps 15 significant digits. For 1e-5 the exponent is -5, giving 19
    // decimals and "0.00001" once stripped; for 1e20 it gives 0 decimals and 21 plain digits.
    const int decimals = std::max(0, 14 - exponent);
    s = QString::number(v, 'f', decimals);
    return stripTrailingZeros(s);
}

QString threeDecimals(double v) {
    QString s = QString::number(v, 'f', 3);
    // A small negative value such as -0.0004 rounds to zero but keeps its sign, so it is shown as
    // plain zero.
    if (s == QLatin1String("-0.000"))
        s = QStringLiteral("0.000");
    return s;
}

QString wholeNumber(double v) {
    // The value is rounded before printing, so -2.5 prints "-2".
    const double r = roundEven(v);
    if (!std::isfinite(r))
        return QString::number(r);
    // A whole number beyond 64 bits has no integer form: its digits come from the double itself.
    if (std::fabs(r) >= 9.0e18)
        return QString::number(r, 'f', 0);
    return QString::number(static_cast<long long>(r));
}

QString fixedColumn(const QString& text, int width) {
    // leftJustified pads but does not cut, so left() cuts first: "abcdefg" at width 5 gives
    // "abcde", and "abc" gives "abc" followed by two blanks.
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

double leadingNumber(QStringView text) {
    // Blanks are removed everywhere, not only at the ends, so "1 2" reads 12.
    QString t;
    t.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r'))
            t += c;
    qsizetype i = 0;
    const qsizetype n = t.size();
    // "&H" and "&O" introduce a hexadecimal or an octal whole number.
    if (n >= 2 && t[0] == QLatin1Char('&') &&
        (t[1].toUpper() == QLatin1Char('H') || t[1].toUpper() == QLatin1Char('O'))) {
        const int base = t[1].toUpper() == QLatin1Char('H') ? 16 : 8;
        double v = 0;
        for (i = 2; i < n; ++i) {
            // Only ASCII digits count. "&H1F" reads 31, and "&O78" stops at the 8 and reads 7.
            // "&H" with no digits reads 0.
            const int digit = t[i].unicode() < 128 ? QChar(t[i]).digitValue() : -1;
            const char c = static_cast<char>(t[i].toLower().unicode());
            const int d = digit >= 0                             ? digit
                          : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                                 : -1;
            if (d < 0 || d >= base)
                break;
            v = v * base + d;
        }
        return v;
    }
    QByteArray num;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        num += static_cast<char>(t[i++].unicode());
    bool digits = false;
    bool point = false;
    while (i < n) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            num += static_cast<char>(c.unicode());
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            num += '.';
        } else {
            break;
        }
        ++i;
    }
    // A bare sign or a bare "." holds no digits and reads 0.
    if (!digits)
        return 0;
    // A "D" exponent is rewritten as "e" for strtod. An exponent marker with no digits is dropped,
    // so "2E" reads 2 and "1.5D3" reads 1500.
    if (i < n && (t[i].toUpper() == QLatin1Char('E') || t[i].toUpper() == QLatin1Char('D'))) {
        qsizetype j = i + 1;
        QByteArray exp = "e";
        if (j < n && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-')))
            exp += static_cast<char>(t[j++].unicode());
        bool expDigits = false;
        while (j < n && t[j].isDigit() && t[j].unicode() < 128) {
            exp += static_cast<char>(t[j++].unicode());
            expDigits = true;
        }
        if (expDigits)
            num += exp;
    }
    return std::strtod(num.constData(), nullptr);
}

std::optional<double> plainNumber(QStringView text) {
    // Unlike leadingNumber, blanks inside the text are refused here, and only the two ends are
    // trimmed.
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128)
            digits = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    // "+", "." and "-." are refused.
    if (!digits)
        return std::nullopt;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        bool expDigits = false;
        for (; i < n && t[i].isDigit() && t[i].unicode() < 128; ++i)
            expDigits = true;
        // "1e" and "1e+" are refused.
        if (!expDigits)
            return std::nullopt;
    }
    // Anything left over, as in "12abc", refuses the whole text.
    if (i != n)
        return std::nullopt;
    const QByteArray latin = t.toLatin1();
    const double v = std::strtod(latin.constData(), nullptr);
    // An exponent too large for a double, such as "1e999", is refused instead of being returned as
    // infinity.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

QString dataLine(const QStringList& values) {
    QString line;
    line.reserve(kDataLineLength);
    // The 26-character name column and the twelve 8-character columns add up to exactly
    // kDataLineLength. Missing values become blank columns, and values past the thirteenth are
    // ignored.
    for (qsizetype i = 0; i < 13; ++i)
        line += fixedColumn(i < values.size() ? values[i] : QString(),
                            i == 0 ? kNameWidth : kColumnWidth);
    return line;
}

} // namespace timing
