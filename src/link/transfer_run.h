#pragma once
// A transfer of many exchanges (the bulk read and program, the presets, a macro's playback), and
// the loss of the scaler, told to the operator once.
//
// While a TransferRun lives, the parameter protocol tells it how each exchange went. The report
// of an exchange left without an answer in time (a refusal is an answer) waits for the next one
// that is answered and is shown then: a miss amid answers keeps its box, and the transfer goes
// on. When LostAfter exchanges in a row go unanswered the scaler has stopped answering: the link
// is given up exactly as one that closed under the program (ScalerLink::declareLost), the
// waiting reports only go to the log, and lost() tells the transfer to stop. Nothing more goes
// on the line.
//
// A lost scaler is told once, by the first of: the end of the run that met it (one box that says
// where the transfer stopped), the end of the long operation around it, the window's handler of
// a lost link. Telling it draws the scaler off-line (the lamp, ScalerOnline, the menus, the
// status poll), after which the operator brings it back with Tools > Bring scaler online.
//
//   TransferRun run(ctx, QStringLiteral("Reading settings"));
//   for (...) {
//       User_ProtocolTXRX(ctx, ...);
//       if (run.lost())
//           return false;
//   }

#include <QString>
#include <vector>

struct AppContext;

class TransferRun {
public:
    // Unanswered exchanges in a row that mean the scaler has stopped answering: the status poll's
    // own measure of a scaler gone (three unanswered status reads), 0.3 s of silence at the
    // scaler's 100 ms answer time. One or two misses amid answers are a line's hiccup.
    static constexpr int LostAfter = 3;

    // `name` says what the transfer does, as the operator reads it ("Reading settings").
    TransferRun(AppContext& ctx, QString name);
    ~TransferRun();
    TransferRun(const TransferRun&) = delete;
    TransferRun& operator=(const TransferRun&) = delete;

    // True once the scaler is lost (its link closed, or it stopped answering): stop.
    bool lost() const;

    // --- The parameter protocol's side -------------------------------------------------------
    // The report of a failed exchange: ErrorControl::Adderror's procedure text and number, and
    // whether it is shown (a quiet exchange only counts).
    struct Report {
        QString procedure;
        int number = 0;
        bool shown = true;
    };
    // The scaler answered (or refused): the count of misses starts again and the waiting reports
    // are shown.
    void heard();
    // The exchange of `dataType` on `channel` got no answer in time.
    void unheard(const Report& report, int dataType, int channel);
    // The exchange of `dataType` on `channel` found the link lost.
    void linkLost(const Report& report, int dataType, int channel);

private:
    void stoppedAt(const QString& why, const Report& report, int dataType, int channel);
    void showWaiting();
    void logWaiting();

    AppContext& m_ctx;
    QString m_name;
    TransferRun* m_outer;
    int m_misses = 0;
    int m_firstMissDataType = 0;
    int m_firstMissChannel = 0;
    std::vector<Report> m_waiting;
    QString m_stop; // where and why the transfer stopped, once the scaler was lost in it
};

// Tells a loss of the scaler that nobody has told yet: the scaler is drawn off-line with one box,
// `box`, or the off-line box ("Scaler OFF-Line") when it is empty. False when there is no such
// loss.
bool tellScalerLoss(AppContext& ctx, const QString& box = QString());
