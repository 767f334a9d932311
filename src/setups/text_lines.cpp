#include "text_lines.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace textfile {

namespace {
QString cleanField(QString f) {
    f = f.trimmed();
    if (f.size() >= 2 && f.startsWith(QLatin1Char('"')) && f.endsWith(QLatin1Char('"')))
        f = f.mid(1, f.size() - 2).trimmed();
    return f;
}
} // namespace

LineReader::LineReader(const QByteArray& text, int keepFields) : m_text(text), m_keep(keepFields) {}

bool LineReader::next(Line& line) {
    const qsizetype n = m_text.size();
    const char* text = m_text.constData();
    while (m_pos < n) {
        const qsizetype start = m_pos;
        qsizetype end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n')
            ++end;
        ++m_number;
        // CR LF ends one line.
        m_pos = end + ((end + 1 < n && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
        bool blank = true;
        for (qsizetype i = start; i < end && blank; ++i)
            blank = QChar::fromLatin1(text[i]).isSpace();
        if (blank)
            continue;
        line.number = m_number;
        line.fields.clear();
        line.fieldCount = 0;
        qsizetype from = start;
        for (qsizetype i = start; i <= end; ++i) {
            if (i < end && text[i] != ',')
                continue;
            if (line.fieldCount < m_keep)
                line.fields.append(cleanField(QString::fromLatin1(text + from, i - from)));
            ++line.fieldCount;
            from = i + 1;
        }
        return true;
    }
    return false;
}

void LineProblems::add(int line, int errorNumber, const QString& why) {
    if (m_count == 0)
        m_firstNumber = errorNumber;
    ++m_count;
    if (m_shown.size() < Shown)
        m_shown.append(QStringLiteral("line %1: %2").arg(line).arg(why));
}

QString LineProblems::report(const QString& path) const {
    QString text = path + QStringLiteral(": %1 problem(s)").arg(m_count);
    for (const QString& s : m_shown)
        text += QStringLiteral("; ") + s;
    return text;
}

std::optional<double> decimalNumber(const QString& field) {
    // Digits with at most one point; no exponent, no thousands separators.
    int digits = 0, points = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')))
            continue;
        if (c == QLatin1Char('.'))
            ++points;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(field, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QByteArray> readBounded(const QString& path, qint64 limit, ReadFailure& failure,
                                      QString& problem) {
    failure = ReadFailure::CannotRead;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        problem = f.errorString();
        return std::nullopt;
    }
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

std::optional<qint64> roundedNumber(const QString& field) {
    const auto v = decimalNumber(field);
    if (!v)
        return std::nullopt;
    constexpr double kFar = 1e15;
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
    if (QFileInfo(chosen).suffix().isEmpty())
        return chosen + suffix;
    return chosen;
}

} // namespace textfile
