#pragma once
// What the single boxes of the detailed timing tab do while the operator types: each box stores its
// value in DetailedTiming and converts it at once into the values that follow from it (the other
// unit of its row, the scan rate, the frame rate, the pixel clock), writing those boxes.
//
// Two readings turn a box's text into a number:
//  - the locale reading: the whole text as a number of the user's locale (its decimal separator;
//    digit grouping is not accepted, so a shown "20.677" can never read as 20677), or failing that
//    with "." as the decimal point, the form every box of the tab is written in. Anything else is a
//    type mismatch, reported through the error reporter;
//  - the leading-number reading (timing::leadingNumber), which never fails.

#include "detailed_timing.h"

#include <QString>
#include <functional>

class ErrorControl;
class ResolutionEditorModel;

class DetailedFields {
public:
    // Takes over the model's box-change hook: every written box is first handed to `onShown` (the
    // window shows the text), then the line-period box's change reaction runs.
    DetailedFields(ResolutionEditorModel& model, ErrorControl& errors);
    std::function<void(DetailedBox)> onShown;

    // The key-up reaction of a box; `periodKey` is a release of the main keyboard's full stop
    // (not the keypad's decimal key), which only the pixel-clock box looks at.
    void keyUp(DetailedBox box, bool periodKey = false);
    // The focus-loss reaction; true when the box has one (the ten horizontal boxes and the scan
    // rate).
    bool lostFocus(DetailedBox box);
    // Runs on every change of the line-period box's text.
    void txt_htotalu_Change();
    // Recomputes every time, the scan rate and the frame rate from the pixel clock box.
    void pixelclockcalc();

    // The locale reading; raises ScalerError (type mismatch) for a text that is no number.
    static double localeNumber(const QString& text);

    enum class Rule { Locale, Leading };
    struct Reaction;

private:
    void runPattern(const Reaction& r, DetailedBox box, const QString& procedure);
    void scanRateKeyUp();
    void refreshKeyUp();
    void pixelKeyUp(bool periodKey);
    double read(Rule rule, const QString& text) const;
    void show(DetailedBox box);

    ResolutionEditorModel& m_model;
    ErrorControl& m_errors;
};
