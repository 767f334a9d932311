// The link's TCP stream when the peer does not keep up: what the socket cannot take at once goes
// out later, whole and in order, and a peer that goes away meanwhile is reported.

#include "tcp_stream.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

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
        stream = TcpStream::connectTo(QHostAddress::LocalHost, server.serverPort(), 20000, why);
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
    void backlogGoesOutInOrder();
    void peerGoneWithBacklogIsReported();
};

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
