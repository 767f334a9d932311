#pragma once
// Plugs the transfers into the main window: Tools > "&Firmware Update" opens the firmware
// programming window, and the firmware procedures are reachable for the other parts of the
// program through the installed instance.

#include "firmware_module.h"
#include "frm_programme.h"

#include <QObject>
#include <QPointer>
#include <memory>

struct AppContext;
class frm_Main;

class TransfersInstall : public QObject {
    Q_OBJECT
public:
    TransfersInstall(frm_Main& main, AppContext& ctx);

    // The firmware programming window, created hidden (and loaded) on first use.
    frm_programme* programmeWindow();
    // The window if it is loaded, else null.
    frm_programme* loadedProgrammeWindow() const { return m_programme.data(); }

    // Tools > "&Firmware Update": menus and the status timer off while the window is open.
    // With `programme` the upload starts at once (the update check's way in).
    void showProgrammeWindow(bool programme = false);

    // Timings given to every firmware window made from now on (tests shorten the listens).
    void setFirmwareTimings(const FirmwareTimings& t);

private:
    frm_Main& m_main;
    AppContext& m_ctx;
    QPointer<frm_programme> m_programme;
    std::unique_ptr<FirmwareTimings> m_timings;
};

// Registers the transfers' menu handlers on the main window; the returned object lives as long as
// the window.
TransfersInstall* installTransfers(frm_Main& main, AppContext& ctx);
