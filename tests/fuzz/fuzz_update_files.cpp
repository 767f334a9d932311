// What the update server sends: revision files and detached signatures. A revision file that
// parses names only an installer (a plain name ending in ".run") and a version that compares
// equal to itself; a signature never verifies for data it was not made for.
#include "firmware_module.h"
#include "update_client.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A public key whose private half nobody has: no input may verify under it.
const QString kKey = QStringLiteral("-----BEGIN PUBLIC KEY-----\n"
                                    "MCowBQYDK2VwAyEA3XazhhZDe8OtgRa2qKM/T3YbugUIhJ5iywZguw9B4ms=\n"
                                    "-----END PUBLIC KEY-----\n");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString version, file;
    if (UpdateClient::parseRevision(bytes, version, file)) {
        if (!file.isEmpty() &&
            (!UpdateClient::isInstallerName(file) || !Firmware::isPlainName(file) ||
             file.endsWith(QLatin1String(".rev"), Qt::CaseInsensitive)))
            std::abort();
        if (UpdateClient::compareDotted(version, version) != 2)
            std::abort();
    }
    const qsizetype dot = bytes.indexOf('|');
    if (dot >= 0) {
        const int r = UpdateClient::compareDotted(QString::fromLatin1(bytes.left(dot)),
                                                  QString::fromLatin1(bytes.mid(dot + 1)));
        const int back = UpdateClient::compareDotted(QString::fromLatin1(bytes.mid(dot + 1)),
                                                     QString::fromLatin1(bytes.left(dot)));
        if ((r == 2) != (back == 2) || (r == 1 && back != 0))
            std::abort();
    }
    if (bytes.size() >= 64 && UpdateClient::verifySignature(bytes.mid(64), bytes.left(64), kKey))
        std::abort();
    return 0;
}
