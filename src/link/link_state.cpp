/*
 * Turns a scaler state into the ScalerOnline and ScalerDisabled flags and hands drawing to the
 * window's drawScaler callback when one is registered. A lost link is told through tellScalerLoss,
 * which draws it off-line with a box when the window exists, or otherwise sets the flags and shows
 * the box itself.
 */
#include "link_state.h"

#include "app_context.h"

void setScalerState(AppContext& ctx, ScalerState to, const QString& offlineBox) {
    AppState& s = ctx.state;
    // Asking counts as on-line, so exchanges go out before anything is drawn.
    s.ScalerOnline = to == ScalerState::Online || to == ScalerState::Asking;
    switch (to) {
    case ScalerState::Online:
        s.ScalerDisabled = 0;
        break;
    case ScalerState::Offline:
    case ScalerState::WrongVersion:
        s.ScalerDisabled = 1;
        break;
    // Both leave ScalerDisabled as it was and skip drawScaler.
    case ScalerState::Asking:
    case ScalerState::Held:
        return;
    }
    if (ctx.drawScaler)
        ctx.drawScaler(to, offlineBox);
}

void showOfflineBox(Prompter& prompter, const QString& text) {
    PromptRequest r;
    r.title = QStringLiteral("Communications");
    r.text = text.isEmpty() ? ScalerOfflineText : text;
    r.icon = PromptIcon::Information;
    r.topmost = true;
    prompter.message(r);
}

void giveUpScaler(AppContext& ctx, const QString& why) {
    ctx.link.declareLost(why);
}

bool tellScalerLoss(AppContext& ctx, const QString& box) {
    // A loss is told only while takeLoss still holds one.
    if (!ctx.link.takeLoss())
        return false;
    const AppState& s = ctx.state;
    if (ctx.drawScaler) {
        // Demo mode draws nothing of the link; a scaler drawn off-line has been drawn and said.
        if (!s.DemoMode && s.ScalerDisabled == 0)
            setScalerState(ctx, ScalerState::Offline, box);
        // True even when nothing was redrawn: the loss has been taken either way.
        return true;
    }
    // Without the window: the state, and the box.
    setScalerState(ctx, ScalerState::Offline);
    showOfflineBox(ctx.prompter, box);
    return true;
}
