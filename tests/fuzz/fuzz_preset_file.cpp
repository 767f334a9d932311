// The preset file reader on any bytes: it never fails, keeps every count within 0..101, takes
// nothing from a file it refuses, and what it took is written and read back unchanged.
#include "preset_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const PresetFileRead r = readPresetFile(bytes);
    for (const PresetRecord& p : r.presets)
        if (p.Count < 0 || p.Count > 101)
            std::abort();
    if (r.refusal.isEmpty()) {
        const PresetFileRead again = readPresetFile(presetFileBytes(r.presets));
        if (!again.refusal.isEmpty() || !again.problems.isEmpty() || !(again.presets == r.presets))
            std::abort();
    } else if (!(r.presets == PresetArrayType{})) {
        std::abort(); // a refused file holds nothing to take
    }
    return 0;
}
