/*
 * Turns prompt requests into Qt message, input and file dialogs and maps their answers back.
 * Message boxes are handled one at a time: message waits in waitForOpenBox until the box recorded
 * in m_openBox is gone, records its own box, and puts the previous one back on return.
 * closeForGood marks the prompter closed and finishes the open box; after that the boxes, input
 * box and choosers return their cancel answer without showing anything. Printing goes through a
 * module that loadPrintModule loads on first use and keeps.
 */
#include "qt_prompter.h"

#include "module_loader.h"
#include "window_services.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

namespace {

// Each message box once it is up, in the category "q5.prompts": off unless the logging rules turn
// its information on (QT_LOGGING_RULES="q5.prompts.info=true").
Q_LOGGING_CATEGORY(lcPrompts, "q5.prompts", QtWarningMsg)

QMessageBox::StandardButtons toQt(PromptButtons b) {
    switch (b) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case PromptButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toQt(PromptIcon i) {
    switch (i) {
    case PromptIcon::None:
        return QMessageBox::NoIcon;
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Critical:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Maps the pressed button back. Anything not listed (Cancel, or NoButton from a box closed for
// good) becomes the answer cancelling would give: Ok for a box with only OK, No for Yes/No, Cancel
// for the rest.
PromptAnswer fromQt(int b, PromptButtons buttons) {
    switch (b) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Retry:
        return PromptAnswer::Retry;
    case QMessageBox::Abort:
        return PromptAnswer::Abort;
    case QMessageBox::Ignore:
        return PromptAnswer::Ignore;
    default:
        break;
    }
    if (buttons == PromptButtons::Ok)
        return PromptAnswer::Ok;
    if (buttons == PromptButtons::YesNo)
        return PromptAnswer::No;
    return PromptAnswer::Cancel;
}

} // namespace

void QtPrompter::waitForOpenBox() {
    // The loop checks again after each wake, since another waiting caller may have put up its box
    // first. Connecting to destroyed as well ends the wait when the box goes away without
    // finishing.
    while (!m_closed && m_openBox && m_openBox->isVisible()) {
        QEventLoop loop;
        QObject::connect(m_openBox, &QDialog::finished, &loop, &QEventLoop::quit);
        QObject::connect(m_openBox, &QObject::destroyed, &loop, &QEventLoop::quit);
        // A loop refused (the application is leaving every event loop) ends the wait.
        if (loop.exec() < 0)
            return;
    }
}

void QtPrompter::closeForGood() {
    m_closed = true;
    if (m_openBox)
        m_openBox->done(QMessageBox::NoButton);
}

PromptAnswer QtPrompter::message(const PromptRequest& r) {
    waitForOpenBox();
    if (m_closed)
        return fromQt(QMessageBox::NoButton, r.buttons);
    QMessageBox box(toQt(r.icon), r.title, r.text, toQt(r.buttons), m_parent);
    // Restore puts the previous box back on every way out, so m_openBox never keeps pointing at
    // this box on the stack after it is gone.
    const QPointer<QMessageBox> outer = m_openBox;
    m_openBox = &box;
    struct Restore {
        QPointer<QMessageBox>& open;
        QPointer<QMessageBox> outer;
        ~Restore() { open = outer; }
    } restore{m_openBox, outer};
    if (r.topmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (r.position) {
        // Placed once the box is up and has its final size, kept inside the screen.
        const QPoint wanted = *r.position;
        // The box is the timer's context, so the move is dropped if the box is gone before the
        // timer fires.
        QTimer::singleShot(0, &box, [&box, wanted] {
            const QScreen* screen = box.screen();
            if (screen)
                box.move(
                    msgBoxPlacement(wanted, box.frameGeometry().size(), screen->geometry().size()));
        });
    }
    // Raised and activated so the box comes in front of the window that asked, together with the
    // stay-on-top flag when it was requested.
    box.raise();
    box.activateWindow();
    // Said once the box is up and waits for the operator.
    QTimer::singleShot(0, &box, [&r] {
        qCInfo(lcPrompts).noquote() << "box" << r.title.trimmed() << "-" << r.text.simplified();
    });
    const int pressed = box.exec();
    // A box finished by closeForGood counts as unanswered, whatever exec returned.
    return fromQt(m_closed ? int(QMessageBox::NoButton) : pressed, r.buttons);
}

std::optional<QString> QtPrompter::input(const QString& title, const QString& label,
                                         const QString& defaultText) {
    // Once closed for good, an input box answers as its Cancel would, with no text; the file and
    // folder choosers below likewise return an empty string.
    if (m_closed)
        return std::nullopt;
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_parent, title, label, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtPrompter::openFile(const QString& title, const QString& folder, const QString& filter) {
    if (m_closed)
        return QString();
    return QFileDialog::getOpenFileName(m_parent, title, folder, filter);
}

QString QtPrompter::saveFile(const QString& title, const QString& folder, const QString& filter) {
    if (m_closed)
        return QString();
    return QFileDialog::getSaveFileName(m_parent, title, folder, filter);
}

QString QtPrompter::chooseFolder(const QString& title, const QString& folder) {
    if (m_closed)
        return QString();
    return QFileDialog::getExistingDirectory(m_parent, title, folder);
}

bool QtPrompter::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool QtPrompter::printLines(const QStringList& lines, QString& problem) {
    const PrintLinesEntry print = loadPrintModule(problem);
    // When the module could not be loaded, loadPrintModule has already set `problem` and nothing
    // is printed.
    return print && print(lines, problem);
}

PrintLinesEntry loadPrintModule(QString& problem) {
    // Loaded once and kept: Qt PrintSupport comes with it, at the first print instead of at
    // every start.
    static QString loadProblem;
    // The function-local statics are set up once, so a failed load is not retried: every later
    // call gets the same null entry and the same stored reason.
    static const PrintLinesEntry entry = [] {
        QString why;
        const auto f = reinterpret_cast<PrintLinesEntry>(resolveModuleEntry(
            QStringLiteral(Q5_PRINT_MODULE_FROM_BINDIR), QStringLiteral(Q5_BUILD_DIR),
            QStringLiteral(Q5_PRINT_MODULE_BUILT), Q5_PRINT_ENTRY, why));
        if (!f)
            loadProblem = QStringLiteral("The printing module could not be loaded (%1)").arg(why);
        return f;
    }();
    if (!entry)
        problem = loadProblem;
    return entry;
}
