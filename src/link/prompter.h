#pragma once
// Every dialog that waits for the operator goes through a Prompter: message boxes, input boxes,
// file and folder choosers, printing, and handing a document or address to the desktop. The
// program installs the window-system prompter (QtPrompter, a room above the link); tests install
// ScriptedPrompter, which answers from a queue and records every prompt.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };
enum class PromptKind { Message, Input, OpenFile, SaveFile, Folder, OpenUrl, Print };

struct PromptRequest {
    PromptKind kind = PromptKind::Message;
    QString title;
    QString text; // message text, input label, or dialog start folder
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    QString defaultText;            // input default, or file filter for file dialogs
    std::optional<QPoint> position; // a box placed at a screen position (MsgBoxEx)
    bool topmost = false;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // A message box; returns the button pressed (closing the box counts as Cancel, or No for
    // Yes/No boxes, or Ok for a box with only an OK button).
    virtual PromptAnswer message(const PromptRequest& request) = 0;
    // An input box: std::nullopt when cancelled.
    virtual std::optional<QString> input(const QString& title, const QString& label,
                                         const QString& defaultText) = 0;
    // File dialogs: an empty text when cancelled.
    virtual QString openFile(const QString& title, const QString& folder,
                             const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& folder,
                             const QString& filter) = 0;
    virtual QString chooseFolder(const QString& title, const QString& folder) = 0;
    // Hands an address to the desktop ("open"); false when nothing could open it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Prints `lines` on the default printer as one document, without a dialog, one text line a
    // printed line, a new page when one is full. False (with `problem` set) when no printer is
    // usable: then nothing is printed.
    virtual bool printLines(const QStringList& lines, QString& problem) = 0;

    // Convenience for the common message box.
    PromptAnswer message(const QString& title, const QString& text,
                         PromptIcon icon = PromptIcon::None,
                         PromptButtons buttons = PromptButtons::Ok);
};

// Answers prompts from a queue, in order, and records every prompt it was shown. A prompt with
// no queued answer is a test failure: it is recorded in unexpected() and answered with the
// "cancel" answer of its kind, so the code under test cannot hang.
class ScriptedPrompter : public Prompter {
public:
    struct Answer {
        PromptKind kind;
        PromptAnswer button = PromptAnswer::Ok;
        QString text;         // input text, file or folder path
        bool hasText = false; // false = the dialog was cancelled
        bool urlOpened = true;
    };

    void answer(PromptAnswer button) {
        m_queue.push_back({PromptKind::Message, button, QString(), false});
    }
    // nullopt = the operator cancelled the input box.
    void answerInput(const std::optional<QString>& text) {
        m_queue.push_back(
            {PromptKind::Input, PromptAnswer::Ok, text.value_or(QString()), text.has_value()});
    }
    // An empty path = the operator cancelled the dialog.
    void answerOpenFile(const QString& path) {
        m_queue.push_back({PromptKind::OpenFile, PromptAnswer::Ok, path, true});
    }
    void answerSaveFile(const QString& path) {
        m_queue.push_back({PromptKind::SaveFile, PromptAnswer::Ok, path, true});
    }
    void answerFolder(const QString& path) {
        m_queue.push_back({PromptKind::Folder, PromptAnswer::Ok, path, true});
    }
    void answerOpenUrl(bool opened) {
        m_queue.push_back({PromptKind::OpenUrl, PromptAnswer::Ok, QString(), false, opened});
    }
    // Answer every message box that has no queued answer with this button instead of failing.
    void setDefaultAnswer(std::optional<PromptAnswer> button) { m_default = button; }
    // Runs while a message box is "open" (before it is answered), as the operator's time in front
    // of a real box lets timers and other events run.
    void setWhileShown(std::function<void(const PromptRequest&)> f) { m_whileShown = std::move(f); }

    using Prompter::message;
    PromptAnswer message(const PromptRequest& request) override;
    std::optional<QString> input(const QString& title, const QString& label,
                                 const QString& defaultText) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    bool openUrl(const QUrl& url) override;
    // Prints through the printer set by setPrinter(); without one there is no usable printer.
    bool printLines(const QStringList& lines, QString& problem) override;
    // The "default printer" (say, one that writes a PDF file: pdfPrinter() of the window-system
    // prompter); an empty one = no printer. It returns false with `problem` set when it fails.
    using Printer = std::function<bool(const QStringList& lines, QString& problem)>;
    void setPrinter(Printer printer) { m_printer = std::move(printer); }
    // Every document printed, as its lines.
    const std::vector<QStringList>& printed() const { return m_printed; }

    const std::vector<PromptRequest>& asked() const { return m_asked; }
    const QStringList& unexpected() const { return m_unexpected; }
    bool allAnswered() const { return m_queue.empty(); }
    void clear() {
        m_asked.clear();
        m_unexpected.clear();
        m_queue.clear();
    }

private:
    std::optional<Answer> take(PromptKind kind, const QString& what);
    std::deque<Answer> m_queue;
    std::vector<PromptRequest> m_asked;
    QStringList m_unexpected;
    std::optional<PromptAnswer> m_default;
    std::function<void(const PromptRequest&)> m_whileShown;
    Printer m_printer;
    std::vector<QStringList> m_printed;
};
