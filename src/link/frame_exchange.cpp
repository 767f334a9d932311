#include "frame_exchange.h"

#include "parameter_frame.h"
#include "scaler_link.h"

#include <optional>

namespace {

// What an exchange heard when its answer did not come: the link was lost, nothing came, or only
// what cannot be an answer (`reply`: everything that came meanwhile).
Heard heardInstead(const ScalerLink& link, const QByteArray& reply) {
    if (link.wasLost())
        return Heard::LinkLost;
    return reply.isEmpty() ? Heard::Nothing : Heard::Damaged;
}

} // namespace

Heard exchangeFrame(ScalerLink& link, const ParameterExchange& e, QByteArray& reply,
                    int32_t* value) {
    if (link.wasLost())
        return Heard::LinkLost;
    const QByteArrayView head =
        e.read ? ParameterFrame::echoOf(e.frame) : ParameterFrame::Acknowledgement;
    if (!link.SendAndWaitForAnswer(e.frame, {head, ParameterFrame::Refusal}, reply, e.ms))
        return heardInstead(link, reply);
    if (isRefusal(reply))
        return Heard::Refusal;
    if (!e.read)
        return Heard::Answer;
    // A damaged answer is none.
    const std::optional<int32_t> v = usableAnswerValue(reply);
    if (!v)
        return Heard::Damaged;
    if (value)
        *value = *v;
    return Heard::Answer;
}

Heard exchangeFrame(ScalerLink& link, const BlockExchange& e, QByteArray& reply) {
    if (link.wasLost())
        return Heard::LinkLost;
    bool came = false;
    switch (e.awaits) {
    case BlockExchange::Awaits::EndText:
        came = link.SendAndWaitFor(e.frame, e.endText, reply, e.ms, e.hex);
        break;
    case BlockExchange::Awaits::Frame:
        came = link.SendAndReadFrame(e.frame, reply, e.ms, e.hex);
        break;
    case BlockExchange::Awaits::Count:
        came = link.SendAndReadCount(e.frame, reply, e.count, e.ms, e.hex);
        break;
    }
    if (!came)
        return heardInstead(link, reply);
    return !e.usable || e.usable(reply) ? Heard::Answer : Heard::Damaged;
}
