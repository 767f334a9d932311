#pragma once
// The scaler's link state as the panel holds and draws it, and the loss of the scaler.
//
// setScalerState is the only way the state changes: it sets ScalerOnline (whether exchanges go
// to the scaler) and ScalerDisabled (whether the scaler is drawn off-line), and has the window
// draw the state it names (lamp, menus, status poll and, off-line, the box that says so) through
// AppContext::drawScaler, which the main window registers while it exists. Without the window the
// flags alone change.
//
// A scaler that stops answering is given up (giveUpScaler) by the transfer run that counted its
// misses (transfer_run.h) or by the status poll, exactly as a link that closes under the program:
// the link is declared lost and nothing more goes out. tellScalerLoss then draws it off-line,
// once, whoever comes first.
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

// A macro's own state, drawn over the link state while it records, plays or pauses; Stopped
// draws the scaler on-line again.
enum class MacroDisplay { Recording, Playing, Paused, Stopped };

// Unanswered exchanges in a row that mean the scaler has stopped answering in a transfer (0.3 s
// of silence at the scaler's 100 ms answer time); one or two misses amid answers are a line's
// hiccup.
constexpr int UnansweredInARowLost = 3;

// What the operator reads of a scaler off-line, and why one was given up.
inline const QString ScalerOfflineText = QStringLiteral("Scaler OFF-Line");
inline const QString ScalerStoppedAnswering = QStringLiteral("The scaler stopped answering.");
inline const QString ScalerAnswersDamaged =
    QStringLiteral("The scaler's answers arrive damaged: check the link's settings (Tools > "
                   "Communications > Communications Port) and the cable.");

void setScalerState(AppContext& ctx, ScalerState to, const QString& offlineBox = QString());

// The box that tells the operator the scaler is off-line: "Communications", `text` (empty:
// "Scaler OFF-Line").
void showOfflineBox(Prompter& prompter, const QString& text = QString());

// Gives up a scaler that has stopped answering (or whose answers cannot be read, `why`): its link
// is let go as one that closed under the program, and nothing more goes out.
void giveUpScaler(AppContext& ctx, const QString& why = ScalerStoppedAnswering);

// Tells a loss of the scaler that nobody has told yet: the scaler is drawn off-line with one box,
// `box`, or the off-line box when it is empty. False when there is no such loss.
bool tellScalerLoss(AppContext& ctx, const QString& box = QString());
