#include "transfer_run.h"

#include "app_context.h"
#include "data_type_ids.h"
#include "link_state.h"
#include "parameter_frame.h"
#include "resync_scope.h"

namespace {

const QString kDefaultAdvice =
    QStringLiteral("Check the connection, then choose Tools > Bring scaler online.");

void report(ErrorControl& errors, const TransferRun::Miss& m) {
    if (m.quiet)
        return;
    if (m.report)
        m.report();
    else
        errors.Adderror(m.module, m.procedure + m.detail, m.number, true);
}

// Runs `exchange` on `link`; `sent` receives whether its frame went out.
template <class Exchange> Heard countingSends(ScalerLink& link, bool& sent, Exchange&& exchange) {
    const quint64 before = link.sendCount();
    const Heard heard = exchange();
    sent = link.sendCount() != before;
    return heard;
}

} // namespace

TransferRun::TransferRun(AppContext& ctx, QString name, QString module, QString procedure)
    : m_ctx(ctx), m_name(std::move(name)), m_module(module), m_procedure(procedure),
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
                              : ScalerOfflineText + QStringLiteral("\r\n") + root.m_stop +
                                    QStringLiteral("\r\n") + lossAdvice());
}

bool TransferRun::lost() const {
    return m_ctx.link.wasLost() && m_ctx.link.lossCount() != m_lossesBefore;
}

// The advice of the innermost run that gives one, from this run out.
QString TransferRun::lossAdvice() const {
    for (const TransferRun* r = this; r; r = r->m_outer)
        if (!r->m_advice.isEmpty())
            return r->m_advice;
    return kDefaultAdvice;
}

Heard TransferRun::exchangeOnLink(AppContext& ctx, const ParameterExchange& e, QByteArray& reply,
                                  int32_t* value, bool& sent) {
    return countingSends(ctx.link, sent, [&] { return exchangeFrame(ctx.link, e, reply, value); });
}

void TransferRun::parameterMissed(AppContext& ctx, const ParameterExchange& e, Heard heard,
                                  Miss miss, const QByteArray& reply, bool sent) {
    fillIn(ctx, miss);
    // A scaler already lost hears nothing more, and its loss is told once, on its own: the
    // exchange fails without a report.
    if (heard == Heard::LinkLost) {
        stopOnLoss(ctx, miss, sent);
        return;
    }
    // The report quotes the frame as hex text, and what came back.
    constexpr qsizetype kReplyShownMax = 64; // a normal answer is 16 characters
    QString shown = QString::fromLatin1(reply.left(kReplyShownMax));
    if (reply.size() > kReplyShownMax)
        shown += QStringLiteral("... (%1 bytes)").arg(reply.size());
    miss.detail =
        (e.read ? QStringLiteral("Failed to read : ") : QStringLiteral("Failed to write : ")) +
        shown + QStringLiteral(" : ") +
        QString::fromLatin1(e.frame.toByteArray().toHex().toUpper());
    if (heard == Heard::Refusal) {
        // The scaler refused the write: it is there, and the refusal is reported now.
        answered(ctx);
        report(ctx.errors, miss);
        return;
    }
    // No answer came (nothing, nothing a scaler sends, or a damaged answer): the transfer's run
    // decides whether the scaler is still there before the miss is reported.
    miss.damaged = heard == Heard::Damaged;
    unanswered(ctx, std::move(miss), sent);
}

Heard TransferRun::exchangeOnLink(AppContext& ctx, const BlockExchange& e, QByteArray& reply,
                                  bool& sent) {
    return countingSends(ctx.link, sent, [&] { return exchangeFrame(ctx.link, e, reply); });
}

void TransferRun::blockMissed(AppContext& ctx, Heard heard, Miss miss, bool sent) {
    fillIn(ctx, miss);
    miss.damaged = heard == Heard::Damaged;
    if (heard == Heard::LinkLost)
        stopOnLoss(ctx, miss, sent);
    else
        unanswered(ctx, std::move(miss), sent);
}

// A miss without its own module and procedure takes the innermost run's.
void TransferRun::fillIn(AppContext& ctx, Miss& miss) {
    const TransferRun* run = ctx.transferRun;
    if (!run || !miss.module.isEmpty())
        return;
    miss.module = run->m_module;
    miss.procedure = run->m_procedure;
}

void TransferRun::answered(AppContext& ctx) {
    if (ctx.transferRun)
        ctx.transferRun->root().heard();
}

void TransferRun::unanswered(AppContext& ctx, Miss miss, bool sent) {
    if (TransferRun* run = ctx.transferRun)
        run->root().missed(std::move(miss), run->m_name, sent);
    else
        report(ctx.errors, miss);
}

void TransferRun::linkLost(AppContext& ctx, Miss miss) {
    stopOnLoss(ctx, miss, false);
}

// The run in progress stops on the lost link. `miss` says where the transfer was: the exchange that
// found the link lost, or the place between exchanges where the transfer found it so; `sent`: that
// exchange's frame went out before the link was found lost.
void TransferRun::stopOnLoss(AppContext& ctx, const Miss& miss, bool sent) {
    TransferRun* run = ctx.transferRun;
    if (!run || !run->root().m_stop.isEmpty())
        return;
    QString why = ctx.link.lastError();
    if (why.isEmpty())
        why = QStringLiteral("The link to the scaler was lost");
    if (!why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    TransferRun& root = run->root();
    if (root.m_misses == 0) {
        root.stoppedAt(why, miss, run->m_name, QString());
        return;
    }
    // Exchanges were left without a usable answer just before the loss: the box names the first of
    // them, and this exchange, when it went out and names a place, as the last that did.
    const QString last = sent && !miss.where.isEmpty() ? miss.where : root.m_lastSent;
    root.stoppedAt(why, root.m_firstMiss, root.m_firstMissRun, last);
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

void TransferRun::missed(Miss miss, const QString& runName, bool sent) {
    // Once stopped on the loss, a command that goes on (the program's end closed the link under
    // it, which no longer counts as lost) sends nothing: its misses are no news.
    if (lost() || !m_stop.isEmpty())
        return;
    const bool atOnce = miss.losesScalerAtOnce;
    // The box names where the row of misses began (no answer came, or none that could be read).
    if (m_misses++ == 0) {
        m_firstMiss = miss;
        m_firstMissRun = runName;
        m_lastSent.clear();
    } else if (sent && !miss.where.isEmpty()) {
        // The exchanges that went out after it are in doubt too: the box names the last of them.
        // (The question whether the scaler is still there names no place: it changes nothing.)
        m_lastSent = miss.where;
    }
    m_missesDamaged = (m_misses == 1 || m_missesDamaged) && miss.damaged;
    if (!miss.quiet)
        m_waiting.push_back(std::move(miss));
    if (m_misses < UnansweredInARowLost && !atOnce)
        return;
    // Answers that came each time but could not be read are no silence: the link's settings or
    // its cable are more likely at fault than the scaler. A miss after which nothing can answer
    // ends the row where it stands.
    const QString& why = m_missesDamaged ? ScalerAnswersDamaged : ScalerStoppedAnswering;
    stoppedAt(why, m_firstMiss, m_firstMissRun, m_lastSent);
    giveUpScaler(m_ctx, why);
}

// `miss` is the first exchange without a usable answer (or where the link was found lost), and
// `lastSent` the place of the last exchange that went out
// after it (empty: none did). Two exchanges may share a place (a preset's entries, a macro's steps
// that set one control): the last is then that place "again". "Nothing more" is said of the
// transfer: the question whether the scaler is still there may have gone out after it.
void TransferRun::stoppedAt(const QString& why, const Miss& miss, const QString& runName,
                            const QString& lastSent) {
    if (lastSent.isEmpty())
        m_stop =
            why + QStringLiteral("\r\n%1 stopped at %2: nothing more of the transfer was sent.")
                      .arg(runName, miss.where);
    else
        m_stop =
            why + QStringLiteral("\r\n%1: the first exchange without a usable answer was %2; "
                                 "the last exchange sent was %3, and nothing more of the "
                                 "transfer was sent.")
                      .arg(runName, miss.where,
                           lastSent == miss.where ? lastSent + QStringLiteral(" again") : lastSent);
    logWaiting();
    QString line = m_stop;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    m_ctx.errors.logEntry(miss.module, miss.procedure, miss.number, line);
}

// The transfer stopped on a miss: whether the scaler is still there is asked with the read the
// link opens with, until it answers or has missed enough in a row to be lost. Nothing is asked
// where no parameter exchange would go out (the scaler drawn off-line or being drawn, demo mode,
// the link closed or busy).
void TransferRun::askWhetherThere() {
    const AppState& st = m_ctx.state;
    const ParameterFrame::Frame version = ParameterFrame::build(CMD_READ, 0, DT_VERSION);
    while (m_misses > 0 && m_misses < UnansweredInARowLost && !lost()) {
        if (!st.ScalerOnline || ResyncScope::silences(st) || st.DemoMode || st.ProtocolBusy ||
            !m_ctx.link.IsOpen() || m_ctx.link.busy())
            return;
        const int before = m_misses;
        QByteArray reply;
        {
            BusyGuard busy(m_ctx.state);
            exchange(
                m_ctx, ParameterExchange{version.view(), true, m_ctx.link.timings().answerMs},
                [] {
                    Miss m;
                    m.quiet = true;
                    return m;
                },
                reply);
        }
        if (m_misses == before)
            return;
    }
}
