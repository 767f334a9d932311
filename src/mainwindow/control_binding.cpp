// Main_SetControls: every bound control of the main window shows the value DataTypeTable holds
// for its data type, by the rule of its kind. Values written here raise the controls' own change
// events, as an operator's change does; callers that must send nothing clear ScalerOnline around
// the call.

#include "frm_main.h"

#include "app_context.h"
#include "list_loader.h"
#include "main_module.h"
#include "main_widgets.h"
#include "programmable_buttons.h"
#include "resync_scope.h"

#include "ArrowControl.h"
#include "ButtonStrip.h"
#include "ctl_ActiveLabel.h"
#include "zetSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlDatabase>

namespace {

const DataTypeRecord& record(const AppState& s, int dataType) {
    if (dataType < DT_FIRST || dataType > DT_LAST)
        throw ScalerError(Err::Subscript, QStringLiteral("Subscript out of range"));
    return s.dt(dataType);
}

int32_t valueOn(const AppState& s, int dataType, int channel) {
    const DataTypeRecord& r = record(s, dataType);
    if (channel < 0 || channel >= ChannelCount)
        throw ScalerError(Err::Subscript, QStringLiteral("Subscript out of range"));
    return r.Value[static_cast<size_t>(channel)];
}

bool rgbInput(int input) {
    return input >= 0 && input <= 2;
}
bool videoInput(int input) {
    return input >= 3 && input <= 8;
}

// Puts a list on `index` when the list has such an item; -1 clears the selection. An index below
// -1 is a value the list cannot show: it keeps its state, as it does for an index at or beyond the
// item count.
bool setListIndex(QComboBox* cbo, int64_t index) {
    if (index < -1 || index >= cbo->count())
        return false;
    // Putting a list on the index it already shows raises nothing.
    if (cbo->currentIndex() != index)
        cbo->setCurrentIndex(static_cast<int>(index));
    return true;
}

} // namespace

void frm_Main::Main_SetControls() {
    if (m_setControlsRunning)
        return;
    m_setControlsRunning = true;
    if (wholeWindowInScope())
        m_bindRun = true;
    // Writes raised from here on bring the scaler in line with the table: the link sends only
    // values the panel has read or loaded.
    ResyncScope resync(m_ctx.state);

    // A failing step clears the flag before it is reported (a timer that fires during the report
    // runs a complete binding of its own); on "stop" the run ends at once.
    StepRunner runner(m_ctx.errors, MainModule::ControlMain, QStringLiteral("Main_SetControls"));
    auto step = [this, &runner](auto&& f) -> bool {
        return runner([&] {
            try {
                f();
            } catch (...) {
                m_setControlsRunning = false;
                throw;
            }
        });
    };

    std::optional<int> input;
    if (!step([&] {
            input = knownInput(MainModule::ControlMain, QStringLiteral("Main_SetControls"));
        }))
        return;

    const auto table = controlCatalogue();
    for (size_t row = 0; row < table.size(); ++row) {
        // Controls on pages not built yet are bound when their page is.
        if (table[row].bound && inScope(m_bound[row]) &&
            !step([&] { bindControl(table[row], m_bound[row], input); }))
            return;
    }
    if (inScope(m_strip) &&
        !step([&] { m_strip->setPreviewFollow(valueOn(m_ctx.state, DT_PREVIEW_LOCK, 0) != 0); }))
        return;
    if (inScope(m_strip) &&
        !step([&] { m_strip->setInstantMain(valueOn(m_ctx.state, DT_INPUT_SELECT, 0) != 0); }))
        return;
    // "Preview follow mode" can be changed only while instant selection is on.
    auto* follow = ctl<QCheckBox>(QStringLiteral("chk_previewfollowprogram(0)"));
    if (inScope(follow) &&
        !step([&] { follow->setEnabled(valueOn(m_ctx.state, DT_INPUT_SELECT, 0) != 0); }))
        return;
    // Only a binding that has reached every page is complete.
    if (allPagesBuilt() && !step([&] {
            if (m_updatePip)
                m_updatePip();
        }))
        return;
    m_setControlsRunning = false;
}

std::optional<int> frm_Main::knownInput(const QString& module, const QString& procedure) {
    const int32_t v = m_ctx.state.dt(DT_MAIN_INPUT).Value[0];
    if (v >= 0 && v < ChannelCount) {
        m_unknownInputLogged.reset();
        return v;
    }
    if (m_unknownInputLogged != v) {
        m_unknownInputLogged = v;
        m_ctx.errors.logEntry(module, procedure, Err::Subscript,
                              QStringLiteral("Main input %1 names no input: the per-input "
                                             "settings are neither shown nor written")
                                  .arg(v));
    }
    return std::nullopt;
}

// A per-input rule without a known input has no channel: its control keeps what it shows.
void frm_Main::bindControl(const ControlDef& d, QWidget* w, std::optional<int> input) {
    if (d.dataType < 128 || d.kind == ControlKind::Tagged)
        return;
    const AppState& s = m_ctx.state;
    // While a macro records, the controls the run updates stay operable.
    const bool recording = s.MacroState == MacroRecording;

    switch (d.kind) {
    case ControlKind::StatusLabel: {
        const int32_t v = valueOn(s, d.dataType, 0);
        if (v <= 1) {
            if (recording)
                w->setEnabled(true);
            static_cast<ctl_ActiveLabel*>(w)->setValue(v != 0);
        }
        break;
    }
    case ControlKind::ArrowPad: {
        auto* a = static_cast<ArrowControl*>(w);
        const bool perInput = record(s, d.dataType).PerInput != 0;
        if (perInput && !input)
            break;
        const int ch = perInput ? *input : 0;
        const int32_t x = valueOn(s, d.dataType, ch);
        const int32_t y = valueOn(s, d.dataType2, ch);
        if (recording)
            a->setEnabled(true);
        a->setValueX(x);
        a->setValueY(y);
        break;
    }
    case ControlKind::Slider: {
        auto* sl = static_cast<zetSlider*>(w);
        const DataTypeRecord& r = record(s, d.dataType);
        if (recording)
            sl->setEnabled(true);
        if (r.PerInput == 0) {
            sl->setValue(valueOn(s, d.dataType, 0));
        } else {
            const bool rgb = r.RgbInputs != 0;
            const bool video = r.VideoInputs != 0;
            if (input &&
                ((rgb && rgbInput(*input)) || (video && videoInput(*input)) || (!rgb && !video)))
                sl->setValue(valueOn(s, d.dataType, *input));
        }
        break;
    }
    case ControlKind::List:
        bindList(d, static_cast<QComboBox*>(w), input);
        break;
    case ControlKind::CheckBox: {
        auto* c = static_cast<QCheckBox*>(w);
        const DataTypeRecord& r = record(s, d.dataType);
        std::optional<int32_t> v;
        if (r.PerInput == 0)
            v = valueOn(s, d.dataType, 0);
        else if (input && ((r.RgbInputs != 0 && rgbInput(*input)) ||
                           (r.VideoInputs != 0 && videoInput(*input))))
            v = valueOn(s, d.dataType, *input);
        if (recording)
            c->setEnabled(true);
        // A value a check box cannot show (outside 0..2) leaves it as it is.
        if (v && *v >= 0 && *v <= 2)
            c->setCheckState(*v == 1   ? Qt::Checked
                             : *v == 2 ? Qt::PartiallyChecked
                                       : Qt::Unchecked);
        break;
    }
    case ControlKind::FlipPicture:
        selectFlip(std::max(d.index, 0), valueOn(s, d.dataType, 0));
        break;
    case ControlKind::Option:
        selectOption(d, valueOn(s, d.dataType, 0));
        break;
    case ControlKind::Tagged:
        break;
    }
}

void frm_Main::bindList(const ControlDef& d, QComboBox* cbo, std::optional<int> input) {
    const AppState& s = m_ctx.state;
    const bool recording = s.MacroState == MacroRecording;

    if (d.channel == ChannelRule::Member) {
        bindButtonFunctions();
        return;
    }
    if (d.listOffset != 0) {
        // The test card number and the entry number of ResolutionArray are one-based: 0 clears
        // the selection. Only the resolution list is enabled while a macro records.
        if (recording && d.dataType == DT_OUTPUT_RESOLUTION)
            cbo->setEnabled(true);
        setListIndex(cbo, int64_t(valueOn(s, d.dataType, 0)) - d.listOffset);
    } else if (const auto which = sourceListFor(d.dataType)) {
        const int32_t v = valueOn(s, d.dataType, 0);
        QString source;
        if (v < 0 || v >= ChannelCount) {
            // A value that names no input at all is shown as unknown: no row.
            setListIndex(cbo, -1);
        } else if (cbo->count() > 0 && sourceLookup(d.dataType, v, source)) {
            for (int i = 0; i < cbo->count(); ++i) {
                if (cbo->itemText(i) == source) {
                    cbo->setCurrentIndex(i);
                    break;
                }
            }
        }
    } else {
        const DataTypeRecord& r = record(s, d.dataType);
        if (r.PerInput != 0 && !input)
            return;
        const int32_t index = valueOn(s, d.dataType, r.PerInput != 0 ? *input : 0);
        if (recording)
            cbo->setEnabled(true);
        setListIndex(cbo, index);
    }
    if (d.dataType == DT_GENLOCK)
        genlockRule(cbo);
}

void frm_Main::bindButtonFunctions() {
    for (int k = 0; k < 10; ++k) {
        auto* cbo = ctl<QComboBox>(controlObjectName("cbo_buttonSetup", k));
        if (m_ctx.state.MacroState == MacroRecording)
            cbo->setEnabled(true);
        // The stored alias survives the function's selection (whose event proposes the
        // function's default name).
        Main_ShowButtonRow(cbo, ctl<QLineEdit>(controlObjectName("lbl_buttonalias", k)),
                           m_ctx.state.ButtonDefs[static_cast<size_t>(k)]);
    }
}

bool frm_Main::sourceLookup(int dataType, int channel, QString& source) {
    const auto which = sourceListFor(dataType);
    if (!which)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_dbName, false);
    const std::optional<QString> found =
        sourceByChannel(db, *which, channel, m_ctx.state.Settings.ShowSDI);
    if (!found)
        return false;
    source = *found;
    return true;
}

void frm_Main::selectFlip(int index, int v) {
    if (v < 0 || v > 3)
        return;
    const QStringList names = flipPictureNames();
    for (int j = 0; j < 4; ++j) {
        if (auto* p = ctl<FlipPicture>(controlObjectName(qPrintable(names[j]), index)))
            p->setBorderStyle(j == v ? 1 : 0);
    }
}

void frm_Main::selectOption(const ControlDef& d, int v) {
    const QStringList group = optionGroupMembers(d.group);
    if (v < 0 || v >= group.size())
        return;
    if (auto* o = ctl<QRadioButton>(group[v]))
        o->setChecked(true);
}

void frm_Main::genlockRule(QComboBox* cbo) {
    // A genlock method other than the first locks the output resolution and output type.
    const bool enabled = !(cbo->currentIndex() > 0);
    ctl<QComboBox>(QStringLiteral("cbo_set_opimage(0)"))->setEnabled(enabled);
    ctl<QComboBox>(QStringLiteral("cbo_set_optype(0)"))->setEnabled(enabled);
}
