#pragma once
// The window-system side of the prompt seam: the operator's real message boxes, input boxes, file
// and folder choosers, the desktop's opener and the default printer.

#include "print_module.h"
#include "prompter.h"

#include <QMessageBox>
#include <QPointer>

class QWidget;

// The operator's boxes. Only one message box is up at a time: one asked for while another is up
// (by a timer or a link event that runs while the operator reads the first) appears once the
// first has been answered.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    using Prompter::message;
    PromptAnswer message(const PromptRequest& request) override;
    std::optional<QString> input(const QString& title, const QString& label,
                                 const QString& defaultText) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    bool openUrl(const QUrl& url) override;
    bool printLines(const QStringList& lines, QString& problem) override;
    // The program is ending: the box that is up is cancelled, and every box and dialog asked for
    // from now on is answered at once as its cancel would answer it, without being shown.
    void closeForGood();

private:
    // Returns once no box of this prompter is up (at once once closed for good).
    void waitForOpenBox();

    QWidget* m_parent;
    // The box up now (a box asked for meanwhile waits until it has been answered).
    QPointer<QMessageBox> m_openBox;
    bool m_closed = false;
};

// The print module's entry point, the module loaded with the first call and kept; null (with
// `problem` set) when the module cannot be loaded. The module is found beside the installed
// program or, for a program run from the build tree, where it was built.
PrintLinesEntry loadPrintModule(QString& problem);
