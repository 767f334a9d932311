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
