#pragma once
// Moving every parameter at once between the scaler and DataTypeTable: User_ReadSettings reads
// each data type that bulk transfers include, channel by channel, into the table; scaler_program
// writes each writable value of the table back. Both run on the caller's thread and keep the
// window alive only through the link's waits; the caller brackets them (menus, status timer,
// progress window) and refreshes the controls afterwards.
//
// Each runs as one TransferRun (transfer_run.h): a scaler that stops answering, or whose link
// closes, stops it there and is drawn off-line with one box. Both drive a percentage bar given
// as any object with the integer properties "max" and "Value" (the progress window's
// progress_image); a null bar is left out. Both stop when AppState::AbortRequested is set:
// User_ReadSettings clears it when it starts, scaler_program does not, so an abort left set by an
// earlier step stops it before its first write.

#include <cstdint>

struct AppContext;
class QObject;

// Reads every bulk data type. True when the loop ran to its end, or ended on an abort after a
// per-input data type; False when an abort came after a data type with one value, when the
// operator stopped on a reported error, or when the scaler was lost (it stopped answering, or
// its link closed: the read stops there, and the table keeps every value it held). A read left
// unanswered amid answers, or answered with a damaged answer (its checksum wrong, its value not
// six hex digits), leaves the old value and is reported; a refused one leaves it silently.
// NotBulk values 0..9 are cleared. Every value read is marked as read
// (AppState::ValueUnread). The button functions (ButtonDefs 0..9) follow data type 170 when the
// loop was not aborted on a data type with one value; a function number beyond 16 bits is refused
// (OutsideValues): that button keeps its function.
bool User_ReadSettings(AppContext& ctx, QObject* progressBar);

// Writes every value the bulk program includes (read-only and NotBulk data types are skipped),
// on the channels of each data type's range; ShowSDI adds channel 10. False when an abort or the
// loss of the scaler stopped it. A missing acknowledgement amid answers is reported and
// programming goes on.
bool scaler_program(AppContext& ctx, QObject* progressBar);
