#include "transfer_run.h"

#include "app_context.h"

namespace {

const QString kModule = QStringLiteral("mod_scler_user_commands");

} // namespace

TransferRun::TransferRun(AppContext& ctx, QString name)
    : m_ctx(ctx), m_name(std::move(name)), m_outer(ctx.transferRun) {
    m_ctx.transferRun = this;
}

TransferRun::~TransferRun() {
    m_ctx.transferRun = m_outer;
    if (!lost()) {
        showWaiting();
        return;
    }
    logWaiting();
    if (m_stop.isEmpty()) {
        tellScalerLoss(m_ctx);
        return;
    }
    tellScalerLoss(m_ctx, QStringLiteral("Scaler OFF-Line\r\n") + m_stop +
                              QStringLiteral("\r\nCheck the connection, then choose Tools > Bring "
                                             "scaler online."));
}

bool TransferRun::lost() const {
    return m_ctx.link.wasLost();
}

void TransferRun::heard() {
    m_misses = 0;
    if (!m_waiting.empty())
        showWaiting();
}

void TransferRun::showWaiting() {
    // Adderror may run events (its box); a report made meanwhile waits its turn.
    std::vector<Report> waiting;
    waiting.swap(m_waiting);
    for (const Report& r : waiting)
        m_ctx.errors.Adderror(kModule, r.procedure, r.number, true);
}

// The reports of the last misses are part of the loss: the log keeps them, the operator is told
// of the loss alone.
void TransferRun::logWaiting() {
    for (const Report& r : m_waiting)
        m_ctx.errors.logEntry(kModule, r.procedure, r.number, QString());
    m_waiting.clear();
}

void TransferRun::unheard(const Report& report, int dataType, int channel) {
    if (lost())
        return;
    if (m_misses++ == 0) {
        m_firstMissDataType = dataType;
        m_firstMissChannel = channel;
    }
    if (report.shown)
        m_waiting.push_back(report);
    if (m_misses < LostAfter)
        return;
    const QString why = QStringLiteral("The scaler stopped answering.");
    stoppedAt(why, report, m_firstMissDataType, m_firstMissChannel);
    m_ctx.link.declareLost(why);
}

void TransferRun::linkLost(const Report& report, int dataType, int channel) {
    if (!m_stop.isEmpty())
        return;
    QString why = m_ctx.link.lastError();
    if (why.isEmpty())
        why = QStringLiteral("The link to the scaler was lost");
    if (!why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    stoppedAt(why, report, dataType, channel);
}

void TransferRun::stoppedAt(const QString& why, const Report& report, int dataType, int channel) {
    m_stop = why + QStringLiteral("\r\n%1 stopped at data type %2, channel %3: nothing more was "
                                  "sent.")
                       .arg(m_name)
                       .arg(dataType)
                       .arg(channel);
    logWaiting();
    QString line = m_stop;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    m_ctx.errors.logEntry(kModule, QStringLiteral("User_ProtocolTXRX : "), report.number, line);
}

bool tellScalerLoss(AppContext& ctx, const QString& box) {
    if (!ctx.link.takeLoss())
        return false;
    if (ctx.drawLoss) {
        ctx.drawLoss(box);
        return true;
    }
    // Without the window: the flag alone, and the box.
    ctx.state.ScalerOnline = false;
    PromptRequest r;
    r.title = QStringLiteral("Communications");
    r.text = box.isEmpty() ? QStringLiteral("Scaler OFF-Line") : box;
    r.icon = PromptIcon::Information;
    r.topmost = true;
    ctx.prompter.message(r);
    return true;
}
