#include "install_transfers.h"

#include "app_context.h"
#include "firmware_module.h"
#include "frm_main.h"
#include "frm_programme.h"

#include <QTimer>

TransfersInstall::TransfersInstall(frm_Main& main, AppContext& ctx)
    : QObject(&main), m_main(main), m_ctx(ctx) {
    setObjectName(QStringLiteral("TransfersInstall"));
}

void TransfersInstall::setFirmwareTimings(const FirmwareTimings& t) {
    m_timings = std::make_unique<FirmwareTimings>(t);
    if (m_programme)
        m_programme->firmware().timings = t;
}

frm_programme* TransfersInstall::programmeWindow() {
    if (!m_programme) {
        m_programme = new frm_programme(m_ctx, &m_main);
        if (m_timings)
            m_programme->firmware().timings = *m_timings;
    }
    return m_programme;
}

void TransfersInstall::showProgrammeWindow(bool programme) {
    // Menus and the status poll stay off while the window is open, whatever way it ends.
    struct Restore {
        frm_Main& main;
        ~Restore() {
            frm_Main::enableTimer(main.tmr_readvariablesettings());
            main.Main_DisableMenu(true, true);
        }
    };
    m_main.Main_DisableMenu(false, true);
    m_ctx.state.ScalerOnline = true;
    m_main.tmr_readvariablesettings()->stop();
    Restore restore{m_main};
    frm_programme* w = programmeWindow();
    w->show();
    if (programme)
        w->cmd_programme_prog_Click();
    m_ctx.forms.waitWhileLoaded(QStringLiteral("frm_programme"));
}

TransfersInstall* installTransfers(frm_Main& main, AppContext& ctx) {
    auto* install = new TransfersInstall(main, ctx);
    main.setMenuHandler(QStringLiteral("mnu_tools_program"),
                        [install] { install->showProgrammeWindow(); });
    return install;
}
