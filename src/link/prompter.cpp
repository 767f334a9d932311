/*
 * Prompter's message overload packs its arguments into one request. ScriptedPrompter answers each
 * prompt from a queue prepared in advance. Each call first records its request in m_asked, then
 * take pops the front answer when its kind matches. message falls back to a default button, and
 * anything else left unanswered is noted in m_unexpected. Printing does not use the queue: it goes
 * to a printer callback, which keeps what was printed.
 */
#include "prompter.h"

PromptAnswer Prompter::message(const QString& title, const QString& text, PromptIcon icon,
                               PromptButtons buttons) {
    PromptRequest r;
    r.title = title;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    return message(r);
}

namespace {

QString kindName(PromptKind k) {
    switch (k) {
    case PromptKind::Message:
        return QStringLiteral("message");
    case PromptKind::Input:
        return QStringLiteral("input");
    case PromptKind::OpenFile:
        return QStringLiteral("open file");
    case PromptKind::SaveFile:
        return QStringLiteral("save file");
    case PromptKind::Folder:
        return QStringLiteral("folder");
    case PromptKind::OpenUrl:
        return QStringLiteral("open url");
    case PromptKind::Print:
        return QStringLiteral("print");
    }
    return {};
}

} // namespace

std::optional<ScriptedPrompter::Answer> ScriptedPrompter::take(PromptKind kind,
                                                               const QString& what) {
    // Only the front answer is considered. A front of another kind is left in place, so one prompt
    // out of order does not use up answers meant for later ones.
    if (!m_queue.empty() && m_queue.front().kind == kind) {
        Answer a = m_queue.front();
        m_queue.pop_front();
        return a;
    }
    // The default answers only messages, and only when the front of the queue does not match;
    // inputs and file prompts never get it.
    if (kind == PromptKind::Message && m_default)
        return Answer{kind, *m_default, QString(), false};
    m_unexpected << QStringLiteral("unexpected %1 prompt: %2").arg(kindName(kind), what);
    return std::nullopt;
}

PromptAnswer ScriptedPrompter::message(const PromptRequest& r) {
    m_asked.push_back(r);
    // m_whileShown runs before the answer is taken, while the request is already recorded.
    if (m_whileShown)
        m_whileShown(r);
    auto a = take(PromptKind::Message, r.title + QStringLiteral(" | ") + r.text);
    if (a)
        return a->button;
    // With no scripted answer the box counts as dismissed: Ok for an Ok box, No for Yes/No, and
    // Cancel for any other buttons.
    if (r.buttons == PromptButtons::Ok)
        return PromptAnswer::Ok;
    if (r.buttons == PromptButtons::YesNo)
        return PromptAnswer::No;
    return PromptAnswer::Cancel;
}

std::optional<QString> ScriptedPrompter::input(const QString& title, const QString& label,
                                               const QString& defaultText) {
    PromptRequest r;
    r.kind = PromptKind::Input;
    r.title = title;
    r.text = label;
    r.defaultText = defaultText;
    m_asked.push_back(r);
    auto a = take(PromptKind::Input, title + QStringLiteral(" | ") + label);
    // An answer whose hasText is false gives nullopt, the same as no answer at all.
    if (!a || !a->hasText)
        return std::nullopt;
    return a->text;
}

QString ScriptedPrompter::openFile(const QString& title, const QString& folder,
                                   const QString& filter) {
    m_asked.push_back({PromptKind::OpenFile, title, folder, PromptIcon::None, PromptButtons::Ok,
                       filter, std::nullopt, false});
    auto a = take(PromptKind::OpenFile, title);
    // A missing answer gives an empty path.
    return a ? a->text : QString();
}

QString ScriptedPrompter::saveFile(const QString& title, const QString& folder,
                                   const QString& filter) {
    m_asked.push_back({PromptKind::SaveFile, title, folder, PromptIcon::None, PromptButtons::Ok,
                       filter, std::nullopt, false});
    auto a = take(PromptKind::SaveFile, title);
    return a ? a->text : QString();
}

QString ScriptedPrompter::chooseFolder(const QString& title, const QString& folder) {
    m_asked.push_back({PromptKind::Folder,
                       title,
                       folder,
                       PromptIcon::None,
                       PromptButtons::Ok,
                       {},
                       std::nullopt,
                       false});
    auto a = take(PromptKind::Folder, title);
    return a ? a->text : QString();
}

bool ScriptedPrompter::openUrl(const QUrl& url) {
    m_asked.push_back({PromptKind::OpenUrl,
                       {},
                       url.toString(),
                       PromptIcon::None,
                       PromptButtons::Ok,
                       {},
                       std::nullopt,
                       false});
    auto a = take(PromptKind::OpenUrl, url.toString());
    // No answer counts as not opened.
    return a ? a->urlOpened : false;
}

bool ScriptedPrompter::printLines(const QStringList& lines, QString& problem) {
    PromptRequest r;
    r.kind = PromptKind::Print;
    r.text = lines.join(QLatin1Char('\n'));
    m_asked.push_back(r);
    // Without a printer callback nothing is printed and problem gets a fixed message. A failing
    // callback fills in problem itself. Only a success adds the lines to m_printed.
    if (!m_printer) {
        problem = QStringLiteral("No default printer is set up");
        return false;
    }
    if (!m_printer(lines, problem))
        return false;
    m_printed.push_back(lines);
    return true;
}
