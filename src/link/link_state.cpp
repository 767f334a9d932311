#include "link_state.h"

#include "app_context.h"

void setScalerState(AppContext& ctx, ScalerState to, const QString& offlineBox) {
    AppState& s = ctx.state;
    s.ScalerOnline = to == ScalerState::Online || to == ScalerState::Asking;
    switch (to) {
    case ScalerState::Online:
        s.ScalerDisabled = 0;
        break;
    case ScalerState::Offline:
    case ScalerState::WrongVersion:
        s.ScalerDisabled = 1;
        break;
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
    r.text = text.isEmpty() ? QStringLiteral("Scaler OFF-Line") : text;
    r.icon = PromptIcon::Information;
    r.topmost = true;
    prompter.message(r);
}
