#pragma once
// Whole files as bytes: the fixtures a test writes and the files the code under test wrote.

#include <QByteArray>
#include <QFile>
#include <QString>

// The file's bytes; none when it is missing or cannot be read.
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `bytes` as the whole file; false when it cannot be opened or written whole.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
