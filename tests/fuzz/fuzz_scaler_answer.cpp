// A scaler's answer to a parameter read, as its readers take it: the checksum test and the value
// field (the status poll, the bulk read, the firmware version).

#include "parameter_protocol.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    User_CheckChecksum(reply);
    User_CheckChecksum(reply.left(16));
    if (const auto v = answerValue(reply); v && *v < 0)
        std::abort(); // the value field is never negative
    answerValue(reply.left(16));
    return 0;
}
