/*
 * Fills the three check boxes from the program settings when the dialog is built and, on OK,
 * writes back each one that differs. An audio change is saved and redraws the main window through
 * the handed-in services while the scaler is held off-line. A preset-sync change is only saved. An
 * SDI change is applied only after a Yes in a warning box: the dialog then saves, closes the link
 * and the database and ends the program. After any other answer the boxes are reloaded and the
 * dialog stays open.
 */
#include "frm_preferences.h"

#include "app_context.h"
#include "config_store.h"
#include "resync_scope.h"
#include "window_services.h"

#include <QCheckBox>
#include <QPushButton>

namespace {
using Twips::px;

// Saves the configuration; a store that cannot be written is reported and the program goes on.
void saveSettings(AppContext& ctx) {
    // The step is reported under this window and the OK handler's name, whichever setting caused
    // the save.
    StepRunner step(ctx.errors, QStringLiteral("frm_preferences"), QStringLiteral("cmd_ok_Click"));
    step([&] { Reg_SaveSettings(ctx.state); });
}
} // namespace

frm_preferences::frm_preferences(AppContext& ctx, MainWindowServices services, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_services(std::move(services)) {
    setObjectName(QStringLiteral("frm_preferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(px(4275), px(2400));

    auto box = [this](const char* name, const QString& caption, int top) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setLayoutDirection(Qt::RightToLeft); // the caption stands left of the box
        c->setGeometry(px(240), px(top), px(2655), px(255));
        return c;
    };
    m_sdi = box("chk_sdi", QStringLiteral("Show SDI Options"), 360);
    m_sdi->setToolTip(QStringLiteral("This whill show the SDI options for Buttonss, Program and "
                                     "Lock Sources. Do not enable this feature if the scaler does "
                                     "not support SDI"));
    m_audio = box("chk_audio", QStringLiteral("Enable Audio Options"), 600);
    m_sync = box("chk_preset_sync", QStringLiteral("Auto Synchronise Presets"), 840);
    m_sync->setToolTip(QStringLiteral("This will cause the scaler to be read each time a Preset is "
                                      "recalled. Keeping the scaler and the Control panel "
                                      "synchronised"));

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmd_ok"));
    ok->setGeometry(px(720), px(1800), px(1335), px(375));
    // Without auto-default, OK does not take over the Enter key when it has the focus, so Enter
    // keeps pressing Cancel.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &frm_preferences::cmd_ok_Click);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmd_cancel"));
    cancel->setGeometry(px(2160), px(1800), px(1335), px(375));
    // Cancel is the default button: Enter presses it.
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &frm_preferences::cmd_cancel_Click);

    Form_Load();
}

// Shows the stored settings, not what the operator last ticked. Runs when the dialog is built and
// again after a declined restart.
void frm_preferences::Form_Load() {
    const ProgramSettings& s = m_ctx.state.Settings;
    m_sdi->setChecked(s.ShowSDI);
    m_audio->setChecked(s.ShowAudio);
    m_sync->setChecked(s.AutoSyncPS);
}

void frm_preferences::cmd_cancel_Click() {
    reject();
}

void frm_preferences::cmd_ok_Click() {
    ProgramSettings& s = m_ctx.state.Settings;
    // Each setting is compared and saved on its own, so OK with two changed settings writes the
    // configuration twice, and OK with nothing changed writes nothing.
    if (m_sync->isChecked() != s.AutoSyncPS) {
        s.AutoSyncPS = m_sync->isChecked();
        saveSettings(m_ctx);
    }
    if (m_audio->isChecked() != s.ShowAudio) {
        s.ShowAudio = m_audio->isChecked();
        saveSettings(m_ctx);
        cls_WaitCursor wait;
        wait.SetCursor(ScreenPointer::Hourglass);
        // Rebuilding the lists and showing the table again only redraw the window: with the
        // scaler held off-line meanwhile, the changes they raise send nothing, so the panel's
        // copies never overwrite what the scaler holds now.
        ResyncScope silent(m_ctx.state, ResyncScope::Silent);
        if (m_services.initMainWindow)
            m_services.initMainWindow();
        if (m_services.setControls)
            m_services.setControls();
    }
    if (m_sdi->isChecked() != s.ShowSDI) {
        // The box is placed at the dialog's own top-left corner, turned from pixels into twips
        // because MsgBoxEx takes twips.
        const int16_t answer =
            MsgBoxEx(m_ctx.prompter,
                     QStringLiteral("These changes will require a restart of the application.\n"
                                    "The application will automatically close but will have to be "
                                    "restarted manually\n\nAre you sure you wish to do this ?"),
                     MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation, QStringLiteral("Preferences"),
                     int32_t(x() * twipsPerPixelX()), int32_t(y() * twipsPerPixelY()));
        if (answer == MsgBoxResult::Yes) {
            s.ShowSDI = m_sdi->isChecked();
            s.ShowAudio = m_audio->isChecked();
            saveSettings(m_ctx);
            m_ctx.link.CloseLink();
            if (m_services.closeDatabase)
                m_services.closeDatabase();
            // The program ends here; no window's own unloading runs after this.
            m_ctx.terminator.terminate(0);
            done(QDialog::Rejected);
            return;
        }
        // After any answer but Yes the boxes show the stored settings again: the SDI box goes
        // back, while audio and preset sync, already applied above, keep their new values.
        // Returning without accept leaves the dialog open.
        Form_Load();
        return;
    }
    accept();
}
