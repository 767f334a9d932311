// The picture-in-picture editor on the "Lock" page and its preview: the image inside the output
// box is dragged to move it, dragged by its bottom-right corner to size it, put on a preset box,
// sized by the size options or moved at random intervals; each action writes the centre (218,
// 219) or the size (135). The model (pip_geometry.h) works in twips; this file turns the mouse
// positions into twips and places the image from the model.

#include "app_context.h"
#include "install_pages.h"
#include "main_module.h"
#include "page_frame.h"
#include "pip_geometry.h"

#include "zetSlider.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>
#include <random>

using namespace pages;

namespace {

// The three looks a preset box can have: free, chosen, or greyed out.
enum class BoxPicture { Blank, Chosen, Disabled };

QPixmap boxPicture(BoxPicture which) {
    // Each picture is 14 by 10 pixels, filled and then outlined by the rectangle 0,0 to 13,9, so
    // the border runs along the outermost pixels.
    QPixmap pm(14, 10);
    QPainter p(&pm);
    switch (which) {
    case BoxPicture::Blank:
        pm.fill(Qt::white);
        p.setPen(QColor(96, 96, 96));
        break;
    case BoxPicture::Chosen:
        pm.fill(QColor(80, 120, 200));
        p.setPen(QColor(0, 0, 96));
        break;
    case BoxPicture::Disabled:
        pm.fill(QColor(192, 192, 192));
        p.setPen(QColor(128, 128, 128));
        break;
    }
    p.drawRect(0, 0, 13, 9);
    return pm;
}

class PipEditor : public QObject {
public:
    // The editor is a child of the frame and is destroyed with it. It borrows the window's
    // tmr_screensave timer for the random moves.
    explicit PipEditor(PageFrame& f) : QObject(&f), m_f(f) {
        frm_Main& w = f.window();
        m_timer = w.tmr_screensave();
        // The preview and its preset boxes are on a page that may be built later.
        w.whenBuilt(QStringLiteral("pic_pipwindow"), [this, &w](QWidget* image) {
            // The callback runs once pic_pipwindow exists, so m_screen and m_image stay null until
            // then and showImage does nothing before it.
            m_screen = w.control(QStringLiteral("pic_pipScreenwindow"));
            m_image = image;
            m_image->installEventFilter(this);
            // All 16 preset boxes get this filter so that a mouse release on them acts as a click.
            for (int i = 0; i < 16; ++i)
                if (QWidget* b = w.control(controlObjectName("pic_pip_position", i)))
                    b->installEventFilter(this);
        });
        // The window is filtered as well, only so that a WindowBlocked event can end a drag.
        w.installEventFilter(this);
    }

    PipGeometry& model() { return m_model; }

    // The image's place in the window from the model.
    void showImage() {
        if (!m_screen || !m_image)
            return;
        // Twips per pixel of the preview on each axis; for example a screen 196 pixels wide gives
        // 15, so Left 720 twips is placed at 48 pixels.
        const double sx = PipSW / m_screen->width();
        const double sy = PipSH / m_screen->height();
        const PipImage& im = m_model.image;
        m_image->setGeometry(roundEven(im.Left / sx), roundEven(im.Top / sy),
                             roundEven(im.Width / sx), roundEven(im.Height / sy));
    }

    // Main_UpdatePIPApp: the preview from the shrink slider and the stored centre.
    void updatePreview() {
        AppContext& ctx = m_f.context();
        // Errors in this step are reported under the name Main_UpdatePIPApp.
        StepRunner step(ctx.errors, MainModule::Code, QStringLiteral("Main_UpdatePIPApp"));
        step([&] {
            // The preview is rebuilt from member 0 of the shrink slider and the stored centres,
            // not from the dragged image, so it shows what the scaler holds.
            const int32_t shrink = m_f.member<zetSlider>("slide_shrink", 0)->Value();
            m_model.placeFromValues(shrink, m_f.stored(DT_H_CENTER, 0), m_f.stored(DT_V_CENTER, 0));
            showImage();
        });
    }

    void writeAll(StepRunner& step, const std::vector<Write>& writes) {
        // Writes go in the given order, and the first failing step stops the rest of that action's
        // writes.
        for (const Write& w : writes)
            if (!step([&] { m_f.write(w.dataType, 0, w.value); }))
                return;
    }

    bool sizeSelected(int k) {
        // Reads the radio button opt_pipsize(k); when that button is absent the option counts as
        // not selected.
        auto* o = m_f.window().ctl<QRadioButton>(controlObjectName("opt_pipsize", k));
        return o && o->isChecked();
    }

    // The range is inclusive. Disabling also paints the grey picture, while enabling leaves the
    // picture for positionClick to repaint.
    void setBoxes(int from, int to, bool enabled) {
        for (int i = from; i <= to; ++i) {
            auto* b = m_f.member<QLabel>("pic_pip_position", i);
            b->setEnabled(enabled);
            if (!enabled)
                b->setPixmap(boxPicture(BoxPicture::Disabled));
        }
    }

    void positionClick(int box) {
        StepRunner step(m_f.context().errors, PageModule::Code,
                        QStringLiteral("pic_pip_position_Click"));
        // Every box is first repainted blank or grey according to its enabled state, then the
        // chosen box is marked, so exactly one box shows as chosen.
        if (!step([&] {
                for (int i = 0; i < 16; ++i) {
                    auto* b = m_f.member<QLabel>("pic_pip_position", i);
                    b->setPixmap(
                        boxPicture(b->isEnabled() ? BoxPicture::Blank : BoxPicture::Disabled));
                }
                m_f.member<QLabel>("pic_pip_position", box)
                    ->setPixmap(boxPicture(BoxPicture::Chosen));
            }))
            return;
        // With the 2 x 2 option selected, only boxes 0 to 3 move the image. The centre writes then
        // send where the image ended up.
        m_model.placeOnBox(box, sizeSelected(TwoByTwo));
        writeAll(step, m_model.centreWrites());
        // The controls are resynced only when no earlier step has left the handler.
        if (!step.left())
            step([&] { m_f.resync(); });
    }

    void sizeClick(int k) {
        StepRunner step(m_f.context().errors, PageModule::Code,
                        QStringLiteral("opt_pipsize_Click"));
        // The preset-position label is enabled or disabled together with the boxes.
        auto preset = [&](bool enabled) {
            step(
                [&] { m_f.single<QLabel>(QStringLiteral("lbl_presetposn"))->setEnabled(enabled); });
        };
        switch (k) {
        // Free size disables every box and keeps the current image size, writing it again as 135.
        case FreeSize:
            if (!step([&] { setBoxes(0, 15, false); }))
                return;
            preset(false);
            writeAll(step, {m_model.sizeWrite()});
            break;
        case TwoByTwo:
        // 2 x 2 disables boxes 4 to 15 and enables 0 to 3, while 4 x 4 enables all 16. Then box 0
        // (the top-left quadrant) or box 4 (row 0, column 0 of the grid) is clicked, placing the
        // new size.
        case FourByFour: {
            m_model.setSize(PipSize(k));
            const bool quarters = k == TwoByTwo;
            if (!step([&] {
                    if (quarters)
                        setBoxes(4, 15, false);
                    setBoxes(0, quarters ? 3 : 15, true);
                }))
                return;
            preset(true);
            writeAll(step, {m_model.sizeWrite()});
            if (step.left())
                return;
            positionClick(quarters ? 0 : 4);
            break;
        }
        case Fullscreen:
            m_model.setSize(Fullscreen);
            // Writes the centre as 50, 50 and then the size, which is 2940 / 2940 * 100 = 100.
            writeAll(step, {{DT_H_CENTER, 50}, {DT_V_CENTER, 50}, m_model.sizeWrite()});
            if (!step.left() && step([&] { setBoxes(0, 15, false); }))
                preset(false);
            break;
        default:
            return;
        }
        if (!step.left())
            step([&] { m_f.resync(); });
    }

    void modeClick(int k) {
        StepRunner step(m_f.context().errors, PageModule::Code,
                        QStringLiteral("opt_pipwindow_mode_Click"));
        // Mode option 1 is random placement: the timer runs and the interval controls are enabled
        // only in that mode.
        const bool random = k == 1;
        step([&] {
            if (random)
                m_timer->start();
            else
                m_timer->stop();
            m_f.single<zetSlider>(QStringLiteral("slide_randompositiontime"))->setEnabled(random);
            m_f.single<QLabel>(QStringLiteral("lbl_randinterval"))->setEnabled(random);
        });
    }

    void intervalAdjusted() {
        StepRunner step(m_f.context().errors, PageModule::Code,
                        QStringLiteral("slide_randompositiontime_Adjusted"));
        step([&] {
            // The slider gives seconds and the timer takes milliseconds, so a value of 5 gives
            // 5000.
            m_timer->setInterval(
                m_f.single<zetSlider>(QStringLiteral("slide_randompositiontime"))->Value() * 1000);
        });
    }

    void randomTick() {
        StepRunner step(m_f.context().errors, PageModule::Code,
                        QStringLiteral("tmr_screensave_Timer"));
        // A fixed seed: every run of the program moves the image through the same places.
        const double r1 = m_random(m_engine);
        const double r2 = m_random(m_engine);
        // The model clamps the drawn place so that the image stays inside the box, then returns
        // the new centre writes.
        writeAll(step, m_model.randomTick(r1, r2));
        if (!step.left())
            step([&] { m_f.resync(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Events on the window are never consumed, so only their WindowBlocked case matters here.
        if (watched == &m_f.window()) {
            // A message box over the window takes the release: the drag ends here.
            if (event->type() == QEvent::WindowBlocked)
                m_model.release();
            return false;
        }
        // Press, move and release on the image are consumed here and drive the model.
        if (watched == m_image) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
                mouseDown(static_cast<QMouseEvent*>(event));
                return true;
            case QEvent::MouseMove:
                mouseMove(static_cast<QMouseEvent*>(event));
                return true;
            case QEvent::MouseButtonRelease:
                mouseUp();
                return true;
            default:
                return false;
            }
        }
        // A release inside an enabled preset box counts as its click. For a name such as
        // pic_pip_position(5), the text between the brackets gives 5.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* box = qobject_cast<QLabel*>(watched);
            auto* me = static_cast<QMouseEvent*>(event);
            if (box && box->isEnabled() && box->rect().contains(me->position().toPoint())) {
                const QString n = box->objectName();
                const int open = n.indexOf(QLatin1Char('('));
                positionClick(n.mid(open + 1, n.size() - open - 2).toInt());
                return true;
            }
        }
        return false;
    }

private:
    // The pointer inside the image, in twips.
    QPointF twips(const QMouseEvent* e) const {
        // Pixel position in the image scaled to twips by the screen's width and height in pixels.
        return {e->position().x() * PipSW / m_screen->width(),
                e->position().y() * PipSH / m_screen->height()};
    }

    void mouseDown(const QMouseEvent* e) {
        StepRunner step(m_f.context().errors, PageModule::Code,
                        QStringLiteral("pic_pipwindow_MouseDown"));
        const QPointF p = twips(e);
        // Only a press in the bottom-right corner switches the size option, so moving the image
        // leaves the chosen size as it is.
        if (m_model.press(p.x(), p.y())) {
            // A corner press sizes freely: "Free Size" is chosen first (its own steps run when
            // it was not chosen yet).
            step([&] {
                m_f.window()
                    .ctl<QRadioButton>(controlObjectName("opt_pipsize", 0))
                    ->setChecked(true);
            });
        }
    }

    void mouseMove(const QMouseEvent* e) {
        StepRunner step(m_f.context().errors, PageModule::Code,
                        QStringLiteral("pic_pipwindow_MouseMove"));
        const QPointF p = twips(e);
        // With no button held, the model ends the drag and returns no writes, so the image is
        // neither redrawn nor written.
        const std::vector<Write> writes = m_model.move(p.x(), p.y(), e->buttons() != Qt::NoButton);
        if (writes.empty())
            return;
        // The image is redrawn before the writes, so the preview follows the pointer even when a
        // write fails.
        showImage();
        writeAll(step, writes);
    }

    void mouseUp() {
        StepRunner step(m_f.context().errors, PageModule::Code,
                        QStringLiteral("pic_pipwindow_MouseUp"));
        // The flags are cleared before the resync, so a later move without a press does nothing.
        m_model.release();
        step([&] { m_f.resync(); });
    }

    PageFrame& m_f;
    PipGeometry m_model;
    QWidget* m_screen = nullptr;
    QWidget* m_image = nullptr;
    QTimer* m_timer = nullptr;
    std::mt19937 m_engine{20040101u};
    // Gives draws 0 <= r < 1, which is what randomTick expects.
    std::uniform_real_distribution<double> m_random{0.0, 1.0};
};

} // namespace

// The editor lives as long as the frame. The frame's pip update and the window's update handler
// both redraw the preview. Each named handler receives the member index or option number.
void installPipEditor(PageFrame& frame) {
    auto* editor = new PipEditor(frame);
    editor->setObjectName(QStringLiteral("pipEditor"));
    PageFrame* f = &frame;
    frame.setPipUpdate([editor] { editor->updatePreview(); });
    frame.window().setUpdatePipHandler([editor] { editor->updatePreview(); });
    f->on(QStringLiteral("pic_pip_position_Click"), [editor](int i) { editor->positionClick(i); });
    f->on(QStringLiteral("opt_pipsize_Click"), [editor](int k) { editor->sizeClick(k); });
    f->on(QStringLiteral("opt_pipwindow_mode_Click"), [editor](int k) { editor->modeClick(k); });
    f->on(QStringLiteral("slide_randompositiontime_Adjusted"),
          [editor](int) { editor->intervalAdjusted(); });
    f->on(QStringLiteral("tmr_screensave_Timer"), [editor](int) { editor->randomTick(); });
}
