/*
 * Opens and drives the link's TCP connection on a raw non-blocking socket. TcpAddress::parse turns
 * settings text into address bytes, and connectTo creates the socket, waits for the connection in
 * a local event loop and hands the descriptor to a TcpStream. The stream's read notifier runs the
 * caller's input handler, which calls readInto. write sends at once and keeps in m_unsent whatever
 * the socket refuses; the write notifier drains that through sendUnsent, which calls the broken
 * handler when sending fails.
 */
#include "tcp_stream.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::optional<TcpAddress> parseIPv4(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    TcpAddress a;
    QStringList parts;
    for (int i = 1; i <= 4; ++i) {
        const int part = m.captured(i).toInt();
        if (part > 255)
            return std::nullopt;
        a.bytes[i - 1] = quint8(part);
        parts << QString::number(part);
    }
    a.text = parts.join(QLatin1Char('.'));
    return a;
}

// An IPv6 literal with an optional "%scope" after its last '%'. The literal is read and written
// back by QUrl's host rules (lowercase, the longest run of zero groups as "::", an IPv4 tail kept
// for mapped addresses), which is how the address is shown.
std::optional<TcpAddress> parseIPv6(const QString& text) {
    // simplified() trims the text and turns each run of whitespace into one space, so only single
    // spaces reach the character check.
    const QString t = text.simplified();
    // The scope is whatever follows the last '%': "fe80::1%eth0" splits into "fe80::1" and "eth0".
    const qsizetype percent = t.lastIndexOf(QLatin1Char('%'));
    const QString literal = percent < 0 ? t : t.left(percent);
    if (literal.isEmpty())
        return std::nullopt;
    // Hexadecimal digits, ':', '.' and, as the reading has always allowed, a space before a
    // group; nothing that QUrl would read as anything else.
    for (const QChar c : literal)
        if (c.unicode() > 127 || (!std::isxdigit(c.unicode()) && c != QLatin1Char(':') &&
                                  c != QLatin1Char('.') && c != QLatin1Char(' ')))
            return std::nullopt;
    QUrl url;
    url.setHost(QLatin1Char('[') + literal + QLatin1Char(']'), QUrl::StrictMode);
    const QString canonical = url.host();
    if (!url.isValid() || canonical.isEmpty())
        return std::nullopt;
    TcpAddress a;
    // inet_pton reads QUrl's canonical text back into the 16 network-order bytes, and any text it
    // rejects refuses the address.
    if (::inet_pton(AF_INET6, canonical.toLatin1().constData(), a.bytes) != 1)
        return std::nullopt;
    a.v6 = true;
    a.scope = percent < 0 ? QString() : t.mid(percent + 1);
    a.text = a.scope.isEmpty() ? canonical : canonical + QLatin1Char('%') + a.scope;
    return a;
}

} // namespace

std::optional<TcpAddress> TcpAddress::parse(const QString& text) {
    const QString t = text.trimmed();
    // Any colon selects the IPv6 reading, so text without one must be dotted decimal.
    return t.contains(QLatin1Char(':')) ? parseIPv6(t) : parseIPv4(t);
}

// Why a connection was not made, in the words operators of the link know: the system's reason
// for the common cases, "no answer in time" when nothing answered.
QString TcpStream::refusedBy(int error) {
    switch (error) {
    case ECONNREFUSED:
    case EINVAL:
        return QStringLiteral("Connection refused");
    case EHOSTUNREACH:
        return QStringLiteral("Host unreachable");
    case ENETUNREACH:
        return QStringLiteral("Network unreachable");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied");
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
        return QStringLiteral("Protocol type not supported");
    case ENFILE:
    case EMFILE:
    case ENOBUFS:
    case ENOMEM:
        return QStringLiteral("Out of resources");
    case ETIMEDOUT:
        return QStringLiteral("no answer in time");
    default:
        // Other codes fall back to Qt's text for the error number.
        return qt_error_string(error);
    }
}

std::unique_ptr<TcpStream> TcpStream::connectTo(const TcpAddress& address, quint16 port, int ms,
                                                QString& why) {
    // Both address structures live on the stack so that peer can point at whichever one is filled;
    // size must match that one.
    sockaddr_in v4 = {};
    sockaddr_in6 v6 = {};
    const sockaddr* peer = nullptr;
    socklen_t size = 0;
    if (address.v6) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        std::memcpy(&v6.sin6_addr, address.bytes, 16);
        bool numeric = false;
        // A numeric scope ("%2") is used directly as the interface index. A name ("%eth0") is
        // looked up instead, and an empty or unknown name gives 0 from if_nametoindex, which
        // leaves the scope unset.
        const int scope = address.scope.toInt(&numeric);
        v6.sin6_scope_id =
            numeric ? uint32_t(scope) : ::if_nametoindex(address.scope.toLatin1().constData());
        peer = reinterpret_cast<const sockaddr*>(&v6);
        size = sizeof v6;
    } else {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        std::memcpy(&v4.sin_addr, address.bytes, 4);
        peer = reinterpret_cast<const sockaddr*>(&v4);
        size = sizeof v4;
    }
    // SOCK_NONBLOCK makes connect return at once, so the wait below stays in the program's hands;
    // SOCK_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::socket(peer->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = refusedBy(errno);
        return nullptr;
    }
    // A connect that completes at once (error 0) skips the wait. EINTR is handled like EINPROGRESS
    // because the attempt goes on in the background.
    int error = ::connect(fd, peer, size) == 0 ? 0 : errno;
    if (error == EINPROGRESS || error == EINTR) {
        // Connecting goes on in the background: wait for its end or the deadline, whichever
        // comes first, with the window's events running.
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QSocketNotifier done(fd, QSocketNotifier::Write);
        QObject::connect(&done, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        deadline.start(ms);
        loop.exec();
        done.setEnabled(false);
        // The loop may have ended on the timer, so a zero-timeout poll checks whether the socket
        // really became writable; if it has not, the attempt counts as no answer in time, for
        // example after 3000 ms when ms is 3000.
        pollfd ended{fd, POLLOUT, 0};
        int ready;
        do
            ready = ::poll(&ended, 1, 0);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0) {
            ::close(fd);
            why = QStringLiteral("no answer in time");
            return nullptr;
        }
        // Being writable only means the attempt has finished. SO_ERROR says whether it succeeded
        // (0) or why it failed: ECONNREFUSED, for example, becomes "Connection refused".
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
    }
    if (error != 0) {
        ::close(fd);
        why = refusedBy(error);
        return nullptr;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return std::unique_ptr<TcpStream>(new TcpStream(fd));
}

TcpStream::TcpStream(int fd)
    : m_fd(fd), m_readable(new QSocketNotifier(fd, QSocketNotifier::Read)),
      m_writable(new QSocketNotifier(fd, QSocketNotifier::Write)) {
    // The write notifier is enabled only while m_unsent holds bytes, since a writable socket would
    // otherwise fire it continuously.
    m_writable->setEnabled(false);
    QObject::connect(m_writable, &QSocketNotifier::activated, m_writable, [this] { sendUnsent(); });
}

TcpStream::~TcpStream() {
    // Each notifier is disabled and disconnected so that no further activation calls into this
    // destroyed stream; deleteLater frees it once control is back in the event loop.
    for (QSocketNotifier* n : {m_readable, m_writable}) {
        n->setEnabled(false);
        n->disconnect();
        n->deleteLater();
    }
    ::close(m_fd);
}

void TcpStream::onEvents(QObject* context, std::function<void()> input,
                         std::function<void(const QString&)> broken) {
    // The read notifier fires again as long as bytes stay unread, which is how bytes beyond
    // readInto's limit raise the next input event; the connection is cut when context is
    // destroyed.
    QObject::connect(m_readable, &QSocketNotifier::activated, context, std::move(input));
    m_broken = std::move(broken);
}

QString TcpStream::endedBy(int error) {
    // recv returns 0 on an orderly close, and that case arrives here as error 0.
    if (error == 0)
        return QStringLiteral("The scaler closed the connection");
    return QStringLiteral("The connection to the scaler was lost: %1").arg(qt_error_string(error));
}

bool TcpStream::readInto(QByteArray& in, qsizetype limit, QString& why) {
    constexpr qsizetype kRoom = 4096;
    const qsizetype before = in.size();
    // Reads in 4096-byte steps: the buffer grows by kRoom before each recv and shrinks back to
    // what actually arrived.
    while (in.size() - before < limit) {
        const qsizetype at = in.size();
        in.resize(at + kRoom);
        const ssize_t n = ::recv(m_fd, in.data() + at, size_t(kRoom), 0);
        // errno is saved before the resize, because the allocation may change it.
        const int error = errno;
        in.resize(at + qMax<ssize_t>(0, n));
        if (n == 0) {
            why = endedBy(0);
            return false;
        }
        if (n < 0) {
            if (error == EINTR)
                continue;
            // Nothing more is readable now; what was read so far stays in `in`.
            if (error == EAGAIN || error == EWOULDBLOCK)
                return true;
            why = endedBy(error);
            return false;
        }
        // A short read means the socket held no more for now, which saves a recv that would only
        // end in EAGAIN.
        if (n < kRoom)
            return true;
    }
    return true;
}

qsizetype TcpStream::waiting() const {
    int n = 0;
    // FIONREAD reports the bytes queued for reading, and a failing ioctl reads as 0.
    return ::ioctl(m_fd, FIONREAD, &n) == 0 ? n : 0;
}

bool TcpStream::write(const char* data, qsizetype size, QString& why) {
    // While bytes wait in m_unsent, new data goes behind them without a send, which keeps the
    // order on the wire.
    if (!m_unsent.isEmpty()) {
        m_unsent.append(data, size);
        return true;
    }
    qsizetype done = 0;
    while (done < size) {
        // MSG_NOSIGNAL makes a send on a closed connection fail with EPIPE instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(m_fd, data + done, size_t(size - done), MSG_NOSIGNAL);
        if (n >= 0) {
            done += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        why = endedBy(errno);
        return false;
    }
    // The rest is kept, for example 300 of 1000 bytes after a send took 700, and the write
    // notifier runs sendUnsent once the socket has room; the call still returns true.
    if (done < size) {
        m_unsent.append(data + done, size - done);
        m_writable->setEnabled(true);
    }
    return true;
}

void TcpStream::sendUnsent() {
    while (!m_unsent.isEmpty()) {
        const ssize_t n = ::send(m_fd, m_unsent.constData(), size_t(m_unsent.size()), MSG_NOSIGNAL);
        if (n >= 0) {
            // Sent bytes are dropped from the front, so a partial send continues where it stopped.
            m_unsent.remove(0, n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // The notifier is disabled before the broken handler runs, because that handler may delete
        // the stream.
        m_writable->setEnabled(false);
        if (m_broken)
            m_broken(endedBy(errno)); // may delete this stream: nothing may follow
        return;
    }
    // Everything has been sent, so the notifier is disabled again and a writable socket stops
    // firing it.
    m_writable->setEnabled(false);
}
