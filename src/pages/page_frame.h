#pragma once
// What every page handler shares: the write step, the current input's channel, the follow-up
// steps (button refresh, resynchronise, picture-in-picture update) and access to the members of a
// control array by name. One PageFrame lives with the main window; the handler units register
// their handlers with the window through it.

#include "error_control.h"
#include "frm_main.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

struct AppContext;

// The module texts the handlers report their failures under.
namespace PageModule {
inline const QString Code = QStringLiteral("Tamberlin - frm_Main (Code)");
inline const QString Main = QStringLiteral("frm_main");
} // namespace PageModule

class PageFrame : public QObject {
    Q_OBJECT
public:
    PageFrame(frm_Main& window, AppContext& ctx);

    frm_Main& window() { return m_win; }
    AppContext& context() { return m_ctx; }

    // Registers the handler of one control event ("slide_zoom_Adjusted").
    void on(const QString& eventName, frm_Main::PageHandler handler);

    // Write step: one write of `value` to `dataType` on `channel`; the exchange's result.
    int32_t write(int dataType, int channel, int32_t value);
    // The current input's channel: channel 0 of data type 130. nullopt when that value names no
    // input (written once to "error.log" under `procedure`): a per-input control then writes
    // nothing, as there is no input to write to.
    std::optional<int> currentInputChannel(const QString& procedure);
    // The stored value of a data type on a channel (a channel outside 0..10 raises error 9).
    int32_t stored(int dataType, int channel) const;

    // Follow-ups.
    void buttonRefresh(int messageType, int32_t value);
    void resync() { m_win.Main_SetControls(); }
    void pipUpdate() {
        if (m_pipUpdate)
            m_pipUpdate();
    }
    // The picture-in-picture preview's redraw, called by pipUpdate().
    void setPipUpdate(std::function<void()> f) { m_pipUpdate = std::move(f); }

    // Member `index` of the control array `name` ("slide_zoom", 1 -> "slide_zoom(1)"); a missing
    // member raises error 9 (subscript out of range).
    template <class W> W* member(const char* name, int index) const {
        W* w = m_win.ctl<W>(controlObjectName(name, index));
        if (!w)
            throw ScalerError(Err::Subscript, QStringLiteral("Subscript out of range"));
        return w;
    }
    // How many members the array has (members are numbered from 0 without gaps).
    int memberCount(const char* name) const;
    // A single control by its name; a missing one raises error 9.
    template <class W> W* single(const QString& name) const {
        W* w = m_win.ctl<W>(name);
        if (!w)
            throw ScalerError(Err::Subscript, QStringLiteral("Subscript out of range"));
        return w;
    }

private:
    frm_Main& m_win;
    AppContext& m_ctx;
    std::function<void()> m_pipUpdate;
};
