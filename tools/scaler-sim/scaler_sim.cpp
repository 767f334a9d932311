#include "scaler_sim.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cerrno>
#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace q5sim {

namespace {

// Value of one hexadecimal digit of either case, or -1.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two hex digits as a byte; -1 when either is not a hex digit.
int hexByte(const QByteArray& s, qsizetype at) {
    // Rejects a pair whose second digit would lie past the end, so a short frame yields -1 rather
    // than reading out of range.
    if (at + 1 >= s.size())
        return -1;
    const int hi = hexDigit(s.at(at));
    const int lo = hexDigit(s.at(at + 1));
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Low byte as two upper-case digits: 10 gives "0A", 0x1FF gives "FF".
QByteArray hex2(int v) {
    return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
}
// Low 24 bits as six upper-case digits: 31469 gives "007AED".
QByteArray hex6(int v) {
    return QByteArray::number(v & 0xFFFFFF, 16).toUpper().rightJustified(6, '0');
}

// onInput drops a whole 'F' frame that grows past this without a carriage return.
constexpr qsizetype kMaxParameterFrame = 64; // longer without a CR is junk
// openPty gives up after this many terminals.
constexpr int kPtyAttempts = 16;

// Whether a serial port lock file ("LCK.." and the device's name under /dev, '/' as '_') exists
// for the terminal `path` in one of the folders `folders`.
bool serialLockExists(const QString& path, const QStringList& folders) {
    // For example "/dev/pts/3" becomes "pts_3", looked for as "<folder>/LCK..pts_3".
    QString name = path;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString file = QStringLiteral("/LCK..") + name;
    for (const QString& dir : folders)
        if (QFileInfo::exists(dir + file))
            return true;
    return false;
}
// Every write acknowledgement begins with this; onInput recognises acknowledgements by it, and
// respond splits a line just after it.
const QByteArray kAck = QByteArrayLiteral("F4040");

} // namespace

ScalerSim::ScalerSim(QObject* parent) : QObject(parent) {
    m_clock.start();
    setFirmwareVersion(DefaultFirmwareVersion);
    setScalerType(DefaultScalerType);
    // Paced bytes leave on time only if the timers of this thread are not bunched up.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // Each expiry makes the descriptor readable; reading the count clears that, so the notifier
    // does not fire again at once, and then pump sends what is due. Without the timerfd, arm does
    // nothing and queued bytes leave only when pump runs from enqueue or releaseHeld.
    m_timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd >= 0) {
        m_timerNotifier = std::make_unique<QSocketNotifier>(m_timerFd, QSocketNotifier::Read);
        connect(m_timerNotifier.get(), &QSocketNotifier::activated, this, [this] {
            uint64_t expirations = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_timerFd, &expirations, sizeof expirations);
            pump();
        });
    }
}

// The notifiers go before their descriptors are closed, so nothing keeps watching a closed
// descriptor.
ScalerSim::~ScalerSim() {
    closePty();
    m_timerNotifier.reset();
    if (m_timerFd >= 0)
        ::close(m_timerFd);
}

// Folders searched for serial port lock files.
QStringList ScalerSim::machineLockFolders() {
    return {QStringLiteral("/var/lock"), QStringLiteral("/run/lock"), QStringLiteral("/tmp"),
            QDir::tempPath()};
}

// Binds a local port without listening on it, so the number stays taken while connections to it
// are refused; port() reports 0 when the bind failed.
ClosedPort::ClosedPort() : m_socket(std::make_unique<QTcpSocket>()) {
    // Not shared: a listener that asks to reuse the address cannot take it either.
    if (!m_socket->bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress))
        m_socket.reset();
}

ClosedPort::~ClosedPort() = default;

quint16 ClosedPort::port() const {
    return m_socket ? m_socket->localPort() : 0;
}

// The server is made once and kept. Each new connection replaces the client: the old socket is
// detached and aborted, and m_input is cleared so that half a command from it cannot join the new
// client's bytes.
bool ScalerSim::listenTcp(quint16 port) {
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server->nextPendingConnection()) {
                if (m_client) {
                    m_client->disconnect(this);
                    m_client->abort();
                    m_client->deleteLater();
                }
                m_client = s;
                // Disables Nagle's delay, so paced bytes written one at a time leave one at a
                // time.
                m_client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                m_input.clear();
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // Events from a socket that has since been replaced are ignored.
                    if (s == m_client)
                        onInput(s->readAll());
                });
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    if (s == m_client) {
                        m_client = nullptr;
                        s->deleteLater();
                    }
                });
                Q_EMIT clientConnected();
            }
        });
    }
    // The reason is kept for lastError.
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

// 0 until a listen has succeeded.
quint16 ScalerSim::tcpPort() const {
    return m_server ? m_server->serverPort() : 0;
}

bool ScalerSim::openPty() {
    closePty();
    // A terminal whose number still has a serial port lock is not handed out: the program that
    // used the number before may not have removed its lock yet (a serial port closes the device
    // first and removes the lock after), and a link opening it would be refused. Such terminals
    // are held until a free one is found, so the same number does not come back at once.
    std::vector<int> held;
    const char* name = nullptr;
    m_error = QStringLiteral("every terminal tried still has a serial port lock");
    // The loop ends on the first terminal without a lock, on a failing call, or after kPtyAttempts
    // tries.
    for (int attempt = 0; attempt < kPtyAttempts && !name; ++attempt) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
            !(name = ::ptsname(m_master))) {
            // The master may still be open here; closePty below closes it.
            m_error = QString::fromLocal8Bit(strerror(errno));
            break;
        }
        if (serialLockExists(QString::fromLocal8Bit(name), m_lockFolders)) {
            held.push_back(m_master);
            m_master = -1;
            name = nullptr;
        }
    }
    // Held terminals are closed only after one has been chosen, so the kernel cannot hand out the
    // same number again during the search.
    for (int fd : held)
        ::close(fd);
    if (!name) {
        closePty();
        return false;
    }
    m_error.clear();
    m_ptyPath = QString::fromLocal8Bit(name);
    // Raw mode passes bytes unchanged, without echo or carriage return translation.
    termios tio{};
    if (::tcgetattr(m_master, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_master, TCSANOW, &tio);
    }
    // Holding the terminal side open keeps the master from reporting a hang-up while no client
    // has it open; nothing is ever read from it.
    m_slaveKeeper = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Reads until the non-blocking master returns 0 or an error such as EAGAIN, then hands
    // everything read to onInput as one chunk.
    m_ptyNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_ptyNotifier.get(), &QSocketNotifier::activated, this, [this] {
        char buf[4096];
        QByteArray chunk;
        for (;;) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                break;
            chunk.append(buf, n);
        }
        if (!chunk.isEmpty())
            onInput(chunk);
    });
    return true;
}

QString ScalerSim::ptyPath() const {
    return m_ptyPath;
}

// Every descriptor is set to -1 after closing, so repeated calls close nothing twice.
void ScalerSim::closePty() {
    m_ptyNotifier.reset();
    if (m_slaveKeeper >= 0)
        ::close(m_slaveKeeper);
    if (m_master >= 0)
        ::close(m_master);
    m_slaveKeeper = -1;
    m_master = -1;
    m_ptyPath.clear();
}

void ScalerSim::setBaud(int baud) {
    // A negative rate counts as 0, meaning unpaced.
    m_baud = qMax(0, baud);
}

qint64 ScalerSim::byteNs() const {
    // Ten bits per byte (start, eight data, stop): 9600 baud gives 1041666 ns per byte; 0 when
    // unpaced.
    return m_baud > 0 ? 10'000'000'000LL / m_baud : 0;
}

int ScalerSim::value(int dataType, int channel) const {
    // Anything out of range reads as 0.
    if (dataType < FirstDataType || dataType > LastDataType || channel < 0 || channel >= Channels)
        return 0;
    return m_values[std::size_t(dataType - FirstDataType)][std::size_t(channel)];
}

void ScalerSim::setValue(int dataType, int channel, int value) {
    if (dataType < FirstDataType || dataType > LastDataType || channel < 0 || channel >= Channels)
        return;
    // Values are stored masked to 24 bits, the width hex6 sends.
    m_values[std::size_t(dataType - FirstDataType)][std::size_t(channel)] = value & 0xFFFFFF;
}

void ScalerSim::setRefused(int dataType, bool refused) {
    if (dataType >= FirstDataType && dataType <= LastDataType)
        m_refused[std::size_t(dataType - FirstDataType)] = refused;
}

// count -1 affects every answer, N only the next N; the first `after` answers go out unaffected,
// and a negative `after` counts as 0.
void ScalerSim::setFault(Fault fault, int count, int after) {
    m_fault = fault;
    m_faultCount = count;
    m_faultAfter = qMax(0, after);
}

// Besides closing both transports, drops queued answers and partial input, so nothing left over
// goes to a later client.
void ScalerSim::dropLink() {
    if (m_client) {
        QTcpSocket* c = m_client;
        m_client = nullptr;
        c->disconnect(this);
        c->abort();
        c->deleteLater();
    }
    closePty();
    m_queue.clear();
    m_sending = false;
    m_input.clear();
}

// Drops queued answers; for a TCP client it also shuts the write side, so the peer sees the end of
// the stream while it can still send.
void ScalerSim::endSending() {
    m_queue.clear();
    m_sending = false;
    if (m_client)
        ::shutdown(int(m_client->socketDescriptor()), SHUT_WR);
}

void ScalerSim::setHandler(char firstByte, InputHandler handler) {
    // An empty handler removes the entry for that first byte.
    if (handler)
        m_handlers[firstByte] = std::move(handler);
    else
        m_handlers.erase(firstByte);
}

// "F", the head cut or zero-padded to six characters, the value in six digits, then the low byte
// of the sum of the byte pairs after the "F". For head "4040D2" and value 0: 0x40+0x40+0xD2 =
// 0x152, so the line is "F4040D200000052\r". A pair that is not hex adds 0.
QByteArray ScalerSim::answerLine(const QByteArray& head, int value) {
    QByteArray line = "F" + head.left(6).leftJustified(6, '0') + hex6(value);
    int sum = 0;
    for (qsizetype i = 1; i + 1 < line.size(); i += 2)
        sum += qMax(0, hexByte(line, i));
    return line + hex2(sum) + "\r";
}

QByteArray ScalerSim::parameterAnswer(const QByteArray& frame) {
    // "F" cmd(2) channel(2) dataType(2) [value(6)] checksum(2) CR
    const bool write = frame.size() == 16;
    const int cmd = hexByte(frame, 1);
    const int channel = hexByte(frame, 3);
    const int dtByte = hexByte(frame, 5);
    // Data type byte 0x10 is taken as data type 256.
    const int dataType = dtByte == 0x10 ? 256 : dtByte;
    // Each refusal is the same zero-valued line that echoes only the data type byte.
    const QByteArray refusal = answerLine("0000" + hex2(qMax(0, dtByte)), 0);
    if ((frame.size() != 10 && !write) || cmd < 0 || channel < 0 || dtByte < 0)
        return refusal;
    if (dataType < FirstDataType || (channel >= Channels && channel != 0xFF))
        return refusal;
    int sum = cmd + channel + dtByte;
    int value = 0;
    if (write) {
        value = (hexByte(frame, 7) << 16) | (hexByte(frame, 9) << 8) | hexByte(frame, 11);
        if (hexByte(frame, 7) < 0 || hexByte(frame, 9) < 0 || hexByte(frame, 11) < 0)
            return refusal;
        // The checksum to match is the sum of the command, channel, data type and value bytes,
        // compared on its low byte through hex2.
        sum += (value >> 16) + ((value >> 8) & 0xFF) + (value & 0xFF);
    }
    // The ready-made reads carry "??" in place of the checksum.
    const QByteArray check = frame.mid(frame.size() - 3, 2);
    if (check != "??" && check != hex2(sum))
        return refusal;
    if (m_refused[std::size_t(dataType - FirstDataType)])
        return refusal;

    if ((cmd == 0x80 && !write) || (cmd == 0x00 && write)) {
        bool refused = false;
        // When the presets give a value, their answer replaces the table's; a refusal from them
        // refuses the frame.
        if (const auto v = m_presets.handle(write, channel, dataType, value, refused)) {
            if (refused)
                return refusal;
            return write ? answerLine("4040" + hex2(dtByte), value)
                         : answerLine("80" + hex2(channel) + hex2(dtByte), *v);
        }
    }
    const std::size_t row = std::size_t(dataType - FirstDataType);
    // Channel 0xFF addresses every channel: a read answers with channel 0, and a write fills the
    // whole row.
    if (cmd == 0x80 && !write)
        return answerLine("80" + hex2(channel) + hex2(dtByte),
                          m_values[row][std::size_t(channel == 0xFF ? 0 : channel)]);
    if (cmd == 0x00 && write) {
        if (channel == 0xFF)
            m_values[row].fill(value);
        else
            m_values[row][std::size_t(channel)] = value;
        return answerLine("4040" + hex2(dtByte), value);
    }
    return refusal;
}

// A set override handler sees all input first; otherwise a handler is chosen by the lead byte.
// Failing that, an 'F' frame runs to its carriage return, an 'S' block is two head bytes plus the
// count in its second byte, and any other byte is skipped. A handler that consumes nothing waits
// for more bytes.
void ScalerSim::onInput(const QByteArray& chunk) {
    const qint64 now = m_clock.nsecsElapsed();
    // On a paced line the command is complete once its bytes would have crossed the wire.
    m_rxFreeAt = qMax(m_rxFreeAt, now) + byteNs() * chunk.size();
    const qint64 received = m_baud > 0 ? m_rxFreeAt : now;
    m_input += chunk;
    while (!m_input.isEmpty()) {
        const char lead = m_input.at(0);
        Handled h;
        bool acknowledgement = false;
        auto it = m_handlers.find(lead);
        if (m_override) {
            // Copied because the handler may replace m_override while it runs.
            const InputHandler handler = m_override; // it may replace itself
            h = handler(m_input);
        } else if (it != m_handlers.end()) {
            h = it->second(m_input);
        } else if (lead == 'F') {
            const qsizetype cr = m_input.indexOf('\r');
            if (cr < 0) {
                if (m_input.size() > kMaxParameterFrame)
                    m_input.clear();
                break;
            }
            h.consumed = cr + 1;
            h.answer = parameterAnswer(m_input.left(cr + 1));
            acknowledgement = h.answer.startsWith(kAck);
            // For a line length of 12, "F4040F0000" is padded with zeros (or cut) to 11
            // characters, and the carriage return makes 12.
            if (acknowledgement && m_bareAcks)
                h.answer.truncate(kAck.size());
            else if (acknowledgement && m_ackLength >= ShortestAckLine)
                h.answer = (kAck + QByteArrayLiteral("F0000"))
                               .leftJustified(qMin(m_ackLength, LongestAckLine) - 1, '0', true) +
                           '\r';
        } else if (lead == 'S') {
            if (m_input.size() < 2 || m_input.size() < quint8(m_input.at(1)) + 2)
                break;
            h.consumed = quint8(m_input.at(1)) + 2;
        } else {
            m_input.remove(0, 1);
            continue;
        }
        if (h.consumed <= 0)
            break;
        const QByteArray command = m_input.left(h.consumed);
        m_input.remove(0, h.consumed);
        // The command is recorded, and held acknowledgement tails are released timed from it,
        // before its own answer is queued.
        m_commands.append(command);
        releaseHeld(received);
        Q_EMIT commandReceived(command);
        if (!h.answer.isEmpty())
            respond(h.answer, received, acknowledgement);
    }
}

void ScalerSim::respond(QByteArray answer, qint64 readyAt, bool acknowledgement) {
    Fault f = Fault::None;
    // Only answers count: the first m_faultAfter pass unaffected, then the fault hits m_faultCount
    // answers and is cleared after the last of them.
    if (m_faultAfter > 0) {
        --m_faultAfter;
    } else if (m_fault != Fault::None && m_faultCount != 0) {
        f = m_fault;
        if (m_faultCount > 0 && --m_faultCount == 0)
            m_fault = Fault::None;
    }
    switch (f) {
    case Fault::None:
        break;
    case Fault::Silent:
        return;
    case Fault::Late:
        readyAt += qint64(m_lateMs) * 1'000'000;
        break;
    case Fault::CorruptChecksum:
        // The checksum pair before the carriage return is raised by one (hex2 wraps FF to 00); any
        // other answer gets its last byte inverted.
        if (answer.endsWith('\r') && answer.size() >= 3) {
            const int cs = hexByte(answer, answer.size() - 3);
            answer.replace(answer.size() - 3, 2, hex2(cs + 1));
        } else if (!answer.isEmpty()) {
            answer[answer.size() - 1] = char(answer.back() ^ 0xFF);
        }
        break;
    case Fault::Junk:
        answer.prepend(m_junk);
        break;
    case Fault::DropLink:
        dropLink();
        return;
    }
    // "F4040" leaves at readyAt; the rest is held until the next command, and goes no earlier than
    // the pause after that. Both parts hold the line, so no other answer slips in between.
    if (acknowledgement && m_ackTailPauseMs > 0) {
        const qsizetype at = answer.indexOf(kAck);
        const qsizetype split = at + kAck.size();
        if (at >= 0 && split < answer.size()) {
            enqueue(answer.left(split), readyAt, true);
            enqueue(answer.mid(split), Held, true, readyAt + qint64(m_ackTailPauseMs) * 1'000'000);
            return;
        }
    }
    enqueue(std::move(answer), readyAt);
}

void ScalerSim::sendUnsolicited(const QByteArray& bytes, int delayMs) {
    // The delay counts from now; a negative one counts as 0.
    if (!bytes.isEmpty())
        enqueue(bytes, m_clock.nsecsElapsed() + qint64(qMax(0, delayMs)) * 1'000'000);
}

bool ScalerSim::reachedPanel(qsizetype count) const {
    // Bytes still paced out by the simulator have not even left it.
    if (!m_queue.empty())
        return false;
    if (m_client) {
        // Everything written, and acknowledged by the panel's machine: the count is not needed.
        int unacknowledged = 0;
        // SIOCOUTQ counts the bytes in the socket's send queue that the peer has not yet
        // acknowledged.
        return m_client->bytesToWrite() == 0 &&
               ::ioctl(int(m_client->socketDescriptor()), SIOCOUTQ, &unacknowledged) == 0 &&
               unacknowledged == 0;
    }
    // The terminal's input side holds at least `count` bytes, ready to read.
    int waiting = 0;
    // FIONREAD on the kept terminal side counts bytes written by the master and not yet read by
    // the client.
    return m_slaveKeeper >= 0 && ::ioctl(m_slaveKeeper, FIONREAD, &waiting) == 0 &&
           waiting >= count;
}

void ScalerSim::releaseHeld(qint64 now) {
    bool released = false;
    for (Pending& p : m_queue)
        if (p.readyAt == Held) {
            // A held entry becomes ready at its release time, or now if that has passed.
            p.readyAt = qMax(p.releaseAt, now);
            released = true;
        }
    if (released)
        pump();
}

void ScalerSim::enqueue(QByteArray answer, qint64 readyAt, bool holdsLine, qint64 releaseAt) {
    // Answers leave in the order they become ready, but never before a part of a line that is
    // still to go.
    auto pos = m_queue.end();
    // Walks back from the end past entries that become ready later, but stops at any entry that
    // holds the line and at a front entry already being sent. With [A at 5 ms, B at 9 ms], C at 7
    // ms lands between them, unless B holds the line.
    while (pos != m_queue.begin() && std::prev(pos)->readyAt > readyAt &&
           !std::prev(pos)->holdsLine && !(m_sending && std::prev(pos) == m_queue.begin()))
        --pos;
    m_queue.insert(pos, Pending{readyAt, std::move(answer), holdsLine, releaseAt});
    pump();
}

void ScalerSim::pump() {
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 perByte = byteNs();
    while (!m_queue.empty()) {
        Pending& p = m_queue.front();
        if (!m_sending) {
            // A held front entry arms no timer; releaseHeld wakes the queue.
            if (p.readyAt > now) {
                if (p.readyAt != Held)
                    arm(p.readyAt);
                return;
            }
            m_sending = true;
            m_sentBytes = 0;
            // A line starts no earlier than the previous one finished, so paced answers never
            // overlap on the wire.
            m_lineStart = qMax(p.readyAt, m_txFreeAt);
        }
        qsizetype due = p.bytes.size();
        // Sends only the bytes whose time has come: 3.2 ms into a 9600-baud line, 3 bytes are due,
        // and the timer is set for the fourth; an unpaced line sends the whole entry at once.
        if (perByte > 0)
            due = qMin<qsizetype>(due, qMax<qint64>(0, (now - m_lineStart) / perByte));
        if (due > m_sentBytes) {
            writeOut(p.bytes.mid(m_sentBytes, due - m_sentBytes));
            m_sentBytes = due;
        }
        if (m_sentBytes < p.bytes.size()) {
            arm(m_lineStart + (m_sentBytes + 1) * perByte);
            return;
        }
        m_txFreeAt = m_lineStart + p.bytes.size() * perByte;
        m_sending = false;
        m_queue.pop_front();
    }
}

void ScalerSim::arm(qint64 atNs) {
    if (m_timerFd < 0)
        return;
    // The timer is one-shot and relative, and each call replaces the previous setting; the delay
    // is at least 1 ns, since 0 would disarm the timerfd.
    const qint64 delta = qMax<qint64>(1, atNs - m_clock.nsecsElapsed());
    itimerspec timerSpec{};
    timerSpec.it_value.tv_sec = time_t(delta / 1'000'000'000);
    timerSpec.it_value.tv_nsec = long(delta % 1'000'000'000);
    ::timerfd_settime(m_timerFd, 0, &timerSpec, nullptr);
}

void ScalerSim::writeOut(const QByteArray& bytes) {
    if (m_client) {
        m_client->write(bytes);
        m_client->flush();
    } else if (m_master >= 0) {
        qsizetype off = 0;
        // Writes until the master takes no more.
        while (off < bytes.size()) {
            const ssize_t n =
                ::write(m_master, bytes.constData() + off, size_t(bytes.size() - off));
            if (n <= 0)
                break; // the terminal's buffer is full: the rest is lost, as on a real line
            off += n;
        }
    } else {
        // With no transport open nothing is written or signalled.
        return;
    }
    Q_EMIT bytesSent(bytes);
}

} // namespace q5sim
