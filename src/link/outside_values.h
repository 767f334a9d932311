#pragma once
// Values from outside the program that one of its fields cannot hold. There is one rule, by where
// the value came from:
//
// - A value the scaler answered or a setup file carried is no failure of the program: the field it
//   was meant for is not set (it keeps what it held), the procedure goes on with the next field,
//   and "error.log" gets one line naming the data type, the channel and the value. The line is
//   written with ErrorControl::logEntry: no box, and it never counts toward the reporter's end of
//   the program, however often the same value comes back.
// - A number in a file the operator chose (a resolution data file, a preset or a macro file) that
//   its field cannot hold refuses the whole file: nothing of it is taken, and the file's one box
//   names the line and the column (fileNumber below).
//
// Never 0 in its place, never a cut value, never silence.
//
// One OutsideValues lives as long as one transfer (a read of every setting, one refresh of the
// buttons, one command) and writes at most one line per data type in that time.
//
//   OutsideValues outside(ctx.errors, kModule, QStringLiteral("User_ReadSettings"));
//   if (const auto f = outside.fit<int16_t>(DT_BUTTON_OPTION, b, value, kWhy))
//       def.FunctionIndex = *f;
//
// A command that meets one value at most refuses it with OutsideValues::refuseOne.

#include "error_control.h"

#include <QAnyStringView>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <utility>

class OutsideValues {
public:
    OutsideValues(ErrorControl& errors, QString module, QString procedure);

    // `value` as a To when it fits; otherwise the value is refused as an overflow with `why` (what
    // cannot hold it, and what keeps its value instead), and nullopt comes back.
    template <class To>
    std::optional<To> fit(int dataType, int channel, qint64 value, const QString& why) {
        if (std::in_range<To>(value))
            return static_cast<To>(value);
        refuse(Err::Overflow, dataType, channel, value, why);
        return std::nullopt;
    }
    // The same for a value of a field that no data type carries (a field of a block the scaler
    // sent): `where` names it ("Resolution entry 1, page 1") in the log line.
    template <class To>
    std::optional<To> fitField(const QString& where, qint64 value, const QString& why) {
        if (std::in_range<To>(value))
            return static_cast<To>(value);
        if (m_toldFields.insert(where).second)
            logRefusal(m_errors, m_module, m_procedure, Err::Overflow, where, value, why);
        return std::nullopt;
    }
    // Refuses `value` of `dataType` on `channel`: one log line under `number` unless this
    // transfer has already written one for the data type.
    void refuse(int number, int dataType, int channel, qint64 value, const QString& why);

    // The one refusal of a command that meets a single value: its log line, as refuse writes it.
    static void refuseOne(ErrorControl& errors, const QString& module, const QString& procedure,
                          int number, int dataType, int channel, qint64 value, const QString& why);

    // A whole number `value` that line `line` of a file the operator chose holds in its column
    // `column` (`written` as the file has it), for a field of type To. The number when the field
    // holds it; otherwise nullopt, and `refusal` says for the box that refuses the file where the
    // number stands and why: "line 8: the HWidth column holds 40000, which does not fit its
    // 16-bit field".
    template <class To>
    static std::optional<To> fileNumber(double value, qint64 line, QAnyStringView column,
                                        QAnyStringView written, QString& refusal) {
        static_assert(std::is_integral_v<To> && sizeof(To) <= 4);
        // Every bound of a field of at most 32 bits is exact as a double.
        if (value >= double(std::numeric_limits<To>::min()) &&
            value <= double(std::numeric_limits<To>::max()))
            return static_cast<To>(value);
        refusal = fileNumberRefusal(line, column, written, int(sizeof(To)) * 8);
        return std::nullopt;
    }

private:
    static void logRefusal(ErrorControl& errors, const QString& module, const QString& procedure,
                           int number, const QString& where, qint64 value, const QString& why);
    static QString fileNumberRefusal(qint64 line, QAnyStringView column, QAnyStringView written,
                                     int bits);

    ErrorControl& m_errors;
    QString m_module;
    QString m_procedure;
    std::set<int> m_told;
    std::set<QString> m_toldFields;
};
