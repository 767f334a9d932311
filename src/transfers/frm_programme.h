#pragma once
// The firmware programming window ("Programme Scaler") and the firmware folder chooser.
//
// The window starts an upload, lets the operator abort it, starts the update check and opens the
// folder chooser. While an upload runs, its File menu is off and its close box asks whether to
// abort instead of closing, so the window never goes away under the upload. The window deletes
// itself when closed (it is then unloaded); it owns the firmware procedures it reports on.

#include "firmware_module.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <functional>

struct AppContext;
class HiResPerc;
class QAction;
class QLabel;
class QMenu;
class QPushButton;

class frm_programme : public QMainWindow, public FirmwareView {
    Q_OBJECT
public:
    explicit frm_programme(AppContext& ctx, QWidget* owner = nullptr);
    ~frm_programme() override;

    // The firmware procedures, reporting on this window.
    FirmwareModule& firmware() { return m_firmware; }

    // The load handler: clears the abort request and enables Programme when a folder is set.
    void Load();
    // Public: the update check starts an upload through it.
    void cmd_programme_prog_Click();
    void cmd_abort_Click();
    void cmd_checkupdate_Click();
    void mnu_programme_file_load_Click();
    void mnu_programme_exit_Click();

    // What Check Update runs.
    void setCheckUpdateHandler(std::function<void()> handler) {
        m_checkUpdate = std::move(handler);
    }
    // What Abort (and the close box) does while the update check downloads.
    void setAbortDownloadHandler(std::function<void()> handler) {
        m_abortDownload = std::move(handler);
    }
    // True while an upload or an update check runs from this window.
    bool busy() const { return m_uploading || m_checking; }
    bool uploading() const { return m_uploading; }

    // FirmwareView
    void setFirmwareStatus(const QString& text) override;
    void setFirmwareBlockCounter(quint32 counter) override;
    void setFirmwareProgress(int percent) override;
    void setProgrammeEnabled(bool enabled) override;
    void setAbortEnabled(bool enabled) override;
    QPoint boxPlace() const override;

    QLabel* lbl_firmware = nullptr;
    HiResPerc* ProgressBar1 = nullptr;
    QPushButton* cmd_programme_prog = nullptr;
    QPushButton* cmd_checkupdate = nullptr;
    QPushButton* cmd_abort = nullptr;
    QMenu* mnu_programme_file = nullptr;
    QAction* mnu_programme_file_load = nullptr;
    QAction* mnu_programme_exit = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // Puts `text` on the status line at once (a block counter still waiting to be shown is
    // dropped).
    void showStatus(const QString& text);

    AppContext& m_ctx;
    FirmwareModule m_firmware;
    // The block counter changes with every block; it is shown at most every
    // kCounterIntervalMs, the newest one when the interval is up. It is set just before its block
    // goes out: it is shown in the next pass of events, while the block crosses the line, so
    // that drawing never holds up the block.
    QTimer m_counterTimer;
    QElapsedTimer m_statusShown;
    quint32 m_pendingCounter = 0;
    // The bar's percentage during an upload, likewise drawn in the next pass of events.
    QTimer m_barTimer;
    int m_pendingPercent = 0;
    std::function<void()> m_checkUpdate;
    std::function<void()> m_abortDownload;
    bool m_uploading = false;
    bool m_checking = false;
};

// The folder chooser ("Path Selection"): asks for the folder of the firmware files until the
// operator picks one that holds a ".q5" file (FirmwarePath becomes that folder) or cancels
// (FirmwarePath stays). The folder dialog itself goes through the prompter.
class frm_pathselect {
public:
    static void Show(AppContext& ctx);
    // True when `folder` holds a file whose name ends in ".q5" (in any case).
    static bool holdsFirmware(const QString& folder);
};
