#include "macro_file.h"

#include "error_control.h"
#include "text_lines.h"

#include <cmath>

namespace {

bool isEmptyRecord(qint64 dt, qint64 ch, qint64 v, qint64 cmd) {
    return dt == 0 && ch == 0 && v == 0 && cmd == 0;
}

} // namespace

QByteArray macroFileBytes(const std::vector<MacroRecord>& buffer) {
    QByteArray out;
    out += kMacroFileHeader.toLatin1() + "\r\n";
    out += "Version 1.0\r\n";
    out += "Format ADJUSTMENT,CHANNEL,VALUE,READ/WRITE\r\n";
    for (const MacroRecord& r : buffer)
        out += QByteArray::number(r.DataType) + ',' + QByteArray::number(r.Channel) + ',' +
               QByteArray::number(r.Value) + ',' + QByteArray::number(r.Cmd) + "\r\n";
    return out;
}

MacroFileRead readMacroFile(const QByteArray& bytes) {
    MacroFileRead result;
    const std::vector<textfile::Line> lines = textfile::splitLines(bytes);
    // Line 1 is not examined; line 2 must name version 1.0 ("Version 11.0" passes as well).
    if (lines.size() < 2 || !lines[1].fields.at(0).contains(QStringLiteral("1.0")))
        return result;
    result.versionOk = true;

    auto skip = [&result](const textfile::Line& l, int number, const QString& why) {
        if (result.problems.isEmpty())
            result.firstProblemNumber = number;
        result.problems.append(QStringLiteral("line %1: %2").arg(l.number).arg(why));
    };
    // DELAY and RATE give seconds, kept in tenths; beyond the limit the limit is used.
    auto seconds = [&result](const QString& field, int32_t limit,
                             bool delay) -> std::optional<int32_t> {
        const auto s = textfile::decimalNumber(field);
        if (!s)
            return std::nullopt;
        if (*s > limit / 10) {
            result.limitMessages.push_back(delay);
            return limit;
        }
        if (*s < -limit / 10) // below any sensible value: no wait follows, as for 0
            return 0;
        return int32_t(std::nearbyint(*s * 10));
    };

    bool tooMany = false;
    for (std::size_t n = 3; n < lines.size(); ++n) {
        const textfile::Line& l = lines[n];
        if (result.records.size() >= std::size_t(kMacroMaxLines)) {
            if (!tooMany)
                skip(l, Err::Overflow,
                     QStringLiteral("more than 32767 steps; the rest of the file is ignored"));
            tooMany = true;
            break;
        }
        const QString key = l.fields.at(0).toUpper();
        MacroRecord r;
        r.Cmd = MacroStepCmd;
        if (key.contains(QStringLiteral("PAUSE"))) {
            if (l.fields.size() != 1) {
                skip(l, Err::TypeMismatch, QStringLiteral("PAUSE takes no value"));
                continue;
            }
            r.DataType = MacroStepPause;
        } else if (key.contains(QStringLiteral("DELAY")) || key.contains(QStringLiteral("RATE"))) {
            const bool delay = key.contains(QStringLiteral("DELAY"));
            const auto tenths =
                l.fields.size() == 2
                    ? seconds(l.fields.at(1), delay ? MacroDelayLimit : MacroRateLimit, delay)
                    : std::nullopt;
            if (!tenths) {
                skip(l, Err::TypeMismatch, QStringLiteral("not a number of seconds"));
                continue;
            }
            r.DataType = delay ? MacroStepDelay : MacroStepRate;
            r.Value = *tenths;
        } else {
            if (l.fields.size() != 4) {
                skip(l, Err::TypeMismatch, QStringLiteral("not four numbers"));
                continue;
            }
            std::optional<qint64> f[4];
            for (int i = 0; i < 4; ++i)
                f[i] = textfile::wholeNumber(l.fields.at(i));
            if (!f[0] || !f[1] || !f[2] || !f[3]) {
                skip(l, Err::TypeMismatch, QStringLiteral("not a number"));
                continue;
            }
            const qint64 dt = *f[0], ch = *f[1], v = *f[2], cmd = *f[3];
            if (isEmptyRecord(dt, ch, v, cmd)) {
                r = MacroRecord{};
            } else if (cmd == MacroStepCmd) {
                // A step in its numeric form, held to the same limits as the keyword form.
                const bool kind = dt >= MacroStepPause && dt <= MacroStepRate;
                if (!kind || ch < -32768 || ch > 32767 || v < INT32_MIN || v > INT32_MAX) {
                    skip(l, Err::InvalidCall, QStringLiteral("not a step this program knows"));
                    continue;
                }
                r.DataType = int32_t(dt);
                r.Channel = 0;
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
                    skip(l, Err::InvalidCall,
                         QStringLiteral("not a command the scaler's frame can carry"));
                    continue;
                }
                r = MacroRecord{int32_t(cmd), int16_t(ch), int32_t(v), int32_t(dt)};
            }
        }
        result.records.push_back(r);
    }
    result.records.push_back(MacroRecord{});
    return result;
}
