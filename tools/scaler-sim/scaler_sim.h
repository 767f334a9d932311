#pragma once
// A scaler for tests, benchmarks and the demo: it answers the parameter protocol like the real
// unit, over loopback TCP and over a pseudo-terminal (the serial link), optionally at the speed
// of a serial line, and misbehaves on request.
//
// Parameter frames ("F" ... CR) are handled here. Any other input is handed to an input handler
// registered for its first byte (setHandler): block frames ('S', count, command, operands,
// checksum) and the boot loader's characters are added that way, in their own files, without
// touching this class. Without a handler, a complete 'S' frame is logged and left unanswered and
// any other byte is dropped.

#include "sim_presets.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>

class QSocketNotifier;
class QTimer;
class QTcpServer;
class QTcpSocket;

namespace q5sim {

enum class Fault {
    None,
    Silent,          // no answer at all
    Late,            // the answer comes lateMs later than it would
    CorruptChecksum, // the answer's checksum digits are wrong
    Junk,            // junk bytes go out before the answer
    DropLink,        // the connection is dropped instead of answering
};

// A port on 127.0.0.1 that refuses every connection for as long as this object lives: bound,
// never listening, and held, so that no other program can listen on it meanwhile.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    // 0 when no port could be bound.
    quint16 port() const;

private:
    std::unique_ptr<QTcpSocket> m_socket;
};

class ScalerSim : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstDataType = 128;
    static constexpr int LastDataType = 256;
    static constexpr int Channels = 11;
    static constexpr int DefaultFirmwareVersion = 162;
    static constexpr int DefaultScalerType = 1;

    // What an input handler makes of the start of the input: `consumed` bytes form one command
    // (0 = not complete yet, wait for more), answered with `answer` (empty = no answer).
    struct Handled {
        qsizetype consumed = 0;
        QByteArray answer;
    };
    using InputHandler = std::function<Handled(const QByteArray& input)>;

    explicit ScalerSim(QObject* parent = nullptr);
    ~ScalerSim() override;

    // One simulator serves one transport: TCP or the pseudo-terminal.
    // Listens on 127.0.0.1 (port 0 = any free port); one client at a time, a new one replaces
    // the old. False when the port cannot be had.
    bool listenTcp(quint16 port = 0);
    quint16 tcpPort() const;
    // Opens a pseudo-terminal; the link opens ptyPath() as its serial device. A terminal whose
    // number has a serial port lock file in one of the lock folders is not handed out.
    bool openPty();
    QString ptyPath() const;
    // The folders openPty() looks in for serial port lock files: by default the places serial
    // port locks are kept on this machine (machineLockFolders()).
    void setLockFolders(QStringList folders) { m_lockFolders = std::move(folders); }
    static QStringList machineLockFolders();
    QString lastError() const { return m_error; }

    // Paces the answers (and the arrival of commands) like a serial line of `baud` bits per
    // second, 10 bits per byte; 0 = as fast as the transport goes.
    void setBaud(int baud);
    int baud() const { return m_baud; }

    // Values as they travel on the line: the low 24 bits.
    int value(int dataType, int channel) const;
    void setValue(int dataType, int channel, int value);
    void setFirmwareVersion(int version) { setValue(210, 0, version); }
    void setScalerType(int code) { setValue(196, 0, code); }
    // A refused data type answers every command with "F0000...".
    void setRefused(int dataType, bool refused);

    // Applies `fault` to the next `count` answers (-1: until changed), beginning after the next
    // `after` answers, which go out as they should (a scaler that fails part-way through a
    // transfer).
    void setFault(Fault fault, int count = -1, int after = 0);
    void setLateMs(int ms) { m_lateMs = ms; }
    void setJunk(const QByteArray& junk) { m_junk = junk; }
    Fault fault() const { return m_fault; }
    // How a write is acknowledged: with the whole 16-character line ("F4040", data type, value,
    // checksum, carriage return; the default) or with the bare five characters "F4040", all that a
    // scaler promises.
    void setBareAcks(bool bare) { m_bareAcks = bare; }
    bool bareAcks() const { return m_bareAcks; }
    // A write acknowledged by a line of another length, `length` characters with its carriage
    // return: "F4040", then "F0000" and zeros, so that its rest looks like a refusal (0: the whole
    // 16-character line). Not with bare acknowledgements.
    static constexpr int ShortestAckLine = 6;
    static constexpr int LongestAckLine = 64;
    void setAckLength(int length) { m_ackLength = length; }
    int ackLength() const { return m_ackLength; }
    // The rest of a whole-line acknowledgement goes late (0: at once): once `pauseMs` have passed
    // after its "F4040" and the next command has come in, so that it always arrives during the
    // next exchange. The line stays taken meanwhile, as a serial line is: the answer to that
    // command follows the rest of the acknowledgement.
    void setLateAckTails(int pauseMs) { m_ackTailPauseMs = qMax(0, pauseMs); }
    int lateAckTails() const { return m_ackTailPauseMs; }
    // Drops the current TCP client, or closes the pseudo-terminal.
    void dropLink();
    // Ends what the simulator sends to the current TCP client (the panel reads the end of the
    // connection) and drops what it had still to send; the connection stays until dropLink(), so
    // that reachedPanel() tells when the end has reached the panel.
    void endSending();
    // Floods the link: `chunk` goes out again and again, as fast as the transport takes it, until
    // stopFlood() (sim_flood.cpp).
    void startFlood(const QByteArray& chunk = QByteArray(4096, 'A'));
    void stopFlood();

    // The extension point for input that is not a parameter frame (see the top of this file).
    void setHandler(char firstByte, InputHandler handler);
    // While set, every input goes to this handler first, whatever its first byte (a unit that has
    // left its firmware, e.g. for its boot loader); an empty handler restores the normal routing.
    void setInputOverride(InputHandler handler) { m_override = std::move(handler); }
    // Puts bytes on the line `delayMs` from now, unasked (paced like answers, never faulted).
    void sendUnsolicited(const QByteArray& bytes, int delayMs = 0);
    // Whether everything the simulator has to send has left it and reached the panel's end of the
    // line, none of it read by the panel yet (a test that handles no events waits on this): over
    // TCP, every byte sent is acknowledged by the panel's machine; on the pseudo-terminal, the
    // panel's side holds at least `count` bytes, ready to read.
    bool reachedPanel(qsizetype count) const;

    // Every command received, in order, as it came on the wire.
    const QList<QByteArray>& commands() const { return m_commands; }
    void clearCommands() { m_commands.clear(); }

    // The five presets (data types 241..244).
    SimPresets& presets() { return m_presets; }

    // The answer to one parameter frame (with its CR), before any fault.
    QByteArray parameterAnswer(const QByteArray& frame);

    // The 16-character answer form: "F", the six digits `head`, the value, checksum, CR.
    static QByteArray answerLine(const QByteArray& head, int value);

Q_SIGNALS:
    void commandReceived(const QByteArray& command);
    void bytesSent(const QByteArray& bytes);
    void clientConnected();

private:
    struct Pending {
        qint64 readyAt; // ns on m_clock
        QByteArray bytes;
        bool holdsLine = false; // nothing queued later goes before it
        qint64 releaseAt = 0;   // held (readyAt at its largest) until the next command, not before
    };
    static constexpr qint64 Held = std::numeric_limits<qint64>::max();

    void onInput(const QByteArray& chunk);
    void respond(QByteArray answer, qint64 readyAt, bool acknowledgement = false);
    void enqueue(QByteArray bytes, qint64 readyAt, bool holdsLine = false, qint64 releaseAt = 0);
    void releaseHeld(qint64 now);
    void pump();
    void arm(qint64 atNs);
    void writeOut(const QByteArray& bytes);
    void closePty();
    qint64 byteNs() const;

    std::array<std::array<int, Channels>, LastDataType - FirstDataType + 1> m_values{};
    std::array<bool, LastDataType - FirstDataType + 1> m_refused{};
    SimPresets m_presets;
    std::map<char, InputHandler> m_handlers;
    InputHandler m_override;

    Fault m_fault = Fault::None;
    int m_faultCount = -1;
    int m_faultAfter = 0; // answers still to go out well before the fault begins
    int m_lateMs = 150;
    QByteArray m_junk = QByteArrayLiteral("~#?!%");
    bool m_bareAcks = false;
    int m_ackLength = 0;
    int m_ackTailPauseMs = 0;

    QList<QByteArray> m_commands;
    QByteArray m_input;
    QString m_error;
    int m_baud = 0;

    QElapsedTimer m_clock;
    qint64 m_rxFreeAt = 0; // when the incoming line is free again
    qint64 m_txFreeAt = 0; // when the outgoing line is free again
    std::deque<Pending> m_queue;
    bool m_sending = false; // the front of m_queue is on the line
    qint64 m_lineStart = 0;
    qsizetype m_sentBytes = 0;

    int m_timerFd = -1;
    std::unique_ptr<QSocketNotifier> m_timerNotifier;

    QTimer* m_floodTimer = nullptr;
    QByteArray m_floodChunk;

    QTcpServer* m_server = nullptr;
    QTcpSocket* m_client = nullptr;

    QStringList m_lockFolders = machineLockFolders();
    int m_master = -1;
    int m_slaveKeeper = -1; // keeps the terminal up while no client has it open
    QString m_ptyPath;
    std::unique_ptr<QSocketNotifier> m_ptyNotifier;
};

} // namespace q5sim
