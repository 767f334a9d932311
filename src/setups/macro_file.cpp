#include "macro_file.h"

#include "error_control.h"
#include "outside_values.h"
#include "text_lines.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace {

bool isEmptyRecord(qint64 dt, qint64 ch, qint64 v, qint64 cmd) {
    return dt == 0 && ch == 0 && v == 0 && cmd == 0;
}

// The columns of a record line, as a refusal names them.
const char16_t* const kColumns[4] = {u"data type", u"channel", u"value", u"command"};

// True when the number `n` of column `i` of record line `l` fits its field of the record (the
// channel has 16 bits, the others 32); otherwise `refusal` says where it stands.
bool fitsRecord(const textfile::Line& l, int i, qint64 n, QString& refusal) {
    const QLatin1StringView text = l.fields.at(i);
    if (i == 1)
        return OutsideValues::fileNumber<int16_t>(double(n), l.number, kColumns[i], text, refusal)
            .has_value();
    return OutsideValues::fileNumber<int32_t>(double(n), l.number, kColumns[i], text, refusal)
        .has_value();
}

// A file refused for a number holds nothing to take.
MacroFileRead refused(MacroFileRead&& result) {
    MacroFileRead r;
    r.versionOk = result.versionOk;
    r.refusal = std::move(result.refusal);
    return r;
}

} // namespace

QByteArray macroFileBytes(const std::vector<MacroRecord>& buffer) {
    QByteArray out;
    out += kMacroFileHeader.toLatin1() + "\r\n";
    out += "Version 1.0\r\n";
    out += "Format ADJUSTMENT,CHANNEL,VALUE,READ/WRITE\r\n";
    // Each line is made in place: a long macro costs no allocation per record.
    out.reserve(out.size() + qsizetype(buffer.size()) * 24);
    for (const MacroRecord& r : buffer) {
        char line[4 * 12 + 2];
        char* end = line;
        for (const qint64 n :
             {qint64(r.DataType), qint64(r.Channel), qint64(r.Value), qint64(r.Cmd)}) {
            end = std::to_chars(end, line + sizeof line, n).ptr;
            *end++ = ',';
        }
        end[-1] = '\r';
        *end++ = '\n';
        out.append(line, end - line);
    }
    return out;
}

MacroFileRead readMacroFile(const QByteArray& bytes) {
    MacroFileRead result;
    if (!textfile::isText(bytes)) {
        result.refusal = textfile::kNotText;
        return result;
    }
    // A write line has four fields: a fifth is enough to tell a damaged line.
    textfile::LineReader reader(bytes, 5);
    textfile::Line l;
    // Line 1 is not examined; line 2 must name version 1.0 ("Version 11.0" passes as well); line 3
    // is passed over.
    if (!reader.next(l) || !reader.next(l) || !l.fields.at(0).contains(QLatin1StringView("1.0")))
        return result;
    result.versionOk = true;
    reader.next(l);

    textfile::LineProblems& problems = result.problems;
    // DELAY and RATE give seconds, kept in tenths. Beyond the limit, and when the seconds are not
    // a number, the limit is used (and the operator told).
    auto seconds = [&](const textfile::Line& l, bool delay) -> int32_t {
        const int32_t limit = delay ? MacroDelayLimit : MacroRateLimit;
        const auto s =
            l.fieldCount >= 2 ? textfile::decimalNumber(l.fields.at(1)) : std::optional<double>();
        if (!s)
            problems.add(l.number, Err::TypeMismatch,
                         QStringLiteral("the seconds are not a number; %1 are used"), limit / 10);
        if (!s || *s > limit / 10) {
            result.limitMessages.push_back(delay);
            return limit;
        }
        if (*s < -limit / 10) // below any sensible value: no wait follows, as for 0
            return 0;
        return int32_t(std::nearbyint(*s * 10));
    };

    int stepLines = 0;
    while (reader.next(l)) {
        // Every step line takes a record, also one that is skipped: the count stops at 16 bits.
        if (stepLines == kMacroMaxLines) {
            problems.add(l.number, Err::Overflow,
                         QStringLiteral("more than 32767 steps; the rest of the file is ignored"));
            break;
        }
        ++stepLines;
        const QLatin1StringView key = l.fields.at(0);
        MacroRecord r;
        r.Cmd = MacroStepCmd;
        if (textfile::holdsWord(key, QLatin1StringView("PAUSE"))) {
            if (l.fieldCount != 1) {
                problems.add(l.number, Err::TypeMismatch, QStringLiteral("PAUSE takes no value"));
                continue;
            }
            r.DataType = MacroStepPause;
        } else if (textfile::holdsWord(key, QLatin1StringView("DELAY")) ||
                   textfile::holdsWord(key, QLatin1StringView("RATE"))) {
            const bool delay = textfile::holdsWord(key, QLatin1StringView("DELAY"));
            if (l.fieldCount > 2) {
                problems.add(l.number, Err::TypeMismatch,
                             QStringLiteral("more than a number of seconds"));
                continue;
            }
            r.DataType = delay ? MacroStepDelay : MacroStepRate;
            r.Value = seconds(l, delay);
        } else {
            if (l.fieldCount != 4) {
                problems.add(l.number, Err::TypeMismatch, QStringLiteral("not four numbers"));
                continue;
            }
            // Each field is taken to a whole number; one that is not a number is reported and
            // stays 0, and the others are still read. A number its field of the record cannot
            // hold refuses the file.
            qint64 f[4];
            for (int i = 0; i < 4; ++i) {
                const auto n = textfile::roundedNumber(l.fields.at(i));
                if (!n)
                    problems.add(l.number, Err::TypeMismatch,
                                 QStringLiteral("field %1 is not a number; 0 is used"), i + 1);
                f[i] = n.value_or(0);
                if (!fitsRecord(l, i, f[i], result.refusal))
                    return refused(std::move(result));
            }
            const qint64 dt = f[0], ch = f[1], v = f[2], cmd = f[3];
            if (isEmptyRecord(dt, ch, v, cmd)) {
                r = MacroRecord{};
            } else if (cmd == MacroStepCmd) {
                // A step in its numeric form, held to the same limits as the keyword form. Its
                // channel means nothing to playback but is kept, so the file saves back as read.
                const bool kind = dt >= MacroStepPause && dt <= MacroStepRate;
                if (!kind) {
                    problems.add(l.number, Err::InvalidCall,
                                 QStringLiteral("not a step this program knows"));
                    continue;
                }
                r.DataType = int32_t(dt);
                r.Channel = int16_t(ch);
                r.Value = dt == MacroStepPause ? 0 : int32_t(v);
                const int32_t limit = dt == MacroStepDelay ? MacroDelayLimit : MacroRateLimit;
                if (dt != MacroStepPause && r.Value > limit) {
                    result.limitMessages.push_back(dt == MacroStepDelay);
                    r.Value = limit;
                }
            } else {
                // Only what one parameter frame carries: a data type of two hex digits, a
                // channel of the table (or 255 for a write that leaves the table alone) and a
                // value of six hex digits (negative values go as their low 24 bits).
                const bool command = cmd == 0 || cmd == 128;
                const bool dataType = dt >= 128 && dt <= 255;
                const bool channel = (ch >= 0 && ch <= 10) || (ch == 255 && cmd == 0);
                const bool value = v >= -0x800000 && v <= 0xFFFFFF;
                if (!command || !dataType || !channel || !value) {
                    problems.add(l.number, Err::InvalidCall,
                                 QStringLiteral("not a command the scaler's frame can carry"));
                    continue;
                }
                r = MacroRecord{int32_t(cmd), int16_t(ch), int32_t(v), int32_t(dt)};
            }
        }
        result.records.push_back(r);
    }
    if (result.records.empty())
        result.refusal = QStringLiteral("none of its lines is a macro step");
    result.records.push_back(MacroRecord{});
    return result;
}
