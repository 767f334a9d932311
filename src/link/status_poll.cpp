#include "status_poll.h"

#include "parameter_protocol.h"
#include "scaler_link.h"

#include <array>

namespace {

// The groups in reading order: the first data type of each decides whether the rest are read.
constexpr std::array<std::array<int, 3>, StatusPoll::GroupCount> kGroups = {{
    {DT_FREQUENCY, DT_LINES, DT_FILM_MODE},
    {DT_HOURS, DT_TEMPERATURE, DT_FAN_SPEED},
    {DT_DAY, DT_MONTH, DT_YEAR},
}};

// The hex digits at `from` (counted from 1) of an answer; 0 when they are not all hex digits (a
// sign or a space is not one: a garbled field never shows a negative reading).
int hexField(const QByteArray& answer, int from, int count) {
    const QByteArray field = answer.mid(from - 1, count);
    int v = 0;
    for (const char c : field) {
        const int d = hexDigitValue(c);
        if (d < 0)
            return 0;
        v = v * 16 + d;
    }
    return v;
}

} // namespace

ScalerKind scalerKind(int32_t typeCode) {
    switch (typeCode) {
    case 2:
    case 5:
    case 7:
    case 14:
        return ScalerKind::Sdi;
    case 1:
    case 3:
    case 6:
    case 9:
    case 13:
        return ScalerKind::WithoutSdi;
    default:
        return ScalerKind::Either;
    }
}

void StatusPoll::readGroup(int group, const Read& read) {
    const auto& types = kGroups.at(size_t(group));
    for (size_t i = 0; i < types.size(); ++i) {
        const std::optional<QByteArray> reply = read(types[i]);
        if (!reply) {
            if (i == 0) {
                ++m_status.failures;
                return;
            }
            continue;
        }
        take(types[i], *reply);
    }
}

void StatusPoll::take(int dataType, const QByteArray& reply) {
    // The day starts the date text afresh, usable or not.
    if (dataType == DT_DAY)
        m_date.clear();
    if (!User_CheckChecksum(reply))
        return;
    const QByteArray answer = reply.left(16);
    const std::optional<int32_t> v = answerValue(answer);
    if (!v)
        return;
    switch (dataType) {
    case DT_FREQUENCY:
        m_status.frequency = QString::number(*v).left(6);
        break;
    case DT_LINES:
        m_status.lines = *v;
        break;
    case DT_FILM_MODE:
        m_status.filmMode = *v;
        break;
    case DT_HOURS:
        m_status.hours = *v;
        break;
    case DT_TEMPERATURE:
        m_status.temperature = hexField(answer, 12, 2);
        break;
    case DT_FAN_SPEED:
        m_status.fanSpeed = hexField(answer, 10, 4);
        break;
    case DT_DAY:
        m_date = QString::number(*v);
        break;
    case DT_MONTH:
        m_date += QLatin1Char('-') + QString::number(*v);
        break;
    case DT_YEAR:
        m_status.firmwareDate = m_date + QLatin1Char('-') + QString::number(*v);
        break;
    default:
        break;
    }
}
