#pragma once
// One exchange with the scaler, judged as the protocol reads it: a frame goes out and what it
// waits for comes back in time (an answer), comes back as a refusal, does not come (nothing),
// comes only in a form that cannot be used (damaged), or the link is found lost. Nothing here
// counts or reports: the transfer run (transfer_run.h) does, for every exchange a transfer makes.
//
// A parameter frame is answered by a line: a read by its answer, a write by its acknowledgement
// ("F4040"), either by a refusal ("F0000"); which bytes those are: answer_scan.h. A block frame is
// answered by the bytes up to an end text (an acknowledgement frame), by a whole block frame, or
// by a count of bytes, which the caller may further judge usable or not. Bytes that came but
// answer nothing (a block frame's garbage, a wrong checksum, a line too short) make a damaged
// miss, no silence.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <functional>

class ScalerLink;

enum class Heard {
    Answer,   // answered, usably
    Refusal,  // the scaler refused (it is there)
    Nothing,  // no answer in time: nothing came
    Damaged,  // something came, but no answer that can be used (a wrong checksum or length)
    LinkLost, // the link closed under the exchange, or had been given up
};

// A parameter frame: a read (`read`) or a write, waited for `ms`.
struct ParameterExchange {
    QByteArrayView frame;
    bool read = true;
    int ms = 0;
};

// A block frame and what answers it.
struct BlockExchange {
    enum class Awaits {
        EndText, // the bytes up to and including `endText`
        Frame,   // one whole block frame ('S', its count, that many bytes)
        Count,   // `count` bytes
    };
    QByteArray frame;
    bool hex = false; // `frame` is hex text whose pairs spell the bytes sent
    Awaits awaits = Awaits::EndText;
    QByteArray endText;
    int count = 0;
    int ms = 0;
    // Whether an answer that came can be used (a frame long enough, its fields within their
    // bounds); none: every answer can.
    std::function<bool(const QByteArray& answer)> usable;
};

// `reply` receives the answer (a read's from its "F"; a write's acknowledgement head or refusal
// line), or what came instead. With `value`, a read's usable value goes there.
[[nodiscard]] Heard exchangeFrame(ScalerLink& link, const ParameterExchange& exchange,
                                  QByteArray& reply, int32_t* value = nullptr);
[[nodiscard]] Heard exchangeFrame(ScalerLink& link, const BlockExchange& exchange,
                                  QByteArray& reply);
