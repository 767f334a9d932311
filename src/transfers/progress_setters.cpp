/*
 * Sets the members of a progress window by their object names, found with findChild, so any form
 * with matching child names works. Bar values go through setBarProperty, which records a refused
 * property in the error log. Text and enable changes simply skip a member that is not there.
 */
#include "progress_setters.h"

#include "error_control.h"

#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace {

void setBarProperty(ErrorControl* errors, QWidget* form, const char* property, int value,
                    const char* procedure) {
    if (!form)
        return;
    QObject* bar = form->findChild<QObject*>(QStringLiteral("progress_image"));
    if (!bar)
        return;
    // setProperty returns false when the bar has no declared property of that name (Qt then adds a
    // dynamic one) or the value cannot be converted to it. Only in that case, and only when an
    // error log is set, is Err::InvalidProperty recorded.
    if (!bar->setProperty(property, value) && errors)
        errors->Adderror(QStringLiteral("mod_scaler_imageccir"), QString::fromLatin1(procedure),
                         Err::InvalidProperty, true);
}

} // namespace

void ProgressSetters::Image_SetProgress(int value, QWidget* form) const {
    setBarProperty(errors, form, "Value", value, "Image_SetProgress");
}

void ProgressSetters::Image_SetProgressMax(int value, QWidget* form) const {
    // While ImageAbort is set, the maximum keeps its earlier value, but Image_SetProgress still
    // writes Value.
    if (imageAbort && *imageAbort)
        return;
    setBarProperty(errors, form, "max", value, "Image_SetProgressMax");
}

void ProgressSetters::Image_SetProgressText(const QString& text, QWidget* form) const {
    if (!form)
        return;
    if (auto* label = form->findChild<QLabel*>(QStringLiteral("lbl_imgstate")))
        label->setText(text);
}

void ProgressSetters::Image_SetAbortEnable(bool enabled, QWidget* form) const {
    if (!form)
        return;
    if (auto* button = form->findChild<QWidget*>(QStringLiteral("cmd_progress_abort")))
        button->setEnabled(enabled);
}

void ProgressSetters::Image_SetProgramEnable(bool enabled, QWidget* form) const {
    if (!form)
        return;
    if (auto* button = form->findChild<QWidget*>(QStringLiteral("cmd_program_image")))
        button->setEnabled(enabled);
}
