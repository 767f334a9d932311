#include "preset_file.h"

#include "error_control.h"
#include "text_lines.h"

#include <limits>

namespace {
constexpr int kPresets = 5;
constexpr int kEntries = 101;
} // namespace

QByteArray presetFileBytes(const PresetArrayType& presets) {
    QByteArray out;
    out += kPresetFileHeader.toLatin1() + "\r\n";
    out += "Version 1.0\r\n";
    out += "Format ADJUSTMENT,VALUE\r\n";
    for (int p = 0; p < kPresets; ++p) {
        const PresetRecord& r = presets[std::size_t(p)];
        out += "<NEWPRESET" + QByteArray::number(p) + ">\r\n";
        const int count = qBound(0, int(r.Count), kEntries);
        for (int k = 0; k < count; ++k)
            out += QByteArray::number(r.DataType[std::size_t(k)]) + ',' +
                   QByteArray::number(r.Value[std::size_t(k)]) + "\r\n";
    }
    return out;
}

PresetFileRead readPresetFile(const QByteArray& bytes) {
    PresetFileRead result;
    const std::vector<textfile::Line> lines = textfile::splitLines(bytes);
    // The three header lines are not examined (no version check).
    if (lines.size() < 3) {
        result.problems.append(QStringLiteral("The file has no preset header"));
        result.firstProblemNumber = Err::InputPastEnd;
        return result;
    }
    result.ok = true;
    auto skip = [&result](const textfile::Line& l, int number, const QString& why) {
        if (result.problems.isEmpty())
            result.firstProblemNumber = number;
        result.problems.append(QStringLiteral("line %1: %2").arg(l.number).arg(why));
    };

    int current = 0; // the preset the entry lines go to; -1 = a header outside 0..4
    int entries = 0; // entry lines taken for `current`
    auto close = [&] {
        if (current >= 0 && entries > 0)
            result.presets[std::size_t(current)].Count = int16_t(entries);
    };
    for (std::size_t n = 3; n < lines.size(); ++n) {
        const textfile::Line& l = lines[n];
        const QString& first = l.fields.at(0);
        const qsizetype t = first.indexOf(QLatin1Char('T'));
        if (t >= 0) {
            // A header: the preset number is the digits right after the first capital T.
            close();
            entries = 0;
            qsizetype end = t + 1;
            while (end < first.size() && first.at(end).isDigit() && end - t <= 6)
                ++end;
            bool okNumber = false;
            const int p = first.mid(t + 1, end - t - 1).toInt(&okNumber);
            if (l.fields.size() != 1 || !okNumber || p < 0 || p >= kPresets) {
                current = -1;
                skip(l, Err::Subscript,
                     QStringLiteral("a header for a preset other than 0 to 4; its entries are "
                                    "ignored"));
            } else {
                current = p;
            }
            continue;
        }
        if (current < 0)
            continue; // entries under a refused header (reported with the header)
        if (l.fields.size() != 2) {
            skip(l, Err::TypeMismatch, QStringLiteral("not a data type and a value"));
            continue;
        }
        const auto dataType = textfile::wholeNumber(l.fields.at(0));
        const auto value = textfile::wholeNumber(l.fields.at(1));
        if (!dataType || !value) {
            skip(l, Err::TypeMismatch, QStringLiteral("not a number"));
            continue;
        }
        if (*dataType < std::numeric_limits<int16_t>::min() ||
            *dataType > std::numeric_limits<int16_t>::max() ||
            *value < std::numeric_limits<int32_t>::min() ||
            *value > std::numeric_limits<int32_t>::max()) {
            skip(l, Err::Overflow, QStringLiteral("a number too large for its field"));
            continue;
        }
        if (entries >= kEntries) {
            skip(l, Err::Subscript, QStringLiteral("more than 101 entries in one preset"));
            continue;
        }
        PresetRecord& r = result.presets[std::size_t(current)];
        r.DataType[std::size_t(entries)] = int16_t(*dataType);
        r.Value[std::size_t(entries)] = int32_t(*value);
        ++entries;
    }
    close();
    return result;
}
