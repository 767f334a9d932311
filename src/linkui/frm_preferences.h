#pragma once
// The preferences dialog: "Show SDI Options", "Enable Audio Options" and "Auto Synchronise
// Presets". The audio and preset settings take effect on OK; a change of the SDI setting needs a
// restart, so after the operator agrees the dialog saves, closes the link and the database and
// ends the program. Enter presses Cancel.

#include "main_services.h"

#include <QDialog>

struct AppContext;
class QCheckBox;

class frm_preferences : public QDialog {
    Q_OBJECT
public:
    frm_preferences(AppContext& ctx, MainWindowServices services, QWidget* parent = nullptr);

    void cmd_ok_Click();
    void cmd_cancel_Click();

    QCheckBox* sdiBox() const { return m_sdi; }
    QCheckBox* audioBox() const { return m_audio; }
    QCheckBox* presetSyncBox() const { return m_sync; }

private:
    void Form_Load();

    AppContext& m_ctx;
    MainWindowServices m_services;
    QCheckBox* m_sdi = nullptr;
    QCheckBox* m_audio = nullptr;
    QCheckBox* m_sync = nullptr;
};
