#pragma once
// The link's TCP connection on a plain non-blocking socket: a command goes to the socket in one
// system call and an answer is read from it in one, with nothing between the event that input
// came and the link's own buffer. Connecting waits in a local event loop for the connection or
// the link's own deadline, so the window stays alive meanwhile.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QSocketNotifier;

// An address the link connects to: IPv4, or IPv6 with the interface ("%eth0" or "%2") a
// link-local one goes through.
struct TcpAddress {
    // IPv4 in dotted decimal (each part 0..255, leading zeros read as decimal, as the link
    // settings store it: "192.168.001.001"), or an IPv6 literal. Names and short or octal forms
    // are refused.
    static std::optional<TcpAddress> parse(const QString& text);

    QString text; // as messages show it: "192.168.1.1", "fe80::1%eth0"
    bool v6 = false;
    quint8 bytes[16] = {}; // network order; an IPv4 address in the first four
    QString scope;         // IPv6 only
};

class TcpStream {
public:
    // Connects to `address`:`port` within `ms`; nullptr and `why` ("Connection refused", "no
    // answer in time", ...) when it cannot.
    static std::unique_ptr<TcpStream> connectTo(const TcpAddress& address, quint16 port, int ms,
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
    // How many bytes have come and wait to be read.
    qsizetype waiting() const;
    // Sends `size` bytes; what the socket cannot take now goes as soon as it has room, in order.
    // False when the connection has ended (`why` says how).
    bool write(const char* data, qsizetype size, QString& why);

private:
    explicit TcpStream(int fd);
    void sendUnsent();
    static QString endedBy(int error);
    static QString refusedBy(int error);

    int m_fd;
    QSocketNotifier* m_readable = nullptr; // deleted later: it may be the sender of the event
    QSocketNotifier* m_writable = nullptr; // that closes the stream
    QByteArray m_unsent;
    std::function<void(const QString&)> m_broken;
};
