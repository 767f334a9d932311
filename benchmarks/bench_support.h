#pragma once
// What the benchmarks share: the simulator in a thread of its own (a separate device, as the real
// scaler is), bare clients that do the same exchanges as the panel with nothing but system calls,
// the command line, and the figures of paired rounds with their verdicts.
//
// The one rule: a figure is only judged on rounds in which both sides did the whole work. A round
// in which either side failed (a time-out, a short answer, a transfer function reporting failure)
// is void; a figure with a void round prints "VOID" and the reason, never "met". The time of a
// failed side is never used, so a bare client's time-out cannot flatter the panel.
//
// A bare client does what any client of the scaler must: drop stale input before a command, send
// it, and read until its own answer has come, each read waiting at most the answer's time-out.

#include "scaler_sim.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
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

// ---------------------------------------------------------------------------------------------
// Statistics.

inline double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The q-quantile (0..1) of the values, interpolated between neighbours.
inline double quantile(std::vector<double> v, double q) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t lo = size_t(at);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

// Median, interquartile range and extremes of a set of rounds.
struct Spread {
    double median = 0;
    double q1 = 0;
    double q3 = 0;
    double low = 0;
    double high = 0;
};
inline Spread spread(const std::vector<double>& v) {
    Spread s;
    if (v.empty())
        return s;
    s.median = median(v);
    s.q1 = quantile(v, 0.25);
    s.q3 = quantile(v, 0.75);
    s.low = *std::min_element(v.begin(), v.end());
    s.high = *std::max_element(v.begin(), v.end());
    return s;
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

inline qsizetype bytesOf(const QList<QByteArray>& frames) {
    qsizetype n = 0;
    for (const QByteArray& f : frames)
        n += f.size();
    return n;
}

// The bytes an exchange of each frame must move at the least: the frame and what settles it. A
// parameter read's answer is a whole line of 16 characters; a write is settled by "F4040" (the
// rest of a whole-line acknowledgement crosses the wire while the next frame comes in). Any
// other frame (a block frame) is answered by `blockAnswer` bytes.
inline qsizetype wireBytes(const QList<QByteArray>& frames, qsizetype blockAnswer = 0) {
    qsizetype n = 0;
    for (const QByteArray& f : frames) {
        if (!f.startsWith('F'))
            n += f.size() + blockAnswer;
        else
            n += f.size() + (f.mid(1, 2) == "00" ? 5 : 16);
    }
    return n;
}

// The time of a byte on a serial line: 10 bits (8N1).
inline double byteNs(int baud) {
    return 10.0 * 1e9 / baud;
}

// ---------------------------------------------------------------------------------------------
// The command line: "--name value" options, the same form in every program.

// The fewest complete rounds a figure is judged on: 15 when its rounds take under a second,
// otherwise 5 (a figure may ask for more).
constexpr int kShortRounds = 15;
constexpr int kLongRounds = 5;
// The most rounds (or blocks) any benchmark takes: far beyond what a figure needs.
constexpr int kMostRounds = 10000;

// One option of a program: a number within its range, one of a few words, or a flag.
struct Option {
    enum class Kind { Number, Word, Flag };
    QString name{}; // without "--"
    Kind kind = Kind::Flag;
    QString fallback{}; // the value when the option is not given
    int least = 0;      // a number's range
    int most = 0;
    QString unit{};      // what a number counts ("rounds", "seconds")
    QStringList words{}; // the values a word option takes

    static Option number(const char* name, int fallback, int least, int most, const char* unit) {
        return {.name = QLatin1String(name),
                .kind = Kind::Number,
                .fallback = QString::number(fallback),
                .least = least,
                .most = most,
                .unit = QLatin1String(unit)};
    }
    static Option word(const char* name, const char* fallback, const QStringList& words) {
        return {.name = QLatin1String(name),
                .kind = Kind::Word,
                .fallback = QLatin1String(fallback),
                .words = words};
    }
    static Option flag(const char* name) {
        return {.name = QLatin1String(name), .kind = Kind::Flag, .fallback = QStringLiteral("0")};
    }
};

// A program's options, read from its command line. A wrong command line (an unknown option, one
// without its value, a number that is malformed or out of its range, a word the option does not
// know) ends the program with one line on stderr naming the option, and status 2, before
// anything is measured.
class Options {
public:
    Options(int argc, char** argv, const char* usage, const std::vector<Option>& known) {
        const QString program = QString::fromLocal8Bit(argv[0]).section(QLatin1Char('/'), -1);
        for (const Option& o : known)
            m_values[o.name] = o.fallback;
        for (int i = 1; i < argc; ++i) {
            const QString arg = QString::fromLocal8Bit(argv[i]);
            const auto o = std::find_if(known.begin(), known.end(), [&arg](const Option& k) {
                return arg == QLatin1String("--") + k.name;
            });
            if (o == known.end())
                refuse(
                    program,
                    QStringLiteral("unknown option %1; usage: %2").arg(arg, QLatin1String(usage)));
            if (o->kind == Option::Kind::Flag) {
                m_values[o->name] = QStringLiteral("1");
                continue;
            }
            if (i + 1 >= argc)
                refuse(
                    program,
                    QStringLiteral("%1 needs a value; usage: %2").arg(arg, QLatin1String(usage)));
            const QString value = QString::fromLocal8Bit(argv[++i]);
            if (const QString why = refusal(*o, value); !why.isEmpty())
                refuse(program, QStringLiteral("%1 takes %2, not \"%3\"").arg(arg, why, value));
            m_values[o->name] = value;
        }
    }
    QString text(const QString& name) const { return m_values.at(name); }
    int number(const QString& name) const { return m_values.at(name).toInt(); }
    bool flag(const QString& name) const { return m_values.at(name) == QLatin1String("1"); }

private:
    // What `option` takes, when `value` is not of it; empty when it is.
    static QString refusal(const Option& option, const QString& value) {
        if (option.kind == Option::Kind::Word) {
            if (option.words.contains(value))
                return QString();
            return option.words.mid(0, option.words.size() - 1).join(QStringLiteral(", ")) +
                   QStringLiteral(" or ") + option.words.back();
        }
        bool ok = false;
        const int n = value.toInt(&ok);
        if (ok && n >= option.least && n <= option.most)
            return QString();
        return QStringLiteral("%1 to %2 %3").arg(option.least).arg(option.most).arg(option.unit);
    }
    [[noreturn]] static void refuse(const QString& program, const QString& why) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(why));
        std::exit(2);
    }
    std::map<QString, QString> m_values;
};

// ---------------------------------------------------------------------------------------------
// The simulator.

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
        run([this] {
            QObject::disconnect(m_counting);
            delete sim;
        });
        thread.quit();
        thread.wait();
    }
    SimThread(const SimThread&) = delete;
    SimThread& operator=(const SimThread&) = delete;

    // The simulator leaves the answer to the `nth` command from now unanswered (once).
    void dropAnswer(int nth) {
        run([this, nth] {
            QObject::disconnect(m_counting);
            auto left = std::make_shared<int>(nth);
            m_counting =
                QObject::connect(sim, &q5sim::ScalerSim::commandReceived, &anchor, [this, left] {
                    if (--*left == 0) {
                        sim->setFault(q5sim::Fault::Silent, 1);
                        QObject::disconnect(m_counting);
                    }
                });
        });
    }

private:
    QMetaObject::Connection m_counting;
};

// How the simulator acknowledges a parameter write: with its whole 16-character line, with the
// bare five characters "F4040" (all a scaler promises), or with a line of 17 characters, longer
// than the write, whose rest after "F4040" begins "F0000" (a scaler that falls behind).
enum class AckForm { Full, Bare, Long };

inline const char* ackFormName(AckForm form) {
    switch (form) {
    case AckForm::Full:
        return "whole-line \"F4040\" acks";
    case AckForm::Bare:
        return "bare \"F4040\" acks";
    case AckForm::Long:
        return "17-character \"F4040\" acks";
    }
    return "";
}

// The option "--acks full|bare|long|both|all" (both by default: full and bare) and the forms it
// asks for.
inline Option acksOption() {
    return Option::word("acks", "both", {"full", "bare", "long", "both", "all"});
}
inline std::vector<AckForm> ackForms(const QString& option) {
    if (option == QLatin1String("full"))
        return {AckForm::Full};
    if (option == QLatin1String("bare"))
        return {AckForm::Bare};
    if (option == QLatin1String("long"))
        return {AckForm::Long};
    if (option == QLatin1String("all"))
        return {AckForm::Full, AckForm::Bare, AckForm::Long};
    return {AckForm::Full, AckForm::Bare};
}

inline void setAckForm(SimThread& st, AckForm form) {
    st.run([&st, form] {
        st.sim->setBareAcks(form == AckForm::Bare);
        st.sim->setAckLength(form == AckForm::Long ? 17 : 0);
    });
}

// A forced failure, to show that a failed round prints VOID: "--drop-answer panel" or
// "--drop-answer bare" has the simulator leave one answer of that side's turn in the second round
// unanswered (the tenth command of the turn, or its `nth`). In a program that warms up before its
// rounds, "--drop-answer warm-up" has it leave the tenth answer of the panel's warm-up unanswered,
// to show a failed warm-up leaving each figure it was for unmeasured and VOID.
class Sabotage {
public:
    // The option "--drop-answer panel|bare" (none by default), with "warm-up" when `warmUp`.
    static Option option(bool warmUp = false) {
        return warmUp ? Option::word("drop-answer", "", {"panel", "bare", "warm-up"})
                      : Option::word("drop-answer", "", {"panel", "bare"});
    }
    explicit Sabotage(const QString& side) : m_side(side) {}
    // Called before a side's turn in `round`.
    void beforeTurn(SimThread& st, const char* side, int round, int nth = 10) const {
        if (round == 1 && m_side == QLatin1String(side))
            st.dropAnswer(nth);
    }
    // Called before the panel's warm-up.
    void beforeWarmUp(SimThread& st) const {
        if (m_side == QLatin1String("warm-up"))
            st.dropAnswer(10);
    }

private:
    QString m_side;
};

// ---------------------------------------------------------------------------------------------
// The bare client.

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

    // One exchange: stale input dropped, `frame` sent, input read until `end` has come at the
    // start of a line (and, when `wholeLine`, the carriage return after it), each wait at most
    // `timeoutMs`. False on a time-out.
    bool exchange(const QByteArray& frame, const QByteArray& end, bool wholeLine,
                  int timeoutMs = 100) {
        if (!send(frame))
            return false;
        for (;;) {
            if (const qsizetype at = lineStart(end); at >= 0) {
                if (!wholeLine || m_got.indexOf('\r', at) >= 0)
                    return true;
            }
            if (!readMore(timeoutMs))
                return false;
        }
    }
    // The head of a parameter frame's own answer line: a read's "F80" channel type; for a write
    // only "F4040", all that a scaler acknowledging with the bare five characters sends.
    static QByteArray answerHead(const QByteArray& frame) {
        if (isWrite(frame))
            return "F4040";
        return "F" + frame.mid(1, 6);
    }
    static bool isWrite(const QByteArray& frame) { return frame.mid(1, 2) == "00"; }
    // One parameter exchange: a read until its own answer line is whole (its command, channel
    // and data type echoed, then the line end), a write until "F4040" has come. What is left of
    // an acknowledgement line is dropped as stale input by the next exchange, or, when it comes
    // later still, cannot be taken for the next answer: that must start a line of its own.
    bool exchangeLine(const QByteArray& frame, int timeoutMs = 100) {
        return exchange(frame, answerHead(frame), !isWrite(frame), timeoutMs);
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
    // Input for up to `timeoutMs` (waits that always run their time, e.g. a restart's listen):
    // until `count` bytes have come or the line has been quiet that long.
    void listen(qsizetype count, int timeoutMs) {
        m_got.clear();
        while (m_got.size() < count && readMore(timeoutMs)) {
        }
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
    // Where `text` starts a line of the input (at its start or after a line end), or -1.
    qsizetype lineStart(const QByteArray& text) const {
        for (qsizetype at = m_got.indexOf(text); at >= 0; at = m_got.indexOf(text, at + 1))
            if (at == 0 || m_got.at(at - 1) == '\r')
                return at;
        return -1;
    }

    int m_fd = -1;
    bool m_tty = false;
    QByteArray m_got;
};

// ---------------------------------------------------------------------------------------------
// Rounds and figures.

// One side's turn in a round: its time, or why it does not count.
struct Turn {
    double ns = 0;
    QString failure; // empty when the side did the whole work
    bool ok() const { return failure.isEmpty(); }
    static Turn failed(const QString& why) { return Turn{0, why}; }
};

// Times `work`, which returns an empty text when it did the whole work and the failure otherwise.
template <class F> Turn timedTurn(F work) {
    QElapsedTimer t;
    t.start();
    const QString failure = work();
    return Turn{double(t.nsecsElapsed()), failure};
}

// Runs the two turns of round `round`, the panel first in even rounds and the bare client first in
// odd ones, so that neither side always meets the machine as the other left it.
template <class P, class B> void takeTurns(int round, P panelTurn, B bareTurn) {
    if (round % 2) {
        bareTurn();
        panelTurn();
    } else {
        panelTurn();
        bareTurn();
    }
}

// One figure: the panel against the bare client, round by round, and its verdict. The target is
// met when the median of the paired ratios (panel / bare client) is at most `limit`; it is only
// judged when every round was complete and there were enough of them: 15 when a round takes the
// panel under a second, else `longRounds`. A figure whose target is on the panel's own time
// instead (`limit` 0) prints no ratio verdict and is judged with timeVerdict.
class Figure {
public:
    Figure(QString title, double limit, int longRounds = kLongRounds)
        : m_title(std::move(title)), m_limit(limit), m_longRounds(longRounds) {}

    void add(int round, const Turn& panel, const Turn& bare) {
        if (!panel.ok() || !bare.ok()) {
            QStringList why;
            if (!panel.ok())
                why << QStringLiteral("panel: ") + panel.failure;
            if (!bare.ok())
                why << QStringLiteral("bare client: ") + bare.failure;
            m_void.push_back(
                QStringLiteral("round %1: %2").arg(round + 1).arg(oneLine(why.join("; "))));
            return;
        }
        m_panel.push_back(panel.ns);
        m_bare.push_back(bare.ns);
    }
    // The figure cannot be measured: `why` (a warm-up or a set-up that failed) is void before
    // any round.
    void voidBeforeRounds(const QString& why) { m_unmeasured = oneLine(why); }
    bool isVoid() const { return !m_void.empty() || m_panel.empty(); }
    const std::vector<double>& panel() const { return m_panel; }
    const std::vector<double>& bare() const { return m_bare; }
    Spread ratio() const { return spread(pairedRatios(m_panel, m_bare)); }

    // The names the lines give the two sides (the panel and the bare client unless set).
    void setSides(const char* first, const char* second) {
        m_first = first;
        m_second = second;
    }

    // Prints the figure: each side's median and interquartile range per round (seconds, or per
    // exchange in microseconds when `perExchange` is set), as a share of the wire's rate when
    // `wireNs` (the wire time of one round) is known, the ratio and the verdict.
    void print(double wireNs = 0, int perExchange = 0) const {
        if (!m_unmeasured.isEmpty()) {
            std::printf("%s, not measured:\n", qPrintable(m_title));
            if (m_limit > 0)
                verdict("target", m_limit);
            return;
        }
        std::printf("%s, %zu complete round(s)%s:\n", qPrintable(m_title), m_panel.size(),
                    m_void.empty() ? ""
                                   : qPrintable(QStringLiteral(", %1 void").arg(m_void.size())));
        if (!m_panel.empty()) {
            side(m_first, spread(m_panel), wireNs, perExchange);
            side(m_second, spread(m_bare), wireNs, perExchange);
            if (wireNs > 0)
                std::printf("    wire time %.3f s\n", wireNs / 1e9);
            const Spread r = ratio();
            std::printf("  %s / %s: median %.4f (IQR %.4f-%.4f, rounds %.4f-%.4f)\n", m_first,
                        m_second, r.median, r.q1, r.q3, r.low, r.high);
        }
        if (m_limit > 0)
            verdict("target", m_limit);
    }
    // Prints the verdict line of a target on the panel's own time: its median round at most
    // `limitMs` milliseconds.
    void timeVerdict(const char* label, double limitMs) const {
        const char* word = isVoid()                            ? "VOID"
                           : int(m_panel.size()) < minRounds() ? "TOO FEW ROUNDS"
                           : median(m_panel) < limitMs * 1e6   ? "met"
                                                               : "MISSED";
        std::printf("  %s %s median < %.0f ms: %s%s\n", label, m_first, limitMs, word,
                    qPrintable(shortfall()));
    }
    // Prints the verdict line of the target "median ratio at most `limit`" (`label`: which
    // target).
    void verdict(const char* label, double limit) const {
        std::printf("  %s %s / %s median <= %.2f: %s%s\n", label, m_first, m_second, limit,
                    verdictWord(limit), qPrintable(shortfall()));
    }
    // Why the figure cannot be judged, in brackets after its verdict; empty when it can.
    QString shortfall() const {
        if (!m_unmeasured.isEmpty())
            return QStringLiteral(" (%1)").arg(m_unmeasured);
        if (!m_void.empty())
            return QStringLiteral(" (%1)").arg(m_void.join(QStringLiteral("; ")));
        if (m_panel.empty())
            return QStringLiteral(" (no complete round)");
        if (int(m_panel.size()) < minRounds())
            return QStringLiteral(" (%1 rounds; the target needs at least %2)")
                .arg(m_panel.size())
                .arg(minRounds());
        return QString();
    }
    int minRounds() const { return median(m_panel) < 1e9 ? kShortRounds : m_longRounds; }
    const char* verdictWord(double limit) const {
        if (isVoid())
            return "VOID";
        if (int(m_panel.size()) < minRounds())
            return "TOO FEW ROUNDS";
        return ratio().median <= limit ? "met" : "MISSED";
    }

private:
    // `text` on one line: the line ends of a box's text become blanks.
    static QString oneLine(QString text) {
        return text.replace(QLatin1String("\r\n"), QLatin1String(" "))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    static void side(const char* who, const Spread& s, double wireNs, int perExchange) {
        if (perExchange > 0) {
            const double k = 1e3 * perExchange;
            std::printf("    %-11s %.1f us per exchange (IQR %.1f-%.1f)", who, s.median / k,
                        s.q1 / k, s.q3 / k);
        } else if (s.median < 1e8)
            std::printf("    %-11s %.3f ms (IQR %.3f-%.3f)", who, s.median / 1e6, s.q1 / 1e6,
                        s.q3 / 1e6);
        else
            std::printf("    %-11s %.3f s (IQR %.3f-%.3f)", who, s.median / 1e9, s.q1 / 1e9,
                        s.q3 / 1e9);
        if (wireNs > 0)
            std::printf(", %.1f %% of the wire's rate", 100.0 * wireNs / s.median);
        std::printf("\n");
    }

    QString m_title;
    const char* m_first = "panel";
    const char* m_second = "bare client";
    double m_limit;
    int m_longRounds;
    std::vector<double> m_panel;
    std::vector<double> m_bare;
    QStringList m_void;
    QString m_unmeasured; // why no round was run
};

// Prints a figure that could not be measured, VOID with `why` (a warm-up or a set-up that failed),
// as its verdict line.
inline void printUnmeasured(const QString& title, double limit, const QString& why) {
    Figure figure(title, limit);
    figure.voidBeforeRounds(why);
    figure.print();
}

} // namespace bench
