// Revision files, versions and signatures on their own, and single downloads against a local TLS
// server on 127.0.0.1 (update_rig.h): where a download is written, what it needs before it is
// fetched, the caps on its size and the memory it takes, and the form of its name.
#include "peak_memory.h"
#include "update_client.h"
#include "update_rig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestUpdateDownloads : public QObject, private UpdateKeys {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { makeKeys(); }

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
            QVERIFY(writeFile(outside, "precious"));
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

    // A file is taken up to its cap and no further, whether its length is announced or not: a
    // revision file of exactly 16 KiB is read, one of a byte more is refused with the program's
    // message and leaves no version behind.
    void revisionFileAtItsCap_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("announced"); // Content-Length sent
        QTest::addColumn<bool>("taken");
        QTest::newRow("16384 bytes, length announced") << 16384 << true << true;
        QTest::newRow("16384 bytes, no length") << 16384 << false << true;
        QTest::newRow("16385 bytes, length announced") << 16385 << true << false;
        QTest::newRow("16385 bytes, no length") << 16385 << false << false;
    }
    void revisionFileAtItsCap() {
        QFETCH(int, size);
        QFETCH(bool, announced);
        QFETCH(bool, taken);
        // The version line, then a comment line that fills the file to its size.
        QByteArray text("Q5 revision 1\nversion=200\n#");
        text += QByteArray(size - text.size() - 1, 'x') + '\n';
        QCOMPARE(text.size(), size);
        QTemporaryDir dir;
        TestServer server;
        QVERIFY(server.start(m_cert, m_key));
        server.routes["/updates/q5sc.rev"] = {200, text, {}, announced ? -1 : -2};
        UpdateClient client;
        client.setExtraCaCertificates({m_cert.toPem()});
        client.SetLocalFolder(dir.path());
        const QString base = server.base() + QStringLiteral("/updates/");
        QCOMPARE(client.DownloadFile(base, QStringLiteral("q5sc.rev"),
                                     UpdateClient::ModeFirmwareRevision, nullptr),
                 taken);
        if (taken) {
            QCOMPARE(client.LastError(), 0);
            QCOMPARE(client.CompareVersion(QStringLiteral("162"), UpdateClient::KindFirmware), 1);
        } else {
            QCOMPARE(client.LastError(), 8);
            QCOMPARE(client.lastErrorMessage(),
                     QStringLiteral("The file q5sc.rev is larger than the limit of 16 KiB.\r\n"
                                    "Nothing was kept."));
            QCOMPARE(client.CompareVersion(QStringLiteral("162"), UpdateClient::KindFirmware), 0);
        }
        QCOMPARE(server.requested, QStringList{"/updates/q5sc.rev"});
    }

    // A file that goes on past its cap with no length announced, from a server that never
    // closes, is refused as soon as it passes the cap, with the program's message; the good file
    // of that name stays as it was, and the process's peak memory, set back before the download
    // (peak_memory.h), rises by no more than the cap and a read buffer (32 MiB and 8 MiB of
    // room). The idle time-out is an hour: a download that waited for it would hang the test.
    void fileStreamedPastItsCap() {
        {
            QSettings st(QStringLiteral("OMBRA2"), QStringLiteral("OMBRA2"));
            st.setValue(QStringLiteral("SCALERControl/UpdatePublicKey"), m_publicKey);
        }
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("q5sc.q5"));
        QVERIFY(writeFile(good, "good firmware"));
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

        const PeakGrowth growth;
        QVERIFY(!client.DownloadFile(base, QStringLiteral("q5sc.q5"), UpdateClient::ModeFirmware,
                                     nullptr));
        // (The address sanitizer holds freed memory back on purpose: the figure means nothing
        // there.)
        QVERIFY(kSanitized || peakWithin(growth, (32 + 8) * 1024));
        QCOMPARE(client.LastError(), 8);
        QCOMPARE(client.lastErrorMessage(),
                 QStringLiteral("The file q5sc.q5 is larger than the limit of 32 MiB.\r\nNothing "
                                "was kept."));
        QCOMPARE(readFile(good), QByteArray("good firmware"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"q5sc.q5"});
    }

    // The mode decides the form a download's name must have, whatever let the name through: an
    // installer's download refuses a name not of the installer's form, a firmware download one
    // not of the firmware's, a firmware revision file's download any name not ending in ".rev",
    // before the server is asked for it, although the file and its signature there are genuine.
    void nameOfAnotherFormRefused_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("installer under the database's name") << 3 << "scaler2004.db";
        QTest::newRow("installer under a firmware file's name") << 3 << "q5sc.q5";
        QTest::newRow("installer without an ending") << 3 << "panel";
        QTest::newRow("firmware under an installer's name") << 1 << "panel-2.0.0.run";
        QTest::newRow("revision file under a firmware file's name") << 0 << "q5sc.q5";
        QTest::newRow("revision file under an installer's name") << 0 << "panel-2.0.0.run";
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
};

QTEST_MAIN(TestUpdateDownloads)
#include "tst_update_downloads.moc"
