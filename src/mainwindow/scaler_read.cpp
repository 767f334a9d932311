#include "scaler_read.h"

#include "app_context.h"
#include "bulk_transfer.h"
#include "frm_main.h"
#include "programmable_buttons.h"

#include "HiResPerc.h"
#include "frm_progress.h"

#include <QLabel>
#include <QTimer>

namespace {

// Menus, panel and status poll off for the read; the progress window is unloaded and everything
// is back on every way out.
class ReadBracket {
public:
    explicit ReadBracket(frm_Main& w) : m_w(w) {
        m_w.Main_DisableMenu(false, true);
        m_w.tmr_readvariablesettings()->stop();
    }
    ~ReadBracket() {
        m_w.progressWindow()->Unload();
        m_w.Main_DisableMenu(true, true);
        frm_Main::enableTimer(m_w.tmr_readvariablesettings());
    }
    ReadBracket(const ReadBracket&) = delete;
    ReadBracket& operator=(const ReadBracket&) = delete;

private:
    frm_Main& m_w;
};

} // namespace

bool Main_ReadScalerSettings(frm_Main& w) {
    AppContext& ctx = w.context();
    AppState& s = ctx.state;
    StepRunner step(ctx.errors, QStringLiteral("frm_main"),
                    QStringLiteral("Main_ReadScalerSettings"));
    bool done = false;
    {
        ReadBracket bracket(w);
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
        const bool was = s.ScalerOnline;
        s.ScalerOnline = false;
        w.Main_SetControls();
        s.ScalerOnline = was;
    });
    return done;
}
