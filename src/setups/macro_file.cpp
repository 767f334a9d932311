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

// Lines 1 to 3: line 1 is not examined; line 2 must name version 1.0 ("Version 11.0" passes as
// well); line 3 is passed over. False when the version is not recognised.
bool readHeader(textfile::LineReader& reader) {
    textfile::Line l;
    if (!reader.next(l) || !reader.next(l) || !l.fields.at(0).contains(QLatin1StringView("1.0")))
        return false;
    reader.next(l);
    return true;
}

// The seconds of a DELAY (`delay`) or RATE line, kept in tenths. Beyond the limit, and when the
// seconds are not a number, the limit is used (and the operator told).
int32_t stepTenths(const textfile::Line& l, bool delay, MacroFileRead& result) {
    const int32_t limit = delay ? MacroDelayLimit : MacroRateLimit;
    const auto s =
        l.fieldCount >= 2 ? textfile::decimalNumber(l.fields.at(1)) : std::optional<double>();
    if (!s)
        result.problems.add(l.number, Err::TypeMismatch,
                            QStringLiteral("the seconds are not a number; %1 are used"),
                            limit / 10);
    if (!s || *s > limit / 10) {
        result.limitMessages.push_back(delay);
        return limit;
    }
    if (*s < -limit / 10) // below any sensible value: no wait follows, as for 0
        return 0;
    return int32_t(std::nearbyint(*s * 10));
}

// A step record (command 255) of the given kind.
MacroRecord macroStep(int32_t kind, int32_t value = 0) {
    MacroRecord r;
    r.Cmd = MacroStepCmd;
    r.DataType = kind;
    r.Value = value;
    return r;
}

// A PAUSE line; nullopt (the line is skipped) when it carries a value.
std::optional<MacroRecord> pauseStep(const textfile::Line& l, MacroFileRead& result) {
    if (l.fieldCount != 1) {
        result.problems.add(l.number, Err::TypeMismatch, QStringLiteral("PAUSE takes no value"));
        return std::nullopt;
    }
    return macroStep(MacroStepPause);
}

// A DELAY (`delay`) or RATE line; nullopt (the line is skipped) when it carries more than the
// seconds.
std::optional<MacroRecord> timedStep(const textfile::Line& l, bool delay, MacroFileRead& result) {
    if (l.fieldCount > 2) {
        result.problems.add(l.number, Err::TypeMismatch,
                            QStringLiteral("more than a number of seconds"));
        return std::nullopt;
    }
    return macroStep(delay ? MacroStepDelay : MacroStepRate, stepTenths(l, delay, result));
}

// The four numbers of a record line, each taken to a whole number; one that is not a number is
// reported and stays 0, and the others are still read. False when a number its field of the
// record cannot hold refuses the file (result.refusal says where).
bool readFourNumbers(const textfile::Line& l, MacroFileRead& result, qint64 (&f)[4]) {
    for (int i = 0; i < 4; ++i) {
        const auto n = textfile::roundedNumber(l.fields.at(i));
        if (!n)
            result.problems.add(l.number, Err::TypeMismatch,
                                QStringLiteral("field %1 is not a number; 0 is used"), i + 1);
        f[i] = n.value_or(0);
        if (!fitsRecord(l, i, f[i], result.refusal))
            return false;
    }
    return true;
}

// A step in its numeric form (command 255), held to the same limits as the keyword form. Its
// channel means nothing to playback but is kept, so the file saves back as read. nullopt (the
// line is skipped) for a step kind this program does not know.
std::optional<MacroRecord> numericStep(const textfile::Line& l, qint64 dt, qint64 ch, qint64 v,
                                       MacroFileRead& result) {
    if (dt < MacroStepPause || dt > MacroStepRate) {
        result.problems.add(l.number, Err::InvalidCall,
                            QStringLiteral("not a step this program knows"));
        return std::nullopt;
    }
    MacroRecord r = macroStep(int32_t(dt), dt == MacroStepPause ? 0 : int32_t(v));
    r.Channel = int16_t(ch);
    const int32_t limit = dt == MacroStepDelay ? MacroDelayLimit : MacroRateLimit;
    if (dt != MacroStepPause && r.Value > limit) {
        result.limitMessages.push_back(dt == MacroStepDelay);
        r.Value = limit;
    }
    return r;
}

// A write or read: only what one parameter frame carries, a data type of two hex digits, a
// channel of the table (or 255 for a write that leaves the table alone) and a value of six hex
// digits (negative values go as their low 24 bits). nullopt (the line is skipped) otherwise.
std::optional<MacroRecord> frameCommand(const textfile::Line& l, qint64 dt, qint64 ch, qint64 v,
                                        qint64 cmd, MacroFileRead& result) {
    const bool command = cmd == 0 || cmd == 128;
    const bool dataType = dt >= 128 && dt <= 255;
    const bool channel = (ch >= 0 && ch <= 10) || (ch == 255 && cmd == 0);
    const bool value = v >= -0x800000 && v <= 0xFFFFFF;
    if (!command || !dataType || !channel || !value) {
        result.problems.add(l.number, Err::InvalidCall,
                            QStringLiteral("not a command the scaler's frame can carry"));
        return std::nullopt;
    }
    return MacroRecord{int32_t(cmd), int16_t(ch), int32_t(v), int32_t(dt)};
}

// A line of four numbers: an empty record, a step in its numeric form, or a write or read.
// nullopt when the line is skipped or refuses the file (then result.refusal says why).
std::optional<MacroRecord> recordLine(const textfile::Line& l, MacroFileRead& result) {
    if (l.fieldCount != 4) {
        result.problems.add(l.number, Err::TypeMismatch, QStringLiteral("not four numbers"));
        return std::nullopt;
    }
    qint64 f[4];
    if (!readFourNumbers(l, result, f))
        return std::nullopt;
    const qint64 dt = f[0], ch = f[1], v = f[2], cmd = f[3];
    if (isEmptyRecord(dt, ch, v, cmd))
        return MacroRecord{};
    if (cmd == MacroStepCmd)
        return numericStep(l, dt, ch, v, result);
    return frameCommand(l, dt, ch, v, cmd, result);
}

// One step line: the keywords are tested in the order PAUSE, DELAY, RATE, any other line is a
// record line. nullopt when the line is skipped or refuses the file (then result.refusal says
// why).
std::optional<MacroRecord> readStepLine(const textfile::Line& l, MacroFileRead& result) {
    const QLatin1StringView key = l.fields.at(0);
    if (textfile::holdsWord(key, QLatin1StringView("PAUSE")))
        return pauseStep(l, result);
    if (textfile::holdsWord(key, QLatin1StringView("DELAY")))
        return timedStep(l, true, result);
    if (textfile::holdsWord(key, QLatin1StringView("RATE")))
        return timedStep(l, false, result);
    return recordLine(l, result);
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
    if (!readHeader(reader))
        return result;
    result.versionOk = true;

    textfile::Line l;
    int stepLines = 0;
    while (reader.next(l)) {
        // Every step line takes a record, also one that is skipped: the count stops at 16 bits.
        if (stepLines == kMacroMaxLines) {
            result.problems.add(
                l.number, Err::Overflow,
                QStringLiteral("more than 32767 steps; the rest of the file is ignored"));
            break;
        }
        ++stepLines;
        const std::optional<MacroRecord> r = readStepLine(l, result);
        if (!result.refusal.isEmpty())
            return refused(std::move(result));
        if (r)
            result.records.push_back(*r);
    }
    if (result.records.empty())
        result.refusal = QStringLiteral("none of its lines is a macro step");
    result.records.push_back(MacroRecord{});
    return result;
}
