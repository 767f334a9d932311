// The program: one running instance, the splash window, the start-up and the main window.
// It reads no command line and no environment of its own; the configuration is the per-user
// settings store and the program folder is the per-user data folder.

#include "app_context.h"
#include "frm_main.h"
#include "frm_resCreateEdit.h"
#include "info_windows.h"
#include "install_pages.h"
#include "install_transfers.h"
#include "prompter.h"
#include "startup.h"
#include "terminator.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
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
    startup.setMainWindowReady([&prompter, &ctx](frm_Main& window) {
        // Message boxes belong to the main window from now on.
        prompter.setParent(&window);
        installPages(window, ctx);
        installTransfers(window, ctx);
        installResolution(window, ctx);
    });
    if (!startup.Main())
        return 0;
    const int code = app.exec();
    ctx.link.CloseLink();
    return code;
}
