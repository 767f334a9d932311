#pragma once
// The program's own configuration in the per-user settings store: the link in use, the remembered
// paths, the operator's preferences and one section per configured scaler unit.
//
// The store is QSettings with organisation and application "OMBRA2" in the native format. On
// Linux that is the text file $XDG_CONFIG_HOME/OMBRA2/OMBRA2.conf (~/.config/OMBRA2/OMBRA2.conf
// when XDG_CONFIG_HOME is unset), with the groups [SCALERControl], [MultiUnitControl0],
// [MultiUnitControl1], ..., [Engineering] and [Help]. Blanks in value names appear there as "%20"
// ("Active%20Channel").
//
// Loading never stops half-way: a value that does not convert (or is out of range) takes its own
// default and the rest still loads; when the load is complete, the bad values are raised together
// as one ScalerError (13 type mismatch, or 6 overflow when every bad value was out of range) for
// the caller's error step. A store that cannot be written raises ScalerError 70.

#include <QString>
#include <optional>

struct AppState;

// The store's names.
namespace ConfigStore {
inline const QString Organisation = QStringLiteral("OMBRA2");
inline const QString Application = QStringLiteral("OMBRA2");
inline const QString ProgramSection = QStringLiteral("SCALERControl");
// Unit n's section: "MultiUnitControl" followed by n in decimal.
QString unitSection(int n);
// The engineering access code lives in a section of its own, which Reg_SaveSettings never writes.
inline const QString EngineeringSection = QStringLiteral("Engineering");
inline const QString EngineeringCodeKey = QStringLiteral("AccessCode");
inline const QString DefaultEngineeringCode = QStringLiteral("QJX");
// The address of the maker's web page (Help menu), also in a section of its own.
inline const QString HelpSection = QStringLiteral("Help");
inline const QString WebAddressKey = QStringLiteral("WebAddress");
inline const QString DefaultWebAddress = QStringLiteral("https://www.ombra2.example/");
// The largest upper bound of MultiUnitArray accepted from the store.
constexpr int MaxUnitUpperBound = 4;
// "Number of Channels" read as the upper bound of MultiUnitArray, by the one rule for loading and
// start-up alike: a whole number (a fraction rounded half to even) from 0 to MaxUnitUpperBound;
// otherwise nullopt and `error` 13 (not a number) or 6 (out of range).
std::optional<int> unitUpperBound(const QString& text, int& error);
} // namespace ConfigStore

// Reads the program section into state.Settings and state.CurrentLink (paths default to the
// program folder), plus the engineering access code.
void Reg_LoadSettings(AppState& state);
// Writes the program section in its fixed order; "Number of Channels" is the current upper bound
// of state.MultiUnitArray.
void Reg_SaveSettings(const AppState& state);
// Reads unit sections 0 .. upper bound of state.MultiUnitArray into its elements.
void Reg_LoadMultiUnit(AppState& state);
// Writes unit sections 0 .. upper bound, then "Number of Channels" in the program section.
void Reg_SaveMultiUnit(const AppState& state);
