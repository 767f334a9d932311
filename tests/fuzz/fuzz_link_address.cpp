// The link's address as the settings hold it: whatever the text, reading it neither crashes nor
// accepts what it cannot connect to, and an accepted address reads back as itself from the text
// that messages show.
#include "tcp_stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<TcpAddress> a = TcpAddress::parse(text);
    if (!a)
        return 0;
    if (a->text.isEmpty() || (!a->v6 && !a->scope.isEmpty()))
        std::abort();
    const std::optional<TcpAddress> again = TcpAddress::parse(a->text);
    if (!again || again->text != a->text || again->v6 != a->v6 || again->scope != a->scope ||
        std::memcmp(again->bytes, a->bytes, sizeof a->bytes) != 0)
        std::abort();
    return 0;
}
