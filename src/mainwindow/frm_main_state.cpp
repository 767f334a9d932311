// The link state drawn on the main window (Main_OpenComms, Main_scaler_State, Main_DisableMenu,
// the online and demo menu items) and the two status timers.

#include "frm_main.h"

#include "app_context.h"
#include "config_store.h"
#include "link_state.h"
#include "main_module.h"
#include "main_widgets.h"
#include "parameter_protocol.h"
#include "settings_view.h"
#include "status_poll.h"

#include "ButtonStrip.h"
#include "Larktab.h"
#include "window_services.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QTimer>

namespace {
// Source name under which StepRunner reports failures of the two status timers;
// opt_settings_toshow_Click passes the same text written out in full.
const QString kFrmMainCode = QStringLiteral("Tamberlin - frm_Main (Code)");

// Lamp colours: green for on-line and a playing macro, red for off-line, a wrong version and a
// recording macro, yellow for a paused macro.
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

} // namespace

QColor frm_Main::stateColour() const {
    return m_stateLamp->colour();
}

// Lamp and caption are always set together here; drawOnline and drawDemoMode change the caption
// after this call, so a caption set here can be extended or replaced by the steps that follow.
void frm_Main::drawState(const QColor& colour, const QString& caption) {
    m_stateLamp->setColour(colour);
    m_stateCaption->setText(caption);
}

// Reopens the link on the active channel and asks the scaler for its version; it returns true only
// when the version is answered and the on-line state is drawn. Any failed step, a refused open, an
// unanswered query or an answer without a value gives false, and the last three also draw the
// scaler off-line.
bool frm_Main::Main_OpenComms() {
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, MainModule::Code, QStringLiteral("Main_OpenComms"));
    bool result = true;
    // A procedure the operator stops reports failure, not success.
    auto leave = [&] { return false; };

    // Settings are saved before the link is touched; if the save fails, the old link is left as it
    // was.
    if (!step([&] { Reg_SaveSettings(s); }))
        return leave();
    // The link is closed first, so OpenLink always starts with no link open, even when the same
    // channel is reopened.
    if (!step([&] { m_ctx.link.CloseLink(); }))
        return leave();
    bool opened = false;
    // opened is read only after the step has succeeded; a failing step leaves it false and returns
    // through leave.
    if (!step([&] { opened = m_ctx.link.OpenLink(s.CurrentLink.CommsActiveChannel); }))
        return leave();
    if (!opened) {
        // The box and the log say why the link did not open. The lamp says so first: the operator
        // reads the box in front of a window that already shows the scaler off-line, with
        // nothing polling it.
        const QString why = m_ctx.link.lastError();
        m_ctx.errors.logEntry(MainModule::Code, QStringLiteral("Main_OpenComms"),
                              Err::SerialPortNotOpened, why);
        // The poll stops here, before the message box, so nothing polls the port that just failed
        // while the box is open.
        m_tmrRead->stop();
        drawState(kRed, QLatin1Char(' ') + ScalerOfflineText);
        step([&] {
            m_ctx.prompter.message(
                QStringLiteral(" Error "),
                QStringLiteral("Can't Open default communications port please "
                               "select Tools->Communications and set a new "
                               "communications port") +
                    (why.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + why),
                PromptIcon::Critical);
        });
        step([&] { Main_scaler_State(ScalerState::Offline); });
        return false;
    }
    // The scaler is asked what it is before it is drawn on-line.
    setScalerState(m_ctx, ScalerState::Asking);
    // The link parameter is 1 for the version query and becomes 5 once the scaler has answered;
    // drawOnline sets 5 again.
    if (!step([&] { m_ctx.link.SetLinkParameter(1); }))
        return leave();

    QByteArray reply;
    int32_t rc = TXRX_FAILED;
    if (!step([&] { rc = User_ProtocolTXRX(m_ctx, CMD_READ, 0, 0, DT_VERSION, reply, true); }))
        return leave();
    // An exchange that fails outright draws the off-line state, which also gives the operator the
    // off-line box outside demo mode.
    if (rc == TXRX_FAILED) {
        step([&] { Main_scaler_State(ScalerState::Offline); });
        return false;
    }
    // The answer's value field; a refusal gives none.
    const std::optional<int32_t> version = usableAnswerValue(reply);
    if (version) {
        // The label may be missing from the page; the version is then not shown, but the link is
        // still brought on-line.
        if (auto* l = ctl<QLabel>(QStringLiteral("lbl_softwareversion")))
            l->setText(QString::number(*version));
        if (!step([&] { m_ctx.link.SetLinkParameter(5); }))
            return leave();
        if (!step([&] { Main_scaler_State(ScalerState::Online); }))
            return leave();
        // The optional on-line callback runs last, after the on-line state is drawn; if it throws,
        // the call still returns false even though the lamp already shows on-line.
        if (m_linkOnline && !step([&] { m_linkOnline(); }))
            return leave();
        // result never changes from true, so this is the only path that reports success.
        return result;
    }
    step([&] { Main_scaler_State(ScalerState::Offline); });
    return false;
}

// Puts the macro controls in the stopped position. The click handler runs only when the stop
// button is not already checked, so drawing on-line again does not stop the macro a second time.
void frm_Main::selectMacroStop() {
    auto* stop = ctl<QAbstractButton>(QStringLiteral("cmd_macro_stop"));
    if (!stop || stop->isChecked())
        return;
    stop->setChecked(true);
    raise(QStringLiteral("cmd_macro_stop_Click"), 0);
}

void frm_Main::Main_scaler_State(ScalerState to) {
    setScalerState(m_ctx, to);
}

// Macro display states only change the lamp and disable the macro button that conflicts with the
// current one. Stopped hands back to the on-line drawing and returns before the demo overlay,
// which that drawing applies itself.
void frm_Main::Main_scaler_State(MacroDisplay shown) {
    // The macro states leave the flags, the menus and the poll alone.
    auto button = [this](const char* name) {
        return ctl<QAbstractButton>(QString::fromLatin1(name));
    };
    switch (shown) {
    case MacroDisplay::Playing:
        drawState(kGreen, QStringLiteral(" Playing Macro"));
        button("cmd_macrorecord")->setEnabled(false);
        break;
    case MacroDisplay::Recording:
        drawState(kRed, QStringLiteral(" Recording Macro"));
        button("cmd_macroplay")->setEnabled(false);
        button("cmd_macro_pause")->setEnabled(false);
        break;
    case MacroDisplay::Paused:
        drawState(kYellow, QStringLiteral(" Macro Paused"));
        button("cmd_macrorecord")->setEnabled(false);
        break;
    case MacroDisplay::Stopped:
        setScalerState(m_ctx, ScalerState::Online);
        return;
    }
    // In demo mode the demo caption replaces the macro caption just drawn, and the demo menus and
    // poll are switched on again.
    if (m_ctx.state.DemoMode)
        drawDemoMode();
}

// Online goes to drawOnline and every other state goes to drawOffline, with the wrong-version
// texts chosen only for WrongVersion. The demo overlay is drawn only when every drawing step
// succeeded.
void frm_Main::drawLinkState(ScalerState to, const QString& offlineBox) {
    const bool drawn = to == ScalerState::Online
                           ? drawOnline()
                           : drawOffline(to == ScalerState::WrongVersion, offlineBox);
    if (drawn && m_ctx.state.DemoMode)
        drawDemoMode();
}

// Each step runs only if all the steps before it succeeded, so a failure leaves the rest undone.
// For example, a throw while the channel name is added leaves the menus unchanged and the read
// timer stopped.
bool frm_Main::drawOnline() {
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, MainModule::Code, QStringLiteral("Main_scaler_State"));
    auto menu = [this](const char* name) { return m_menus.value(QString::fromLatin1(name)); };
    auto button = [this](const char* name) {
        return ctl<QAbstractButton>(QString::fromLatin1(name));
    };
    bool go = step([&] { selectMacroStop(); });
    go = go && step([&] {
             for (const char* b : {"cmd_macrorecord", "cmd_macroplay", "cmd_macro_pause"})
                 button(b)->setEnabled(true);
         });
    go = go && step([&] { drawState(kGreen, QStringLiteral(" Scaler ON-Line")); });
    go =
        go && step([&] {
            // Example: with CommsActiveChannel 3 and two configured units, the index is out of
            // range and the caption keeps only " Scaler ON-Line".
            const int unit = s.CurrentLink.CommsActiveChannel;
            // A unit number outside the configured units counts as not enabled.
            if (unit >= 0 && static_cast<size_t>(unit) < s.MultiUnitArray.size() &&
                s.MultiUnitArray[static_cast<size_t>(unit)].Enabled != 0)
                m_stateCaption->setText(m_stateCaption->text() + QStringLiteral(" Channel : ") +
                                        s.MultiUnitArray[static_cast<size_t>(unit)].Link.CommsName);
        });
    go = go && step([&] { m_ctx.link.SetLinkParameter(5); });
    go =
        go && step([&] {
            menu("mnu_tools_program")->setEnabled(true);
            // The item's text shows what the next click will do; the click handler itself decides
            // from ScalerDisabled, not from this text.
            menu("mnu_tools_online")->setText(QStringLiteral("Take scaler offline"));
            for (const char* m : {"mnu_tools_presets", "mnu_tools_resolution",
                                  "mnu_tools_prefrences", "mnu_tools_testcard", "mnu_tools_online"})
                menu(m)->setEnabled(true);
        });
    // Main_DisableMenu stops after the top-level menus while ScalerDisabled is 1, so the panel is
    // enabled here only if that flag has already been cleared.
    go = go && step([&] { Main_DisableMenu(true, true); });
    go = go && step([&] { enableTimer(m_tmrRead); });
    return go;
}

// Draws off-line or wrong-version; the message box appears only outside demo mode. The whole panel
// is disabled, then the File, Tools and Help menus are enabled again, so the operator can still
// reach the link settings and the online item.
bool frm_Main::drawOffline(bool wrong, const QString& offlineBox) {
    const AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, MainModule::Code, QStringLiteral("Main_scaler_State"));
    auto menu = [this](const char* name) { return m_menus.value(QString::fromLatin1(name)); };
    // The status poll does not run in these states; it stops before the box, which would let
    // it read (and report) on a scaler that is not answering while the operator reads it.
    m_tmrRead->stop();
    // The lamp is set before the message box, so the window already shows off-line while the box
    // is open.
    bool go = step([&] {
        drawState(kRed, wrong ? QStringLiteral(" Scaler incorrect version")
                              : QLatin1Char(' ') + ScalerOfflineText);
    });
    // For a wrong version the fixed off-line text with its suffix is shown and offlineBox is
    // ignored.
    go = go && step([&] {
             if (!s.DemoMode)
                 showOfflineBox(m_ctx.prompter,
                                wrong ? ScalerOfflineText + QStringLiteral(" - incorrect version")
                                      : offlineBox);
         });
    // Disabling turns off all three top menus as well; the step below switches them back on, along
    // with the items that stay usable.
    go = go && step([&] { Main_DisableMenu(false, true); });
    go = go && step([&] {
             menu("mnu_tools_program")->setEnabled(true);
             // For a wrong version the online item is disabled, because bringing that scaler
             // online would fail the version check again.
             if (wrong) {
                 menu("mnu_tools_online")->setText(QStringLiteral("Wrong scaler Version"));
                 menu("mnu_tools_online")->setEnabled(false);
             } else {
                 menu("mnu_tools_online")->setText(QStringLiteral("Bring scaler online"));
             }
             for (const char* m : {"mnu_tools_presets", "mnu_tools_resolution",
                                   "mnu_tools_prefrences", "mnu_tools_testcard"})
                 menu(m)->setEnabled(false);
             for (const char* m : {"mnu_tools", "mnu_help", "mnu_file"})
                 menu(m)->setEnabled(true);
             if (!wrong)
                 menu("mnu_tools_online")->setEnabled(true);
         });
    // The stop at the top runs whatever happens; this second stop is reached only when every step
    // before it succeeded.
    go = go && step([&] { m_tmrRead->stop(); });
    return go;
}

// Applied over an on-line or off-line drawing: it enables the data menus that drawOffline turns
// off, replaces the caption with the demo text, then enables the menus and panel and starts the
// status poll.
void frm_Main::drawDemoMode() {
    StepRunner step(m_ctx.errors, MainModule::Code, QStringLiteral("Main_scaler_State"));
    auto menu = [this](const char* name) { return m_menus.value(QString::fromLatin1(name)); };
    step([&] {
        menu("mnu_tools_program")->setEnabled(true);
        m_stateCaption->setText(QStringLiteral(" Scaler *** DEMO MODE ***"));
        for (const char* m : {"mnu_tools_presets", "mnu_tools_resolution", "mnu_tools_prefrences",
                              "mnu_tools_testcard"})
            menu(m)->setEnabled(true);
    }) &&
        step([&] { Main_DisableMenu(true, true); }) && step([&] { enableTimer(m_tmrRead); });
}

// The colour is written to the Disabled group too; otherwise a disabled label would be drawn in
// its disabled palette colour and not in this one.
void frm_Main::setTopOptionsColour(bool enabled) {
    for (QLabel* l : m_topCaptions) {
        QPalette p = l->palette();
        const QColor c = enabled ? QColor(Qt::black) : QColor(128, 128, 128);
        p.setColor(QPalette::WindowText, c);
        p.setColor(QPalette::Disabled, QPalette::WindowText, c);
        l->setPalette(p);
    }
}

// Enables or disables File, Tools and Help, the top captions and, when alsoPanel is set, the
// button strip and the first page. Enabling while ScalerDisabled is 1 changes only the menus and
// leaves MenusEnabled unchanged. MenusEnabled is recorded only when every step succeeds.
void frm_Main::Main_DisableMenu(bool enabled, bool alsoPanel) {
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, MainModule::Code, QStringLiteral("Main_DisableMenu"));
    if (!step([&] {
            for (const char* m : {"mnu_file", "mnu_tools", "mnu_help"})
                m_menus.value(QString::fromLatin1(m))->setEnabled(enabled);
        }))
        return;
    if (enabled && s.ScalerDisabled == 1)
        return;
    if (!step([&] { setTopOptionsColour(enabled); }))
        return;
    if (alsoPanel) {
        if (!step([&] { m_strip->setEnabled(enabled); }))
            return;
        // Page 0 is shown and its top image refreshed before the controls of m_pages.at(0), the
        // same page, are switched.
        if (!step([&] { Main_ShowPageFrame(0, 0); }))
            return;
        if (!step([&] { m_larktab->img_top_refresh(0); }))
            return;
        if (!step([&] { EnableFrameControls(m_pages.at(0), enabled, this); }))
            return;
        if (!step([&] { m_larktab->setEnabled(enabled); }))
            return;
    }
    s.MenusEnabled = enabled;
}

// Toggles the link. While ScalerDisabled is 1 it tries to open the link; otherwise it closes the
// link and draws off-line.
void frm_Main::mnu_tools_online_Click() {
    StepRunner step(m_ctx.errors, QStringLiteral("frm_main"),
                    QStringLiteral("mnu_tools_online_Click"));
    if (m_ctx.state.ScalerDisabled == 1) {
        bool ok = true;
        if (!step([&] { ok = Main_OpenComms(); }))
            return;
        // This warning comes in addition to any box Main_OpenComms has already shown.
        if (!ok)
            step([&] {
                m_ctx.prompter.message(QStringLiteral("Communications"),
                                       QStringLiteral("Could not bring scaler online check "
                                                      "connections and communications settings"),
                                       PromptIcon::Warning);
            });
    } else {
        step([&] { m_ctx.link.CloseLink(); }) &&
            step([&] { Main_scaler_State(ScalerState::Offline); });
    }
}

void frm_Main::linkLost() {
    // A transfer in progress tells the loss itself once it has stopped, saying where. Otherwise it
    // is told now, unless someone already has (or the link has been opened again since).
    if (m_ctx.transferRun)
        return;
    tellScalerLoss(m_ctx);
}

// Turning demo mode off closes the link and draws off-line, and drawOffline stops the read timer
// first. Turning it on asks first, and DemoMode is set before the on-line drawing, so the demo
// overlay is applied.
void frm_Main::mnu_help_demo_Click() {
    AppState& s = m_ctx.state;
    QAction* item = m_menus.value(QStringLiteral("mnu_help_demo"));
    if (s.DemoMode) {
        s.DemoMode = false;
        item->setChecked(false);
        enableTimer(m_tmrRead);
        m_ctx.link.CloseLink();
        Main_scaler_State(ScalerState::Offline);
        return;
    }
    const PromptAnswer a = m_ctx.prompter.message(
        QStringLiteral("Demo mode"),
        QStringLiteral("Demo mode allows the control panel to be viewed without the scaler "
                       "connected.\r\nAre you sure you want to do this ?"),
        PromptIcon::Question, PromptButtons::YesNo);
    // Any answer other than Yes, including a closed box, leaves demo mode off.
    if (a != PromptAnswer::Yes)
        return;
    s.DemoMode = true;
    item->setChecked(true);
    Main_scaler_State(ScalerState::Online);
    // The on-line drawing has just started the status poll; stopping it here keeps demo mode from
    // polling a scaler that is not there.
    m_tmrRead->stop();
}

// --- Status timers
// --------------------------------------------------------------------------------

void frm_Main::tmr_readvariablesettings_Timer() {
    AppState& s = m_ctx.state;
    // A long operation or an exchange in progress owns the link: this tick has nothing to do.
    if (s.LongOperation || s.ProtocolBusy)
        return;
    StepRunner step(m_ctx.errors, kFrmMainCode, QStringLiteral("tmr_readvariablesettings_Timer"));
    // An exchange that fails becomes nullopt, so the poll can tell an unanswered read from one
    // that was answered.
    const StatusPoll::Read read = [this](int dataType) -> std::optional<QByteArray> {
        QByteArray reply;
        if (User_ProtocolTXRX(m_ctx, CMD_READ, 0, 0, dataType, reply, false) == TXRX_FAILED)
            return std::nullopt;
        return reply;
    };

    // A fresh poll on each tick, so status() holds only what this tick read.
    StatusPoll poll;
    bool go = true;
    if (s.ScalerOnline) {
        // Of the values read, only the film mode is shown through the table: the controls are
        // brought in line with it when it changed, and left alone otherwise.
        const int32_t filmMode = s.dt(DT_FILM_MODE).Value[0];
        // The groups are read in order, and the first group step that fails ends the loop, leaving
        // the later groups unread.
        for (int group = 0; group < StatusPoll::GroupCount && go; ++group)
            go = step([&] {
                poll.readGroup(group, read);
                showStatus(poll.status());
            });
        // showStatus writes the film mode into the table. Example: the value was 2 before the
        // reads and is 3 after, so Main_SetControls runs; when it is still 2, the controls are
        // left alone.
        go = go && step([&] {
                 if (s.dt(DT_FILM_MODE).Value[0] != filmMode)
                     Main_SetControls();
             });
    }
    // A scaler the poll finds gone is given up as one a transfer finds so, and told once.
    go = go && step([&] {
             // When the scaler is given up, ScalerOnline is expected to be cleared, so the next
             // tick neither reads nor reports again.
             if (poll.status().scalerGone() && s.ScalerOnline) {
                 giveUpScaler(m_ctx);
                 tellScalerLoss(m_ctx);
             }
         });
    // The interval becomes 10000 ms only after a tick whose steps all succeeded; after a failure
    // the interval is left as it was.
    if (go)
        step([&] { m_tmrRead->setInterval(10000); });
}

// Each field is optional, and a missing one leaves its label as it was. Frequency and line count
// each go to two label copies, index 0 with a unit and index 1 without. The film mode is not shown
// here but stored in the table.
void frm_Main::showStatus(const ScalerStatus& status) {
    auto label = [this](const char* name, int index) {
        return ctl<QLabel>(controlObjectName(name, index));
    };
    if (status.frequency) {
        label("lbl_num_freq", 0)->setText(*status.frequency + QStringLiteral(" Hz"));
        label("lbl_num_freq", 1)->setText(*status.frequency);
    }
    if (status.lines) {
        label("lbl_num_lines", 0)
            ->setText(QString::number(*status.lines) + QStringLiteral(" Lines"));
        label("lbl_num_lines", 1)->setText(QString::number(*status.lines));
    }
    if (status.filmMode)
        m_ctx.state.dt(DT_FILM_MODE).Value[0] = *status.filmMode;
    if (status.hours)
        label("lbl_num_hours", 0)->setText(QString::number(*status.hours));
    if (status.temperature)
        label("lbl_temprature", 0)->setText(QString::number(*status.temperature));
    if (status.fanSpeed)
        label("lbl_fan", 0)->setText(QString::number(*status.fanSpeed));
    if (status.firmwareDate)
        ctl<QLabel>(QStringLiteral("lbl_swdate"))->setText(*status.firmwareDate);
}

// Reads the scaler type and then the version. Once a type value has been answered, the timer
// stops, the ShowSDI preference is compared with the type, and a version below MinimumVersion
// draws the wrong-version state.
void frm_Main::Tmr_checksdi_Timer() {
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, kFrmMainCode, QStringLiteral("Tmr_checksdi_Timer"));
    // Nothing is read while the scaler is off-line, nor while its off-line state is being drawn.
    if (!s.ScalerOnline || (s.ScalerDisabled != 0 && !s.DemoMode))
        return;
    // A read of this check that the scaler leaves unanswered is not reported here, every ten
    // seconds again: whether the scaler has gone is the status poll's to say, by its own rule and
    // with its own reports, and it says so now (a report box held open here would keep the link
    // from the poll, which then never finds the scaler gone).
    auto unanswered = [&] {
        // In demo mode an unanswered read does nothing at all.
        if (!s.DemoMode)
            tmr_readvariablesettings_Timer();
    };
    QByteArray reply;
    int32_t rc = TXRX_FAILED;
    if (!step([&] { rc = User_ProtocolTXRX(m_ctx, CMD_READ, 0, 0, DT_SCALER_TYPE, reply, true); }))
        return;
    if (rc == TXRX_FAILED) {
        unanswered();
        return;
    }
    const std::optional<int32_t> type = usableAnswerValue(reply);
    // A refusal returns while the timer is still running, so the type is asked again on the next
    // tick.
    if (!type)
        return;
    m_tmrCheckSdi->stop();
    const int code = *type;

    std::optional<bool> newValue;
    const ScalerKind kind = scalerKind(code);
    // Only these two mismatches ask the operator; any other kind goes straight on to the version
    // check.
    if (!s.Settings.ShowSDI && kind == ScalerKind::Sdi) {
        if (m_ctx.prompter.message(
                QStringLiteral("Incompatable scaler type"),
                QStringLiteral("Your scaler is an SDI type in order for the control panel\r\n"
                               "to work correctly - Tools->advanced->preferences:ShowSDI must be "
                               "set\r\nWould you like this to be set now ?"),
                PromptIcon::None, PromptButtons::OkCancel) == PromptAnswer::Ok)
            newValue = true;
    } else if (s.Settings.ShowSDI && kind == ScalerKind::WithoutSdi) {
        if (m_ctx.prompter.message(
                QStringLiteral("Incompatable scaler type"),
                QStringLiteral("Your scaler is not an SDI type in order for the control panel\r\n"
                               "to work correctly - Tools->advanced->preferences:ShowSDI must be "
                               "cleared\r\nWould you like this to be set now ?"),
                PromptIcon::None, PromptButtons::OkCancel) == PromptAnswer::Ok)
            newValue = false;
    }
    if (newValue) {
        const PromptAnswer a = m_ctx.prompter.message(
            QStringLiteral("Preferences"),
            QStringLiteral("These changes will require a restart of the application.\r\n"
                           "The application will automatically close but will have to be "
                           "restarted manually\r\n\r\nAre you sure you wish to do this ?"),
            PromptIcon::Warning, PromptButtons::YesNo);
        // Yes stores the new preference, closes the link and the database, stops the poll and ends
        // the program; No or Cancel leaves ShowSDI unchanged and goes on to the version check.
        if (a == PromptAnswer::Yes) {
            s.Settings.ShowSDI = *newValue;
            step([&] { Reg_SaveSettings(s); });
            m_ctx.link.CloseLink();
            if (!m_dbName.isEmpty()) {
                QSqlDatabase::database(m_dbName, false).close();
            }
            m_tmrRead->stop();
            m_ctx.terminator.terminate(0);
            return;
        }
    }

    // The type reply is cleared, so the version is read from this answer alone.
    reply.clear();
    rc = TXRX_FAILED;
    if (!step([&] { rc = User_ProtocolTXRX(m_ctx, CMD_READ, 0, 0, DT_VERSION, reply, true); }))
        return;
    if (rc == TXRX_FAILED) {
        // An unanswered version read restarts the check timer, so it runs again; an answer without
        // a value returns with the timer still stopped.
        m_tmrCheckSdi->start();
        unanswered();
        return;
    }
    const std::optional<int32_t> answered = usableAnswerValue(reply);
    if (!answered)
        return;
    const int32_t version = *answered;
    ctl<QLabel>(QStringLiteral("lbl_softwareversion"))->setText(QString::number(version));
    // Example: with MinimumVersion 6, an answer of 5 shows the box and draws WrongVersion. While
    // ScalerDisabled is already nonzero, the label is still updated but no box appears.
    if (version < MinimumVersion && s.ScalerDisabled == 0) {
        m_ctx.prompter.message(
            QStringLiteral("Wrong scaler version"),
            QStringLiteral("Your scaler must be updated to version ") +
                QString::number(MinimumVersion) +
                QStringLiteral(" in order to \r\nuse this application.\r\n\r\nScaler control will "
                               "be disabled until the firmware \r\n has been updated."));
        Main_scaler_State(ScalerState::WrongVersion);
    }
}

// Rebuilds the settings box from the database listing and then checks the radio button that
// matches showAll.
void frm_Main::Main_UpdateSettingsWindow(int showAll) {
    auto* box = ctl<QPlainTextEdit>(QStringLiteral("txt_settings"));
    if (!box)
        return;
    box->clear();
    // The connection is fetched with open set to false, so no attempt is made here to open a
    // closed database.
    QSqlDatabase db = QSqlDatabase::database(m_dbName, false);
    QString text = settingsListing(m_ctx, db, showAll);
    // The names carry the carriage return of their query's text form: the box shows CR LF as a
    // line end and drops a lone CR.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.remove(QLatin1Char('\r'));
    box->setPlainText(text);
    // showAll 0 checks button 0 and any other value checks button 1; for example, 2 checks button
    // 1.
    if (auto* o =
            ctl<QAbstractButton>(controlObjectName("opt_settings_toshow", showAll == 0 ? 0 : 1)))
        o->setChecked(true);
}

// Index 1 lists all settings and any other index lists the shorter set. The wait object stays in
// scope until the rebuild has finished.
void frm_Main::opt_settings_toshow_Click(int index) {
    StepRunner step(m_ctx.errors, QStringLiteral("Tamberlin - frm_Main (Code)"),
                    QStringLiteral("opt_settings_toshow_Click"));
    cls_WaitCursor wait;
    wait.SetCursor(ScreenPointer::Hourglass);
    step([&] { Main_UpdateSettingsWindow(index == 1 ? 1 : 0); });
}
