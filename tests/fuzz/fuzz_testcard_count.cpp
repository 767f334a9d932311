// The scaler's answer to the test-card count request before a Read of every card: whatever comes,
// the count is a byte's value (0 when the two count characters are not hexadecimal).
#include "whole_transfers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    const int count = testcardCountOf(reply);
    if (count < 0 || count > 255)
        std::abort();
    return 0;
}
