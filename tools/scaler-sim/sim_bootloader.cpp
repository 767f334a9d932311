/*
 * Plays the unit's firmware and its boot loader. handleFrame() takes 'S' frames, either behind
 * BlockFrames or as the simulator's own 'S' handler, and answers the name and version queries. On
 * the reset frame, restart() installs handleBoot() as the input override, so every byte then goes
 * through the WaitU, WaitY and Blocks states. leave() removes the override after the last block or
 * a dropped link, which returns input to handleFrame(). The restart count and the received image
 * stay readable for tests.
 */
#include "sim_bootloader.h"

#include "sim_block_frames.h"

namespace q5sim {

namespace {

const QByteArray kReset("\x53\x06\x04\x01\x55\xAA\x55\xB2", 8);
const QByteArray kAck("\x53\x02\x40\x95", 4);

} // namespace

BootLoader::BootLoader(ScalerSim& sim, BlockFrames* frames) : m_sim(sim) {
    if (frames) {
        frames->setOtherFrames([this](const QByteArray& input) { return handleFrame(input); });
    } else {
        sim.setHandler('S', [this](const QByteArray& input) { return handleFrame(input); });
    }
}

ScalerSim::Handled BootLoader::handleFrame(const QByteArray& input) {
    ScalerSim::Handled h;
    if (input.size() < 2)
        return h;
    const int total = quint8(input.at(1)) + 2;
    if (input.size() < total)
        return h;
    h.consumed = total;
    const QByteArray frame = input.left(total);
    // The reset is matched against the whole frame, checksum included, and is honoured even when
    // queries are switched off.
    if (frame == kReset) {
        restart(h);
        return h;
    }
    // Any frame that is not a five-byte query is consumed without an answer.
    if (!m_answerQueries || total != 5)
        return h;
    const quint8 command = quint8(frame.at(2));
    const quint8 operand = quint8(frame.at(3));
    if (command == 0xA4 && operand == 0x07) {
        if (m_name.isEmpty()) {
            h.answer = QByteArray("\x53\x02\x00\x55", 4);
            return h;
        }
        QByteArray a("\x53\x00\x24\x07\x00\x00\x00", 7);
        a += m_name;
        a += '\0';
        // The count is patched after the name is known: with "Q5SC" the frame is 13 bytes, so the
        // count is 11.
        a[1] = char(a.size() + 1 - 2);
        a += char(frameChecksum(a));
        h.answer = a;
    } else if (command == 0x81 && operand == 0x1B) {
        // Only the low byte goes out; -1 falls back to data type 210, whose default is 162.
        const int version = m_version >= 0 ? m_version : m_sim.value(210, 0);
        QByteArray a("\x53\x04\x01\x1B", 4);
        a += char(version & 0xFF);
        a += char(frameChecksum(a));
        h.answer = a;
    }
    return h;
}

void BootLoader::restart(ScalerSim::Handled& h) {
    // Every reset discards the image received so far, so a reset mid-upload starts the upload
    // over.
    ++m_restarts;
    m_state = State::WaitU;
    m_image.clear();
    m_completed = false;
    m_sim.setInputOverride([this](const QByteArray& input) { return handleBoot(input); });
    // With no delay the identification rides in the same answer as the acknowledgement; otherwise
    // it goes out unasked later, even when the acknowledgement is switched off.
    if (m_ackReset && m_identDelayMs == 0) {
        h.answer = kAck + m_ident;
    } else {
        if (m_ackReset)
            h.answer = kAck;
        m_sim.sendUnsolicited(m_ident, m_identDelayMs);
    }
}

void BootLoader::leave() {
    m_state = State::Firmware;
    m_sim.setInputOverride({});
}

ScalerSim::Handled BootLoader::handleBoot(const QByteArray& input) {
    ScalerSim::Handled h;
    // In this state every 32 bytes are a block, even bytes that match the reset frame.
    if (m_state == State::Blocks) {
        if (input.size() < BlockBytes)
            return h;
        h.consumed = BlockBytes;
        // A faulted block is not appended, so the count does not advance and a resent block hits
        // the same fault again.
        const int block = blocksReceived();
        const auto fault = m_blockFaults.find(block);
        if (fault != m_blockFaults.end() && fault->second != BootFault::None) {
            switch (fault->second) {
            case BootFault::Silent:
                return h;
            case BootFault::Refuse:
                h.answer = m_refusal;
                return h;
            case BootFault::DropLink:
                leave();
                m_sim.dropLink();
                // All remaining input is discarded along with the link.
                h.consumed = input.size();
                return h;
            case BootFault::None:
                break;
            }
        }
        m_image += input.left(BlockBytes);
        // An image length of 100 bytes gives 4 blocks, so the fourth block is answered "E"; a
        // length of 0 never completes.
        if (m_imageBlocks > 0 && blocksReceived() >= m_imageBlocks) {
            h.answer = "E";
            m_completed = true;
            leave();
        } else {
            h.answer = "A";
        }
        return h;
    }
    // A restart is recognised in any state but the blocks.
    if (kReset.startsWith(input.left(kReset.size()))) {
        if (input.size() < kReset.size())
            return h;
        h.consumed = kReset.size();
        restart(h);
        return h;
    }
    // Bytes outside the expected sequence are consumed and ignored without changing state.
    h.consumed = 1;
    const char c = input.at(0);
    if (m_state == State::WaitU && c == 'U') {
        m_state = State::WaitY;
        if (m_answerU)
            h.answer = "S";
    } else if (m_state == State::WaitY && c == 'Y') {
        m_state = State::Blocks;
        if (m_answerY)
            h.answer = "A";
    }
    return h;
}

} // namespace q5sim
