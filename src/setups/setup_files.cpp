/*
 * Saves and loads whole setup files. User_SaveALL asks for the items and the path, and remembers
 * the path in the settings. It then encodes the chosen tables with setupfile::write, reports each
 * element the encoding skipped, and writes the bytes through QSaveFile. User_LoadALL remembers the
 * path, reads the header and then only as many bytes as the header asks for, and lets the items be
 * chosen among those in the header's mask. It decodes them against freshly built default data-type
 * rows, and only then replaces the chosen tables in AppState. Each step that can fail runs under a
 * StepRunner, and a false from it ends the method.
 */
#include "setup_files.h"

#include "app_context.h"
#include "config_store.h"
#include "data_types.h"
#include "frm_loadsaveoptions.h"
#include "setup_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

const QString kSaveModule = QStringLiteral("mod_scaler_user_commands");
const QString kLoadModule = QStringLiteral("mod_scler_user_commands");
const QString kFilter = QStringLiteral("Q5 Setup Files (*.q5s)");

constexpr int kBadRecordLength = 59;
constexpr int kDiskFull = 61;

QString startFolder(const AppState& s) {
    return s.Settings.LastSetupPath.isEmpty() ? s.ProgramFolder : s.Settings.LastSetupPath;
}

// The rows a fresh start-up would build: the built-in flags, values zero.
DataTypeTableArray defaultRows(AppContext& ctx) {
    // The live table is moved out rather than copied, so DataTypes_SetupArray builds its rows into
    // an empty table; moving it back afterwards leaves ctx.state as it was.
    DataTypeTableArray current = std::move(ctx.state.DataTypeTable);
    ctx.state.DataTypeTable = DataTypeTableArray{};
    DataTypes_SetupArray(ctx);
    DataTypeTableArray defaults = std::move(ctx.state.DataTypeTable);
    ctx.state.DataTypeTable = std::move(current);
    return defaults;
}

// Turns a Qt file error into the number step.fail reports: write and resource errors count as a
// full disk, and any error not listed here counts as a bad file name.
int fileErrorNumber(QFileDevice::FileError e) {
    switch (e) {
    case QFileDevice::PermissionsError:
        return Err::PermissionDenied;
    case QFileDevice::OpenError:
        return Err::PathNotFound;
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
        return kDiskFull;
    default:
        return Err::BadFileName;
    }
}

} // namespace

SetupFiles::SetupFiles(AppContext& ctx, ItemChooser chooser)
    : m_ctx(ctx), m_choose(std::move(chooser)) {}

// A chooser that was set wins; otherwise the item dialog opens over owner.
void SetupFiles::choose(QWidget* owner, int offered, const QString& note, int& chosen) {
    if (m_choose)
        m_choose(offered, note, chosen);
    else
        chooseTransferItems(m_ctx.state, owner, offered, note, chosen);
}

bool SetupFiles::User_SaveALL(int& items) {
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, kSaveModule, QStringLiteral("User_SaveALL"));

    int chosen = 0;
    if (!step([&] { choose(nullptr, items, QStringLiteral("Select items to Save"), chosen); }))
        return false;
    // From here items holds the ticked items, so a cancelled dialog returns false with items 0.
    items = chosen;
    if (items == 0)
        return false;

    QString path =
        m_ctx.prompter.saveFile(QStringLiteral("Save Q5 setup File"), startFolder(s), kFilter);
    if (path.isEmpty())
        return false;
    // Only a name without an extension gets ".q5s": "setup" becomes "setup.q5s", while "setup.bak"
    // stays as chosen.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".q5s");

    // The path is remembered before encoding, so even a save that later fails starts the next
    // dialog in that folder.
    if (!step([&] {
            s.Settings.LastSetupPath = path;
            Reg_SaveSettings(s);
        }))
        return false;

    setupfile::WriteResult written;
    bool encoded = false;
    if (!step([&] {
            setupfile::Tables t;
            t.dataTypes = s.DataTypeTable;
            t.buttons = s.ButtonDefs;
            t.presets = s.PresetArray;
            t.resolutions = s.ResolutionArray;
            t.testcards = s.TestcardBuffers;
            written = setupfile::write(t, items);
            encoded = true;
        }))
        return false;
    // Going on after a failed encoding leaves nothing to write: the old file stays as it was.
    if (!encoded)
        return false;
    // Each skipped element is its own failure with kBadRecordLength; when the operator goes on,
    // the remaining ones are reported and the file is written without them.
    for (const setupfile::SkippedElement& e : written.skipped)
        if (!step.fail(kBadRecordLength, e.what + QStringLiteral(" not saved: ") + e.why))
            return false;

    // The old file is replaced only once the new one is complete.
    QSaveFile file(path);
    // The && chain stops at the first failure: there is no write after a failed open and no commit
    // after a short write, so the temporary file does not replace the old one.
    bool ok = file.open(QIODevice::WriteOnly) &&
              file.write(written.bytes) == written.bytes.size() && file.commit();
    if (!ok) {
        // Read before cancelWriting, so the number describes the failure itself.
        const int number = fileErrorNumber(file.error());
        file.cancelWriting();
        step.fail(number, path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    tellResolutionLeftOut(written.resolutionLeftOut);
    return true;
}

void SetupFiles::tellResolutionLeftOut(int entry) {
    const ResolutionArrayType& table = m_ctx.state.ResolutionArray;
    // An index outside the table, such as a negative one, or an entry equal to a default record
    // gets no message.
    if (entry < 0 || entry >= int(table.size()) || table[size_t(entry)] == ResolutionRecord{})
        return;
    // A blank name drops the quoted part; entry 7 named " PAL " reads Resolution entry 7 ("PAL").
    const QString name = table[size_t(entry)].Name.trimmed();
    m_ctx.prompter.message(
        QStringLiteral("Save Q5 setup File"),
        QStringLiteral("Resolution entry %1%2 is not in the saved file: a setup file that also "
                       "holds test cards has no room for the last entry of the resolution table."
                       "\r\nTo keep it, also save the resolution table as a resolution data file "
                       "(Tools > Advanced > Resolution Create and Edit, File > Save as).")
            .arg(entry)
            .arg(name.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(name)),
        PromptIcon::Information, PromptButtons::Ok);
}

bool SetupFiles::User_LoadALL(QWidget* owner, const QString& fileName, int& items) {
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, kLoadModule, QStringLiteral("User_LoadALL"));

    QString path = fileName;
    if (path.isEmpty()) {
        path = m_ctx.prompter.openFile(QStringLiteral("Open Setup File"), startFolder(s), kFilter);
        if (path.isEmpty())
            return false;
    }
    // Remembered before the file is looked for, so a missing file is remembered too. The name
    // already remembered is not stored again: it would change nothing in the configuration, and
    // every start loads the same default setup.
    if (!step([&] {
            if (s.Settings.LastSetupPath == path)
                return;
            s.Settings.LastSetupPath = path;
            Reg_SaveSettings(s);
        }))
        return false;
    const QFileInfo info(path);
    // A missing file or a directory returns false with no message, while its path stays
    // remembered.
    if (!info.exists() || !info.isFile())
        return false;

    // A refused file: one box naming it and the reason; no table changes.
    auto refuse = [&](const QString& why) {
        m_ctx.prompter.message(
            QStringLiteral("Open Setup File"),
            QStringLiteral("Setup File Not Loaded.\r\n%1: %2.").arg(info.fileName(), why),
            PromptIcon::Warning, PromptButtons::Ok);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        step.fail(fileErrorNumber(file.error()), path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // The header first: only a sound one says how much more of the file to read.
    QByteArray bytes = file.read(setupfile::HeaderBytes);
    const setupfile::Header header = setupfile::readHeader(bytes);
    if (file.error() == QFileDevice::NoError && header.refusal.isEmpty())
        bytes += file.read(std::max<qint64>(0, setupfile::bytesNeeded(header) - bytes.size()));
    // An error from either read is reported as Err::InputPastEnd.
    if (file.error() != QFileDevice::NoError) {
        step.fail(Err::InputPastEnd, path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    file.close();
    if (!header.refusal.isEmpty())
        return refuse(header.refusal);

    int wanted = 0;
    // A headerless file offers no mask, so no dialog opens and wanted stays 0.
    if (header.form != setupfile::Form::Headerless) {
        if (items == 0) {
            int chosen = 0;
            if (!step([&] {
                    choose(owner, header.mask, QStringLiteral("Select items to Load"), chosen);
                }))
                return false;
            items = chosen;
            if (items == 0)
                return false;
            // Items the file lacks are dropped: Settings|Presets asked of a file holding
            // Settings|Resolution gives Settings.
            wanted = items & header.mask;
        } else {
            wanted = items & header.mask;
        }
        if (wanted == 0)
            return false;
    }

    setupfile::ReadResult read;
    // Decoding fills only the staging tables in read; AppState is untouched until every check
    // below has passed.
    if (!step([&] { read = setupfile::read(bytes, wanted, defaultRows(m_ctx)); }))
        return false;
    if (!read.ok)
        return refuse(read.refusal);
    if (read.clearedElements > 0 &&
        !step.fail(kBadRecordLength,
                   path + QStringLiteral(": %1 element(s) did not fit their record and were "
                                         "cleared")
                              .arg(read.clearedElements)))
        return false;

    // Every check has passed: the chosen tables change together.
    setupfile::Tables& t = read.tables;
    // read.loaded, not wanted, picks the tables; the settings item carries both the data-type
    // table and the button definitions.
    if (read.loaded & ItemSettings) {
        s.DataTypeTable = std::move(t.dataTypes);
        s.ButtonDefs = t.buttons;
    }
    if (read.loaded & ItemPresets)
        s.PresetArray = t.presets;
    if (read.loaded & ItemResolution)
        s.ResolutionArray = std::move(t.resolutions);
    if (read.loaded & ItemTestcards)
        s.TestcardBuffers = std::move(t.testcards);
    return true;
}
