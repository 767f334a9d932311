#pragma once
// The parameter command protocol: one call reads or writes one data type on one channel of the
// scaler. The command goes on the line as "F", command, channel, data type, (value), checksum and
// a carriage return, all as ASCII hex digits; the scaler answers a read with a 16-character line
// and acknowledges a write with "F4040".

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
// was when nothing is sent. `quiet` suppresses the report of a missing answer. A link lost
// (closed under the program, or given up on a silent scaler) fails the exchange unreported: its
// loss is told once, on its own. Inside a TransferRun the report of an exchange left without an
// answer waits for the run to know whether the scaler still answers (transfer_run.h).
int32_t User_ProtocolTXRX(AppContext& ctx, int32_t cmd, int channel, int32_t value,
                          int32_t dataType, QByteArray& reply, bool quiet);

// The checksum of a frame given as hex text ("46" and the pairs of the fields that follow): the
// low byte of the sum of the field bytes, returned as hex text of its two characters.
QByteArray User_CreateChecksum(const QByteArray& hexText);

// True when an answer may be used: not empty, not a refusal ("F0000..."), longer than 6
// characters, and its checksum digits (just before the last character) match the pairs before.
bool User_CheckChecksum(const QByteArray& reply);

// The value field of an answer: the hex digits from the eighth character on, as many as the
// answer's length less 10 (six for a 16-character answer), read up to the first non-hex character.
// At most 8 digits are taken; a value beyond 32 bits signed is not usable (nullopt). An answer of
// 10 characters or fewer has the value 0.
std::optional<int32_t> answerValue(const QByteArray& reply);
