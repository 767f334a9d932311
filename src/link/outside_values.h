#pragma once
// Values from outside the program that one of its fields cannot hold. A value the scaler answered
// or a setup file carried is no failure of the program: the field it was meant for is not set (it
// keeps what it held), the procedure goes on with the next field, and "error.log" gets one line
// naming the data type, the channel and the value. The line is written with
// ErrorControl::logEntry: no box, and it never counts toward the reporter's end of the program,
// however often the same value comes back.
//
// One OutsideValues lives as long as one transfer (a read of every setting, one refresh of the
// buttons, one command) and writes at most one line per data type in that time.
//
//   OutsideValues outside(ctx.errors, kModule, QStringLiteral("User_ReadSettings"));
//   if (const auto f = outside.fit<int16_t>(DT_BUTTON_OPTION, b, value, kWhy))
//       def.FunctionIndex = *f;

#include "error_control.h"

#include <QString>
#include <cstdint>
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
    // Refuses `value` of `dataType` on `channel`: one log line under `number` unless this
    // transfer has already written one for the data type.
    void refuse(int number, int dataType, int channel, qint64 value, const QString& why);

private:
    ErrorControl& m_errors;
    QString m_module;
    QString m_procedure;
    std::set<int> m_told;
};
