// The two scopes every long operation and every widget refresh run in. The long-operation guard
// over services that record their calls: what it switches off, what its end switches back on
// (whichever way the operation ends), and the flag put back as it was. The resync scope against
// the simulator: which writes a refresh lets through, and nested scopes putting back what they
// found. Runs nested in a long operation: the loss told once, and a miss named after the innermost
// run.
#include "long_operation.h"
#include "parameter_frame.h"
#include "parameter_protocol.h"
#include "resync_scope.h"
#include "sim_link.h"
#include "transfer_run.h"

#include <QTest>
#include <list>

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
// is told once, in the box that says where the answers stopped and the last exchange sent, and the
// state is off-line. Each read asks for another channel.
void TestOperationScopes::lossToldOnceWithoutTheWindow_data() {
    QTest::addColumn<int>("silent");    // reads left unanswered, from the first
    QTest::addColumn<int>("closeAt");   // the read as which the link closes (0: never)
    QTest::addColumn<QString>("why");   // empty: the link's own reason
    QTest::addColumn<QString>("where"); // the box's line that says where
    QTest::addColumn<int>("sent");
    QTest::newRow("silent scaler")
        << 5 << 0 << "The scaler stopped answering."
        << "Inner: the answers stopped at data type 134, channel 0; the last exchange sent was "
           "data type 134, channel 2, and nothing more was sent."
        << 3;
    QTest::newRow("link closed") << 0 << 1 << ""
                                 << "Inner stopped at data type 134, channel 0: nothing more was "
                                    "sent."
                                 << 1;
    // The answers stopped before the link closed: the box says so.
    QTest::newRow("silent, then the link closed")
        << 1 << 2 << ""
        << "Inner: the answers stopped at data type 134, channel 0; the last exchange sent was "
           "data type 134, channel 1, and nothing more was sent."
        << 2;
}

void TestOperationScopes::lossToldOnceWithoutTheWindow() {
    QFETCH(int, silent);
    QFETCH(int, closeAt);
    QFETCH(QString, why);
    QFETCH(QString, where);
    QFETCH(int, sent);
    GuardRig rig;
    QVERIFY(rig.open(Transport::Tcp));
    if (silent > 0)
        rig.silentFrom(0, silent);
    int reads = 0;
    QObject::connect(&rig.ctx.link, &ScalerLink::sent, &rig.ctx.link, [&] {
        if (++reads == closeAt)
            rig.sim.dropLink();
    });
    rig.prompter.setDefaultAnswer(PromptAnswer::Ok);
    {
        LongOperationGuard guard(rig.ctx, rig.services());
        TransferRun outer(rig.ctx, QStringLiteral("Outer"), QStringLiteral("test"),
                          QStringLiteral("outer"));
        {
            TransferRun inner(rig.ctx, QStringLiteral("Inner"), QStringLiteral("test"),
                              QStringLiteral("inner"));
            for (int i = 0; i < 5 && inner([&] {
                                QByteArray reply;
                                User_ProtocolTXRX(rig.ctx, CMD_READ, i, 0, 134, reply, false);
                            });
                 ++i) {
            }
            QVERIFY(inner.lost());
            QVERIFY(outer.lost());
        }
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
    QCOMPARE(rig.prompter.asked().size(), size_t(1));
    QCOMPARE(rig.prompter.asked()[0].title, QStringLiteral("Communications"));
    const QStringList lines = rig.prompter.asked()[0].text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("Scaler OFF-Line"));
    if (!why.isEmpty())
        QCOMPARE(lines[1], why);
    QCOMPARE(lines[2], where);
    QCOMPARE(lines[3],
             QStringLiteral("Check the connection, then choose Tools > Bring scaler online."));
    QCOMPARE(rig.wire.size(), sent);
    QCOMPARE(rig.SimLink::log().count(QStringLiteral("stopped at")), 1); // the error log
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
