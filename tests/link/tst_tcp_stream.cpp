// The link's TCP stream: the addresses it accepts and how it shows them, why a connection was not
// made, and, when the peer does not keep up, what the socket cannot take at once goes out later,
// whole and in order, and a peer that goes away meanwhile is reported.

#include "scaler_sim.h"
#include "tcp_stream.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bytes whose order shows: a counter over 251 values.
QByteArray pattern(qsizetype from, qsizetype size) {
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char((from + i) % 251);
    return b;
}

// 16 MiB in 64 KiB pieces: more than loopback's socket buffers hold while nobody reads.
constexpr qsizetype kPiece = 64 * 1024;
constexpr int kPieces = 256;

struct Peer {
    QTcpServer server;
    QTcpSocket* socket = nullptr;
    std::unique_ptr<TcpStream> stream;
    QString broken;

    bool connect() {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        QString why;
        stream = TcpStream::connectTo(*TcpAddress::parse(QStringLiteral("127.0.0.1")),
                                      server.serverPort(), 20000, why);
        // The stream's connecting handled the server's events: the connection may be in already.
        if (!stream || (!server.hasPendingConnections() && !server.waitForNewConnection(20000)))
            return false;
        socket = server.nextPendingConnection();
        stream->onEvents(
            &server, [] {}, [this](const QString& why) { broken = why; });
        return socket != nullptr;
    }
    // Writes every piece without letting the peer read; true when the stream took them all.
    bool writeAll() {
        QString why;
        for (int i = 0; i < kPieces; ++i) {
            const QByteArray piece = pattern(i * kPiece, kPiece);
            if (!stream->write(piece.constData(), piece.size(), why))
                return false;
        }
        return true;
    }
};

} // namespace

class TestTcpStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addresses_data();
    void addresses();
    void connectFailures_data();
    void connectFailures();
    void connectsOverIPv6();
    void backlogGoesOutInOrder();
    void peerGoneWithBacklogIsReported();
};

// What the link settings may hold as the scaler's address, and the address as the link's messages
// show it; an empty `shown` means the text is refused.
void TestTcpStream::addresses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("dotted decimal") << "127.0.0.1"
                                    << "127.0.0.1";
    QTest::newRow("leading zeros are decimal") << " 127.000.010.001 "
                                               << "127.0.10.1";
    QTest::newRow("part over 255") << "127.0.0.256"
                                   << "";
    QTest::newRow("three parts") << "127.0.1"
                                 << "";
    QTest::newRow("host name") << "localhost"
                               << "";
    QTest::newRow("hexadecimal part") << "0x7f.0.0.1"
                                      << "";
    QTest::newRow("IPv6 written out") << "0:0:0:0:0:0:0:1"
                                      << "::1";
    QTest::newRow("IPv6 capitals and interface") << " FE80::ABCD%eth0 "
                                                 << "fe80::abcd%eth0";
    QTest::newRow("IPv6 numbered interface") << "fe80::1%2"
                                             << "fe80::1%2";
    QTest::newRow("IPv6 empty interface") << "fe80::1%"
                                          << "fe80::1";
    QTest::newRow("IPv6 one zero group kept") << "1:0:2:3:4:5:6:7"
                                              << "1:0:2:3:4:5:6:7";
    QTest::newRow("IPv6 longest zero run") << "1:0:0:2:0:0:0:3"
                                           << "1:0:0:2::3";
    QTest::newRow("IPv6 mapped IPv4") << "::FFFF:127.0.0.1"
                                      << "::ffff:127.0.0.1";
    QTest::newRow("IPv6 space before a group") << ":: 1"
                                               << "::1";
    QTest::newRow("IPv6 two double colons") << "1::2::3"
                                            << "";
    QTest::newRow("IPv6 group of five digits") << "12345::"
                                               << "";
    QTest::newRow("IPv6 IPv4 tail with a leading zero") << "::ffff:1.02.3.4"
                                                        << "";
    QTest::newRow("IPv6 in brackets") << "[::1]"
                                      << "";
    QTest::newRow("IPv6 interface as in a URL") << "::1%25eth0%x"
                                                << "";
}

void TestTcpStream::addresses() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const std::optional<TcpAddress> a = TcpAddress::parse(text);
    QCOMPARE(a.has_value(), !shown.isEmpty());
    if (a)
        QCOMPARE(a->text, shown);
}

namespace {

// A loopback listener that takes one connection into its queue and then answers no more: a
// connection to it is neither made nor refused.
struct SilentListener {
    int listener = -1;
    int queued = -1;
    quint16 port = 0;

    bool start() {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
            ::listen(listener, 0) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return false;
        port = ntohs(a.sin_port);
        // The one place in its queue is taken; it is in once the connecting side is writable.
        queued = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (queued < 0)
            return false;
        ::connect(queued, reinterpret_cast<sockaddr*>(&a), size);
        pollfd in{queued, POLLOUT, 0};
        return ::poll(&in, 1, -1) == 1 && !(in.revents & (POLLERR | POLLHUP));
    }
    ~SilentListener() {
        for (int fd : {queued, listener})
            if (fd >= 0)
                ::close(fd);
    }
};

} // namespace

// The operator reads these after "Cannot connect to ... port ...: ".
void TestTcpStream::connectFailures_data() {
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("why");
    QTest::newRow("nothing listens") << false << "Connection refused";
    QTest::newRow("nothing answers") << true << "no answer in time";
}

void TestTcpStream::connectFailures() {
    QFETCH(bool, silent);
    QFETCH(QString, why);
    SilentListener listener;
    const q5sim::ClosedPort closedPort;
    quint16 port = 0;
    if (silent) {
        QVERIFY(listener.start());
        port = listener.port;
    } else {
        port = closedPort.port();
        QVERIFY(port != 0);
    }
    QString got;
    // A short deadline: the refusal comes at once, the silent listener never answers.
    const auto stream = TcpStream::connectTo(*TcpAddress::parse(QStringLiteral("127.0.0.1")), port,
                                             silent ? 300 : 20000, got);
    QVERIFY(!stream);
    QCOMPARE(got, why);
}

// An IPv6 address connects over an IPv6 socket: here 127.0.0.1 written as an IPv4-mapped IPv6
// address, so that the connection stays on 127.0.0.1.
void TestTcpStream::connectsOverIPv6() {
    const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (probe < 0)
        QSKIP("this machine has no IPv6 sockets");
    ::close(probe);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QString why;
    const auto stream = TcpStream::connectTo(*TcpAddress::parse(QStringLiteral("::ffff:127.0.0.1")),
                                             server.serverPort(), 20000, why);
    QVERIFY2(stream, qPrintable(why));
    QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(20000));
    QTcpSocket* peer = server.nextPendingConnection();
    QVERIFY(peer);
    QCOMPARE(peer->peerAddress(), QHostAddress(QHostAddress::LocalHost));
    QVERIFY(stream->write("F4040", 5, why));
    QTRY_COMPARE_WITH_TIMEOUT(peer->bytesAvailable(), qint64(5), 20000);
    QCOMPARE(peer->readAll(), QByteArray("F4040"));
}

void TestTcpStream::backlogGoesOutInOrder() {
    Peer p;
    QVERIFY(p.connect());
    QVERIFY(p.writeAll());
    QByteArray got;
    QObject::connect(p.socket, &QTcpSocket::readyRead, [&] { got += p.socket->readAll(); });
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), kPiece * kPieces, 60000);
    QVERIFY(got == pattern(0, kPiece * kPieces));
    QVERIFY(p.broken.isEmpty());
}

void TestTcpStream::peerGoneWithBacklogIsReported() {
    Peer p;
    QVERIFY(p.connect());
    QVERIFY(p.writeAll());
    p.socket->abort();
    QTRY_VERIFY_WITH_TIMEOUT(!p.broken.isEmpty(), 20000);
    QVERIFY2(p.broken.startsWith("The connection to the scaler was lost: ") ||
                 p.broken == "The scaler closed the connection",
             qPrintable(p.broken));
}

QTEST_GUILESS_MAIN(TestTcpStream)
#include "tst_tcp_stream.moc"
