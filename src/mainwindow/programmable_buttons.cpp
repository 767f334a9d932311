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

// A function's row of table CustomFunctions: the columns used, and where it is stored.
struct FunctionRow {
    qint64 rowid = 0;
    QSqlRecord record;
};

// The first row named `functionName`; nullopt when there is none. A failing query raises.
std::optional<FunctionRow> functionRow(QSqlDatabase& conn, const QString& functionName) {
    QSqlQuery q(conn);
    // The columns used below only: every column of a result is described field by field, and
    // this runs for each button at every start.
    if (!ParameterDb::firstRow(
            q,
            QStringLiteral("SELECT rowid, ButtonNumber, MessageType, Repeatable, RepeatInterval, "
                           "Mode, ProgramLink, min, max, command FROM CustomFunctions WHERE "
                           "Name = ?"),
            functionName))
        return std::nullopt;
    return FunctionRow{q.value(0).toLongLong(), q.record()};
}

// Fills ButtonDefs(index) from its function's row, one step at a time. Each member runs a group
// of steps and returns false when the operator chose to leave the procedure.
class ButtonFromRow {
public:
    ButtonFromRow(StepRunner& step, AppContext& ctx, QSqlDatabase& conn, int16_t index,
                  const FunctionRow& row)
        : m_step(step), m_ctx(ctx), m_conn(conn), m_index(index), m_row(row) {}

    // The alias (already trimmed), the row's ButtonNumber, and the caption showing the alias.
    bool takeAlias(const QString& alias) {
        if (!m_step([&] { button().setAlias(alias); }))
            return false;
        if (!m_step([&] { storeButtonNumber(); }))
            return false;
        return m_step([&] { button().setCaption(alias); });
    }

    // MessageType, Repeatable, RepeatInterval (kept when the row gives none above 0) and Mode.
    bool takeBehaviour() {
        using namespace DbValue;
        if (!m_step([&] { button().MessageType = toInt<int16_t>(column("MessageType")); }))
            return false;
        if (!m_step([&] { button().Repeatable = toBool16(column("Repeatable")); }))
            return false;
        if (!m_step([&] {
                const QVariant v = column("RepeatInterval");
                if (!v.isNull() && toDouble(v) > 0)
                    button().RepeatInterval = toInt<int16_t>(v);
            }))
            return false;
        return m_step([&] { button().Mode = toInt<int16_t>(column("Mode")); });
    }

    // The value: a select button's input, any other button the stored value of its data type (a
    // stored value beyond 16 bits is refused through `outside`, and the button keeps its value).
    bool takeValue(OutsideValues& outside) {
        return m_step([&] {
            ButtonDef& b = button();
            if (b.Mode != 0) {
                if (const auto v = storedValue16(m_ctx.state, b.MessageType, m_index, outside))
                    b.Value = *v;
                return;
            }
            b.Value = selectedInput();
        });
    }

    // The limits of increment, decrement, toggle and command buttons, then the command.
    bool takeLimitsAndCommand() {
        using namespace DbValue;
        if (!m_step([&] {
                ButtonDef& b = button();
                if (b.Mode > 0 && b.Mode <= 4) {
                    const int16_t mn = toInt<int16_t>(column("min"));
                    const int16_t mx = toInt<int16_t>(column("max"));
                    b.min = mn;
                    b.max = mx;
                }
            }))
            return false;
        return m_step([&] {
            const QVariant c = column("command");
            button().command = c.isNull() ? int16_t(0) : toInt<int16_t>(c);
        });
    }

private:
    ButtonDef& button() { return buttonAt(m_ctx.state, m_index); }
    QVariant column(const char* name) const { return m_row.record.value(QLatin1String(name)); }

    // The row remembers the button that took it, stored at once. A row that already names this
    // button is left alone: every start shows all ten buttons again, and each write of the file
    // costs a flush to disk. One read as naming it needs no statement.
    void storeButtonNumber() {
        const QVariant stored = column("ButtonNumber");
        if (stored.typeId() == QMetaType::LongLong && stored.toLongLong() == m_index)
            return;
        QSqlQuery u(m_conn);
        if (!u.prepare(QStringLiteral("UPDATE CustomFunctions SET ButtonNumber = ? "
                                      "WHERE rowid = ? AND ButtonNumber IS NOT ?")))
            ParameterDb::raise(u);
        u.addBindValue(static_cast<int>(m_index));
        u.addBindValue(m_row.rowid);
        u.addBindValue(static_cast<int>(m_index));
        if (!u.exec())
            ParameterDb::raise(u);
    }

    // The input a select button chooses: the channel of the program source its row links to,
    // among the sources of the current SDI setting; 0 without a link or such a source.
    int16_t selectedInput() {
        const QVariant link = column("ProgramLink");
        const QString linkText = link.isNull() ? QString() : link.toString();
        if (linkText.isEmpty())
            return 0;
        QSqlQuery q(m_conn);
        const QString sql =
            QStringLiteral("SELECT Channel FROM ProgramSource WHERE Source = ? AND ") +
            (m_ctx.state.Settings.ShowSDI ? QStringLiteral("AvailSDI")
                                          : QStringLiteral("AvailNOTSDI")) +
            QStringLiteral(" = true");
        return ParameterDb::firstRow(q, sql, linkText) ? DbValue::toInt<int16_t>(q.value(0)) : 0;
    }

    StepRunner& m_step;
    AppContext& m_ctx;
    QSqlDatabase& m_conn;
    int16_t m_index;
    const FunctionRow& m_row;
};

} // namespace

void Main_SetupButton(int16_t index, const QString& functionName, const QString& aliasText,
                      QSqlDatabase& conn, AppContext& ctx, ButtonStripTarget& strip) {
    StepRunner step(ctx.errors, MainModule::Code, QStringLiteral("Main_SetupButton"));
    OutsideValues outside(ctx.errors, MainModule::Code, QStringLiteral("Main_SetupButton"));

    std::optional<FunctionRow> row;
    if (!step([&] { row = functionRow(conn, functionName); }))
        return;

    // No row: the record stays as it was.
    if (row) {
        ButtonFromRow button(step, ctx, conn, index, *row);
        if (!button.takeAlias(DbValue::trimBlanks(aliasText)) || !button.takeBehaviour() ||
            !button.takeValue(outside) || !button.takeLimitsAndCommand())
            return;
        // The strip takes the record.
        if (!step([&] { strip.PassButtonState(index, buttonAt(ctx.state, index).toText()); }))
            return;
    }
    // The strip renews all its captions.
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
