#pragma once
// The module names the main window's procedures report under in the error log. They are the
// program's own texts, kept byte for byte: two spellings, because the window's code and its
// start-up, binding and list filling have always reported under different names.

#include <QString>

namespace MainModule {
// The window's code: connecting, scaler state, menus, settings view, buttons, resolution table,
// macro waits and the picture-in-picture preview.
inline const QString Code = QStringLiteral("Tamberlin - mod_Scaler_ControlMain (Code)");
// Start-up (main_init), Form_Load, the control binding and the database lists.
inline const QString ControlMain = QStringLiteral("mod_scler_Controlmain");
} // namespace MainModule
