#pragma once
// The update component: fetches revision files, installers and firmware files from the update
// server, and keeps what the update check asks of them.
//
// Rules a caller can rely on:
// - The server is reached over HTTPS with certificate checks; a plain http address is refused
//   unless it names this machine (loopback), and no address at all reaches nothing (error 3).
// - A file name from the scaler or from a revision file is used only when it is a plain name; it
//   is percent-encoded into the address. An installer's name ends in ".run", a firmware file's in
//   ".q5", a revision file's in ".rev"; a name of the wrong form for its mode is refused (error 6).
// - Installers and firmware files are kept only when their detached Ed25519 signature
//   ("<name>.sig" beside them on the server, 64 raw bytes) verifies against the public key
//   setting. The signature covers "<name>\n<version>\n" followed by the file's bytes, the version
//   being the one the last revision file of that kind announced: a signed file served under
//   another name or as another version fails. DownloadFile returns true for such a file only
//   after that check, and a file that fails is never written.
// - Files are written into the local folder (created when missing) under a temporary name and
//   renamed into place: whatever sits at the final name, a symbolic link included, is replaced
//   itself and never written through.
// - Every download has a size cap (a revision file a few kilobytes); a larger file is refused
//   with TooLarge and nothing is kept.
// - The transfers themselves run in the download module (download/), loaded with the first
//   download together with Qt Network; without the module nothing is reached (error 3).
//
// Revision files are text, one "key=value" a line, after the first line "Q5 revision 1":
//   version=<dotted numbers>   the newest version on the server (firmware: its version code)
//   file=<name>.run            the installer to fetch (the program's revision file)
// Blank lines and lines starting with "#" are ignored; unknown keys are ignored.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <map>
#include <memory>

class Downloader;
class FirmwareView;

struct UpdateSettings {
    QString server;    // e.g. "https://updates.example.net"; empty = none set
    QString publicKey; // PEM public key (Ed25519) the downloads are checked against
    // Reads the two settings ("UpdateServer", "UpdatePublicKey" of the program's section).
    static UpdateSettings load();
};

class UpdateClient : public QObject {
    Q_OBJECT
public:
    // Download modes.
    static constexpr int ModeFirmwareRevision = 0;
    static constexpr int ModeFirmware = 1;
    static constexpr int ModeProgram = 3; // the program's revision file and its installer
    // Kinds of CompareVersion.
    static constexpr int KindFirmware = 1;
    static constexpr int KindProgram = 3;
    // LastError beyond the six of the update check's table: the file failed its authenticity
    // check; the file is larger than its cap.
    static constexpr int NotAuthentic = 7;
    static constexpr int TooLarge = 8;

    static constexpr qint64 RevisionCap = 16 * 1024;
    static constexpr qint64 FileCap = 32 * 1024 * 1024;
    static constexpr qint64 SignatureCap = 1024;

    explicit UpdateClient(QObject* parent = nullptr);
    ~UpdateClient() override;

    void setSettings(const UpdateSettings& s) { m_settings = s; }
    // Certificates trusted besides the system's (a test server's own), in PEM.
    void setExtraCaCertificates(const QList<QByteArray>& pem) { m_extraCa = pem; }
    // Idle time after which a transfer counts as failed (error 3).
    void setTransferTimeoutMs(int ms) { m_timeoutMs = ms; }

    void SetLocalFolder(const QString& folder) { m_folder = folder; }
    // Fetches base + name into the local folder (a revision file is read, not kept). True when it
    // is there (and, for installers and firmware, verified); false with LastError otherwise.
    // `progress` shows the percentage received.
    bool DownloadFile(const QString& base, const QString& name, int mode, FirmwareView* progress);
    // 1 = the last revision file of that kind names a newer version, 2 = the same, 0 otherwise.
    int CompareVersion(const QString& version, int kind) const;
    QString UpdateFileName() const;
    int LastError() const { return m_lastError; }
    void ResetSession();
    void EndSession();
    // Stops the transfer that runs (LastError 5).
    void abort();
    bool busy() const { return m_fetching; }

    // The message box lines for a LastError (empty for codes without one).
    static QString errorMessage(int code);
    // The message box lines for the last error, naming the file and the limit where they matter.
    QString lastErrorMessage() const;
    // The path of `name` in the local folder when that file is a regular file whose bytes verify
    // against the signature this session fetched for it; empty otherwise.
    QString verifiedFile(const QString& name) const;
    // Dotted version comparison: 1 when `server` is newer than `ours`, 2 when equal, 0 otherwise.
    // Text that is not dotted numbers compares as neither.
    static int compareDotted(const QString& ours, const QString& server);
    // Reads a revision file; false when it does not parse or names no installer of the
    // installer's form.
    static bool parseRevision(const QByteArray& text, QString& version, QString& file);
    // The names the server may use: a plain name ending in ".run" (installer) or ".q5" (firmware).
    static bool isInstallerName(const QString& name);
    static bool isFirmwareName(const QString& name);
    // What the signature of a downloaded installer or firmware file covers.
    static QByteArray signedMessage(const QString& name, const QString& version,
                                    const QByteArray& data);
    // True when `signature` is a valid Ed25519 signature of `data` under the PEM public key.
    static bool verifySignature(const QByteArray& data, const QByteArray& signature,
                                const QString& publicKeyPem);
    // The address's scheme is usable: https, or http to this machine.
    static bool allowedAddress(const QUrl& url);

private:
    // Fetches one address into `data` (at most `cap` bytes); sets LastError on failure.
    bool fetch(const QUrl& url, qint64 cap, QByteArray& data, FirmwareView* progress, int capError);
    // Writes `data` as `name` in the local folder through a temporary file and a rename.
    bool store(const QString& name, const QByteArray& data);

    struct Verified {
        QString version;
        QByteArray signature;
    };

    UpdateSettings m_settings;
    QList<QByteArray> m_extraCa;
    int m_timeoutMs = 30000;
    QString m_folder;
    int m_lastError = 0;
    bool m_aborted = false;
    std::map<int, QString> m_versions; // kind -> version of its last revision file
    QString m_updateFile;
    QString m_errorFile;                      // the file the last error is about
    qint64 m_errorCap = 0;                    // its cap, for TooLarge
    std::map<QString, Verified> m_verified;   // files this session wrote after their check
    std::unique_ptr<Downloader> m_downloader; // made with the first download
    bool m_fetching = false;
};
