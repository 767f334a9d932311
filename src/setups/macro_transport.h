#pragma once
// Macros: recording the parameter writes the operator's changes send, saving them as a macro file,
// and playing a macro file back step by step with a pause between steps.
//
// MacroTransport is the state machine behind the four transport buttons (Play, Pause, Stop,
// Record). It knows no window: what it needs of the main window and of the clock comes through
// MacroHost, so playback timing is tested with a clock of the test's own. The recording itself
// is done by User_ProtocolTXRX, which appends every write while MacroState is MacroRecording.
//
// Playback runs inside the Play press and keeps the window alive: it processes the window's
// events once per record, while paused and while it waits, so the transport buttons (and the
// "Loop Playback" box) can always be used. Only MacroState links the running playback with the
// button presses. A scaler lost during playback (it stopped answering, or its link closed) ends
// it there: the scaler is drawn off-line with one box (transfer_run.h), never on-line again.

#include "link_state.h"
#include "records.h"

#include <QString>
#include <cstdint>

struct AppContext;

class MacroHost {
public:
    virtual ~MacroHost() = default;
    // The clock, in milliseconds.
    virtual qint64 nowMs() = 0;
    // Runs the window's events: those pending, and those that come within maxWaitMs (0: only the
    // pending ones). Returns once maxWaitMs have passed or wake() was called.
    virtual void processEvents(int maxWaitMs) = 0;
    // Ends a processEvents that is waiting (the state changed).
    virtual void wake() = 0;
    // The pause between steps in tenths of a second (the playback rate slider).
    virtual int rate() = 0;
    virtual void setRate(int tenths) = 0;
    // "Loop Playback" ticked.
    virtual bool loop() = 0;
    // Draws the macro state over the link state (Stopped: the scaler on-line again, which also
    // selects Stop, whose press runs when Stop was not selected).
    virtual void macroState(MacroDisplay shown) = 0;
    // Shows Stop selected; its press runs when Stop was not selected.
    virtual void selectStop() = 0;
    // Menus (File, Tools, Help) and the top option bar on or off; the pages stay usable.
    virtual void enableMenus(bool enabled) = 0;
    // The window shows the stored values again.
    virtual void setControls() = 0;
    // The front-panel strip shows the stored values again.
    virtual void buttonRefresh() = 0;
    // The status timer on or off.
    virtual void statusTimer(bool on) = 0;
};

class MacroTransport {
public:
    MacroTransport(AppContext& ctx, MacroHost& host) : m_ctx(ctx), m_host(host) {}

    // The presses of the four buttons.
    void cmd_macroplay_Click();
    void cmd_macro_pause_Click();
    void cmd_macro_stop_Click();
    void cmd_macrorecord_Click();

    // Offers the save dialog and writes MacroBuffer as a macro file. False when cancelled or when
    // the file could not be written (reported; any old file is left as it was).
    bool save_macro();
    // Offers the open dialog and reads a macro file into MacroBuffer. False when cancelled, when
    // the file cannot be read, is not a macro file (not text, no step line) or its version is not
    // 1.0; MacroBuffer is then unchanged.
    bool User_LoadMacro();
    bool loadMacroFile(const QString& path);

    // The pause after a step: n tenths of a second (none for n <= 2), ended early when the rate
    // drops below n, or a stop or pause is asked for.
    void Main_WaitMacro(int16_t n);
    // The wait of a DELAY step: n tenths of a second, never ended early.
    void Main_WaitDoevents(int32_t n);

    // How long a paused playback sleeps between looks at the window's events (woken at once by a
    // press).
    static constexpr int PausedWaitMs = 1000;

private:
    void startRecording();
    void endRecording();
    void play();
    void endLostPlayback();
    // One pass over the records; false when playback was stopped.
    bool playPass(const std::vector<MacroRecord>& records);
    void waitTenths(int64_t tenths, bool (MacroTransport::*endsEarly)(int64_t) const);
    bool rateWaitEnds(int64_t n) const;
    bool never(int64_t) const { return false; }

    AppContext& m_ctx;
    MacroHost& m_host;
};
