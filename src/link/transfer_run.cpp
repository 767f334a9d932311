#include "transfer_run.h"

#include "app_context.h"
#include "link_state.h"
#include "parameter_protocol.h"
#include "status_poll.h"

namespace {

const QString kModule = QStringLiteral("mod_scler_user_commands");
const QString kOfflineBox = QStringLiteral("Scaler OFF-Line");
const QString kDefaultAdvice =
    QStringLiteral("Check the connection, then choose Tools > Bring scaler online.");

void report(ErrorControl& errors, const TransferRun::Miss& m) {
    if (!m.shown)
        return;
    if (m.report)
        m.report();
    else
        errors.Adderror(m.module, m.procedure + m.detail, m.number, true);
}

} // namespace

TransferRun::TransferRun(AppContext& ctx, QString name, QString module, QString procedure)
    : m_ctx(ctx), m_name(std::move(name)),
      m_step(ctx.errors, std::move(module), std::move(procedure)), m_outer(ctx.transferRun),
      m_root(m_outer ? m_outer->m_root : this), m_lossesBefore(ctx.link.lossCount()) {
    m_ctx.transferRun = this;
}

TransferRun::~TransferRun() {
    TransferRun& root = *m_root;
    // A transfer that stopped on a miss: is the scaler still there? (Asked while this run is the
    // one in progress, so the answers count.)
    root.askWhetherThere();
    m_ctx.transferRun = m_outer;
    if (!root.lost()) {
        if (&root == this)
            showWaiting();
        return;
    }
    // The first run to end after the loss tells it.
    root.logWaiting();
    tellScalerLoss(m_ctx, root.m_stop.isEmpty()
                              ? QString()
                              : kOfflineBox + QStringLiteral("\r\n") + root.m_stop +
                                    QStringLiteral("\r\n") + root.m_stopAdvice);
}

bool TransferRun::lost() const {
    return m_ctx.link.wasLost() && m_ctx.link.lossCount() != m_lossesBefore;
}

void TransferRun::answered(AppContext& ctx) {
    if (ctx.transferRun)
        ctx.transferRun->root().heard();
}

void TransferRun::unanswered(AppContext& ctx, Miss miss) {
    // An exchange that found the link closed under it met the loss, not a silent scaler.
    if (ctx.link.wasLost())
        linkLost(ctx, miss);
    else if (TransferRun* run = ctx.transferRun)
        run->root().missed(std::move(miss), run->m_name);
    else
        report(ctx.errors, miss);
}

void TransferRun::linkLost(AppContext& ctx, const Miss& miss) {
    TransferRun* run = ctx.transferRun;
    if (!run || !run->root().m_stop.isEmpty())
        return;
    QString why = ctx.link.lastError();
    if (why.isEmpty())
        why = QStringLiteral("The link to the scaler was lost");
    if (!why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    run->root().stoppedAt(why, miss, run->m_name);
}

void TransferRun::heard() {
    m_misses = 0;
    if (!m_waiting.empty())
        showWaiting();
}

void TransferRun::showWaiting() {
    // A report may run events (its box); a report made meanwhile waits its turn.
    std::vector<Miss> waiting;
    waiting.swap(m_waiting);
    for (const Miss& m : waiting)
        report(m_ctx.errors, m);
}

// The reports of the last misses are part of the loss: the log keeps them, the operator is told
// of the loss alone.
void TransferRun::logWaiting() {
    for (const Miss& m : m_waiting)
        m_ctx.errors.logEntry(m.module, m.procedure + m.detail, m.number, QString());
    m_waiting.clear();
}

void TransferRun::missed(Miss miss, const QString& runName) {
    if (lost())
        return;
    const bool final = miss.final;
    // The transfer stopped where the silence began; a miss after which nothing can answer is
    // where it stopped itself.
    if (m_misses++ == 0 || final) {
        m_firstMiss = miss;
        m_firstMissRun = runName;
    }
    if (miss.shown)
        m_waiting.push_back(std::move(miss));
    if (m_misses < UnansweredInARowLost && !final)
        return;
    const QString why = QStringLiteral("The scaler stopped answering.");
    stoppedAt(why, m_firstMiss, m_firstMissRun);
    m_ctx.link.declareLost(why);
}

void TransferRun::stoppedAt(const QString& why, const Miss& miss, const QString& runName) {
    // The advice of the innermost run that gives one.
    m_stopAdvice.clear();
    for (const TransferRun* r = m_ctx.transferRun; r && m_stopAdvice.isEmpty(); r = r->m_outer)
        m_stopAdvice = r->m_advice;
    if (m_stopAdvice.isEmpty())
        m_stopAdvice = kDefaultAdvice;
    m_stop =
        why +
        QStringLiteral("\r\n%1 stopped at %2: nothing more was sent.").arg(runName, miss.where);
    logWaiting();
    QString line = m_stop;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    m_ctx.errors.logEntry(miss.module.isEmpty() ? kModule : miss.module, miss.procedure,
                          miss.number, line);
}

// The transfer stopped on a miss: whether the scaler is still there is asked with the read the
// link opens with, until it answers or has missed enough in a row to be lost. An exchange that
// sends nothing (the scaler drawn off-line, demo mode, the link closed or busy) asks nothing.
void TransferRun::askWhetherThere() {
    while (m_misses > 0 && m_misses < UnansweredInARowLost && !lost()) {
        const int before = m_misses;
        QByteArray reply;
        User_ProtocolTXRX(m_ctx, CMD_READ, 0, 0, DT_VERSION, reply, true);
        if (m_misses == before)
            break;
    }
}

bool tellScalerLoss(AppContext& ctx, const QString& box) {
    if (!ctx.link.takeLoss())
        return false;
    const AppState& s = ctx.state;
    if (ctx.drawScaler) {
        // Demo mode draws nothing of the link; a scaler drawn off-line has been drawn and said.
        if (!s.DemoMode && s.ScalerDisabled == 0)
            setScalerState(ctx, ScalerState::Offline, box);
        return true;
    }
    // Without the window: the state, and the box.
    setScalerState(ctx, ScalerState::Offline);
    showOfflineBox(ctx.prompter, box);
    return true;
}
