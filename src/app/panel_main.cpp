#include "panel_main.h"

#include "app_context.h"
#include "deferred_icons.h"
#include "frm_main.h"
#include "info_windows.h"
#include "install_pages.h"
#include "install_resolution.h"
#include "install_setups.h"
#include "install_transfers.h"
#include "prompter.h"
#include "qt_prompter.h"
#include "startup.h"
#include "stop_signals.h"
#include "terminator.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace {

// A process still running this long after SIGINT or SIGTERM ends by the signal itself.
constexpr int kLastResortMs = 1500;

// Every dialog that waits for the operator is cancelled, as its Escape key would.
void rejectModalDialogs() {
    QList<QPointer<QDialog>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->isModal())
            open << d;
    for (const QPointer<QDialog>& d : open)
        if (d && d->isVisible())
            d->reject();
}

} // namespace

int runPanel(int argc, char** argv, const std::function<void(QApplication&)>& watch,
             const LinkTimings& timings) {
    // Before the application object: a stop signal that comes while it starts is kept.
    installStopSignals(kLastResortMs);
    QApplication app(argc, argv);
    installDeferredIconStyle();
    if (watch)
        watch(app);
    // The per-user program folder is ~/.local/share/OMBRA2/Q5 Control Panel/.
    QCoreApplication::setOrganizationName(QStringLiteral("OMBRA2"));
    QCoreApplication::setApplicationName(QStringLiteral("Q5 Control Panel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(Q5_VERSION));

    QtPrompter prompter;
    Terminator terminator;
    AppContext ctx(prompter, terminator);
    ctx.link.timings() = timings;
    terminator.addCleanup([&ctx] { ctx.link.CloseLink(); });
    // Once the end is asked for, the box that is up counts as cancelled and no other is shown.
    terminator.addCleanup([&prompter] { prompter.closeForGood(); });

    QApplication::setWindowIcon(ProgramInfo::icon());

    Startup startup(ctx);
    startup.setTipWindow([&ctx] {
        // Modeless and without owner: the start-up has finished when it shows.
        auto* tip = new frm_Tip(ctx);
        ctx.forms.add(tip);
        tip->show();
    });
    installStartupSetupLoader(startup, ctx);
    startup.setMainWindowReady([&prompter, &ctx](frm_Main& window) {
        // Message boxes belong to the main window from now on.
        prompter.setParent(&window);
        installPages(window, ctx);
        installTransfers(window, ctx);
        installResolution(window, ctx);
        installSetups(window, ctx);
    });
    // Ctrl+C and SIGTERM end the program the ordinary way, from whatever wait or box the program
    // is in: every running event loop is left and none runs again, the boxes and dialogs count as
    // cancelled, and the main window's shut-down closes the link and the database (before the
    // window exists, the same shut-down steps run); the single-instance lock is released as this
    // function returns. Between its steps the start-up looks at the signal itself.
    StopSignalWatch stopWatch([&terminator, &startup] {
        terminator.terminate(0);
        rejectModalDialogs();
        if (frm_Main* w = startup.mainWindow())
            w->close();
        else
            startup.shutdown();
    });
    startup.setStopAsked(&stopSignalCame);
    if (stopSignalCame())
        return 0;
    // A start refused because another panel runs (the "Start Error" box said so) fails: status 1.
    if (!startup.Main())
        return 1;
    // Showing the splash window may have run the whole start-up (it takes its events at once when
    // shown before the main loop), and a stop signal or a fatal error may have ended it.
    stopWatch.check();
    if (terminator.requested())
        return terminator.exitCode();
    const int code = app.exec();
    ctx.link.CloseLink();
    return code;
}
