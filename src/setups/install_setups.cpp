#include "install_setups.h"

#include "frm_main.h"
#include "macro_window.h"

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
