#pragma once
// The macro transport on the main window's "Application" page: the four buttons, "Loop Playback"
// and the playback rate slider, wired to a MacroTransport.

#include "macro_transport.h"

#include <QElapsedTimer>
#include <QPointer>
#include <memory>

class frm_Main;
class QEventLoop;

class MacroWindowHost : public MacroHost {
public:
    explicit MacroWindowHost(frm_Main& window);
    ~MacroWindowHost() override;

    qint64 nowMs() override { return m_clock.elapsed(); }
    void processEvents(int maxWaitMs) override;
    void wake() override;
    int rate() override;
    void setRate(int tenths) override;
    bool loop() override;
    void macroState(MacroDisplay shown) override;
    void selectStop() override;
    void enableMenus(bool enabled) override;
    void setControls() override;
    void buttonRefresh() override;
    void statusTimer(bool on) override;

private:
    frm_Main& m_window;
    QElapsedTimer m_clock;
    QEventLoop* m_waiting = nullptr;
};

// Registers the transport's handlers on the window; the returned object must live as long as
// the window (installSetups keeps it with the window).
std::shared_ptr<MacroTransport> installMacroTransport(frm_Main& window, AppContext& ctx);
