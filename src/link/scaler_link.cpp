#include "scaler_link.h"

#include "answer_scan.h"
#include "tcp_stream.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTimer>

#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The most read from a socket in one go: a flooding peer must leave room for the other events
// (the deadline among them).
constexpr qsizetype kReadChunkLimit = 64 * 1024;

std::optional<quint16> parsePort(const QString& text) {
    const QString t = text.trimmed();
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,5}$"));
    if (!re.match(t).hasMatch())
        return std::nullopt;
    const int p = t.toInt();
    if (p < 1 || p > 65535)
        return std::nullopt;
    return quint16(p);
}

struct SerialParams {
    qint32 baud = 57600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// "57600,n,8,1": baud rate, parity (n, e, o, m, s), data bits (5..8), stop bits (1, 1.5, 2).
std::optional<SerialParams> parseSerialParams(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    SerialParams p;
    bool ok = false;
    p.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || p.baud <= 0)
        return std::nullopt;
    static const QHash<QString, QSerialPort::Parity> parities{
        {QStringLiteral("n"), QSerialPort::NoParity},
        {QStringLiteral("e"), QSerialPort::EvenParity},
        {QStringLiteral("o"), QSerialPort::OddParity},
        {QStringLiteral("m"), QSerialPort::MarkParity},
        {QStringLiteral("s"), QSerialPort::SpaceParity}};
    const auto parity = parities.constFind(parts[1].trimmed().toLower());
    if (parity == parities.constEnd())
        return std::nullopt;
    p.parity = *parity;
    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return std::nullopt;
    p.dataBits = static_cast<QSerialPort::DataBits>(bits);
    static const QHash<QString, QSerialPort::StopBits> stops{
        {QStringLiteral("1"), QSerialPort::OneStop},
        {QStringLiteral("1.5"), QSerialPort::OneAndHalfStop},
        {QStringLiteral("2"), QSerialPort::TwoStop}};
    const auto stop = stops.constFind(parts[3].trimmed());
    if (stop == stops.constEnd())
        return std::nullopt;
    p.stopBits = *stop;
    return p;
}

QString serialOpenError(QSerialPort& port, const QString& path) {
    switch (port.error()) {
    case QSerialPort::PermissionError:
        // The serial port also refuses a device whose lock another program holds; a device this
        // user may read and write is refused for that reason, not for want of a group.
        if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0)
            return QStringLiteral("The serial device %1 is in use by another program").arg(path);
        return QStringLiteral("Permission denied opening %1: add your user to the dialout group "
                              "(sudo usermod -aG dialout $USER) and log in again")
            .arg(path);
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("The serial device %1 does not exist").arg(path);
    case QSerialPort::OpenError:
        return QStringLiteral("The serial device %1 is already open").arg(path);
    default:
        return QStringLiteral("Cannot open the serial device %1: %2").arg(path, port.errorString());
    }
}

} // namespace

struct ScalerLink::Impl {
    LinkTimings timings;
    ConfigProvider config;
    PortMapper mapper = &ScalerLink::defaultPortMapping;
    QString error;
    int parameter = 0;
    bool lost = false;      // the link closed under the program (until opened or closed again)
    bool lossTaken = false; // someone has taken the loss to tell it
    int losses = 0;
    bool ended = false; // closed for good: nothing is opened or sent any more

    // The device: a TCP connection or a serial port, owned by the link (at most one of them).
    std::unique_ptr<TcpStream> tcp;
    QSerialPort* serial = nullptr;
    QByteArray in;                           // received and not yet handed to a caller
    qsizetype keep = ScalerLink::InputLimit; // the most of `in` kept during the current wait
    qsizetype scanned = 0; // how much of `in` the current end-text search has looked at
    // Where `in` begins: at the start of a line; where the rest of a line may follow (after an
    // answer settled by its "F4040", which a scaler may or may not follow with the rest of the
    // line); or inside a line (stale bytes dropped before it ended in the middle of one).
    using Begins = AnswerScan::Begins;
    Begins begins = Begins::Line;

    // The deadline timer of each level of nested waits, made once and kept: waits come one after
    // the other, and a timer made and torn down for each of them costs more than the exchange.
    // It only wakes the wait when nothing else comes (`fired` then says so). It is left running
    // when a wait ends: the next wait, which ends later, keeps it as it stands, and when it fires
    // before that wait's deadline the wait sets it again for the time left. Starting and stopping
    // it on every exchange would cost more than the rest of the wait's own work.
    struct Level {
        std::unique_ptr<QTimer> timer;
        QDeadlineTimer firesAt; // when the running timer fires (at the latest)
        bool fired = false;
    };
    std::vector<std::unique_ptr<Level>> levels;
    std::size_t depth = 0; // waits in progress (a wait may run inside another from an event)
    int transfers = 0;     // open BlockTransfer scopes

    bool hasDevice() const { return tcp || serial; }
    // A TCP connection is open until it is found ended (the link is then lost and drops it).
    bool isOpen() const { return tcp || (serial && serial->isOpen()); }

    // Appends what the device holds now to the input (at most kReadChunkLimit bytes of it; the
    // rest raises the next read notice) and returns how much came. `ended` receives how the
    // connection ended when reading found it so.
    qsizetype readIntoInput(QString& ended) {
        const qsizetype before = in.size();
        if (tcp) {
            tcp->readInto(in, kReadChunkLimit, ended);
        } else if (serial) {
            // The port has read what came into its buffer; readAll() would set aside a large
            // block for every call, and the serial line hands over a byte or two at a time.
            const qint64 n = qMin<qint64>(serial->bytesAvailable(), kReadChunkLimit);
            if (n > 0) {
                in.resize(before + n);
                in.resize(before + qMax<qint64>(0, serial->read(in.data() + before, n)));
            }
        }
        return in.size() - before;
    }

    // Keeps the newest `keep` bytes of the input.
    void bound() {
        if (in.size() <= keep)
            return;
        const qsizetype drop = in.size() - keep;
        dropStale(drop);
        scanned = qMax<qsizetype>(0, scanned - drop);
    }

    // Drops the first `n` bytes of the input unused, noting where what follows them begins.
    void dropStale(qsizetype n) {
        if (n <= 0)
            return;
        begins = AnswerScan::after(QByteArrayView(in.constData(), n));
        in.remove(0, n);
    }

    // Hands the first `n` bytes of the input to a caller as its answer; what follows an answer
    // begins anew, or, after an answer that is the head of a line, may be the rest of its line.
    QByteArray take(qsizetype n, Begins next = Begins::Line) {
        QByteArray answer;
        takeInto(answer, n, next);
        return answer;
    }
    // take() into the caller's own buffer, whose room is used again (an exchange runs many times
    // a second: neither the answer nor the input buffer is set aside anew each time).
    void takeInto(QByteArray& out, qsizetype n, Begins next = Begins::Line) {
        n = qMin(n, in.size());
        out.resize(n);
        if (n > 0)
            std::memcpy(out.data(), in.constData(), size_t(n));
        in.remove(0, n);
        begins = next;
    }

    // Everything received, for the reply of a wait that failed.
    QByteArray takeAll() {
        QByteArray all = in;
        dropStale(in.size());
        return all;
    }

    // Where `end` starts in the input, or -1; each call searches only what came since the last.
    qsizetype findEnd(const QByteArray& end) {
        const qsizetype from = qMax<qsizetype>(0, scanned - (end.size() - 1));
        const qsizetype at = in.indexOf(end, from);
        scanned = at >= 0 ? at : in.size();
        return at;
    }

    // Handles events until `cond` holds, the link is lost or `ms` have passed: each pass waits for
    // the next events, handles them and checks again. Nothing has to be woken to end the wait
    // (ending a running event loop costs the dispatcher another round), and a wait that runs
    // inside another one (from an event handled meanwhile) leaves the outer one to check its own
    // condition when it returns. A pass ends at the latest when the deadline timer fires; a peer
    // that keeps sending cannot hold the wait past its deadline either, as every pass checks it.
    template <class Cond> bool waitUntil(const Cond& cond, int ms, bool open) {
        if (cond())
            return true;
        if (!open || ms <= 0)
            return false;
        if (levels.size() <= depth) {
            auto level = std::make_unique<Level>();
            level->timer = std::make_unique<QTimer>();
            level->timer->setSingleShot(true);
            level->timer->setTimerType(Qt::PreciseTimer);
            Level* l = level.get();
            QObject::connect(l->timer.get(), &QTimer::timeout, [l] { l->fired = true; });
            levels.push_back(std::move(level));
        }
        Level& level = *levels[depth];
        QAbstractEventDispatcher* const events = QAbstractEventDispatcher::instance();
        const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
        // A timer that fires after the deadline would let a silent peer hold the wait past it.
        if (!level.timer->isActive() || deadline < level.firesAt)
            arm(level, deadline);
        ++depth;
        bool met = false;
        while (!(met = cond()) && events && !deadline.hasExpired() && isOpen()) {
            if (level.fired)
                arm(level, deadline); // it fired for an earlier wait's deadline
            events->processEvents(QEventLoop::WaitForMoreEvents);
        }
        --depth;
        return met;
    }

    // Sets the level's timer to fire at `deadline` (rounded up to its whole milliseconds).
    static void arm(Level& level, const QDeadlineTimer& deadline) {
        const qint64 ms = (deadline.remainingTimeNSecs() + 999'999) / 1'000'000;
        level.fired = false;
        level.firesAt = QDeadlineTimer(ms, Qt::PreciseTimer);
        level.timer->start(int(ms));
    }
};

ScalerLink::ScalerLink(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

ScalerLink::~ScalerLink() {
    delete d->serial;
}

LinkTimings& ScalerLink::timings() {
    return d->timings;
}

const LinkTimings& ScalerLink::timings() const {
    return d->timings;
}

void ScalerLink::setConfigProvider(ConfigProvider p) {
    d->config = std::move(p);
}

void ScalerLink::setPortMapper(PortMapper m) {
    d->mapper = m ? std::move(m) : PortMapper(&ScalerLink::defaultPortMapping);
}

QString ScalerLink::lastError() const {
    return d->error;
}

QString ScalerLink::defaultPortMapping(const QString& storedName) {
    const QString name = storedName.trimmed();
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2}):?$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name);
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    static const QRegularExpression path(QStringLiteral("^/dev/[A-Za-z0-9_./-]+$"));
    if (path.match(name).hasMatch() && QDir::cleanPath(name) == name &&
        !name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return name;
    return {};
}

QString ScalerLink::devicePath(const QString& storedName) const {
    return d->mapper(storedName);
}

bool ScalerLink::isValidAddress(const QString& text) {
    return TcpAddress::parse(text).has_value();
}

bool ScalerLink::isValidPort(const QString& text) {
    return parsePort(text).has_value();
}

bool ScalerLink::OpenLink(int channel) {
    CloseLink();
    d->error.clear();
    d->in.clear();
    d->begins = Impl::Begins::Line;
    if (d->ended) {
        d->error = QStringLiteral("The program is ending: the link stays closed");
        return false;
    }
    std::optional<LinkSettings> cfg;
    if (d->config)
        cfg = d->config(channel);
    if (!cfg) {
        d->error = QStringLiteral("There are no link settings for unit %1").arg(channel);
        return false;
    }

    if (cfg->CommsType == 0) {
        const auto addr = TcpAddress::parse(cfg->CommsEthAddress);
        if (!addr) {
            d->error = QStringLiteral("The Ethernet address \"%1\" is not a valid IP address")
                           .arg(cfg->CommsEthAddress);
            return false;
        }
        const auto port = parsePort(cfg->CommsEthPort);
        if (!port) {
            d->error = QStringLiteral("The Ethernet port \"%1\" is not a port number (1 to 65535)")
                           .arg(cfg->CommsEthPort);
            return false;
        }
        QString why;
        d->tcp = TcpStream::connectTo(*addr, *port, d->timings.connectMs, why);
        if (!d->tcp) {
            d->error = QStringLiteral("Cannot connect to %1 port %2: %3")
                           .arg(addr->text)
                           .arg(*port)
                           .arg(why);
            return false;
        }
        // A peer that goes away ends any wait at once and puts the link in the lost state: input
        // reports it, and so does a command the connection could not take at once.
        d->tcp->onEvents(
            this, [this] { takeInput(); }, [this](const QString& why) { markLost(why); });
    } else if (cfg->CommsType == 1) {
        const QString path = d->mapper(cfg->CommsSerPort);
        if (path.isEmpty()) {
            d->error = QStringLiteral("The serial port \"%1\" is not a known port: use COMn: or a "
                                      "device path such as /dev/ttyUSB0")
                           .arg(cfg->CommsSerPort);
            return false;
        }
        const auto params = parseSerialParams(cfg->CommsSerParam);
        if (!params) {
            d->error = QStringLiteral("The serial parameters \"%1\" are not valid (for example "
                                      "57600,n,8,1)")
                           .arg(cfg->CommsSerParam);
            return false;
        }
        auto* port = new QSerialPort;
        port->setPortName(path);
        port->setBaudRate(params->baud);
        port->setParity(params->parity);
        port->setDataBits(params->dataBits);
        port->setStopBits(params->stopBits);
        port->setFlowControl(QSerialPort::NoFlowControl);
        if (!port->open(QIODevice::ReadWrite)) {
            d->error = serialOpenError(*port, path);
            delete port;
            return false;
        }
        d->serial = port;
        // A device that goes away (unplugged, or the far end of a terminal closed) shows as a
        // resource error or as a read that finds the line hung up; the port would report the
        // latter again and again.
        connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) && d->serial)
                markLost(
                    QStringLiteral("The serial device was lost: %1").arg(d->serial->errorString()));
        });
        connect(port, &QSerialPort::readyRead, this, &ScalerLink::takeInput);
    } else {
        d->error = QStringLiteral("Unknown link type %1").arg(cfg->CommsType);
        return false;
    }
    return true;
}

// Takes what came into the link's input; a link found closed meanwhile is lost.
void ScalerLink::takeInput() {
    if (!d->hasDevice())
        return;
    QString ended;
    if (const qsizetype n = d->readIntoInput(ended); n > 0) {
        // The copy for the signal is only made when someone listens.
        static const QMetaMethod receivedSignal = QMetaMethod::fromSignal(&ScalerLink::received);
        const QByteArray chunk = isSignalConnected(receivedSignal) ? d->in.right(n) : QByteArray();
        d->bound();
        if (!chunk.isEmpty())
            Q_EMIT received(chunk);
    }
    if (!ended.isEmpty())
        markLost(ended);
    else if (d->hasDevice() && !IsOpen())
        markLost(QStringLiteral("The scaler closed the connection"));
}

void ScalerLink::markLost(const QString& reason) {
    if (!d->hasDevice() || d->lost)
        return;
    d->lost = true;
    d->lossTaken = false;
    ++d->losses;
    d->error = reason;
    dropDevice();
    Q_EMIT linkLost(reason);
}

ScalerLink::BlockTransfer::BlockTransfer(ScalerLink& link) : m_link(link) {
    ++m_link.d->transfers;
}

ScalerLink::BlockTransfer::~BlockTransfer() {
    --m_link.d->transfers;
}

bool ScalerLink::busy() const {
    return d->depth > 0 || d->transfers > 0;
}

bool ScalerLink::blockTransferActive() const {
    return d->transfers > 0;
}

bool ScalerLink::wasLost() const {
    return d->lost;
}

int ScalerLink::lossCount() const {
    return d->losses;
}

void ScalerLink::declareLost(const QString& reason) {
    markLost(reason);
}

bool ScalerLink::takeLoss() {
    if (!d->lost || d->lossTaken)
        return false;
    d->lossTaken = true;
    return true;
}

void ScalerLink::closeForGood() {
    d->ended = true;
    CloseLink();
}

void ScalerLink::CloseLink() {
    d->lost = false;
    dropDevice();
}

void ScalerLink::dropDevice() {
    d->begins = Impl::Begins::Line;
    if (!d->hasDevice())
        return;
    // The device may be the sender of the event being handled: a port is deleted once that is
    // done, and a TCP stream leaves its notifiers to be deleted so.
    d->tcp.reset();
    if (QSerialPort* port = std::exchange(d->serial, nullptr)) {
        port->disconnect(this);
        port->close();
        port->deleteLater();
    }
    d->in.clear();
}

bool ScalerLink::IsOpen() const {
    return d->isOpen();
}

void ScalerLink::FlushInput() {
    if (d->serial && d->serial->isOpen()) {
        // What the device holds is read rather than thrown away unseen: whether it ended a line
        // tells where the next answer may begin.
        int pending = 0;
        if (::ioctl(int(d->serial->handle()), FIONREAD, &pending) == 0 && pending > 0)
            d->serial->waitForReadyRead(0); // read by the handler of readyRead
        if (d->serial) {
            QString ended;
            d->readIntoInput(ended);
        }
    } else if (d->tcp) {
        QString ended;
        d->readIntoInput(ended);
        if (!ended.isEmpty())
            markLost(ended);
    }
    d->dropStale(d->in.size());
}

// Puts `text` on the line (as bytes, or as the bytes its hex pairs spell). Input that arrived
// before is stale and dropped first. An empty text sends and drops nothing.
bool ScalerLink::sendBytes(const QByteArray& text, bool hex, QByteArray& sentOut) {
    sentOut = hex ? ScalerLink::HexToText(text) : text;
    return sentOut.isEmpty() || put(sentOut);
}

// Puts `sentOut` (not empty) on the line, stale input dropped first.
bool ScalerLink::put(QByteArrayView sentOut) {
    if (d->ended || !d->hasDevice())
        return false;
    if (!IsOpen()) {
        markLost(QStringLiteral("The link to the scaler is no longer open"));
        return false;
    }
    FlushInput();
    if (d->tcp) {
        QString ended;
        if (!d->tcp->write(sentOut.constData(), sentOut.size(), ended)) {
            markLost(ended);
            return false;
        }
        return true;
    }
    if (!d->serial)
        return false; // found closed while stale input was read
    qsizetype direct = 0;
    if (d->serial->bytesToWrite() == 0) {
        // Nothing is queued in the port, so the bytes go to the device at once: queueing them
        // would first arm the port's write notifier, which wakes the event dispatcher and costs
        // it two more rounds after the send. What the device does not take is queued as before.
        const ssize_t n =
            ::write(int(d->serial->handle()), sentOut.constData(), size_t(sentOut.size()));
        direct = n > 0 ? qsizetype(n) : 0;
    }
    if (direct < sentOut.size() &&
        d->serial->write(sentOut.constData() + direct, sentOut.size() - direct) !=
            sentOut.size() - direct)
        return false;
    d->serial->flush();
    return true;
}

bool ScalerLink::SendAndReadCount(const QByteArray& text, QByteArray& reply, int count, int ms,
                                  bool hex) {
    QByteArray bytes;
    reply.clear();
    if (!sendBytes(text, hex, bytes))
        return false;
    Q_EMIT sent(bytes);
    const int want = qMax(0, count);
    d->keep = qMax<qsizetype>(InputLimit, want);
    d->bound();
    const bool ok = d->waitUntil([this, want] { return d->in.size() >= want; }, ms, IsOpen());
    d->keep = InputLimit;
    reply = ok ? d->take(want) : d->takeAll();
    return ok;
}

bool ScalerLink::SendBlockAndReadCount(const QByteArray& block, QByteArray& reply, int count,
                                       int ms, bool hex) {
    return SendAndReadCount(block, reply, count, ms, hex);
}

bool ScalerLink::SendAndWaitFor(const QByteArray& text, const QByteArray& endText,
                                QByteArray& reply, int ms, bool hex) {
    QByteArray bytes;
    reply.clear();
    if (!sendBytes(text, hex, bytes))
        return false;
    if (!bytes.isEmpty())
        Q_EMIT sent(bytes);
    if (endText.isEmpty()) {
        // Collect whatever comes for the whole time-out.
        d->waitUntil([] { return false; }, ms, IsOpen());
        reply = d->take(d->in.size());
        return true;
    }
    d->scanned = 0;
    qsizetype at = -1;
    const bool ok = d->waitUntil(
        [this, &endText, &at] {
            at = d->findEnd(endText);
            return at >= 0;
        },
        ms, IsOpen());
    reply = ok ? d->take(at + endText.size()) : d->takeAll();
    return ok;
}

bool ScalerLink::SendAndWaitForAnswer(QByteArrayView text,
                                      std::initializer_list<QByteArrayView> heads, bool wholeLine,
                                      QByteArray& reply, int ms) {
    reply.resize(0); // its room serves the answer
    if (!text.isEmpty()) {
        if (!put(text))
            return false;
        static const QMetaMethod sentSignal = QMetaMethod::fromSignal(&ScalerLink::sent);
        if (isSignalConnected(sentSignal))
            Q_EMIT sent(text.toByteArray());
    }
    qsizetype start = 0;
    qsizetype size = 0;
    QByteArray passed;
    const bool ok = d->waitUntil(
        [this, &heads, wholeLine, &start, &size, &passed] {
            return AnswerScan::find(d->in, d->begins, heads, wholeLine, start, size, passed,
                                    InputLimit);
        },
        ms, IsOpen());
    if (ok) {
        // What stands before the answer on its line is not part of it.
        if (start > 0)
            d->in.remove(0, start);
        // A whole line taken ends where the next begins; after an acknowledgement's head the rest
        // of its line may follow.
        const bool lineEnds = size > 0 && d->in.at(size - 1) == '\r';
        d->takeInto(reply, size, lineEnds ? Impl::Begins::Line : Impl::Begins::MaybeRest);
    } else {
        // Everything that came, as an answer that was not recognised shows it.
        reply = passed + d->takeAll();
        if (reply.size() > InputLimit)
            reply.remove(0, reply.size() - InputLimit);
    }
    return ok;
}

bool ScalerLink::SendAndReadFrame(const QByteArray& text, QByteArray& reply, int ms, bool hex) {
    QByteArray bytes;
    reply.clear();
    if (!sendBytes(text, hex, bytes))
        return false;
    if (!bytes.isEmpty())
        Q_EMIT sent(bytes);
    auto complete = [this]() -> qsizetype {
        const qsizetype start = d->in.indexOf('S');
        if (start < 0) {
            d->dropStale(d->in.size());
            return 0;
        }
        d->dropStale(start);
        if (d->in.size() < 2)
            return 0;
        const qsizetype total = qsizetype(quint8(d->in.at(1))) + 2;
        return d->in.size() >= total ? total : 0;
    };
    if (!d->waitUntil([&complete] { return complete() > 0; }, ms, IsOpen()))
        return false;
    reply = d->take(complete());
    return true;
}

void ScalerLink::SendText(const QByteArray& text, bool hex) {
    QByteArray bytes;
    if (sendBytes(text, hex, bytes) && !bytes.isEmpty())
        Q_EMIT sent(bytes);
}

void ScalerLink::SetLinkParameter(int value) {
    d->parameter = value;
}

int ScalerLink::linkParameter() const {
    return d->parameter;
}

QByteArray ScalerLink::HexToText(const QByteArray& hex) {
    QByteArray out;
    out.reserve(hex.size() / 2 + 1);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        int v = 0;
        for (qsizetype j = i; j < qMin(i + 2, hex.size()); ++j) {
            const int digit = hexDigitValue(hex.at(j));
            if (digit < 0)
                break;
            v = v * 16 + digit;
        }
        out.append(char(v));
    }
    return out;
}

QByteArray ScalerLink::TextToHex(const QByteArray& text) {
    return text.toHex().toUpper();
}

QByteArray ScalerLink::HexToBinary(const QByteArray& hex) {
    quint64 v = 0;
    int digits = 0;
    for (char c : hex) {
        const int digit = hexDigitValue(c);
        if (digit < 0 || digits == 16)
            break;
        v = v * 16 + quint64(digit);
        ++digits;
    }
    QByteArray bits = QByteArray::number(v, 2);
    if (bits.size() < 8)
        bits.prepend(QByteArray(8 - bits.size(), '0'));
    return bits;
}
