#pragma once
// The programmable front-panel buttons: ButtonDefs (one ButtonDef per button 0..9) built from
// table CustomFunctions and handed to the on-screen button strip as 120-unit texts.

#include <QSqlDatabase>
#include <QString>
#include <cstdint>

struct AppContext;
struct ButtonDef;
class OutsideValues;
class QComboBox;
class QLineEdit;

// What the buttons need from the on-screen strip. The main window hands its strip through this.
class ButtonStripTarget {
public:
    virtual ~ButtonStripTarget() = default;
    // Replaces the strip's copy of button `index` by the record the 120-unit text carries. An
    // index outside 0..9 raises ScalerError(Err::Subscript).
    virtual void PassButtonState(int index, const QString& text) = 0;
    // Renews all ten captions from the strip's copies.
    virtual void InitiliseButtons() = 0;
    // Data type `messageType` now has `value`: lamps and the copies of that data type follow. A
    // value a copy cannot hold is refused through `outside`, and that copy keeps its value.
    virtual void ValueSet(int messageType, int value, OutsideValues& outside) = 0;
};

// Rebuilds ButtonDefs(index) from the CustomFunctions row named `functionName` (the text shown in
// cbo_buttonSetup(index)) with the alias `aliasText` (the text of lbl_buttonalias(index)), stores
// index as the row's ButtonNumber, hands the record to the strip and renews its captions. A name
// with no row only renews the captions. Failures are reported step by step (module
// MainModule::Code, procedure "Main_SetupButton"); a stored value beyond 16 bits for the button's
// Value is refused (OutsideValues) and the button keeps its value.
void Main_SetupButton(int16_t index, const QString& functionName, const QString& aliasText,
                      QSqlDatabase& conn, AppContext& ctx, ButtonStripTarget& strip);

// i_messagetype not 0: tells the strip that this data type now has `value`, then hands it
// ButtonDefs(0) again; a value beyond 16 bits for a button that keeps it is refused by the strip
// through this refresh's OutsideValues. i_messagetype 0: every button of Mode 1..5 takes the
// stored channel-0 value of its data type, and every button 0..9 is handed to the strip; no lamp
// changes. A value beyond 16 bits for a button that keeps it, and a record naming a data type the
// table does not hold, are refused (OutsideValues): that button keeps its value.
void Main_ButtonRefresh(int16_t i_messagetype, int32_t value, AppContext& ctx,
                        ButtonStripTarget& strip);

// Shows one button's function and alias on the Buttons page: takes a copy of the stored alias
// first, selects the function at `def.FunctionIndex` when the list has that many items (whose
// change handler may overwrite the stored alias with the function's proposed one), then puts the
// copy into the alias box, so that an alias loaded from a setup survives. The alias is shown up to
// its first NUL. An alias never assigned (all NULs) is not put back while the list shows a
// function: the box keeps the name that function proposed, so the strip's caption names it. A box
// whose text already makes that alias (the same text without the filling blanks) is not rewritten.
void Main_ShowButtonRow(QComboBox* functionList, QLineEdit* aliasBox, const ButtonDef& def);
