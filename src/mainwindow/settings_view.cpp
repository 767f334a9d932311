/*
 * Builds the text of the Settings page listing. It lists either the five presets or every
 * bulk-read value of DataTypeTable. Each value is shown as its option text from the database, or
 * as a number when no option matches. Each line is built inside its own step, so a data type
 * without a name is reported and only its line is lost. The loops stop as soon as the operator
 * leaves the step runner.
 */
#include "settings_view.h"

#include "app_context.h"
#include "data_types.h"
#include "main_module.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// These are the channel labels, indexed by channel number 0..10.
const char* const kChannelLabels[] = {"RGB1", "RGB2", "RGB3", "CV1", "CV2", "CV3",
                                      "SV1",  "SV2",  "SV3",  "SDI", "LOGO"};
constexpr int kPresets = 5;
// This caps each preset's entries, whatever its Count says.
constexpr int kEntries = 101;

// A query's rows as text: fields separated by a tab, each row followed by a carriage return.
// nullopt when the query fails.
std::optional<QString> rowsText(QSqlDatabase& db, const QString& sql, const QVariantList& args) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A failing prepare or exec gives nullopt. A query with no rows gives an empty string, so
    // callers can tell "failed" from "nothing found".
    if (!q.prepare(sql))
        return std::nullopt;
    for (const QVariant& a : args)
        q.addBindValue(a);
    if (!q.exec())
        return std::nullopt;
    QString text;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            text += q.value(i).toString();
        }
        text += QLatin1Char('\r');
    }
    return text;
}

// The name of a data type: a data type without a row is a failure of the database.
QString nameText(QSqlDatabase& db, int dataType) {
    const auto t =
        rowsText(db, QStringLiteral("SELECT typename FROM DataTypes WHERE dt = ?"), {dataType});
    // A missing row and a failed query are treated alike. The throw happens inside the caller's
    // step, so it is reported there and the caller's line is never appended.
    if (!t || t->isEmpty())
        throw ScalerError(Err::InvalidCall,
                          QStringLiteral("Data type %1 has no name in the database").arg(dataType));
    return *t;
}

QString presetOption(QSqlDatabase& db, int dataType, qint64 value) {
    // The option text is found through the option list of the data type. When nothing matches or
    // the query fails, the result is empty and the caller shows the raw number.
    return rowsText(db,
                    QStringLiteral("SELECT dtoptions.text FROM DataTypes, dtoptions "
                                   "WHERE DataTypes.dt = ? AND dtoptions.value = ? "
                                   "AND DataTypes.Option = dtoptions.option"),
                    {dataType, value})
        .value_or(QString());
}

QString deviceOption(QSqlDatabase& db, qint64 type, int dataType, qint64 value) {
    // The joins restrict the option to those supported by the product type given. Index is quoted
    // because it is an SQL keyword.
    return rowsText(db,
                    QStringLiteral("SELECT dtoptions.text FROM DataTypes "
                                   "INNER JOIN dtoptions ON DataTypes.Option = dtoptions.option "
                                   "INNER JOIN ProductSupport "
                                   "ON dtoptions.SupportedDevice = ProductSupport.\"Index\" "
                                   "INNER JOIN ProductType "
                                   "ON ProductType.\"Index\" = ProductSupport.ProductType "
                                   "WHERE ProductType.\"Index\" = ? AND DataTypes.dt = ? "
                                   "AND dtoptions.value = ?"),
                    {type, dataType, value})
        .value_or(QString());
}

} // namespace

QString settingsListing(AppContext& ctx, QSqlDatabase& db, int showAll) {
    const AppState& s = ctx.state;
    StepRunner step(ctx.errors, MainModule::Code, QStringLiteral("Main_UpdateSettingsWindow"));
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (showAll == 0) {
        text = QStringLiteral("These are the preset values") + crlf;
        for (int p = 0; p < kPresets && !step.left(); ++p) {
            const PresetRecord& r = s.PresetArray[std::size_t(p)];
            text += QStringLiteral("Settings for Preset :") + QString::number(p + 1) + crlf;
            // A preset with Count 0 gets "No Preset". Its loop below then runs no entries, because
            // count is at most 0.
            if (r.Count < 1)
                text += QStringLiteral("No Preset") + crlf;
            const int count = qMin(int(r.Count), kEntries);
            for (int e = 0; e < count; ++e) {
                const int dt = r.DataType[std::size_t(e)];
                // Data types at or below DT_FIRST are skipped; only data types above DT_FIRST are
                // listed.
                if (dt <= DT_FIRST)
                    continue;
                const qint64 value = r.Value[std::size_t(e)];
                // The option and name are both fetched before anything is appended, so a failure
                // leaves no half-written line. When the step answers false, the rest of this
                // preset is skipped and the next preset is still listed.
                if (!step([&] {
                        const QString option = presetOption(db, dt, value);
                        const QString name = nameText(db, dt);
                        text += QLatin1Char('\t') + name + QLatin1Char('\t') +
                                (option.isEmpty() ? QString::number(value) : option) + crlf;
                    }))
                    break;
            }
            text += crlf;
        }
    } else {
        text = QStringLiteral("These are the setting last read from the scaler using the load "
                              "command") +
               crlf;
        // The scaler type and the button functions are shown as read, never cut to 16 bits.
        const qint64 type = s.dt(DT_SCALER_TYPE).Value[0];
        for (int i = 0; i < DataTypeCount && !step.left(); ++i) {
            // The table index i maps to data type i + DT_FIRST.
            const int dt = i + DT_FIRST;
            const DataTypeRecord& r = s.DataTypeTable[std::size_t(i)];
            if (r.NotBulk != 0)
                continue;
            if (r.PerInput != 0) {
                const ChannelRange range = perInputChannels(r, ChannelUse::SettingsListing);
                // The buttons are 0..9, whatever range the flags give.
                const int last = dt == DT_BUTTON_OPTION ? qMin(range.last, 9) : range.last;
                for (int c = range.first; c <= last && !step.left(); ++c) {
                    step([&] {
                        const bool button = dt == DT_BUTTON_OPTION;
                        const qint64 value = r.Value[std::size_t(c)];
                        const QString option = deviceOption(db, type, dt, value);
                        const QString name = nameText(db, dt);
                        const QString shown = option.isEmpty() ? QString::number(value) : option;
                        if (button)
                            text += crlf + name + QStringLiteral("\t Button:") +
                                    QString::number(c + 1) + QStringLiteral("\t\t\t") + shown;
                        else
                            text += crlf + name + QStringLiteral("\t Channel:") +
                                    QLatin1String(kChannelLabels[c]) + QStringLiteral("\t\t") +
                                    shown;
                    });
                }
            } else {
                step([&] {
                    const qint64 value = r.Value[0];
                    const QString option = deviceOption(db, type, dt, value);
                    const QString name = nameText(db, dt);
                    text += crlf + name + QStringLiteral("\t\t\t\t") +
                            (option.isEmpty() ? QString::number(value) : option);
                });
            }
        }
    }
    // When the operator has left, any partial text is discarded and the result is empty.
    return step.left() ? QString() : text;
}
