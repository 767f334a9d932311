// What the scaler says about its firmware: name and version answers, and the boot loader's
// identification text. A name that passes as plain must never lead out of the firmware folder.
#include "block_frames.h"
#include "firmware_module.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // Name and version answers.
    if (!SFrame::isUnknownQueryAnswer(bytes)) {
        const QString name = QString::fromLatin1(SFrame::nameFromAnswer(bytes));
        if (Firmware::isPlainName(name)) {
            const QString path = Firmware::pathIn(QStringLiteral("/firmware"), name + ".q5");
            if (QFileInfo(QDir::cleanPath(path)).absolutePath() != QStringLiteral("/firmware"))
                std::abort();
        }
    }
    if (const auto v = SFrame::versionFromAnswer(bytes); v && (*v < 0 || *v > 255))
        std::abort();

    // The identification text after a restart.
    const QString ident = Firmware::identificationFrom(QString::fromLatin1(bytes));
    if (ident.size() > bytes.size())
        std::abort();
    if (Firmware::isPlainName(ident)) {
        const QString path = Firmware::pathIn(QStringLiteral("/firmware"), ident + ".q5");
        if (QFileInfo(QDir::cleanPath(path)).absolutePath() != QStringLiteral("/firmware"))
            std::abort();
    }
    return 0;
}
