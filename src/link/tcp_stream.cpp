#include "tcp_stream.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

std::unique_ptr<TcpStream> TcpStream::connectTo(const QHostAddress& address, quint16 port, int ms,
                                                QString& why) {
    QTcpSocket sock;
    sock.connectToHost(address, port);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&sock, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&sock, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    timer.start(ms);
    if (sock.state() != QAbstractSocket::ConnectedState &&
        sock.state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    if (sock.state() != QAbstractSocket::ConnectedState) {
        why = sock.error() == QAbstractSocket::UnknownSocketError
                  ? QStringLiteral("no answer in time")
                  : sock.errorString();
        sock.abort();
        return nullptr;
    }
    // The connection is taken over on a descriptor of the stream's own; the socket's is closed
    // with it (closing one of two descriptors of a connection leaves the connection open).
    const int fd = ::fcntl(int(sock.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    const int dupError = errno;
    sock.abort();
    if (fd < 0) {
        why = qt_error_string(dupError);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return std::unique_ptr<TcpStream>(new TcpStream(fd));
}

TcpStream::TcpStream(int fd)
    : m_fd(fd), m_readable(new QSocketNotifier(fd, QSocketNotifier::Read)),
      m_writable(new QSocketNotifier(fd, QSocketNotifier::Write)) {
    m_writable->setEnabled(false);
    QObject::connect(m_writable, &QSocketNotifier::activated, m_writable, [this] { sendUnsent(); });
}

TcpStream::~TcpStream() {
    for (QSocketNotifier* n : {m_readable, m_writable}) {
        n->setEnabled(false);
        n->disconnect();
        n->deleteLater();
    }
    ::close(m_fd);
}

void TcpStream::onEvents(QObject* context, std::function<void()> input,
                         std::function<void(const QString&)> broken) {
    QObject::connect(m_readable, &QSocketNotifier::activated, context, std::move(input));
    m_broken = std::move(broken);
}

QString TcpStream::endedBy(int error) {
    if (error == 0)
        return QStringLiteral("The scaler closed the connection");
    return QStringLiteral("The connection to the scaler was lost: %1").arg(qt_error_string(error));
}

bool TcpStream::readInto(QByteArray& in, qsizetype limit, QString& why) {
    constexpr qsizetype kRoom = 4096;
    const qsizetype before = in.size();
    while (in.size() - before < limit) {
        const qsizetype at = in.size();
        in.resize(at + kRoom);
        const ssize_t n = ::recv(m_fd, in.data() + at, size_t(kRoom), 0);
        const int error = errno;
        in.resize(at + qMax<ssize_t>(0, n));
        if (n == 0) {
            why = endedBy(0);
            return false;
        }
        if (n < 0) {
            if (error == EINTR)
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return true;
            why = endedBy(error);
            return false;
        }
        if (n < kRoom)
            return true;
    }
    return true;
}

bool TcpStream::write(const char* data, qsizetype size, QString& why) {
    if (!m_unsent.isEmpty()) {
        m_unsent.append(data, size);
        return true;
    }
    qsizetype done = 0;
    while (done < size) {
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
            m_unsent.remove(0, n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        m_writable->setEnabled(false);
        if (m_broken)
            m_broken(endedBy(errno)); // may delete this stream: nothing may follow
        return;
    }
    m_writable->setEnabled(false);
}
