#pragma once
// The update check's test rig: a tiny HTTPS server on 127.0.0.1 (on the test's thread, or on a
// thread of its own that sends as fast as the client takes the bytes), and the keys of the run,
// made at test time with the openssl command: the server's certificate for 127.0.0.1, the maker's
// signing key and another key. A test class takes UpdateKeys as a base and calls makeKeys() in its
// initTestCase.

#include "file_bytes.h"
#include "outside_tool.h"

#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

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
    // Called with each request's path as it arrives, before it is answered.
    std::function<void(const QString&)> onRequest;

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
            if (onRequest)
                onRequest(path);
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

inline bool openssl(const QStringList& args, const QString& dir) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(20000) && p.exitCode() == 0;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

class UpdateKeys {
protected:
    void makeKeys() {
        Q5_REQUIRE_OUTSIDE_TOOL("openssl", "openssl");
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

    // The maker's signature of a published file: its name, its version and its bytes.
    QByteArray signFile(const char* name, const char* version, const QByteArray& data,
                        const char* keyFile = "sign.key") {
        return sign(QByteArray(name) + '\n' + version + '\n' + data, keyFile);
    }
    // The signature of `data` with the key in `keyFile` (sign.key, other.key).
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

    QTemporaryDir m_keys;
    QSslCertificate m_cert;
    QSslKey m_key;
    QString m_publicKey;
};
