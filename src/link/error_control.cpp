#include "error_control.h"

#include "prompter.h"
#include "terminator.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QtGlobal>

QString errorDescription(int number) {
    switch (number) {
    case 5:
        return QStringLiteral("Invalid procedure call or argument");
    case 6:
        return QStringLiteral("Overflow");
    case 7:
        return QStringLiteral("Out of memory");
    case 9:
        return QStringLiteral("Subscript out of range");
    case 11:
        return QStringLiteral("Division by zero");
    case 13:
        return QStringLiteral("Type mismatch");
    case 52:
        return QStringLiteral("Bad file name or number");
    case 53:
        return QStringLiteral("File not found");
    case 62:
        return QStringLiteral("Input past end of file");
    case 63:
        return QStringLiteral("Bad record number");
    case 70:
        return QStringLiteral("Permission denied");
    case 76:
        return QStringLiteral("Path not found");
    case 380:
        return QStringLiteral("Invalid property value");
    case 424:
        return QStringLiteral("Object required");
    case 482:
        return QStringLiteral("Printer error");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

namespace {

// One report is one line: control characters are written as escapes.
QString oneLine(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u == '\r')
            out += QStringLiteral("\\r");
        else if (u == '\n')
            out += QStringLiteral("\\n");
        else if (u == '\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || u == 0x7f)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

const QString kTitle = QStringLiteral("Application problem");

// The count of reports of the remembered number that ends the program.
constexpr int32_t kFatalRepeats = 5;

// Counts one report: the first number met is remembered, and each later report of that same
// number fills the next entry; any other number changes nothing.
void countRepeat(std::array<int32_t, 6>& list, int32_t& count, int errorcode) {
    if (count == 0) {
        list[0] = errorcode;
        count = 1;
    } else if (errorcode == list[count - 1] && count < static_cast<int32_t>(list.size())) {
        list[count] = errorcode;
        ++count;
    }
}

// What follows the box of an error number.
enum class AfterBox {
    Answer,        // the operator's Yes continues, No leaves
    Leave,         // the procedure is left
    EndAfterLog,   // the log line is written, then the program ends
    EndWithoutLog, // the program ends at once
    ResetCount,    // the procedure is left and the repeat count goes back to 1
};

// The box an error number is told in, and what follows it.
struct ErrorBox {
    QStringList lines;
    PromptIcon icon = PromptIcon::Warning;
    PromptButtons buttons = PromptButtons::Ok;
    AfterBox after = AfterBox::Leave;

    PromptRequest request() const {
        PromptRequest req;
        req.title = kTitle;
        req.text = lines.join(QStringLiteral("\r\n"));
        req.icon = icon;
        req.buttons = buttons;
        req.topmost = true;
        return req;
    }
};

// `title` is the program's title, which decides the text of error 430.
ErrorBox errorBox(int errorcode, const QString& title) {
    const QString numberLine = QStringLiteral("Error ") + QString::number(errorcode);
    ErrorBox box;
    switch (errorcode) {
    case 430:
        if (title != QStringLiteral("Orvex Firmware Tool"))
            box.lines << QStringLiteral("Microsoft Data access components not found.") +
                             QStringLiteral(" Please install MDAC2.8 ")
                      << QStringLiteral("Which can be found on the microsoft web site");
        else
            box.lines << QStringLiteral(
                "Problem with application DLL's please re-install the programmer");
        box.icon = PromptIcon::Critical;
        box.after = AfterBox::EndAfterLog;
        break;
    case 8018:
        box.lines << QStringLiteral("Serial Communications Port Could not be opened")
                  << QStringLiteral("Please verify that the correct port is used");
        box.buttons = PromptButtons::YesNo;
        box.after = AfterBox::Answer;
        break;
    case 9000:
        box.lines << QStringLiteral("Error test");
        box.buttons = PromptButtons::YesNo;
        box.after = AfterBox::Answer;
        break;
    case 9001:
        box.lines << numberLine << QStringLiteral("Scaler upload problem.") << QString()
                  << QStringLiteral("Ensure no other applications are running")
                  << QStringLiteral("during the programming cycle");
        break;
    case 9002:
    case 9003:
    case 9004:
        box.lines << numberLine << QStringLiteral("Incorrect responce during programming");
        break;
    case 9005:
        box.lines << numberLine << QStringLiteral("Firmware file not found");
        break;
    case 9006:
        box.lines << numberLine
                  << QStringLiteral("Tried to program a scaler setting, scaler did not respond")
                  << QStringLiteral("The setting may not have been programmed correctly");
        box.after = AfterBox::ResetCount;
        break;
    case 9007:
        box.lines << numberLine
                  << QStringLiteral("Tried to read a scaler setting, scaler did not respond")
                  << QString();
        box.after = AfterBox::ResetCount;
        break;
    case 32811:
        box.lines << QStringLiteral("Problem with application DLL's please reinstall product");
        box.after = AfterBox::EndWithoutLog;
        break;
    case -2147221051:
        box.lines << QStringLiteral(
            "This feature requires Internet explorer version 5 or above to be installed");
        box.after = AfterBox::EndWithoutLog;
        break;
    default:
        box.lines << QStringLiteral("An Error Occured in the application")
                  << QStringLiteral("Attempt to continue?");
        box.buttons = PromptButtons::YesNo;
        box.after = AfterBox::Answer;
        break;
    }
    return box;
}

// "error.log" grows to about this size; then it becomes "error.log.1" (replacing an older one)
// and a new "error.log" starts.
constexpr qint64 kLogSizeLimit = 1024 * 1024;

} // namespace

ErrorControl::ErrorControl(Prompter& prompter, Terminator& terminator)
    : m_prompter(prompter), m_terminator(terminator) {}

void ErrorControl::starterrorhandler(const QString& logTarget, int logMode) {
    m_logTarget = logTarget;
    m_logMode = logMode;
}

void ErrorControl::appendLog(const QString& entry) {
    if (m_logTarget.isEmpty() || m_logMode != 2)
        return;
    const QByteArray line = oneLine(entry).toUtf8() + '\n';
    // The reporter is the end of the road: what it cannot write to the log goes to the standard
    // error output instead, never silently nowhere. Only a plain file is written: a pipe with no
    // reader would hold the program up, and a folder cannot be written.
    const auto fallback = [&](const QString& why) {
        qWarning("%s: %s; the report was: %s", qPrintable(m_logTarget), qPrintable(why),
                 line.trimmed().constData());
    };
    QFileInfo info(m_logTarget);
    if (info.exists() && !info.isFile()) {
        fallback(QStringLiteral("not a plain file"));
        return;
    }
    if (info.exists() && info.size() + line.size() > kLogSizeLimit) {
        const QString older = m_logTarget + QStringLiteral(".1");
        QFile::remove(older);
        if (!QFile::rename(m_logTarget, older)) {
            fallback(QStringLiteral("cannot be moved to %1").arg(older));
            return;
        }
    }
    QFile f(m_logTarget);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        fallback(f.errorString());
        return;
    }
    if (f.write(line) != line.size())
        fallback(f.errorString());
}

void ErrorControl::logEntry(const QString& filename, const QString& subname, int errorcode,
                            const QString& description) {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale loc;
    const QString desc = description.isEmpty() ? errorDescription(errorcode) : description;
    appendLog(loc.toString(now.time(), QLocale::ShortFormat) + QLatin1Char(' ') +
              loc.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" FILE:") + filename +
              QStringLiteral(" SUB:") + subname + QStringLiteral(" Error:") +
              QString::number(errorcode) + QStringLiteral(" Desc: ") + desc);
}

void ErrorControl::Adddebug(const QString& s_debug) {
    appendLog(s_debug);
}

bool ErrorControl::Adderror(const QString& filename, const QString& subname, int errorcode,
                            bool /*followresume*/, const QString& description) {
    return report(filename, subname, errorcode, description, true);
}

bool ErrorControl::reportUncounted(const QString& filename, const QString& subname, int errorcode,
                                   const QString& description) {
    return report(filename, subname, errorcode, description, false);
}

bool ErrorControl::report(const QString& filename, const QString& subname, int errorcode,
                          const QString& description, bool counted) {
    // Once the end of the program has been asked for, nothing more is shown or logged.
    if (m_terminator.requested())
        return false;

    // A report on a count of its own leaves the count alone, also for the reports made while its
    // box is open.
    if (counted) {
        countRepeat(m_errorlist, m_errorcount, errorcode);
        if (m_errorcount >= kFatalRepeats) {
            m_prompter.message(kTitle,
                               QStringLiteral("Fatal application error. Please product vendor"),
                               PromptIcon::Critical, PromptButtons::Ok);
            appendLog(subname);
            m_terminator.terminate(1);
            return false;
        }
    }

    const ErrorBox box = errorBox(errorcode, m_title);
    const PromptAnswer answer = m_prompter.message(box.request());

    if (box.after == AfterBox::EndWithoutLog) {
        m_terminator.terminate(1);
        return false;
    }
    if (box.after == AfterBox::ResetCount && counted)
        m_errorcount = 1;

    logEntry(filename, subname, errorcode, description);

    if (box.after == AfterBox::EndAfterLog) {
        m_terminator.terminate(1);
        return false;
    }
    return box.after == AfterBox::Answer && answer == PromptAnswer::Yes;
}

bool StepRunner::report(int number, const QString& description) {
    if (m_left)
        return false;
    if (m_errors.Adderror(m_module, m_procedure, number, true, description))
        return true;
    m_left = true;
    return false;
}
