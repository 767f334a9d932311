#pragma once
// A start-up as the program runs it, with a fresh program state in a temporary program folder and
// an empty settings store of its own, whose link settings point at a simulator on loopback TCP.

#include "app_context.h"
#include "config_store.h"
#include "frm_main.h"
#include "prompter.h"
#include "startup.h"
#include "terminator.h"
#include "test_folders.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

struct StartupRig {
    FreshSettings settings; // kept until everything else has gone
    QTemporaryDir folder;
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    Startup startup{ctx};

    explicit StartupRig(quint16 port) {
        ctx.link.timings() = LinkTimings::patient();
        ctx.state.ProgramFolder = folder.path() + QLatin1Char('/');
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, ConfigStore::Organisation,
                    ConfigStore::Application);
        s.beginGroup(ConfigStore::ProgramSection);
        s.setValue(QStringLiteral("Comms Type"), QStringLiteral("0"));
        s.setValue(QStringLiteral("EthernetAddress"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("Ethernet Port"), QString::number(port));
        s.setValue(QStringLiteral("NagScreen"), QStringLiteral("1"));
        s.endGroup();
        s.sync();
    }
    frm_Main* window() const { return startup.mainWindow(); }
    // Runs Main and waits until the splash window's start-up has shown the main window.
    bool start() {
        if (!startup.Main())
            return false;
        return QTest::qWaitFor([this] { return window() && window()->isVisible(); }, 20000);
    }
};
