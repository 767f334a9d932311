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
#include "terminator.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Ctrl+C and SIGTERM end the program the ordinary way (the main window's shut-down closes the
// link and the database, and the single-instance lock is released): the handler only writes a byte
// that the event loop picks up.
int g_signalPipe[2] = {-1, -1};
void onStopSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &c, 1);
}
} // namespace

int runPanel(int argc, char** argv, const std::function<void(QApplication&)>& watch) {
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
    terminator.addCleanup([&ctx] { ctx.link.CloseLink(); });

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
    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        stopNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[1], QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, [&startup] {
            char c;
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &c, 1);
            if (frm_Main* w = startup.mainWindow())
                w->close();
            QCoreApplication::quit();
        });
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
    }
    if (!startup.Main())
        return 0;
    const int code = app.exec();
    ctx.link.CloseLink();
    return code;
}
