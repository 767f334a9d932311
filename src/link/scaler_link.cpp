#include "scaler_link.h"

#include "answer_scan.h"
#include "serial_line.h"
#include "tcp_stream.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

// The most read from the device in one go: a flooding peer must leave room for the other events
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

} // namespace

struct ScalerLink::Impl {
    explicit Impl(ScalerLink& owner) : link(owner) {}
    ScalerLink& link;
    LinkTimings timings;
    ConfigProvider config;
    QString error;
    int parameter = 0;
    bool lost = false;      // the link closed under the program (until opened or closed again)
    bool lossTaken = false; // someone has taken the loss to tell it
    int losses = 0;
    quint64 sends = 0;  // texts put on the line
    bool ended = false; // closed for good: nothing is opened or sent any more

    // The device: a TCP connection or a serial line, owned by the link (at most one of them).
    std::unique_ptr<TcpStream> tcp;
    std::unique_ptr<SerialLine> serial;
    // What was received and not yet handed to a caller, and the finder of answers in it.
    AnswerScan scan{ScalerLink::InputLimit};
    qsizetype keep = ScalerLink::InputLimit; // the most of the input kept during the current wait
    qsizetype scanned = 0; // how much of the input the current end-text search has looked at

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

    QByteArray& in() { return scan.input(); }
    bool hasDevice() const { return tcp || serial; }
    // A TCP connection is open until it is found ended (the link is then lost and drops it).
    bool isOpen() const { return tcp || (serial && serial->isOpen()); }

    // What the device holds and has not been read yet.
    qsizetype waiting() const { return tcp ? tcp->waiting() : serial ? serial->waiting() : 0; }

    // Appends what the device holds now to the input (at most kReadChunkLimit bytes of it; the
    // rest raises the next read notice) and returns how much came. `ended` receives how the
    // connection ended when reading found it so.
    qsizetype readIntoInput(QString& ended) {
        const qsizetype before = in().size();
        if (tcp)
            tcp->readInto(in(), kReadChunkLimit, ended);
        else if (serial)
            serial->readInto(in(), kReadChunkLimit);
        return in().size() - before;
    }

    // Keeps the newest `keep` bytes of the input.
    void bound() {
        if (in().size() <= keep)
            return;
        const qsizetype drop = in().size() - keep;
        scan.drop(drop);
        scanned = qMax<qsizetype>(0, scanned - drop);
    }

    // Where `end` starts in the input, or -1; each call searches only what came since the last.
    qsizetype findEnd(const QByteArray& end) {
        const qsizetype from = qMax<qsizetype>(0, scanned - (end.size() - 1));
        const qsizetype at = in().indexOf(end, from);
        scanned = at >= 0 ? at : in().size();
        return at;
    }

    // Handles events until `cond` holds, the link is lost or `ms` have passed (waitForEvents). A
    // wait that would end unmet, whatever its time, first takes what has reached the machine and
    // not been read yet (on a busy machine the program may not have got to bytes that came in
    // time), and checks once more; a link found closed then is lost, at this wait.
    template <class Cond> bool waitUntil(const Cond& cond, int ms) {
        if (cond())
            return true;
        if (isOpen() && ms > 0 && waitForEvents(cond, ms))
            return true;
        link.takeArrived();
        return cond();
    }

    // waitUntil's passes over the program's events (on an open link, for `ms` > 0): each pass
    // waits for the next events, handles them and checks again. Nothing has to be woken to end the
    // wait (ending a running event loop costs the dispatcher another round), and a wait that runs
    // inside another one (from an event handled meanwhile) leaves the outer one to check its own
    // condition when it returns. A pass ends at the latest when the deadline timer fires; a peer
    // that keeps sending cannot hold the wait past its deadline either, as every pass checks it.
    template <class Cond> bool waitForEvents(const Cond& cond, int ms) {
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

ScalerLink::ScalerLink(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(*this)) {}

ScalerLink::~ScalerLink() {
    if (d->serial)
        d->serial->closeNow();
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

QString ScalerLink::lastError() const {
    return d->error;
}

QString ScalerLink::devicePath(const QString& storedName) {
    return SerialLine::devicePath(storedName);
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
    d->scan.reset();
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
    if (cfg->CommsType == 0)
        return openTcp(*cfg);
    if (cfg->CommsType == 1)
        return openSerial(*cfg);
    d->error = QStringLiteral("Unknown link type %1").arg(cfg->CommsType);
    return false;
}

bool ScalerLink::openTcp(const LinkSettings& cfg) {
    const auto addr = TcpAddress::parse(cfg.CommsEthAddress);
    if (!addr) {
        d->error = QStringLiteral("The Ethernet address \"%1\" is not a valid IP address")
                       .arg(cfg.CommsEthAddress);
        return false;
    }
    const auto port = parsePort(cfg.CommsEthPort);
    if (!port) {
        d->error = QStringLiteral("The Ethernet port \"%1\" is not a port number (1 to 65535)")
                       .arg(cfg.CommsEthPort);
        return false;
    }
    QString why;
    d->tcp = TcpStream::connectTo(*addr, *port, d->timings.connectMs, why);
    if (!d->tcp) {
        d->error =
            QStringLiteral("Cannot connect to %1 port %2: %3").arg(addr->text).arg(*port).arg(why);
        return false;
    }
    // A peer that goes away ends any wait at once and puts the link in the lost state: input
    // reports it, and so does a command the connection could not take at once.
    d->tcp->onEvents(
        this, [this] { takeInput(); }, [this](const QString& why) { declareLost(why); });
    return true;
}

bool ScalerLink::openSerial(const LinkSettings& cfg) {
    const QString path = devicePath(cfg.CommsSerPort);
    if (path.isEmpty()) {
        d->error = QStringLiteral("The serial port \"%1\" is not a known port: use COMn: or a "
                                  "device path such as /dev/ttyUSB0")
                       .arg(cfg.CommsSerPort);
        return false;
    }
    QString why;
    d->serial = SerialLine::open(path, cfg.CommsSerParam, why);
    if (!d->serial) {
        d->error = why;
        return false;
    }
    d->serial->onEvents(
        this, [this] { takeInput(); }, [this](const QString& why) { declareLost(why); });
    return true;
}

// Takes what came into the link's input; a link found closed meanwhile is lost.
qsizetype ScalerLink::takeInput() {
    if (!d->hasDevice())
        return 0;
    QString ended;
    const qsizetype n = d->readIntoInput(ended);
    if (n > 0) {
        // The copy for the signal is only made when someone listens.
        static const QMetaMethod receivedSignal = QMetaMethod::fromSignal(&ScalerLink::received);
        const QByteArray chunk =
            isSignalConnected(receivedSignal) ? d->in().right(n) : QByteArray();
        d->bound();
        if (!chunk.isEmpty())
            Q_EMIT received(chunk);
    }
    if (!ended.isEmpty())
        declareLost(ended);
    else if (d->hasDevice() && !IsOpen())
        declareLost(QStringLiteral("The scaler closed the connection"));
    return n;
}

void ScalerLink::takeArrived() {
    if (d->serial && d->serial->isOpen())
        d->serial->readPending(); // its input handler takes what the port reads
    // One read takes at most kReadChunkLimit bytes. A read that took less found the device empty;
    // after a full one, the reads go on until what was waiting then has all been taken (a flush
    // that left some would let a late answer pass for the next one), and no further, so that a
    // peer that keeps sending cannot hold them.
    qsizetype n = takeInput();
    if (n < kReadChunkLimit)
        return;
    for (qsizetype left = d->waiting(); left > 0 && n > 0; left -= n)
        n = takeInput();
}

void ScalerLink::declareLost(const QString& reason) {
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

bool ScalerLink::wasLost() const {
    return d->lost;
}

int ScalerLink::lossCount() const {
    return d->losses;
}

quint64 ScalerLink::sendCount() const {
    return d->sends;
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
    // The device may be the sender of the event being handled: each side lets it go once that
    // is done.
    d->tcp.reset();
    d->serial.reset();
    d->scan.reset();
}

bool ScalerLink::IsOpen() const {
    return d->isOpen();
}

void ScalerLink::FlushInput() {
    // What the device holds is read and dropped with the rest (the receivers of the received
    // signal see it too).
    takeArrived();
    d->scan.drop(d->in().size());
}

// Puts `bytes` on the line, stale input dropped first, and tells the listeners of sent(). An empty
// text sends, drops and tells nothing. False when the bytes could not go out.
bool ScalerLink::send(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return true;
    if (!put(bytes))
        return false;
    ++d->sends;
    // The copy for the signal is only made when someone listens.
    static const QMetaMethod sentSignal = QMetaMethod::fromSignal(&ScalerLink::sent);
    if (isSignalConnected(sentSignal))
        Q_EMIT sent(bytes.toByteArray());
    return true;
}

// The opening of every send-and-wait: the reply emptied, and `text` sent (as bytes, or as the
// bytes its hex pairs spell).
bool ScalerLink::sendForReply(const QByteArray& text, bool hex, QByteArray& reply) {
    reply.clear();
    return send(hex ? HexToText(text) : text);
}

// Puts `sentOut` (not empty) on the line, stale input dropped first.
bool ScalerLink::put(QByteArrayView sentOut) {
    if (d->ended || !d->hasDevice())
        return false;
    if (!IsOpen()) {
        declareLost(QStringLiteral("The link to the scaler is no longer open"));
        return false;
    }
    FlushInput();
    // Found closed while stale input was read: already lost.
    if (!d->hasDevice())
        return false;
    // A device that cannot take the bytes has lost the link: they did not go out, and what
    // follows is no silence of the scaler's.
    QString ended;
    if (d->tcp ? d->tcp->write(sentOut.constData(), sentOut.size(), ended)
               : d->serial->write(sentOut, ended))
        return true;
    declareLost(ended);
    return false;
}

bool ScalerLink::SendAndReadCount(const QByteArray& text, QByteArray& reply, int count, int ms,
                                  bool hex) {
    if (!sendForReply(text, hex, reply))
        return false;
    const int want = qMax(0, count);
    d->keep = qMax<qsizetype>(InputLimit, want);
    d->bound();
    const bool ok = d->waitUntil([this, want] { return d->in().size() >= want; }, ms);
    d->keep = InputLimit;
    if (ok)
        d->scan.take(reply, want);
    else
        reply = takeAll();
    return ok;
}

bool ScalerLink::SendBlockAndReadCount(const QByteArray& block, QByteArray& reply, int count,
                                       int ms, bool hex) {
    return SendAndReadCount(block, reply, count, ms, hex);
}

// Everything received, for the reply of a wait that failed.
QByteArray ScalerLink::takeAll() {
    QByteArray all = d->in();
    d->scan.drop(all.size());
    return all;
}

bool ScalerLink::SendAndWaitFor(const QByteArray& text, const QByteArray& endText,
                                QByteArray& reply, int ms, bool hex) {
    if (!sendForReply(text, hex, reply))
        return false;
    if (endText.isEmpty()) {
        // Collect whatever comes for the whole time-out.
        d->waitUntil([] { return false; }, ms);
        d->scan.take(reply, d->in().size());
        return true;
    }
    d->scanned = 0;
    qsizetype at = -1;
    const bool ok = d->waitUntil(
        [this, &endText, &at] {
            at = d->findEnd(endText);
            return at >= 0;
        },
        ms);
    if (ok)
        d->scan.take(reply, at + endText.size());
    else
        reply = takeAll();
    return ok;
}

bool ScalerLink::SendAndWaitForAnswer(QByteArrayView text,
                                      std::initializer_list<QByteArrayView> heads,
                                      QByteArray& reply, int ms) {
    reply.resize(0); // its room serves the answer
    if (!send(text))
        return false;
    d->scan.clearPassed();
    std::optional<AnswerScan::Found> found;
    d->waitUntil(
        [this, &heads, &found] {
            found = d->scan.find(heads);
            return found.has_value();
        },
        ms);
    if (!found) {
        // Everything that came, as an answer that was not recognised shows it.
        reply = d->scan.takeEverything();
        return false;
    }
    d->scan.takeAnswer(*found, reply);
    return true;
}

bool ScalerLink::SendAndReadFrame(const QByteArray& text, QByteArray& reply, int ms, bool hex) {
    if (!sendForReply(text, hex, reply))
        return false;
    // The frame begins at the first 'S' and is complete once its count is satisfied. What stands
    // before it is no part of it, but it was heard: a wait that ends without a frame returns it.
    qsizetype start = 0;
    qsizetype total = 0;
    const auto complete = [this, &start, &total] {
        const QByteArray& in = d->in();
        start = in.indexOf('S');
        if (start < 0 || in.size() < start + 2)
            return false;
        total = qsizetype(quint8(in.at(start + 1))) + 2;
        return in.size() >= start + total;
    };
    if (!d->waitUntil(complete, ms)) {
        reply = takeAll();
        return false;
    }
    d->scan.drop(start);
    d->scan.take(reply, total);
    return true;
}

void ScalerLink::SendText(const QByteArray& text, bool hex) {
    send(hex ? HexToText(text) : text);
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
