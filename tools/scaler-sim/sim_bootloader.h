#pragma once
// The simulator's firmware identity and boot loader.
//
// Running firmware answers the name and version queries:
//   NameQuery    53 03 A4 07 3F        -> 53 n 24 07 00 00 00 <name> 00 sum (or 53 02 00 55 when
//                                         the firmware has no name to give)
//   VersionQuery 53 03 81 1B F2        -> 53 04 01 1B <version> sum
// The reset frame restarts the unit into its boot loader:
//   ResetFrame   53 06 04 01 55 AA 55 B2 -> 53 02 40 95, then the identification line
//                                           ("id=<name>" CR) a moment later.
// The boot loader then owns the line: "U" -> "S"; "Y" -> "A"; then raw 32-byte blocks, each
// answered "A", the last one (the image's length is set by the test) "E", after which the unit
// runs its firmware again. It can be told to misbehave on any step.

#include "scaler_sim.h"

#include <QByteArray>
#include <map>

namespace q5sim {

class BlockFrames;

enum class BootFault {
    None,
    Silent,   // no answer
    Refuse,   // answers with the refusal (setRefusal) instead of "A"
    DropLink, // drops the line instead of answering
};

class BootLoader {
public:
    static constexpr int BlockBytes = 32;

    // Takes the frames BlockFrames does not know (or every 'S' frame when there is none).
    explicit BootLoader(ScalerSim& sim, BlockFrames* frames = nullptr);

    // --- The running firmware ---
    // The name the firmware reports; empty = it does not know the name query.
    void setFirmwareName(const QByteArray& name) { m_name = name; }
    // The version code (0..255) the firmware reports; -1 = the low byte of data type 210.
    void setVersion(int code) { m_version = code; }
    // False: the name and version queries go unanswered.
    void setAnswerQueries(bool on) { m_answerQueries = on; }

    // --- The boot loader ---
    // The whole text sent after a restart (default "id=Q5SC" CR); empty = none.
    void setIdentification(const QByteArray& text) { m_ident = text; }
    // How long after the restart's acknowledgement the identification comes (default 20 ms); with
    // 0 it goes out right behind the acknowledgement, in the same write.
    void setIdentificationDelayMs(int ms) { m_identDelayMs = ms; }
    void setAcknowledgeReset(bool on) { m_ackReset = on; }
    void setAnswerU(bool on) { m_answerU = on; }
    void setAnswerY(bool on) { m_answerY = on; }
    // The image's length in bytes: the answer to its last block is "E" (0 = never).
    void setImageLength(qsizetype bytes) {
        m_imageBlocks = int((bytes + BlockBytes - 1) / BlockBytes);
    }
    // Misbehaves on the block with this number (counted from 0) instead of answering it.
    void setBlockFault(int block, BootFault fault) { m_blockFaults[block] = fault; }
    // What a refused block is answered with (default "N").
    void setRefusal(const QByteArray& answer) { m_refusal = answer; }

    // The bytes of the blocks received since the last restart, in order.
    QByteArray image() const { return m_image; }
    int blocksReceived() const { return int(m_image.size() / BlockBytes); }
    // True once an upload ended with "E".
    bool completed() const { return m_completed; }
    int restarts() const { return m_restarts; }

    ScalerSim::Handled handleFrame(const QByteArray& input);
    ScalerSim::Handled handleBoot(const QByteArray& input);

private:
    enum class State { Firmware, WaitU, WaitY, Blocks };
    void restart(ScalerSim::Handled& h);
    void leave();

    ScalerSim& m_sim;
    State m_state = State::Firmware;
    QByteArray m_name = QByteArrayLiteral("Q5SC");
    int m_version = -1;
    bool m_answerQueries = true;
    QByteArray m_ident = QByteArrayLiteral("id=Q5SC\r");
    int m_identDelayMs = 20;
    bool m_ackReset = true;
    bool m_answerU = true;
    bool m_answerY = true;
    int m_imageBlocks = 0;
    std::map<int, BootFault> m_blockFaults;
    QByteArray m_refusal = QByteArrayLiteral("N");
    QByteArray m_image;
    bool m_completed = false;
    int m_restarts = 0;
};

} // namespace q5sim
