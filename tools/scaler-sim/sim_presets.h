#pragma once
// The scaler's five presets as the simulator keeps them. Programming a preset starts with a
// write of data type 241 (value 1), which empties it; each write of 243 (an entry's data type)
// followed by 242 (its value) puts one entry in front of the others (the panel sends a preset's
// entries last first, so they read back in their own order). Reading starts with a read of 244
// (the count); each read of 243 moves to the next entry and answers its data type, and a read of
// 242 answers the value of the entry whose data type was read last.

#include <QList>
#include <array>
#include <optional>
#include <utility>

namespace q5sim {

class SimPresets {
public:
    static constexpr int Presets = 5;
    static constexpr int MaxEntries = 101;
    using Entry = std::pair<int, int>; // data type, value (24 bits)

    // The answer value to a parameter command on data types 241..244, or nullopt when the
    // command is not a preset command (or is refused: a preset number outside 0..4).
    // `refused` is set when the command must be refused.
    std::optional<int> handle(bool write, int channel, int dataType, int value, bool& refused);

    const QList<Entry>& entries(int preset) const { return m_entries[std::size_t(preset)]; }
    void setEntries(int preset, const QList<Entry>& e) { m_entries[std::size_t(preset)] = e; }
    // A count to answer in place of the real one (for tests of damaged answers); nullopt = real.
    void setCountOverride(std::optional<int> count) { m_countOverride = count; }

private:
    std::array<QList<Entry>, Presets> m_entries;
    std::array<int, Presets> m_pendingType{};
    std::array<int, Presets> m_readAt{}; // the entry whose data type was read last, + 1
    std::optional<int> m_countOverride;
};

} // namespace q5sim
