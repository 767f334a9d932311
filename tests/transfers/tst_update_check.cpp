// The update check against a local TLS server on 127.0.0.1 (certificate and signing key made at
// test time with the openssl command), the scaler simulator answering the firmware queries.
#include "app_context.h"
#include "fails_fast.h"
#include "firmware_module.h"
#include "frm_programme.h"
#include "install_transfers.h"
#include "main_window_rig.h"
#include "scaler_sim.h"
#include "sim_block_frames.h"
#include "sim_bootloader.h"
#include "update_check.h"
#include "update_client.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <map>
#include <memory>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define Q5_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Q5_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef Q5_ADDRESS_SANITIZER
#define Q5_ADDRESS_SANITIZER 0
#endif

namespace {

struct Route {
    Route(int s = 200, QByteArray b = {}, QByteArray h = {}, qint64 a = -1, bool sl = false)
        : status(s), body(std::move(b)), headers(std::move(h)), announced(a), slow(sl) {}
    int status;
    QByteArray body;
    QByteArray headers; // extra header lines, each ending CR LF
    qint64 announced;   // Content-Length sent (-1: the body's length, -2: none)
    bool slow;          // the body trickles, a byte every 50 ms
    qint64 stream = 0;  // after the body, this many bytes more as fast as they are taken, then
                        // silence with the connection left open
};

// A tiny HTTPS server: one request per connection, answered from the route table.
class TestServer : public QObject {
public:
    QSslServer server;
    std::map<QString, Route> routes;
    QStringList requested;

    bool start(const QSslCertificate& cert, const QSslKey& key) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(cert);
        conf.setPrivateKey(key);
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(conf);
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection())
                serve(static_cast<QSslSocket*>(s));
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(server.serverPort()); }

private:
    void serve(QSslSocket* s) {
        auto* buffer = new QByteArray;
        connect(s, &QObject::destroyed, [buffer] { delete buffer; });
        connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QSslSocket::readyRead, s, [this, s, buffer] {
            *buffer += s->readAll();
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
            requested << path;
            const auto it = routes.find(path);
            const Route r = it == routes.end() ? Route{404, "missing"} : it->second;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
            if (r.announced != -2)
                head += "Content-Length: " +
                        QByteArray::number(r.announced >= 0 ? r.announced : r.body.size()) + "\r\n";
            head += r.headers + "Connection: close\r\n\r\n";
            s->write(head);
            if (r.slow) {
                auto* t = new QTimer(s);
                connect(t, &QTimer::timeout, s, [s] { s->write("x"); });
                t->start(50);
                return;
            }
            s->write(r.body);
            if (r.stream > 0) {
                // Chunks of 64 KiB, the next one whenever the socket has sent what it held.
                auto left = std::make_shared<qint64>(r.stream);
                auto more = [s, left] {
                    while (*left > 0 && s->encryptedBytesToWrite() + s->bytesToWrite() < 65536) {
                        const qint64 n = qMin<qint64>(*left, 65536);
                        s->write(QByteArray(n, '#'));
                        *left -= n;
                    }
                };
                connect(s, &QSslSocket::encryptedBytesWritten, s, more);
                more();
                return;
            }
            s->disconnectFromHost();
        });
    }
};

// The server on a thread of its own: it sends as fast as the client's network side takes the
// bytes, whatever the test's thread is doing.
class ServerThread : public QThread {
public:
    ServerThread(std::map<QString, Route> routes, const QSslCertificate& cert, const QSslKey& key)
        : m_routes(std::move(routes)), m_cert(cert), m_key(key) {}
    ~ServerThread() override {
        quit();
        wait();
    }
    // Starts the thread; the server's address once it listens (empty when it could not).
    QString begin() {
        start();
        m_listening.acquire();
        return m_base;
    }

private:
    void run() override {
        TestServer server;
        server.routes = m_routes;
        if (server.start(m_cert, m_key))
            m_base = server.base();
        m_listening.release();
        if (!m_base.isEmpty())
            exec();
    }
    std::map<QString, Route> m_routes;
    QSslCertificate m_cert;
    QSslKey m_key;
    QString m_base;
    QSemaphore m_listening;
};

// The process's peak resident memory so far.
qint64 peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

bool openssl(const QStringList& args, const QString& dir) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(20000) && p.exitCode() == 0;
}

struct RecordingView : FirmwareView {
    bool programme = false;
    QList<int> bar;
    void setFirmwareStatus(const QString&) override {}
    void setFirmwareProgress(int p) override { bar << p; }
    void setProgrammeEnabled(bool e) override { programme = e; }
    void setAbortEnabled(bool) override {}
    QPoint boxPlace() const override { return {}; }
};

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        const QString d = m_keys.path();
        QVERIFY(
            openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", "tls.key", "-out", "tls.crt", "-days", "2", "-subj",
                     "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                    d));
        QVERIFY(openssl({"genpkey", "-algorithm", "ed25519", "-out", "sign.key"}, d));
        QVERIFY(openssl({"pkey", "-in", "sign.key", "-pubout", "-out", "sign.pub"}, d));
        QVERIFY(openssl({"genpkey", "-algorithm", "ed25519", "-out", "other.key"}, d));
        m_cert = QSslCertificate::fromPath(m_keys.filePath(QStringLiteral("tls.crt"))).value(0);
        QFile k(m_keys.filePath(QStringLiteral("tls.key")));
        QVERIFY(k.open(QIODevice::ReadOnly));
        m_key = QSslKey(k.readAll(), QSsl::Ec);
        QVERIFY(!m_cert.isNull() && !m_key.isNull());
        QFile pub(m_keys.filePath(QStringLiteral("sign.pub")));
        QVERIFY(pub.open(QIODevice::ReadOnly));
        m_publicKey = QString::fromLatin1(pub.readAll());
    }

    // Signature checks on their own.
    void signatures() {
        const QByteArray data("firmware image");
        QCOMPARE(UpdateClient::verifySignature(data, sign(data, "sign.key"), m_publicKey), true);
        QCOMPARE(UpdateClient::verifySignature(data + "!", sign(data, "sign.key"), m_publicKey),
                 false);
        QCOMPARE(UpdateClient::verifySignature(data, sign(data, "other.key"), m_publicKey), false);
        QCOMPARE(UpdateClient::verifySignature(data, sign(data, "sign.key"), QString()), false);
        QCOMPARE(UpdateClient::verifySignature(data, QByteArray(64, 'x'), m_publicKey), false);
    }

    void revisionFiles_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("file");
        QTest::newRow("program") << QByteArray("Q5 revision 1\nversion=2.1.0\nfile=panel.run\n")
                                 << true << "2.1.0"
                                 << "panel.run";
        QTest::newRow("comments, CR LF")
            << QByteArray("Q5 revision 1\r\n# x\r\n\r\nversion=165\r\n") << true << "165"
            << "";
        QTest::newRow("no header") << QByteArray("version=1\n") << false << ""
                                   << "";
        QTest::newRow("no version") << QByteArray("Q5 revision 1\nfile=a\n") << false << ""
                                    << "a";
        QTest::newRow("version not numbers")
            << QByteArray("Q5 revision 1\nversion=1.x\n") << false << "1.x"
            << "";
        QTest::newRow("file with a path")
            << QByteArray("Q5 revision 1\nversion=1\nfile=../../bin/sh.run\n") << false << "1"
            << "../../bin/sh.run";
        QTest::newRow("installer named like the database")
            << QByteArray("Q5 revision 1\nversion=2\nfile=scaler2004.db\n") << false << "2"
            << "scaler2004.db";
        QTest::newRow("installer named like a revision file")
            << QByteArray("Q5 revision 1\nversion=2\nfile=ctlpanel.rev\n") << false << "2"
            << "ctlpanel.rev";
        QTest::newRow("installer named like firmware")
            << QByteArray("Q5 revision 1\nversion=2\nfile=q5sc.q5\n") << false << "2"
            << "q5sc.q5";
        QTest::newRow("installer ending alone")
            << QByteArray("Q5 revision 1\nversion=2\nfile=.run\n") << false << "2"
            << ".run";
    }
    void revisionFiles() {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(QString, version);
        QFETCH(QString, file);
        QString v, f;
        QCOMPARE(UpdateClient::parseRevision(text, v, f), ok);
        QCOMPARE(v, version);
        QCOMPARE(f, file);
    }

    void versions_data() {
        QTest::addColumn<QString>("ours");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("result");
        QTest::newRow("newer") << "1.2.3"
                               << "1.10.0" << 1;
        QTest::newRow("same") << "1.2.3"
                              << "1.2.3" << 2;
        QTest::newRow("same, shorter") << "1.2"
                                       << "1.2.0" << 2;
        QTest::newRow("older") << "2.0.0"
                               << "1.9.9" << 0;
        QTest::newRow("firmware code") << "162"
                                       << "165" << 1;
        QTest::newRow("not numbers") << "1.2.3"
                                     << "abc" << 0;
    }
    void versions() {
        QFETCH(QString, ours);
        QFETCH(QString, server);
        QFETCH(int, result);
        QCOMPARE(UpdateClient::compareDotted(ours, server), result);
    }

    // Every path of the check: one row each.
    void check_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("answers"); // Y / N / O for each box, in order
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("outcome"); // started / firmware / nothing

        const QString newerFw = "Newer Firmware availiable, download ?";
        const QString latestFw = "You currently have the latest firmware.\r\nDo you wish to "
                                 "download anyway?";
        const QString newerPanel = "Newer Version of Control Pannel availiable, download ?";
        const QString exiting = "The application will now exit and install the updates";
        const QString notVerified = "The downloaded file could not be verified as coming from the "
                                    "maker.\r\nIt has been deleted.";
        const QString notStarted = "The installer could not be started.";
        const QString finished = "Check Update finished";
        const QString unknown = "Unknown error\r\nPlease check internet connection settings";
        const QString badRev = "Wrong version of revision file on web site\r\nEnsure that the "
                               "programmer is the latest version";
        const QString restartQ =
            "Your current firmware requires a reboot of the scaler \r\nin order to determine the "
            "scaler type. It is not possible to \r\ndetermine the current software version of "
            "the device \r\nso the latest will be downloaded\r\n\r\nContinue ?";
        const QStringList both = {"/updates/ctlpanel.rev", "/updates/q5sc.rev"};
        const QStringList fw = both + QStringList{"/updates/q5sc.q5", "/updates/q5sc.q5.sig"};
        const QStringList inst = {"/updates/ctlpanel.rev", "/updates/panel-2.0.0.run",
                                  "/updates/panel-2.0.0.run.sig"};

        QTest::newRow("no server set")
            << "noserver" << QStringList{"O"} << QStringList{"Could not access the internet"}
            << QStringList{} << "nothing";
        QTest::newRow("plain http elsewhere refused")
            << "httpremote" << QStringList{"O"} << QStringList{"Could not access the internet"}
            << QStringList{} << "nothing";
        QTest::newRow("newer firmware, downloaded, not programmed")
            << "newerfw" << QStringList{"Y", "N", "O"}
            << QStringList{newerFw, "Program scaler ?", finished} << fw << "firmware";
        QTest::newRow("newer firmware, programmed at once")
            << "newerfw" << QStringList{"Y", "Y", "O"}
            << QStringList{newerFw, "Program scaler ?", finished} << fw << "programmed";
        QTest::newRow("latest firmware, not wanted")
            << "samefw" << QStringList{"N"} << QStringList{latestFw} << both << "nothing";
        QTest::newRow("firmware question answered no")
            << "newerfw" << QStringList{"N"} << QStringList{newerFw} << both << "nothing";
        QTest::newRow("firmware unsigned") << "fwunsigned" << QStringList{"Y", "O"}
                                           << QStringList{newerFw, notVerified} << fw << "nothing";
        QTest::newRow("firmware signed by another key")
            << "fwbadsig" << QStringList{"Y", "O"} << QStringList{newerFw, notVerified} << fw
            << "nothing";
        QTest::newRow("no public key set")
            << "nokey" << QStringList{"Y", "O"} << QStringList{newerFw, notVerified} << both
            << "nothing";
        QTest::newRow("firmware truncated")
            << "fwtruncated" << QStringList{"Y", "O"} << QStringList{newerFw, unknown}
            << both + QStringList{"/updates/q5sc.q5"} << "nothing";
        QTest::newRow("firmware huge")
            << "fwhuge" << QStringList{"Y", "O"}
            << QStringList{newerFw, "The file q5sc.q5 is larger than the limit of 32 "
                                    "MiB.\r\nNothing was kept."}
            << both + QStringList{"/updates/q5sc.q5"} << "nothing";
        QTest::newRow("program revision past its cap, no length announced")
            << "revhuge" << QStringList{"O"}
            << QStringList{"The file ctlpanel.rev is larger than the limit of 16 KiB.\r\nNothing "
                           "was kept."}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        QTest::newRow("firmware of another model under this model's name")
            << "othermodel" << QStringList{"Y", "O"} << QStringList{newerFw, notVerified} << fw
            << "nothing";
        QTest::newRow("old installer announced as a newer version")
            << "downgrade" << QStringList{"Y", "O"} << QStringList{newerPanel, notVerified}
            << QStringList{"/updates/ctlpanel.rev", "/updates/panel-0.9.0.run",
                           "/updates/panel-0.9.0.run.sig"}
            << "nothing";
        QTest::newRow("signed installer served under the database's name")
            << "dbname" << QStringList{"O"} << QStringList{badRev}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        QTest::newRow("installer named like a revision file")
            << "revname" << QStringList{"O"} << QStringList{badRev}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        QTest::newRow("installer changed on disk before it starts")
            << "swapped" << QStringList{"Y", "O", "O", "N"}
            << QStringList{newerPanel, exiting, notStarted, newerFw}
            << inst + QStringList{"/updates/q5sc.rev"} << "nothing";
        QTest::newRow("newer program, verified installer started")
            << "newerpanel" << QStringList{"Y", "O"} << QStringList{newerPanel, exiting} << inst
            << "started";
        QTest::newRow("installer that will not start: the check goes on")
            << "nostart" << QStringList{"Y", "O", "O", "N"}
            << QStringList{newerPanel, exiting, notStarted, latestFw}
            << inst + QStringList{"/updates/q5sc.rev"} << "nothing";
        QTest::newRow("installer unsigned")
            << "instunsigned" << QStringList{"Y", "O"} << QStringList{newerPanel, notVerified}
            << inst << "nothing";
        QTest::newRow("installer download fails with its message")
            << "instmissing" << QStringList{"Y", "O"}
            << QStringList{newerPanel, "Web Page not found"}
            << QStringList{"/updates/ctlpanel.rev", "/updates/panel-2.0.0.run"} << "nothing";
        QTest::newRow("program revision missing")
            << "norev" << QStringList{"O"} << QStringList{"Web Page not found"}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        QTest::newRow("program revision garbage")
            << "garbage" << QStringList{"O"} << QStringList{badRev}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        QTest::newRow("installer name with a path")
            << "pathname" << QStringList{"O"} << QStringList{badRev}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        QTest::newRow("redirect to another server")
            << "redirect" << QStringList{"O"} << QStringList{unknown}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        QTest::newRow("slow download aborted")
            << "slow" << QStringList{"O"} << QStringList{"Update aborted at user request"}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        QTest::newRow("old firmware, restart declined")
            << "oldno" << QStringList{"N"} << QStringList{restartQ} << QStringList{} << "nothing";
        QTest::newRow("old firmware, restart, identified")
            << "oldyes" << QStringList{"Y", "Y", "N", "O"}
            << QStringList{restartQ, newerFw, "Program scaler ?", finished} << fw << "firmware";
        QTest::newRow("old firmware, no identification")
            << "oldnoid" << QStringList{"Y", "O"}
            << QStringList{restartQ, "Failed to read scaler type"} << QStringList{} << "nothing";
        QTest::newRow("scaler name not a plain name")
            << "badname" << QStringList{"O", "O"}
            << QStringList{"Failed to read scaler type", finished}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
    }
    void check() {
        QFETCH(QString, scenario);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, requests);
        QFETCH(QString, outcome);

        ScriptedPrompter prompter;
        RecordingTerminator terminator;
        AppContext ctx(prompter, terminator);
        QTemporaryDir folder;
        ctx.state.ProgramFolder = folder.path() + QLatin1Char('/');
        // The program's own files beside the downloads' folder.
        const QByteArray database("the parameter database");
        writeFile(folder.filePath(QStringLiteral("scaler2004.db")), database);
        const QString downloads = folder.filePath(QStringLiteral("updates"));
        q5sim::ScalerSim sim;
        q5sim::BlockFrames frames(sim);
        q5sim::BootLoader boot(sim, &frames);
        QVERIFY(sim.listenTcp(0));
        ctx.state.CurrentLink.CommsType = 0;
        ctx.state.CurrentLink.CommsEthAddress = QStringLiteral("127.0.0.1");
        ctx.state.CurrentLink.CommsEthPort = QString::number(sim.tcpPort());
        QVERIFY(ctx.link.OpenLink(0));
        FirmwareModule firmware(ctx);
        ctx.link.timings() = LinkTimings::patient();
        ctx.link.timings().firmware.identListenMs = 150;
        boot.setIdentificationDelayMs(0);

        TestServer server;
        QVERIFY(server.start(m_cert, m_key));
        const QByteArray image("\x01\x02\x03 firmware image", 19);
        const QByteArray installer("#!/bin/sh\necho new panel\n");
        server.routes["/updates/ctlpanel.rev"] = {200, "Q5 revision 1\nversion=1.0.0\n"};
        server.routes["/updates/q5sc.rev"] = {200, "Q5 revision 1\nversion=200\n"};
        server.routes["/updates/q5sc.q5"] = {200, image};
        server.routes["/updates/q5sc.q5.sig"] = {200, signFile("q5sc.q5", "200", image)};
        server.routes["/updates/panel-2.0.0.run"] = {200, installer};
        server.routes["/updates/panel-2.0.0.run.sig"] = {
            200, signFile("panel-2.0.0.run", "2.0.0", installer)};
        const Route newerPanel{200, "Q5 revision 1\nversion=2.0.0\nfile=panel-2.0.0.run\n"};

        QString address = server.base();
        QString key = m_publicKey;
        bool starts = true;
        if (scenario == "noserver")
            address.clear();
        else if (scenario == "httpremote")
            address = QStringLiteral("http://192.0.2.10");
        else if (scenario == "samefw" || scenario == "nostart")
            server.routes["/updates/q5sc.rev"] = {200, "Q5 revision 1\nversion=162\n"};
        else if (scenario == "fwunsigned")
            server.routes.erase("/updates/q5sc.q5.sig");
        else if (scenario == "fwbadsig")
            server.routes["/updates/q5sc.q5.sig"] = {
                200, signFile("q5sc.q5", "200", image, "other.key")};
        else if (scenario == "nokey")
            key.clear();
        else if (scenario == "fwtruncated")
            server.routes["/updates/q5sc.q5"] = {200, image, {}, 4000};
        else if (scenario == "fwhuge")
            server.routes["/updates/q5sc.q5"] = {200, image, {}, 400'000'000};
        else if (scenario == "revhuge")
            server.routes["/updates/ctlpanel.rev"] = {
                200, "Q5 revision 1\n" + QByteArray(20000, '#'), {}, -2};
        else if (scenario == "othermodel") {
            // Another model's genuine firmware with its genuine signature.
            const QByteArray hd("\x09 q5hd firmware image");
            server.routes["/updates/q5sc.q5"] = {200, hd};
            server.routes["/updates/q5sc.q5.sig"] = {200, signFile("q5hd.q5", "200", hd)};
        } else if (scenario == "downgrade") {
            // An old genuine installer, announced as newer than the running program.
            const QByteArray old("#!/bin/sh\necho old panel\n");
            server.routes["/updates/ctlpanel.rev"] = {
                200, "Q5 revision 1\nversion=2.0.0\nfile=panel-0.9.0.run\n"};
            server.routes["/updates/panel-0.9.0.run"] = {200, old};
            server.routes["/updates/panel-0.9.0.run.sig"] = {
                200, signFile("panel-0.9.0.run", "0.9.0", old)};
        } else if (scenario == "dbname") {
            // The genuine installer and its signature, served under the database's name.
            server.routes["/updates/ctlpanel.rev"] = {
                200, "Q5 revision 1\nversion=2.0.0\nfile=scaler2004.db\n"};
            server.routes["/updates/scaler2004.db"] = {200, installer};
            server.routes["/updates/scaler2004.db.sig"] =
                server.routes["/updates/panel-2.0.0.run.sig"];
        } else if (scenario == "revname") {
            // A revision file as the "installer", and a local file of that name waiting.
            const QByteArray rev("Q5 revision 1\nversion=2.0.0\nfile=evil.rev\n");
            server.routes["/updates/ctlpanel.rev"] = {200, rev};
            server.routes["/updates/evil.rev"] = {200, rev};
            writeFile(folder.filePath(QStringLiteral("evil.rev")), "#!/bin/sh\necho unchecked\n");
        } else if (scenario == "norev")
            server.routes.erase("/updates/ctlpanel.rev");
        else if (scenario == "garbage")
            server.routes["/updates/ctlpanel.rev"] = {200, "<html>moved</html>"};
        else if (scenario == "pathname")
            server.routes["/updates/ctlpanel.rev"] = {
                200, "Q5 revision 1\nversion=9.0.0\nfile=../../bin/evil\n"};
        else if (scenario == "redirect")
            server.routes["/updates/ctlpanel.rev"] = {
                302, "", "Location: https://localhost:1/updates/ctlpanel.rev\r\n"};
        else if (scenario == "slow")
            server.routes["/updates/ctlpanel.rev"] = {200, "", {}, 5000, true};
        else if (scenario.startsWith("old"))
            boot.setVersion(100);
        else if (scenario == "badname")
            boot.setFirmwareName("../../x");
        if (scenario == "oldnoid")
            boot.setIdentification(QByteArray());
        if (scenario == "newerpanel" || scenario == "nostart" || scenario == "swapped")
            server.routes["/updates/ctlpanel.rev"] = newerPanel;
        if (scenario == "swapped")
            prompter.setWhileShown([&](const PromptRequest& r) {
                if (r.text.startsWith(QLatin1String("The application will now exit")))
                    writeFile(downloads + QStringLiteral("/panel-2.0.0.run"),
                              "#!/bin/sh\necho swapped\n");
            });
        if (scenario == "nostart")
            starts = false;
        if (scenario == "instunsigned") {
            server.routes["/updates/ctlpanel.rev"] = newerPanel;
            server.routes.erase("/updates/panel-2.0.0.run.sig");
        }
        if (scenario == "instmissing") {
            server.routes["/updates/ctlpanel.rev"] = newerPanel;
            server.routes.erase("/updates/panel-2.0.0.run");
        }
        {
            QSettings s(QStringLiteral("OMBRA2"), QStringLiteral("OMBRA2"));
            s.setValue(QStringLiteral("SCALERControl/UpdateServer"), address);
            s.setValue(QStringLiteral("SCALERControl/UpdatePublicKey"), key);
        }

        UpdateClient client;
        client.setExtraCaCertificates({m_cert.toPem()});
        client.setTransferTimeoutMs(5000);
        QStringList started;
        int programmed = 0;
        UpdateCheck::Hooks hooks;
        hooks.startInstaller = [&](const QString& path) {
            started << path;
            return starts;
        };
        hooks.programme = [&] { ++programmed; };
        UpdateCheck check(ctx, firmware, client, hooks);
        check.programVersion = QStringLiteral("1.0.0");
        for (const QString& a : answers)
            prompter.answer(a == "Y"   ? PromptAnswer::Yes
                            : a == "N" ? PromptAnswer::No
                                       : PromptAnswer::Ok);
        if (scenario == "slow")
            QTimer::singleShot(300, &client, [&client] { client.abort(); });
        RecordingView view;
        check.run(&view);

        QStringList texts;
        for (const PromptRequest& r : prompter.asked())
            texts << r.text;
        QCOMPARE(texts, boxes);
        QVERIFY(prompter.unexpected().isEmpty());
        QCOMPARE(server.requested, requests);

        const QString fwFile = downloads + QStringLiteral("/q5sc.q5");
        const QString instFile = downloads + QStringLiteral("/panel-2.0.0.run");
        // Nothing unverified is left in the downloads' folder, under any name, and the program's
        // own files are as they were.
        const QStringList kept =
            QDir(downloads).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(readFile(folder.filePath(QStringLiteral("scaler2004.db"))), database);
        if (outcome == "started") {
            QCOMPARE(started, QStringList{instFile});
            QVERIFY(terminator.requested());
            QVERIFY(!ctx.link.IsOpen());
            QCOMPARE(kept, QStringList{"panel-2.0.0.run"});
        } else {
            QVERIFY(!terminator.requested());
            if (scenario != "nostart")
                QVERIFY(started.isEmpty());
        }
        if (outcome == "firmware" || outcome == "programmed") {
            QFile f(fwFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), image);
            QCOMPARE(ctx.state.Settings.FirmwarePath, downloads);
            QVERIFY(view.programme);
            QCOMPARE(programmed, outcome == "programmed" ? 1 : 0);
            QCOMPARE(kept, QStringList{"q5sc.q5"});
        } else if (outcome == "nothing") {
            QVERIFY(!QFile::exists(fwFile));
            QCOMPARE(ctx.state.Settings.FirmwarePath, QString());
            QCOMPARE(programmed, 0);
            if (scenario != "nostart")
                QCOMPARE(kept, QStringList{});
        }
    }

    // A link standing at the download's final name is replaced itself; what it points at is
    // never written, whether it exists or not.
    void linkAtDownloadName_data() {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("link to a file outside") << true;
        QTest::newRow("link to a missing file") << false;
    }
    void linkAtDownloadName() {
        QFETCH(bool, targetExists);
        {
            QSettings st(QStringLiteral("OMBRA2"), QStringLiteral("OMBRA2"));
            st.setValue(QStringLiteral("SCALERControl/UpdatePublicKey"), m_publicKey);
        }
        QTemporaryDir dir;
        const QString downloads = dir.filePath(QStringLiteral("updates"));
        QVERIFY(QDir().mkpath(downloads));
        const QString outside = dir.filePath(QStringLiteral("outside.txt"));
        if (targetExists)
            writeFile(outside, "precious");
        const QString final = downloads + QStringLiteral("/q5sc.q5");
        QVERIFY(QFile::link(outside, final));

        TestServer server;
        QVERIFY(server.start(m_cert, m_key));
        const QByteArray image("\x01\x02 firmware image");
        server.routes["/updates/q5sc.rev"] = {200, "Q5 revision 1\nversion=200\n"};
        server.routes["/updates/q5sc.q5"] = {200, image};
        server.routes["/updates/q5sc.q5.sig"] = {200, signFile("q5sc.q5", "200", image)};
        UpdateClient client;
        client.setSettings(UpdateSettings::load());
        client.setExtraCaCertificates({m_cert.toPem()});
        client.SetLocalFolder(downloads);
        const QString base = server.base() + QStringLiteral("/updates/");
        QVERIFY(client.DownloadFile(base, QStringLiteral("q5sc.rev"),
                                    UpdateClient::ModeFirmwareRevision, nullptr));
        QVERIFY(client.DownloadFile(base, QStringLiteral("q5sc.q5"), UpdateClient::ModeFirmware,
                                    nullptr));

        QCOMPARE(QFileInfo::exists(outside), targetExists);
        if (targetExists)
            QCOMPARE(readFile(outside), QByteArray("precious"));
        QVERIFY(!QFileInfo(final).isSymLink());
        QCOMPARE(readFile(final), image);
        QCOMPARE(client.verifiedFile(QStringLiteral("q5sc.q5")), final);
        QCOMPARE(QDir(downloads).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"q5sc.q5"});
    }

    // A firmware file is fetched only against the version its latest revision file announced:
    // when that read fails, an earlier one's version is not signed against.
    void fileNeedsItsRevisionRead() {
        {
            QSettings st(QStringLiteral("OMBRA2"), QStringLiteral("OMBRA2"));
            st.setValue(QStringLiteral("SCALERControl/UpdatePublicKey"), m_publicKey);
        }
        QTemporaryDir dir;
        TestServer server;
        QVERIFY(server.start(m_cert, m_key));
        const QByteArray image("\x01\x02 firmware image");
        server.routes["/updates/q5sc.rev"] = {200, "Q5 revision 1\nversion=200\n"};
        server.routes["/updates/q5sc.q5"] = {200, image};
        server.routes["/updates/q5sc.q5.sig"] = {200, signFile("q5sc.q5", "200", image)};
        UpdateClient client;
        client.setSettings(UpdateSettings::load());
        client.setExtraCaCertificates({m_cert.toPem()});
        client.SetLocalFolder(dir.path());
        const QString base = server.base() + QStringLiteral("/updates/");
        QVERIFY(client.DownloadFile(base, QStringLiteral("q5sc.rev"),
                                    UpdateClient::ModeFirmwareRevision, nullptr));
        server.routes.erase("/updates/q5sc.rev");
        QVERIFY(!client.DownloadFile(base, QStringLiteral("q5sc.rev"),
                                     UpdateClient::ModeFirmwareRevision, nullptr));
        QCOMPARE(client.LastError(), 1);
        QVERIFY(!client.DownloadFile(base, QStringLiteral("q5sc.q5"), UpdateClient::ModeFirmware,
                                     nullptr));
        QCOMPARE(client.LastError(), 6);
        QCOMPARE(server.requested, QStringList({"/updates/q5sc.rev", "/updates/q5sc.rev"}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{});
    }

    // A file that goes on past its cap with no length announced, from a server that never
    // closes, is refused as soon as it passes the cap, with the program's message; the good file
    // of that name stays as it was, and the process holds no more than the cap and a read buffer
    // (32 MiB and 8 MiB of room). The idle time-out is an hour: a download that waited for it
    // would hang the test.
    void fileStreamedPastItsCap() {
        {
            QSettings st(QStringLiteral("OMBRA2"), QStringLiteral("OMBRA2"));
            st.setValue(QStringLiteral("SCALERControl/UpdatePublicKey"), m_publicKey);
        }
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("q5sc.q5"));
        writeFile(good, "good firmware");
        Route endless{200, {}, {}, -2};
        endless.stream = 64 * 1024 * 1024;
        // The server's own thread sends whatever the client's network side takes, while this
        // thread is busy keeping the bytes.
        ServerThread server({{"/updates/q5sc.rev", Route{200, "Q5 revision 1\nversion=200\n"}},
                             {"/updates/q5sc.q5", endless}},
                            m_cert, m_key);
        const QString address = server.begin();
        QVERIFY(!address.isEmpty());
        const QString base = address + QStringLiteral("/updates/");
        UpdateClient client;
        client.setSettings(UpdateSettings::load());
        client.setExtraCaCertificates({m_cert.toPem()});
        client.setTransferTimeoutMs(3'600'000);
        client.SetLocalFolder(dir.path());
        QVERIFY(client.DownloadFile(base, QStringLiteral("q5sc.rev"),
                                    UpdateClient::ModeFirmwareRevision, nullptr));

        const qint64 before = peakKb();
        QVERIFY(!client.DownloadFile(base, QStringLiteral("q5sc.q5"), UpdateClient::ModeFirmware,
                                     nullptr));
        const qint64 growth = peakKb() - before;
        QCOMPARE(client.LastError(), 8);
        QCOMPARE(client.lastErrorMessage(),
                 QStringLiteral("The file q5sc.q5 is larger than the limit of 32 MiB.\r\nNothing "
                                "was kept."));
        QCOMPARE(readFile(good), QByteArray("good firmware"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"q5sc.q5"});
#if !Q5_ADDRESS_SANITIZER
        // (The address sanitizer holds freed memory back on purpose, so the figure means nothing
        // there.)
        QVERIFY2(growth < (32 + 8) * 1024, qPrintable(QStringLiteral("%1 KiB").arg(growth)));
#else
        Q_UNUSED(growth);
#endif
    }

    // The mode decides the form a download's name must have, whatever let the name through: an
    // installer's download refuses a name not of the installer's form, a firmware download one
    // not of the firmware's, before the server is asked for it, although the file and its
    // signature there are genuine.
    void nameOfAnotherFormRefused_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("installer under the database's name") << 3 << "scaler2004.db";
        QTest::newRow("installer under a firmware file's name") << 3 << "q5sc.q5";
        QTest::newRow("installer without an ending") << 3 << "panel";
        QTest::newRow("firmware under an installer's name") << 1 << "panel-2.0.0.run";
    }
    void nameOfAnotherFormRefused() {
        QFETCH(int, mode);
        QFETCH(QString, name);
        {
            QSettings st(QStringLiteral("OMBRA2"), QStringLiteral("OMBRA2"));
            st.setValue(QStringLiteral("SCALERControl/UpdatePublicKey"), m_publicKey);
        }
        const bool installer = mode == UpdateClient::ModeProgram;
        const QString revision =
            installer ? QStringLiteral("ctlpanel.rev") : QStringLiteral("q5sc.rev");
        const char* version = installer ? "2.0.0" : "200";
        const QByteArray file("#!/bin/sh\necho genuine\n");
        QTemporaryDir dir;
        TestServer server;
        QVERIFY(server.start(m_cert, m_key));
        server.routes["/updates/" + revision] = {200, QByteArray("Q5 revision 1\nversion=") +
                                                          version + '\n'};
        server.routes["/updates/" + name] = {200, file};
        server.routes["/updates/" + name + ".sig"] = {200,
                                                      signFile(qPrintable(name), version, file)};
        UpdateClient client;
        client.setSettings(UpdateSettings::load());
        client.setExtraCaCertificates({m_cert.toPem()});
        client.SetLocalFolder(dir.path());
        const QString base = server.base() + QStringLiteral("/updates/");
        QVERIFY(client.DownloadFile(
            base, revision,
            installer ? UpdateClient::ModeProgram : UpdateClient::ModeFirmwareRevision, nullptr));
        QVERIFY(!client.DownloadFile(base, name, mode, nullptr));
        QCOMPARE(client.LastError(), 6);
        QCOMPARE(server.requested, QStringList{"/updates/" + revision});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{});
    }

    // Tools > "&Firmware Update" shows the window with the menus and the status poll off until it
    // closes; Check Update there and Help > "Check for &updates" run the check (no server set
    // here: the check says it could not reach one).
    void menus() {
        {
            QSettings st(QStringLiteral("OMBRA2"), QStringLiteral("OMBRA2"));
            st.setValue(QStringLiteral("SCALERControl/UpdateServer"), QString());
        }
        MainWindowRig f;
        QVERIFY(f.connectSim());
        q5sim::BlockFrames frames(f.sim);
        q5sim::BootLoader boot(f.sim, &frames);
        TransfersInstall* install = installTransfers(*f.win, f.ctx);
        f.win->tmr_readvariablesettings()->start();
        bool menusOff = false, timerOff = false, shown = false;
        f.prompter.answer(PromptAnswer::Ok);
        QTimer::singleShot(0, [&] {
            frm_programme* w = install->loadedProgrammeWindow();
            shown = w && w->isVisible();
            menusOff = !f.win->menuItem(QStringLiteral("mnu_tools"))->isEnabled();
            timerOff = !f.win->tmr_readvariablesettings()->isActive();
            if (!w)
                return;
            QTest::mouseClick(w->cmd_checkupdate, Qt::LeftButton);
            w->mnu_programme_exit->trigger();
        });
        f.win->menuItem(QStringLiteral("mnu_tools_program"))->trigger();
        QVERIFY(shown);
        QVERIFY(menusOff);
        QVERIFY(timerOff);
        QVERIFY(f.win->menuItem(QStringLiteral("mnu_tools"))->isEnabled());
        QVERIFY(f.win->tmr_readvariablesettings()->isActive());
        QTRY_VERIFY(!f.ctx.forms.IsFormLoaded(QStringLiteral("frm_programme")));

        f.prompter.answer(PromptAnswer::Ok);
        f.win->menuItem(QStringLiteral("mnu_help_updates"))->trigger();
        QStringList texts;
        for (const PromptRequest& r : f.prompter.asked())
            texts << r.text;
        QCOMPARE(texts,
                 QStringList({"Could not access the internet", "Could not access the internet"}));
        QCOMPARE(f.prompter.asked().at(1).title, QStringLiteral("Update"));
        QVERIFY(f.prompter.unexpected().isEmpty());

        // The main window's close box during an upload asks about the upload and closes nothing.
        // (The check above loaded the firmware window hidden; it is unloaded first.)
        install->loadedProgrammeWindow()->close();
        QTRY_VERIFY(!f.ctx.forms.IsFormLoaded(QStringLiteral("frm_programme")));
        f.prompter.clear();
        QTemporaryDir fwDir;
        QFile image(fwDir.filePath(QStringLiteral("Q5SC.q5")));
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write(QByteArray(32 * 40, '\x5A'));
        image.close();
        boot.setImageLength(32 * 40);
        f.ctx.state.Settings.FirmwarePath = fwDir.path();
        f.ctx.link.timings().firmware.idListenMs = 150;
        boot.setIdentificationDelayMs(0);
        f.prompter.answer(PromptAnswer::No); // "Are you Sure ?" after the main close box
        bool mainStayed = false;
        QObject::connect(&f.sim, &q5sim::ScalerSim::commandReceived, f.win.get(), [&] {
            if (boot.blocksReceived() != 5)
                return;
            QTimer::singleShot(0, f.win.get(), [&] {
                f.win->close();
                mainStayed =
                    f.win->isVisible() && f.ctx.forms.IsFormLoaded(QStringLiteral("frm_programme"));
            });
        });
        f.win->show();
        const auto programAndExit = failsFast([&] {
            frm_programme* w = install->loadedProgrammeWindow();
            QVERIFY(w);
            QTest::mouseClick(w->cmd_programme_prog, Qt::LeftButton);
            w->mnu_programme_exit->trigger();
        });
        QTimer::singleShot(0, programAndExit);
        f.win->menuItem(QStringLiteral("mnu_tools_program"))->trigger();
        QVERIFY(mainStayed);
        QVERIFY(boot.completed());
        QCOMPARE(f.prompter.asked().size(), size_t(1));
        QCOMPARE(f.prompter.asked().front().title, QStringLiteral("Warning"));
    }

private:
    // The maker's signature of a published file: its name, its version and its bytes.
    QByteArray signFile(const char* name, const char* version, const QByteArray& data,
                        const char* keyFile = "sign.key") {
        return sign(QByteArray(name) + '\n' + version + '\n' + data, keyFile);
    }
    static void writeFile(const QString& path, const QByteArray& data) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(data), data.size());
    }
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    QByteArray sign(const QByteArray& data, const char* keyFile) {
        const QString in = m_keys.filePath(QStringLiteral("data.bin"));
        const QString out = m_keys.filePath(QStringLiteral("data.sig"));
        QFile f(in);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(data);
        f.close();
        if (!openssl({"pkeyutl", "-sign", "-rawin", "-inkey", QString::fromLatin1(keyFile), "-in",
                      in, "-out", out},
                     m_keys.path()))
            return {};
        QFile s(out);
        s.open(QIODevice::ReadOnly);
        return s.readAll();
    }

    QTemporaryDir m_config;
    QTemporaryDir m_keys;
    QSslCertificate m_cert;
    QSslKey m_key;
    QString m_publicKey;
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
