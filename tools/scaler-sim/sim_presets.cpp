/*
 * Models the preset lists on data types 241 to 244, one list per channel. Writing 241 clears a
 * list, and writing 243 sets the type that the next 242 write stores with its value. Reading 244
 * returns the count and rewinds a cursor; each 243 read advances it, and a 242 read returns the
 * value of the entry the last 243 read gave. nullopt means the type is not a preset type.
 */
#include "sim_presets.h"

namespace q5sim {

std::optional<int> SimPresets::handle(bool write, int channel, int dataType, int value,
                                      bool& refused) {
    refused = false;
    if (dataType < 241 || dataType > 244)
        return std::nullopt;
    if (channel < 0 || channel >= Presets) {
        refused = true;
        return 0;
    }
    const auto p = std::size_t(channel);
    QList<Entry>& list = m_entries[p];
    if (write) {
        switch (dataType) {
        case 241:
            list.clear();
            m_readAt[p] = 0;
            return value;
        case 243:
            m_pendingType[p] = value;
            return value;
        case 242:
            if (list.size() >= MaxEntries) {
                refused = true;
                return 0;
            }
            // Prepending makes reads return the newest entry first.
            list.prepend({m_pendingType[p], value});
            return value;
        default:
            refused = true; // the count is read-only
            return 0;
        }
    }
    switch (dataType) {
    case 244:
        m_readAt[p] = 0;
        return m_countOverride.value_or(int(list.size()));
    case 243:
        if (m_readAt[p] >= list.size()) {
            refused = true;
            return 0;
        }
        return list.at(m_readAt[p]++).first;
    case 242:
        if (m_readAt[p] < 1 || m_readAt[p] > list.size()) {
            refused = true;
            return 0;
        }
        return list.at(m_readAt[p] - 1).second;
    default:
        refused = true; // the start write has nothing to read
        return 0;
    }
}

} // namespace q5sim
