// The setup-file reader on arbitrary bytes: it must never crash, read outside the input or a
// record, or size anything beyond the format's limits; and whatever it accepts must write back
// into a file that it accepts again.
//
// The codec's source is compiled into this target, which then needs only the link library (the
// setups library would bring the main window's libraries with it).
#include "../../src/setups/setup_file.cpp"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    static const DataTypeTableArray defaults{};
    const setupfile::ReadResult r = setupfile::read(bytes, 15, defaults);
    if (!r.ok)
        return 0;
    // Written back only when small, to keep the runs fast; the reader is what is fuzzed.
    qint64 segments = 0;
    for (const TestcardSegments& c : r.tables.testcards)
        segments += c.size();
    if (segments + qint64(r.tables.resolutions.size()) > 4096)
        return 0;
    const setupfile::WriteResult w = setupfile::write(r.tables, r.loaded);
    const setupfile::ReadResult again = setupfile::read(w.bytes, r.loaded, defaults);
    if (!again.ok || again.loaded != r.loaded || !w.skipped.empty()) {
        std::fprintf(stderr, "accepted tables did not survive a write and read\n");
        std::abort();
    }
    return 0;
}
