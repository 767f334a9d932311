// User_ProtocolTXRX: the guard at its entry, the macro recorder, the table, the frame and the
// exchange, in that order.
#include "parameter_protocol.h"

#include "app_context.h"
#include "resync_scope.h"
#include "transfer_run.h"

#include <optional>

namespace {

const QString kModule = QStringLiteral("mod_scler_user_commands");
const QString kProcedure = QStringLiteral("User_ProtocolTXRX : ");
constexpr int16_t kMacroCountMax = 32767;

// What happens to an exchange before anything is sent: refused (a data type or channel outside
// the table would be stored out of bounds or put a wrong data type on the line), or skipped (the
// link closed or the scaler off-line: nothing happens). A link that closed under the program is
// not "closed": its exchange goes on and fails, unreported (the loss is told on its own). A write
// on a closed link while the scaler counts as on-line is not done either: the setting never
// reached the scaler (demo mode keeps its closed link quiet). A write raised while the controls
// are brought in line with the table sends a value only when the panel knows it: a value never
// read or loaded would overwrite the scaler's own.
std::optional<int32_t> settledAtEntry(AppContext& ctx, int32_t cmd, int channel, int32_t dataType) {
    const AppState& st = ctx.state;
    if (dataType < DT_FIRST || dataType > DT_LAST ||
        !((channel >= 0 && channel < ChannelCount) || channel == 255)) {
        ctx.errors.Adderror(kModule, kProcedure, Err::InvalidCall, true);
        return TXRX_FAILED;
    }
    if (!st.ScalerOnline || ResyncScope::silences(st))
        return TXRX_DONE;
    if (!ctx.link.IsOpen() && !ctx.link.wasLost())
        return cmd == CMD_WRITE && !st.DemoMode ? TXRX_FAILED : TXRX_DONE;
    if (cmd == CMD_WRITE && channel != 255 && ResyncScope::withholds(st, dataType, channel))
        return TXRX_DONE;
    return std::nullopt;
}

// A recording macro keeps every write, also one refused as busy afterwards. The count is a 16-bit
// number: once full, further writes are not recorded and the first of them is reported. False
// when the operator stopped at that report.
bool record(AppContext& ctx, int32_t cmd, int channel, int32_t value, int32_t dataType) {
    AppState& st = ctx.state;
    if (cmd != CMD_WRITE || st.MacroState != MacroRecording)
        return true;
    if (st.MacroCount < kMacroCountMax) {
        st.MacroFullReported = false;
        ++st.MacroCount;
        st.MacroBuffer.resize(std::size_t(st.MacroCount) + 1);
        st.MacroBuffer[std::size_t(st.MacroCount)] =
            MacroRecord{cmd, int16_t(channel), value, dataType};
        return true;
    }
    if (st.MacroFullReported)
        return true;
    st.MacroFullReported = true;
    return ctx.errors.Adderror(kModule, kProcedure, Err::Overflow, true);
}

} // namespace

int32_t User_ProtocolTXRX(AppContext& ctx, int32_t cmd, int channel, int32_t value,
                          int32_t dataType, QByteArray& reply, bool quiet) {
    AppState& st = ctx.state;
    if (const std::optional<int32_t> settled = settledAtEntry(ctx, cmd, channel, dataType))
        return *settled;
    if (!record(ctx, cmd, channel, value, dataType))
        return TXRX_FAILED;
    // No nesting: neither inside another exchange nor inside a block transfer, whose frames
    // would be split by this one.
    if (st.ProtocolBusy || ctx.link.busy())
        return TXRX_BUSY;
    BusyGuard busy(st);

    // The table follows every write, whatever happens next.
    if (cmd == CMD_WRITE && channel != 255) {
        st.dt(dataType).Value[std::size_t(channel)] = value;
        st.ValueUnread[std::size_t(dataType - DT_FIRST)].reset(std::size_t(channel));
    }
    const ParameterFrame::Frame frame = ParameterFrame::build(cmd, channel, dataType, value);

    // Demo mode sends nothing; read-only data types are kept in the table only.
    if (st.DemoMode)
        return TXRX_FAILED;
    const bool read = cmd == CMD_READ;
    if (!read && st.dt(dataType).ReadOnly != 0)
        return TXRX_DONE;

    // A read's answer is a line that echoes the command, channel and data type, or is a refusal;
    // a write is settled as soon as "F4040" begins a line. The miss is made only when one
    // happens: this runs for every exchange.
    const Heard heard = TransferRun::exchange(
        ctx, ParameterExchange{frame.view(), read, ctx.link.timings().answerMs},
        [&] {
            TransferRun::Miss m;
            m.where = QStringLiteral("data type %1, channel %2").arg(dataType).arg(channel);
            m.module = kModule;
            m.procedure = kProcedure;
            m.number = read ? Err::ReadNotAnswered : Err::WriteNotAcknowledged;
            m.quiet = quiet;
            return m;
        },
        reply);
    return heard == Heard::Answer || (heard == Heard::Refusal && read) ? TXRX_DONE : TXRX_FAILED;
}
