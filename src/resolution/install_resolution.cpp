// The main window's way into the resolution editor.

#include "frm_resCreateEdit.h"

#include "app_context.h"
#include "frm_main.h"
#include "list_loader.h"
#include "resolution_store.h"
#include "small_services.h"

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
    bool go = step([&] {
        main.Main_DisableMenu(false, true);
        main.tmr_readvariablesettings()->stop();
    });
    go = go && step([&] {
             auto* editor = new frm_resCreateEdit(ctx, &main);
             editor->setAboutHandler([&main](QWidget*) { main.mnu_about_Click(); });
             editor->show();
             ctx.forms.waitWhileLoaded(QStringLiteral("frm_resCreateEdit"));
         });
    if (!go)
        return;
    cls_WaitCursor wait;
    QSqlDatabase db = QSqlDatabase::database(main.databaseConnection(), false);
    go = step([&] { Main_ResArraytoResDB(db, true, ctx); });
    go = go && step([&] {
             for (int i = 0;; ++i) {
                 auto* list = main.ctl<QComboBox>(QStringLiteral("cbo_set_opimage(%1)").arg(i));
                 if (!list)
                     break;
                 Main_LoadListDB(list, db,
                                 QStringLiteral("Select Name From Resolution  ORDER BY inumber"),
                                 ctx.errors);
             }
         });
    go = go && step([&] {
             const bool online = s.ScalerOnline;
             main.Main_SetControls();
             s.ScalerOnline = online;
         });
    if (!go)
        return;
    bool reopened = false;
    go = step([&] {
        ctx.link.CloseLink();
        reopened = ctx.link.OpenLink(s.CurrentLink.CommsActiveChannel);
    });
    if (!go)
        return;
    if (reopened || s.DemoMode) {
        step([&] {
            s.ScalerOnline = true;
            frm_Main::enableTimer(main.tmr_readvariablesettings());
        }) &&
            step([&] { main.Main_DisableMenu(true, true); });
    } else {
        // The link did not come back: the window says so instead of passing for on-line, and the
        // off-line state decides which menus and controls are live.
        step([&] { main.Main_scaler_State(0, 3); });
    }
}
