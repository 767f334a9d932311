/*
 * Builds the object that plugs the transfers into the main window. It lends the firmware ident and
 * the test-card read and resend to the rest of the program through ctx.services, and takes them
 * back when it is destroyed. The firmware window is created on first use by programmeWindow and
 * held in a QPointer, so the pointer reads null once that window has deleted itself. The test-card
 * menu handlers run each step through a TransferRun inside a LongOperationGuard, and the update
 * check runs under a StepRunner. An event filter on the main window turns a close into an abort
 * request while an upload or an update check runs.
 */
#include "install_transfers.h"

#include "app_context.h"
#include "firmware_module.h"
#include "frm_main.h"
#include "frm_programme.h"
#include "frm_progress.h"
#include "link_state.h"
#include "long_operation.h"
#include "small_services.h"
#include "transfer_run.h"
#include "update_check.h"
#include "window_services.h"

#include <QEvent>
#include <QTimer>

TransfersInstall::TransfersInstall(frm_Main& main, AppContext& ctx)
    : QObject(&main), m_main(main), m_ctx(ctx), m_testcards(std::make_unique<TestcardModule>(ctx)) {
    setObjectName(QStringLiteral("TransfersInstall"));
    main.installEventFilter(this);
    InstalledServices& s = ctx.services;
    // Asking for the ident goes through programmeWindow, so it creates the firmware window,
    // hidden, if none is loaded yet.
    s.firmwareIdent = [this](QString& ident) {
        programmeWindow()->firmware().Firmware_GetIdent(ident);
    };
    s.readTestcard = [this](TestcardSegments& card, int cardNo, QWidget* progressForm) {
        return m_testcards->Image_ReadTestcard(card, cardNo, progressForm);
    };
    s.resendTestcard = [this](const TestcardSegments& card, int cardNumber, QWidget* progressForm) {
        m_testcards->Image_ResendTestcard(card, cardNumber, progressForm);
    };
}

TransfersInstall::~TransfersInstall() {
    InstalledServices& s = m_ctx.services;
    // The lambdas capture `this`; they are cleared so that no caller can reach them after this
    // object is gone.
    s.firmwareIdent = nullptr;
    s.readTestcard = nullptr;
    s.resendTestcard = nullptr;
}

bool TransfersInstall::eventFilter(QObject* watched, QEvent* event) {
    // m_checking is set by every checkForUpdates call. With no upload running, a close only aborts
    // the download and the main window stays open. If an upload is running, the next test handles
    // the close instead.
    if (watched == &m_main && event->type() == QEvent::Close && m_checking &&
        !(m_programme && m_programme->uploading())) {
        event->ignore();
        m_client.abort();
        return true;
    }
    if (watched == &m_main && event->type() == QEvent::Close && m_programme &&
        m_programme->busy()) {
        // Ending the program would destroy the firmware window under its upload: the operator
        // is asked about the upload instead.
        event->ignore();
        if (m_programme->isVisible())
            m_programme->activateWindow();
        // The close is ignored whatever the Abort handler decides, so the operator has to close
        // again once the upload has ended.
        m_programme->cmd_abort_Click();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TransfersInstall::mnu_tools_logoupload_Click() {
    // A long operation; the conversion shows the progress window, which is unloaded at the end.
    LongOperationGuard guard(m_ctx);
    guard.progressOpen();
    TransferRun run(m_ctx, QStringLiteral("Programming a test card"), QStringLiteral("frm_main"),
                    QStringLiteral("mnu_tools_logoupload_Click"));
    frm_progress& progress = m_main.progressWindow().window();
    // The progress form and the main window are passed so the conversion can draw its steps. A
    // failure is reported by the run.
    run([&] { m_testcards->Image_LoadFilename(&progress, &m_main); });
}

void TransfersInstall::mnu_tools_readtestcard_Click() {
    // A long operation; the read shows the progress window, which is unloaded at the end.
    LongOperationGuard guard(m_ctx);
    guard.progressOpen();
    TransferRun run(m_ctx, QStringLiteral("Reading a test card"), QStringLiteral("frm_main"),
                    QStringLiteral("mnu_tools_readtestcard_Click"));
    frm_progress& progress = m_main.progressWindow().window();
    int card = 0;
    bool chosen = false;
    // A step runs only if the one before it both completed under the run and succeeded. A
    // cancelled card choice, a failed read or a failed save ends the command, and the guard
    // unloads the progress window on return.
    if (!run([&] { chosen = m_testcards->Image_RequestTestcardToRead(card); }) || !chosen)
        return;
    TestcardSegments segments;
    bool read = false;
    if (!run([&] { read = m_testcards->Image_ReadTestcard(segments, card, &progress); }) || !read)
        return;
    bool saved = false;
    if (!run([&] { saved = m_testcards->Image_SaveTestcardSegments(segments); }) || !saved)
        return;
    run([&] {
        m_ctx.prompter.message(QStringLiteral("Save Testcard"), QStringLiteral("Testcard Saved"),
                               PromptIcon::Information, PromptButtons::Ok);
    });
}

frm_programme* TransfersInstall::programmeWindow() {
    if (!m_programme) {
        // The window is parented to the main window. After it deletes itself on close, the next
        // call builds a new one and attaches both handlers again.
        m_programme = new frm_programme(m_ctx, &m_main);
        frm_programme* w = m_programme;
        w->setCheckUpdateHandler([this] { checkForUpdates(false); });
        w->setAbortDownloadHandler([this] { m_client.abort(); });
    }
    return m_programme;
}

void TransfersInstall::showProgrammeWindow(bool programme) {
    // A long operation while the window is open, whatever way it ends.
    LongOperationGuard guard(m_ctx, LongOperationGuard::Poll::OperationStops);
    // The window uses the link as it stands, whatever the window draws.
    setScalerState(m_ctx, ScalerState::Asking);
    guard.stopPoll();
    frm_programme* w = programmeWindow();
    w->show();
    if (programme)
        w->cmd_programme_prog_Click();
    // This returns only once the window is unloaded, so the guard above lasts for the window's
    // whole life rather than ending at show().
    m_ctx.forms.waitWhileLoaded(QStringLiteral("frm_programme"));
}

void TransfersInstall::checkForUpdates(bool fromMenu) {
    frm_programme* w = programmeWindow();
    UpdateCheck::Hooks hooks;
    hooks.openComms = [this] { m_main.Main_OpenComms(); };
    hooks.startInstaller = &UpdateCheck::startDetached;
    // From the menu, boxes are placed at the main window's corner, converted from pixels to twips,
    // and the upload opens the firmware window with Programme started. From the window itself,
    // boxes go where the window puts them, and the upload starts only if the window still exists.
    if (fromMenu) {
        hooks.boxPlace = [this] {
            return QPoint(int(m_main.pos().x() * twipsPerPixelX()),
                          int(m_main.pos().y() * twipsPerPixelY()));
        };
        hooks.programme = [this] { showProgrammeWindow(true); };
    } else {
        hooks.boxPlace = [this] { return m_programme ? m_programme->boxPlace() : QPoint(); };
        hooks.programme = [this] {
            if (m_programme)
                m_programme->cmd_programme_prog_Click();
        };
    }
    // The status poll would talk to the scaler between the check's exchanges with the firmware
    // and its boot loader: it waits until the check is over.
    QTimer* poll = m_main.tmr_readvariablesettings();
    const bool polling = fromMenu && poll->isActive();
    if (polling)
        poll->stop();
    // The destructor restarts the timer on every way out of this method, but only when this call
    // was the one that stopped it.
    struct Resume {
        QTimer* timer;
        bool on;
        ~Resume() {
            if (on)
                frm_Main::enableTimer(timer);
        }
    } resume{poll, polling};
    UpdateCheck check(m_ctx, w->firmware(), m_client, hooks);
    StepRunner step(m_ctx.errors,
                    fromMenu ? QStringLiteral("frm_main") : QStringLiteral("frm_programme"),
                    fromMenu ? QStringLiteral("mnu_help_updates_Click")
                             : QStringLiteral("cmd_checkupdate_click"));
    // The check gets null here if the firmware window deletes itself while it runs.
    QPointer<frm_programme> guard(w);
    // Restoring the earlier value keeps a check started while another is running from clearing the
    // outer check's flag when it finishes.
    const bool outer = m_checking;
    m_checking = true;
    step([&] { check.run(guard.data()); });
    m_checking = outer;
}

TransfersInstall* installTransfers(frm_Main& main, AppContext& ctx) {
    auto* install = new TransfersInstall(main, ctx);
    // The handlers capture the raw pointer. It stays valid because `install` is a child of `main`
    // and is destroyed with it.
    main.setMenuHandler(QStringLiteral("mnu_tools_program"),
                        [install] { install->showProgrammeWindow(); });
    main.setMenuHandler(QStringLiteral("mnu_help_updates"),
                        [install] { install->checkForUpdates(true); });
    main.setMenuHandler(QStringLiteral("mnu_tools_logoupload"),
                        [install] { install->mnu_tools_logoupload_Click(); });
    main.setMenuHandler(QStringLiteral("mnu_tools_readtestcard"),
                        [install] { install->mnu_tools_readtestcard_Click(); });
    return install;
}
