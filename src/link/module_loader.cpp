/*
 * Tries each candidate in turn and returns the first entry found. Every failed load or missing
 * entry overwrites why, so only the last failure is reported.
 */
#include "module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

QFunctionPointer resolveModuleEntry(const QString& installed, const QString& buildDir,
                                    const QString& built, const char* entry, QString& why) {
    const QString program = QCoreApplication::applicationDirPath();
    QStringList candidates{QDir(program).filePath(installed)};
    // The added slash keeps a sibling folder that only shares buildDir's prefix, such as buildDir
    // followed by "-old", from counting as the build tree.
    if (program.startsWith(buildDir + QLatin1Char('/')))
        candidates << built;
    for (const QString& file : candidates) {
        QLibrary module(file);
        if (!module.load()) {
            why = module.errorString();
            continue;
        }
        if (QFunctionPointer f = module.resolve(entry))
            return f;
        why = module.errorString();
    }
    return nullptr;
}
