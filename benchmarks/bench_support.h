#pragma once
// What the benchmarks share: the simulator in a thread of its own (a separate device, as the real
// scaler is), bare clients that do the same exchanges as the panel with nothing but system
// calls, the figures of several interleaved rounds (median and spread), and the verdict line.
//
// A bare client does what any client of the scaler must: drop stale input before a command, send
// it, and read until the answer line is complete, each read waiting at most the answer's time-out.

#include "scaler_sim.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace bench {

// The simulator lives in its own thread with its own event loop.
struct SimThread {
    QThread thread;
    QObject anchor;
    q5sim::ScalerSim* sim = nullptr;

    template <class F> void run(F&& f) {
        QMetaObject::invokeMethod(&anchor, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }
    SimThread() {
        anchor.moveToThread(&thread);
        thread.start();
        run([this] { sim = new q5sim::ScalerSim; });
    }
    ~SimThread() {
        run([this] { delete sim; });
        thread.quit();
        thread.wait();
    }
    SimThread(const SimThread&) = delete;
    SimThread& operator=(const SimThread&) = delete;
};

// A file descriptor talking to the simulator: a loopback TCP socket or the pseudo-terminal.
class BareClient {
public:
    ~BareClient() { close(); }
    bool connectTcp(quint16 port) {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_tty = false;
        return ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    bool openTty(const QString& path) {
        close();
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (m_fd < 0)
            return false;
        termios t{};
        ::tcgetattr(m_fd, &t);
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, B57600);
        ::tcsetattr(m_fd, TCSANOW, &t);
        m_tty = true;
        return true;
    }
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int fd() const { return m_fd; }

    // One exchange: stale input dropped, `frame` sent, input read until `end` has come (and,
    // when `wholeLine`, the carriage return after it), each wait at most `timeoutMs`. False on a
    // time-out.
    bool exchange(const QByteArray& frame, const QByteArray& end, bool wholeLine,
                  int timeoutMs = 100) {
        if (!send(frame))
            return false;
        for (;;) {
            const qsizetype at = m_got.indexOf(end);
            if (at >= 0 && (!wholeLine || m_got.indexOf('\r', at) >= 0))
                return true;
            if (!readMore(timeoutMs))
                return false;
        }
    }
    // The head of a parameter frame's own answer line: a read's "F80" channel type, a write's
    // acknowledgement "F4040" type.
    static QByteArray answerHead(const QByteArray& frame) {
        if (frame.mid(1, 2) == "00")
            return "F4040" + frame.mid(5, 2);
        return "F" + frame.mid(1, 6);
    }
    // One parameter exchange, read until the frame's own answer line is whole, as the link
    // checks it. Any line end would do only while the client is never behind: once it takes the
    // tail of an earlier answer for this one, it sends the next frame while the scaler still
    // talks and the two directions overlap, faster than the line allows.
    bool exchangeLine(const QByteArray& frame, int timeoutMs = 100) {
        return exchange(frame, answerHead(frame), true, timeoutMs);
    }
    // One exchange whose answer is `count` bytes (a block frame).
    bool exchangeCount(const QByteArray& frame, qsizetype count, int timeoutMs = 1000) {
        if (!send(frame))
            return false;
        while (m_got.size() < count)
            if (!readMore(timeoutMs))
                return false;
        return true;
    }
    const QByteArray& received() const { return m_got; }

private:
    // Drops stale input and sends `frame`; the answer collects from empty.
    bool send(const QByteArray& frame) {
        char buf[512];
        if (m_tty)
            ::tcflush(m_fd, TCIFLUSH);
        else
            while (::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
            }
        m_got.clear();
        return ::write(m_fd, frame.constData(), size_t(frame.size())) == frame.size();
    }
    // Waits at most `timeoutMs` for input and adds what came; false on a time-out or a close.
    bool readMore(int timeoutMs) {
        char buf[512];
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1)
            return false;
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        m_got.append(buf, n);
        return true;
    }

    int m_fd = -1;
    bool m_tty = false;
    QByteArray m_got;
};

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Median and spread (lowest, highest) of a set of rounds.
struct Figures {
    double median = 0;
    double low = 0;
    double high = 0;
};
inline Figures figures(const std::vector<double>& v) {
    Figures f;
    f.median = median(v);
    f.low = *std::min_element(v.begin(), v.end());
    f.high = *std::max_element(v.begin(), v.end());
    return f;
}

// Ratios of paired rounds (a[i] / b[i]): each pair ran back to back, so slow phases of the
// machine hit both sides of a pair alike.
inline std::vector<double> pairedRatios(const std::vector<double>& a,
                                        const std::vector<double>& b) {
    std::vector<double> r;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        r.push_back(a[i] / b[i]);
    return r;
}

// The time of a byte on a serial line: 10 bits (8N1).
inline double byteNs(int baud) {
    return 10.0 * 1e9 / baud;
}

// Prints the verdict line every benchmark ends a figure with.
inline void verdict(const char* what, const char* target, bool met) {
    std::printf("  %s: target %s: %s\n", what, target, met ? "met" : "MISSED");
}

} // namespace bench
