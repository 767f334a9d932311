#include "macro_transport.h"

#include "app_context.h"
#include "macro_file.h"
#include "main_module.h"
#include "parameter_protocol.h"
#include "presets.h"
#include "text_lines.h"
#include "transfer_run.h"

#include <QFileInfo>

namespace {
const QString kFrmMain = QStringLiteral("frm_main");

bool isEmpty(const MacroRecord& r) {
    return r.Cmd == 0 && r.Channel == 0 && r.Value == 0 && r.DataType == 0;
}
} // namespace

// --- The four buttons
// -----------------------------------------------------------------------------

void MacroTransport::cmd_macroplay_Click() {
    AppState& s = m_ctx.state;
    if (s.MacroState == MacroIdle) {
        play();
    } else if (s.MacroState == MacroPaused) {
        s.MacroState = MacroPlaying;
        StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("cmd_macroplay_Click"));
        step([&] { m_host.macroState(MacroDisplay::Playing); });
        m_host.wake();
    }
}

void MacroTransport::cmd_macro_pause_Click() {
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("cmd_macro_pause_Click"));
    switch (s.MacroState) {
    case MacroPlaying:
        s.MacroState = MacroPaused;
        step([&] { m_host.macroState(MacroDisplay::Paused); });
        m_host.wake();
        break;
    case MacroPaused:
        s.MacroState = MacroPlaying;
        step([&] { m_host.macroState(MacroDisplay::Playing); });
        m_host.wake();
        break;
    case MacroIdle:
    case MacroStopRequested:
        // The group shows Stop again; nothing changes.
        step([&] { m_host.selectStop(); });
        break;
    default:
        break;
    }
}

void MacroTransport::cmd_macro_stop_Click() {
    AppState& s = m_ctx.state;
    if (s.MacroState == MacroRecording) {
        endRecording();
    } else if (s.MacroState == MacroPlaying) {
        s.MacroState = MacroStopRequested;
        m_host.wake();
    }
    // A paused macro is not ended by Stop.
}

void MacroTransport::cmd_macrorecord_Click() {
    if (m_ctx.state.MacroState == MacroIdle)
        startRecording();
}

// --- Recording
// ------------------------------------------------------------------------------------

void MacroTransport::startRecording() {
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("cmd_macrorecord_Click"));
    step([&] { m_host.enableMenus(false); });
    s.MacroState = MacroRecording;
    step([&] { m_host.macroState(MacroDisplay::Recording); });
    s.MacroCount = 1;
    s.MacroBuffer.assign(2, MacroRecord{});
    s.MacroFullReported = false;
    step([&] { m_host.setControls(); });
}

void MacroTransport::endRecording() {
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("cmd_macro_stop_Click"));
    step([&] { m_host.enableMenus(true); });
    // Records 0 and 1 are empty: anything beyond them was recorded.
    if (s.MacroBuffer.size() > 2)
        step([&] { save_macro(); });
    s.MacroState = MacroIdle;
    step([&] { m_host.macroState(MacroDisplay::Stopped); });
    step([&] { m_host.setControls(); });
}

// --- Playback
// -------------------------------------------------------------------------------------

void MacroTransport::play() {
    AppState& s = m_ctx.state;
    if (!User_LoadMacro())
        return;
    // Playback works on its own copy: nothing that runs meanwhile can pull records from under it.
    const std::vector<MacroRecord> records = s.MacroBuffer;
    s.MacroState = MacroPlaying;
    m_host.statusTimer(false);
    // A scaler lost while the playback waits ends the wait at once; the end of the run tells the
    // loss, which draws the scaler off-line (the status poll stays off).
    TransferRun run(m_ctx, QStringLiteral("Macro playback"), kFrmMain,
                    QStringLiteral("cmd_macroplay_Click"));
    run([&] { m_host.macroState(MacroDisplay::Playing); });
    const QMetaObject::Connection wakeOnLoss =
        QObject::connect(&m_ctx.link, &ScalerLink::linkLost, [this] { m_host.wake(); });
    struct Disconnect {
        const QMetaObject::Connection& c;
        ~Disconnect() { QObject::disconnect(c); }
    } disconnect{wakeOnLoss};

    bool stopped = false;
    if (!m_host.loop()) {
        stopped = !playPass(records);
    } else {
        while (!stopped && m_host.loop())
            stopped = !playPass(records);
    }
    if (stopped)
        return;
    if (run.lost()) {
        endLostPlayback();
        return;
    }
    m_host.statusTimer(true);
    // Drawing the on-line state selects Stop: its press, while still playing, asks for the stop.
    run([&] { m_host.macroState(MacroDisplay::Stopped); });
    s.MacroState = MacroIdle;
}

bool MacroTransport::playPass(const std::vector<MacroRecord>& records) {
    AppState& s = m_ctx.state;
    TransferRun run(m_ctx, QStringLiteral("Macro playback"), kFrmMain,
                    QStringLiteral("cmd_macroplay_Click"));
    // The last record is the empty one after the file's lines.
    const std::size_t end = records.empty() ? 0 : records.size() - 1;
    for (std::size_t i = 0; i < end; ++i) {
        // Once per record the window gets its events, so the transport stays usable even when
        // nothing else waits.
        m_host.processEvents(0);
        while (s.MacroState == MacroPaused && !run.lost() && !m_ctx.terminator.requested())
            m_host.processEvents(PausedWaitMs);
        // The end of the program was asked for: the playback ends where it is.
        if (m_ctx.terminator.requested())
            return false;
        if (run.lost()) {
            endLostPlayback();
            return false;
        }
        const MacroRecord& r = records[i];
        if (isEmpty(r))
            continue;
        run([&] {
            if (r.Cmd == MacroStepCmd) {
                switch (r.DataType) {
                case MacroStepPause:
                    s.MacroState = MacroPaused;
                    m_host.macroState(MacroDisplay::Paused);
                    break;
                case MacroStepDelay:
                    if (r.Value >= 1)
                        Main_WaitDoevents(r.Value);
                    break;
                case MacroStepRate:
                    m_host.setRate(r.Value);
                    break;
                default:
                    break;
                }
            } else {
                QByteArray reply;
                User_ProtocolTXRX(m_ctx, r.Cmd, r.Channel, r.Value, r.DataType, reply, false);
            }
        });
        if (run.lost()) {
            endLostPlayback();
            return false;
        }
        run([&] {
            m_host.buttonRefresh();
            m_host.setControls();
        });
        const int rate = m_host.rate();
        if (rate != 0)
            Main_WaitMacro(int16_t(qBound(-32768, rate, 32767)));
        if (s.MacroState == MacroStopRequested) {
            run([&] { m_host.macroState(MacroDisplay::Stopped); });
            s.MacroState = MacroIdle;
            m_host.statusTimer(true);
            return false;
        }
    }
    return true;
}

// The scaler was lost: the playback ends without drawing it on-line again, and Stop shows
// selected (its press finds nothing playing).
void MacroTransport::endLostPlayback() {
    m_ctx.state.MacroState = MacroIdle;
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("cmd_macroplay_Click"));
    step([&] { m_host.selectStop(); });
}

// --- Waits
// ----------------------------------------------------------------------------------------

bool MacroTransport::rateWaitEnds(int64_t n) const {
    const int32_t state = m_ctx.state.MacroState;
    return m_host.rate() < n || state == MacroStopRequested || state == MacroPaused;
}

void MacroTransport::waitTenths(int64_t tenths, bool (MacroTransport::*endsEarly)(int64_t) const) {
    const qint64 deadline = m_host.nowMs() + tenths * 100;
    for (;;) {
        const qint64 left = deadline - m_host.nowMs();
        // A lost scaler, or a program that is ending, has nothing left to wait for.
        if (left <= 0 || (this->*endsEarly)(tenths) || m_ctx.link.wasLost() ||
            m_ctx.terminator.requested())
            return;
        m_host.processEvents(int(qMin<qint64>(left, INT32_MAX)));
    }
}

void MacroTransport::Main_WaitMacro(int16_t n) {
    if (n <= 2)
        return;
    StepRunner step(m_ctx.errors, MainModule::Code, QStringLiteral("Main_WaitMacro"));
    step([&] { waitTenths(n, &MacroTransport::rateWaitEnds); });
}

void MacroTransport::Main_WaitDoevents(int32_t n) {
    StepRunner step(m_ctx.errors, MainModule::Code, QStringLiteral("Main_WaitDoevents"));
    step([&] { waitTenths(n, &MacroTransport::never); });
}

// --- Files
// ----------------------------------------------------------------------------------------

bool MacroTransport::save_macro() {
    const QString chosen = m_ctx.prompter
                               .saveFile(QStringLiteral("Save Q5 Macro"), m_ctx.state.ProgramFolder,
                                         QStringLiteral("Q5 Macro Files (*.q5m)"))
                               .trimmed();
    if (chosen.isEmpty())
        return false;
    const QString path = textfile::withDefaultSuffix(chosen, QStringLiteral(".q5m"));
    QString problem;
    if (textfile::writeWhole(path, macroFileBytes(m_ctx.state.MacroBuffer), problem))
        return true;
    StepRunner step(m_ctx.errors, kUserCommandsModule, QStringLiteral("save_macro"));
    step.fail(Err::PermissionDenied, path + QStringLiteral(": ") + problem);
    return false;
}

bool MacroTransport::User_LoadMacro() {
    const QString chosen =
        m_ctx.prompter
            .openFile(QStringLiteral("Open Macro File"), m_ctx.state.ProgramFolder,
                      QStringLiteral("Q5 macro Files (*.q5m)"))
            .trimmed();
    if (chosen.isEmpty())
        return false;
    return loadMacroFile(chosen);
}

bool MacroTransport::loadMacroFile(const QString& path) {
    StepRunner step(m_ctx.errors, kUserCommandsModule, QStringLiteral("User_LoadMacro"));
    QString problem;
    textfile::ReadFailure failure = textfile::ReadFailure::None;
    const QString name = QFileInfo(path).fileName();
    // A file refused as a whole: one box naming the file and the reason; nothing changes.
    auto refuse = [&](const QString& text) {
        m_ctx.prompter.message(QStringLiteral("Macro file open"), text, PromptIcon::Warning,
                               PromptButtons::Ok);
        return false;
    };
    const auto bytes = textfile::readBounded(path, kMacroFileLimit, failure, problem);
    if (failure == textfile::ReadFailure::TooLarge)
        return refuse(QStringLiteral("Macro File Not Loaded.\r\n%1: %2.").arg(name, problem));
    if (!bytes) {
        step.fail(Err::FileNotFound, path + QStringLiteral(": ") + problem);
        return false;
    }
    MacroFileRead read = readMacroFile(*bytes);
    // The version is looked at only in a text file.
    if (read.refusal.isEmpty() && !read.versionOk)
        return refuse(
            QStringLiteral("Version of macro file not recognised must be Version 1.0\r\n%1")
                .arg(name));
    if (!read.refusal.isEmpty())
        return refuse(QStringLiteral("Macro File Not Loaded.\r\n%1: %2.").arg(name, read.refusal));
    for (bool delay : read.limitMessages)
        m_ctx.prompter.message(QStringLiteral("Macro"),
                               delay ? QStringLiteral("Delay time > 10 minutes please reduce")
                                     : QStringLiteral("Rate > 60 seconds please reduce"),
                               PromptIcon::Information, PromptButtons::Ok);
    // The lines the reader refused are told in one report, which no number of plays of the same
    // file lets end the program.
    if (!read.problems.isEmpty())
        m_ctx.errors.reportUncounted(kUserCommandsModule, QStringLiteral("User_LoadMacro"),
                                     read.problems.firstNumber(), read.problems.report(path));
    m_ctx.state.MacroBuffer = std::move(read.records);
    return true;
}
