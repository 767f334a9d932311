// The program, preview and lock source lists. A source list writes the "Channel" of the chosen
// "ProgramSource" row (kept as the entry's data), which is what the binding and the front-panel
// input buttons read back. The program source also decides which input frame the "Input" page
// shows and whether the crop frame can be used, then shows the new input's settings.

#include "app_context.h"
#include "install_pages.h"
#include "list_loader.h"
#include "page_frame.h"
#include "page_rules.h"
#include "window_services.h"

#include <QComboBox>
#include <QGroupBox>
#include <QSqlDatabase>

using namespace pages;

namespace {

// The value a source list writes for its entry at `position`: the row's Channel.
int32_t sourceValue(const QComboBox* cbo, int position) {
    return channelOfItem(cbo, position).value_or(position);
}

// Copies the changed member's selection to every member whose list has entries.
void mirrorSelection(PageFrame& f, StepRunner& step, const char* name, int position) {
    const int count = f.memberCount(name);
    for (int i = 0; i < count; ++i) {
        if (!step([&] {
                auto* m = f.member<QComboBox>(name, i);
                if (m->count() > 0 && m->currentIndex() != position)
                    m->setCurrentIndex(position);
            }))
            return;
    }
}

void showInputFrame(PageFrame& f, InputFrame which) {
    static const struct {
        const char* name;
        InputFrame frame;
    } kFrames[] = {{"fra_rgbsource", InputFrame::Rgb},
                   {"fra_ccirsource", InputFrame::Ccir},
                   {"fra_sdisource", InputFrame::Sdi},
                   {"fra_logosource", InputFrame::Logo}};
    const int members = f.memberCount("fra_rgbsource");
    for (int k = 0; k < members; ++k)
        for (const auto& fr : kFrames)
            f.member<QGroupBox>(fr.name, k)->setVisible(fr.frame == which);
}

void programSourceClick(PageFrame& f, int index) {
    AppContext& ctx = f.context();
    StepRunner step(ctx.errors, PageModule::Main, QStringLiteral("cbo_set_program_Click"));
    QComboBox* cbo = nullptr;
    if (!step([&] { cbo = f.member<QComboBox>("cbo_set_program", index); }) || !cbo)
        return;
    const int position = cbo->currentIndex();
    if (position < 0)
        return; // a list without a selection has nothing to write
    const QString text = cbo->itemText(position);

    std::optional<ProgramSourceRow> row;
    bool queried = false;
    if (!step([&] {
            QSqlDatabase db = QSqlDatabase::database(f.window().databaseConnection(), false);
            row = sourceByName(db, SourceList::Program, text, ctx.state.Settings.ShowSDI);
            queried = true;
        }))
        return;
    if (queried && !row)
        return; // no such row: nothing is written and the page stays as it is
    // A query that failed (and the operator went on) counts as an RGB input.
    const int type = row ? row->Type : 0;

    mirrorSelection(f, step, "cbo_set_program", position);
    if (step.left())
        return;
    if (!step([&] { f.write(DT_MAIN_INPUT, 0, sourceValue(cbo, position)); }))
        return;
    if (!step([&] {
            EnableFrameControls(f.member<QGroupBox>("fra_crop", 0), cropEnabledFor(type),
                                &f.window());
        }))
        return;
    if (!step([&] { f.resync(); }))
        return;
    if (!step([&] { showInputFrame(f, inputFrameFor(type)); }))
        return;
    if (!step([&] { f.buttonRefresh(DT_MAIN_INPUT, f.stored(DT_MAIN_INPUT, 0)); }))
        return;
    step([&] { f.buttonRefresh(0, 0); });
}

// Preview and lock source: member 0 writes; the strip then shows the stored value.
void otherSourceClick(PageFrame& f, const char* name, int dataType, int index) {
    AppContext& ctx = f.context();
    StepRunner step(ctx.errors, PageModule::Main, QLatin1String(name) + QStringLiteral("_Click"));
    QComboBox* cbo = nullptr;
    if (!step([&] { cbo = f.member<QComboBox>(name, index); }) || !cbo)
        return;
    const int position = cbo->currentIndex();
    if (position < 0)
        return;
    mirrorSelection(f, step, name, position);
    if (step.left())
        return;
    if (index == 0 && !step([&] { f.write(dataType, 0, sourceValue(cbo, position)); }))
        return;
    step([&] { f.buttonRefresh(dataType, f.stored(dataType, 0)); });
}

} // namespace

void installSourceHandlers(PageFrame& frame) {
    PageFrame* f = &frame;
    f->on(QStringLiteral("cbo_set_program_Click"), [f](int i) { programSourceClick(*f, i); });
    f->on(QStringLiteral("cbo_set_preview_Click"),
          [f](int i) { otherSourceClick(*f, "cbo_set_preview", DT_PREVIEW_INPUT, i); });
    f->on(QStringLiteral("cbo_set_lock_Click"),
          [f](int i) { otherSourceClick(*f, "cbo_set_lock", DT_GENLOCK_INPUT, i); });
}
