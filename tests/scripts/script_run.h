#pragma once
// A script run to its end as a user runs it: its exit status and what it printed.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct Run {
    int status = -1; // -1: it did not end normally (`err` says why)
    QByteArray out;
    QByteArray err;
};

// The run as a failure message shows it.
inline QByteArray describe(const Run& r) {
    return "status " + QByteArray::number(r.status) + ", stdout: " + r.out + ", stderr: " + r.err;
}

// Runs `program` with `args` in `folder` to its end, with `env` (the test's own environment when
// empty). A run that hangs is ended by CTest's time limit.
inline Run run(const QString& folder, const QString& program, const QStringList& args,
               const QProcessEnvironment& env = {}) {
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit) {
        r.err = p.errorString().toUtf8();
        return r;
    }
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
