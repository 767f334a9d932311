#pragma once
// The parameter command protocol: one call reads or writes one data type on one channel of the
// scaler. The command goes on the line as "F", command, channel, data type, (value), checksum and
// a carriage return, all as ASCII hex digits; the scaler answers a read with a 16-character line
// and acknowledges a write with "F4040".

#include "transfer_run.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

struct AppContext;

constexpr int32_t CMD_WRITE = 0;
constexpr int32_t CMD_READ = 128;

constexpr int32_t TXRX_FAILED = 0; // no answer in time, refused at entry, or demo mode
constexpr int32_t TXRX_DONE = 1;   // exchanged, or skipped (link closed, offline, read-only)
constexpr int32_t TXRX_BUSY =
    2; // another exchange or a block transfer is in progress; nothing sent

// Reads (CMD_READ) or writes (CMD_WRITE) `dataType` (128..256) on `channel` (0..10, or 255 for a
// write that leaves the table alone). `reply` receives what the link returned and is left as it
// was when nothing is sent; a read that returns TXRX_DONE has the answer in it from its "F" (a
// usable answer, or a refusal). `quiet` suppresses the report of a missing answer. A read answer
// whose checksum is wrong or whose value cannot be read is no answer: the exchange fails as an
// unanswered one. A link lost (closed under the program, or given up on a silent scaler) fails the
// exchange unreported: its loss is told once, on its own. Inside a TransferRun the report of an
// exchange left without an answer waits for the run to know whether the scaler still answers
// (transfer_run.h).
int32_t User_ProtocolTXRX(AppContext& ctx, int32_t cmd, int channel, int32_t value,
                          int32_t dataType, QByteArray& reply, bool quiet);

// The checksum of a frame given as hex text ("46" and the pairs of the fields that follow): the
// low byte of the sum of the field bytes, returned as hex text of its two characters.
QByteArray User_CreateChecksum(const QByteArray& hexText);

// True when an answer may be used: not empty, not a refusal ("F0000..."), longer than 6
// characters, and its checksum digits (just before the last character) match the pairs before.
bool User_CheckChecksum(const QByteArray& reply);

// True when `reply` holds a refusal: a line that begins with "F0000".
bool isRefusal(QByteArrayView reply);

// The value field of an answer (from its "F"): the hex digits from the eighth character on, as
// many as the answer's length less 10 (six for a 16-character answer). nullopt when one of them is
// not a hex digit, or when there are more than 8 or the value is beyond 32 bits signed. An answer
// of 10 characters or fewer has the value 0.
std::optional<int32_t> answerValue(const QByteArrayView reply);

// The value of an answer that may be used: a line of 16 characters (its carriage return among
// them), not a refusal, its checksum right and its six value digits hex; nullopt otherwise.
std::optional<int32_t> usableAnswerValue(const QByteArray& answer);

// A read of the parameter kind sent as the literal frame `frame` (the counts of the resolution
// table and of the test cards, whose frames the scaler takes as they are), answered by a line that
// begins with `head` or by a refusal. The rules of User_ProtocolTXRX's reads hold (the answer is
// found where it stands, a damaged answer is none, the transfer run in progress is told), but the
// table, the macro recorder and ProtocolBusy are left alone: it runs inside a block transfer.
// TXRX_DONE and `value` when a usable answer came; TXRX_DONE with the refusal in `reply` when the
// scaler refused; TXRX_FAILED when no usable answer came (`miss` reported through the run in
// progress, or at once without one) or the link is lost.
int32_t readLiteralFrame(AppContext& ctx, QByteArrayView frame, QByteArrayView head, int ms,
                         TransferRun::Miss miss, QByteArray& reply, int32_t& value);
