/*
 * Creates the single PageFrame shared by all page handlers, then has each handler family register
 * its handlers through it; the window is the frame's QObject parent and owns it.
 */
#include "install_pages.h"

#include "page_frame.h"
#include "system_settings.h"

PageFrame& installPages(frm_Main& window, AppContext& ctx) {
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
    return *frame;
}
