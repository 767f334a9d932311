#pragma once
// A transfer of many exchanges with the scaler (the bulk read and program, the presets, the
// resolution table, the test cards, the firmware upload, a macro's playback, and the commands made
// of them), the steps it runs, and the loss of the scaler, told to the operator once.
//
// Steps: a TransferRun runs its procedure's steps as a StepRunner does (an error is reported and
// the operator chooses whether the procedure goes on), and leaves at the first step after which
// the scaler is lost: no transfer goes on past a lost scaler, whether or not it looks.
//
// Exchanges: while a run lives, every exchange tells it whether the scaler answered (the parameter
// protocol does so itself; the block transfers call answered() and unanswered()). A miss (no
// answer in time, or an answer too damaged to read; a refusal is an answer) keeps its report until
// the scaler answers again, and it is shown then: a miss amid answers keeps its box, and the
// transfer decides, as before, whether it goes on. Runs nest, and misses count in the outermost
// run across the runs inside it; every answer starts the count again. When UnansweredInARowLost
// exchanges in a row are missed, the scaler has stopped answering: the link is given up exactly
// as one that closed under the program (ScalerLink::declareLost), the waiting reports go to the
// log only, and nothing more goes on the line. A run that ends on a miss (its transfer stopped
// there) asks the scaler whether it is still there with the read the link opens with (the firmware
// version), until it answers or the count is full: an answer shows the waiting reports, silence
// loses the scaler, and the command around that transfer stops there too.
//
// The loss is told once, by the first of: the end of a run that met it (one box that says where
// the transfer stopped), the end of the long operation around it, the window's handler of a lost
// link. Telling it draws the scaler off-line (setScalerState: the lamp, ScalerOnline,
// the menus, the status poll), after which the operator brings it back with Tools > Bring scaler
// online.
//
//   TransferRun step(ctx, QStringLiteral("Reading settings"), kModule, kProcedure);
//   for (...)
//       if (!step([&] { User_ProtocolTXRX(ctx, ...); }))
//           return false;   // an error the operator stopped at, or the scaler is lost

#include "error_control.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

struct AppContext;

class TransferRun {
public:
    // `name` says what the transfer does, as the operator reads it ("Reading settings"); `module`
    // and `procedure` name its steps' error reports.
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
    bool left() const { return m_step.left() || lost(); }
    // True once the scaler is lost during the run (its link closed, or it stopped answering):
    // stop. A link lost before the run began is not this run's to stop at.
    bool lost() const;
    // What the loss's box advises after saying where the transfer stopped (by default: check the
    // connection, then bring the scaler on-line).
    void setLossAdvice(QString advice) { m_advice = std::move(advice); }

    // --- What the exchanges tell the runs in progress -------------------------------------------
    struct Miss {
        QString where;     // where the transfer was: "data type 163, channel 0", "test card 2"
        QString module;    // the report's module, procedure and error number (the log line's
        QString procedure; // too, when the scaler is lost)
        int number = 0;
        QString detail; // what the report adds to the procedure ("Failed to read : ...")
        // The miss's own report, once the scaler answers again; empty: the error reporter's box
        // for the number.
        std::function<void()> report;
        bool shown = true; // false: counted, never shown (a quiet exchange)
        // The scaler can answer nothing more (a boot loader that stopped taking the upload): it
        // is lost at once.
        bool final = false;
    };
    // The scaler answered (or refused): the count of misses starts again and the waiting reports
    // are shown.
    static void answered(AppContext& ctx);
    // An exchange got no usable answer. Without a run the report is made at once.
    static void unanswered(AppContext& ctx, Miss miss);
    // An exchange found the link lost (closed under the program, or given up).
    static void linkLost(AppContext& ctx, const Miss& miss);

private:
    TransferRun& root() { return *m_root; }
    void heard();
    void missed(Miss miss, const QString& runName);
    void stoppedAt(const QString& why, const Miss& miss, const QString& runName);
    void askWhetherThere();
    void showWaiting();
    void logWaiting();

    AppContext& m_ctx;
    QString m_name;
    StepRunner m_step;
    TransferRun* m_outer;
    TransferRun* m_root;
    int m_lossesBefore;
    QString m_advice;
    // Kept by the outermost run only.
    int m_misses = 0;
    Miss m_firstMiss;
    QString m_firstMissRun;
    std::vector<Miss> m_waiting;
    QString m_stop;       // where and why the transfer stopped, once the scaler was lost in it
    QString m_stopAdvice; // and what the operator does then
};

// Tells a loss of the scaler that nobody has told yet: the scaler is drawn off-line with one box,
// `box`, or the off-line box ("Scaler OFF-Line") when it is empty. False when there is no such
// loss.
bool tellScalerLoss(AppContext& ctx, const QString& box = QString());
