#pragma once
// The program's own modules: parts loaded with their first use (printing, downloads), so that the
// libraries they bring are not paid for at every start. A module is taken from where the program
// installs it beside itself or, for a program run from the build tree (the panel, a test), from
// where it was built. Once loaded, a module stays loaded.

#include <QString>
#include <QtGlobal>

// Resolves `entry` in the module found at `installed` (relative to the program's folder) or, when
// the program runs from below `buildDir`, at `built`; null with `why` when neither loads or has
// the entry.
QFunctionPointer resolveModuleEntry(const QString& installed, const QString& buildDir,
                                    const QString& built, const char* entry, QString& why);
