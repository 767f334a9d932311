/*
 * Implements the shared handler steps by handing work to the window and the protocol layer:
 * registration goes to the window's handler table, a write is one exchange whose reply is dropped,
 * and stored values come from the context's state after a range check.
 */
#include "page_frame.h"

#include "app_context.h"
#include "parameter_protocol.h"
#include "programmable_buttons.h"

PageFrame::PageFrame(frm_Main& window, AppContext& ctx)
    : QObject(&window), m_win(window), m_ctx(ctx) {}

void PageFrame::on(const QString& eventName, frm_Main::PageHandler handler) {
    m_win.setPageHandler(eventName, std::move(handler));
}

int32_t PageFrame::write(int dataType, int channel, int32_t value) {
    QByteArray reply;
    return User_ProtocolTXRX(m_ctx, CMD_WRITE, channel, value, dataType, reply, false);
}

std::optional<int> PageFrame::currentInputChannel(const QString& procedure) {
    return m_win.knownInput(PageModule::Main, procedure);
}

int32_t PageFrame::stored(int dataType, int channel) const {
    // Both indices are checked before Value is indexed, so a bad pair raises error 9.
    if (dataType < DT_FIRST || dataType > DT_LAST || channel < 0 || channel >= ChannelCount)
        throw ScalerError(Err::Subscript, QStringLiteral("Subscript out of range"));
    return m_ctx.state.dt(dataType).Value[static_cast<size_t>(channel)];
}

void PageFrame::buttonRefresh(int messageType, int32_t value) {
    Main_ButtonRefresh(checkedCast<int16_t>(messageType), value, m_ctx, m_win.stripTarget());
}

int PageFrame::memberCount(const char* name) const {
    int n = 0;
    // Probes names 0, 1, 2, … and stops at the first missing one; without member 0 the count is 0.
    while (m_win.control(controlObjectName(name, n)))
        ++n;
    return n;
}
