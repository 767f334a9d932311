// The ".tc" header reader: any bytes give either no header (fewer than 64) or a 24-character title
// and unsigned 16-bit sizes.
#include "testcard_files.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<TestcardFile::Header> h = TestcardFile::readHeader(bytes);
    if (h.has_value() != (size >= 64))
        std::abort();
    if (h && (h->title.size() != 24 || h->width < 0 || h->width > 65535 || h->height < 0 ||
              h->height > 65535))
        std::abort();
    return 0;
}
