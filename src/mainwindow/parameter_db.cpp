/*
 * Builds, installs, opens and checks the SQLite parameter database. Built-in scripts are split
 * into statements and run inside a single transaction each. createDatabase builds into a '.part'
 * file on a connection of its own and renames it only on success. installProgramFolder drives that
 * build and copies the text files, collecting problems instead of throwing. open and openUsable
 * both start from a connection made by newConnection. openUsable keeps it only when the file holds
 * every table the schema creates, and close releases it.
 */
#include "parameter_db.h"

#include "error_control.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>

// The built-in copies live in a static library: their registration must be pulled in by name.
static void ensureResources() {
    // The lambda runs only on the first call (static initialisation), so the resource is
    // registered once however many callers reach it.
    static const bool done = [] {
        Q_INIT_RESOURCE(parameter_db);
        return true;
    }();
    (void)done;
}

namespace ParameterDb {

namespace {

QString readResource(const QString& name) {
    ensureResources();
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw ScalerError(Err::FileNotFound, QStringLiteral("Built-in file missing: ") + name);
    // A missing resource throws FileNotFound instead of yielding empty text.
    return QString::fromUtf8(f.readAll());
}

// Splits a script into statements at ';' outside quotes; "--" starts a comment to the line's end.
QStringList splitStatements(const QString& script) {
    QStringList out;
    QString cur;
    // Holds the closing character while inside a quoted text, and is null outside one; '[' is
    // closed by ']'.
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!quote.isNull()) {
            cur += c;
            if (c == quote) {
                if (i + 1 < script.size() && script.at(i + 1) == quote) {
                    // Inside quotes everything is kept, ';' and '--' included. For example,
                    // 'it''s' stays one text because the doubled quote is taken as a pair.
                    cur += script.at(++i); // doubled quote inside a quoted text
                } else {
                    quote = QChar();
                }
            }
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < script.size() &&
            script.at(i + 1) == QLatin1Char('-')) {
            while (i < script.size() && script.at(i) != QLatin1Char('\n'))
                ++i;
            // The while loop stops on the newline; a newline is added in place of the comment so
            // the words on either side stay apart, and the loop's ++i then skips the original.
            cur += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            cur += c;
            continue;
        }
        if (c == QLatin1Char(';')) {
            // Empty statements, as from ';;' or a trailing ';', are dropped; each kept statement
            // is trimmed.
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    // A last statement without a closing ';' is still kept.
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

QString uniqueConnectionName() {
    // A fresh UUID per call keeps build connections from clashing with each other or with the
    // named main connection.
    return QStringLiteral("q5-build-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

QString programFolder() {
    QString f = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The trailing '/' lets callers append a file name directly.
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

QString schemaScript() {
    return readResource(QStringLiteral(":/q5/db/schema.sql"));
}
QString dataScript() {
    return readResource(QStringLiteral(":/q5/db/data.sql"));
}

void raise(const QSqlQuery& query) {
    const QString text = query.lastError().text().trimmed();
    throw ScalerError(Err::DatabaseFailure,
                      text.isEmpty() ? QStringLiteral("Database query failed") : text);
}

bool firstRow(QSqlQuery& query, const QString& sql, const QVariant& value) {
    // Forward-only, so rows already passed need not be kept.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        raise(query);
    query.addBindValue(value);
    if (!query.exec())
        raise(query);
    if (query.next())
        return true;
    // next() returns false both at the end and on a read failure; lastError tells the two apart.
    if (query.lastError().isValid())
        raise(query);
    return false;
}

void runScript(QSqlDatabase& db, const QString& script) {
    // One transaction makes the script all-or-nothing: a failed statement rolls back every earlier
    // one.
    if (!db.transaction())
        throw ScalerError(Err::DatabaseFailure, db.lastError().text());
    QSqlQuery q(db);
    for (const QString& statement : splitStatements(script)) {
        if (!q.exec(statement)) {
            const QString why =
                q.lastError().text() + QStringLiteral(" in: ") + statement.left(120);
            // Releases the query's statement before the transaction is ended.
            q.finish();
            db.rollback();
            throw ScalerError(Err::DatabaseFailure, why);
        }
    }
    q.finish();
    if (!db.commit()) {
        const QString why = db.lastError().text();
        // A failed commit still rolls back, so none of the script stays in the file.
        db.rollback();
        throw ScalerError(Err::DatabaseFailure, why);
    }
}

void createDatabase(const QString& path) {
    const QString part = path + QStringLiteral(".part");
    // A '.part' left by an earlier failed build is removed so the build starts from an empty file.
    QFile::remove(part);
    // Both scripts are read before any connection exists, so a missing resource throws with
    // nothing to clean up.
    const QString schema = schemaScript();
    const QString data = dataScript();
    const QString name = uniqueConnectionName();
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(part);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            try {
                runScript(db, schema);
                runScript(db, data);
            } catch (const ScalerError& e) {
                // The failure is kept rather than rethrown so the connection is still closed and
                // removed.
                failure = e.description;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (failure.isEmpty()) {
        // The old file is removed first because QFile::rename does not overwrite an existing file.
        QFile::remove(path);
        if (!QFile::rename(part, path))
            failure = QStringLiteral("Could not put the database in place: ") + path;
    }
    if (!failure.isEmpty()) {
        // On any failure the part file is deleted, so path never holds an incomplete database.
        QFile::remove(part);
        throw ScalerError(Err::DatabaseFailure, failure);
    }
}

QStringList installProgramFolder(const QString& folder) {
    ensureResources();
    QStringList problems;
    QDir dir(folder);
    // If the folder cannot be created, the install stops at once: nothing else could be placed
    // there.
    if (!dir.exists() && !QDir().mkpath(folder)) {
        problems << QStringLiteral("Could not create the program folder ") + folder;
        return problems;
    }
    const QString dbPath = dir.filePath(FileName);
    // An existing file is kept whatever its state.
    if (!QFileInfo::exists(dbPath)) {
        try {
            createDatabase(dbPath);
        } catch (const ScalerError& e) {
            // A failed build is reported, and the text files are still tried.
            problems << FileName + QStringLiteral(": ") + e.description;
        }
    }
    for (const QString& file : {QStringLiteral("release.txt"), QStringLiteral("vidstd1.txt")}) {
        const QString target = dir.filePath(file);
        if (QFileInfo::exists(target))
            continue;
        const QString source = QStringLiteral(":/q5/") + file;
        // Checks whether the program carries a copy; one that is absent is reported, not thrown.
        if (!QFileInfo::exists(source)) {
            problems << file + QStringLiteral(": no built-in copy");
            continue;
        }
        if (!QFile::copy(source, target)) {
            problems << file + QStringLiteral(": could not be copied to ") + folder;
            continue;
        }
        // Copies of built-in files come read-only: the operator's folder must stay writable.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadOther);
    }
    return problems;
}

namespace {

// A new connection `connectionName` to the file at `path`, not opened yet; one of that name is
// closed and released first.
QSqlDatabase newConnection(const QString& path, const QString& connectionName) {
    // A connection already registered under this name is closed and removed first, so addDatabase
    // never meets a name still in use.
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase old = QSqlDatabase::database(connectionName, false);
        close(old);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    return db;
}

} // namespace

QSqlDatabase open(const QString& path, const QString& connectionName) {
    // Checked first because SQLite would create an empty file when asked to open one that does not
    // exist.
    if (!QFileInfo::exists(path))
        throw ScalerError(Err::FileNotFound, QStringLiteral("File not found: ") + path);
    QSqlDatabase db = newConnection(path, connectionName);
    QString why;
    if (!db.open()) {
        why = db.lastError().text();
    } else {
        // SQLite reads a file only when asked: ask now, so that a damaged file fails here.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            why = probe.lastError().text();
    }
    if (!why.isEmpty()) {
        db.close();
        // The handle is cleared before removeDatabase so that no live copy of the connection
        // remains.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw ScalerError(Err::DatabaseFailure, why);
    }
    return db;
}

namespace {

// The tables the built-in schema creates ("CREATE TABLE name ..."), read from it once.
const QStringList& schemaTables() {
    // Parsed once per run; later calls reuse the list.
    static const QStringList tables = [] {
        QStringList out;
        for (const QString& statement : splitStatements(schemaScript())) {
            // The statement's first three words.
            QStringView words[3];
            int n = 0;
            for (qsizetype i = 0; i < statement.size() && n < 3;) {
                while (i < statement.size() && statement.at(i).isSpace())
                    ++i;
                const qsizetype from = i;
                // A word ends at a blank or '(', so 'CREATE TABLE Options(Id ...' yields Options
                // as the third word. An empty word stops the scan.
                while (i < statement.size() && !statement.at(i).isSpace() &&
                       statement.at(i) != QLatin1Char('('))
                    ++i;
                if (i == from)
                    break;
                words[n++] = QStringView(statement).mid(from, i - from);
            }
            if (n == 3 && words[0].compare(u"CREATE", Qt::CaseInsensitive) == 0 &&
                words[1].compare(u"TABLE", Qt::CaseInsensitive) == 0)
                out << words[2].toString();
        }
        return out;
    }();
    return tables;
}

// What keeps the file at `info` from being a database file at all; empty when nothing does.
QString fileReason(const QFileInfo& info) {
    // These checks need no connection and give plainer reasons before SQLite is tried.
    if (info.isDir())
        return QStringLiteral("it is a folder, not a file");
    if (!info.isFile())
        return QStringLiteral("it is not a plain file");
    if (info.size() == 0)
        return QStringLiteral("the file is empty");
    return {};
}

// Opens `db` (its file already set) and checks that it is a database holding the program's tables:
// the reason it is not, or empty. The connection is left open either way.
QString openAndCheck(QSqlDatabase& db) {
    QSqlQuery q(db);
    QString reason;
    // Because of the ||, the query is tried only when the open succeeds.
    if (!db.open() ||
        !q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        // The text comes from the query when the file opened but could not be read, and from the
        // connection when it did not open.
        const QString why = db.isOpen() ? q.lastError().text() : db.lastError().text();
        reason =
            why.contains(QStringLiteral("not a database"), Qt::CaseInsensitive)
                ? QStringLiteral("the file is not a database (it is damaged, or it is "
                                 "some other file)")
                : QStringLiteral("the file cannot be read as a database (%1)").arg(why.trimmed());
    } else {
        QStringList present;
        // Names are compared in lower case, as SQLite table names ignore case.
        while (q.next())
            present << q.value(0).toString().toLower();
        // Any schema table missing sets the reason; extra tables are allowed.
        for (const QString& t : schemaTables())
            if (!present.contains(t.toLower()))
                reason = QStringLiteral("it does not hold the program's tables");
    }
    q.finish();
    return reason;
}

} // namespace

QString openUsable(const QString& path, const QString& connectionName) {
    const QFileInfo info(path);
    // A dangling symbolic link counts as present: exists() is false but isSymLink() is true, and
    // fileReason then answers 'it is not a plain file'.
    if (!info.exists() && !info.isSymLink()) {
        // open() throws FileNotFound for the missing file; the return after it is not reached in
        // that case.
        open(path, connectionName); // raises: there is no file to open
        return {};
    }
    if (QString why = fileReason(info); !why.isEmpty())
        return why;
    QString reason;
    {
        QSqlDatabase db = newConnection(path, connectionName);
        reason = openAndCheck(db);
        // On success the connection stays open and registered under connectionName for the caller.
        if (reason.isEmpty())
            return {};
        // The handle is dropped at the end of the scope, before removeDatabase releases the name.
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return reason;
}

QString asideName(const QString& path) {
    const QFileInfo info(path);
    // For example, scaler2004.db becomes scaler2004.damaged-yyyyMMdd-HHmmss.db, filled with the
    // current date and time.
    const QString base = info.dir().filePath(
        info.completeBaseName() + QStringLiteral(".damaged-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString name = base + QStringLiteral(".db");
    // Existing names and dangling links both count as taken; -2, -3 and so on are tried until one
    // is free.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QStringLiteral("-%1.db").arg(n);
    return name;
}

void close(QSqlDatabase& db) {
    // The name is read before db is cleared, because a cleared handle no longer carries it.
    const QString name = db.connectionName();
    if (db.isOpen())
        db.close();
    db = QSqlDatabase();
    if (!name.isEmpty() && QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
}

} // namespace ParameterDb
