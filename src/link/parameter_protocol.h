#pragma once
// The parameter command protocol: one call reads or writes one data type on one channel of the
// scaler, as every control, the status poll and the whole transfers do. The frame and its answer
// are parameter_frame.h's; the exchange and what the transfer run in progress is told of it are
// transfer_run.h's.

#include "parameter_frame.h"

#include <QByteArray>
#include <cstdint>

struct AppContext;

constexpr int32_t TXRX_FAILED = 0; // no answer in time, refused at entry, or demo mode
constexpr int32_t TXRX_DONE = 1;   // exchanged, or skipped (link closed, offline, read-only)
constexpr int32_t TXRX_BUSY = 2;   // another exchange or a block transfer is in progress; nothing
                                   // sent

// Reads (CMD_READ) or writes (CMD_WRITE) `dataType` (128..256) on `channel` (0..10, or 255 for a
// write that leaves the table alone). `reply` receives what the link returned and is left as it
// was when nothing is sent; a read that returns TXRX_DONE has the answer in it from its "F" (a
// usable answer, or a refusal). `quiet` suppresses the report of a missing answer. A read answer
// whose checksum is wrong or whose value cannot be read is no answer: the exchange fails as an
// unanswered one. A link lost (closed under the program, or given up on a silent scaler) fails the
// exchange unreported: its loss is told once, on its own. Inside a TransferRun the report of an
// exchange left without an answer waits for the run to know whether the scaler still answers.
int32_t User_ProtocolTXRX(AppContext& ctx, int32_t cmd, int channel, int32_t value,
                          int32_t dataType, QByteArray& reply, bool quiet);
