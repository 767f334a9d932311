#pragma once
// The parameter database: the SQLite file "scaler2004.db" in the program folder, reached through
// Qt Sql (QSQLITE) over one connection. It holds the list texts, the front-panel functions, the
// option texts and the resolution table. Its tables are created from resources/db/schema.sql and
// filled from resources/db/data.sql, both built into the program as resources.
//
// The program folder is the per-user data folder; on first start it is filled from the copies
// built into the program (database, "release.txt", "vidstd1.txt"). A file already there is never
// replaced.
//
// Every query with a value from outside the program binds it as a parameter: no outside text ever
// becomes part of an SQL statement.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Error numbers for failures of the parameter database.
namespace Err {
constexpr int InvalidUseOfNull = 94;         // a Null where a number or text is needed
constexpr int DatabaseFailure = -2147467259; // the database refused a statement
constexpr int DatabaseClosed = 3704;         // an operation that needs the database open
} // namespace Err

namespace ParameterDb {

inline const QString FileName = QStringLiteral("scaler2004.db");
inline const QString ConnectionName = QStringLiteral("DbConnection");

// The per-user program folder (QStandardPaths::AppDataLocation), ending with '/'. Not created.
QString programFolder();

// Fills `folder` (created when missing) with whatever of "scaler2004.db", "release.txt" and
// "vidstd1.txt" it lacks, from the copies built into the program. Returns the problems met (empty
// when every file is in place); a file that could not be put there is named in the list.
QStringList installProgramFolder(const QString& folder);

// Builds a new database file at `path` from the built-in schema and rows. The file appears only
// when it is complete (built beside it, then renamed). Throws ScalerError on failure.
void createDatabase(const QString& path);

// Runs an SQL script (statements separated by ';' outside quotes, "--" comments) on `db` inside
// one transaction. Throws ScalerError(Err::DatabaseFailure) naming the failing statement.
void runScript(QSqlDatabase& db, const QString& script);

// The built-in schema and rows.
QString schemaScript();
QString dataScript();

// Opens the database file at `path` as connection `connectionName`. A missing file is not created:
// it raises ScalerError(Err::FileNotFound); a file that cannot be opened or read as a database
// raises ScalerError(Err::DatabaseFailure) with the driver's text.
QSqlDatabase open(const QString& path, const QString& connectionName = ConnectionName);

// Closes the connection and releases it (harmless when it is not open).
void close(QSqlDatabase& db);

// Opens the file at `path` as connection `connectionName` when it can serve as the parameter
// database, and returns empty; otherwise returns why it cannot, in plain words ("the file is
// empty", "it is a folder, not a file", "the file is not a database", "it does not hold the
// program's tables"), and leaves no connection of that name. A missing file raises as open()
// does.
QString openUsable(const QString& path, const QString& connectionName = ConnectionName);
// A name beside `path` for keeping a damaged database: "scaler2004.damaged-<date>-<time>.db",
// made unique when such a file exists.
QString asideName(const QString& path);

// Raises ScalerError(Err::DatabaseFailure) with the driver's text for a failed query.
[[noreturn]] void raise(const class QSqlQuery& query);

// Runs `sql` on `query`'s connection with `value` bound to its one placeholder and moves to the
// first row: true when there is one, false when there is none. A statement that cannot be
// prepared or run, or a failure while reading, raises as raise() does.
bool firstRow(class QSqlQuery& query, const QString& sql, const class QVariant& value);

} // namespace ParameterDb
