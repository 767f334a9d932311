#pragma once
// The settings listing of the "Settings" page: the five presets, or every value last read from
// the scaler, in words taken from the parameter database.

#include <QSqlDatabase>
#include <QString>

struct AppContext;

// The listing text: showAll 0 lists PresetArray (at most 101 entries a preset), any other value
// lists DataTypeTable (every channel the bulk read fills). A data type the database does not
// name is reported (MainModule::Code, "Main_UpdateSettingsWindow")
// and its line left out; when the operator stops, the result is empty.
QString settingsListing(AppContext& ctx, QSqlDatabase& db, int showAll);
