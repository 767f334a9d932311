/*
 * Holds helpers the windows share: the screen pointer as a program-wide override cursor,
 * per-widget cursors picked by number, message boxes placed at a twip position, enabling a frame
 * together with the controls inside it, and opening web links on the desktop. Twips become pixels
 * through the primary screen's logical resolution. MsgBoxEx turns style bits into a PromptRequest,
 * hands it to a Prompter and turns the answer into a result number. The Prompter also opens the
 * links and shows their failures.
 */
#include "window_services.h"

#include "prompter.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>
#include <cmath>

// --- The screen pointer ---------------------------------------------------------------------

namespace {
// The pointer belongs to a program with windows; one without (a console tool, a test without
// windows) has none to show or change.
bool hasScreenPointer() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

// With no override cursor set, the pointer reads as the default; a wait-shaped override reads as
// the hourglass.
int32_t currentScreenPointer() {
    if (!hasScreenPointer())
        return ScreenPointer::Default;
    const QCursor* c = QGuiApplication::overrideCursor();
    if (!c)
        return ScreenPointer::Default;
    return c->shape() == Qt::WaitCursor ? ScreenPointer::Hourglass : 1;
}

void setScreenPointer(int32_t pointer) {
    if (!hasScreenPointer())
        return;
    if (pointer == ScreenPointer::Default) {
        // Qt stacks override cursors, so each one set is restored until none is left.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    const QCursor cursor(pointer == ScreenPointer::Hourglass ? Qt::WaitCursor : Qt::ArrowCursor);
    // An existing override is changed in place rather than another pushed on top, so this function
    // never stacks a second one and a single Default clears it.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
}

void SetCursorById(QWidget* target, int id) {
    if (!target)
        return;
    Qt::CursorShape shape;
    switch (id) {
    case 32512:
        shape = Qt::ArrowCursor;
        break;
    case 32513:
        shape = Qt::IBeamCursor;
        break;
    case 32514:
        shape = Qt::WaitCursor;
        break;
    case 32515:
        shape = Qt::CrossCursor;
        break;
    case 32648:
        shape = Qt::ForbiddenCursor;
        break;
    case 32649:
        shape = Qt::PointingHandCursor;
        break;
    // Any other id leaves the widget's cursor unchanged.
    default:
        return;
    }
    target->setCursor(shape);
}

// --- The placed message box -----------------------------------------------------------------

namespace {

constexpr double kTwipsPerInch = 1440.0;

double twipsPerPixel(bool horizontal) {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return 15.0;
    const double dpi = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    // Twips per pixel is 1440 over the logical resolution: 96 dots per inch gives 15. The same 15
    // is used when there is no screen or no usable resolution.
    return dpi > 0 ? kTwipsPerInch / dpi : 15.0;
}

// At 15 twips per pixel, 2400 twips become 160 pixels.
int toPixels(int32_t twips, double perPixel) {
    // Nearest integer, halves to the even neighbour.
    return static_cast<int>(std::nearbyint(static_cast<double>(twips) / perPixel));
}

} // namespace

double twipsPerPixelX() {
    return twipsPerPixel(true);
}
double twipsPerPixelY() {
    return twipsPerPixel(false);
}

int16_t MsgBoxEx(Prompter& prompter, const QString& prompt, int32_t buttons, const QString& title,
                 int32_t x, int32_t y) {
    PromptRequest r;
    r.title = title.isEmpty() ? QStringLiteral("Message") : title;
    r.text = prompt;
    r.position = QPoint(toPixels(x, twipsPerPixelX()), toPixels(y, twipsPerPixelY()));
    r.topmost = true;
    // The low three bits pick the buttons and the next three bits pick the icon; a value matching
    // no case falls back to OK alone and no icon.
    switch (buttons & 7) {
    case MsgBoxStyle::OkCancel:
        r.buttons = PromptButtons::OkCancel;
        break;
    case MsgBoxStyle::AbortRetryIgnore:
        r.buttons = PromptButtons::AbortRetryIgnore;
        break;
    case MsgBoxStyle::YesNoCancel:
        r.buttons = PromptButtons::YesNoCancel;
        break;
    case MsgBoxStyle::YesNo:
        r.buttons = PromptButtons::YesNo;
        break;
    case MsgBoxStyle::RetryCancel:
        r.buttons = PromptButtons::RetryCancel;
        break;
    default:
        r.buttons = PromptButtons::Ok;
        break;
    }
    switch (buttons & 0x70) {
    case MsgBoxStyle::Critical:
        r.icon = PromptIcon::Critical;
        break;
    case MsgBoxStyle::Question:
        r.icon = PromptIcon::Question;
        break;
    case MsgBoxStyle::Exclamation:
        r.icon = PromptIcon::Warning;
        break;
    case MsgBoxStyle::Information:
        r.icon = PromptIcon::Information;
        break;
    default:
        r.icon = PromptIcon::None;
        break;
    }
    switch (prompter.message(r)) {
    case PromptAnswer::Ok:
        return MsgBoxResult::Ok;
    case PromptAnswer::Cancel:
        return MsgBoxResult::Cancel;
    case PromptAnswer::Abort:
        return MsgBoxResult::Abort;
    case PromptAnswer::Retry:
        return MsgBoxResult::Retry;
    case PromptAnswer::Ignore:
        return MsgBoxResult::Ignore;
    case PromptAnswer::Yes:
        return MsgBoxResult::Yes;
    case PromptAnswer::No:
        return MsgBoxResult::No;
    }
    // An answer outside the listed ones is returned as Cancel.
    return MsgBoxResult::Cancel;
}

// Worked example: on a 1920 by 1080 screen, a 400 by 200 box wanted at (1700, 50) moves left to
// 1519 (1920 − 400 − 1) and keeps top 50. The minimum of 1 is applied last, so a box larger than
// the screen is pinned at its top-left edge.
QPoint msgBoxPlacement(QPoint wanted, QSize box, QSize screen) {
    int left = wanted.x();
    int top = wanted.y();
    if (screen.width() - box.width() - 1 < left)
        left = screen.width() - box.width() - 1;
    if (screen.height() - box.height() - 1 < top)
        top = screen.height() - box.height() - 1;
    if (left < 1)
        left = 1;
    if (top < 1)
        top = 1;
    return {left, top};
}

// --- Windows --------------------------------------------------------------------------------

namespace {

bool isFrame(const QWidget* w) {
    // Only a plain QFrame counts, compared by exact type: subclasses such as QLabel are QFrames
    // too but are handled as controls.
    return qobject_cast<const QGroupBox*>(w) || w->metaObject() == &QFrame::staticMetaObject;
}

// The kinds of control that follow their frame's state.
bool followsFrame(const QWidget* w) {
    return qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QComboBox*>(w) ||
           w->inherits("ArrowControl") || w->inherits("zetSlider");
}

// Widgets that only hold others (layout holders, stacks, scroll areas): what they hold belongs to
// the frame around them.
bool isHolder(const QWidget* w) {
    // Only an exact QWidget counts here; its subclasses are controls or frames, not holders.
    return w->metaObject() == &QWidget::staticMetaObject ||
           qobject_cast<const QStackedWidget*>(w) || qobject_cast<const QScrollArea*>(w) ||
           qobject_cast<const QSplitter*>(w) || qobject_cast<const QTabWidget*>(w);
}

// Visits the controls whose container is `container`. The insides of a control (the labels of
// an arrow pad, the edit field of a list) are the control's own business and are not visited.
void enableContents(QWidget* container, bool enabled) {
    // A child that is its own window, such as a dialog owned by the form, is skipped. A widget of
    // no listed kind, such as a push button, is left as it is. A holder itself is also left as it
    // is; only its contents are changed.
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        if (isFrame(w)) {
            w->setEnabled(enabled);
            enableContents(w, enabled);
        } else if (followsFrame(w)) {
            w->setEnabled(enabled);
        } else if (isHolder(w)) {
            enableContents(w, enabled);
        }
    }
}

} // namespace

void EnableFrameControls(QWidget* frame, bool enabled, QWidget* form) {
    // A null frame or form, or a frame outside the form, changes nothing. When the frame is the
    // form itself, only its contents are switched and the form stays enabled.
    if (!frame || !form || (frame != form && !form->isAncestorOf(frame)))
        return;
    if (frame != form)
        frame->setEnabled(enabled);
    enableContents(frame, enabled);
}

// --- The shell opener -----------------------------------------------------------------------

void ExecuteLink(Prompter& prompter, const QString& target) {
    setScreenPointer(ScreenPointer::Hourglass);
    // Only web addresses are handed to the desktop: a document path or another scheme could start
    // a local program.
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && !url.host().isEmpty() &&
                     (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    if (!web || !prompter.openUrl(url)) {
        // The hourglass is dropped before the error box so the operator reads it with the normal
        // pointer.
        setScreenPointer(ScreenPointer::Default);
        // The desktop gives no error number: 0 stands for it.
        PromptRequest r;
        r.title = QStringLiteral("ExecuteLink");
        r.text = QStringLiteral("error Opening Link to ") + target + QStringLiteral("\r\n\r\n") +
                 QString::number(0);
        r.icon = PromptIcon::None;
        r.buttons = PromptButtons::Ok;
        prompter.message(r);
    }
    setScreenPointer(ScreenPointer::Default);
}
