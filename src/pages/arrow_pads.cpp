// The arrow pads: each Change writes the axes the pad stands for whose new value differs from the
// value stored for the pad's channel, so an axis the operator did not move sends nothing. A pad
// does not update its twin on the other page; the next binding run does.

#include "app_context.h"
#include "install_pages.h"
#include "page_frame.h"
#include "page_rules.h"

#include "ArrowControl.h"

#include <memory>

using namespace pages;

namespace {

// Set while a pad's handler runs: a Change that arrives meanwhile (a message box of a write lets
// the repeat timer tick) is ignored.
struct Guard {
    bool running = false;
};

void padChange(PageFrame& f, const PadRule& rule, Guard& guard) {
    AppContext& ctx = f.context();
    const ControlDef& d = controlDef(rule.name);
    if (!guard.running) {
        guard.running = true;
        StepRunner step(ctx.errors, PageModule::Main,
                        QLatin1String(rule.name) + QStringLiteral("_change"));
        ArrowControl* pad = nullptr;
        int channel = 0;
        int32_t storedX = 0, storedY = 0;
        // Without the pad's channel and stored values there is nothing to compare: a per-input
        // pad whose channel cannot be had writes nothing rather than writing another input.
        bool ready = false;
        step([&] {
            pad = f.single<ArrowControl>(QLatin1String(rule.name));
            if (d.channel == ChannelRule::CurrentInput) {
                const std::optional<int> input =
                    f.currentInputChannel(QLatin1String(rule.name) + QStringLiteral("_change"));
                if (!input)
                    return;
                channel = *input;
            }
            storedX = f.stored(d.dataType, channel);
            storedY = f.stored(d.dataType2, channel);
            ready = true;
        });
        if (ready) {
            for (const Write& w : padWrites(rule, storedX, storedY, pad->valueX(), pad->valueY())) {
                if (!step([&] { f.write(w.dataType, channel, w.value); }))
                    break;
            }
        }
        guard.running = false;
    }
    if (rule.pipUpdate) {
        StepRunner step(ctx.errors, PageModule::Main,
                        QLatin1String(rule.name) + QStringLiteral("_change"));
        step([&] { f.pipUpdate(); });
    }
}

} // namespace

void installArrowPadHandlers(PageFrame& frame) {
    PageFrame* f = &frame;
    for (const PadRule& rule : padRules()) {
        const PadRule* r = &rule;
        auto guard = std::make_shared<Guard>();
        f->on(QLatin1String(rule.name) + QStringLiteral("_change"),
              [f, r, guard](int) { padChange(*f, *r, *guard); });
    }
}
