/*
 * Brackets a long operation: the constructor sets the flag and quiets the window, and the
 * destructor undoes those steps in reverse order.
 */
#include "long_operation_guard.h"

#include "app_context.h"
#include "frm_main.h"

#include <QTimer>

LongOperationGuard::LongOperationGuard(frm_Main& main)
    : m_main(main), m_wasLong(main.context().state.LongOperation) {
    m_main.context().state.LongOperation = true;
    m_main.Main_DisableMenu(false, true);
    m_main.tmr_readvariablesettings()->stop();
}

LongOperationGuard::~LongOperationGuard() {
    AppState& s = m_main.context().state;
    if (s.ScalerDisabled == 0 || s.DemoMode)
        frm_Main::enableTimer(m_main.tmr_readvariablesettings());
    m_main.Main_DisableMenu(true, true);
    s.LongOperation = m_wasLong;
}
