#pragma once
// The tests' outside programs (ffmpeg, openssl, pdftotext) come with scripts/test, which installs
// their packages with scripts/deps.sh --test: a test whose program is missing fails, naming the
// program, its Debian package and the command that installs it.

#include <QStandardPaths>
#include <QString>
#include <QTest>

// Fails the test function when the program `tool` is not on the PATH (`tool` and `package` are
// string literals).
#define Q5_REQUIRE_OUTSIDE_TOOL(tool, package)                                                     \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(QStringLiteral(tool)).isEmpty())                        \
            QFAIL(tool " (" package ") is missing: run scripts/deps.sh --test");                   \
    } while (false)
