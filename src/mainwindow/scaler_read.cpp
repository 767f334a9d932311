#include "scaler_read.h"

#include "app_context.h"
#include "bulk_transfer.h"
#include "frm_main.h"
#include "long_operation.h"
#include "programmable_buttons.h"
#include "resync_scope.h"

#include "HiResPerc.h"
#include "frm_progress.h"

#include <QLabel>
#include <QTimer>

bool Main_ReadScalerSettings(frm_Main& w) {
    AppContext& ctx = w.context();
    StepRunner step(ctx.errors, QStringLiteral("frm_main"),
                    QStringLiteral("Main_ReadScalerSettings"));
    bool done = false;
    {
        // A long operation; the progress window is unloaded and everything is back on every way
        // out.
        LongOperationGuard guard(ctx);
        guard.progressOpen();
        frm_progress& progress = w.progressWindow().window();
        if (!step([&] {
                progress.Show(&w);
                progress.lbl_imgstate()->setText(QStringLiteral("Reading Settings"));
            }))
            return false;
        if (!step([&] { done = User_ReadSettings(ctx, progress.progress_image()); }))
            return false;
        step([&] { progress.lbl_imgstate()->setText(QString()); });
    }
    // The values read are shown without being sent back.
    step([&] { Main_ButtonRefresh(0, 0, ctx, w.stripTarget()); });
    step([&] {
        ResyncScope silent(ctx.state, ResyncScope::Silent);
        w.Main_SetControls();
    });
    return done;
}
