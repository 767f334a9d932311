// The Help and Tools menus: the about box, release notes, the maker's web page, the link settings,
// multi-unit and preferences dialogs, and the tool windows of other parts of the program
// (resolution editor, firmware window), each opened with the menus off and awaited until it is
// closed.

#include "frm_main.h"

#include "app_context.h"
#include "frm_commsettings.h"
#include "frm_multiunit_switch.h"
#include "frm_preferences.h"
#include "info_windows.h"
#include "window_services.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QSqlDatabase>
#include <QTimer>

namespace {
const QString kFrmMain = QStringLiteral("frm_main");
} // namespace

void frm_Main::runMenuItem(const QString& name) {
    using Handler = void (frm_Main::*)();
    static const QHash<QString, Handler> kBuiltIn = {
        {QStringLiteral("mnu_tools_autodetect"), &frm_Main::mnu_tools_autodetect_Click},
        {QStringLiteral("mnu_about"), &frm_Main::mnu_about_Click},
        {QStringLiteral("mnu_help_releasenotes"), &frm_Main::mnu_help_releasenotes_Click},
        {QStringLiteral("mnu_help_larkweb"), &frm_Main::mnu_help_larkweb_Click},
        {QStringLiteral("mnu_help_contents"), &frm_Main::mnu_help_contents_Click},
        {QStringLiteral("mnu_tools_multiunit"), &frm_Main::mnu_tools_multiunit_Click},
        {QStringLiteral("mnu_tools_serialport"), &frm_Main::mnu_tools_serialport_Click},
        {QStringLiteral("mnu_tools_prefrences"), &frm_Main::mnu_tools_prefrences_Click},
    };
    if (name == QLatin1String("mnu_file_exit"))
        mnu_file_exit_Click();
    else if (name == QLatin1String("mnu_tools_online"))
        mnu_tools_online_Click();
    else if (name == QLatin1String("mnu_help_demo"))
        mnu_help_demo_Click();
    else if (const auto h = m_menuHandlers.value(name))
        h();
    else if (const Handler b = kBuiltIn.value(name))
        (this->*b)();
}

MainWindowServices frm_Main::services() {
    MainWindowServices s;
    s.openComms = [this] { return Main_OpenComms(); };
    s.setControls = [this] { Main_SetControls(); };
    s.scalerState = [this](ScalerState to) { Main_scaler_State(to); };
    s.refreshButtonStrip = [this] {
        for (int i = 0; i < 10; ++i)
            m_stripTarget->PassButtonState(i, m_ctx.state.ButtonDefs[size_t(i)].toText());
        m_stripTarget->InitiliseButtons();
    };
    s.initMainWindow = [this] { Main_InitFrm_main(); };
    s.closeDatabase = [this] {
        if (!m_dbName.isEmpty() && QSqlDatabase::contains(m_dbName))
            QSqlDatabase::database(m_dbName, false).close();
    };
    return s;
}

bool frm_Main::waitForWindow(QWidget* window) {
    QPointer<QWidget> w(window);
    while (w && w->isVisible()) {
        if (m_ctx.terminator.requested())
            return false;
        QEventLoop loop;
        connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        if (auto* d = qobject_cast<QDialog*>(w.data()))
            connect(d, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A closed window is unloaded now, not at the next turn of the event loop (a closed dialog
    // only has its deletion queued).
    if (w && !w->isVisible())
        delete w.data();
    return !m_ctx.terminator.requested();
}

frm_multiunit_switch* frm_Main::multiUnitWindow() {
    if (!m_multiunit) {
        // A window of its own, without owner; it stays loaded until the operator closes it.
        m_multiunit = new frm_multiunit_switch(m_ctx, services());
        m_multiunit->setAttribute(Qt::WA_DeleteOnClose);
        // It has no owner, so the system would place it anywhere: it opens over the main window.
        m_multiunit->move(frameGeometry().center() -
                          QPoint(m_multiunit->width() / 2, m_multiunit->height() / 2));
        m_ctx.forms.add(m_multiunit);
    }
    return m_multiunit;
}

// --- Help ----------------------------------------------------------------------------------------

void frm_Main::mnu_about_Click() {
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("mnu_about_Click"));
    step([&] {
        auto* about = new frm_About(m_ctx);
        m_ctx.forms.add(about);
        about->exec();
    });
}

void frm_Main::mnu_help_releasenotes_Click() {
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("mnu_help_releasenotes_Click"));
    step([&] {
        auto* notes = new frm_notes(m_ctx, this);
        m_ctx.forms.add(notes);
        notes->show();
    });
}

void frm_Main::mnu_help_larkweb_Click() {
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("mnu_help_larkweb_Click"));
    step([&] { ExecuteLink(m_ctx.prompter, m_ctx.state.Settings.WebAddress); });
}

void frm_Main::mnu_help_contents_Click() {
    // The program has no help file: the (hidden) item shows nothing.
}

// --- Tools ---------------------------------------------------------------------------------------

void frm_Main::mnu_tools_autodetect_Click() {
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("mnu_tools_autodetect_Click"));
    step([&] { Main_DisableMenu(false, true); }) && step([&] { Main_AutoDetect(); }) &&
        step([&] { Main_DisableMenu(true, true); });
}

void frm_Main::mnu_tools_multiunit_Click() {
    multiUnitWindow()->show();
    multiUnitWindow()->raise();
}

void frm_Main::mnu_tools_serialport_Click() {
    Main_DisableMenu(false, true);
    {
        frm_Commsettings dialog(m_ctx, services(), this);
        dialog.exec();
    }
    // Also after Cancel: the current link and state go into the active unit.
    multiUnitWindow()->multiunit_store();
    Main_DisableMenu(true, true);
}

void frm_Main::mnu_tools_prefrences_Click() {
    Main_DisableMenu(false, true);
    m_tmrRead->stop();
    auto* prefs = new frm_preferences(m_ctx, services(), this);
    prefs->setAttribute(Qt::WA_DeleteOnClose);
    m_ctx.forms.add(prefs);
    prefs->show();
    if (!waitForWindow(prefs))
        return; // the program is ending from inside the dialog
    Main_DisableMenu(true, true);
    m_tmrRead->start();
}
