#pragma once
// The main window with its page handlers installed as the program installs them, over a real
// parameter database in a temporary program folder, with a fresh program state and settings store,
// a prompter (the scripted one, or for a test of the operator's boxes themselves the program's own)
// and a scaler simulator on loopback TCP. The window is built and initialised as the start-up
// does, with the status timers stopped so that a test decides when anything is read.

#include "app_context.h"
#include "data_types.h"
#include "frm_main.h"
#include "install_pages.h"
#include "parameter_db.h"
#include "prompter.h"
#include "resolution_store.h"
#include "scaler_sim.h"
#include "terminator.h"
#include "test_folders.h"

#include <QComboBox>
#include <QDir>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <memory>
#include <qtestsupport_widgets.h>

struct MainWindowOptions {
    bool showSDI = false;
    bool showAudio = false;
    // The start-up's quiet binding run of the table at once; off, the window stays as it was
    // built until a test binds it (bindAndConnect, bindQuietly).
    bool bound = true;
};

template <class PrompterType> struct MainWindowRigWith {
    FreshSettings settings; // an empty settings store, kept until everything else has gone
    q5sim::ScalerSim sim;   // outlives the link that is opened on it
    QTemporaryDir dir;
    PrompterType prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    QString dbName = QStringLiteral("mw-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<frm_Main> win;
    PageFrame* pages = nullptr; // what the page handlers share; the window owns it

    explicit MainWindowRigWith(MainWindowOptions o = {}) {
        ctx.link.timings() = LinkTimings::patient();
        AppState& s = ctx.state;
        s.ProgramFolder = dir.path() + QLatin1Char('/');
        s.Settings.ShowSDI = o.showSDI;
        s.Settings.ShowAudio = o.showAudio;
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
        pages = &installPages(*win, ctx);
        win->setPageOrigin();
        win->Main_InitFrm_main();
        double left = 0, top = 0;
        win->Main_SelectPage(left, top);
        if (o.bound)
            win->Main_SetControls(); // ScalerOnline is False: the start-up shows the table quietly
    }
    ~MainWindowRigWith() {
        win.reset();
        {
            QSqlDatabase db = QSqlDatabase::database(dbName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(dbName);
    }
    MainWindowRigWith(const MainWindowRigWith&) = delete;
    MainWindowRigWith& operator=(const MainWindowRigWith&) = delete;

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
    // The start-up's quiet binding run of the values a test put in, then the link on the
    // simulator (the scaler counts as online); the window is shown on `page` and the simulator's
    // log starts empty.
    bool bindAndConnect(int page = 0) {
        win->Main_SetControls();
        if (!connectSim())
            return false;
        win->show();
        if (!QTest::qWaitForWindowExposed(win.get()))
            return false;
        showPage(page);
        sim.clearCommands();
        return true;
    }
    void showPage(int page) { win->Main_ShowPageFrame(0, page); }
    // Runs the binding with ScalerOnline cleared, as the callers that load values do.
    void bindQuietly() {
        const bool was = ctx.state.ScalerOnline;
        ctx.state.ScalerOnline = false;
        win->Main_SetControls();
        ctx.state.ScalerOnline = was;
    }

    template <class T> T* c(const QString& name) const {
        T* w = win->template ctl<T>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    // A stored value in the table alone.
    void setValue(int dataType, int channel, int32_t v) {
        ctx.state.dt(dataType).Value[static_cast<size_t>(channel)] = v;
    }
    void setInput(int input) { setValue(DT_MAIN_INPUT, 0, input); }
    // A stored value, the same in the table and in the simulator.
    void set(int dataType, int channel, int32_t v) {
        setValue(dataType, channel, v);
        sim.setValue(dataType, channel, v);
    }
    int32_t stored(int dataType, int channel) const {
        return ctx.state.dt(dataType).Value[static_cast<size_t>(channel)];
    }
    // The frames the simulator received, as text.
    QStringList frames() const {
        QStringList out;
        for (const QByteArray& b : sim.commands())
            out << QString::fromLatin1(b);
        return out;
    }
    // A picture of the window as the operator sees it, kept under $Q5_TEST_OUTPUT when it is set.
    void shot(const QString& fileName) const {
        const QString out = qEnvironmentVariable("Q5_TEST_OUTPUT");
        if (!out.isEmpty() && QDir().mkpath(out))
            win->grab().save(QDir(out).filePath(fileName));
    }
};

using MainWindowRig = MainWindowRigWith<ScriptedPrompter>;

// The main window as the page tests start it: built, its values not shown yet, so that a test puts
// the table's and the simulator's values in (set) before the first binding (bindAndConnect).
struct PagesRig : MainWindowRig {
    explicit PagesRig(MainWindowOptions o = {}) : MainWindowRig(unbound(o)) {}

private:
    static MainWindowOptions unbound(MainWindowOptions o) {
        o.bound = false;
        return o;
    }
};
