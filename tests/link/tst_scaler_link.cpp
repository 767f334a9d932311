// The link itself: how it opens (and refuses to), its waits over a real pseudo-terminal and
// loopback TCP, the hex conversions, and what it does with stale input and a lost peer; and the
// simulator's word that its bytes have reached the link's end, which the rows that handle no
// events wait on.
#include "answer_scan.h"
#include "frame_exchange.h"
#include "parameter_protocol.h"
#include "scaler_link.h"
#include "sim_link.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLockFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <limits>
#include <sys/ioctl.h>
#include <unistd.h>

Q_DECLARE_METATYPE(Transport)

class TestScalerLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hexConversions();
    void portMapping_data();
    void portMapping();
    void openRefused_data();
    void openRefused();
    void openUsesTheUnitsSettings();
    void waits_data();
    void waits();
    void staleInputIsDroppedBeforeASend();
    void failedWaitReportsTheNewestLines();
    void simulatorBytesStillQueuedHaveNotReachedThePanel_data();
    void simulatorBytesStillQueuedHaveNotReachedThePanel();
    void simulatorBytesReachedThePanelByCount_data();
    void simulatorBytesReachedThePanelByCount();
    void simulatorEndingItsSendingDropsWhatItQueued();
    void bytesAlreadyArrivedAreJudgedWhenTheTimeIsUp_data();
    void bytesAlreadyArrivedAreJudgedWhenTheTimeIsUp();
    void staleBytesNotYetReadAreDroppedBeforeASend_data();
    void staleBytesNotYetReadAreDroppedBeforeASend();
    void waitBusyPastItsDeadlineStillFindsItsAnswer_data();
    void waitBusyPastItsDeadlineStillFindsItsAnswer();
    void lastLookFindsTheConnectionClosed();
    void eachWaitKeepsItsOwnDeadline();
    void briefDeadlinesPutBackTheTimingsFound();
    void lostPeerEndsTheWait_data();
    void lostPeerEndsTheWait();
    void terminalWithALeftoverLockIsNotHandedOut();
    void portInUseIsSaidSo();
};

void TestScalerLink::hexConversions() {
    QCOMPARE(ScalerLink::TextToHex(QByteArray("F8\r\xff", 4)), QByteArray("46380DFF"));
    QCOMPARE(ScalerLink::HexToText("46380DFF"), QByteArray("F8\r\xff", 4));
    QCOMPARE(ScalerLink::HexToText("3F3"), QByteArray("?\x03"));
    QCOMPARE(ScalerLink::HexToBinary("5"), QByteArray("00000101"));
    QCOMPARE(ScalerLink::HexToBinary("A4"), QByteArray("10100100"));
    QCOMPARE(ScalerLink::HexToBinary("1FF"), QByteArray("111111111"));
    QCOMPARE(ScalerLink::HexToBinary(""), QByteArray("00000000"));
}

void TestScalerLink::portMapping_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("device");
    QTest::newRow("COM1:") << "COM1:"
                           << "/dev/ttyS0";
    QTest::newRow("COM12:") << "COM12:"
                            << "/dev/ttyS11";
    QTest::newRow("typed pty") << "/dev/pts/5"
                               << "/dev/pts/5";
    QTest::newRow("typed USB adapter") << "/dev/ttyUSB0"
                                       << "/dev/ttyUSB0";
    QTest::newRow("COM0:") << "COM0:" << QString();
    QTest::newRow("bare name") << "ttyS0" << QString();
    QTest::newRow("outside /dev") << "/tmp/port" << QString();
    QTest::newRow("climbs out of /dev") << "/dev/../etc/passwd" << QString();
    QTest::newRow("shell text") << "COM1:;rm -rf ~" << QString();
    QTest::newRow("empty") << "" << QString();
}

void TestScalerLink::portMapping() {
    QFETCH(QString, stored);
    QFETCH(QString, device);
    QCOMPARE(ScalerLink::devicePath(stored), device);
}

void TestScalerLink::openRefused_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("where"); // address, or serial port
    QTest::addColumn<QString>("what");  // port, or serial parameters
    QTest::addColumn<QString>("error");
    QTest::newRow("address with three parts") << 0 << "127.0.1"
                                              << "10001"
                                              << "not a valid IP";
    QTest::newRow("address part over 255") << 0 << "127.0.0.300"
                                           << "10001"
                                           << "not a valid IP";
    QTest::newRow("host name") << 0 << "localhost"
                               << "10001"
                               << "not a valid IP";
    QTest::newRow("empty address") << 0 << ""
                                   << "10001"
                                   << "not a valid IP";
    QTest::newRow("port 0") << 0 << "127.0.0.1"
                            << "0"
                            << "not a port number";
    QTest::newRow("port 70000") << 0 << "127.0.0.1"
                                << "70000"
                                << "not a port number";
    QTest::newRow("port text") << 0 << "127.0.0.1"
                               << "10001x"
                               << "not a port number";
    QTest::newRow("unknown port name") << 1 << "LPT1:"
                                       << "57600,n,8,1"
                                       << "not a known port";
    QTest::newRow("bad parity") << 1 << "/dev/ttyS0"
                                << "57600,x,8,1"
                                << "not valid";
    QTest::newRow("no baud rate") << 1 << "/dev/ttyS0"
                                  << ",n,8,1"
                                  << "not valid";
    // A name of this process's own: the serial port's lock file is machine-wide.
    QTest::newRow("missing device")
        << 1 << QStringLiteral("/dev/ttyQ5none%1").arg(QCoreApplication::applicationPid())
        << "57600,n,8,1"
        << "does not exist";
    QTest::newRow("unknown link type") << 7 << ""
                                       << ""
                                       << "Unknown link type";
}

void TestScalerLink::openRefused() {
    QFETCH(int, type);
    QFETCH(QString, where);
    QFETCH(QString, what);
    QFETCH(QString, error);
    SimLink f;
    LinkSettings& l = f.ctx.state.CurrentLink;
    l.CommsType = type;
    if (type == 0) {
        l.CommsEthAddress = where;
        l.CommsEthPort = what;
    } else {
        l.CommsSerPort = where;
        l.CommsSerParam = what;
    }
    QVERIFY(!f.ctx.link.OpenLink(0));
    QVERIFY(!f.ctx.link.IsOpen());
    QVERIFY2(f.ctx.link.lastError().contains(error), qPrintable(f.ctx.link.lastError()));
}

void TestScalerLink::openUsesTheUnitsSettings() {
    SimLink f;
    QVERIFY(f.sim.listenTcp(0));
    // The active unit (0) opens with CurrentLink; unit 1 with its own settings.
    f.ctx.state.CurrentLink.CommsType = 0;
    f.ctx.state.CurrentLink.CommsEthAddress = QStringLiteral("127.0.0.1");
    const q5sim::ClosedPort closedPort;
    const quint16 closed = closedPort.port();
    QVERIFY(closed != 0);
    f.ctx.state.CurrentLink.CommsEthPort = QString::number(closed); // nothing listens there
    f.ctx.state.MultiUnitArray.resize(2);
    LinkSettings& unit1 = f.ctx.state.MultiUnitArray[1].Link;
    unit1.CommsType = 0;
    unit1.CommsEthAddress = QStringLiteral("127.000.000.001");
    unit1.CommsEthPort = QString::number(f.sim.tcpPort());

    QVERIFY(!f.ctx.link.OpenLink(0));
    QVERIFY2(f.ctx.link.lastError().contains(
                 QStringLiteral("Cannot connect to 127.0.0.1 port %1: ").arg(closed)),
             qPrintable(f.ctx.link.lastError()));
    QVERIFY2(f.ctx.link.OpenLink(1), qPrintable(f.ctx.link.lastError()));
    QVERIFY(f.ctx.link.IsOpen());
    QVERIFY(!f.ctx.link.OpenLink(2));
    QVERIFY(f.ctx.link.lastError().contains("no link settings for unit 2"));
    QVERIFY(!f.ctx.link.IsOpen());
    f.ctx.link.CloseLink(); // harmless when closed
    QVERIFY(!f.ctx.link.IsOpen());
}

// Block frames and counted replies over both transports, with a simulator that answers an
// 'S' frame with an acknowledgement frame after junk, and a 'C' with nine characters.
void TestScalerLink::waits_data() {
    QTest::addColumn<Transport>("transport");
    QTest::newRow("tcp") << Transport::Tcp;
    QTest::newRow("pty") << Transport::Pty;
}

void TestScalerLink::waits() {
    QFETCH(Transport, transport);
    SimLink f;
    f.sim.setHandler('S', [](const QByteArray& in) {
        if (in.size() < 2 || in.size() < quint8(in[1]) + 2)
            return q5sim::ScalerSim::Handled{};
        return q5sim::ScalerSim::Handled{quint8(in[1]) + 2, QByteArray("xy\x53\x02\x40\x95zz")};
    });
    f.sim.setHandler('C', [](const QByteArray&) {
        return q5sim::ScalerSim::Handled{1, QByteArray("ABCDEFGHI")};
    });
    QVERIFY2(f.open(transport), qPrintable(f.ctx.link.lastError()));
    ScalerLink& link = f.ctx.link;

    // The answers that end a wait may take as long as a busy machine needs.
    constexpr int kPatient = 20000;
    QByteArray reply;
    QVERIFY(link.SendAndReadFrame("530324043F", reply, kPatient, true));
    QCOMPARE(reply, QByteArray("\x53\x02\x40\x95"));
    QCOMPARE(f.sim.commands().last(), QByteArray("\x53\x03\x24\x04\x3F"));

    QVERIFY(link.SendAndReadCount("C", reply, 4, kPatient, false));
    QCOMPARE(reply, QByteArray("ABCD"));

    QVERIFY(link.SendAndWaitFor(QByteArray("\x53\x06\x04\x01\x55\xAA\x55\xB2", 8),
                                QByteArray("\x53\x02\x40\x95"), reply, kPatient, false));
    QCOMPARE(reply, QByteArray("xy\x53\x02\x40\x95"));

    // An empty text only listens: what came since the last send is kept for it.
    QSignalSpy arrived(&link, &ScalerLink::received);
    const auto arrivedBytes = [&arrived] {
        qsizetype n = 0;
        for (const QList<QVariant>& a : arrived)
            n += a[0].toByteArray().size();
        return n;
    };
    link.SendText("C", false);
    QTRY_COMPARE(arrivedBytes(), qsizetype(9));
    // Fewer than the count: false at the deadline, with what came.
    QVERIFY(!link.SendAndReadCount(QByteArray(), reply, 12, 50, false));
    QCOMPARE(reply, QByteArray("ABCDEFGHI"));
    // An empty end text collects for the whole time-out.
    arrived.clear();
    link.SendText("C", false);
    QTRY_COMPARE(arrivedBytes(), qsizetype(9));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(link.SendAndWaitFor(QByteArray(), QByteArray(), reply, 120, false));
    QVERIFY(clock.elapsed() >= 119);
    QCOMPARE(reply, QByteArray("ABCDEFGHI"));

    // Bytes came but no whole frame (garbage; a frame cut short after stray bytes): false, with
    // everything that came, so the exchange is a damaged miss, not a silent one. Listened for
    // once the bytes are in.
    for (const QByteArray& came : {QByteArray("~#?!%"), QByteArray("xy\x53\x05\x40")}) {
        f.sim.setHandler('G', [came](const QByteArray&) {
            return q5sim::ScalerSim::Handled{1, came};
        });
        arrived.clear();
        link.SendText("G", false);
        QTRY_COMPARE(arrivedBytes(), came.size());
        BlockExchange listen;
        listen.awaits = BlockExchange::Awaits::Frame;
        QCOMPARE(exchangeFrame(link, listen, reply), Heard::Damaged);
        QCOMPARE(reply, came);
    }

    // Nothing comes: false within the time-out, and an empty frame.
    f.sim.setFault(q5sim::Fault::Silent);
    clock.restart();
    QVERIFY(!link.SendAndReadFrame("530324043F", reply, 100, true));
    QVERIFY(reply.isEmpty());
    QVERIFY(clock.elapsed() >= 99);
}

void TestScalerLink::staleInputIsDroppedBeforeASend() {
    SimLink f;
    f.sim.setHandler('X', [](const QByteArray&) {
        return q5sim::ScalerSim::Handled{1, QByteArray("ONE\rTWO\r")};
    });
    f.sim.setHandler('Y', [](const QByteArray&) {
        return q5sim::ScalerSim::Handled{1, QByteArray("Y-ANSWER\r")};
    });
    QVERIFY(f.open(Transport::Pty));
    QByteArray reply;
    QVERIFY(f.ctx.link.SendAndWaitFor("X", "\r", reply, 20000, false));
    QCOMPARE(reply, QByteArray("ONE\r"));
    QVERIFY(f.ctx.link.SendAndWaitFor("Y", "\r", reply, 20000, false));
    QCOMPARE(reply, QByteArray("Y-ANSWER\r"));
}

// A wait that finds no answer reports what came: the lines it passed over, however many, then
// what came after them, at most the newest bytes its limit keeps.
void TestScalerLink::failedWaitReportsTheNewestLines() {
    AnswerScan scan(64);
    for (int i = 1; i <= 10; ++i) {
        scan.input().append("line " + QByteArray::number(i).rightJustified(2, '0') + "........\r");
        QVERIFY(!scan.find({"F8000D2", "F0000"}));
    }
    scan.input().append("tail");
    QCOMPARE(scan.takeEverything(), QByteArray(" 07........\r"
                                               "line 08........\r"
                                               "line 09........\r"
                                               "line 10........\r"
                                               "tail"));
    QVERIFY(scan.input().isEmpty());
}

namespace {

// Opens the link and, over TCP, waits until the simulator has taken the connection, so that a test
// that handles no events afterwards has the simulator's end ready.
bool openConnected(SimLink& f, Transport transport) {
    QSignalSpy connected(&f.sim, &q5sim::ScalerSim::clientConnected);
    if (!f.open(transport))
        return false;
    return transport != Transport::Tcp || !connected.isEmpty() || connected.wait(20000);
}

// The simulator alone, with the panel's end of the line held open here and never read: a client
// socket over TCP, the terminal's side over the pseudo-terminal. No link reads the bytes away, so
// a test may handle events while it waits for them.
struct UnreadPanelEnd {
    q5sim::ScalerSim sim;
    QTcpSocket client;
    int terminal = -1;

    UnreadPanelEnd() = default;
    UnreadPanelEnd(const UnreadPanelEnd&) = delete;
    UnreadPanelEnd& operator=(const UnreadPanelEnd&) = delete;
    ~UnreadPanelEnd() {
        if (terminal >= 0)
            ::close(terminal);
    }

    // Opens the line and, over TCP, waits until the simulator has taken the connection.
    bool open(Transport transport) {
        if (transport == Transport::Pty) {
            if (!sim.openPty())
                return false;
            terminal = ::open(QFile::encodeName(sim.ptyPath()).constData(),
                              O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            return terminal >= 0;
        }
        QSignalSpy connected(&sim, &q5sim::ScalerSim::clientConnected);
        if (!sim.listenTcp(0))
            return false;
        client.connectToHost(QHostAddress::LocalHost, sim.tcpPort());
        return connected.wait(20000);
    }

    // The bytes that have come to the panel's end so far (none of them read).
    qsizetype arrived() const {
        if (terminal < 0)
            return client.bytesAvailable();
        int waiting = 0;
        return ::ioctl(terminal, FIONREAD, &waiting) == 0 ? waiting : -1;
    }
};

} // namespace

void TestScalerLink::simulatorBytesStillQueuedHaveNotReachedThePanel_data() {
    waits_data();
}

// Bytes the simulator still holds in its own queue (here sent unasked a second from now) have not
// reached the panel, though everything it has put on the line so far is there: a test that
// handles no events would look for them too early.
void TestScalerLink::simulatorBytesStillQueuedHaveNotReachedThePanel() {
    QFETCH(Transport, transport);
    UnreadPanelEnd end;
    QVERIFY2(end.open(transport), qPrintable(end.sim.lastError()));
    end.sim.sendUnsolicited("F4");
    QTRY_COMPARE_WITH_TIMEOUT(end.arrived(), qsizetype(2), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(end.sim.reachedPanel(2), 20000);

    QSignalSpy sent(&end.sim, &q5sim::ScalerSim::bytesSent);
    end.sim.sendUnsolicited("0\r", 1000);
    // No events were handled since, so they are still queued (unless this thread stalled for the
    // whole second and they went out at once).
    if (sent.isEmpty())
        QVERIFY(!end.sim.reachedPanel(2));
    QTRY_COMPARE_WITH_TIMEOUT(end.arrived(), qsizetype(4), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(end.sim.reachedPanel(4), 20000);
}

// Two bytes are sent, and nothing else ever. On the pseudo-terminal the panel's side must hold at
// least the count asked for; over TCP every byte sent being acknowledged is enough, whatever the
// count.
void TestScalerLink::simulatorBytesReachedThePanelByCount_data() {
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("reached");
    QTest::newRow("pty, exactly the bytes there") << Transport::Pty << 2 << true;
    QTest::newRow("pty, one more than ever comes") << Transport::Pty << 3 << false;
    QTest::newRow("tcp, more than were sent") << Transport::Tcp << 3 << true;
}

void TestScalerLink::simulatorBytesReachedThePanelByCount() {
    QFETCH(Transport, transport);
    QFETCH(int, count);
    QFETCH(bool, reached);
    UnreadPanelEnd end;
    QVERIFY2(end.open(transport), qPrintable(end.sim.lastError()));
    end.sim.sendUnsolicited("F4");
    QTRY_COMPARE_WITH_TIMEOUT(end.arrived(), qsizetype(2), 20000);
    if (reached)
        QTRY_VERIFY_WITH_TIMEOUT(end.sim.reachedPanel(count), 20000);
    else
        QVERIFY(!end.sim.reachedPanel(count));
}

// Once the simulator has ended its sending, what it still had queued (here a send a minute away)
// never goes out: everything it has to send has reached the panel at once. (No events are handled
// meanwhile: the panel's end would answer the end of the connection by closing its own.)
void TestScalerLink::simulatorEndingItsSendingDropsWhatItQueued() {
    UnreadPanelEnd end;
    QVERIFY2(end.open(Transport::Tcp), qPrintable(end.sim.lastError()));
    end.sim.sendUnsolicited("F4");
    QTRY_COMPARE_WITH_TIMEOUT(end.arrived(), qsizetype(2), 20000);
    QSignalSpy sent(&end.sim, &q5sim::ScalerSim::bytesSent);
    end.sim.sendUnsolicited("0\r", 60000);
    end.sim.endSending();
    QVERIFY(reachedWithoutEvents(end.sim, 2));
    QVERIFY(sent.isEmpty());
    QCOMPARE(end.client.readAll(), QByteArray("F4"));
}

void TestScalerLink::bytesAlreadyArrivedAreJudgedWhenTheTimeIsUp_data() {
    waits_data();
}

// A busy program may not get to bytes that reached the machine in time before the wait's time is
// up: the wait reads them and judges them before it ends unanswered. Here the program handles no
// events at all: the simulator's answer reaches the machine, and waits whose time is already up
// look for it.
void TestScalerLink::bytesAlreadyArrivedAreJudgedWhenTheTimeIsUp() {
    QFETCH(Transport, transport);
    SimLink f;
    QVERIFY2(openConnected(f, transport), qPrintable(f.ctx.link.lastError()));
    ScalerLink& link = f.ctx.link;
    QByteArray reply;
    f.sim.sendUnsolicited("F4040");
    QVERIFY(reachedWithoutEvents(f.sim, 5));
    QVERIFY(link.SendAndWaitForAnswer({}, {"F4040", "F0000"}, reply, 0));
    QCOMPARE(reply, QByteArray("F4040"));
    f.sim.sendUnsolicited("xy\x53\x02\x40\x95");
    QVERIFY(reachedWithoutEvents(f.sim, 6));
    QVERIFY(link.SendAndReadFrame({}, reply, 0, false));
    QCOMPARE(reply, QByteArray("\x53\x02\x40\x95"));
}

void TestScalerLink::staleBytesNotYetReadAreDroppedBeforeASend_data() {
    waits_data();
}

// Bytes that reached the machine before a command goes out are stale, whether the program has
// read them or not: a late "F4040" waiting there never acknowledges the write sent after it.
// The program handles no events, so the simulator never answers the write itself.
void TestScalerLink::staleBytesNotYetReadAreDroppedBeforeASend() {
    QFETCH(Transport, transport);
    SimLink f;
    QVERIFY2(openConnected(f, transport), qPrintable(f.ctx.link.lastError()));
    f.sim.sendUnsolicited("F4040");
    QVERIFY(reachedWithoutEvents(f.sim, 5));
    QByteArray reply;
    QVERIFY(!f.ctx.link.SendAndWaitForAnswer("F00008600000187\r", {"F4040", "F0000"}, reply, 0));
    QCOMPARE(reply, QByteArray());
    QCOMPARE(f.wire, QList<QByteArray>{"F00008600000187\r"});
}

void TestScalerLink::waitBusyPastItsDeadlineStillFindsItsAnswer_data() {
    waits_data();
}

// A wait with time of its own whose program is kept busy past its deadline (here by an event it
// handles meanwhile) while the answer reaches the machine: the answer came in time, and the wait
// finds it before it ends.
void TestScalerLink::waitBusyPastItsDeadlineStillFindsItsAnswer() {
    QFETCH(Transport, transport);
    SimLink f;
    QVERIFY2(openConnected(f, transport), qPrintable(f.ctx.link.lastError()));
    ScalerLink& link = f.ctx.link;
    constexpr int kWaitMs = 10;
    bool reached = false;
    bool busy = false;
    QTimer::singleShot(0, &link, [&] {
        f.sim.sendUnsolicited("F4040");
        reached = reachedWithoutEvents(f.sim, 5);
        // Begun after the wait, this ends after the wait's deadline.
        const QDeadlineTimer pastTheWait(3 * kWaitMs);
        while (!pastTheWait.hasExpired())
            QThread::msleep(1);
        busy = true;
    });
    QByteArray reply;
    const bool answered = link.SendAndWaitForAnswer({}, {"F4040", "F0000"}, reply, kWaitMs);
    QVERIFY(busy);
    QVERIFY(reached);
    QVERIFY(answered);
    QCOMPARE(reply, QByteArray("F4040"));
}

// The peer closes the connection while the program handles no events: a wait whose time is up
// finds the connection closed when it takes what has arrived, and the link is lost at that wait,
// not at the next exchange. (Each wait sends nothing; the first to find the end declares it.)
void TestScalerLink::lastLookFindsTheConnectionClosed() {
    SimLink f;
    QVERIFY2(openConnected(f, Transport::Tcp), qPrintable(f.ctx.link.lastError()));
    ScalerLink& link = f.ctx.link;
    QSignalSpy lost(&link, &ScalerLink::linkLost);
    f.sim.dropLink();
    QByteArray reply;
    bool answered = false;
    QVERIFY(triedWithoutEvents([&] {
        answered = link.SendAndWaitForAnswer({}, {"F4040", "F0000"}, reply, 0) || answered;
        return link.wasLost();
    }));
    QVERIFY(!answered);
    QCOMPARE(lost.size(), 1);
    QVERIFY(!link.IsOpen());
    QVERIFY(f.wire.isEmpty());
}

// Waits follow each other with deadlines of their own: a short one after a long one still ends
// at its own time against a silent peer (one that kept the long deadline would hang here for
// weeks), and a long one after a short one is not cut off when the short one's time is up.
void TestScalerLink::eachWaitKeepsItsOwnDeadline() {
    SimLink f;
    f.sim.setHandler('C', [](const QByteArray&) {
        return q5sim::ScalerSim::Handled{1, QByteArray("ABCD")};
    });
    QVERIFY(f.open(Transport::Tcp));
    ScalerLink& link = f.ctx.link;
    QByteArray reply;
    QVERIFY(link.SendAndReadCount("C", reply, 4, std::numeric_limits<int>::max(), false));
    f.sim.setFault(q5sim::Fault::Silent, 1);
    QVERIFY(!link.SendAndReadCount("C", reply, 4, 50, false));
    QVERIFY(reply.isEmpty());

    // A short wait that ends before its time leaves its deadline standing: here the peer stays
    // silent and the link is closed under the wait as soon as it looks at the events. The long
    // wait after it, whose answer comes 600 ms late, outlasts the short one's time.
    f.sim.setFault(q5sim::Fault::Silent, 1);
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, &link, [&link] { link.CloseLink(); });
    closer.start(0);
    QVERIFY(!link.SendAndReadCount("C", reply, 4, 300, false));
    closer.stop();
    QVERIFY(f.open(Transport::Tcp));
    f.sim.setLateMs(600);
    f.sim.setFault(q5sim::Fault::Late, 1);
    QVERIFY(link.SendAndReadCount("C", reply, 4, 20000, false));
    QCOMPARE(reply, QByteArray("ABCD"));
}

// A test's brief deadlines switch the link's timings as its exchanges go out; when they end, the
// link has again the timings it had before them, whatever they were.
void TestScalerLink::briefDeadlinesPutBackTheTimingsFound() {
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    LinkTimings& t = f.ctx.link.timings();
    t.connectMs = 20001;
    t.answerMs = 20003;
    t.testcardCountMs = 20005;
    t.firmware.blockMs = 20007;
    t.firmware.resetListenMs = 1009;
    {
        const BriefDeadlines deadlines(f.ctx.link, {2}, &LinkTimings::answerMs, 100);
        QCOMPARE(t.answerMs, 20000);
        QByteArray reply;
        QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_READ, 0, 0, 210, reply, true), TXRX_DONE);
        QCOMPARE(t.answerMs, 100);
        QCOMPARE(t.testcardCountMs, 20000);
    }
    QCOMPARE(t.connectMs, 20001);
    QCOMPARE(t.answerMs, 20003);
    QCOMPARE(t.testcardCountMs, 20005);
    QCOMPARE(t.firmware.blockMs, 20007);
    QCOMPARE(t.firmware.resetListenMs, 1009);
}

void TestScalerLink::lostPeerEndsTheWait_data() {
    waits_data();
}

void TestScalerLink::lostPeerEndsTheWait() {
    QFETCH(Transport, transport);
    SimLink f;
    QVERIFY(f.open(transport));
    f.sim.setFault(q5sim::Fault::DropLink);
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!f.ctx.link.SendAndWaitFor("4638303030443235320D", "\r", reply, 60000, true));
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!f.ctx.link.IsOpen());
    // Nothing is sent on a lost link, and a new opening is possible.
    QVERIFY(!f.ctx.link.SendAndWaitFor("46", "\r", reply, 50, true));
    QCOMPARE(f.wire.size(), 1);
}

// A serial port closes its device first and removes its lock file after: in between, the
// terminal's number is free and the lock is still there. The simulator never hands out such a
// terminal, which a link would refuse to open ("Permission denied"). The leftover lock is made in
// a lock folder of the test's own that the simulator looks in besides the machine's: a lock made
// by hand in the machine's folder would keep another program's link from the terminal if the
// number went to that program's simulator first.
void TestScalerLink::terminalWithALeftoverLockIsNotHandedOut() {
    QTemporaryDir locks;
    QVERIFY(locks.isValid());
    QString used;
    {
        q5sim::ScalerSim before;
        QVERIFY(before.openPty());
        used = before.ptyPath();
    }
    QVERIFY(used.startsWith(QStringLiteral("/dev/")));
    QLockFile leftover(locks.filePath(QStringLiteral("LCK..") +
                                      used.mid(5).replace(QLatin1Char('/'), QLatin1Char('_'))));
    QVERIFY(leftover.tryLock(0));
    SimLink f;
    f.sim.setLockFolders(QStringList{locks.path()} + q5sim::ScalerSim::machineLockFolders());
    QVERIFY2(f.open(Transport::Pty), qPrintable(f.ctx.link.lastError()));
    QVERIFY(f.sim.ptyPath() != used);
}

// A port another program holds (its lock file taken) is said to be in use, not lacking rights.
void TestScalerLink::portInUseIsSaidSo() {
    if (!QFileInfo(QStringLiteral("/var/lock")).isWritable())
        QSKIP("serial port locks are not kept in /var/lock here");
    SimLink holder;
    QVERIFY2(holder.open(Transport::Pty), qPrintable(holder.ctx.link.lastError()));
    SimLink second;
    LinkSettings& l = second.ctx.state.CurrentLink;
    l.CommsType = 1;
    l.CommsSerPort = holder.sim.ptyPath();
    l.CommsSerParam = QStringLiteral("57600,n,8,1");
    QVERIFY(!second.ctx.link.OpenLink(l.CommsActiveChannel));
    QCOMPARE(second.ctx.link.lastError(), QStringLiteral("The serial device ") +
                                              holder.sim.ptyPath() +
                                              QStringLiteral(" is in use by another program"));
}

QTEST_GUILESS_MAIN(TestScalerLink)
#include "tst_scaler_link.moc"
