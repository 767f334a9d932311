// The resolution data file reader: whatever the bytes, the load either refuses them (the table in
// memory kept) or fills a table the program can number, show and write again.
#include "app_state.h"
#include "prompter.h"
#include "resolution_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    static AppState state; // large: built once
    state.ResolutionArray.assign(1, ResolutionRecord{});
    ResolutionRecord kept;
    kept.Name = QStringLiteral("kept");
    state.ResolutionArray.push_back(kept);
    const ResolutionArrayType before = state.ResolutionArray;
    ScriptedPrompter prompter;
    prompter.setDefaultAnswer(PromptAnswer::Ok);
    ResolutionDataFile file(state, prompter);
    // Nothing is raised: a file is either loaded without a word or refused in one box.
    const bool loaded = file.loadBytes(bytes);
    const ResolutionArrayType& table = state.ResolutionArray;
    if (table.empty() || table.size() > 32768)
        std::abort();
    if (prompter.asked().size() != (loaded ? 0u : 1u))
        std::abort();
    if (!loaded && table != before)
        std::abort(); // a refused file, also one holding a number no field holds, changes nothing
    // Every entry has its fixed-width texts and can be written again.
    for (size_t i = 1; loaded && i < table.size(); ++i)
        if (table[i].Name.size() != 26 || table[i].Flags.size() > 8 || table[i].Sync.size() > 2)
            std::abort();
    (void)resolutionFileBytes(table);
    return 0;
}
