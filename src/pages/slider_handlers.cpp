// The sliders: "Adjusted" copies the value to every member of the array, writes it and makes the
// slider's follow-up; "MouseUp" writes the final value once more and, when the link was busy, puts
// every control back to the stored values.

#include "app_context.h"
#include "install_pages.h"
#include "page_frame.h"
#include "page_rules.h"
#include "parameter_protocol.h"

#include "zetSlider.h"

using namespace pages;

namespace {

// The channel a slider writes on; none while the current input is unknown.
std::optional<int> channelOf(PageFrame& f, ChannelRule c, const QString& procedure) {
    return c == ChannelRule::CurrentInput ? f.currentInputChannel(procedure) : 0;
}

void adjusted(PageFrame& f, const SliderRule& rule, int index) {
    const ControlDef& d = controlDef(rule.name);
    const QString procedure = QLatin1String(rule.name) + QStringLiteral("_Adjusted");
    StepRunner step(f.context().errors, PageModule::Code, procedure);
    zetSlider* self = nullptr;
    if (!step([&] { self = f.member<zetSlider>(rule.name, index); }) || !self)
        return;
    // Mirror step: setting another member to a new value raises its own "Adjusted" at once, so
    // its write comes first.
    const int count = f.memberCount(rule.name);
    if (d.mirror == Mirror::EveryMember && count > 1) {
        for (int i = 0; i < count; ++i) {
            if (!step([&] { f.member<zetSlider>(rule.name, i)->setValue(self->Value()); }))
                return;
        }
    }
    if (memberWrites(d, index) && !step([&] {
            if (const std::optional<int> ch = channelOf(f, d.channel, procedure))
                f.write(d.dataType, *ch, self->Value());
        }))
        return;
    switch (rule.followUp) {
    case SliderFollowUp::ButtonRefresh:
        step([&] { f.buttonRefresh(0, 0); });
        break;
    case SliderFollowUp::PipUpdate:
        step([&] { f.pipUpdate(); });
        break;
    case SliderFollowUp::None:
        break;
    }
}

void mouseUp(PageFrame& f, const SliderRule& rule, int index) {
    const ControlDef& d = controlDef(rule.name);
    const QString procedure = QLatin1String(rule.name) + QStringLiteral("_MouseUp");
    StepRunner step(f.context().errors, PageModule::Code, procedure);
    int32_t result = TXRX_DONE;
    if (!step([&] {
            if (const std::optional<int> ch = channelOf(f, d.channel, procedure))
                result = f.write(d.dataType, *ch, f.member<zetSlider>(rule.name, index)->Value());
        }))
        return;
    if (result == TXRX_BUSY)
        step([&] { f.resync(); });
}

} // namespace

void installSliderHandlers(PageFrame& frame) {
    PageFrame* f = &frame;
    for (const SliderRule& rule : sliderRules()) {
        const SliderRule* r = &rule;
        f->on(QLatin1String(rule.name) + QStringLiteral("_Adjusted"),
              [f, r](int index) { adjusted(*f, *r, index); });
        if (rule.mouseUp)
            f->on(QLatin1String(rule.name) + QStringLiteral("_MouseUp"),
                  [f, r](int index) { mouseUp(*f, *r, index); });
    }
}
