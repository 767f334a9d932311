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

    // 1. Repeat counting: only the first number this instance met is counted.
    if (!counted) {
        // A report on a count of its own: it leaves the count alone, also for the reports made
        // while its box is open.
    } else if (m_errorcount == 0) {
        m_errorlist[0] = errorcode;
        m_errorcount = 1;
    } else if (errorcode == m_errorlist[m_errorcount - 1] &&
               m_errorcount < static_cast<int32_t>(m_errorlist.size())) {
        m_errorlist[m_errorcount] = errorcode;
        ++m_errorcount;
    }

    // 2. The fifth report of the remembered number ends the program.
    if (counted && m_errorcount >= 5) {
        m_prompter.message(kTitle, QStringLiteral("Fatal application error. Please product vendor"),
                           PromptIcon::Critical, PromptButtons::Ok);
        appendLog(subname);
        m_terminator.terminate(1);
        return false;
    }

    const QString numberLine = QStringLiteral("Error ") + QString::number(errorcode);
    const QString crlf = QStringLiteral("\r\n");
    QStringList lines;
    PromptIcon icon = PromptIcon::Warning;
    PromptButtons buttons = PromptButtons::Ok;
    enum class After { Answer, False, EndAfterLog, EndWithoutLog, ResetCount };
    After after = After::False;

    switch (errorcode) {
    case 430:
        if (m_title != QStringLiteral("Orvex Firmware Tool"))
            lines << QStringLiteral("Microsoft Data access components not found.") +
                         QStringLiteral(" Please install MDAC2.8 ")
                  << QStringLiteral("Which can be found on the microsoft web site");
        else
            lines << QStringLiteral(
                "Problem with application DLL's please re-install the programmer");
        icon = PromptIcon::Critical;
        after = After::EndAfterLog;
        break;
    case 8018:
        lines << QStringLiteral("Serial Communications Port Could not be opened")
              << QStringLiteral("Please verify that the correct port is used");
        buttons = PromptButtons::YesNo;
        after = After::Answer;
        break;
    case 9000:
        lines << QStringLiteral("Error test");
        buttons = PromptButtons::YesNo;
        after = After::Answer;
        break;
    case 9001:
        lines << numberLine << QStringLiteral("Scaler upload problem.") << QString()
              << QStringLiteral("Ensure no other applications are running")
              << QStringLiteral("during the programming cycle");
        break;
    case 9002:
    case 9003:
    case 9004:
        lines << numberLine << QStringLiteral("Incorrect responce during programming");
        break;
    case 9005:
        lines << numberLine << QStringLiteral("Firmware file not found");
        break;
    case 9006:
        lines << numberLine
              << QStringLiteral("Tried to program a scaler setting, scaler did not respond")
              << QStringLiteral("The setting may not have been programmed correctly");
        after = After::ResetCount;
        break;
    case 9007:
        lines << numberLine
              << QStringLiteral("Tried to read a scaler setting, scaler did not respond")
              << QString();
        after = After::ResetCount;
        break;
    case 32811:
        lines << QStringLiteral("Problem with application DLL's please reinstall product");
        after = After::EndWithoutLog;
        break;
    case -2147221051:
        lines << QStringLiteral(
            "This feature requires Internet explorer version 5 or above to be installed");
        after = After::EndWithoutLog;
        break;
    default:
        lines << QStringLiteral("An Error Occured in the application")
              << QStringLiteral("Attempt to continue?");
        buttons = PromptButtons::YesNo;
        after = After::Answer;
        break;
    }

    PromptRequest req;
    req.title = kTitle;
    req.text = lines.join(crlf);
    req.icon = icon;
    req.buttons = buttons;
    req.topmost = true;
    const PromptAnswer answer = m_prompter.message(req);

    if (after == After::EndWithoutLog) {
        m_terminator.terminate(1);
        return false;
    }
    if (after == After::ResetCount && counted)
        m_errorcount = 1;

    // 4. The log line.
    logEntry(filename, subname, errorcode, description);

    if (after == After::EndAfterLog) {
        m_terminator.terminate(1);
        return false;
    }
    return after == After::Answer && answer == PromptAnswer::Yes;
}

bool StepRunner::report(int number, const QString& description) {
    if (m_left)
        return false;
    if (m_errors.Adderror(m_module, m_procedure, number, true, description))
        return true;
    m_left = true;
    return false;
}
