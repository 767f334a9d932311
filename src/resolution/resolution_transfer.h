#pragma once
// Copying the resolution table into the scaler and reading it back (area 1 of the block frames).
// Entry k of ResolutionArray is item k - 1; each entry is two 32-byte pages:
//   page 0: name (24 bytes, blank-filled), flags byte, HFreq (24 bits), VTotal, polarity code, 0
//   page 1: 0, mode, HTotal, HSync, VSync, HWidth, VHeight, HPos, VPos, 16 zero bytes
// Numbers are unsigned, least significant byte first.

#include "records.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct AppContext;
class QWidget;

namespace ResolutionTransfer {

// The item is one byte (256 entries), but the count read back is one byte as well and carries
// 0 to 255: a table of 256 would read back as empty.
constexpr int MaxEntries = 255;

// Flags byte: R 1, Y 2, C 4, I 8, U 16 (case-sensitive letters anywhere in the text).
int flagsByte(const QString& flags);
QString flagsText(int flagsByte);
// 0 "PP", 1 "NP", 2 "PN", 3 "NN"; nullopt for any other text.
std::optional<int> polarityCode(const QString& sync);

// The 32 data bytes of each page. The entry must have passed unencodableReason().
QByteArray page0(const ResolutionRecord& entry);
QByteArray page1(const ResolutionRecord& entry);

// Why an entry cannot be written into the scaler's bytes; empty when it can.
QString unencodableReason(const ResolutionRecord& entry);

} // namespace ResolutionTransfer

// Both run as a TransferRun (transfer_run.h): a frame left unanswered stops the transfer, its box
// waits for the run to know whether the scaler still answers, and a scaler that has stopped
// answering is lost once, with one box that says where.
//
// Writes entries 1..n of ResolutionArray into the scaler's table. The link is open; progress goes
// to `progressForm` (the shared progress window). True when every page was acknowledged. A table
// that cannot be encoded whole is refused before anything is sent.
bool Resolution_Program(AppContext& ctx, QWidget* progressForm);
// Replaces ResolutionArray with the scaler's table. True when both pages of every entry were
// answered; the array is replaced only then. A page left unanswered or too short, or holding a
// number beyond its 16-bit field (read as a damaged answer, the value logged), sets
// AbortRequested; that, an abort or a count that could not be read leave the array as it was.
bool Resolution_Read(AppContext& ctx, QWidget* progressForm);
