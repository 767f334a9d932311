/*
 * Switches the bracket on in the constructor and, in the destructor, undoes only what the flags
 * still record as switched. Each helper sets or clears its flag before calling its service, and a
 * service that was not registered is simply skipped.
 */
#include "long_operation.h"

#include "app_context.h"
#include "link_state.h"

LongOperationGuard::LongOperationGuard(AppContext& ctx, Poll poll)
    : LongOperationGuard(ctx, ctx.longOperation, poll) {}

// m_wasLong is read before the flag is set, so a guard opened inside another puts back true when
// it ends.
LongOperationGuard::LongOperationGuard(AppContext& ctx, LongOperationServices services, Poll poll)
    : m_ctx(ctx), m_state(ctx.state), m_services(std::move(services)),
      m_wasLong(ctx.state.LongOperation) {
    m_state.LongOperation = true;
    m_menusClosed = true;
    if (m_services.menus)
        m_services.menus(false);
    if (poll == Poll::StopNow)
        stopPoll();
}

LongOperationGuard::~LongOperationGuard() {
    if (m_progressOpen)
        closeProgress();
    const bool lost = m_ctx.link.wasLost();
    if (lost)
        tellScalerLoss(m_ctx);
    // A lost link keeps the poll stopped, even in demo mode.
    if (m_pollStopped && !lost && (m_state.ScalerDisabled == 0 || m_state.DemoMode))
        startPoll();
    if (m_menusClosed)
        openMenus();
    m_state.LongOperation = m_wasLong;
}

void LongOperationGuard::stopPoll() {
    m_pollStopped = true;
    if (m_services.statusTimer)
        m_services.statusTimer(false);
}

void LongOperationGuard::startPoll() {
    m_pollStopped = false;
    if (m_services.statusTimer)
        m_services.statusTimer(true);
}

void LongOperationGuard::openMenus() {
    m_menusClosed = false;
    if (m_services.menus)
        m_services.menus(true);
}

void LongOperationGuard::closeProgress() {
    m_progressOpen = false;
    if (m_services.closeProgress)
        m_services.closeProgress();
}
