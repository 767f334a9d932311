#include "preset_file.h"

#include "error_control.h"
#include "outside_values.h"

namespace {
constexpr int kPresets = 5;
constexpr int kEntries = 101;

// A file refused for a number holds nothing to take: no presets, no problems of its lines.
PresetFileRead refused(PresetFileRead&& result) {
    PresetFileRead r;
    r.refusal = std::move(result.refusal);
    return r;
}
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
    if (!textfile::isText(bytes)) {
        result.refusal = textfile::kNotText;
        return result;
    }
    // A header line has one field, an entry line two: a third is enough to tell a damaged line.
    textfile::LineReader reader(bytes, 3);
    textfile::Line l;
    // The three header lines are not examined (no version check).
    int headerLines = 0;
    while (headerLines < 3 && reader.next(l))
        ++headerLines;
    if (headerLines < 3) {
        result.refusal = QStringLiteral("it has no preset header lines");
        return result;
    }
    textfile::LineProblems& problems = result.problems;

    int current = 0;   // the preset the entry lines go to; -1 = a header outside 0..4
    int entries = 0;   // entry lines taken for `current`
    bool used = false; // a header of preset 0..4 or an entry was met
    auto close = [&] {
        if (current >= 0 && entries > 0)
            result.presets[std::size_t(current)].Count = int16_t(entries);
    };
    while (reader.next(l)) {
        const QLatin1StringView first = l.fields.at(0);
        const qsizetype t = first.indexOf(QLatin1Char('T'));
        if (t >= 0) {
            // A header: the preset number is the digits right after the first capital T (at most
            // six of them).
            close();
            entries = 0;
            int p = 0;
            qsizetype end = t + 1;
            for (; end < first.size() && end - t <= 6; ++end) {
                const char c = first.data()[end];
                if (c < '0' || c > '9')
                    break;
                p = p * 10 + (c - '0');
            }
            const bool okNumber = end > t + 1;
            if (l.fieldCount != 1 || !okNumber || p < 0 || p >= kPresets) {
                current = -1;
                problems.add(l.number, Err::Subscript,
                             QStringLiteral("a header for a preset other than 0 to 4; its entries "
                                            "are ignored"));
            } else {
                // A preset's header met again: the later block is the preset.
                current = p;
                used = true;
                result.presets[std::size_t(p)] = PresetRecord{};
            }
            continue;
        }
        if (current < 0)
            continue; // entries under a refused header (reported with the header)
        if (l.fieldCount != 2) {
            problems.add(l.number, Err::TypeMismatch,
                         QStringLiteral("not a data type and a value"));
            continue;
        }
        if (entries >= kEntries) {
            problems.add(l.number, Err::Subscript,
                         QStringLiteral("more than 101 entries in one preset"));
            continue;
        }
        // An item that is not a number reads as 0. A number its field cannot hold refuses the
        // file: no presets are taken from it.
        const auto dataType = OutsideValues::fileNumber<int16_t>(
            double(textfile::roundedNumber(l.fields.at(0)).value_or(0)), l.number, u"data type",
            l.fields.at(0), result.refusal);
        if (!dataType)
            return refused(std::move(result));
        const auto value = OutsideValues::fileNumber<int32_t>(
            double(textfile::roundedNumber(l.fields.at(1)).value_or(0)), l.number, u"value",
            l.fields.at(1), result.refusal);
        if (!value)
            return refused(std::move(result));
        PresetRecord& r = result.presets[std::size_t(current)];
        r.DataType[std::size_t(entries)] = *dataType;
        r.Value[std::size_t(entries)] = *value;
        ++entries;
        used = true;
    }
    close();
    if (!used)
        result.refusal = QStringLiteral("none of its lines is a preset header or entry");
    return result;
}
