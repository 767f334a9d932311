#pragma once
// The link's TCP connection, held on a descriptor of its own once connected: a command goes to the
// socket in one system call and an answer is read from it in one, with nothing between the event
// that input came and the link's own buffer. Connecting goes through QTcpSocket (its address
// handling, time-out and error texts), which then hands the connection over.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;

class TcpStream {
public:
    // Connects to `address`:`port` within `ms`; nullptr and `why` ("Connection refused", "no
    // answer in time", ...) when it cannot.
    static std::unique_ptr<TcpStream> connectTo(const QHostAddress& address, quint16 port, int ms,
                                                QString& why);
    ~TcpStream();
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // `input` runs (in `context`'s thread) whenever the socket has input or the connection ended;
    // `broken` when bytes waiting to be sent found the connection gone. Either may close the
    // stream (delete it) before it returns.
    void onEvents(QObject* context, std::function<void()> input,
                  std::function<void(const QString&)> broken);

    // Appends what the socket holds now to `in`, at most `limit` bytes (the rest raises the next
    // input event). False when the connection has ended: `why` then says how.
    bool readInto(QByteArray& in, qsizetype limit, QString& why);
    // Sends `size` bytes; what the socket cannot take now goes as soon as it has room, in order.
    // False when the connection has ended (`why` says how).
    bool write(const char* data, qsizetype size, QString& why);

private:
    explicit TcpStream(int fd);
    void sendUnsent();
    static QString endedBy(int error);

    int m_fd;
    QSocketNotifier* m_readable = nullptr; // deleted later: it may be the sender of the event
    QSocketNotifier* m_writable = nullptr; // that closes the stream
    QByteArray m_unsent;
    std::function<void(const QString&)> m_broken;
};
