#pragma once
// The scaler's link state as the panel holds and draws it. setScalerState is the only way it
// changes: it sets ScalerOnline (whether exchanges go to the scaler) and ScalerDisabled (whether
// the scaler is drawn off-line), and has the window draw the state it names (lamp, menus, status
// poll and, off-line, the box that says so) through AppContext::drawScaler, which the main window
// registers while it exists. Without the window the flags alone change.
//
// A scaler that stops answering is given up by the exchanges themselves (TransferRun) or by the
// status poll; either way the link is declared lost and tellScalerLoss (transfer_run.h) draws it
// off-line, once.
//
//   setScalerState(ctx, ScalerState::Asking);   // the link is open: ask the version
//   setScalerState(ctx, ScalerState::Online);   // it answered: the window draws it on-line

#include <QString>

struct AppContext;
class Prompter;

enum class ScalerState {
    Online,       // drawn on-line: exchanges go to the scaler
    Offline,      // drawn off-line with its box ("Scaler OFF-Line", or the text given)
    WrongVersion, // drawn off-line as a scaler whose firmware this program does not work with
    Asking,       // exchanges go out, nothing is drawn: the link has just opened and the scaler is
                  // asked what it is, or a tool window uses the link as it stands
    Held,         // nothing goes out, nothing is drawn: before the window exists, or while a unit
                  // switch puts another unit's tables in place
};

// Unanswered exchanges in a row that mean the scaler has stopped answering: a transfer's
// (TransferRun) and the status poll's measure alike. 0.3 s of silence at the scaler's 100 ms
// answer time; one or two misses amid answers are a line's hiccup.
constexpr int UnansweredInARowLost = 3;

void setScalerState(AppContext& ctx, ScalerState to, const QString& offlineBox = QString());

// The box that tells the operator the scaler is off-line: "Communications", `text` (empty:
// "Scaler OFF-Line").
void showOfflineBox(Prompter& prompter, const QString& text = QString());
