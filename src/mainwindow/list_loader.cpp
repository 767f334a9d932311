/*
 * Fills combo boxes from the parameter database and makes single-row lookups in it. Query texts
 * are built from fixed column names chosen by availColumn and modelColumn. Caller values such as a
 * channel, source or name are bound as parameters through ParameterDb::firstRow. Main_LoadListDB
 * runs one query and appends its rows with signals blocked. Main_LoadSourceListDB uses it to store
 * each row's Channel as item data, and channelOfItem and indexOfChannel read that data back.
 */
#include "list_loader.h"

#include "db_values.h"
#include "error_control.h"
#include "main_module.h"
#include "parameter_db.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// The final return serves Lock and also any value outside the enum, so a column name is always
// returned.
QString availColumn(SourceList which) {
    switch (which) {
    case SourceList::Program:
        return QStringLiteral("AvailProgram");
    case SourceList::Preview:
        return QStringLiteral("AvailPreview");
    case SourceList::Lock:
        break;
    }
    return QStringLiteral("AvailLock");
}

QString modelColumn(bool showSDI) {
    return showSDI ? QStringLiteral("AvailSDI") : QStringLiteral("AvailNOTSDI");
}

QString fieldText(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

std::optional<SourceList> sourceListFor(int dataType) {
    switch (dataType) {
    case DT_MAIN_INPUT:
        return SourceList::Program;
    case DT_PREVIEW_INPUT:
        return SourceList::Preview;
    case DT_GENLOCK_INPUT:
        return SourceList::Lock;
    default:
        return std::nullopt;
    }
}

void Main_LoadListDB(QComboBox* combo, QSqlDatabase& conn, const QString& sql, ErrorControl& errors,
                     ListItemData data) {
    StepRunner step(errors, MainModule::ControlMain, QStringLiteral("Main_LoadListDB"));
    if (!combo) {
        step.fail(Err::ObjectRequired, QStringLiteral("Object required"));
        return;
    }
    // Refilling selects nothing and raises no change event; the list ends with no selection.
    const QSignalBlocker quiet(combo);
    combo->clear();

    QSqlQuery q(conn);
    // Rows are read once, in order, so the driver need not keep earlier rows.
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        // A query that cannot be run is reported once; the list stays empty.
        step.fail(Err::DatabaseFailure, q.lastError().text());
        return;
    }
    const int fields = q.record().count();
    while (true) {
        bool more = false;
        // The step returns false if the fetch raises; the error is reported once and the loop
        // stops, keeping the items already added.
        if (!step([&] {
                more = q.next();
                if (!more && q.lastError().isValid())
                    ParameterDb::raise(q);
            }))
            break;
        if (!more)
            break;
        // With SecondColumn, the row ("VGA", 3) adds text "VGA" with data 3. With None, the row
        // ("A", Null) adds "A - ". A Null first field in a single-field row, or in SecondColumn
        // mode, adds nothing.
        if (fields < 2 || data == ListItemData::SecondColumn) {
            const QVariant v = q.value(0);
            if (v.isNull())
                continue; // a Null adds nothing
            if (data == ListItemData::SecondColumn && fields >= 2)
                combo->addItem(v.toString(), q.value(1));
            else
                combo->addItem(v.toString());
        } else {
            combo->addItem(fieldText(q.value(0)) + QStringLiteral(" - ") + fieldText(q.value(1)));
        }
    }
    q.finish();
    // Adding to an empty combo selects item 0, so the selection is cleared here, while signals are
    // still blocked.
    combo->setCurrentIndex(-1);
}

void Main_LoadSourceListDB(QComboBox* combo, QSqlDatabase& conn, SourceList which, bool showSDI,
                           ErrorControl& errors) {
    Main_LoadListDB(combo, conn, ListSql::sourceList(which, showSDI), errors,
                    ListItemData::SecondColumn);
}

// A null combo, an out-of-range index, or data that does not convert to an int (for example text
// "x") all give nullopt.
std::optional<int> channelOfItem(const QComboBox* combo, int index) {
    if (!combo || index < 0 || index >= combo->count())
        return std::nullopt;
    const QVariant v = combo->itemData(index, ListDataRole);
    bool ok = false;
    const int c = v.toInt(&ok);
    if (!v.isValid() || v.isNull() || !ok)
        return std::nullopt;
    return c;
}

// Linear scan; if two items share a channel, the first one wins. An item without a channel never
// compares equal.
int indexOfChannel(const QComboBox* combo, int channel) {
    if (!combo)
        return -1;
    for (int i = 0; i < combo->count(); ++i)
        if (channelOfItem(combo, i) == channel)
            return i;
    return -1;
}

namespace ListSql {

// For example, sourceList(Preview, true) gives "... where AvailPreview = true and AvailSDI= true".
QString sourceList(SourceList which, bool showSDI) {
    return QStringLiteral("Select Source, Channel From ProgramSource where ") + availColumn(which) +
           QStringLiteral(" = true and ") + modelColumn(showSDI) + QStringLiteral("= true");
}

QString functionList(bool showSDI) {
    return QStringLiteral("Select Name From CustomFunctions where ") + modelColumn(showSDI) +
           QStringLiteral("= true");
}

QString outputTypeList(bool showSDI) {
    return QStringLiteral("Select Type From OutputTypes where Flags = 'R' and ") +
           modelColumn(showSDI) + QStringLiteral("= true");
}

// For a "C" resolution, the filter inverts the model column (= false) and ignores Flags.
QString outputTypeRefill(bool resolutionHasC, bool showSDI) {
    if (resolutionHasC)
        return QStringLiteral("Select Type From OutputTypes where ") + modelColumn(showSDI) +
               QStringLiteral("= false");
    return QStringLiteral("Select Type From OutputTypes Where Flags = 'R'");
}

} // namespace ListSql

std::optional<QString> sourceByChannel(QSqlDatabase& conn, SourceList which, int channel,
                                       bool showSDI) {
    const QString sql = QStringLiteral("Select Source From ProgramSource where Channel = ? and ") +
                        availColumn(which) + QStringLiteral(" = true and ") + modelColumn(showSDI) +
                        QStringLiteral(" = true");
    QSqlQuery q(conn);
    // When no row matches, the result is nullopt; database failures are raised rather than
    // returned.
    if (!ParameterDb::firstRow(q, sql, channel))
        return std::nullopt;
    return fieldText(q.value(0));
}

std::optional<ProgramSourceRow> sourceByName(QSqlDatabase& conn, SourceList which,
                                             const QString& source, bool showSDI) {
    const QString sql = QStringLiteral("Select Source, Channel, Type From ProgramSource where ") +
                        availColumn(which) + QStringLiteral(" = true and ") + modelColumn(showSDI) +
                        QStringLiteral(" = true and Source = ?");
    QSqlQuery q(conn);
    if (!ParameterDb::firstRow(q, sql, source))
        return std::nullopt;
    ProgramSourceRow row;
    row.Source = fieldText(q.value(0));
    row.Channel = DbValue::toInt<int16_t>(q.value(1));
    row.Type = DbValue::toInt<int16_t>(q.value(2));
    return row;
}

std::optional<FunctionAliases> functionAliases(QSqlDatabase& conn, const QString& name) {
    QSqlQuery q(conn);
    if (!ParameterDb::firstRow(
            q,
            QStringLiteral(
                "Select AlternateName, AlternateDefault From CustomFunctions where Name = ?"),
            name))
        return std::nullopt;
    return FunctionAliases{DbValue::trimBlanks(fieldText(q.value(0))),
                           DbValue::trimBlanks(fieldText(q.value(1)))};
}
