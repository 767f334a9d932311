// The lists of the "Input" page (and the SDI2 list of the "Lock" page): each writes its entry's
// position (the test-card list the position + 1) on channel 0 or the current input's channel.
// The Autoset button asks the scaler to adjust itself to the current RGB input.

#include "app_context.h"
#include "install_pages.h"
#include "main_widgets.h"
#include "page_frame.h"
#include "page_rules.h"
#include "parameter_protocol.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>

using namespace pages;

namespace {

void listClick(PageFrame& f, const ListRule& rule, int index) {
    AppContext& ctx = f.context();
    const ControlDef& d = controlDef(rule.name);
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
                if (d.mirror == Mirror::MembersWithEntries && m->count() == 0)
                    return;
                if (m->currentIndex() != position)
                    m->setCurrentIndex(position);
            }))
            return;
    }
    if (!memberWrites(d, index))
        return;
    step([&] {
        const std::optional<int> channel =
            d.channel == ChannelRule::CurrentInput
                ? f.currentInputChannel(QString::fromLatin1(rule.name) + QStringLiteral("_Click"))
                : 0;
        if (channel)
            f.write(d.dataType, *channel, self->currentIndex() + d.listOffset);
    });
}

void autosetClick(PageFrame& f, const QString& procedure) {
    AppContext& ctx = f.context();
    StepRunner step(ctx.errors, PageModule::Code, procedure);
    int32_t result = TXRX_FAILED;
    // Without a known input there is nothing to set up automatically.
    const std::optional<int> input = f.currentInputChannel(procedure);
    if (!input)
        return;
    if (!step([&] { result = f.write(DT_AUTOSET, *input, 1); }))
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

// The Autoset picture shows the pressed picture of the top bar's "Read" while a mouse button is
// held on it and its resting one again on release; a left click on the picture or on its caption
// runs Autoset. The caption has no pictures of its own: pressing on it leaves the picture alone.
class AutosetPictures : public QObject {
public:
    AutosetPictures(PageFrame& f, QLabel* picture, QLabel* caption)
        : QObject(&f), m_f(f), m_picture(picture), m_caption(caption) {
        picture->installEventFilter(this);
        caption->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        auto* w = static_cast<QWidget*>(watched);
        if (watched == m_picture) {
            StepRunner step(m_f.context().errors, PageModule::Code,
                            t == QEvent::MouseButtonPress ? QStringLiteral("img_Autoset_MouseDown")
                                                          : QStringLiteral("img_Autoset_MouseUp"));
            step([&] {
                m_picture->setPixmap(
                    topOptionPicture(t == QEvent::MouseButtonPress ? 7 : 2, m_picture->size()));
            });
        }
        if (t == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton &&
            w->rect().contains(me->position().toPoint()))
            autosetClick(m_f, watched == m_picture ? QStringLiteral("img_Autoset_Click")
                                                   : QStringLiteral("lbl_Autoset_Click"));
        return true;
    }

private:
    PageFrame& m_f;
    QLabel* m_picture;
    QLabel* m_caption;
};

} // namespace

void installInputListHandlers(PageFrame& frame) {
    PageFrame* f = &frame;
    for (const ListRule& rule : inputListRules()) {
        const ListRule* r = &rule;
        f->on(QLatin1String(rule.name) + QStringLiteral("_Click"),
              [f, r](int index) { listClick(*f, *r, index); });
    }
    f->window().whenBuilt(QStringLiteral("img_Autoset"), [f](QWidget* w) {
        auto* picture = qobject_cast<QLabel*>(w);
        auto* caption = f->window().ctl<QLabel>(QStringLiteral("lbl_Autoset"));
        if (picture && caption)
            new AutosetPictures(*f, picture, caption);
    });
}
