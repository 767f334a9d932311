#pragma once
// A transfer of many exchanges with the scaler (the bulk read and program, the presets, the
// resolution table, a test card, the firmware upload, a macro's playback, and the commands made
// of them), the steps it runs, its exchanges, and the loss of the scaler, told to the operator
// once.
//
// Steps: a TransferRun runs its procedure's steps as a StepRunner does (an error is reported and
// the operator chooses whether the procedure goes on), and leaves at the first step after which
// the scaler is lost: no transfer goes on past a lost scaler, whether or not it looks.
//
// Exchanges: all but the firmware module's (below) go through exchange() (User_ProtocolTXRX's too),
// which tells the runs in progress whether the scaler answered. A miss (no answer in time, or an
// answer too damaged to read; a refusal is an answer) keeps its report until the scaler answers
// again, and it is shown then: a miss amid answers keeps its box, and the transfer decides
// whether it goes on. Runs nest, and misses count in the outermost run across the runs inside
// it; every answer starts the count again. When UnansweredInARowLost exchanges in a row are
// missed, the scaler has stopped answering, or, when something came back each time, its answers
// arrive damaged (the box says which): it is given up (giveUpScaler, link_state.h), the
// waiting reports go to the log only, and nothing more goes on the line. A run that ends on a
// miss (its transfer stopped there) asks the scaler whether it is still there with the read the
// link opens with (the firmware version), until it answers or the count is full: an answer shows
// the waiting reports, silence loses the scaler, and the command around that transfer stops
// there too. Without a run, a miss is reported at once.
//
// The firmware module (src/transfers/firmware_module.cpp) calls the link itself for the firmware's
// name and version queries and for the boot loader's restart and handshake before an upload's
// blocks (which go through exchange()): the boot loader speaks its own character protocol, and
// a silence there counts no miss: each step handles its own (src/link/README.md).
//
// The loss is told once, by the first of: the end of a run that met it (one box that says where
// the transfer stopped and what to do), the end of the long operation around it, the window's
// handler of a lost link (tellScalerLoss, link_state.h). The box names the first exchange without
// a usable answer (the first of the row of misses: none came, or none that could be read), or
// where the link was found lost, and, when exchanges
// of the transfer went out after it, the last of them: the exchanges from the one to the other
// are those the scaler may or may not have taken. An exchange whose frame never went out (the
// link found lost first, or unable to take it) is never named as sent.
//
//   TransferRun run(ctx, QStringLiteral("Reading settings"), kModule, kProcedure);
//   for (...)
//       if (!run([&] { User_ProtocolTXRX(ctx, ...); }))
//           return false;   // an error the operator stopped at, or the scaler is lost

#include "error_control.h"
#include "frame_exchange.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

struct AppContext;

class TransferRun {
public:
    // `name` says what the transfer does, as the operator reads it ("Reading settings"); `module`
    // and `procedure` name its steps' error reports and its misses'.
    TransferRun(AppContext& ctx, QString name, QString module, QString procedure);
    ~TransferRun();
    TransferRun(const TransferRun&) = delete;
    TransferRun& operator=(const TransferRun&) = delete;

    // Runs one step (StepRunner's rules); false when the procedure leaves: an error the operator
    // stopped at, or the scaler lost.
    template <class F> bool operator()(F&& f) {
        return !lost() && m_step(std::forward<F>(f)) && !lost();
    }
    // Reports a failure found without an exception, as a failing step.
    bool fail(int number, const QString& description = {}) {
        return !lost() && m_step.fail(number, description) && !lost();
    }
    // True once a step left or the scaler is lost.
    [[nodiscard]] bool left() const { return m_step.left() || lost(); }
    // True once the scaler is lost during the run (its link closed, or it stopped answering):
    // stop. A link lost before the run began is not this run's to stop at.
    [[nodiscard]] bool lost() const;
    // What the loss's box advises after saying where the transfer stopped (by default: check the
    // connection, then bring the scaler on-line); the innermost run's advice when its loss is
    // told.
    void setLossAdvice(QString advice) { m_advice = std::move(advice); }

    // An exchange left without an answer, as the run reports it.
    struct Miss {
        QString where;  // where the transfer was: "data type 163, channel 0", "test card 2"
        int number = 0; // the report's error number
        // The report's module and procedure; empty: the innermost run's.
        QString module;
        QString procedure;
        QString detail; // what the report adds to the procedure ("Failed to read : ...")
        // The miss's own report, once the scaler answers again; empty: the error reporter's box
        // for the number.
        std::function<void()> report;
        // Counted and never shown: no report waits for an answer, nor goes to the log when the
        // scaler is lost.
        bool quiet = false;
        // The scaler can answer nothing more (a boot loader that stopped taking the upload): it
        // is lost at once.
        bool losesScalerAtOnce = false;
        // Set by the run: something came, but nothing that could be used (a damaged answer).
        bool damaged = false;
    };

    // One exchange with the scaler, and the runs in progress told how it went. Its miss is made
    // only when it is missed (`miss()`): this runs for every exchange. A refused write is reported
    // at once (unless quiet).
    template <class MakeMiss>
    static Heard exchange(AppContext& ctx, const ParameterExchange& exchange, const MakeMiss& miss,
                          QByteArray& reply, int32_t* value = nullptr);
    template <class MakeMiss>
    static Heard exchange(AppContext& ctx, const BlockExchange& exchange, const MakeMiss& miss,
                          QByteArray& reply);
    // A transfer that finds the link lost between its exchanges says where it stopped (`miss`):
    // the run in progress tells the loss with it.
    static void linkLost(AppContext& ctx, Miss miss);

private:
    static bool isAnswer(const ParameterExchange& exchange, Heard heard) {
        return heard == Heard::Answer || (heard == Heard::Refusal && exchange.read);
    }
    // `sent` receives whether the exchange's frame went out.
    static Heard exchangeOnLink(AppContext& ctx, const ParameterExchange& exchange,
                                QByteArray& reply, int32_t* value, bool& sent);
    static Heard exchangeOnLink(AppContext& ctx, const BlockExchange& exchange, QByteArray& reply,
                                bool& sent);
    static void blockMissed(AppContext& ctx, Heard heard, Miss miss, bool sent);
    static void parameterMissed(AppContext& ctx, const ParameterExchange& exchange, Heard heard,
                                Miss miss, const QByteArray& reply, bool sent);
    TransferRun& root() { return *m_root; }
    // What the exchanges tell the runs.
    static void answered(AppContext& ctx);
    static void stopOnLoss(AppContext& ctx, const Miss& miss, bool sent);
    static void unanswered(AppContext& ctx, Miss miss, bool sent);
    static void fillIn(AppContext& ctx, Miss& miss);

    void heard();
    void missed(Miss miss, const QString& runName, bool sent);
    void stoppedAt(const QString& why, const Miss& miss, const QString& runName,
                   const QString& lastSent);
    void askWhetherThere();
    void showWaiting();
    void logWaiting();
    QString lossAdvice() const;

    AppContext& m_ctx;
    QString m_name;
    QString m_module;
    QString m_procedure;
    StepRunner m_step;
    TransferRun* m_outer;
    TransferRun* m_root;
    int m_lossesBefore;
    QString m_advice;
    // Kept by the outermost run only.
    int m_misses = 0;
    bool m_missesDamaged = false; // every miss in the row heard something it could not use
    Miss m_firstMiss;
    QString m_firstMissRun;
    // The place of the last exchange that went out after the row's first (empty: none did, or
    // none that names a place).
    QString m_lastSent;
    std::vector<Miss> m_waiting;
    QString m_stop; // where and why the transfer stopped, once the scaler was lost in it
};

template <class MakeMiss>
Heard TransferRun::exchange(AppContext& ctx, const BlockExchange& exchange, const MakeMiss& miss,
                            QByteArray& reply) {
    bool sent = false;
    const Heard heard = exchangeOnLink(ctx, exchange, reply, sent);
    if (heard == Heard::Answer)
        answered(ctx);
    else
        blockMissed(ctx, heard, miss(), sent);
    return heard;
}

template <class MakeMiss>
Heard TransferRun::exchange(AppContext& ctx, const ParameterExchange& exchange,
                            const MakeMiss& miss, QByteArray& reply, int32_t* value) {
    bool sent = false;
    const Heard heard = exchangeOnLink(ctx, exchange, reply, value, sent);
    if (isAnswer(exchange, heard))
        answered(ctx);
    else
        parameterMissed(ctx, exchange, heard, miss(), reply, sent);
    return heard;
}
