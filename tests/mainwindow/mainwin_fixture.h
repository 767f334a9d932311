#pragma once
// The main window with its page handlers installed as the program installs them, over a real
// parameter database in a temporary program folder, with a fresh program state, a scripted
// prompter (or, for a test of the operator's boxes themselves, the program's own) and a scaler
// simulator on loopback TCP.

#include "app_context.h"
#include "data_types.h"
#include "frm_main.h"
#include "install_pages.h"
#include "parameter_db.h"
#include "prompter.h"
#include "resolution_store.h"
#include "scaler_sim.h"
#include "terminator.h"

#include <QComboBox>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <memory>

template <class PrompterType> struct MainWinFixtureWith {
    QTemporaryDir dir;
    PrompterType prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    q5sim::ScalerSim sim;
    QString dbName = QStringLiteral("mw-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<frm_Main> win;

    // Builds and initialises the window as start-up does, with the status timers stopped so that
    // a test decides when anything is read.
    explicit MainWinFixtureWith(bool showSDI = false) {
        ctx.link.timings() = LinkTimings::patient();
        AppState& s = ctx.state;
        s.ProgramFolder = dir.path() + QLatin1Char('/');
        s.Settings.ShowSDI = showSDI;
        ctx.errors.starterrorhandler(dir.filePath(QStringLiteral("error.log")), 2);
        ParameterDb::installProgramFolder(s.ProgramFolder);
        ParameterDb::open(s.ProgramFolder + ParameterDb::FileName, dbName);
        DataTypes_SetupArray(ctx);
        {
            // The resolution table, as the start-up reads it before the window exists.
            s.ResolutionSortColumn = QStringLiteral("INumber");
            QSqlDatabase db = QSqlDatabase::database(dbName, false);
            Main_ResDBtoResArray(db, ctx);
        }
        win = std::make_unique<frm_Main>(ctx);
        win->tmr_readvariablesettings()->stop();
        win->Tmr_checksdi()->stop();
        win->setDatabaseConnection(dbName);
        installPages(*win, ctx);
        win->setPageOrigin();
        win->Main_InitFrm_main();
        double left = 0, top = 0;
        win->Main_SelectPage(left, top);
        win->Main_SetControls(); // ScalerOnline is False: the start-up shows the table quietly
    }
    ~MainWinFixtureWith() {
        win.reset();
        {
            QSqlDatabase db = QSqlDatabase::database(dbName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(dbName);
    }
    MainWinFixtureWith(const MainWinFixtureWith&) = delete;
    MainWinFixtureWith& operator=(const MainWinFixtureWith&) = delete;

    // Opens the link on the simulator; the scaler counts as online.
    bool connectSim() {
        if (!sim.tcpPort() && !sim.listenTcp(0))
            return false;
        LinkSettings& l = ctx.state.CurrentLink;
        l.CommsType = 0;
        l.CommsEthAddress = QStringLiteral("127.0.0.1");
        l.CommsEthPort = QString::number(sim.tcpPort());
        if (!ctx.link.OpenLink(l.CommsActiveChannel))
            return false;
        ctx.state.ScalerOnline = true;
        return true;
    }

    template <class T> T* c(const QString& name) const {
        T* w = win->ctl<T>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    void setValue(int dataType, int channel, int32_t v) {
        ctx.state.dt(dataType).Value[static_cast<size_t>(channel)] = v;
    }
    void setInput(int input) { setValue(DT_MAIN_INPUT, 0, input); }
    // Runs the binding with ScalerOnline cleared, as the callers that load values do.
    void bindQuietly() {
        const bool was = ctx.state.ScalerOnline;
        ctx.state.ScalerOnline = false;
        win->Main_SetControls();
        ctx.state.ScalerOnline = was;
    }
};

using MainWinFixture = MainWinFixtureWith<ScriptedPrompter>;
