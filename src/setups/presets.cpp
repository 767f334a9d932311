/*
 * Moves the five presets between the scaler, AppState::PresetArray and preset files. Programming
 * selects each preset and then writes its entries from last to first, each as a data type followed
 * by a value. Reading fetches each preset's count and then each entry's type and value into a
 * copy, which replaces PresetArray only when the whole read finished answered. Every scaler
 * exchange runs inside one TransferRun, and a false result from it ends the procedure at once.
 * Loading refuses a file as a whole with one box, or takes it and reports its bad lines once.
 */
#include "presets.h"

#include "HiResPerc.h"
#include "app_context.h"
#include "frm_progress.h"
#include "outside_values.h"
#include "parameter_protocol.h"
#include "preset_file.h"
#include "text_lines.h"
#include "transfer_run.h"

#include <QFileInfo>

namespace {

// Five presets of at most 101 entries, the same limits preset_file.cpp uses.
constexpr int kPresets = 5;
constexpr int kEntries = 101;
const QString kPresetFilter = QStringLiteral("Q5 Preset Files (*.q5p)");

// Each progress call does nothing without a progress window, so the procedures also run without
// one.
void setMax(frm_progress* p, int v) {
    if (p)
        p->progress_image()->setMax(v);
}
void setValue(frm_progress* p, int v) {
    if (p)
        p->progress_image()->setValue(v);
}

// A file refused as a whole: one box naming the file and the reason; nothing changes.
void refuseFile(AppContext& ctx, const QString& path, const QString& reason) {
    ctx.prompter.message(QStringLiteral("Open Preset File"),
                         QStringLiteral("Preset File Not Loaded.\r\n%1: %2.")
                             .arg(QFileInfo(path).fileName(), reason),
                         PromptIcon::Warning, PromptButtons::Ok);
}

} // namespace

// An empty result means the reply holds no usable value; callers read it as 0 for a count and skip
// the entry for a type or value.
std::optional<qint64> presetAnswerNumber(const QByteArray& reply) {
    if (const std::optional<int32_t> v = usableAnswerValue(reply))
        return *v;
    return std::nullopt;
}

void User_ProgramPresets(AppContext& ctx, frm_progress* progress) {
    AppState& s = ctx.state;
    TransferRun run(ctx, QStringLiteral("Programming presets"), kUserCommandsModule,
                    QStringLiteral("User_ProgramPresets"));
    setValue(progress, 0);
    setMax(progress, kPresets);
    for (int p = 0; p < kPresets; ++p) {
        setValue(progress, 0);
        QByteArray reply;
        // A false run (the scaler lost, or an error the operator stopped at) ends the whole
        // programming, not just this preset.
        if (!run([&] { User_ProtocolTXRX(ctx, CMD_WRITE, p, 1, DT_PRESET, reply, false); }))
            return;
        // A refused selection skips only this preset's entries; the next preset is still tried.
        if (isRefusal(reply))
            continue;
        const PresetRecord& r = s.PresetArray[std::size_t(p)];
        // The stored count is capped at 101 so it cannot index past the entry arrays; zero or less
        // sends nothing for the preset.
        const int count = qMin(int(r.Count), kEntries);
        if (count < 1)
            continue;
        setMax(progress, count);
        for (int k = count - 1; k >= 0; --k) {
            const int dataType = r.DataType[std::size_t(k)];
            // Empty entries, and data type 128 itself, are never sent.
            if (dataType <= DT_FIRST)
                continue;
            // Entries go from last to first while the bar climbs: a count of 3 shows 1, 2, 3 for k
            // = 2, 1, 0.
            setValue(progress, count - k);
            QByteArray typeReply;
            if (!run([&] {
                    User_ProtocolTXRX(ctx, CMD_WRITE, p, dataType, DT_PRESET_TYPE, typeReply,
                                      false);
                }))
                return;
            // A refused data type skips that entry's value.
            if (isRefusal(typeReply))
                continue;
            QByteArray valueReply;
            if (!run([&] {
                    User_ProtocolTXRX(ctx, CMD_WRITE, p, r.Value[std::size_t(k)], DT_PRESET_VALUE,
                                      valueReply, false);
                }))
                return;
        }
    }
}

bool User_ReadPresets(AppContext& ctx, frm_progress* progress,
                      const std::function<void()>& showPresets) {
    AppState& s = ctx.state;
    TransferRun run(ctx, QStringLiteral("Reading presets"), kReadPresetsModule,
                    QStringLiteral("User_ReadPresets"));
    // The presets are read into a copy of the ones in hand (an entry the scaler's answer cannot
    // give keeps its earlier contents), which replaces them only when the read ran to its end
    // with every exchange answered.
    PresetArrayType read = s.PresetArray;
    // whole turns false once any exchange ends without TXRX_DONE or brings an empty reply.
    bool whole = true;
    // False when the procedure leaves (the scaler lost, or an error the operator stopped at).
    auto exchange = [&](int p, int dataType, QByteArray& reply) {
        return run([&] {
            if (User_ProtocolTXRX(ctx, CMD_READ, p, 0, dataType, reply, false) != TXRX_DONE ||
                reply.isEmpty())
                whole = false;
        });
    };
    setValue(progress, 0);
    setMax(progress, kPresets);
    setValue(progress, 0);
    OutsideValues outside(ctx.errors, kReadPresetsModule, QStringLiteral("User_ReadPresets"));
    for (int p = 0; p < kPresets && !run.left(); ++p) {
        PresetRecord& r = read[std::size_t(p)];
        QByteArray reply;
        if (!exchange(p, DT_PRESET_COUNT, reply))
            break;
        setValue(progress, 0);
        // An unanswered count reads as 0 entries.
        qint64 n = presetAnswerNumber(reply).value_or(0);
        // For example, a count of 150 is reported through outside.refuse and only 101 entries are
        // read.
        if (n > kEntries) {
            // The entry lists hold 101 entries: read no more than that.
            outside.refuse(Err::Overflow, DT_PRESET_COUNT, p, n,
                           QStringLiteral("a preset holds at most 101 entries; 101 are read"));
            n = kEntries;
        }
        if (n < 1) {
            // Only the count is cleared; the copy's entry arrays keep their earlier contents.
            r.Count = 0;
        } else {
            setMax(progress, int(n));
            // The count is set before the entries are read, so an entry whose type is unusable
            // still counts and keeps its earlier data type and value.
            r.Count = int16_t(n);
            for (int k = 0; k < n; ++k) {
                setValue(progress, k);
                // An abort is checked before each entry; the break below then ends the outer loop
                // too.
                if (s.AbortRequested)
                    break;
                QByteArray typeReply;
                if (!exchange(p, DT_PRESET_TYPE, typeReply))
                    break;
                const auto type = presetAnswerNumber(typeReply);
                // An unusable type answer skips the value exchange as well, so the entry stays as
                // it was.
                if (!type)
                    continue;
                const std::optional<int16_t> dataType = outside.fit<int16_t>(
                    DT_PRESET_TYPE, p, *type,
                    QStringLiteral("an entry's data type is a 16-bit number; the entry keeps its "
                                   "data type and value"));
                if (!dataType)
                    continue;
                r.DataType[std::size_t(k)] = *dataType;
                QByteArray valueReply;
                if (!exchange(p, DT_PRESET_VALUE, valueReply))
                    break;
                // The cast loses nothing: the number came from an int32_t answer.
                if (const auto value = presetAnswerNumber(valueReply))
                    r.Value[std::size_t(k)] = int32_t(*value);
            }
        }
        if (s.AbortRequested || run.left())
            break;
    }
    // Stopped part-way (an abort, a lost scaler, or an error report answered No): the presets stay
    // as they were.
    if (s.AbortRequested || run.left())
        whole = false;
    if (whole)
        s.PresetArray = read;
    // The presets are shown even after a partial read, which then shows them unchanged.
    if (showPresets)
        run([&] { showPresets(); });
    return whole;
}

bool savePresetFile(AppContext& ctx, const QString& path) {
    QString problem;
    // A failed write is reported as PermissionDenied with the path and the reason.
    if (textfile::writeWhole(path, presetFileBytes(ctx.state.PresetArray), problem))
        return true;
    StepRunner step(ctx.errors, kUserCommandsModule, QStringLiteral("User_SavePresets"));
    step.fail(Err::PermissionDenied, path + QStringLiteral(": ") + problem);
    return false;
}

bool User_SavePresets(AppContext& ctx) {
    const QString chosen = ctx.prompter.saveFile(QStringLiteral("Save Q5 Preset"),
                                                 ctx.state.ProgramFolder, kPresetFilter);
    // A blank or whitespace-only name counts as cancelled.
    if (chosen.trimmed().isEmpty())
        return false;
    return savePresetFile(ctx,
                          textfile::withDefaultSuffix(chosen.trimmed(), QStringLiteral(".q5p")));
}

bool loadPresetFile(AppContext& ctx, const QString& path) {
    StepRunner step(ctx.errors, kUserCommandsModule, QStringLiteral("User_LoadPresets"));
    QString problem;
    textfile::ReadFailure failure = textfile::ReadFailure::None;
    const auto bytes = textfile::readBounded(path, kPresetFileLimit, failure, problem);
    // A file over kPresetFileLimit gets the refusal box; any other read failure is reported as
    // FileNotFound below.
    if (failure == textfile::ReadFailure::TooLarge) {
        refuseFile(ctx, path, problem);
        return false;
    }
    if (!bytes) {
        step.fail(Err::FileNotFound, path + QStringLiteral(": ") + problem);
        return false;
    }
    PresetFileRead read = readPresetFile(*bytes);
    if (!read.refusal.isEmpty()) {
        refuseFile(ctx, path, read.refusal);
        return false;
    }
    // The presets are replaced before the line problems are reported, so a file with some bad
    // lines still gives its usable ones.
    ctx.state.PresetArray = read.presets;
    // The lines the reader refused are told in one report, which no number of loads of the same
    // file lets end the program.
    if (!read.problems.isEmpty())
        ctx.errors.reportUncounted(kUserCommandsModule, QStringLiteral("User_LoadPresets"),
                                   read.problems.firstNumber(), read.problems.report(path));
    return true;
}

bool User_LoadPresets(AppContext& ctx) {
    const QString chosen = ctx.prompter.openFile(QStringLiteral("Open Preset File"),
                                                 ctx.state.ProgramFolder, kPresetFilter);
    if (chosen.trimmed().isEmpty())
        return false;
    return loadPresetFile(ctx, chosen.trimmed());
}
