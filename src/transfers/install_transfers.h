#pragma once
// Plugs the transfers into the main window: Tools > "&Firmware Update" opens the firmware
// programming window, Help > "Check for &updates" runs the update check, Tools > Testcards
// programs and reads test cards, and the firmware and test-card procedures are offered to the
// other parts of the program as installed services (AppContext::services).

#include "firmware_module.h"
#include "frm_programme.h"
#include "testcard_module.h"
#include "update_client.h"

#include <QObject>
#include <QPointer>
#include <memory>

struct AppContext;
class frm_Main;

class TransfersInstall : public QObject {
    Q_OBJECT
public:
    // Offers the firmware window and the test-card module to the other rooms (ctx.services)
    // until it goes.
    TransfersInstall(frm_Main& main, AppContext& ctx);
    ~TransfersInstall() override;

    // The firmware programming window, created hidden (and loaded) on first use.
    frm_programme* programmeWindow();
    // The window if it is loaded, else null.
    frm_programme* loadedProgrammeWindow() const { return m_programme.data(); }

    // Tools > "&Firmware Update": menus and the status timer off while the window is open.
    // With `programme` the upload starts at once (the update check's way in).
    void showProgrammeWindow(bool programme = false);

    // Tools > Testcards > "&Program Testcard" and "&Read Testcard", with the menus and the status
    // poll off while they run and the progress window unloaded at the end.
    void mnu_tools_logoupload_Click();
    void mnu_tools_readtestcard_Click();

    // The update check: from the firmware window (`fromMenu` false) or Help > "Check for
    // &updates" (boxes at the main window, the upload in the shown firmware window).
    void checkForUpdates(bool fromMenu);

protected:
    // The main window is not closed under a running upload or update check.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frm_Main& m_main;
    AppContext& m_ctx;
    QPointer<frm_programme> m_programme;
    UpdateClient m_client;
    bool m_checking = false; // the Help menu's check runs
    std::unique_ptr<TestcardModule> m_testcards;
};

// Registers the transfers' menu handlers on the main window; the returned object lives as long as
// the window.
TransfersInstall* installTransfers(frm_Main& main, AppContext& ctx);
