#pragma once
// The status poll's reads and what their answers mean, without the window. Each tick of the poll
// reads three groups of status data types on channel 0 (frequency, lines and film mode; hours,
// board temperature and fan speed; the firmware date) and the window shows what they decoded to.
// Only a group's first read decides: when it fails the group counts one failure and reads nothing
// more; a later read that fails, or an answer that is not usable, just leaves its value out. When
// every group failed the scaler is gone. The type and version check's rules stand here too: what
// a scaler type code says about SDI, and the lowest firmware version the program works with.
//
//   StatusPoll poll;
//   for (int g = 0; g < StatusPoll::GroupCount; ++g)
//       poll.readGroup(g, read);   // read(dataType): the reply, or nullopt when it failed
//   show(poll.status());

#include "data_type_ids.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// The lowest firmware version this program works with.
constexpr int MinimumVersion = 162;

// What a scaler type code (DT_SCALER_TYPE) says about the SDI input.
enum class ScalerKind { Sdi, WithoutSdi, Either };
ScalerKind scalerKind(int32_t typeCode);

struct ScalerStatus {
    std::optional<QString> frequency; // the first six digits of the value
    std::optional<int32_t> lines;
    std::optional<int32_t> filmMode; // for the table (DT_FILM_MODE on channel 0)
    std::optional<int32_t> hours;
    std::optional<int> temperature;      // the value field's last two hex digits
    std::optional<int> fanSpeed;         // the value field's last four hex digits
    std::optional<QString> firmwareDate; // "day-month-year"; only once the year was usable
    int failures = 0;                    // groups whose first read failed

    // Every group's first read failed: the scaler is gone.
    bool scalerGone() const;
    bool operator==(const ScalerStatus&) const = default;
};

class StatusPoll {
public:
    static constexpr int GroupCount = 3;
    // One read on channel 0: the reply, or nullopt when the read failed (an exchange refused as
    // busy counts as answered, with an empty reply).
    using Read = std::function<std::optional<QByteArray>(int dataType)>;

    // Reads group `group` (0..GroupCount-1) in its order and decodes the answers into status().
    void readGroup(int group, const Read& read);
    const ScalerStatus& status() const { return m_status; }

private:
    void take(int dataType, const QByteArray& reply);

    ScalerStatus m_status;
    QString m_date;
};
