// The macro file reader on any bytes: it never fails, takes only records playback can carry out
// safely, and what it took is written and read back unchanged.
#include "macro_file.h"

#include <cstdint>
#include <cstdlib>

namespace {
bool safe(const MacroRecord& r) {
    if (r == MacroRecord{})
        return true;
    if (r.Cmd == MacroStepCmd)
        return r.DataType >= MacroStepPause && r.DataType <= MacroStepRate &&
               r.Value <= (r.DataType == MacroStepDelay ? MacroDelayLimit : MacroRateLimit);
    return (r.Cmd == 0 || r.Cmd == 128) && r.DataType >= 128 && r.DataType <= 255 &&
           ((r.Channel >= 0 && r.Channel <= 10) || (r.Channel == 255 && r.Cmd == 0)) &&
           r.Value >= -0x800000 && r.Value <= 0xFFFFFF;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const MacroFileRead r = readMacroFile(bytes);
    if (!r.versionOk || !r.refusal.isEmpty())
        return 0;
    if (r.records.empty() || r.records.size() > std::size_t(kMacroMaxLines) + 1 ||
        !(r.records.back() == MacroRecord{}))
        std::abort();
    for (const MacroRecord& rec : r.records)
        if (!safe(rec))
            std::abort();
    const MacroFileRead again = readMacroFile(macroFileBytes(r.records));
    const std::size_t n = r.records.size() - 1;
    if (!again.versionOk || !again.refusal.isEmpty() || again.records.size() < n)
        std::abort();
    for (std::size_t i = 0; i < n; ++i)
        if (!(again.records[i] == r.records[i]))
            std::abort();
    return 0;
}
