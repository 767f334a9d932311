#pragma once
// The simulator's block frames: it keeps the resolution table (area 1, two 32-byte pages per
// entry) and the fifteen test cards (area 0, up to 8448 blocks of 32 bytes each) written to it,
// answers block reads of them, acknowledges writes and the start frame, and reports the entry
// count in data type 216 and the card count in data type 217.
//
//   BlockWrite 53 27 22 area item 00 lo hi <32 bytes> ?   -> 53 02 40 95
//   BlockRead  53 07 A2 area item 00 lo hi ?              -> 53 27 22 area item 00 lo hi <32> sum
//   StartFrame 53 03 24 04 ?                              -> 53 02 40 95 (a new table begins)
//
// Frames with other commands go to `otherFrames` when one is set, and are left unanswered
// otherwise.

#include "scaler_sim.h"

#include <QByteArray>
#include <array>
#include <functional>
#include <map>
#include <set>

namespace q5sim {

// The checksum that ends an 'S' frame: the sum of the bytes before it, modulo 256.
quint8 frameChecksum(const QByteArray& bytes);

class BlockFrames {
public:
    static constexpr int Cards = 15;
    static constexpr int CardBlocks = 8448;
    static constexpr int BlockBytes = 32;
    static constexpr int ResolutionCountType = 216;
    static constexpr int TestcardCountType = 217;

    // Registers itself as the simulator's handler of 'S' input.
    explicit BlockFrames(ScalerSim& sim);

    // The bytes of card k as written: blocks 0..highest written, unwritten blocks zero.
    QByteArray testcard(int card) const;
    // Stores a card as if it had been programmed (whole blocks; a short last block is zero-filled).
    void setTestcard(int card, const QByteArray& stream);
    // Page p (0, 1) of table item n; 32 zero bytes when never written.
    QByteArray resolutionPage(int item, int page) const;
    int resolutionEntries() const { return m_entries; }
    int testcardCount() const;

    // Test-card blocks (card, block) that are stored but never acknowledged.
    void setUnacknowledged(std::set<std::pair<int, int>> blocks) { m_unacked = std::move(blocks); }
    // Frames with commands this class does not know.
    void setOtherFrames(std::function<ScalerSim::Handled(const QByteArray& frame)> handler) {
        m_other = std::move(handler);
    }

    int writesReceived() const { return m_writes; }

    // One frame's handling (exposed for the simulator's own tests).
    ScalerSim::Handled handle(const QByteArray& input);

    static QByteArray ack();

private:
    void publishCounts();

    ScalerSim& m_sim;
    std::array<std::map<int, QByteArray>, Cards> m_cards;
    std::map<int, std::array<QByteArray, 2>> m_table;
    int m_entries = 0;
    int m_writes = 0;
    std::set<std::pair<int, int>> m_unacked;
    std::function<ScalerSim::Handled(const QByteArray&)> m_other;
};

} // namespace q5sim
