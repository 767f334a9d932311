#pragma once
// A panel context linked over loopback TCP to an in-process simulator that keeps block frames.

#include "app_context.h"
#include "scaler_sim.h"
#include "sim_block_frames.h"

#include <QTemporaryDir>

struct SimRig {
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    q5sim::ScalerSim sim;
    q5sim::BlockFrames blocks{sim};
    QTemporaryDir dir;

    // The exchanges get deadlines no busy machine misses; a test of a time-out sets its own.
    SimRig() { ctx.link.timings() = LinkTimings::patient(); }

    // Listens on 127.0.0.1 and opens the panel's link to it.
    bool open(int baud = 0) {
        sim.setBaud(baud);
        if (!sim.listenTcp(0))
            return false;
        ctx.state.CurrentLink.CommsActiveChannel = 0;
        ctx.state.CurrentLink.CommsType = 0;
        ctx.state.CurrentLink.CommsEthAddress = QStringLiteral("127.0.0.1");
        ctx.state.CurrentLink.CommsEthPort = QString::number(sim.tcpPort());
        ctx.state.ProgramFolder = dir.path() + QLatin1Char('/');
        ctx.errors.starterrorhandler(dir.filePath(QStringLiteral("error.log")), 2);
        return ctx.link.OpenLink(0);
    }

    // The block writes the simulator received, in order.
    QList<QByteArray> blockWrites() const {
        QList<QByteArray> out;
        for (const QByteArray& c : sim.commands())
            if (c.size() == 41 && c.startsWith("\x53\x27\x22"))
                out << c;
        return out;
    }
};
