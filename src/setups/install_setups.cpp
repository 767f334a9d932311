#include "install_setups.h"

#include "app_context.h"
#include "frm_main.h"
#include "setup_files.h"
#include "startup.h"

#include <memory>

void installSetups(frm_Main& window, AppContext& ctx) {
    (void)window;
    (void)ctx;
}

void installStartupSetupLoader(Startup& startup, AppContext& ctx) {
    auto files = std::make_shared<SetupFiles>(ctx);
    startup.setSetupLoader([files](frm_Main& owner, const QString& fileName, int items) {
        return files->User_LoadALL(&owner, fileName, items);
    });
}
