// The check boxes (digitize lock source, buzzer, image freeze on two pages) and the lock method,
// which after its write shows the stored values again and enables the controls that depend on the
// lock method and on the output type.

#include "app_context.h"
#include "install_pages.h"
#include "page_frame.h"
#include "page_rules.h"

#include "controls_common.h"
#include "window_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

void applyOutputTypeRule(PageFrame& f, StepRunner& step);

namespace {

// The check boxes whose handler writes their catalogue data type on channel 0, with the
// procedure text of their error step.
struct CheckRule {
    const char* name;
    const char* procedure;
};

const CheckRule kChecks[] = {
    {"chk_DIGIRGB", "chk_DIGIRGB_click"},
    {"chk_buzzerenable", "chk_buzzerenable_Click"},
    {"chk_freeze", "chk_freeze_Click"},
};

void checkClick(PageFrame& f, const CheckRule& rule, int index) {
    StepRunner step(f.context().errors, PageModule::Main, QLatin1String(rule.procedure));
    QCheckBox* self = nullptr;
    if (!step([&] { self = f.member<QCheckBox>(rule.name, index); }) || !self)
        return;
    // Mirror step: another member ticked or cleared here raises its own event at once.
    const int count = f.memberCount(rule.name);
    for (int i = 0; i < count; ++i)
        if (!step([&] {
                auto* m = f.member<QCheckBox>(rule.name, i);
                m->setCheckState(self->checkState());
            }))
            return;
    const ControlDef& d = controlDef(rule.name);
    if (!pages::memberWrites(d, index))
        return;
    step([&] { f.write(d.dataType, 0, Controls::checkValue(self)); });
}

void lockMethodClick(PageFrame& f, int index) {
    StepRunner step(f.context().errors, PageModule::Main,
                    QStringLiteral("com_control_set_method_Click"));
    QComboBox* self = nullptr;
    if (!step([&] { self = f.member<QComboBox>("com_control_set_method", index); }) || !self)
        return;
    const int position = self->currentIndex();
    const int count = f.memberCount("com_control_set_method");
    for (int i = 0; i < count; ++i)
        if (!step([&] {
                auto* m = f.member<QComboBox>("com_control_set_method", i);
                if (m->count() > 0 && m->currentIndex() != position)
                    m->setCurrentIndex(position);
            }))
            return;
    if (index == 0 && position >= 0) {
        if (!step([&] { f.write(DT_GENLOCK, 0, position); }))
            return;
        if (!step([&] { f.resync(); }))
            return;
    }
    // The key values and the lock offsets apply from the third method on.
    bool locked = false;
    if (!step([&] { locked = f.stored(DT_GENLOCK, 0) > 1; }))
        return;
    for (const char* frame : {"fra_keyvalues", "fra_lockoffset"})
        if (!step([&] { EnableFrameControls(f.member<QGroupBox>(frame, 0), locked, &f.window()); }))
            return;
    applyOutputTypeRule(f, step);
}

} // namespace

void installCheckAndLockHandlers(PageFrame& frame) {
    PageFrame* f = &frame;
    for (const CheckRule& rule : kChecks) {
        const CheckRule* r = &rule;
        f->on(QLatin1String(rule.name) + QStringLiteral("_Click"),
              [f, r](int i) { checkClick(*f, *r, i); });
    }
    f->on(QStringLiteral("com_control_set_method_Click"), [f](int i) { lockMethodClick(*f, i); });
}
