#pragma once
// The widget refresh: while the controls are brought in line with the table, the change events
// they raise run their handlers, and those handlers write. A ResyncScope says what such writes may
// send, for as long as it lives:
// - KnownValues (Main_SetControls): a value the panel has read or loaded goes out, one it never
//   knew does not (it would overwrite the scaler's own);
// - Silent (the "silent resynchronise" after a strip action or a read, a window redraw, the
//   controls' first fill): nothing goes out at all, as over an off-line scaler; the link state
//   itself is left alone.
// The parameter protocol asks withholds() before an exchange. A scope puts back what it found, on
// every way out, so scopes nest.
//
//   { ResyncScope silent(ctx.state, ResyncScope::Silent); window.Main_SetControls(); }

#include "app_state.h"

class ResyncScope {
public:
    enum Sends { KnownValues, Silent };

    explicit ResyncScope(AppState& state, Sends sends = KnownValues)
        : m_flag(sends == Silent ? state.ControlsSilent : state.ControlsResyncing), m_was(m_flag) {
        m_flag = true;
    }
    ~ResyncScope() { m_flag = m_was; }
    ResyncScope(const ResyncScope&) = delete;
    ResyncScope& operator=(const ResyncScope&) = delete;

    // True when an exchange begun now sends nothing: a silent refresh is in progress.
    static bool silences(const AppState& state) { return state.ControlsSilent; }
    // True when a write of `dataType` on `channel` raised now must not go out: a refresh is in
    // progress and the panel never read or loaded that value.
    static bool withholds(const AppState& state, int dataType, int channel) {
        return state.ControlsResyncing && state.valueUnread(dataType, channel);
    }

private:
    bool& m_flag; // the one flag the scope sets
    bool m_was;
};
