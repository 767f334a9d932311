#pragma once
// A scaler simulator in the test's own process and an application context whose link is opened
// on it, over loopback TCP or over the simulator's pseudo-terminal.

#include "app_context.h"
#include "prompter.h"
#include "scaler_sim.h"
#include "terminator.h"

#include <QList>

enum class Transport { Tcp, Pty };

struct SimLink {
    // The simulator outlives the link: a pseudo-terminal goes away only after the link has let go
    // of it (and of its serial port lock), so that its number is never handed to another program
    // while the lock is still there.
    q5sim::ScalerSim sim;
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    QList<QByteArray> wire; // every byte string the link put on the line

    // The exchanges get deadlines no busy machine misses; a test of a time-out sets its own.
    SimLink() {
        ctx.link.timings() = LinkTimings::patient();
        QObject::connect(&ctx.link, &ScalerLink::sent,
                         [this](const QByteArray& b) { wire.append(b); });
    }

    // Points CurrentLink at the simulator and opens it; the scaler counts as online.
    bool open(Transport t) {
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
        if (!ctx.link.OpenLink(l.CommsActiveChannel))
            return false;
        ctx.state.ScalerOnline = true;
        return true;
    }
};
