#include "install_resolution.h"

#include "app_context.h"
#include "frm_main.h"
#include "frm_resCreateEdit.h"
#include "link_state.h"
#include "list_loader.h"
#include "long_operation.h"
#include "resolution_store.h"
#include "small_services.h"
#include "window_services.h"

#include <QAction>
#include <QComboBox>
#include <QSqlDatabase>
#include <QTimer>

void installResolution(frm_Main& main, AppContext& ctx) {
    main.setMenuHandler(QStringLiteral("mnu_tools_resolution"),
                        [&main, &ctx] { mnu_tools_resolution_Click(main, ctx); });
}

void mnu_tools_resolution_Click(frm_Main& main, AppContext& ctx) {
    StepRunner step(ctx.errors, QStringLiteral("frm_main"),
                    QStringLiteral("mnu_tools_resolution_Click"));
    AppState& s = ctx.state;
    // The hourglass (set once the editor has closed) goes back last; menus and the status poll
    // are off until the handler ends, whichever way it ends.
    cls_WaitCursor wait;
    LongOperationGuard guard(ctx);
    if (!step([&] {
            auto* editor = new frm_resCreateEdit(ctx, &main);
            editor->setAboutHandler([&main](QWidget*) { main.mnu_about_Click(); });
            editor->show();
            ctx.forms.waitWhileLoaded(QStringLiteral("frm_resCreateEdit"));
        }))
        return;
    wait.SetCursor(ScreenPointer::Hourglass);
    QSqlDatabase db = QSqlDatabase::database(main.databaseConnection(), false);
    if (!step([&] { Main_ResArraytoResDB(db, true, ctx); }))
        return;
    if (!step([&] {
            for (int i = 0;; ++i) {
                auto* list = main.ctl<QComboBox>(QStringLiteral("cbo_set_opimage(%1)").arg(i));
                if (!list)
                    break;
                Main_LoadListDB(list, db,
                                QStringLiteral("Select Name From Resolution  ORDER BY inumber"),
                                ctx.errors);
            }
        }))
        return;
    if (!step([&] { main.Main_SetControls(); }))
        return;
    bool reopened = false;
    if (!step([&] {
            ctx.link.CloseLink();
            reopened = ctx.link.OpenLink(s.CurrentLink.CommsActiveChannel);
        }))
        return;
    if (reopened || s.DemoMode) {
        // The link is back: a scaler drawn on-line is drawn so again; one drawn off-line stays so
        // until the operator brings it on-line (it is never sent to while drawn off-line).
        if (s.ScalerDisabled == 0)
            step([&] { setScalerState(ctx, ScalerState::Online); });
    } else {
        // The link did not come back: the window says so instead of passing for on-line, and the
        // off-line state decides which menus and controls are live (the poll stays off).
        step([&] { main.Main_scaler_State(ScalerState::Offline); });
    }
}
