// The link's receive side over a real loopback TCP connection. The input is a script: what the
// scaler sends and when (before a call, in pieces during a call's wait, or a flood for as long as
// the wait lasts), when it hangs up, and the link's own calls that send and wait, with short
// deadlines. The scaler is the accepted end of the link's connection, driven by the script alone.
//
// Every call returns and keeps its documented outcome; whatever had reached the link's socket
// before a send is dropped before it goes out, however much it is; what the link holds never grows
// past its limit (every reply that hands over the whole input shows it); a hang-up is reported
// once, and nothing goes out or comes in after it.
//
// The script, one step after another (a step that runs out of bytes ends it):
//   op byte: step = (op & 0x0F) % 12, f = op >> 4; a call waits kWaitMs[f & 3]; hex = f & 4
//   0 the scaler sends now:               len, len bytes
//   1 ... during the next call's wait:    len, len bytes (one piece per zero-delay timer shot)
//   2 ... a burst now:                    n, len, pattern (repeated to (n + 1) * 256 bytes)
//   3 ... a flood during the next call:   len, pattern (repeated for as long as the call waits)
//   4 the scaler hangs up now             f & 1: with a reset
//   5 ... during the next call's wait, after its pieces
//   6 SendAndWaitForAnswer   text; heads by f >> 2: write, read (the text's first seven
//                            characters), both, the acknowledgement alone
//   7 SendAndWaitFor         text, end (len % 9, bytes)
//   8 SendAndReadFrame       text
//   9 SendAndReadCount       count byte c (f & 8: count = c * 40 - 200), text
//   10 FlushInput
//   11 SendText              text
// A text is len % 33 and its bytes; an empty text only listens.
#include "scaler_link.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs[4] = {0, 1, 4, 16};
constexpr int kSteps = 64;
constexpr QByteArrayView kAck("F4040");
constexpr QByteArrayView kRefusal("F0000");

void require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "link_receive: %s\n", what);
    std::abort();
}

class Script {
public:
    Script(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    int byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    QByteArray bytes(qsizetype n) {
        n = qMin<qsizetype>(n, qsizetype(m_size - m_at));
        const QByteArray b(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += size_t(n);
        return b;
    }
    QByteArray text() { return bytes(byte() % 33); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A socket listening on 127.0.0.1 (a port of its own), made once for the whole run.
struct Listener {
    int fd = -1;
    quint16 port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        require(fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
                    ::listen(fd, 4) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0,
                "cannot listen on 127.0.0.1");
        port = ntohs(a.sin_port);
    }
    // The scaler's end of the connection the link has just made.
    int accept() const {
        pollfd p{fd, POLLIN, 0};
        require(::poll(&p, 1, 20000) == 1, "the link's connection did not come");
        const int peer = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        require(peer >= 0, "cannot take the link's connection");
        // Each piece goes as it is sent, not held back until the last one is acknowledged.
        const int one = 1;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return peer;
    }
};

// The scaler: sends without blocking (what the socket cannot take yet goes when it has room,
// during a wait), reads what the link sent, hangs up.
class Peer {
public:
    explicit Peer(int fd) : m_fd(fd), m_writable(fd, QSocketNotifier::Write) {
        m_writable.setEnabled(false);
        QObject::connect(&m_writable, &QSocketNotifier::activated, [this] { writeSome(); });
    }
    ~Peer() { hangUp(false); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool open() const { return m_fd >= 0; }
    void send(const QByteArray& bytes) {
        if (!open())
            return;
        m_out += bytes;
        writeSome();
    }
    // Sends `pattern` over and over while the flood is on (pattern not empty).
    void flood(const QByteArray& pattern) {
        m_flood.clear();
        while (!pattern.isEmpty() && m_flood.size() < 64 * 1024)
            m_flood += pattern;
        arm();
    }
    void stopFlood() {
        m_flood.clear();
        arm();
    }
    // What the link has sent so far (appended to `wire`).
    void read(QByteArray& wire) {
        char buf[4096];
        ssize_t n;
        while (open() && (n = ::recv(m_fd, buf, sizeof buf, 0)) > 0)
            wire.append(buf, n);
    }
    void hangUp(bool reset) {
        if (!open())
            return;
        m_writable.setEnabled(false);
        if (reset) {
            const linger now{1, 0};
            ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        }
        ::close(m_fd);
        m_fd = -1;
        m_out.clear();
        m_flood.clear();
    }

private:
    void writeSome() {
        while (open()) {
            const QByteArray& from = m_out.isEmpty() ? m_flood : m_out;
            if (from.isEmpty())
                break;
            const ssize_t n = ::send(m_fd, from.constData(), size_t(from.size()), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                m_out.clear(); // the link has gone: finding that is the link's part
                m_flood.clear();
            }
            if (n <= 0)
                break;
            if (&from == &m_out)
                m_out.remove(0, n);
            else
                break; // one block of the flood per event: the link's events go between
        }
        arm();
    }
    void arm() { m_writable.setEnabled(open() && (!m_out.isEmpty() || !m_flood.isEmpty())); }

    int m_fd;
    QSocketNotifier m_writable;
    QByteArray m_out;
    QByteArray m_flood;
};

// What the link holds, followed by the documented rules: every chunk received is appended and the
// newest `keep` bytes are kept (InputLimit, or a count wait's count when that is more); it is
// emptied when a text goes out (stale input is dropped), by FlushInput, when the link is lost and
// by a wait that ends unanswered (its reply is all of it); a reply taken leaves what came after
// it. `known` is false after an answer whose place in it cannot be told (the same bytes stand
// there twice) and during a wait that the link's loss ends, until it is emptied again.
struct Held {
    QByteArray bytes;
    qsizetype keep = ScalerLink::InputLimit;
    bool known = true;
    void arrive(const QByteArray& chunk) {
        bytes += chunk;
        if (bytes.size() > keep)
            bytes.remove(0, bytes.size() - keep);
    }
    void empty() {
        bytes.clear();
        known = true;
    }
    // The reply of a wait that ended unanswered is everything held.
    void takeAll(const QByteArray& reply) {
        require(!known || reply == bytes, "an unanswered wait's reply is not what came");
        empty();
    }
    // The reply taken from the front (after `skip` bytes).
    void takeFront(const QByteArray& reply, qsizetype skip = 0) {
        require(!known || bytes.mid(skip, reply.size()) == reply, "the reply is not what came");
        if (known)
            bytes.remove(0, skip + reply.size());
    }
};

struct Call {
    int step = 0;
    int ms = 0;
    bool hex = false;
    int heads = 0;
    int count = 0;
    QByteArray text;
    QByteArray end;
};

class Run {
public:
    explicit Run(const Listener& listener) {
        link.setConfigProvider([port = listener.port](int) {
            LinkSettings s;
            s.CommsType = 0;
            s.CommsEthAddress = QStringLiteral("127.0.0.1");
            s.CommsEthPort = QString::number(port);
            return std::optional<LinkSettings>(s);
        });
        QObject::connect(&link, &ScalerLink::received, [this](const QByteArray& chunk) {
            require(!link.wasLost(), "bytes received on a lost link");
            ++chunks;
            receivedBytes += chunk.size();
            held.arrive(chunk);
        });
        QObject::connect(&link, &ScalerLink::sent, [this](const QByteArray& bytes) {
            require(!link.wasLost(), "bytes sent on a lost link");
            sentBytes += bytes;
            lastSent = bytes;
            receivedAtSend = receivedBytes;
            held.empty();
        });
        QObject::connect(&link, &ScalerLink::linkLost, [this] {
            ++losses;
            held.empty();
        });
        require(link.OpenLink(0), "the link does not open");
        const int peerFd = listener.accept();
        linkFd = linkSocket(peerFd);
        peer = std::make_unique<Peer>(peerFd);
        during.setSingleShot(true);
        during.setInterval(0);
        QObject::connect(&during, &QTimer::timeout, [this] { nextPiece(); });
    }

    void play(Script& s) {
        for (int steps = 0; steps < kSteps && !s.atEnd(); ++steps) {
            const int op = s.byte();
            const int step = (op & 0x0F) % 12;
            const int f = op >> 4;
            switch (step) {
            case 0:
                peer->send(s.bytes(s.byte()));
                break;
            case 1:
                pieces.append(s.bytes(s.byte()));
                break;
            case 2: {
                const qsizetype size = qsizetype(s.byte() + 1) * 256;
                const QByteArray pattern = s.bytes(s.byte());
                QByteArray burst;
                while (!pattern.isEmpty() && burst.size() < size)
                    burst += pattern;
                peer->send(burst.left(size));
                break;
            }
            case 3:
                floodPattern = s.bytes(s.byte());
                break;
            case 4:
                hangUp(f & 1);
                break;
            case 5:
                hangUpDuring = true;
                resetDuring = f & 1;
                break;
            default: {
                Call c;
                c.step = step;
                c.ms = kWaitMs[f & 3];
                c.hex = f & 4;
                c.heads = f >> 2;
                if (step == 9) {
                    const int b = s.byte();
                    c.count = (f & 8) ? b * 40 - 200 : b;
                }
                if (step != 10)
                    c.text = s.text();
                if (step == 7)
                    c.end = s.bytes(s.byte() % 9);
                call(c);
            }
            }
        }
        finish();
    }

private:
    // The link's own socket in this process: the one whose address is the scaler's peer address.
    static int linkSocket(int peerFd) {
        sockaddr_in far = {};
        socklen_t len = sizeof far;
        require(::getpeername(peerFd, reinterpret_cast<sockaddr*>(&far), &len) == 0,
                "the scaler's end has no peer");
        for (int fd = 0; fd < 1024; ++fd) {
            sockaddr_in near = {};
            len = sizeof near;
            if (fd != peerFd && ::getsockname(fd, reinterpret_cast<sockaddr*>(&near), &len) == 0 &&
                near.sin_family == AF_INET && near.sin_port == far.sin_port &&
                near.sin_addr.s_addr == far.sin_addr.s_addr)
                return fd;
        }
        require(false, "the link's socket is not found");
        return -1;
    }
    // The bytes that have reached the link's socket and wait there to be read.
    int waiting() const {
        int n = 0;
        return link.IsOpen() && ::ioctl(linkFd, FIONREAD, &n) == 0 ? n : 0;
    }

    void hangUp(bool reset) {
        if (!peer->open())
            return;
        peer->read(wire);
        peer->hangUp(reset);
        hungUp = true;
    }

    // One shot of the timer during a wait: the next piece, or the hang-up after the last.
    void nextPiece() {
        if (!pieces.isEmpty()) {
            peer->send(pieces.takeFirst());
            if (!pieces.isEmpty() || hangUpDuring)
                during.start();
            return;
        }
        if (hangUpDuring) {
            hangUpDuring = false;
            hangUp(resetDuring);
        }
    }

    void call(const Call& c) {
        const bool lostBefore = link.wasLost();
        const quint64 sendsBefore = link.sendCount();
        const int chunksBefore = chunks;
        const qint64 receivedBefore = receivedBytes;
        const int arrivedBefore = waiting();
        const bool listens = c.text.isEmpty();
        if (!pieces.isEmpty() || hangUpDuring)
            during.start();
        if (!floodPattern.isEmpty())
            peer->flood(floodPattern);

        QByteArray reply("left over from before");
        bool ok = false;
        const int want = qMax(0, c.count);
        switch (c.step) {
        case 6:
            ok = answer(c, reply);
            break;
        case 7:
            ok = link.SendAndWaitFor(c.text, c.end, reply, c.ms, c.hex);
            break;
        case 8:
            ok = link.SendAndReadFrame(c.text, reply, c.ms, c.hex);
            break;
        case 9:
            held.keep = qMax<qsizetype>(ScalerLink::InputLimit, want);
            ok = link.SendAndReadCount(c.text, reply, c.count, c.ms, c.hex);
            held.keep = ScalerLink::InputLimit;
            break;
        case 10:
            link.FlushInput();
            held.empty();
            reply.clear();
            break;
        case 11:
            link.SendText(c.text, c.hex);
            reply.clear();
            break;
        }

        during.stop();
        peer->stopFlood();
        floodPattern.clear();

        // What went out, and that nothing goes out or comes in on a lost link.
        const quint64 sends = link.sendCount() - sendsBefore;
        require(sends <= 1, "one call sent more than one text");
        require(listens ? sends == 0 : (sends == 1 || link.wasLost()),
                "a text was not sent on an open link, or an empty one was");
        require(sends == 0 || c.hex || lastSent == c.text, "the bytes sent are not the text");
        require(sends == 0 || receivedAtSend - receivedBefore >= arrivedBefore,
                "input that had arrived before the send was not dropped before it");
        require(losses <= 1 && link.lossCount() == losses && link.wasLost() == (losses == 1),
                "the loss was not reported once");
        require(losses == 0 || hungUp, "the link was lost while the scaler was there");
        require(!link.wasLost() || !link.IsOpen(), "a lost link is still open");
        if (lostBefore) {
            require(sends == 0 && chunks == chunksBefore && reply.isEmpty(),
                    "a lost link still sent or received");
            require(!ok || listens, "a text was answered on a lost link");
        }

        // The outcome of each call, as its documentation has it; what a reply hands over never
        // exceeds what the link may hold. What a wait that ends with a loss hands over is not
        // told: it is no part of the comparison with what came.
        if (!lostBefore && link.wasLost())
            held.known = false;
        require(reply.size() <= qMax<qsizetype>(ScalerLink::InputLimit, want),
                "the reply is larger than the link may hold");
        switch (c.step) {
        case 6:
            checkAnswer(c, ok, reply);
            break;
        case 7:
            if (c.end.isEmpty()) {
                require(ok || (!listens && link.wasLost() && reply.isEmpty()),
                        "listening for the whole time did not return true");
                if (ok)
                    held.takeAll(reply);
            } else if (ok) {
                require(reply.endsWith(c.end) &&
                            reply.indexOf(c.end) == reply.size() - c.end.size(),
                        "the reply does not end at the first end text");
                held.takeFront(reply);
            } else {
                require(!reply.contains(c.end), "the end text came but the wait failed");
                held.takeAll(reply);
            }
            break;
        case 8: {
            const qsizetype s = reply.indexOf('S');
            const bool frame =
                s >= 0 && reply.size() >= s + 2 && reply.size() >= s + 2 + quint8(reply.at(s + 1));
            if (ok) {
                require(s == 0 && reply.size() == 2 + quint8(reply.at(1)),
                        "the frame returned is not one whole block frame");
                require(!held.known || held.bytes.indexOf('S') >= 0,
                        "a frame came where none stood");
                held.takeFront(reply, held.known ? held.bytes.indexOf('S') : 0);
            } else {
                require(!frame, "a whole frame came but the wait failed");
                held.takeAll(reply);
            }
            break;
        }
        case 9:
            if (ok) {
                require(reply.size() == want, "a count wait returned another count");
                held.takeFront(reply);
            } else {
                require(reply.size() < want || link.wasLost(),
                        "the count came but the wait failed");
                held.takeAll(reply);
            }
            break;
        }

        if (link.wasLost())
            held.empty();

        // Pieces that did not go during the wait come late, and so does the hang-up.
        while (!pieces.isEmpty())
            peer->send(pieces.takeFirst());
        if (hangUpDuring) {
            hangUpDuring = false;
            hangUp(resetDuring);
        }
        peer->read(wire);
        require(sentBytes.startsWith(wire), "the line carried other bytes than were sent");
    }

    bool answer(const Call& c, QByteArray& reply) {
        const QByteArrayView echo =
            c.text.size() >= 7 ? QByteArrayView(c.text).first(7) : QByteArrayView("F8000D2");
        switch (c.heads) {
        case 0:
            return link.SendAndWaitForAnswer(c.text, {kAck, kRefusal}, reply, c.ms);
        case 1:
            return link.SendAndWaitForAnswer(c.text, {echo, kRefusal}, reply, c.ms);
        case 2:
            return link.SendAndWaitForAnswer(c.text, {echo, kAck, kRefusal}, reply, c.ms);
        default:
            return link.SendAndWaitForAnswer(c.text, {kAck}, reply, c.ms);
        }
    }

    // An answer found is a whole answer line (16 characters, its carriage return the last) that
    // begins with a head, or the acknowledgement's five characters where it is a head; one not
    // found hands over everything that came (its newest InputLimit bytes).
    void checkAnswer(const Call& c, bool ok, const QByteArray& reply) {
        if (!ok) {
            held.takeAll(reply);
            return;
        }
        const QByteArrayView echo =
            c.text.size() >= 7 ? QByteArrayView(c.text).first(7) : QByteArrayView("F8000D2");
        const bool acknowledges = c.heads != 1;
        const bool line = reply.size() == 16 && reply.indexOf('\r') == 15;
        bool headed = false;
        if (c.heads == 1 || c.heads == 2)
            headed = reply.startsWith(echo);
        if (c.heads != 3)
            headed = headed || reply.startsWith(kRefusal);
        if (acknowledges)
            headed = headed || reply.startsWith(kAck);
        require(headed && (line || (acknowledges && reply == kAck)),
                "the answer found is neither an answer line nor the acknowledgement");
        if (!held.known)
            return;
        const qsizetype at = held.bytes.indexOf(reply);
        require(at >= 0, "the answer found is not among what came");
        if (held.bytes.indexOf(reply, at + 1) >= 0)
            held.known = false;
        else
            held.takeFront(reply, at);
    }

    // A scaler that hung up is found gone: at the latest by a wait that listens (it ends as soon
    // as the link is lost), and the loss is told once.
    void finish() {
        if (hungUp && !link.wasLost()) {
            QByteArray reply;
            link.SendAndWaitFor({}, {}, reply, 20000, false);
        }
        require(link.wasLost() == hungUp, "a hang-up was not found, or a loss came without one");
        require(link.takeLoss() == hungUp && !link.takeLoss(), "the loss was not taken once");
        link.CloseLink();
        require(!link.wasLost() && !link.IsOpen(), "a link closed on purpose is not closed");
    }

public:
    ScalerLink link;
    std::unique_ptr<Peer> peer;
    QTimer during;
    QList<QByteArray> pieces;
    QByteArray floodPattern;
    bool hangUpDuring = false;
    bool resetDuring = false;
    bool hungUp = false;
    Held held;
    int linkFd = -1;
    int chunks = 0;
    qint64 receivedBytes = 0;
    qint64 receivedAtSend = 0;
    int losses = 0;
    QByteArray sentBytes;
    QByteArray lastSent;
    QByteArray wire;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_link_receive";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the whole run
    static const Listener listener;
    {
        Script script(data, size);
        Run run(listener);
        run.play(script);
    }
    // The devices the link let go of are deleted once their events are done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
