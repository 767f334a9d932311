// The option groups (autoset sense, cross colour, flicker, smoothing, deglitch) and the four flip
// pictures shown on two pages: a click writes the button's or picture's level on channel 0.
// Option buttons write when they become selected (by the operator or by the binding) and also
// when the operator clicks the one already selected; flip pictures write on every click.

#include "app_context.h"
#include "install_pages.h"
#include "main_widgets.h"
#include "page_frame.h"
#include "page_rules.h"

#include <QRadioButton>

namespace {

// `option` is the catalogue row of the button; member 0 writes its level.
void optionClick(PageFrame& f, const ControlDef& option, int index) {
    // Groups without an error step of their own are reported under the window's module alike.
    StepRunner step(f.context().errors, PageModule::Code,
                    QLatin1String(option.name) + QStringLiteral("_Click"));
    if (!pages::memberWrites(option, index))
        return;
    step([&] { f.write(option.dataType, 0, option.level); });
}

void flipClick(PageFrame& f, const QStringList& names, int kind, int index) {
    StepRunner step(f.context().errors, PageModule::Code, names[kind] + QStringLiteral("_Click"));
    // Every row follows the clicked picture; every member writes, so a click on either row sends
    // once.
    const ControlDef& d = controlDef(qPrintable(names[kind]));
    const int rows = f.memberCount(qPrintable(names[0]));
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < 4; ++k)
            if (!step([&] {
                    f.member<FlipPicture>(qPrintable(names[k]), i)
                        ->setBorderStyle(k == kind ? 1 : 0);
                }))
                return;
    if (pages::memberWrites(d, index))
        step([&] { f.write(d.dataType, 0, kind); });
}

} // namespace

void installOptionAndFlipHandlers(PageFrame& frame) {
    PageFrame* f = &frame;
    // The option buttons that stand for a data type, each for its level.
    for (const ControlDef& d : controlCatalogue()) {
        if (d.kind != ControlKind::Option || d.channel == ChannelRule::None)
            continue;
        const ControlDef* option = &d;
        f->on(QLatin1String(d.name) + QStringLiteral("_Click"),
              [f, option](int i) { optionClick(*f, *option, i); });
        // A click on the button that is already selected changes no selection, yet the operator
        // asked for the level: it is written again.
        f->window().whenBuilt(controlObjectName(d), [f, option](QWidget* w) {
            auto* b = qobject_cast<QRadioButton*>(w);
            if (!b)
                return;
            auto wasSelected = std::make_shared<bool>(false);
            QObject::connect(b, &QAbstractButton::pressed, f,
                             [b, wasSelected] { *wasSelected = b->isChecked(); });
            QObject::connect(b, &QAbstractButton::clicked, f, [f, option, wasSelected] {
                if (*wasSelected)
                    optionClick(*f, *option, option->index);
            });
        });
    }
    const QStringList flips = flipPictureNames();
    for (int k = 0; k < 4; ++k)
        f->on(flips[k] + QStringLiteral("_Click"),
              [f, flips, k](int i) { flipClick(*f, flips, k, i); });
}
