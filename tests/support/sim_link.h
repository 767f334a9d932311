#pragma once
// A scaler simulator in the test's own process and an application context whose link is opened
// on it, over loopback TCP or over the simulator's pseudo-terminal, with a temporary program
// folder whose "error.log" takes the reports and an empty settings store of its own. SimRig adds
// the simulator's block frames (the resolution table, the test cards, the boot loader's blocks).

#include "app_context.h"
#include "brief_deadlines.h"
#include "prompter.h"
#include "scaler_sim.h"
#include "sim_block_frames.h"
#include "terminator.h"
#include "test_folders.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

enum class Transport { Tcp, Pty };

// Tries `done` until it holds (for at most about 20 s), handling no events in between.
template <class Done> bool triedWithoutEvents(const Done& done) {
    for (int tries = 0; tries < 20000; ++tries) {
        if (done())
            return true;
        QThread::msleep(1);
    }
    return false;
}

// Waits, handling no events, until what the simulator put on the line has reached the link's end
// of it (on the pseudo-terminal, `count` bytes of it, past the terminal's buffer).
inline bool reachedWithoutEvents(const q5sim::ScalerSim& sim, qsizetype count) {
    return triedWithoutEvents([&] { return sim.reachedPanel(count); });
}

struct SimLink {
    FreshSettings settings; // kept until everything else has gone
    // The simulator outlives the link: a pseudo-terminal goes away only after the link has let go
    // of it (and of its serial port lock), so that its number is never handed to another program
    // while the lock is still there.
    q5sim::ScalerSim sim;
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    QTemporaryDir dir;      // the program folder
    QList<QByteArray> wire; // every byte string the link put on the line

    // The exchanges get deadlines no busy machine misses; a test of a time-out sets its own.
    SimLink() {
        ctx.link.timings() = LinkTimings::patient();
        ctx.state.ProgramFolder = dir.path() + QLatin1Char('/');
        ctx.errors.starterrorhandler(dir.filePath(QStringLiteral("error.log")), 2);
        QObject::connect(&ctx.link, &ScalerLink::sent,
                         [this](const QByteArray& b) { wire.append(b); });
    }

    // Points CurrentLink at the simulator and opens the link; the scaler does not count as online
    // yet (a pseudo-terminal is paced at the simulator's baud rate, which a test sets first).
    bool openLink(Transport t = Transport::Tcp) {
        LinkSettings& l = ctx.state.CurrentLink;
        if (t == Transport::Tcp) {
            if (!sim.tcpPort() && !sim.listenTcp(0))
                return false;
            l.CommsType = 0;
            l.CommsEthAddress = QStringLiteral("127.0.0.1");
            l.CommsEthPort = QString::number(sim.tcpPort());
        } else {
            if (sim.ptyPath().isEmpty() && !sim.openPty())
                return false;
            l.CommsType = 1;
            l.CommsSerPort = sim.ptyPath();
            l.CommsSerParam = QStringLiteral("57600,n,8,1");
        }
        return ctx.link.OpenLink(l.CommsActiveChannel);
    }
    // openLink, and the scaler counts as online.
    bool open(Transport t) {
        if (!openLink(t))
            return false;
        ctx.state.ScalerOnline = true;
        return true;
    }

    // The simulator answers `after` exchanges, then leaves `count` unanswered (-1: every one
    // after them).
    void silentFrom(int after, int count = -1) {
        sim.setFault(q5sim::Fault::Silent, count, after);
        unansweredFrom(after, count);
    }
    // Exchanges after+1 .. after+count (-1: every one after `after`) will go unanswered: each of
    // them gets the short answer time (set as the exchange before it goes out), every other
    // exchange the patient one.
    void unansweredFrom(int after, int count) {
        deadlines.reset();
        deadlines = std::make_unique<BriefDeadlines>(ctx.link, BriefDeadlines::from(after, count));
    }
    std::unique_ptr<BriefDeadlines> deadlines;

    // The program's "error.log" as written so far.
    QString log() const {
        QFile f(dir.filePath(QStringLiteral("error.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

struct SimRig : SimLink {
    q5sim::BlockFrames blocks{sim};

    // The block writes the simulator received, in order.
    QList<QByteArray> blockWrites() const {
        QList<QByteArray> out;
        for (const QByteArray& c : sim.commands())
            if (c.size() == 41 && c.startsWith("\x53\x27\x22"))
                out << c;
        return out;
    }
};
