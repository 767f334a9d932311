#include "install_setups.h"

#include "app_context.h"
#include "frm_main.h"
#include "macro_window.h"
#include "setup_files.h"
#include "startup.h"

#include <QObject>
#include <memory>

namespace {
// Keeps the objects behind the window's handlers alive as long as the window.
class Keeper : public QObject {
public:
    using QObject::QObject;
    std::shared_ptr<void> held;
};
} // namespace

void installSetups(frm_Main& window, AppContext& ctx) {
    auto* macros = new Keeper(&window);
    macros->held = installMacroTransport(window, ctx);
}

void installStartupSetupLoader(Startup& startup, AppContext& ctx) {
    auto files = std::make_shared<SetupFiles>(ctx);
    startup.setSetupLoader([files](frm_Main& owner, const QString& fileName, int items) {
        return files->User_LoadALL(&owner, fileName, items);
    });
}
