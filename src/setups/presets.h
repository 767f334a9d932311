#pragma once
// The scaler's five presets (0..4): programming PresetArray into the scaler, reading it back, and
// saving and loading it as a preset file. None of these needs a window: the progress window is
// optional, and the settings view is refreshed through a callback the caller passes.
//
// On the scaler, a preset is reached through data types 241 (start of programming), 243 (an
// entry's data type), 242 (an entry's value) and 244 (the entry count), on the preset's number as
// channel; the scaler keeps the place in the entry list itself.

#include "data_type_ids.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

struct AppContext;
class frm_progress;

// Module texts of the preset reports.
inline const QString kUserCommandsModule = QStringLiteral("mod_scler_user_commands");
inline const QString kReadPresetsModule =
    QStringLiteral("Tamberlin - mod_Scaler_User_commands (Code)  (Read Only)");

// The number a preset answer carries: nullopt when the answer is not usable (10 characters or
// fewer, a refusal "F0000...", or digits that are not hexadecimal).
std::optional<qint64> presetAnswerNumber(const QByteArray& reply);

// Writes presets 0..4 into the scaler. Every preset gets its start write; the entries go last to
// first, and entries whose data type is 128 or less are passed over. A refused start write skips
// the preset; a refused entry type write skips that entry's value. A scaler lost on the way (it
// stopped answering, or its link closed) stops the programming there, off-line, with one box
// (transfer_run.h). `progress` (may be null) is the progress window the caller shows.
void User_ProgramPresets(AppContext& ctx, frm_progress* progress);

// Reads presets 0..4 from the scaler, stopping when AbortRequested is set or when the scaler is
// lost (as for programming), then calls `showPresets` (the settings view lists the presets), also
// after an abort. A count beyond 101 is read as 101 (one line in the log). PresetArray is replaced
// only by a read that ran to its end with every exchange answered (True); an abort, a lost scaler,
// an unanswered exchange or an error report answered No leave it as it was (False).
bool User_ReadPresets(AppContext& ctx, frm_progress* progress,
                      const std::function<void()>& showPresets = {});

// Offers the save dialog and writes PresetArray as a preset file. False when the dialog was
// cancelled or the file could not be written (reported; any old file is left as it was).
bool User_SavePresets(AppContext& ctx);

// Offers the open dialog and reads a preset file into PresetArray. False when the dialog was
// cancelled or the file could not be read (reported once; PresetArray unchanged). Lines that
// cannot be used are reported once for the file and skipped; the rest is loaded (True).
bool User_LoadPresets(AppContext& ctx);

// The same without the dialog.
bool loadPresetFile(AppContext& ctx, const QString& path);
bool savePresetFile(AppContext& ctx, const QString& path);
