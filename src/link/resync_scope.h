#pragma once
// The widget refresh: while the controls are brought in line with the table, the change events
// they raise run their handlers, and those handlers write. A ResyncScope says what such writes may
// send, for as long as it lives:
// - KnownValues (Main_SetControls): a value the panel has read or loaded goes out, one it never
//   knew does not (it would overwrite the scaler's own);
// - Silent (the "silent resynchronise" after a strip action or a read, a window redraw): nothing
//   goes out at all; the scaler counts as off-line meanwhile, exactly as the handlers expect.
// The parameter protocol asks withholds() before a write. A scope puts back the state it found,
// on every way out, so scopes nest; only a scaler drawn off-line meanwhile (lost, or found gone
// by the status poll) stays off-line.
//
//   { ResyncScope silent(ctx.state, ResyncScope::Silent); window.Main_SetControls(); }

#include "app_state.h"

class ResyncScope {
public:
    enum Sends { KnownValues, Silent };

    explicit ResyncScope(AppState& state, Sends sends = KnownValues)
        : m_state(state), m_sends(sends), m_wasResyncing(state.ControlsResyncing),
          m_wasOnline(state.ScalerOnline), m_wasDisabled(state.ScalerDisabled) {
        if (m_sends == Silent)
            m_state.ScalerOnline = false;
        else
            m_state.ControlsResyncing = true;
    }
    ~ResyncScope() {
        if (m_sends == Silent)
            m_state.ScalerOnline =
                m_wasOnline && !(m_wasDisabled == 0 && m_state.ScalerDisabled != 0);
        else
            m_state.ControlsResyncing = m_wasResyncing;
    }
    ResyncScope(const ResyncScope&) = delete;
    ResyncScope& operator=(const ResyncScope&) = delete;

    // True when a write of `dataType` on `channel` raised now must not go out: a refresh is in
    // progress and the panel never read or loaded that value.
    static bool withholds(const AppState& state, int dataType, int channel) {
        return state.ControlsResyncing && state.valueUnread(dataType, channel);
    }

private:
    AppState& m_state;
    Sends m_sends;
    bool m_wasResyncing;
    bool m_wasOnline;
    int32_t m_wasDisabled;
};
