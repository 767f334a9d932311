// The option groups (autoset sense, cross colour, flicker, smoothing, deglitch) and the four flip
// pictures shown on two pages: a click writes the button's or picture's level on channel 0.
// Option buttons write when they become selected (by the operator or by the binding) and also
// when the operator clicks the one already selected; flip pictures write on every click.

#include "app_context.h"
#include "install_pages.h"
#include "main_widgets.h"
#include "page_frame.h"

#include <QRadioButton>

namespace {

struct OptionGroup {
    int dataType;
    std::initializer_list<const char*> buttons; // in value order
    bool ownErrorStep;
};

const OptionGroup kGroups[] = {
    {255,
     {"opt_autosenselow", "opt_autosensemed", "opt_autosensehigh", "opt_autosenseVhigh"},
     false},
    {154, {"opt_ccroff", "opt_ccrlow", "opt_ccrmed", "opt_ccrhigh"}, false},
    {146, {"opt_froff", "opt_frlow", "opt_frmed", "opt_frhigh"}, false},
    {161, {"opt_smoothoff", "opt_smoothmed", "opt_smoothhigh", "opt_smoothAuto"}, true},
    {163, {"opt_deglitchoff", "opt_deglitchon"}, false},
};

const char* const kFlips[] = {"pic_flipoff", "pic_fliph", "pic_flipv", "pic_fliphv"};
constexpr int DT_FLIP = 149;

void optionClick(PageFrame& f, const char* name, int dataType, int value, int index) {
    // Groups without an error step of their own are reported under the window's module alike.
    StepRunner step(f.context().errors, PageModule::Code,
                    QLatin1String(name) + QStringLiteral("_Click"));
    if (index != 0)
        return; // member 0 writes; every option button has that one member
    step([&] { f.write(dataType, 0, value); });
}

void flipClick(PageFrame& f, int kind, int index) {
    StepRunner step(f.context().errors, PageModule::Code,
                    QLatin1String(kFlips[kind]) + QStringLiteral("_Click"));
    Q_UNUSED(index); // every member writes: a click on either row sends once
    const int rows = f.memberCount("pic_flipoff");
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < 4; ++k)
            if (!step([&] {
                    f.member<FlipPicture>(kFlips[k], i)->setBorderStyle(k == kind ? 1 : 0);
                }))
                return;
    step([&] { f.write(DT_FLIP, 0, kind); });
}

} // namespace

void installOptionAndFlipHandlers(PageFrame& frame) {
    PageFrame* f = &frame;
    for (const OptionGroup& g : kGroups) {
        int value = 0;
        for (const char* name : g.buttons) {
            const int dt = g.dataType;
            const int v = value++;
            f->on(QLatin1String(name) + QStringLiteral("_Click"),
                  [f, name, dt, v](int i) { optionClick(*f, name, dt, v, i); });
            // A click on the button that is already selected changes no selection, yet the
            // operator asked for the level: it is written again.
            if (auto* b = f->window().ctl<QRadioButton>(controlObjectName(name, 0))) {
                auto wasSelected = std::make_shared<bool>(false);
                QObject::connect(b, &QAbstractButton::pressed, f,
                                 [b, wasSelected] { *wasSelected = b->isChecked(); });
                QObject::connect(b, &QAbstractButton::clicked, f, [f, name, dt, v, wasSelected] {
                    if (*wasSelected)
                        optionClick(*f, name, dt, v, 0);
                });
            }
        }
    }
    for (int k = 0; k < 4; ++k)
        f->on(QLatin1String(kFlips[k]) + QStringLiteral("_Click"),
              [f, k](int i) { flipClick(*f, k, i); });
}
