/*
 * Downloads update files and vouches for them. For a revision file, DownloadFile fetches and
 * parses it and records the announced version per kind, plus the installer name for the program.
 * For an installer or firmware file, it needs that recorded version; it fetches the file and its
 * ".sig", checks an Ed25519 signature over name, version and contents, stores the file and
 * remembers version and signature. verifiedFile later reads the stored file back and checks the
 * same signature again. Failures leave a numeric code in m_lastError, and abort works through the
 * m_fetching and m_aborted flags that fetch reads.
 */
#include "update_client.h"

#include "config_store.h"
#include "download_module.h"
#include "firmware_module.h"
#include "module_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/pem.h>
#include <type_traits>
#include <unistd.h>

UpdateSettings UpdateSettings::load() {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, ConfigStore::Organisation,
                ConfigStore::Application);
    s.beginGroup(ConfigStore::ProgramSection);
    UpdateSettings u;
    // The server is trimmed here, but the key is kept as read and trimmed only where it is tested
    // for emptiness.
    u.server = s.value(QStringLiteral("UpdateServer")).toString().trimmed();
    u.publicKey = s.value(QStringLiteral("UpdatePublicKey")).toString();
    return u;
}

UpdateClient::UpdateClient(QObject* parent) : QObject(parent) {}

UpdateClient::~UpdateClient() {
    abort();
}

QString UpdateClient::errorMessage(int code) {
    const QString crlf = QStringLiteral("\r\n");
    switch (code) {
    case 1:
        return QStringLiteral("Web Page not found");
    case 2:
        return QStringLiteral("Unknown error") + crlf +
               QStringLiteral("Please check internet connection settings");
    case 3:
        return QStringLiteral("Could not access the internet");
    case 4:
        return QStringLiteral("Proxy authentication failure.") + crlf +
               QStringLiteral("Please check internet connection settings");
    case 5:
        return QStringLiteral("Update aborted at user request");
    case 6:
        return QStringLiteral("Wrong version of revision file on web site") + crlf +
               QStringLiteral("Ensure that the programmer is the latest version");
    default:
        return {};
    }
}

QString UpdateClient::lastErrorMessage() const {
    const QString crlf = QStringLiteral("\r\n");
    switch (m_lastError) {
    case NotAuthentic:
        return QStringLiteral("The downloaded file could not be verified as coming from the "
                              "maker.") +
               crlf + QStringLiteral("It has been deleted.");
    case TooLarge: {
        // Only whole units are shown: a cap of 1.5 MiB reads as "1 MiB", and a cap of 64 * 1024
        // reads as "64 KiB".
        const QString limit = m_errorCap >= 1024 * 1024
                                  ? QStringLiteral("%1 MiB").arg(m_errorCap / (1024 * 1024))
                                  : QStringLiteral("%1 KiB").arg(m_errorCap / 1024);
        return QStringLiteral("The file %1 is larger than the limit of %2.")
                   .arg(m_errorFile, limit) +
               crlf + QStringLiteral("Nothing was kept.");
    }
    default:
        return errorMessage(m_lastError);
    }
}

// Returns 1 when the server's version is higher, 2 when both are equal, and 0 when ours is higher
// or either text is malformed. Missing parts count as 0, so "1.2" equals "1.2.0". Parts compare as
// numbers, so "1.10" beats "1.2".
int UpdateClient::compareDotted(const QString& ours, const QString& server) {
    auto parts = [](const QString& v, QList<qulonglong>& out) {
        const QStringList p = v.trimmed().split(QLatin1Char('.'));
        for (const QString& s : p) {
            bool ok = false;
            const qulonglong n = s.toULongLong(&ok);
            if (!ok || s.isEmpty() || s.startsWith(QLatin1Char('+')))
                return false;
            out << n;
        }
        return !out.isEmpty();
    };
    QList<qulonglong> a, b;
    if (!parts(ours, a) || !parts(server, b))
        return 0;
    const qsizetype n = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qulonglong x = i < a.size() ? a[i] : 0;
        const qulonglong y = i < b.size() ? b[i] : 0;
        if (y != x)
            return y > x ? 1 : 0;
    }
    return 2;
}

bool UpdateClient::parseRevision(const QByteArray& text, QString& version, QString& file) {
    version.clear();
    file.clear();
    const QList<QByteArray> lines = text.split('\n');
    // The first line, with blanks and any carriage return trimmed, must match the format line
    // exactly; otherwise nothing is read.
    if (lines.isEmpty() || lines.first().trimmed() != "Q5 revision 1")
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A non-blank, non-comment line with no '=' or with nothing before it rejects the whole
        // file. Unknown keys pass, and a repeated key keeps its last value.
        if (eq <= 0)
            return false;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("version"))
            version = value;
        else if (key == QLatin1String("file"))
            file = value;
    }
    // Comparing the version with itself gives 2 only when it parses, so this rejects a missing or
    // malformed version. The file line is optional, but when present it must be an installer name.
    if (compareDotted(version, version) != 2)
        return false;
    return file.isEmpty() || isInstallerName(file);
}

namespace {

bool hasForm(const QString& name, QLatin1String ending) {
    return Firmware::isPlainName(name) && name.size() > ending.size() &&
           name.endsWith(ending, Qt::CaseInsensitive);
}

} // namespace

bool UpdateClient::isInstallerName(const QString& name) {
    return hasForm(name, QLatin1String(".run"));
}

bool UpdateClient::isFirmwareName(const QString& name) {
    return hasForm(name, QLatin1String(".q5"));
}

QByteArray UpdateClient::signedMessage(const QString& name, const QString& version,
                                       const QByteArray& data) {
    // Line feeds separate the three parts, so the signature covers the file name and the announced
    // version as well as the bytes. A file renamed, or served under another version's revision
    // file, fails the check.
    return name.toUtf8() + '\n' + version.toUtf8() + '\n' + data;
}

namespace {
// The few OpenSSL functions of the signature check, taken from libcrypto when the first signature
// is checked: most runs never check one, and the library is large enough to slow every start
// when the program is linked with it. Without the library no signature counts as good.
struct Crypto {
    decltype(&BIO_new_mem_buf) newMemBuf = nullptr;
    decltype(&BIO_free) freeBio = nullptr;
    decltype(&PEM_read_bio_PUBKEY) readPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_PKEY_get_id) keyId = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;
    bool ready = false;
};

const Crypto& crypto() {
    // A function-local static is built once, on first use, even with concurrent callers. A failed
    // load is kept as well, so later checks do not retry it.
    static const Crypto loaded = [] {
        Crypto c;
        // The library of the major version the program was built against; never unloaded.
        QLibrary lib(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
        if (!lib.load())
            return c;
        const auto take = [&lib](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(lib.resolve(name));
            return f != nullptr;
        };
        // resolve returns an untyped address, and take casts it to the field's exact type. ready
        // is set only when every name resolves; the && chain stops at the first missing one.
        c.ready = take(c.newMemBuf, "BIO_new_mem_buf") && take(c.freeBio, "BIO_free") &&
                  take(c.readPublicKey, "PEM_read_bio_PUBKEY") &&
                  take(c.freeKey, "EVP_PKEY_free") && take(c.keyId, "EVP_PKEY_get_id") &&
                  take(c.newContext, "EVP_MD_CTX_new") && take(c.freeContext, "EVP_MD_CTX_free") &&
                  take(c.verifyInit, "EVP_DigestVerifyInit") && take(c.verify, "EVP_DigestVerify");
        return c;
    }();
    return loaded;
}
} // namespace

bool UpdateClient::verifySignature(const QByteArray& data, const QByteArray& signature,
                                   const QString& publicKeyPem) {
    // Ed25519 signatures are 64 bytes, so any other size is rejected before the library is
    // touched.
    if (signature.size() != 64 || publicKeyPem.trimmed().isEmpty())
        return false;
    const Crypto& c = crypto();
    if (!c.ready)
        return false;
    const QByteArray pem = publicKeyPem.toLatin1();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(c.newMemBuf(pem.constData(), int(pem.size())),
                                                  c.freeBio);
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        c.readPublicKey(bio.get(), nullptr, nullptr, nullptr), c.freeKey);
    if (!key || c.keyId(key.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(c.newContext(), c.freeContext);
    // Ed25519 signs the message itself, so no digest is given and the one-shot EVP_DigestVerify is
    // used.
    if (!ctx || c.verifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return c.verify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                    size_t(signature.size()),
                    reinterpret_cast<const unsigned char*>(data.constData()),
                    size_t(data.size())) == 1;
}

bool UpdateClient::allowedAddress(const QUrl& url) {
    // Invalid or hostless addresses are refused. "https" is accepted for any host, but plain
    // "http" only for loopback: localhost, ::1, or 127.x.x.x, including its IPv4-mapped form such
    // as ::ffff:127.0.0.1. Every other scheme is refused.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // QUrl holds an IP address host in its one written form: IPv4 in dotted decimal, IPv6 in
    // lower case with the longest zero run as "::" and a mapped IPv4 address as "::ffff:a.b.c.d".
    QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (host.contains(QLatin1Char(':'))) {
        host = host.section(QLatin1Char('%'), 0, 0); // an interface does not change the address
        if (host == QLatin1String("::1"))
            return true;
        if (!host.startsWith(QLatin1String("::ffff:")))
            return false;
        host = host.mid(7);
    }
    static const QRegularExpression loopback(
        QStringLiteral("^127(\\.(25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])){3}$"));
    return loopback.match(host).hasMatch();
}

int UpdateClient::CompareVersion(const QString& version, int kind) const {
    const auto it = m_versions.find(kind);
    // A kind with no recorded revision version compares as 0, the same as not newer.
    return it == m_versions.end() ? 0 : compareDotted(version, it->second);
}

QString UpdateClient::UpdateFileName() const {
    return m_updateFile;
}

void UpdateClient::ResetSession() {
    m_lastError = 0;
    m_aborted = false;
}

void UpdateClient::EndSession() {
    abort();
    m_aborted = false;
}

void UpdateClient::abort() {
    // Only a running fetch is stopped. The flag is set first so that fetch reports error 5 once
    // the downloader returns.
    if (m_fetching) {
        m_aborted = true;
        m_downloader->abort();
    }
}

namespace {
// The download module, loaded with the first download and kept; null when it cannot be loaded.
NewDownloaderEntry downloaderEntry() {
    // Resolved once per process. A failed load is cached as null, so later downloads fail with
    // error 3 without retrying.
    static const NewDownloaderEntry entry = [] {
        QString why;
        const auto f = reinterpret_cast<NewDownloaderEntry>(resolveModuleEntry(
            QStringLiteral(Q5_DOWNLOAD_MODULE_FROM_BINDIR), QStringLiteral(Q5_BUILD_DIR),
            QStringLiteral(Q5_DOWNLOAD_MODULE_BUILT), Q5_DOWNLOAD_ENTRY, why));
        if (!f)
            qWarning("The download module could not be loaded (%s)", qPrintable(why));
        return f;
    }();
    return entry;
}
} // namespace

bool UpdateClient::fetch(const QUrl& url, qint64 cap, QByteArray& data, FirmwareView* progress,
                         int capError) {
    data.clear();
    if (!m_downloader) {
        const NewDownloaderEntry make = downloaderEntry();
        if (!make) {
            m_lastError = 3;
            return false;
        }
        m_downloader.reset(make());
    }
    DownloadRequest request;
    request.url = url;
    request.cap = cap;
    request.idleMs = m_timeoutMs;
    request.extraCaPem = m_extraCa;
    if (progress)
        request.progress = [progress](qint64 got, qint64 total) {
            if (total > 0)
                progress->setFirmwareProgress(int(qMin<qint64>(100, got * 100 / total)));
        };
    DownloadResult result;
    m_fetching = true;
    m_downloader->fetch(request, result);
    m_fetching = false;
    data = std::move(result.data);

    // The checks run in this order: abort, size cap, transport failure, HTTP status, then length.
    // An abort wins over any other result.
    if (m_aborted) {
        m_lastError = 5;
        return false;
    }
    // The size is checked here as well as by the downloader. The caller chooses the error code, so
    // an oversized signature counts as not authentic, and none of the data is kept.
    if (result.overCap || data.size() > cap) {
        m_lastError = capError;
        m_errorCap = cap;
        data.clear();
        return false;
    }
    switch (result.failure) {
    case DownloadResult::Failure::None:
        break;
    case DownloadResult::Failure::NotFound:
        m_lastError = 1;
        return false;
    case DownloadResult::Failure::NoInternet:
        m_lastError = 3;
        return false;
    case DownloadResult::Failure::ProxyAuthentication:
        m_lastError = 4;
        return false;
    case DownloadResult::Failure::Other:
        m_lastError = 2;
        return false;
    }
    if (result.status != 200) {
        // Any status other than 200 fails: 404 gives page not found (1), and every other status
        // gives unknown (2).
        m_lastError = result.status == 404 ? 1 : 2;
        return false;
    }
    // A transfer that ended short of its announced length is not the file.
    if (result.length && *result.length != data.size()) {
        m_lastError = 2;
        return false;
    }
    return true;
}

bool UpdateClient::DownloadFile(const QString& base, const QString& name, int mode,
                                FirmwareView* progress) {
    m_lastError = 0;
    m_aborted = false;
    m_errorFile = name;
    const QUrl baseUrl(base, QUrl::StrictMode);
    // The base address is checked before anything else, and an address that is not allowed is
    // reported as no internet, error 3.
    if (!allowedAddress(baseUrl)) {
        m_lastError = 3;
        return false;
    }
    // The mode decides what the name must look like, never the other way round.
    const bool revision = name.endsWith(QLatin1String(".rev"), Qt::CaseInsensitive);
    bool formOk = false;
    int kind = 0;
    switch (mode) {
    case ModeFirmwareRevision:
        formOk = revision;
        kind = KindFirmware;
        break;
    case ModeFirmware:
        formOk = isFirmwareName(name);
        kind = KindFirmware;
        break;
    case ModeProgram:
        // In program mode either a revision file or an installer name passes. A firmware mode
        // accepts only its own form, so "x.rev" in ModeFirmware fails with error 6.
        formOk = revision || isInstallerName(name);
        kind = KindProgram;
        break;
    default:
        break;
    }
    if (!formOk || !Firmware::isPlainName(name)) {
        m_lastError = 6;
        return false;
    }
    QString prefix = base;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    // The name is percent-encoded as a whole, so a '/' or '?' in it cannot leave its path segment.
    const QUrl url(prefix + QString::fromLatin1(QUrl::toPercentEncoding(name)), QUrl::StrictMode);
    if (!url.isValid()) {
        m_lastError = 6;
        return false;
    }
    if (progress)
        progress->setFirmwareProgress(0);

    QByteArray data;
    if (revision) {
        // A revision file that fails leaves no version of an earlier one to sign against.
        m_versions.erase(kind);
        if (mode == ModeProgram)
            m_updateFile.clear();
        // Revision files are fetched under RevisionCap and never written to disk; only the parsed
        // version and installer name are kept.
        if (!fetch(url, RevisionCap, data, progress, TooLarge))
            return false;
        QString version, file;
        if (!parseRevision(data, version, file)) {
            m_lastError = 6;
            return false;
        }
        m_versions[kind] = version;
        if (mode == ModeProgram)
            m_updateFile = file;
        return true;
    }

    // An installer or a firmware file: its signature binds it to its name and to the version
    // its revision file announced.
    m_verified.erase(name);
    const auto announced = m_versions.find(kind);
    // A file can be fetched only after its kind's revision file, because the signature is checked
    // against that announced version.
    if (announced == m_versions.end()) {
        m_lastError = 6;
        return false;
    }
    const QString version = announced->second;
    // Without a configured key no signature could pass, so the download is refused before anything
    // is fetched.
    if (m_settings.publicKey.trimmed().isEmpty()) {
        m_lastError = NotAuthentic;
        return false;
    }
    if (!fetch(url, FileCap, data, progress, TooLarge))
        return false;
    QByteArray signature;
    const QUrl sigUrl(url.toString() + QStringLiteral(".sig"), QUrl::StrictMode);
    // The signature sits at the file's address with ".sig" added. Its errors other than not found
    // keep their own code.
    if (!fetch(sigUrl, SignatureCap, signature, nullptr, NotAuthentic)) {
        if (m_lastError == 1)
            m_lastError = NotAuthentic; // no signature on the server
        return false;
    }
    if (!verifySignature(signedMessage(name, version, data), signature, m_settings.publicKey)) {
        m_lastError = NotAuthentic;
        return false;
    }
    if (!store(name, data)) {
        m_lastError = 2;
        return false;
    }
    m_verified[name] = Verified{version, signature};
    if (progress)
        progress->setFirmwareProgress(100);
    return true;
}

bool UpdateClient::store(const QString& name, const QByteArray& data) {
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return false;
    // The temporary file lives in the same folder, so the rename stays on one file system and the
    // final name points at a complete file or at none.
    QTemporaryFile out(Firmware::pathIn(m_folder, QStringLiteral(".download-XXXXXX")));
    // The data are flushed and synced to disk before the file takes the final name. On any false
    // return, the temporary file's destructor removes it.
    if (!out.open() || out.write(data) != data.size() || !out.flush() || ::fsync(out.handle()) != 0)
        return false;
    // rename() replaces the directory entry at the final name: a link there is replaced, its
    // target is never touched.
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(out.fileName()).toStdString(),
                            QFile::encodeName(Firmware::pathIn(m_folder, name)).toStdString(), ec);
    if (ec)
        return false;
    out.setAutoRemove(false);
    return true;
}

QString UpdateClient::verifiedFile(const QString& name) const {
    const auto it = m_verified.find(name);
    if (it == m_verified.end() || m_folder.isEmpty())
        return {};
    const QString path = Firmware::pathIn(m_folder, name);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > FileCap)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Reading one byte more than the cap catches a file that grew after the size check.
    const QByteArray data = f.read(FileCap + 1);
    // The stored bytes are checked again against the version and signature recorded at download,
    // so a file changed on disk since then yields an empty path.
    if (data.size() > FileCap || !verifySignature(signedMessage(name, it->second.version, data),
                                                  it->second.signature, m_settings.publicKey))
        return {};
    return path;
}
