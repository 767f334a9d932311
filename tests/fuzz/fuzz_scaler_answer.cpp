// A scaler's answer to a parameter read, as its readers take it: the checksum test and the value
// field (the status poll, the bulk read, the firmware version, the counts of resolutions and test
// cards), the refusal test, and the status poll's decoding of every status data type it reads.

#include "parameter_frame.h"
#include "status_poll.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool checked = User_CheckChecksum(reply);
    (void)User_CheckChecksum(reply.left(16));
    if (const auto v = answerValue(reply); v && *v < 0)
        std::abort(); // the value field is never negative
    (void)answerValue(reply.left(16));
    if (const auto v = usableAnswerValue(reply); v && (*v < 0 || !checked))
        std::abort(); // a usable answer has a right checksum and a value field of hex digits
    if (isRefusal(reply) && checked)
        std::abort(); // a refusal is never a usable answer

    StatusPoll poll;
    for (int g = 0; g < StatusPoll::GroupCount; ++g)
        poll.readGroup(g, [&reply](int) { return std::optional<QByteArray>(reply); });
    const ScalerStatus& s = poll.status();
    if ((s.temperature && (*s.temperature < 0 || *s.temperature > 0xFF)) ||
        (s.fanSpeed && (*s.fanSpeed < 0 || *s.fanSpeed > 0xFFFF)))
        std::abort(); // two and four hex digits
    return 0;
}
