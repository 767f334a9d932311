// The "Output" page's lists: the output image (written as 131 and 129, one-based), which offers
// the output types its resolution allows and reads the output type back; the output type (129
// again, then 226), which decides whether the CV/YC options or the RGB level apply; the aspect.

#include "app_context.h"
#include "install_pages.h"
#include "list_loader.h"
#include "outside_values.h"
#include "page_frame.h"
#include "page_rules.h"
#include "parameter_protocol.h"

#include "window_services.h"
#include "zetSlider.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSqlDatabase>

using namespace pages;

namespace {

// Copies the changed member's selection to every member whose list has entries.
void mirror(PageFrame& f, StepRunner& step, const char* name, int position) {
    const int count = f.memberCount(name);
    for (int i = 0; i < count; ++i)
        if (!step([&] {
                auto* m = f.member<QComboBox>(name, i);
                if (m->count() > 0 && m->currentIndex() != position)
                    m->setCurrentIndex(position);
            }))
            return;
}

void outputImageClick(PageFrame& f, int index) {
    AppContext& ctx = f.context();
    StepRunner step(ctx.errors, PageModule::Main, QStringLiteral("cbo_set_opimage_Click"));
    QComboBox* self = nullptr;
    if (!step([&] { self = f.member<QComboBox>("cbo_set_opimage", index); }) || !self)
        return;
    const int position = self->currentIndex();
    if (position < 0)
        return;
    mirror(f, step, "cbo_set_opimage", position);
    if (step.left() || index != 0)
        return;
    if (!step([&] { f.write(DT_OUTPUT_RESOLUTION, 0, position + 1); }))
        return;
    if (!step([&] { f.write(DT_OUTPUT_IMAGE, 0, position + 1); }))
        return;
    // The stored entry (the one just written, or the previous one when nothing was stored). A
    // previous one read from the scaler or loaded may name no entry of the table: it is refused,
    // and the output types stay as they are.
    bool hasC = false;
    bool known = true;
    if (!step([&] {
            const int32_t entry = f.stored(DT_OUTPUT_RESOLUTION, 0);
            const ResolutionArrayType& res = ctx.state.ResolutionArray;
            if (entry < 0 || std::size_t(entry) >= res.size()) {
                known = false;
                OutsideValues::refuseOne(
                    ctx.errors, PageModule::Main, QStringLiteral("cbo_set_opimage_Click"),
                    Err::Subscript, DT_OUTPUT_RESOLUTION, 0, entry,
                    QStringLiteral("it names no entry of the resolution table; the output types "
                                   "are left as they are"));
                return;
            }
            hasC = res[std::size_t(entry)].Flags.trimmed().contains(QLatin1Char('C'));
        }))
        return;
    if (known && !step([&] {
            QSqlDatabase db = QSqlDatabase::database(f.window().databaseConnection(), false);
            Main_LoadListDB(f.member<QComboBox>("cbo_set_optype", 0), db,
                            ListSql::outputTypeRefill(hasC, ctx.state.Settings.ShowSDI),
                            ctx.errors);
        }))
        return;
    if (!step([&] {
            QByteArray reply;
            if (User_ProtocolTXRX(ctx, CMD_READ, 0, 0, DT_OUTPUT_TYPE, reply, false) == TXRX_FAILED)
                return;
            if (const auto v = outputTypeFromReadBack(reply))
                ctx.state.dt(DT_OUTPUT_TYPE).Value[0] = *v;
        }))
        return;
    step([&] { f.resync(); });
}

} // namespace

// The output-type rule: CV/YC options from type 4 on, the RGB level below it.
void applyOutputTypeRule(PageFrame& f, StepRunner& step) {
    bool cvyc = false;
    if (!step([&] { cvyc = cvycOutput(f.stored(DT_OUTPUT_TYPE, 0)); }))
        return;
    for (const char* frame : {"fra_outputtypecvyc", "fra_ccr", "fra_flickerred"})
        if (!step([&] {
                EnableFrameControls(f.single<QFrame>(QLatin1String(frame)), cvyc, &f.window());
            }))
            return;
    if (!step([&] { f.member<zetSlider>("slide_rgblevel", 0)->setEnabled(!cvyc); }))
        return;
    step([&] { f.member<QLabel>("lbl_rgblevel", 0)->setEnabled(!cvyc); });
}

namespace {

void outputTypeClick(PageFrame& f, int index) {
    AppContext& ctx = f.context();
    StepRunner step(ctx.errors, PageModule::Main, QStringLiteral("cbo_set_optype_click"));
    QComboBox* self = nullptr;
    if (!step([&] { self = f.member<QComboBox>("cbo_set_optype", index); }) || !self)
        return;
    const int position = self->currentIndex();
    if (position < 0)
        return;
    if (index == 0) {
        if (!step([&] {
                const int image = f.member<QComboBox>("cbo_set_opimage", 0)->currentIndex();
                f.write(DT_OUTPUT_IMAGE, 0, image + 1);
            }))
            return;
        if (!step([&] { f.write(DT_OUTPUT_TYPE, 0, position); }))
            return;
    }
    applyOutputTypeRule(f, step);
}

void outputAspectClick(PageFrame& f, int index) {
    AppContext& ctx = f.context();
    StepRunner step(ctx.errors, PageModule::Main, QStringLiteral("cbo_set_aspectout_click"));
    QComboBox* self = nullptr;
    if (!step([&] { self = f.member<QComboBox>("cbo_set_aspectout", index); }) || !self)
        return;
    const int position = self->currentIndex();
    if (position < 0)
        return;
    mirror(f, step, "cbo_set_aspectout", position);
    if (step.left() || index != 0)
        return;
    step([&] { f.write(DT_OUTPUT_ASPECT, 0, position); });
}

} // namespace

void installOutputListHandlers(PageFrame& frame) {
    PageFrame* f = &frame;
    f->on(QStringLiteral("cbo_set_opimage_Click"), [f](int i) { outputImageClick(*f, i); });
    f->on(QStringLiteral("cbo_set_optype_Click"), [f](int i) { outputTypeClick(*f, i); });
    f->on(QStringLiteral("cbo_set_aspectout_Click"), [f](int i) { outputAspectClick(*f, i); });
}
