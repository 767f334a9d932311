// The lists of the "Input" page (and the SDI2 list of the "Lock" page): each writes its entry's
// position (the test-card list the position + 1) on channel 0 or the current input's channel.
// The Autoset button asks the scaler to adjust itself to the current RGB input.

#include "app_context.h"
#include "install_pages.h"
#include "page_frame.h"
#include "page_rules.h"
#include "parameter_protocol.h"

#include <QComboBox>

using namespace pages;

namespace {

constexpr int DT_AUTOSET = 254;

void listClick(PageFrame& f, const ListRule& rule, int index) {
    AppContext& ctx = f.context();
    // The SDI video standard list has no error step of its own: a failure there is only logged.
    const bool ownStep = rule.module != nullptr;
    StepRunner step(ctx.errors, ownStep ? QLatin1String(rule.module) : PageModule::Main,
                    ownStep ? QLatin1String(rule.procedure)
                            : QLatin1String(rule.name) + QStringLiteral("_Click"));
    QComboBox* self = nullptr;
    if (!step([&] { self = f.member<QComboBox>(rule.name, index); }) || !self)
        return;
    const int position = self->currentIndex();
    if (position < 0)
        return; // no entry chosen: nothing to write
    const int count = f.memberCount(rule.name);
    for (int k = 0; k < count; ++k) {
        if (!step([&] {
                auto* m = f.member<QComboBox>(rule.name, k);
                if (rule.reach == Reach::MembersWithEntries && m->count() == 0)
                    return;
                if (m->currentIndex() != position)
                    m->setCurrentIndex(position);
            }))
            return;
    }
    if (!listWrites(rule, index))
        return;
    step([&] {
        const int channel = rule.channel == Channel::CurrentInput ? f.currentInputChannel() : 0;
        f.write(rule.dataType, channel, self->currentIndex() + rule.offset);
    });
}

void autosetClick(PageFrame& f) {
    AppContext& ctx = f.context();
    StepRunner step(ctx.errors, PageModule::Code, QStringLiteral("img_Autoset_Click"));
    int32_t result = TXRX_FAILED;
    if (!step([&] { result = f.write(DT_AUTOSET, f.currentInputChannel(), 1); }))
        return;
    // The advice is shown unless the write went out unanswered or the program is in demo mode.
    if (result == TXRX_FAILED)
        return;
    step([&] {
        ctx.prompter.message(QStringLiteral("Autoset"),
                             QStringLiteral("You should perform a read once the Autoset has "
                                            "completed\r\nthis will ensure that the Application "
                                            "and Scaler are in sync"),
                             PromptIcon::Information, PromptButtons::Ok);
    });
}

} // namespace

void installInputListHandlers(PageFrame& frame) {
    PageFrame* f = &frame;
    for (const ListRule& rule : inputListRules()) {
        const ListRule* r = &rule;
        f->on(QLatin1String(rule.name) + QStringLiteral("_Click"),
              [f, r](int index) { listClick(*f, *r, index); });
    }
    f->on(QStringLiteral("cmd_autoset_Click"), [f](int) { autosetClick(*f); });
}
