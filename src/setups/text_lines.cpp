#include "text_lines.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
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

std::vector<Line> splitLines(const QByteArray& text) {
    std::vector<Line> lines;
    int number = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start <= n) {
        qsizetype end = start;
        while (end < n && text.at(end) != '\r' && text.at(end) != '\n')
            ++end;
        ++number;
        const QString line = QString::fromLatin1(text.constData() + start, end - start);
        if (!line.trimmed().isEmpty()) {
            Line l;
            l.number = number;
            for (const QString& f : line.split(QLatin1Char(',')))
                l.fields.append(cleanField(f));
            lines.push_back(std::move(l));
        }
        if (end >= n)
            break;
        // CR LF ends one line.
        if (text.at(end) == '\r' && end + 1 < n && text.at(end + 1) == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

std::optional<qint64> wholeNumber(const QString& field) {
    if (field.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
        if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 v = field.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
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

std::optional<QByteArray> readBounded(const QString& path, qint64 limit, QString& problem) {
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
        problem = QStringLiteral("The file is larger than %1 bytes").arg(limit);
        return std::nullopt;
    }
    return bytes;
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
