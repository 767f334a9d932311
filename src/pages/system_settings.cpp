#include "system_settings.h"

#include "app_context.h"
#include "firmware_module.h"
#include "page_frame.h"
#include "parameter_protocol.h"
#include "window_services.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace {
constexpr int kMaxPrintedLines = 32767;
constexpr int kDataTypeSave = 200;
} // namespace

QStringList displayedLines(const QPlainTextEdit& box, int width) {
    QStringList lines;
    const QTextDocument* doc = box.document();
    for (QTextBlock b = doc->begin(); b.isValid() && lines.size() < kMaxPrintedLines;
         b = b.next()) {
        const QString text = b.text();
        const QTextLayout* layout = b.layout();
        if (box.lineWrapMode() == QPlainTextEdit::NoWrap || !layout || layout->lineCount() < 2) {
            lines << text.left(width);
            continue;
        }
        for (int i = 0; i < layout->lineCount() && lines.size() < kMaxPrintedLines; ++i) {
            const QTextLine l = layout->lineAt(i);
            lines << text.mid(l.textStart(), l.textLength()).left(width);
        }
    }
    return lines;
}

void installSystemAndSettingsHandlers(PageFrame& f) {
    frm_Main& w = f.window();
    AppContext& ctx = f.context();

    // Store: the scaler keeps its current settings as its power-on defaults.
    f.on(QStringLiteral("cmd_scalerstore_Click"), [&ctx](int) {
        StepRunner step(ctx.errors, PageModule::Main, QStringLiteral("cmd_scalerstore_Click"));
        step([&] {
            QByteArray reply;
            User_ProtocolTXRX(ctx, CMD_WRITE, 0, 1, kDataTypeSave, reply, false);
        });
    });

    // Reset: the scaler restarts; the handler returns once the unit's identification has been
    // listened for. Progress and outcome go to the firmware window (loaded hidden when it is not
    // open), which shows them when next opened; a failed reset is not reported here.
    f.on(QStringLiteral("cmd_scaler_reset_Click"), [&ctx](int) {
        StepRunner step(ctx.errors, PageModule::Main, QStringLiteral("cmd_scaler_reset_Click"));
        step([&] {
            QString ident;
            if (ctx.services.firmwareIdent)
                ctx.services.firmwareIdent(ident);
            else
                Firmware_GetIdent(ctx, ident);
        });
    });

    // Refresh: the report of the selected option, under the hourglass.
    f.on(QStringLiteral("CMD_SETTINGS_REFRESH_Click"), [&w, &ctx](int) {
        StepRunner step(ctx.errors, PageModule::Main, QStringLiteral("CMD_SETTINGS_REFRESH_Click"));
        bool presets = false;
        step([&] {
            auto* o = w.ctl<QAbstractButton>(controlObjectName("opt_settings_toshow", 0));
            presets = o && o->isChecked();
        });
        cls_WaitCursor wait;
        wait.SetCursor(ScreenPointer::Hourglass);
        step([&] { w.Main_UpdateSettingsWindow(presets ? 0 : 1); });
    });

    // Print: the report's lines as the box shows them, at most 79 characters each, as one
    // document on the default printer. A missing or unusable printer is no fault of the program:
    // the operator is told so in one plain box (the cause goes to the log as well), nothing is
    // printed, and nothing counts toward the reporter's end of the program.
    f.on(QStringLiteral("cmd_settings_print_Click"), [&w, &ctx](int) {
        StepRunner step(ctx.errors, PageModule::Main, QStringLiteral("cmd_settings_print_Click"));
        QString problem;
        bool printed = true;
        step([&] {
            auto* box = w.ctl<QPlainTextEdit>(QStringLiteral("txt_settings"));
            if (!box)
                throw ScalerError(Err::ObjectRequired);
            printed = ctx.prompter.printLines(displayedLines(*box), problem);
        });
        if (printed)
            return;
        ctx.errors.logEntry(PageModule::Main, QStringLiteral("cmd_settings_print_Click"),
                            Err::PrinterError, problem);
        ctx.prompter.message(QStringLiteral("Print"),
                             problem + QStringLiteral("\r\nNothing was printed."),
                             PromptIcon::Information);
    });
}
