// The scaler's answer to the read-back of the output type after an output image choice: only a
// whole 16-character answer with a good checksum gives a value, and that value has six hex digits.
#include "page_rules.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto v = pages::outputTypeFromReadBack(reply)) {
        if (reply.size() < 16 || *v < 0 || *v > 0xFFFFFF)
            std::abort();
    }
    return 0;
}
