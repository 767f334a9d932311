#include "parameter_protocol.h"

#include "app_context.h"
#include "resync_scope.h"
#include "transfer_run.h"

namespace {

const QString kModule = QStringLiteral("mod_scler_user_commands");
const QString kProcedure = QStringLiteral("User_ProtocolTXRX : ");
// The most of a reply quoted in an error report (a normal answer is 16 characters).
constexpr qsizetype kReplyShownMax = 64;
constexpr int16_t kMacroCountMax = 32767;

// Reads hex digits from the left up to the first character that is not one (none gives 0).
uint32_t leadingHex(const QByteArray& s) {
    uint32_t v = 0;
    for (char c : s) {
        const int d = hexDigitValue(c);
        if (d < 0)
            break;
        v = v * 16 + uint32_t(d);
    }
    return v;
}

// The reply as an error report quotes it: a flooding peer's endless text is cut short.
QString shownReply(const QByteArray& reply) {
    if (reply.size() <= kReplyShownMax)
        return QString::fromLatin1(reply);
    return QString::fromLatin1(reply.left(kReplyShownMax)) +
           QStringLiteral("... (%1 bytes)").arg(reply.size());
}

QByteArray upperHex(uint32_t v) {
    return QByteArray::number(v, 16).toUpper();
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The upper-case hex digits of v without leading zeros ("0" for 0) into out; returns how many.
int hexDigitsOf(uint32_t v, char* out) {
    char rev[8];
    int n = 0;
    do {
        rev[n++] = kHexDigits[v & 0xFu];
        v >>= 4;
    } while (v != 0);
    for (int i = 0; i < n; ++i)
        out[i] = rev[n - 1 - i];
    return n;
}

// Holds ProtocolBusy for the rest of an exchange and clears it on every way out.
class BusyGuard {
public:
    explicit BusyGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyGuard() { m_flag = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& m_flag;
};

constexpr QByteArrayView kAcknowledged("F4040");
constexpr QByteArrayView kRefused("F0000");

// Sends `frame` and waits for its answer: for a read a line that begins with `head`, for a write
// an acknowledgement (`head`), or for either a refusal (a line that begins with "F0000"). The run
// in progress is told how it went; a miss
// (`makeMiss()`) is reported through it, or at once without one. A read's answer is handed on from
// its "F"; one that cannot be used (its checksum wrong, its value unreadable) is no answer. With
// `value`, the usable answer's value goes there.
template <class MakeMiss>
int32_t exchange(AppContext& ctx, QByteArrayView frame, bool read, QByteArrayView head, int ms,
                 const MakeMiss& makeMiss, QByteArray& reply, int32_t* value) {
    // A scaler already lost hears nothing more, and its loss is told once, on its own: the
    // exchange fails without a report.
    if (ctx.link.wasLost()) {
        TransferRun::linkLost(ctx, makeMiss());
        return TXRX_FAILED;
    }
    bool answered = ctx.link.SendAndWaitForAnswer(frame, {head, kRefused}, read, reply, ms);
    const bool refused = answered && reply.startsWith(kRefused);
    if (answered && read && !refused) {
        const std::optional<int32_t> v = usableAnswerValue(reply);
        if (!v)
            answered = false; // a damaged answer is none
        else if (value)
            *value = *v;
    }
    if (answered && !(refused && !read)) {
        TransferRun::answered(ctx);
        return TXRX_DONE;
    }
    if (ctx.link.wasLost()) {
        // The link closed under the exchange: that is the loss, not a missing answer.
        TransferRun::linkLost(ctx, makeMiss());
        return TXRX_FAILED;
    }
    TransferRun::Miss miss = makeMiss();
    // The report quotes the frame as hex text, and what came back.
    miss.detail =
        (read ? QStringLiteral("Failed to read : ") : QStringLiteral("Failed to write : ")) +
        shownReply(reply) + QStringLiteral(" : ") +
        QString::fromLatin1(ScalerLink::TextToHex(frame.toByteArray()));
    if (refused) {
        // The scaler refused the write: it is there, and the refusal is reported.
        TransferRun::answered(ctx);
        if (miss.shown)
            ctx.errors.Adderror(miss.module, miss.procedure + miss.detail, miss.number, true);
        return TXRX_FAILED;
    }
    // No answer came (nothing, nothing a scaler sends, or a damaged answer): the transfer's run
    // decides whether the scaler is still there before the miss is reported.
    TransferRun::unanswered(ctx, std::move(miss));
    return TXRX_FAILED;
}

} // namespace

int32_t User_ProtocolTXRX(AppContext& ctx, int32_t cmd, int channel, int32_t value,
                          int32_t dataType, QByteArray& reply, bool quiet) {
    AppState& st = ctx.state;

    // A data type or channel outside the table would be stored out of bounds or put a wrong data
    // type on the line: refuse it before anything happens.
    if (dataType < DT_FIRST || dataType > DT_LAST ||
        !((channel >= 0 && channel < ChannelCount) || channel == 255)) {
        ctx.errors.Adderror(kModule, kProcedure, Err::InvalidCall, true);
        return TXRX_FAILED;
    }

    // 1. Link closed or scaler offline: nothing happens. A link that closed under the program is
    // not "closed": its exchange goes on below and fails, unreported (the loss is told on its
    // own). A write on a closed link while the scaler counts as on-line is not done either: the
    // setting never reached the scaler (demo mode keeps its closed link quiet).
    if (!st.ScalerOnline || ResyncScope::silences(st))
        return TXRX_DONE;
    if (!ctx.link.IsOpen() && !ctx.link.wasLost())
        return cmd == CMD_WRITE && !st.DemoMode ? TXRX_FAILED : TXRX_DONE;

    // A write raised while the controls are brought in line with the table sends a value only
    // when the panel knows it: a value never read or loaded would overwrite the scaler's own.
    if (cmd == CMD_WRITE && channel != 255 && ResyncScope::withholds(st, dataType, channel))
        return TXRX_DONE;

    // 2. A recording macro keeps every write, also one refused as busy below. The count is a
    // 16-bit number: once full, further writes are not recorded and the first of them is reported.
    if (cmd == CMD_WRITE && st.MacroState == MacroRecording) {
        if (st.MacroCount < kMacroCountMax) {
            st.MacroFullReported = false;
            ++st.MacroCount;
            st.MacroBuffer.resize(std::size_t(st.MacroCount) + 1);
            st.MacroBuffer[std::size_t(st.MacroCount)] =
                MacroRecord{cmd, int16_t(channel), value, dataType};
        } else if (!st.MacroFullReported) {
            st.MacroFullReported = true;
            if (!ctx.errors.Adderror(kModule, kProcedure, Err::Overflow, true))
                return TXRX_FAILED;
        }
    }

    // 3. No nesting: neither inside another exchange nor inside a block transfer, whose frames
    // would be split by this one.
    if (st.ProtocolBusy || ctx.link.busy())
        return TXRX_BUSY;

    // 4.
    BusyGuard busy(st.ProtocolBusy);

    // 5. The table follows every write, whatever happens next.
    if (cmd == CMD_WRITE && channel != 255) {
        st.dt(dataType).Value[std::size_t(channel)] = value;
        st.ValueUnread[std::size_t(dataType - DT_FIRST)].reset(std::size_t(channel));
    }

    // 6. The frame: "F", command, channel, the first two digits of the data type, (the value's
    // low six digits), the two digits of the checksum (the low byte of the sum of the fields'
    // pairs) and a carriage return. It is built in place: this runs for every exchange.
    char frame[24];
    int len = 0;
    frame[len++] = 'F';
    const auto put2 = [&](uint32_t v) {
        frame[len++] = kHexDigits[(v >> 4) & 0xFu];
        frame[len++] = kHexDigits[v & 0xFu];
    };
    put2(uint32_t(cmd) & 0xFFu);
    put2(uint32_t(channel) & 0xFFu);
    char digits[8];
    const int dtDigits = hexDigitsOf(uint32_t(dataType), digits);
    for (int i = 0; i < qMin(dtDigits, 2); ++i)
        frame[len++] = digits[i];
    if (cmd == CMD_WRITE)
        for (int shift = 20; shift >= 0; shift -= 4)
            frame[len++] = kHexDigits[(uint32_t(value) >> shift) & 0xFu];
    uint16_t sum = 0;
    for (int pos = 1; pos < len; pos += 2) {
        uint32_t pair = 0;
        for (int j = pos; j < qMin(pos + 2, len); ++j) {
            const int d = hexDigitValue(frame[j]);
            if (d < 0)
                break;
            pair = pair * 16 + uint32_t(d);
        }
        sum = uint16_t(sum + pair);
    }
    const int sumDigits = hexDigitsOf(sum, digits);
    for (int i = qMax(0, sumDigits - 2); i < sumDigits; ++i)
        frame[len++] = digits[i];
    frame[len++] = '\r';
    const QByteArrayView bytes(frame, len);

    // 7. Demo mode sends nothing.
    if (st.DemoMode)
        return TXRX_FAILED;

    // 9. Read-only data types are kept in the table only.
    if (cmd != CMD_READ && st.dt(dataType).ReadOnly != 0)
        return TXRX_DONE;

    const bool read = cmd == CMD_READ;
    // Made only when an exchange fails: this runs for every exchange.
    const auto miss = [&] {
        TransferRun::Miss m;
        m.where = QStringLiteral("data type %1, channel %2").arg(dataType).arg(channel);
        m.module = kModule;
        m.procedure = kProcedure;
        m.number = read ? Err::ReadNotAnswered : Err::WriteNotAcknowledged;
        m.shown = !quiet;
        return m;
    };
    // 8. A read's answer is a line that echoes the command, channel and data type ("F" and the
    // frame's next six characters) or is a refusal; a line before it is dropped. A write is
    // settled as soon as "F4040" begins a line: the rest of the acknowledgement, if the scaler
    // sends one, is dropped with the stale input of the next exchange.
    return exchange(ctx, bytes, read, read ? bytes.first(7) : kAcknowledged,
                    ctx.link.timings().answerMs, miss, reply, nullptr);
}

int32_t readLiteralFrame(AppContext& ctx, QByteArrayView frame, QByteArrayView head, int ms,
                         TransferRun::Miss miss, QByteArray& reply, int32_t& value) {
    return exchange(
        ctx, frame, true, head, ms, [&miss] { return std::move(miss); }, reply, &value);
}

QByteArray User_CreateChecksum(const QByteArray& hexText) {
    uint16_t sum = 0;
    for (qsizetype pos = 2; pos < hexText.size(); pos += 4) {
        const QByteArray chars = ScalerLink::HexToText(hexText.mid(pos, 4));
        sum = uint16_t(sum + leadingHex(chars));
    }
    return ScalerLink::TextToHex(upperHex(sum).right(2));
}

bool User_CheckChecksum(const QByteArray& reply) {
    const qsizetype len = reply.size();
    if (len == 0 || reply.startsWith("F0000") || len <= 6)
        return false;
    int sum = 0;
    for (qsizetype pos = 1; pos + 1 <= len - 4; pos += 2) {
        // Characters that are not hex digits count as 0.
        int pair = 0;
        for (qsizetype j = pos; j < pos + 2; ++j)
            pair = pair * 16 + qMax(0, hexDigitValue(reply.at(j)));
        sum += pair;
        if (sum > 32767) // beyond the 16-bit sum: a long run of garbage, never an answer
            return false;
    }
    // The last two upper-case hex digits of the sum must stand before the line end; a sum of one
    // digit never matches the two characters there.
    return sum >= 16 && reply.at(len - 3) == kHexDigits[(sum >> 4) & 0xF] &&
           reply.at(len - 2) == kHexDigits[sum & 0xF];
}

bool isRefusal(QByteArrayView reply) {
    for (qsizetype at = 0; at < reply.size();) {
        if (reply.sliced(at).startsWith(kRefused))
            return true;
        const qsizetype cr = reply.indexOf('\r', at);
        if (cr < 0)
            return false;
        at = cr + 1;
    }
    return false;
}

std::optional<int32_t> answerValue(const QByteArrayView reply) {
    const qsizetype count = reply.size() - 10;
    if (count > 8)
        return std::nullopt;
    uint64_t v = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const int d = hexDigitValue(reply.at(7 + i));
        if (d < 0)
            return std::nullopt;
        v = v * 16 + uint64_t(d);
    }
    if (v > uint64_t(INT32_MAX))
        return std::nullopt;
    return int32_t(v);
}

std::optional<int32_t> usableAnswerValue(const QByteArray& answer) {
    if (answer.size() != 16 || !answer.endsWith('\r') || !User_CheckChecksum(answer))
        return std::nullopt;
    return answerValue(answer);
}
