#include "programmable_buttons.h"

#include "app_context.h"
#include "db_values.h"
#include "main_module.h"
#include "outside_values.h"
#include "parameter_db.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>

namespace {

ButtonDef& buttonAt(AppState& state, int index) {
    if (index < 0 || index >= static_cast<int>(state.ButtonDefs.size()))
        throw ScalerError(Err::Subscript, QStringLiteral("Subscript out of range"));
    return state.ButtonDefs[static_cast<size_t>(index)];
}

// The stored channel-0 value of a data type, as the Value of button `button`. A stored value
// beyond 16 bits (read from the scaler or loaded) is refused: nullopt, and the button keeps its
// value.
std::optional<int16_t> storedValue16(const AppState& state, int dataType, int button,
                                     OutsideValues& outside) {
    if (dataType < DT_FIRST || dataType > DT_LAST)
        throw ScalerError(Err::Subscript, QStringLiteral("Subscript out of range"));
    return outside.fit<int16_t>(
        dataType, 0, state.dt(dataType).Value[0],
        QStringLiteral("button %1 shows it as a 16-bit number and keeps its value")
            .arg(button + 1));
}

} // namespace

void Main_SetupButton(int16_t index, const QString& functionName, const QString& aliasText,
                      QSqlDatabase& conn, AppContext& ctx, ButtonStripTarget& strip) {
    StepRunner step(ctx.errors, MainModule::Code, QStringLiteral("Main_SetupButton"));
    OutsideValues outside(ctx.errors, MainModule::Code, QStringLiteral("Main_SetupButton"));
    using namespace DbValue;

    // 2. The function's row, by name; only the first row is used.
    std::optional<QSqlRecord> row;
    qint64 rowid = 0;
    if (!step([&] {
            QSqlQuery q(conn);
            // The columns used below only: every column of a result is described field by
            // field, and this runs for each button at every start.
            if (ParameterDb::firstRow(
                    q,
                    QStringLiteral("SELECT rowid, ButtonNumber, MessageType, Repeatable, "
                                   "RepeatInterval, Mode, ProgramLink, min, max, command "
                                   "FROM CustomFunctions WHERE Name = ?"),
                    functionName)) {
                rowid = q.value(0).toLongLong();
                row = q.record();
            }
        }))
        return;

    // 3. No row: the record stays as it was.
    if (row) {
        const QSqlRecord& r = *row;
        const QString alias = trimBlanks(aliasText);
        // 4. Alias.
        if (!step([&] { buttonAt(ctx.state, index).setAlias(alias); }))
            return;
        // 5. The row remembers the button that took it, stored at once. A row that already
        // names this button is left alone: every start shows all ten buttons again, and each
        // write of the file costs a flush to disk. One read as naming it needs no statement.
        if (!step([&] {
                const QVariant stored = r.value(QStringLiteral("ButtonNumber"));
                if (stored.typeId() == QMetaType::LongLong && stored.toLongLong() == index)
                    return;
                QSqlQuery u(conn);
                if (!u.prepare(QStringLiteral("UPDATE CustomFunctions SET ButtonNumber = ? "
                                              "WHERE rowid = ? AND ButtonNumber IS NOT ?")))
                    ParameterDb::raise(u);
                u.addBindValue(static_cast<int>(index));
                u.addBindValue(rowid);
                u.addBindValue(static_cast<int>(index));
                if (!u.exec())
                    ParameterDb::raise(u);
            }))
            return;
        // 6. The button shows its alias.
        if (!step([&] { buttonAt(ctx.state, index).setCaption(alias); }))
            return;
        // 7. - 10.
        if (!step([&] {
                buttonAt(ctx.state, index).MessageType =
                    toInt<int16_t>(r.value(QStringLiteral("MessageType")));
            }))
            return;
        if (!step([&] {
                buttonAt(ctx.state, index).Repeatable =
                    toBool16(r.value(QStringLiteral("Repeatable")));
            }))
            return;
        if (!step([&] {
                const QVariant v = r.value(QStringLiteral("RepeatInterval"));
                if (!v.isNull() && toDouble(v) > 0)
                    buttonAt(ctx.state, index).RepeatInterval = toInt<int16_t>(v);
            }))
            return;
        if (!step([&] {
                buttonAt(ctx.state, index).Mode = toInt<int16_t>(r.value(QStringLiteral("Mode")));
            }))
            return;

        // 11. / 12. The value: a select button's input, any other the stored value.
        if (!step([&] {
                ButtonDef& b = buttonAt(ctx.state, index);
                if (b.Mode != 0) {
                    if (const auto v = storedValue16(ctx.state, b.MessageType, index, outside))
                        b.Value = *v;
                    return;
                }
                const QVariant link = r.value(QStringLiteral("ProgramLink"));
                const QString linkText = link.isNull() ? QString() : link.toString();
                if (linkText.isEmpty()) {
                    b.Value = 0;
                    return;
                }
                QSqlQuery q(conn);
                const QString sql =
                    QStringLiteral("SELECT Channel FROM ProgramSource WHERE Source = ? AND ") +
                    (ctx.state.Settings.ShowSDI ? QStringLiteral("AvailSDI")
                                                : QStringLiteral("AvailNOTSDI")) +
                    QStringLiteral(" = true");
                b.Value = ParameterDb::firstRow(q, sql, linkText) ? toInt<int16_t>(q.value(0)) : 0;
            }))
            return;

        // 13. Limits of increment, decrement, toggle and command buttons.
        if (!step([&] {
                ButtonDef& b = buttonAt(ctx.state, index);
                if (b.Mode > 0 && b.Mode <= 4) {
                    const int16_t mn = toInt<int16_t>(r.value(QStringLiteral("min")));
                    const int16_t mx = toInt<int16_t>(r.value(QStringLiteral("max")));
                    b.min = mn;
                    b.max = mx;
                }
            }))
            return;
        // 14. Command.
        if (!step([&] {
                const QVariant c = r.value(QStringLiteral("command"));
                buttonAt(ctx.state, index).command = c.isNull() ? int16_t(0) : toInt<int16_t>(c);
            }))
            return;
        // 15. To the strip.
        if (!step([&] { strip.PassButtonState(index, buttonAt(ctx.state, index).toText()); }))
            return;
    }
    // 16. Renew the captions.
    step([&] { strip.InitiliseButtons(); });
}

void Main_ButtonRefresh(int16_t i_messagetype, int32_t value, AppContext& ctx,
                        ButtonStripTarget& strip) {
    StepRunner step(ctx.errors, MainModule::Code, QStringLiteral("Main_ButtonRefresh"));
    OutsideValues outside(ctx.errors, MainModule::Code, QStringLiteral("Main_ButtonRefresh"));
    if (i_messagetype != 0) {
        if (!step([&] { strip.ValueSet(i_messagetype, value, outside); }))
            return;
        step([&] { strip.PassButtonState(0, ctx.state.ButtonDefs[0].toText()); });
        return;
    }
    for (int i = 0; i <= 9; ++i) {
        ButtonDef& b = ctx.state.ButtonDefs[static_cast<size_t>(i)];
        if (!step([&] {
                if (b.Mode <= 0)
                    return;
                // A record loaded from a setup file may name a data type the table does not hold.
                if (b.MessageType < DT_FIRST || b.MessageType > DT_LAST) {
                    outside.refuse(Err::Subscript, DT_BUTTON_OPTION, i, b.MessageType,
                                   QStringLiteral("button %1 shows it as its data type, which "
                                                  "holds no setting; the button keeps its value")
                                       .arg(i + 1));
                    return;
                }
                if (const auto v = storedValue16(ctx.state, b.MessageType, i, outside))
                    b.Value = *v;
            }))
            return;
        if (!step([&] { strip.PassButtonState(i, b.toText()); }))
            return;
    }
}

void Main_ShowButtonRow(QComboBox* functionList, QLineEdit* aliasBox, const ButtonDef& def) {
    // The stored alias is copied before the function is selected: the list's change handler may
    // replace the stored alias with the function's proposed one.
    // The code units as stored (no byte-order detection).
    QString alias(reinterpret_cast<const QChar*>(def.Alias.data()),
                  static_cast<qsizetype>(def.Alias.size()));
    const qsizetype nul = alias.indexOf(QChar(0));
    if (nul >= 0)
        alias.truncate(nul);
    const auto storedAlias = def.Alias;
    const int16_t functionIndex = def.FunctionIndex;
    if (functionList && functionIndex >= -1 && functionIndex < functionList->count())
        functionList->setCurrentIndex(functionIndex);
    if (!aliasBox)
        return;
    // A button never given an alias (no setup loaded, or a read gave it another function) shows
    // the name its function proposes, which selecting the function put into the box.
    const bool neverAssigned =
        std::all_of(storedAlias.begin(), storedAlias.end(), [](char16_t c) { return c == 0; });
    if (neverAssigned && functionList && functionList->currentIndex() >= 0)
        return;
    // A box that already holds this alias (as typed, without the blanks that fill the stored
    // field) is left alone: the operator may be typing in it.
    ButtonDef shown;
    shown.setAlias(aliasBox->text());
    if (shown.Alias != storedAlias)
        aliasBox->setText(alias);
}
