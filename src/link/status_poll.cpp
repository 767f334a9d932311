/*
 * Decodes the status poll's reads into a ScalerStatus. readGroup walks one group's data types in
 * kGroups order through the caller's read function and hands each reply to take, which keeps only
 * usable answer values. The firmware date is built across three reads in m_date, so day, month and
 * year must be taken in that order.
 */
#include "status_poll.h"

#include "parameter_frame.h"

#include <array>

namespace {

// The groups in reading order: the first data type of each decides whether the rest are read.
constexpr std::array<std::array<int, 3>, StatusPoll::GroupCount> kGroups = {{
    {DT_FREQUENCY, DT_LINES, DT_FILM_MODE},
    {DT_HOURS, DT_TEMPERATURE, DT_FAN_SPEED},
    {DT_DAY, DT_MONTH, DT_YEAR},
}};

} // namespace

bool ScalerStatus::scalerGone() const {
    // failures counts groups whose first read failed; once it reaches GroupCount (3), the scaler
    // counts as gone.
    return failures >= StatusPoll::GroupCount;
}

ScalerKind scalerKind(int32_t typeCode) {
    // Codes 2, 5, 7 and 14 give Sdi, and 1, 3, 6, 9 and 13 give WithoutSdi; every other code,
    // including an unknown one, gives Either.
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
            // Only the group's first data type gates it: its failure counts one and skips the
            // other two, while a later failure just leaves that value unset.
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
    const std::optional<int32_t> v = usableAnswerValue(reply);
    if (!v)
        return;
    switch (dataType) {
    case DT_FREQUENCY:
        // The number's text is cut to six characters, so 5994123 is stored as "599412".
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
        m_status.temperature = *v & 0xFF; // the value field's last two digits
        break;
    case DT_FAN_SPEED:
        m_status.fanSpeed = *v & 0xFFFF; // its last four
        break;
    case DT_DAY:
        m_date = QString::number(*v);
        break;
    case DT_MONTH:
        // The month builds on the day's text in m_date: day 12 and month 3 give "12-3".
        m_date += QLatin1Char('-') + QString::number(*v);
        break;
    case DT_YEAR:
        // The date reaches the status only with a usable year: "12-3" and 7 give "12-3-7".
        m_status.firmwareDate = m_date + QLatin1Char('-') + QString::number(*v);
        break;
    default:
        break;
    }
}
