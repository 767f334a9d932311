// The two scopes every long operation and every widget refresh run in. The long-operation guard
// over services that record their calls: what it switches off, what its end switches back on
// (whichever way the operation ends), and the flag put back as it was. The resync scope against
// the simulator: which writes a refresh lets through, and nested scopes putting back what they
// found. Runs nested in a long operation: the loss told once, and a miss named after the innermost
// run.
#include "long_operation.h"
#include "loss_box.h"
#include "parameter_frame.h"
#include "parameter_protocol.h"
#include "resync_scope.h"
#include "sim_link.h"
#include "transfer_run.h"

#include <QTest>
#include <list>

Q_DECLARE_METATYPE(Transport)

namespace {

struct GuardRig : SimLink {
    AppState& state = ctx.state;
    QStringList log;

    LongOperationServices services() {
        LongOperationServices s;
        s.menus = [this](bool on) { log << (on ? "menus on" : "menus off"); };
        s.statusTimer = [this](bool on) { log << (on ? "timer on" : "timer off"); };
        s.closeProgress = [this] { log << "close progress"; };
        return s;
    }
};

} // namespace

class TestOperationScopes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void guardEndsOnEveryWayOut_data();
    void guardEndsOnEveryWayOut();
    void guardOverTheRegisteredServices();
    void writesDuringARefresh_data();
    void writesDuringARefresh();
    void nestedResyncScopesPutBackWhatTheyFound();
    void lossToldOnceWithoutTheWindow_data();
    void lossToldOnceWithoutTheWindow();
    void missNamesTheInnermostRun_data();
    void missNamesTheInnermostRun();
};

// `work` is what the operation does inside the guard, in order: a switch of the guard
// ("stopPoll", "startPoll", "openMenus", "progressOpen", "closeProgress"), a change of the state
// drawn ("offline", "demo"), "lost" (the scaler is lost and nobody has told it yet), or "throw"
// (an error the operator stopped at leaves the operation).
void TestOperationScopes::guardEndsOnEveryWayOut_data() {
    QTest::addColumn<bool>("inside");         // another long operation runs already
    QTest::addColumn<bool>("operationStops"); // the operation stops the poll itself
    QTest::addColumn<QStringList>("work");
    QTest::addColumn<QStringList>("expected");
    using L = QStringList;
    QTest::newRow("runs to its end")
        << false << false << L{} << L{"menus off", "timer off", "timer on", "menus on"};
    QTest::newRow("left by an error")
        << false << false << L{"throw"} << L{"menus off", "timer off", "timer on", "menus on"};
    QTest::newRow("progress window left open by an error")
        << false << false << L{"progressOpen", "throw"}
        << L{"menus off", "timer off", "close progress", "timer on", "menus on"};
    QTest::newRow("progress window closed by the operation")
        << false << false << L{"progressOpen", "closeProgress"}
        << L{"menus off", "timer off", "close progress", "timer on", "menus on"};
    QTest::newRow("scaler drawn off-line meanwhile")
        << false << false << L{"offline"} << L{"menus off", "timer off", "menus on"};
    QTest::newRow("off-line in demo mode") << false << false << L{"offline", "demo"}
                                           << L{"menus off", "timer off", "timer on", "menus on"};
    // The end tells the loss (the scaler goes off-line) before anything comes back on: the poll
    // stays off.
    QTest::newRow("scaler lost meanwhile")
        << false << false << L{"progressOpen", "lost"}
        << L{"menus off", "timer off", "close progress", "told", "menus on"};
    QTest::newRow("menus and poll back by the operation")
        << false << false << L{"openMenus", "startPoll"}
        << L{"menus off", "timer off", "menus on", "timer on"};
    QTest::newRow("poll never stopped") << false << true << L{} << L{"menus off", "menus on"};
    QTest::newRow("poll stopped by the operation, then an error")
        << false << true << L{"stopPoll", "throw"}
        << L{"menus off", "timer off", "timer on", "menus on"};
    QTest::newRow("inside another long operation")
        << true << false << L{"progressOpen", "throw"}
        << L{"menus off", "timer off", "close progress", "timer on", "menus on"};
}

void TestOperationScopes::guardEndsOnEveryWayOut() {
    QFETCH(bool, inside);
    QFETCH(bool, operationStops);
    QFETCH(QStringList, work);
    QFETCH(QStringList, expected);
    GuardRig rig;
    QVERIFY(rig.open(Transport::Tcp));
    rig.state.LongOperation = inside;
    rig.prompter.setWhileShown([&rig](const PromptRequest& r) {
        if (r.title == QStringLiteral("Communications") &&
            r.text == QStringLiteral("Scaler OFF-Line"))
            rig.log << "told";
    });
    rig.prompter.setDefaultAnswer(PromptAnswer::Ok);
    bool during = false;
    try {
        LongOperationGuard guard(rig.ctx, rig.services(),
                                 operationStops ? LongOperationGuard::Poll::OperationStops
                                                : LongOperationGuard::Poll::StopNow);
        during = rig.state.LongOperation;
        for (const QString& w : work) {
            if (w == "stopPoll")
                guard.stopPoll();
            else if (w == "startPoll")
                guard.startPoll();
            else if (w == "openMenus")
                guard.openMenus();
            else if (w == "progressOpen")
                guard.progressOpen();
            else if (w == "closeProgress")
                guard.closeProgress();
            else if (w == "offline")
                rig.state.ScalerDisabled = 1;
            else if (w == "demo")
                rig.state.DemoMode = true;
            else if (w == "lost")
                rig.ctx.link.declareLost(QStringLiteral("The scaler stopped answering."));
            else if (w == "throw")
                throw ScalerError(Err::InvalidCall, QStringLiteral("stopped"));
        }
    } catch (const ScalerError&) {
    }
    QVERIFY(during);
    QCOMPARE(rig.log, expected);
    QCOMPARE(rig.state.LongOperation, inside);
    QCOMPARE(rig.state.ScalerOnline, !work.contains(QStringLiteral("lost")));
}

// The window registers its services in the context; a guard opened on the context uses them, and
// one opened after the window has gone switches nothing.
void TestOperationScopes::guardOverTheRegisteredServices() {
    GuardRig rig;
    AppContext& ctx = rig.ctx;
    ctx.longOperation = rig.services();
    { LongOperationGuard guard(ctx); }
    QCOMPARE(rig.log, (QStringList{"menus off", "timer off", "timer on", "menus on"}));
    QVERIFY(!ctx.state.LongOperation);

    ctx.longOperation = {};
    {
        LongOperationGuard guard(ctx);
        QVERIFY(ctx.state.LongOperation);
    }
    QVERIFY(!ctx.state.LongOperation);
}

// One write of brightness (134) on channel 2 inside the scopes named, outermost first.
void TestOperationScopes::writesDuringARefresh_data() {
    QTest::addColumn<QStringList>("scopes");
    QTest::addColumn<bool>("unread"); // the panel never read or loaded the value
    QTest::addColumn<bool>("sent");
    using L = QStringList;
    QTest::newRow("no refresh, unread value") << L{} << true << true;
    QTest::newRow("refresh, known value") << L{"known"} << false << true;
    QTest::newRow("refresh, unread value") << L{"known"} << true << false;
    QTest::newRow("silent refresh, known value") << L{"silent"} << false << false;
    QTest::newRow("refresh inside a silent one") << L{"silent", "known"} << false << false;
    QTest::newRow("silent inside a refresh") << L{"known", "silent"} << false << false;
}

void TestOperationScopes::writesDuringARefresh() {
    QFETCH(QStringList, scopes);
    QFETCH(bool, unread);
    QFETCH(bool, sent);
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    if (unread)
        f.ctx.state.markAllValuesUnread();
    {
        std::list<ResyncScope> open;
        for (const QString& s : scopes)
            open.emplace_back(f.ctx.state,
                              s == "silent" ? ResyncScope::Silent : ResyncScope::KnownValues);
        QByteArray reply;
        QCOMPARE(User_ProtocolTXRX(f.ctx, CMD_WRITE, 2, 9, 134, reply, false), TXRX_DONE);
    }
    QCOMPARE(f.wire.isEmpty(), !sent);
    QCOMPARE(f.sim.value(134, 2), sent ? 9 : 0);
    QVERIFY(!f.ctx.state.ControlsResyncing);
    QVERIFY(f.ctx.state.ScalerOnline);
    QVERIFY(f.prompter.asked().empty());
}

void TestOperationScopes::nestedResyncScopesPutBackWhatTheyFound() {
    AppState s;
    s.ScalerOnline = true;
    {
        ResyncScope refresh(s);
        try {
            ResyncScope silent(s, ResyncScope::Silent);
            QVERIFY(s.ControlsResyncing);
            QVERIFY(ResyncScope::silences(s));
            throw ScalerError(Err::InvalidCall, QStringLiteral("stopped"));
        } catch (const ScalerError&) {
        }
        QVERIFY(s.ControlsResyncing);
        QVERIFY(!ResyncScope::silences(s));
        { ResyncScope again(s); }
        QVERIFY(s.ControlsResyncing);
    }
    QVERIFY(!s.ControlsResyncing);

    {
        ResyncScope silent(s, ResyncScope::Silent);
        { ResyncScope inner(s, ResyncScope::Silent); }
        QVERIFY(ResyncScope::silences(s));
        { ResyncScope refresh(s); }
        QVERIFY(!s.ControlsResyncing);
    }
    QVERIFY(!ResyncScope::silences(s));

    // A scope leaves the link state alone: the scaler drawn off-line while a silent scope runs
    // (lost, or found gone by the poll) stays off-line, and one on-line stays on-line.
    {
        ResyncScope silent(s, ResyncScope::Silent);
        QVERIFY(s.ScalerOnline);
        s.ScalerOnline = false;
        s.ScalerDisabled = 1;
    }
    QVERIFY(!s.ScalerOnline);
    QCOMPARE(s.ScalerDisabled, 1);
}

// Without the window, a scaler lost inside runs nested in a long operation meets every teller
// on the way out (the end of each run, the end of the guard, the link's own signal): the operator
// is told once, in the box that says where the answers stopped and the last exchange that went
// out after it, and the state is off-line. `script` is the transfer's exchanges, in order:
//   a  a read the scaler answers            s  a read it leaves unanswered
//   c  a read as which the link closes      b  a read before which the link closes, no events
//                                              handled in between: its frame never goes out
//                                              (over TCP the connection ends; a serial line's
//                                              far end hangs up)
//   x  a read left unanswered, after which nothing can answer
//   S  a block left unanswered              C  a block as which the link closes
// Read i asks for data type 134 on channel i, block i is "block i". After "|": what becomes of
// the questions whether the scaler is still there that the transfer's end asks, in order ("s"
// unanswered, "c" the link closes as it goes out).
void TestOperationScopes::lossToldOnceWithoutTheWindow_data() {
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("why");          // empty: the link's own reason
    QTest::addColumn<QString>("where");        // the box's line that says where
    QTest::addColumn<int>("sent");             // frames the simulator received
    QTest::addColumn<QByteArray>("lastFrame"); // the start of the last of them
    QTest::addColumn<int>("boxes");            // the loss box last
    const QByteArray version = "F8000D252\r";
    const Transport tcp = Transport::Tcp;
    QTest::newRow("silent scaler")
        << tcp << "sssss" << kStoppedAnswering
        << "Inner: the first exchange without a usable answer was data type 134, channel 0; the "
           "last exchange sent was data type 134, channel 2, and nothing more of the transfer was "
           "sent."
        << 3 << QByteArray("F800286") << 1;
    QTest::newRow("link closed")
        << tcp << "c"
        << ""
        << "Inner stopped at data type 134, channel 0: nothing more of the transfer was sent." << 1
        << QByteArray("F800086") << 1;
    // The answers stopped before the link closed: the box says so.
    QTest::newRow("silent, then the link closed")
        << tcp << "sc"
        << ""
        << "Inner: the first exchange without a usable answer was data type 134, channel 0; the "
           "last exchange sent was data type 134, channel 1, and nothing more of the transfer was "
           "sent."
        << 2 << QByteArray("F800186") << 1;
    // A read that finds the link closed before its frame goes out is named as where the transfer
    // stopped, never as sent: over TCP it finds the connection ended; on a serial line whose far
    // end hung up, the device refuses the frame.
    // The serial device's refusal is the reason, never the scaler's silence.
    for (const Transport t : {Transport::Tcp, Transport::Pty}) {
        const bool overTcp = t == Transport::Tcp;
        const char* const over = overTcp ? "tcp" : "serial";
        const QString refused =
            overTcp ? QString() : QStringLiteral("The serial device was lost: Input/output error.");
        QTest::addRow("silent, then closed before the 2nd read (%s)", over)
            << t << "sb" << refused
            << "Inner stopped at data type 134, channel 0: nothing more of the transfer was sent."
            << 1 << QByteArray("F800086") << 1;
        QTest::addRow("silent, then closed before the 3rd read (%s)", over)
            << t << "ssb" << refused
            << "Inner: the first exchange without a usable answer was data type 134, channel 0; "
               "the last exchange sent was data type 134, channel 1, and nothing more of the "
               "transfer was sent."
            << 2 << QByteArray("F800186") << 1;
    }
    QTest::newRow("silent blocks: closed as the 2nd went out")
        << tcp << "SC"
        << ""
        << "Inner: the first exchange without a usable answer was block 0; the last exchange sent "
           "was block 1, and nothing more of the transfer was sent."
        << 2 << QByteArray("\x53\x03\x24\x01", 4) << 1;
    // The question whether the scaler is still there names no place: the last exchange of the
    // transfer stays the last sent.
    QTest::newRow("the last two unanswered, then the question")
        << tcp << "aass|s" << kStoppedAnswering
        << "Inner: the first exchange without a usable answer was data type 134, channel 2; the "
           "last exchange sent was data type 134, channel 3, and nothing more of the transfer was "
           "sent."
        << 5 << version << 1;
    QTest::newRow("two unanswered, then closed as the question went out")
        << tcp << "ass|c"
        << ""
        << "Inner: the first exchange without a usable answer was data type 134, channel 1; the "
           "last exchange sent was data type 134, channel 2, and nothing more of the transfer was "
           "sent."
        << 4 << version << 1;
    // An answer ends a row: the misses before it are shown in their own boxes once it comes, and
    // the box names only the new row.
    QTest::newRow("an answer, then a new row")
        << tcp << "assas|ss" << kStoppedAnswering
        << "Inner stopped at data type 134, channel 4: nothing more of the transfer was sent." << 7
        << version << 3;
    QTest::newRow("a row, then a miss nothing can answer after")
        << tcp << "asx" << kStoppedAnswering
        << "Inner: the first exchange without a usable answer was data type 134, channel 1; the "
           "last exchange sent was data type 134, channel 2, and nothing more of the transfer was "
           "sent."
        << 3 << QByteArray("F800286") << 1;
}

void TestOperationScopes::lossToldOnceWithoutTheWindow() {
    QFETCH(Transport, transport);
    QFETCH(QString, script);
    QFETCH(QString, why);
    QFETCH(QString, where);
    QFETCH(int, sent);
    QFETCH(QByteArray, lastFrame);
    QFETCH(int, boxes);
    const QString transfer = script.section(QLatin1Char('|'), 0, 0);
    const QString questions = script.section(QLatin1Char('|'), 1);
    GuardRig rig;
    // Nothing listens to what the link sends (as in the panel): the frames are counted where the
    // simulator received them, and each exchange's deadline is set before it goes out.
    QObject::disconnect(&rig.ctx.link, &ScalerLink::sent, nullptr, nullptr);
    QVERIFY(rig.open(transport));
    const auto deadlineFor = [&rig](bool unanswered) {
        rig.ctx.link.timings() = LinkTimings::patient();
        if (unanswered)
            rig.ctx.link.timings().answerMs = 100;
    };
    // The simulator drops the link instead of answering; it never answers a block frame, so it
    // drops the link as such a frame comes in.
    const auto faultFor = [&rig](QChar fate) {
        rig.sim.setFault(QStringLiteral("sxS").contains(fate) ? q5sim::Fault::Silent
                         : QStringLiteral("c").contains(fate) ? q5sim::Fault::DropLink
                                                              : q5sim::Fault::None);
    };
    bool dropOnBlock = false;
    QObject::connect(&rig.sim, &q5sim::ScalerSim::commandReceived, &rig.sim,
                     [&](const QByteArray& command) {
                         if (dropOnBlock && command.startsWith('S'))
                             rig.sim.dropLink();
                     });
    rig.prompter.setDefaultAnswer(PromptAnswer::Ok);
    const auto read = [&rig](int channel, bool atOnce) {
        QByteArray reply;
        if (!atOnce) {
            User_ProtocolTXRX(rig.ctx, CMD_READ, channel, 0, 134, reply, false);
            return;
        }
        const ParameterFrame::Frame frame = ParameterFrame::build(CMD_READ, channel, 134);
        TransferRun::exchange(
            rig.ctx, ParameterExchange{frame.view(), true, rig.ctx.link.timings().answerMs},
            [channel] {
                TransferRun::Miss m;
                m.where = QStringLiteral("data type 134, channel %1").arg(channel);
                m.losesScalerAtOnce = true;
                return m;
            },
            reply);
    };
    const auto block = [&rig](int i) {
        BlockExchange e;
        e.frame = QByteArray("\x53\x03\x24", 3) + char(i) + '\x3F';
        e.awaits = BlockExchange::Awaits::Frame;
        e.ms = rig.ctx.link.timings().answerMs;
        QByteArray reply;
        TransferRun::exchange(
            rig.ctx, e,
            [i] {
                TransferRun::Miss m;
                m.where = QStringLiteral("block %1").arg(i);
                return m;
            },
            reply);
    };
    {
        LongOperationGuard guard(rig.ctx, rig.services());
        TransferRun outer(rig.ctx, QStringLiteral("Outer"), QStringLiteral("test"),
                          QStringLiteral("outer"));
        {
            TransferRun inner(rig.ctx, QStringLiteral("Inner"), QStringLiteral("test"),
                              QStringLiteral("inner"));
            for (int i = 0; i < transfer.size(); ++i) {
                const QChar step = transfer[i];
                if (step == QLatin1Char('b') && transport == Transport::Tcp) {
                    // The end of the connection is at the panel's end of it, unread.
                    rig.sim.endSending();
                    QVERIFY(reachedWithoutEvents(rig.sim, 0));
                } else if (step == QLatin1Char('b')) {
                    // The far end of the terminal hangs up (an adapter pulled).
                    rig.sim.dropLink();
                }
                faultFor(step);
                dropOnBlock = step == QLatin1Char('C');
                deadlineFor(QStringLiteral("sxS").contains(step));
                if (!inner([&] {
                        if (step.isUpper())
                            block(i);
                        else
                            read(i, step == QLatin1Char('x'));
                    }))
                    break;
            }
            const QChar asked = questions.isEmpty() ? QLatin1Char('a') : questions[0];
            faultFor(asked);
            deadlineFor(asked == QLatin1Char('s'));
        }
        QVERIFY(outer.lost());
        // The box is up when a stop signal ends the program: its end closes the link, and the
        // command may go on to its next transfer before it returns. Nothing goes out, and the
        // loss stays recorded once, where it was.
        rig.ctx.link.CloseLink();
        const ParameterFrame::Frame next = ParameterFrame::build(CMD_READ, 0, 134);
        QByteArray reply;
        TransferRun::exchange(
            rig.ctx, ParameterExchange{next.view(), true, 0},
            [] {
                TransferRun::Miss m;
                m.where = QStringLiteral("the next transfer");
                return m;
            },
            reply);
    }
    QCoreApplication::processEvents();
    QCOMPARE(rig.prompter.asked().size(), size_t(boxes));
    QVERIFY(lossBoxSays(rig.prompter.asked().back(), why, where));
    QCOMPARE(rig.sim.commands().size(), sent);
    QCOMPARE(rig.sim.commands().last().left(lastFrame.size()), lastFrame);
    QCOMPARE(rig.SimLink::log().count(QStringLiteral("nothing more of the transfer was sent")),
             1); // the error log
    QVERIFY(!rig.state.ScalerOnline);
    QCOMPARE(rig.state.ScalerDisabled, 1);
    QVERIFY(!rig.log.contains(QStringLiteral("timer on")));
}

// A miss that names no module and procedure of its own is reported under the innermost run's, not
// under the run around it: the log line of a block or parameter exchange missed in the inner run
// (the simulator silent for it, the scaler answering again afterwards).
void TestOperationScopes::missNamesTheInnermostRun_data() {
    QTest::addColumn<bool>("block");   // else a parameter exchange
    QTest::addColumn<QString>("line"); // the log line after its time and date
    QTest::newRow("block exchange") << true
                                    << "FILE:inner_module SUB:InnerProcedure :  Error:9007 Desc: "
                                       "Application-defined or object-defined error";
    QTest::newRow("parameter exchange")
        << false
        << "FILE:inner_module SUB:InnerProcedure : Failed to read :  : 4638303030443235320D "
           "Error:9007 Desc: Application-defined or object-defined error";
}

void TestOperationScopes::missNamesTheInnermostRun() {
    QFETCH(bool, block);
    QFETCH(QString, line);
    SimLink f;
    QVERIFY(f.open(Transport::Tcp));
    f.prompter.setDefaultAnswer(PromptAnswer::Ok);
    {
        TransferRun outer(f.ctx, QStringLiteral("Outer"), QStringLiteral("outer_module"),
                          QStringLiteral("OuterProcedure : "));
        TransferRun inner(f.ctx, QStringLiteral("Inner"), QStringLiteral("inner_module"),
                          QStringLiteral("InnerProcedure : "));
        const auto miss = [] {
            TransferRun::Miss m;
            m.where = QStringLiteral("the test's exchange");
            m.number = Err::ReadNotAnswered;
            return m;
        };
        QByteArray reply;
        // Only the missed exchange waits briefly; the simulator leaves block frames unanswered.
        if (block) {
            BlockExchange e;
            e.frame = QByteArray("\x53\x03\x24\x04\x3F", 5);
            e.awaits = BlockExchange::Awaits::Frame;
            e.ms = 100;
            QCOMPARE(TransferRun::exchange(f.ctx, e, miss, reply), Heard::Nothing);
        } else {
            f.sim.setFault(q5sim::Fault::Silent, 1);
            const ParameterFrame::Frame read = ParameterFrame::build(CMD_READ, 0, 210);
            QCOMPARE(TransferRun::exchange(f.ctx, ParameterExchange{read.view(), true, 100}, miss,
                                           reply),
                     Heard::Nothing);
        }
        QVERIFY(!inner.lost());
    }
    QVERIFY(!f.ctx.link.wasLost());
    const QStringList lines = f.log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].mid(lines[0].indexOf(QStringLiteral("FILE:"))), line);
}

QTEST_MAIN(TestOperationScopes)
#include "tst_operation_scopes.moc"
