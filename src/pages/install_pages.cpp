#include "install_pages.h"

#include "page_frame.h"
#include "system_settings.h"

void installPages(frm_Main& window, AppContext& ctx) {
    if (PageFrame::of(window))
        return;
    auto* frame = new PageFrame(window, ctx);
    installSliderHandlers(*frame);
    installSourceHandlers(*frame);
    installInputListHandlers(*frame);
    installArrowPadHandlers(*frame);
    installOutputListHandlers(*frame);
    installOptionAndFlipHandlers(*frame);
    installCheckAndLockHandlers(*frame);
    installPipEditor(*frame);
    installSystemAndSettingsHandlers(*frame);
    installFrontPanelHandlers(*frame);
    installButtonAssignmentHandlers(*frame);
}
