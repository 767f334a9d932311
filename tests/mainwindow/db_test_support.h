#pragma once
// A parameter database in a temporary folder, with a fresh program state and a scripted prompter,
// for the tests of the database users.

#include "app_context.h"
#include "parameter_db.h"
#include "prompter.h"
#include "terminator.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

struct DbTestContext {
    enum Content { SchemaOnly, SchemaAndRows };

    explicit DbTestContext(Content content = SchemaAndRows) {
        ctx.link.timings() = LinkTimings::patient();
        ctx.errors.starterrorhandler(dir.filePath(QStringLiteral("error.log")), 2);
        path = dir.filePath(ParameterDb::FileName);
        if (content == SchemaAndRows) {
            ParameterDb::createDatabase(path);
        } else {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
        }
        db = ParameterDb::open(path, uniqueName());
        if (content == SchemaOnly)
            ParameterDb::runScript(db, ParameterDb::schemaScript());
    }
    ~DbTestContext() { ParameterDb::close(db); }
    DbTestContext(const DbTestContext&) = delete;
    DbTestContext& operator=(const DbTestContext&) = delete;

    static QString uniqueName() {
        return QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    // Runs one statement; false (with the driver's text in lastError) when it fails.
    bool exec(const QString& sql) {
        QSqlQuery q(db);
        const bool ok = q.exec(sql);
        if (!ok)
            lastError = q.lastError().text();
        return ok;
    }
    // The single column of a query, row by row, as text ("NULL" for a Null).
    QStringList column(const QString& sql) {
        QStringList out;
        QSqlQuery q(db);
        if (!q.exec(sql))
            return {QStringLiteral("query failed: ") + q.lastError().text()};
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
        return out;
    }
    // The error numbers written to "error.log", in order.
    QList<int> loggedErrors() const {
        QList<int> out;
        QFile f(dir.filePath(QStringLiteral("error.log")));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        static const QRegularExpression re(QStringLiteral(" Error:(-?\\d+) Desc: "));
        for (const QByteArray& line : f.readAll().split('\n')) {
            const auto m = re.match(QString::fromUtf8(line));
            if (m.hasMatch())
                out << m.captured(1).toInt();
        }
        return out;
    }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    QString path;
    QSqlDatabase db;
    QString lastError;
};
