/*
 * Reads size-capped text files as lines of comma-separated fields, and writes whole files.
 * LineReader walks the bytes with remembered positions of the next CR and LF, counts every line
 * and skips blank ones. It splits the other lines at commas into trimmed, unquoted views, keeping
 * only the first few fields but counting them all. decimalNumber and roundedNumber parse fields,
 * holdsWord matches a keyword, and LineProblems collects what went wrong for one report.
 * readBounded caps how much of a file is read, and writeWhole replaces a file through QSaveFile.
 */
#include "text_lines.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace textfile {

namespace {
bool isBlank(char c) {
    // This is QChar's test, so a Latin-1 no-break space counts as blank too, besides spaces, tabs
    // and line ends.
    return QChar::fromLatin1(c).isSpace();
}

QLatin1StringView trimmed(const char* from, const char* to) {
    while (from < to && isBlank(*from))
        ++from;
    while (to > from && isBlank(to[-1]))
        --to;
    return QLatin1StringView(from, to - from);
}

// Where `c` first comes in text[from, to), or `to`.
qsizetype find(const char* text, qsizetype from, qsizetype to, char c) {
    const void* at = std::memchr(text + from, c, std::size_t(to - from));
    return at ? static_cast<const char*>(at) - text : to;
}

QLatin1StringView cleanField(const char* from, const char* to) {
    QLatin1StringView f = trimmed(from, to);
    // One enclosing pair goes, together with blanks inside it: ' " abc " ' gives abc, "" gives an
    // empty field, and a lone " stays.
    if (f.size() >= 2 && f.front() == QLatin1Char('"') && f.back() == QLatin1Char('"'))
        f = trimmed(f.data() + 1, f.data() + f.size() - 1);
    return f;
}
} // namespace

LineReader::LineReader(const QByteArray& text, int keepFields) : m_text(text), m_keep(keepFields) {}

bool LineReader::next(Line& line) {
    const qsizetype n = m_text.size();
    const char* text = m_text.constData();
    while (m_pos < n) {
        const qsizetype start = m_pos;
        // The next CR and the next LF are each looked for again only once the line passed them:
        // every byte is searched once, also in a file whose lines all end the same way.
        if (m_nextCr < start)
            m_nextCr = find(text, start, n, '\r');
        if (m_nextLf < start)
            m_nextLf = find(text, start, n, '\n');
        const qsizetype end = qMin(m_nextCr, m_nextLf);
        // Blank lines are counted before being skipped, so line numbers match the file's own.
        ++m_number;
        // CR LF ends one line.
        m_pos = end + ((end + 1 < n && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
        bool blank = true;
        for (qsizetype i = start; i < end && blank; ++i)
            blank = isBlank(text[i]);
        if (blank)
            continue;
        line.number = m_number;
        line.fields.clear();
        line.fieldCount = 0;
        // A line with no comma gives one field, and "x,,y" gives three with an empty middle. With
        // keepFields 1, "x, y" keeps x and counts 2.
        for (qsizetype from = start;;) {
            const qsizetype comma = find(text, from, end, ',');
            if (line.fieldCount < m_keep)
                line.fields.append(cleanField(text + from, text + comma));
            ++line.fieldCount;
            if (comma == end)
                break;
            from = comma + 1;
        }
        return true;
    }
    return false;
}

void LineProblems::add(int line, int errorNumber, const QString& why) {
    // Only the first problem sets firstNumber.
    if (m_count == 0)
        m_firstNumber = errorNumber;
    ++m_count;
    if (m_shown.size() < Shown)
        m_shown.append(QStringLiteral("line %1: %2").arg(line).arg(why));
}

void LineProblems::add(int line, int errorNumber, const QString& why, qint64 number) {
    // Past the fifth shown text the %1 is not filled, and the inner add then discards the empty
    // text.
    add(line, errorNumber, m_shown.size() < Shown ? why.arg(number) : QString());
}

QString LineProblems::report(const QString& path) const {
    QString text = path + QStringLiteral(": %1 problem(s)").arg(m_count);
    for (const QString& s : m_shown)
        text += QStringLiteral("; ") + s;
    return text;
}

bool holdsWord(QLatin1StringView field, QLatin1StringView word) {
    const char* f = field.data();
    const char* w = word.data();
    // This matches anywhere in the field, not just whole words: "Paused" holds "PAUSE", and an
    // empty word holds in any field.
    for (qsizetype i = 0; i + word.size() <= field.size(); ++i) {
        qsizetype k = 0;
        while (k < word.size() && (f[i + k] == w[k] || f[i + k] == w[k] - 'A' + 'a'))
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

std::optional<double> decimalNumber(QLatin1StringView field) {
    // Digits with at most one point; no exponent, no thousands separators.
    int digits = 0, points = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.data()[i];
        // A sign is allowed only as the first character; ".5" and "5." pass, while "-", "+" and
        // "1.2.3" do not.
        if (i == 0 && (c == '-' || c == '+'))
            continue;
        if (c == '.')
            ++points;
        else if (c >= '0' && c <= '9')
            ++digits;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    // Only ASCII is left: widened on the stack for the usual short number.
    QVarLengthArray<char16_t, 64> text(field.size());
    std::copy(field.data(), field.data() + field.size(), text.data());
    bool ok = false;
    const double v = QLocale::c().toDouble(QStringView(text.data(), text.size()), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool isText(const QByteArray& bytes) {
    return !bytes.contains('\0');
}

std::optional<QByteArray> readBounded(const QString& path, qint64 limit, ReadFailure& failure,
                                      QString& problem) {
    // Preset so that every early return before the size check reports CannotRead.
    failure = ReadFailure::CannotRead;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        problem = f.errorString();
        return std::nullopt;
    }
    // One byte past the limit is asked for so that an oversize file shows: with limit 1000, a file
    // of 1001 bytes gives 1001 read and TooLarge, while a file of exactly 1000 passes.
    QByteArray bytes = f.read(limit + 1);
    if (f.error() != QFileDevice::NoError) {
        problem = f.errorString();
        return std::nullopt;
    }
    if (bytes.size() > limit) {
        failure = ReadFailure::TooLarge;
        problem = QStringLiteral("it is larger than %1 bytes").arg(limit);
        return std::nullopt;
    }
    failure = ReadFailure::None;
    return bytes;
}

std::optional<qint64> roundedNumber(QLatin1StringView field) {
    const auto v = decimalNumber(field);
    if (!v)
        return std::nullopt;
    constexpr double kFar = 1e15;
    // Clamping first keeps the qint64 conversion in range; nearbyint in the default rounding mode
    // sends halves to even, so "3.5" gives 4 and "-0.5" gives 0.
    return qint64(std::nearbyint(std::clamp(*v, -kFar, kFar)));
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString& problem) {
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    ok = ok && file.write(bytes) == bytes.size();
    // A short write shows only when the buffer is flushed: check before the old file goes.
    ok = ok && file.flush() && file.size() == bytes.size();
    ok = ok && file.commit();
    if (!ok) {
        problem = file.errorString();
        file.cancelWriting();
    }
    return ok;
}

QString withDefaultSuffix(const QString& chosen, const QString& suffix) {
    // A name ending in a dot also has an empty suffix, so "setup." gets the suffix after its own
    // dot.
    if (QFileInfo(chosen).suffix().isEmpty())
        return chosen + suffix;
    return chosen;
}

} // namespace textfile
