#pragma once
// The main window with its page handlers installed, over a real parameter database in a temporary
// program folder, connected to a scaler simulator on loopback TCP. The table and the simulator
// start from the values a test puts in before bind().

#include "app_context.h"
#include "data_types.h"
#include "frm_main.h"
#include "install_pages.h"
#include "parameter_db.h"
#include "prompter.h"
#include "scaler_sim.h"
#include "terminator.h"

#include <QDir>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <memory>

struct PagesRigOptions {
    bool showSDI = false;
    bool showAudio = false;
};

struct PagesRig {
    using Options = PagesRigOptions;

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    q5sim::ScalerSim sim;
    QString dbName = QStringLiteral("pages-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<frm_Main> win;

    explicit PagesRig(Options o = Options()) {
        ctx.link.timings() = LinkTimings::patient();
        AppState& s = ctx.state;
        s.ProgramFolder = dir.path() + QLatin1Char('/');
        s.Settings.ShowSDI = o.showSDI;
        s.Settings.ShowAudio = o.showAudio;
        ctx.errors.starterrorhandler(dir.filePath(QStringLiteral("error.log")), 2);
        ParameterDb::installProgramFolder(s.ProgramFolder);
        ParameterDb::open(s.ProgramFolder + ParameterDb::FileName, dbName);
        DataTypes_SetupArray(ctx);
        win = std::make_unique<frm_Main>(ctx);
        win->tmr_readvariablesettings()->stop();
        win->Tmr_checksdi()->stop();
        win->setDatabaseConnection(dbName);
        installPages(*win, ctx);
        win->setPageOrigin();
        win->Main_InitFrm_main();
        double left = 0, top = 0;
        win->Main_SelectPage(left, top);
    }
    ~PagesRig() {
        win.reset();
        {
            QSqlDatabase db = QSqlDatabase::database(dbName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(dbName);
    }
    PagesRig(const PagesRig&) = delete;
    PagesRig& operator=(const PagesRig&) = delete;

    // A stored value, the same in the table and in the simulator.
    void set(int dataType, int channel, int32_t v) {
        ctx.state.dt(dataType).Value[static_cast<size_t>(channel)] = v;
        sim.setValue(dataType, channel, v);
    }
    int32_t stored(int dataType, int channel) const {
        return ctx.state.dt(dataType).Value[static_cast<size_t>(channel)];
    }

    // The start-up's quiet binding run, then the link on the simulator (the scaler counts as
    // online); the window is shown on `page` and the simulator's log starts empty.
    bool bindAndConnect(int page = 0) {
        win->Main_SetControls();
        if (!sim.tcpPort() && !sim.listenTcp(0))
            return false;
        LinkSettings& l = ctx.state.CurrentLink;
        l.CommsType = 0;
        l.CommsEthAddress = QStringLiteral("127.0.0.1");
        l.CommsEthPort = QString::number(sim.tcpPort());
        if (!ctx.link.OpenLink(l.CommsActiveChannel))
            return false;
        ctx.state.ScalerOnline = true;
        win->show();
        if (!QTest::qWaitForWindowExposed(win.get()))
            return false;
        showPage(page);
        sim.clearCommands();
        return true;
    }
    void showPage(int page) { win->Main_ShowPageFrame(0, page); }
    // A picture of the window as the operator sees it, kept under $Q5_TEST_OUTPUT when it is set.
    void shot(const QString& fileName) const {
        const QString out = qEnvironmentVariable("Q5_TEST_OUTPUT");
        if (!out.isEmpty() && QDir().mkpath(out))
            win->grab().save(QDir(out).filePath(fileName));
    }

    template <class T> T* c(const QString& name) const {
        T* w = win->ctl<T>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    QStringList frames() const {
        QStringList out;
        for (const QByteArray& b : sim.commands())
            out << QString::fromLatin1(b);
        return out;
    }
};
