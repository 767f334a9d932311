/*
 * Serves the simulator's block frames. The constructor registers handle() as the handler for 'S'
 * input. handle() waits until the count byte and the whole frame have arrived, then stores
 * test-card blocks or table pages on writes, returns them on reads, and clears the table on the
 * start frame. Every change calls publishCounts(), so data types 216 and 217 follow the stored
 * state. Frames it does not know go to the other-frames handler.
 */
#include "sim_block_frames.h"

namespace q5sim {

// Only the low byte of the sum is kept: bytes 0xFF and 0x02 sum to 0x101, giving 0x01.
quint8 frameChecksum(const QByteArray& bytes) {
    unsigned s = 0;
    for (char c : bytes)
        s += quint8(c);
    return quint8(s & 0xFF);
}

BlockFrames::BlockFrames(ScalerSim& sim) : m_sim(sim) {
    // The handler captures this, so the object must outlive any 'S' input the simulator receives.
    sim.setHandler('S', [this](const QByteArray& input) { return handle(input); });
    publishCounts();
}

QByteArray BlockFrames::ack() {
    QByteArray a("\x53\x02\x40", 3);
    a.append(char(frameChecksum(a)));
    return a;
}

void BlockFrames::publishCounts() {
    m_sim.setValue(ResolutionCountType, 0, m_entries);
    m_sim.setValue(TestcardCountType, 0, testcardCount());
}

// This is the highest written card plus one, not the number of written cards: if only card 3 is
// written, the result is 4.
int BlockFrames::testcardCount() const {
    int count = 0;
    for (int k = 0; k < Cards; ++k)
        if (!m_cards[std::size_t(k)].empty())
            count = k + 1;
    return count;
}

QByteArray BlockFrames::testcard(int card) const {
    if (card < 0 || card >= Cards || m_cards[std::size_t(card)].empty())
        return {};
    const auto& blocks = m_cards[std::size_t(card)];
    // The map is ordered, so rbegin() gives the highest written block: blocks 0 and 5 give 192
    // bytes, with blocks 1 to 4 as zeros.
    const int last = blocks.rbegin()->first;
    QByteArray out(qsizetype(last + 1) * BlockBytes, '\0');
    for (const auto& [block, data] : blocks)
        out.replace(qsizetype(block) * BlockBytes, BlockBytes, data);
    return out;
}

void BlockFrames::setTestcard(int card, const QByteArray& stream) {
    if (card < 0 || card >= Cards)
        return;
    auto& blocks = m_cards[std::size_t(card)];
    blocks.clear();
    // A 70-byte stream gives two full blocks and a third holding 6 bytes plus 26 zeros; bytes past
    // CardBlocks blocks are dropped, and an empty stream leaves the card empty.
    for (qsizetype at = 0, b = 0; at < stream.size() && b < CardBlocks; at += BlockBytes, ++b) {
        QByteArray block = stream.mid(at, BlockBytes);
        block.append(QByteArray(BlockBytes - block.size(), '\0'));
        blocks[int(b)] = block;
    }
    publishCounts();
}

QByteArray BlockFrames::resolutionPage(int item, int page) const {
    auto it = m_table.find(item);
    // A page counts as unwritten when only the item's other page was written, because it is then a
    // default empty array.
    if (it == m_table.end() || page < 0 || page > 1 || it->second[std::size_t(page)].isEmpty())
        return QByteArray(BlockBytes, '\0');
    return it->second[std::size_t(page)];
}

ScalerSim::Handled BlockFrames::handle(const QByteArray& input) {
    ScalerSim::Handled h;
    if (input.size() < 2)
        return h; // wait for the count
    // The count byte covers everything after itself, so a frame is that count plus 2 bytes;
    // consumed is set before the command is checked, so unknown frames still leave the input.
    const int total = quint8(input.at(1)) + 2;
    if (input.size() < total)
        return h;
    h.consumed = total;
    const QByteArray frame = input.left(total);
    const int command = total > 2 ? quint8(frame.at(2)) : -1;
    auto operand = [&](int i) { return quint8(frame.at(2 + i)); }; // 1-based operand index

    if (command == 0x22 && total == 41) {
        const int area = operand(1);
        const int item = operand(2);
        // The block number is little-endian: lo 0x10 and hi 0x01 give block 272.
        const int block = operand(4) + 256 * operand(5);
        const QByteArray data = frame.mid(8, BlockBytes);
        // Every write frame of the right size is counted, including ones later left
        // unacknowledged.
        ++m_writes;
        if (area == 0) {
            if (item >= Cards || block >= CardBlocks)
                return h; // outside the card: not acknowledged
            auto& blocks = m_cards[std::size_t(item)];
            // Clearing on block 0 keeps a shorter rewrite from leaving the previous card's tail
            // blocks behind.
            if (block == 0)
                blocks.clear(); // a card is written from its first block on
            blocks[block] = data;
            publishCounts();
            // The block is already stored and published; only the acknowledgement is withheld.
            if (m_unacked.count({item, block}))
                return h;
            h.answer = ack();
        } else if (area == 1) {
            if (block > 1)
                return h;
            m_table[item][std::size_t(block)] = data;
            // The entry count grows to the highest item written plus one, so gaps count as
            // entries.
            m_entries = std::max(m_entries, item + 1);
            publishCounts();
            h.answer = ack();
        }
        return h;
    }
    if (command == 0xA2 && total == 9) {
        const int area = operand(1);
        const int item = operand(2);
        const int block = operand(4) + 256 * operand(5);
        QByteArray data;
        if (area == 0 && item < Cards && block < CardBlocks) {
            const auto& blocks = m_cards[std::size_t(item)];
            auto it = blocks.find(block);
            data = it == blocks.end() ? QByteArray(BlockBytes, '\0') : it->second;
        } else if (area == 1 && block <= 1) {
            data = resolutionPage(item, block);
        } else {
            return h;
        }
        QByteArray answer = frame.left(8);
        // The read answer reuses the request's header with the write command and a count for 32
        // data bytes, so it has the same form as a write frame.
        answer[1] = char(0x27);
        answer[2] = char(0x22);
        answer.append(data);
        answer.append(char(frameChecksum(answer)));
        h.answer = answer;
        return h;
    }
    if (command == 0x24 && total == 5 && operand(1) == 0x04) {
        // A new table follows.
        m_table.clear();
        m_entries = 0;
        publishCounts();
        h.answer = ack();
        return h;
    }
    if (m_other)
        return m_other(input);
    return h;
}

} // namespace q5sim
