/*
 * Moves the output resolutions between table Resolution and ctx.state.ResolutionArray in both
 * directions. Reading drops incomplete rows from the table and numbers the entries 1..n in the
 * chosen sort order. Writing replaces the whole table in one transaction and makes each entry's
 * index its INumber. Both functions report failures through a StepRunner under MainModule::Code.
 */
#include "resolution_store.h"

#include "app_context.h"
#include "db_values.h"
#include "main_module.h"
#include "parameter_db.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// The columns the table may be ordered by; anything else falls back to INumber.
QString sortColumn(const QString& wanted) {
    // Matching ignores case, but the spelling returned is the one in this list, so the ORDER BY
    // clause only ever holds one of these fixed names.
    static const QStringList known = {
        QStringLiteral("INumber"), QStringLiteral("Name"),    QStringLiteral("Flags"),
        QStringLiteral("HWidth"),  QStringLiteral("VHeight"), QStringLiteral("HFreq"),
        QStringLiteral("VFreq"),   QStringLiteral("HTotal"),  QStringLiteral("VTotal"),
        QStringLiteral("HSync"),   QStringLiteral("VSync"),   QStringLiteral("HPos"),
        QStringLiteral("VPos"),    QStringLiteral("Sync")};
    for (const QString& c : known)
        if (c.compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
    return QStringLiteral("INumber");
}

// The twelve columns a complete row has filled.
const char* const kTested[] = {"Name",   "Flags", "HWidth", "VHeight", "HFreq", "HTotal",
                               "VTotal", "HSync", "VSync",  "HPos",    "VPos",  "Sync"};

// The most resolutions the array holds: entry numbers are 16-bit, and one more entry than the
// resolutions is needed while reading.
constexpr int kMaxEntries = 32766;

// The SQLite rowid is kept beside the record so an incomplete row can still be deleted when its
// INumber is Null.
struct Row {
    qint64 rowid = 0;
    QSqlRecord record;
};

} // namespace

void Main_ResDBtoResArray(QSqlDatabase& conn, AppContext& ctx) {
    StepRunner step(ctx.errors, MainModule::Code, QStringLiteral("Main_ResDBtoResArray"));
    auto& array = ctx.state.ResolutionArray;
    if (array.empty())
        array.resize(1); // entry 0 always exists

    // 1. All rows, in sort order. They are read first and acted on afterwards, so that deleting an
    // incomplete row never disturbs the reading.
    std::vector<Row> rows;
    // The while loop can end early on an error as well as at the last row, so lastError is checked
    // after it to tell the two apart.
    if (!step([&] {
            QSqlQuery q(conn);
            q.setForwardOnly(true);
            const QString sql =
                QStringLiteral("SELECT rowid, INumber, Name, Flags, HWidth, "
                               "VHeight, HFreq, VFreq, HTotal, VTotal, HSync, "
                               "VSync, HPos, VPos, Sync FROM Resolution ORDER BY ") +
                sortColumn(ctx.state.ResolutionSortColumn);
            if (!q.exec(sql))
                ParameterDb::raise(q);
            while (q.next())
                rows.push_back({q.value(0).toLongLong(), q.record()});
            if (q.lastError().isValid())
                ParameterDb::raise(q);
        }))
        return;

    // 2. No rows: the array stays as it was.
    if (rows.empty())
        return;

    // 3. Entries 0 and 1, both empty.
    array.assign(2, ResolutionRecord{});
    // k is the entry being filled. It is not advanced past a deleted row, so the next complete row
    // takes the same slot.
    int k = 1;

    // Trace with three complete rows: the entries filled are 1, 2 and 3, k ends at 4 with the
    // array at size 5, and the final resize leaves entries 0..3.
    for (const Row& row : rows) {
        // Entries are numbered in 16 bits: a table with more resolutions than that keeps the
        // rest in the database unread, and says so once (one report, never one per row).
        if (k == kMaxEntries + 1) {
            // The first check happens when k is 32767, after entries 1..32766 are filled and one
            // more row is still waiting.
            step.fail(Err::Overflow,
                      QStringLiteral("The resolution table holds more than %1 complete entries; "
                                     "only the first %1 are read")
                          .arg(kMaxEntries));
            break;
        }
        const QSqlRecord& r = row.record;
        bool complete = true;
        // Every tested column is checked. INumber and VFreq are not among them, so a Null in
        // either alone does not make a row incomplete.
        for (const char* c : kTested)
            if (r.value(QLatin1String(c)).isNull())
                complete = false;
        if (!complete) {
            ctx.prompter.message(
                QStringLiteral("Resolution Database"),
                QStringLiteral("Incomplete entry found in resolution data - Removed"),
                PromptIcon::Warning, PromptButtons::Ok);
            if (!step([&] {
                    QSqlQuery del(conn);
                    del.prepare(QStringLiteral("DELETE FROM Resolution WHERE rowid = ?"));
                    del.addBindValue(row.rowid);
                    if (!del.exec())
                        ParameterDb::raise(del);
                }))
                return;
            continue;
        }
        // The slot exists because the array is always kept one entry larger than k.
        ResolutionRecord& e = array[static_cast<size_t>(k)];
        // Each field is its own step: one that fails is reported and keeps 0.
        auto field = [&](auto assign) { return step(assign); };
        using namespace DbValue;
        // The || chain stops at the first field whose step answers false, and the function then
        // returns before the final resize.
        if (!field([&] { e.INumber = toInt<int32_t>(r.value(QStringLiteral("INumber"))); }) ||
            !field([&] { e.Name = r.value(QStringLiteral("Name")).toString(); }) ||
            !field([&] { e.Flags = r.value(QStringLiteral("Flags")).toString(); }) ||
            !field([&] { e.HWidth = toInt<int16_t>(r.value(QStringLiteral("HWidth"))); }) ||
            !field([&] { e.VHeight = toInt<int16_t>(r.value(QStringLiteral("VHeight"))); }) ||
            !field([&] { e.HFreq = toDouble(r.value(QStringLiteral("HFreq"))); }) ||
            !field([&] { e.VFreq = toInt<int16_t>(r.value(QStringLiteral("VFreq"))); }) ||
            !field([&] { e.HTotal = toInt<int16_t>(r.value(QStringLiteral("HTotal"))); }) ||
            !field([&] { e.VTotal = toInt<int16_t>(r.value(QStringLiteral("VTotal"))); }) ||
            !field([&] { e.HSync = toInt<int16_t>(r.value(QStringLiteral("HSync"))); }) ||
            !field([&] { e.VSync = toInt<int16_t>(r.value(QStringLiteral("VSync"))); }) ||
            !field([&] { e.HPos = toInt<int16_t>(r.value(QStringLiteral("HPos"))); }) ||
            !field([&] { e.VPos = toInt<int16_t>(r.value(QStringLiteral("VPos"))); }) ||
            !field([&] { e.Sync = r.value(QStringLiteral("Sync")).toString(); }))
            return;
        ++k;
        // This keeps the next slot ready for the next complete row; the spare entry is removed
        // after the loop.
        array.resize(static_cast<size_t>(k) + 1);
    }
    // 5. Drop the empty entry after the last complete row.
    array.resize(static_cast<size_t>(k));
}

bool Main_ResArraytoResDB(QSqlDatabase& conn, bool /*flag*/, AppContext& ctx) {
    StepRunner step(ctx.errors, MainModule::Code, QStringLiteral("Main_ResArraytoResDB"));
    const auto& array = ctx.state.ResolutionArray;

    // The rewrite is one transaction: a failure anywhere leaves the table as it was.
    bool began = false;
    // The lambda runs at once. Every failure inside it is caught as a ScalerError, which rolls
    // back any transaction already begun and is reported once.
    const bool ok = [&] {
        try {
            if (!conn.transaction())
                throw ScalerError(Err::DatabaseFailure, conn.lastError().text());
            // began tells the handler whether a rollback is needed. A failure to start the
            // transaction has nothing to roll back.
            began = true;
            QSqlQuery q(conn);
            if (!q.exec(QStringLiteral("DELETE FROM Resolution")))
                ParameterDb::raise(q);
            // finish releases the DELETE statement before the INSERT is prepared on the same
            // connection.
            q.finish();
            QSqlQuery add(conn);
            if (!add.prepare(QStringLiteral(
                    "INSERT INTO Resolution (INumber, Name, Flags, HWidth, VHeight, HFreq, VFreq, "
                    "HTotal, VTotal, HSync, VSync, HPos, VPos, Sync) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
                ParameterDb::raise(add);
            // Trace: entries 1..3, with entry 2 having HTotal 0, give two rows with INumber 1 and
            // 3. The numbering keeps the gap.
            for (size_t i = 1; i < array.size(); ++i) {
                const ResolutionRecord& e = array[i];
                if (e.HTotal == 0)
                    continue;
                const QVariantList values = {static_cast<qlonglong>(i),
                                             DbValue::trimBlanks(e.Name),
                                             DbValue::trimBlanks(e.Flags),
                                             e.HWidth,
                                             e.VHeight,
                                             e.HFreq,
                                             e.VFreq,
                                             e.HTotal,
                                             e.VTotal,
                                             e.HSync,
                                             e.VSync,
                                             e.HPos,
                                             e.VPos,
                                             DbValue::trimBlanks(e.Sync)};
                // The positions 0..13 follow the order of the fourteen placeholders and of the
                // column list in the INSERT.
                for (int c = 0; c < values.size(); ++c)
                    add.bindValue(c, values[c]);
                if (!add.exec())
                    ParameterDb::raise(add);
            }
            add.finish();
            if (!conn.commit())
                throw ScalerError(Err::DatabaseFailure, conn.lastError().text());
            // Cleared after the commit so the handler never rolls back a committed rewrite.
            began = false;
            return true;
        } catch (const ScalerError& e) {
            if (began)
                conn.rollback();
            step.fail(e.number, e.description);
            return false;
        }
    }();
    return ok;
}
