// The front-panel strip on the "Application" page and the two "Buttons" page boxes that decide how
// its input buttons act. A strip action is one write; a preset recall may read the whole scaler
// back ("Auto Synchronise Presets"); every action ends with the buttons and the page controls
// showing the stored values, sending nothing. The digit keys 1 to 9 and 0 press buttons 1 to 10,
// except while the focus is in a text box (the digit is typed there) and while a long operation,
// a block transfer or another exchange holds the link. A repeat that a key starts ends when the
// key is let go.

#include "app_context.h"
#include "bulk_transfer.h"
#include "install_pages.h"
#include "long_operation.h"
#include "outside_values.h"
#include "page_frame.h"
#include "resync_scope.h"

#include "controls_common.h"

#include "ButtonStrip.h"
#include "HiResPerc.h"
#include "cTransPictureBox.h"
#include "frm_progress.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <memory>

namespace {

void actionButton(PageFrame& f, int value, int dataType, int channel) {
    AppContext& ctx = f.context();
    StepRunner step(ctx.errors, PageModule::Main, QStringLiteral("buttonstrip_actionButton"));
    // A button without a function stands for no setting: there is nothing to write, but the
    // buttons and the controls still show the stored values. So does a command button whose
    // channel (from a loaded setup) names no channel: that is refused.
    const bool setting = dataType >= DT_FIRST && dataType <= DT_LAST;
    const bool channelKnown = (channel >= 0 && channel < ChannelCount) || channel == 255;
    if (setting && !channelKnown)
        OutsideValues::refuseOne(
            ctx.errors, PageModule::Main, QStringLiteral("buttonstrip_actionButton"),
            Err::Subscript, dataType, channel, value,
            QStringLiteral("the button's channel names no channel; nothing is written"));
    if (setting && channelKnown && !step([&] { f.write(dataType, channel, value); }))
        return;
    if (dataType == DT_PRESET && ctx.state.Settings.AutoSyncPS) {
        // Every setting is read back as a long operation; neither a key nor a tick starts
        // anything of its own meanwhile, and everything is back on every way out.
        frm_Main& w = f.window();
        LongOperationGuard guard(ctx);
        guard.progressOpen();
        if (!step([&] {
                frm_progress& progress = w.progressWindow().window();
                progress.Show(nullptr);
                progress.lbl_imgstate()->setText(QStringLiteral("Reading Settings"));
            }))
            return;
        if (!step([&] { User_ReadSettings(ctx, w.progressWindow()->progress_image()); }))
            return;
    }
    if (!step([&] { f.buttonRefresh(0, 0); }))
        return;
    // Every control shows its stored value; the writes this raises send nothing.
    step([&] {
        ResyncScope silent(ctx.state, ResyncScope::Silent);
        f.resync();
    });
}

// Widgets that take typed characters: a digit typed there is text, not a button.
bool takesTyping(const QWidget* w, const frm_Main& win) {
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return true;
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable();
    // The engineering access box collects the characters typed into it.
    return w == static_cast<const QWidget*>(win.accessBox());
}

// The strip button a held digit key pressed; -1 when none.
struct KeyHold {
    int button = -1;
};

void keyPress(PageFrame& f, KeyHold& hold, int key) {
    if (key < '0' || key > '9')
        return;
    frm_Main& w = f.window();
    if (takesTyping(QApplication::focusWidget(), w))
        return;
    const AppContext& ctx = f.context();
    if (ctx.state.LongOperation || ctx.link.busy())
        return;
    ButtonStrip* strip = w.buttonStrip();
    const int n = key == '0' ? 9 : key - '1';
    // The automatic repeat of a held key adds nothing while the strip repeats by itself.
    if (hold.button == n && strip->repeating() && strip->HeldButton() == n)
        return;
    hold.button = n;
    strip->ButtonPress(n);
}

void keyUp(PageFrame& f, KeyHold& hold, int key) {
    if (key < '0' || key > '9')
        return;
    const int n = key == '0' ? 9 : key - '1';
    if (hold.button != n)
        return;
    hold.button = -1;
    ButtonStrip* strip = f.window().buttonStrip();
    if (strip->repeating() && strip->HeldButton() == n)
        strip->ButtonRelease(n);
}

// A window that loses the keyboard never hears of the release of a key held down in it: the
// repeat that key started ends with the focus.
class KeyHoldEnd : public QObject {
public:
    KeyHoldEnd(PageFrame& f, std::shared_ptr<KeyHold> hold)
        : QObject(&f.window()), m_f(f), m_hold(std::move(hold)) {
        f.window().installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowDeactivate && m_hold->button >= 0)
            keyUp(m_f, *m_hold, m_hold->button == 9 ? '0' : '1' + m_hold->button);
        return QObject::eventFilter(watched, event);
    }

private:
    PageFrame& m_f;
    std::shared_ptr<KeyHold> m_hold;
};

// The mirror step of a one-member box array: every member takes the changed member's state.
bool mirrorCheck(PageFrame& f, StepRunner& step, const char* name, QCheckBox* self) {
    const int count = f.memberCount(name);
    for (int i = 0; i < count; ++i)
        if (!step([&] { f.member<QCheckBox>(name, i)->setCheckState(self->checkState()); }))
            return false;
    return true;
}

void instantProgramClick(PageFrame& f, int index) {
    StepRunner step(f.context().errors, PageModule::Main,
                    QStringLiteral("chk_instantprogramselect_Click"));
    QCheckBox* self = nullptr;
    if (!step([&] { self = f.member<QCheckBox>("chk_instantprogramselect", index); }) || !self)
        return;
    if (!mirrorCheck(f, step, "chk_instantprogramselect", self))
        return;
    if (index == 0 && !step([&] { f.write(DT_INPUT_SELECT, 0, Controls::checkValue(self)); }))
        return;
    // The strip and the preview box follow the stored value, which only a write that went out
    // changes.
    bool on = false;
    if (!step([&] { on = f.stored(DT_INPUT_SELECT, 0) != 0; }))
        return;
    if (!step([&] { f.window().buttonStrip()->setInstantMain(on); }))
        return;
    step([&] { f.member<QCheckBox>("chk_previewfollowprogram", 0)->setEnabled(on); });
}

void previewFollowClick(PageFrame& f, int index) {
    AppContext& ctx = f.context();
    StepRunner step(ctx.errors, PageModule::Main, QStringLiteral("chk_previewfollowprogram_Click"));
    QCheckBox* self = nullptr;
    if (!step([&] { self = f.member<QCheckBox>("chk_previewfollowprogram", index); }) || !self)
        return;
    if (!mirrorCheck(f, step, "chk_previewfollowprogram", self))
        return;
    if (index == 0) {
        const int state = Controls::checkValue(self);
        if (!step([&] { f.write(DT_PREVIEW_LOCK, 0, state); }))
            return;
        // The operator's choice is kept whether or not it went out.
        if (!step([&] {
                ctx.state.dt(DT_PREVIEW_LOCK).Value[0] = state;
                ctx.state.ValueUnread[DT_PREVIEW_LOCK - DT_FIRST].reset(0);
            }))
            return;
    }
    step([&] { f.window().buttonStrip()->setPreviewFollow(f.stored(DT_PREVIEW_LOCK, 0) != 0); });
}

} // namespace

void installFrontPanelHandlers(PageFrame& frame) {
    PageFrame* f = &frame;
    f->window().setActionButtonHandler(
        [f](int value, int dataType, int channel) { actionButton(*f, value, dataType, channel); });
    auto hold = std::make_shared<KeyHold>();
    f->on(QStringLiteral("Form_KeyPress"), [f, hold](int key) { keyPress(*f, *hold, key); });
    f->on(QStringLiteral("Form_KeyUp"), [f, hold](int key) { keyUp(*f, *hold, key); });
    new KeyHoldEnd(*f, hold);
    f->on(QStringLiteral("chk_instantprogramselect_Click"),
          [f](int i) { instantProgramClick(*f, i); });
    f->on(QStringLiteral("chk_previewfollowprogram_Click"),
          [f](int i) { previewFollowClick(*f, i); });
}
