#pragma once
// The three small windows of the main window: the about box, the release notes ("release.txt" of
// the program folder, one comma-delimited item per line) and the start-up tip, which the operator
// can turn off ("NagScreen").

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>

struct AppContext;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The program's title, description and icon as the about box and the desktop show them.
namespace ProgramInfo {
inline const QString Title = QStringLiteral("Q5 Control Panel");
inline const QString Description =
    QStringLiteral("Sets, watches and manages a Q5 video scaler over a serial port or Ethernet.");
QIcon icon();
} // namespace ProgramInfo

// The items of a comma-delimited text: an item ends at a comma or at the end of a line, leading
// blanks are skipped, and an item in double quotes loses its quotes and keeps the commas inside.
QStringList readDelimitedItems(const QByteArray& text);

class frm_About : public QDialog {
    Q_OBJECT
public:
    explicit frm_About(AppContext& ctx, QWidget* parent = nullptr);
    QLabel* versionLabel() const { return m_version; }

private:
    QLabel* m_version = nullptr;
};

class frm_notes : public QDialog {
    Q_OBJECT
public:
    // The most of "release.txt" that is read; the rest of a larger file is left out.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    explicit frm_notes(AppContext& ctx, QWidget* parent = nullptr);
    QPlainTextEdit* text() const { return m_text; }
    // The text as read: CR LF before each item.
    QString shownText() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_text = nullptr;
    QString m_shown;
};

class frm_Tip : public QDialog {
    Q_OBJECT
public:
    explicit frm_Tip(AppContext& ctx, QWidget* parent = nullptr);
    QCheckBox* dontShowBox() const { return m_check; }
    QPlainTextEdit* text() const { return m_text; }

    // The tip's text: its paragraphs separated by CR LF CR LF.
    static QString tipText();

private:
    void chkLoadTipsAtStartup_Click();

    AppContext& m_ctx;
    QCheckBox* m_check = nullptr;
    QPlainTextEdit* m_text = nullptr;
};
