#pragma once
// Writing step texts, the bar and the button states of a progress window. Each setter reaches its
// member by name on the form it is given, so any window with such members serves:
//   progress_image      a percentage bar with the properties "max" and "Value"
//   lbl_imgstate        the step text (a QLabel)
//   cmd_progress_abort  the Abort button
//   cmd_program_image   a Program button (absent from the shared progress window)
// A null form, or a form without the member, is left alone.

#include <QString>

class QWidget;
class ErrorControl;

struct ProgressSetters {
    ErrorControl* errors = nullptr;   // reports a member that refuses its value
    const bool* imageAbort = nullptr; // while set, Image_SetProgressMax changes nothing

    void Image_SetProgress(int value, QWidget* form) const;
    void Image_SetProgressText(const QString& text, QWidget* form) const;
    void Image_SetProgressMax(int value, QWidget* form) const;
    void Image_SetAbortEnable(bool enabled, QWidget* form) const;
    void Image_SetProgramEnable(bool enabled, QWidget* form) const;
};
