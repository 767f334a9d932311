#pragma once
// What the resolution editor window shows and works on, without the window: the timing records
// (ModelineRecord, ScalerParams, DetailedTiming), the state of the controls the procedures read and
// write (interlace boxes, polarity buttons, flag boxes, the texts of the detailed boxes and of the
// frame "Scaler - On screen values"), and the procedures that compute them. The window shows these
// texts and forwards the operator's actions; hooks tell it when texts change.

#include "detailed_timing.h"
#include "modeline.h"
#include "vesa_timing.h"

#include <QString>
#include <array>
#include <functional>

class ErrorControl;
class Prompter;

// The labels of the frame "Scaler - On screen values" and the scaler modeline line.
struct ScalerDisplay {
    QString txt_title;
    QString txt_interlaced;
    QString txt_hfreq;
    QString txt_clkline;
    QString txt_linefield;
    QString txt_hactive;
    QString txt_vactive;
    QString txt_hstart;
    QString txt_vstart;
    QString txt_hsync;
    QString txt_vsync;
    QString txt_pol;
    QString txt_vml; // the 122-character scaler modeline line
};

class ResolutionEditorModel {
public:
    ResolutionEditorModel(Prompter& prompter, ErrorControl& errors);

    ModelineRecord modeline;
    ScalerParams scaler;
    DetailedTiming detailed;

    // --- controls the procedures read and write -------------------------------------------
    // Quick tab "  Interlaced" (0 clear, 1 checked, 2 grey); the detailed tab's box mirrors it.
    int interlacedBox() const { return m_interlaced; }
    void setInterlacedBox(int value);
    // Polarity pairs; the quick and detailed pairs always show the same choice (-1 = none).
    PolarityButtons polarityButtons() const { return m_polarity; }
    // Selects member `index` of the horizontal (vertical) pairs as a click on it does: a button
    // already selected runs nothing; otherwise both polarity words follow (0 -> -1, else 0).
    void selectHPolarity(int index);
    void selectVPolarity(int index);
    int chk_flags_rgb = 0;
    int chk_flags_ccir = 0;
    QString txt_name;

    const QString& boxText(DetailedBox box) const { return m_boxes[static_cast<int>(box)]; }
    // Writes a box's text; a changed text raises onBoxChanged (the line-period box's change
    // reaction runs there), an unchanged one raises nothing.
    void setBoxText(DetailedBox box, const QString& text);

    const ScalerDisplay& display() const { return m_display; }

    // Hooks for the window (and the single boxes' reactions).
    std::function<void(DetailedBox)> onBoxChanged;
    std::function<void()> onDisplayChanged;

    // --- modeline and scaler parameters ----------------------------------------------------
    // Reads a modeline text (runs of spaces in `text` are reduced), selects the polarity buttons
    // it names, derives ScalerParams and shows them. Raises ScalerError on a malformed text or a
    // zero HTotal (callers report it); the fields read before the fault keep their new values.
    void Modeline_Parse(QString& text, int16_t& interlaced);
    // Shows ScalerParams in the labels and the scaler modeline line.
    void fill_scaler_parameters();
    // "&Linux > Scaler": parses a copy of the text; failures are reported. True when it was read.
    bool cmd_convert_Click(const QString& txt_modeline);
    // "Copy to Clipboard": puts the scaler modeline line on the clipboard as plain text.
    bool Toolbar1_ButtonClick();

    // --- VESA timing ------------------------------------------------------------------------
    // Checks the frame rate, computes the timing (GTF or CVT) and parses it. A refused frame rate
    // shows "Frame Rate out of range" and computes nothing; the result tells the caller whether a
    // new timing was made. GTF errors are raised to the caller; CVT reports its own.
    bool Modeline_ByRefresh(double width, double height, double frameRate, int16_t& interlaced,
                            bool useGtf);

    // --- detailed timing ----------------------------------------------------------------------
    void cmd_clear_Click();
    void detailed_calc_pixelclk();
    void validate_Detailed();
    bool validate_check();
    bool calc_detailed_parameters();
    bool fill_detailed_parameters();
    void format_detailed_paramaeters();
    // Writes the 23 boxes from DetailedTiming.
    void redisplay();

private:
    void showBox(DetailedBox box);
    void changed();

    Prompter& m_prompter;
    ErrorControl& m_errors;
    int m_interlaced = 0;
    PolarityButtons m_polarity{-1, -1};
    std::array<QString, kDetailedBoxCount> m_boxes;
    ScalerDisplay m_display;
};
