// The bulk read and program: the data types and channels each covers, the sign rules of the
// values read, the percentage bar, and the button functions that follow data type 170.
#include "bulk_transfer.h"

#include "app_context.h"
#include "data_types.h"
#include "outside_values.h"
#include "parameter_protocol.h"
#include "transfer_run.h"

#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace {

const QString kModule = QStringLiteral("mod_scler_user_commands");
constexpr int kUpperBound = DataTypeCount - 1; // the table's upper index, 128

// The percentage bar, reached through its properties; a bar that refuses a value raises error
// 380 to the routine's own error handling. The properties are looked up once for the whole
// transfer (it sets the bar once or twice per data type); a bar without them is set by name,
// which refuses the value.
class Bar {
public:
    explicit Bar(QObject* bar) : m_bar(bar) {
        if (bar) {
            const QMetaObject* meta = bar->metaObject();
            m_max = meta->property(meta->indexOfProperty("max"));
            m_valueProperty = meta->property(meta->indexOfProperty("Value"));
        }
    }
    void setMax(int v) { set(m_max, "max", v); }
    void setValue(int v) { set(m_valueProperty, "Value", v); }
    int value() const {
        if (!m_bar)
            return m_value;
        return (m_valueProperty.isValid() ? m_valueProperty.read(m_bar) : m_bar->property("Value"))
            .toInt();
    }

private:
    void set(const QMetaProperty& property, const char* name, int v) {
        m_value = v;
        if (m_bar && !(property.isValid() ? property.write(m_bar, v) : m_bar->setProperty(name, v)))
            throw ScalerError(Err::InvalidProperty, QStringLiteral("Invalid property value"));
    }
    QPointer<QObject> m_bar;
    QMetaProperty m_max;
    QMetaProperty m_valueProperty;
    int m_value = 0;
};

// The value of a usable answer with the data type's sign rule applied; nullopt for a refusal (a
// damaged answer never comes back from the exchange).
std::optional<int32_t> convertAnswer(const DataTypeRecord& r, const QByteArray& reply) {
    std::optional<int32_t> v = usableAnswerValue(reply);
    if (!v)
        return std::nullopt;
    if (r.Signed8 != 0) {
        if (*v > 127)
            *v -= 256;
    } else if (r.Signed24 != 0) {
        if (*v > 8388607)
            *v -= 16777216;
    }
    return v;
}

} // namespace

bool User_ReadSettings(AppContext& ctx, QObject* progressBar) {
    AppState& s = ctx.state;
    TransferRun run(ctx, QStringLiteral("Reading settings"), kModule,
                    QStringLiteral("User_ReadSettings"));
    Bar bar(progressBar);
    QByteArray reply;
    // The values are read into a copy of the table, which replaces the table's values once the
    // loop is over, unless the scaler was lost: a read that stopped there changes nothing.
    DataTypeTableArray table = s.DataTypeTable;
    std::array<std::bitset<ChannelCount>, DataTypeCount> unread = s.ValueUnread;

    // Stores the value of the answer read for `channel` and marks it as read; the reply is
    // cleared. Only an exchange that was answered stores: a failed one leaves the value as it was.
    int32_t rc = TXRX_FAILED;
    auto take = [&](DataTypeRecord& r, int dataType, int channel) {
        if (rc == TXRX_DONE)
            if (const std::optional<int32_t> v = convertAnswer(r, reply)) {
                r.Value[size_t(channel)] = *v;
                unread[size_t(dataType - DT_FIRST)].reset(size_t(channel));
            }
        reply.resize(0);
    };

    // The loop over the data types: true when it ended so that the button functions follow.
    const auto readEach = [&] {
        reply.resize(0);
        if (!run([&] {
                s.AbortRequested = false;
                bar.setValue(0);
                bar.setMax(kUpperBound);
            }))
            return false;

        for (int i = 0; i <= kUpperBound; ++i) {
            const int dataType = i + DT_FIRST;
            DataTypeRecord& r = table[size_t(i)];
            if (r.PerInput != 0 && r.NotBulk == 0) {
                const ChannelRange range = perInputChannels(r, ChannelUse::BulkRead);
                for (int ch = range.first; ch <= range.last; ++ch)
                    if (!run([&] {
                            rc = User_ProtocolTXRX(ctx, CMD_READ, ch, 0, dataType, reply, false);
                            take(r, dataType, ch);
                        }))
                        return false;
                if (!run([&] { bar.setValue(bar.value() + 1); }))
                    return false;
                // An abort during a per-input data type ends the loop; the routine finishes.
                if (s.AbortRequested)
                    break;
            } else if (r.NotBulk == 0) {
                reply.resize(0);
                if (!run([&] {
                        rc = User_ProtocolTXRX(ctx, CMD_READ, 0, 0, dataType, reply, false);
                    }))
                    return false;
                if (!run([&] { bar.setValue(i); }))
                    return false;
                if (!run([&] { take(r, dataType, 0); }))
                    return false;
            } else {
                for (size_t ch = 0; ch <= 9; ++ch)
                    r.Value[ch] = 0;
            }
            if (s.AbortRequested)
                return false;
        }
        return true;
    };
    const bool finished = readEach();
    if (run.lost())
        return false;
    for (size_t i = 0; i < table.size(); ++i)
        s.DataTypeTable[i].Value = table[i].Value;
    s.ValueUnread = unread;
    if (!finished)
        return false;

    // The front-panel buttons take their functions from data type 170. A button whose function
    // changes loses its alias: the name it shows is then the one its new function proposes. A
    // function number the button cannot hold is refused: that button keeps its function and the
    // buttons after it still take theirs.
    const DataTypeRecord& functions = s.dt(DT_BUTTON_OPTION);
    OutsideValues outside(ctx.errors, kModule, QStringLiteral("User_ReadSettings"));
    for (size_t b = 0; b <= 9; ++b)
        if (!run([&] {
                ButtonDef& def = s.ButtonDefs[b];
                const std::optional<int16_t> function = outside.fit<int16_t>(
                    DT_BUTTON_OPTION, int(b), functions.Value[b],
                    QStringLiteral("a button function is a 16-bit number; the button keeps its "
                                   "function"));
                if (!function)
                    return;
                if (*function != def.FunctionIndex)
                    def.Alias.fill(0);
                def.FunctionIndex = *function;
            }))
            return true;
    run([&] { bar.setValue(kUpperBound); });
    return true;
}

bool scaler_program(AppContext& ctx, QObject* progressBar) {
    AppState& s = ctx.state;
    TransferRun run(ctx, QStringLiteral("Programming settings"), kModule,
                    QStringLiteral("scaler_program"));
    Bar bar(progressBar);
    QByteArray reply;

    if (!run([&] {
            bar.setValue(0);
            bar.setMax(kUpperBound);
        }))
        return true;

    for (int i = 0; i <= kUpperBound; ++i) {
        if (s.AbortRequested)
            return false;
        if (!run([&] { bar.setValue(bar.value() + 1); }))
            return true;
        const int dataType = i + DT_FIRST;
        const DataTypeRecord& r = s.DataTypeTable[size_t(i)];
        const bool writable = r.ReadOnly == 0 && r.NotBulk == 0;
        if (r.PerInput != 0) {
            const ChannelRange range =
                perInputChannels(r, ChannelUse::BulkProgram, s.Settings.ShowSDI);
            for (int ch = range.first; ch <= range.last; ++ch) {
                if (s.AbortRequested)
                    return false;
                if (writable && !run([&] {
                        reply.resize(0);
                        User_ProtocolTXRX(ctx, CMD_WRITE, ch, r.Value[size_t(ch)], dataType, reply,
                                          false);
                    }))
                    return !run.lost();
            }
        } else if (writable) {
            if (!run([&] {
                    reply.resize(0);
                    User_ProtocolTXRX(ctx, CMD_WRITE, 0, r.Value[0], dataType, reply, false);
                }))
                return !run.lost();
        }
    }
    return true;
}
