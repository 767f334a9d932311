/*
 * Adapts the main window to MacroHost, so that MacroTransport runs against real controls. The rate
 * slider and the loop box are looked up by name on every call, the clock counts from when the host
 * is built, and each wait runs a nested event loop that wake() quits. installMacroTransport builds
 * the host and the transport in one shared object and routes the four page handlers to the
 * transport.
 */
#include "macro_window.h"

#include "app_context.h"
#include "frm_main.h"
#include "programmable_buttons.h"
#include "zetSlider.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
// host is declared first, so it is built before the transport takes a reference to it and is
// destroyed after the transport.
struct Wiring {
    MacroWindowHost host;
    MacroTransport transport;
    Wiring(frm_Main& w, AppContext& ctx) : host(w), transport(ctx, host) {}
};
} // namespace

MacroWindowHost::MacroWindowHost(frm_Main& window) : m_window(window) {
    // nowMs counts from here, so its values are only used as differences, as in waitTenths'
    // deadline.
    m_clock.start();
    // Moving the rate slider ends a pause between steps that is now too long.
    if (auto* speed = m_window.ctl<zetSlider>(QStringLiteral("slide_macrospeed(0)")))
        QObject::connect(speed, &zetSlider::Adjusted, speed, [this] { wake(); });
    // Toggling Loop Playback also ends the current wait, so the playback looks at its state again
    // at once.
    if (auto* box = m_window.ctl<QCheckBox>(QStringLiteral("chk_macroloop")))
        QObject::connect(box, &QCheckBox::toggled, box, [this] { wake(); });
}

// A wait still running when the host goes away is quit, so its exec() returns instead of waiting
// out its timer.
MacroWindowHost::~MacroWindowHost() {
    if (m_waiting)
        m_waiting->quit();
}

void MacroWindowHost::processEvents(int maxWaitMs) {
    // Zero or less runs only the pending events once and returns without waiting.
    if (maxWaitMs <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // Runs the window until the deadline passes or wake() is called: no polling.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // A precise timer keeps a short wait close to the milliseconds asked for.
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(maxWaitMs);
    // Keeping the outer loop and putting it back lets waits nest: a press handled inside this loop
    // may start another wait, and once that ends, wake() reaches this one again.
    QEventLoop* outer = m_waiting;
    m_waiting = &loop;
    loop.exec();
    m_waiting = outer;
}

void MacroWindowHost::wake() {
    if (m_waiting)
        m_waiting->quit();
}

int MacroWindowHost::rate() {
    auto* speed = m_window.ctl<zetSlider>(QStringLiteral("slide_macrospeed(0)"));
    // A missing slider reads as rate 0, which playPass treats as no pause between steps.
    return speed ? speed->Value() : 0;
}

void MacroWindowHost::setRate(int tenths) {
    if (auto* speed = m_window.ctl<zetSlider>(QStringLiteral("slide_macrospeed(0)")))
        speed->setValue(tenths);
}

bool MacroWindowHost::loop() {
    auto* box = m_window.ctl<QCheckBox>(QStringLiteral("chk_macroloop"));
    // A missing box reads as not looping.
    return box && box->isChecked();
}

void MacroWindowHost::macroState(MacroDisplay shown) {
    m_window.Main_scaler_State(shown);
}

void MacroWindowHost::selectStop() {
    m_window.selectMacroStop();
}

void MacroWindowHost::enableMenus(bool enabled) {
    m_window.Main_DisableMenu(enabled, false);
}

void MacroWindowHost::setControls() {
    m_window.Main_SetControls();
}

void MacroWindowHost::buttonRefresh() {
    Main_ButtonRefresh(0, 0, m_window.context(), m_window.stripTarget());
}

void MacroWindowHost::statusTimer(bool on) {
    if (on)
        frm_Main::enableTimer(m_window.tmr_readvariablesettings());
    else
        m_window.tmr_readvariablesettings()->stop();
}

std::shared_ptr<MacroTransport> installMacroTransport(frm_Main& window, AppContext& ctx) {
    auto wiring = std::make_shared<Wiring>(window, ctx);
    // Aliasing constructor: the pointer shows the transport but owns the whole Wiring, so the host
    // lives as long as any copy of it.
    std::shared_ptr<MacroTransport> transport(wiring, &wiring->transport);
    MacroTransport* t = transport.get();
    // The handlers keep a raw pointer and ignore their int argument; they are valid only while the
    // returned pointer is kept.
    window.setPageHandler(QStringLiteral("cmd_macroplay_Click"),
                          [t](int) { t->cmd_macroplay_Click(); });
    window.setPageHandler(QStringLiteral("cmd_macro_pause_Click"),
                          [t](int) { t->cmd_macro_pause_Click(); });
    window.setPageHandler(QStringLiteral("cmd_macro_stop_Click"),
                          [t](int) { t->cmd_macro_stop_Click(); });
    window.setPageHandler(QStringLiteral("cmd_macrorecord_Click"),
                          [t](int) { t->cmd_macrorecord_Click(); });
    return transport;
}
