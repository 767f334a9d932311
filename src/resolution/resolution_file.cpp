#include "resolution_file.h"

#include "app_state.h"
#include "error_control.h"
#include "outside_values.h"
#include "prompter.h"
#include "timing_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

using timing::shortestNumber;

namespace {

const QString kTitles = QStringLiteral(
    "Name                      Flags   HWidth  VHeight HFreq   Vfreq   HTotal  VTotal  HSync   "
    "VSync   HPos    VPos    Misc");
const QString kFilter = QStringLiteral("Q5 Resolution Files (*.txt)");
const QString kCorrupted = QStringLiteral("Resolution Data File Corrupted.");

// A data line must reach the two letters of the Misc column; blanks after them may be missing.
constexpr int kMinDataLine = 116;
// Bounds of what is read: the table numbers its entries with 16 bits, a data line is 122
// characters (some room is left for trailing blanks), and the file is that many lines at most.
constexpr size_t kMaxEntries = 32767;
constexpr qsizetype kMaxLineLength = 1024;
constexpr qsizetype kMaxFileBytes = 8 * 1024 * 1024;

// The eleven number columns: title, first character (0-based).
struct NumberColumn {
    const char* title;
    int start;
};
constexpr std::array<NumberColumn, 11> kNumberColumns = {{{"HWidth", 34},
                                                          {"VHeight", 42},
                                                          {"HFreq", 50},
                                                          {"Vfreq", 58},
                                                          {"HTotal", 66},
                                                          {"VTotal", 74},
                                                          {"HSync", 82},
                                                          {"VSync", 90},
                                                          {"HPos", 98},
                                                          {"VPos", 106},
                                                          {"Misc", 114}}};
constexpr size_t kHFreqColumn = 2;

// The lines of a text file, one at a time: CR LF, LF or CR ends a line; text after the last end
// is a line too. Nothing is copied.
class LineReader {
public:
    explicit LineReader(const QByteArray& data) : m_data(data) {}
    bool next(QByteArrayView& line) {
        const qsizetype n = m_data.size();
        if (m_at >= n)
            return false;
        qsizetype i = m_at;
        while (i < n && m_data[i] != '\r' && m_data[i] != '\n')
            ++i;
        line = QByteArrayView(m_data.constData() + m_at, i - m_at);
        if (i < n && m_data[i] == '\r' && i + 1 < n && m_data[i + 1] == '\n')
            ++i;
        m_at = i + 1;
        return true;
    }

private:
    const QByteArray& m_data;
    qsizetype m_at = 0;
};

bool isBlank(QByteArrayView line) {
    for (char c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

QString withoutBlanks(QStringView text) {
    QString t;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            t += c;
    return t;
}

// One data line as read: the columns HWidth..VPos, each whole number already in its field.
struct ParsedLine {
    QString name;
    QString flags;
    std::array<int16_t, 10> whole{}; // the HFreq place is not used
    double hFreq = 0;
    QString sync;
};

// Reads header lines 1 to 6: the refusal when they are not those of a resolution data file,
// empty otherwise.
QString headerRefusal(LineReader& reader) {
    QByteArrayView view;
    QStringList header;
    while (header.size() < 6 && reader.next(view))
        header << QString::fromLatin1(view);
    const auto line = [&](qsizetype i) { return i < header.size() ? header[i] : QString(); };

    QString first = line(0);
    while (first.endsWith(QLatin1Char(' ')))
        first.chop(1);
    if (header.isEmpty() || first != kResolutionFileHeader)
        return QStringLiteral("Invalid Resolution Data File.");
    if (timing::leadingNumber(line(1)) != 1)
        return QStringLiteral("Unsupported resolution data file format.");
    if (header.size() < 6 || !line(4).startsWith(QLatin1String("Name")))
        return kCorrupted;
    return {};
}

// Reads number column `c` of data line `lineNumber` into `p`: the refusal when the column holds
// no number, or a whole number its 16-bit field cannot hold; empty otherwise. A column without
// digits reads as 0.
QString readNumberColumn(const QString& text, qsizetype lineNumber, size_t c, ParsedLine& p) {
    const QString column = text.mid(kNumberColumns[c].start, timing::kColumnWidth);
    const QString digits = withoutBlanks(column);
    if (digits.isEmpty())
        return {};
    const QLatin1String title(kNumberColumns[c].title);
    const auto value = timing::plainNumber(digits);
    if (!value)
        return kCorrupted +
               QStringLiteral("\r\nLine %1: the %2 column holds \"%3\", which is not a number.")
                   .arg(lineNumber)
                   .arg(title, column.trimmed());
    if (c == kHFreqColumn) {
        p.hFreq = *value;
        return {};
    }
    QString refusal;
    const auto whole = OutsideValues::fileNumber<int16_t>(timing::roundEven(*value), lineNumber,
                                                          title, column.trimmed(), refusal);
    if (!whole) {
        refusal[0] = refusal[0].toUpper();
        return kCorrupted + QStringLiteral("\r\n") + refusal + QLatin1Char('.');
    }
    p.whole[c] = *whole;
    return {};
}

// Reads one data line into `p`: the refusal when it is too short or a number column is at fault,
// empty otherwise.
QString readDataLine(const QString& text, qsizetype lineNumber, ParsedLine& p) {
    if (text.size() < kMinDataLine)
        return kCorrupted + QStringLiteral("\r\nLine %1 is %2 characters long; a data line has %3.")
                                .arg(lineNumber)
                                .arg(text.size())
                                .arg(timing::kDataLineLength);
    p.name = text.mid(0, timing::kNameWidth);
    p.flags = text.mid(timing::kNameWidth, timing::kColumnWidth);
    for (size_t c = 0; c < p.whole.size(); ++c) {
        const QString refusal = readNumberColumn(text, lineNumber, c, p);
        if (!refusal.isEmpty())
            return refusal;
    }
    p.sync = text.mid(kNumberColumns.back().start, 2);
    return {};
}

// Reads the data lines from line 7 to the end into `parsed`: the refusal of the first line at
// fault (or of a file too long), empty otherwise. Blank lines are no entries.
QString readDataLines(LineReader& reader, std::vector<ParsedLine>& parsed) {
    QByteArrayView view;
    for (qsizetype lineNumber = 7; reader.next(view); ++lineNumber) {
        if (isBlank(view))
            continue;
        if (view.size() > kMaxLineLength)
            return kCorrupted + QStringLiteral("\r\nLine %1 is longer than %2 characters.")
                                    .arg(lineNumber)
                                    .arg(kMaxLineLength);
        if (parsed.size() >= kMaxEntries)
            return kCorrupted +
                   QStringLiteral("\r\nThe file holds more than %1 entries.").arg(kMaxEntries);
        ParsedLine p;
        const QString refusal = readDataLine(QString::fromLatin1(view), lineNumber, p);
        if (!refusal.isEmpty())
            return refusal;
        parsed.push_back(std::move(p));
    }
    return {};
}

// The table entry of one data line.
ResolutionRecord recordOf(const ParsedLine& p) {
    ResolutionRecord r;
    r.Name = p.name;
    r.Flags = p.flags;
    r.HWidth = p.whole[0];
    r.VHeight = p.whole[1];
    r.HFreq = p.hFreq;
    r.VFreq = p.whole[3];
    r.HTotal = p.whole[4];
    r.VTotal = p.whole[5];
    r.HSync = p.whole[6];
    r.VSync = p.whole[7];
    r.HPos = p.whole[8];
    r.VPos = p.whole[9];
    r.Sync = p.sync;
    return r;
}

} // namespace

QByteArray resolutionFileBytes(const ResolutionArrayType& table) {
    QString text;
    const QString crlf = QStringLiteral("\r\n");
    text += kResolutionFileHeader + crlf;
    text += QString(24, QLatin1Char(' ')) + QLatin1Char('1') + crlf;
    text += QStringLiteral("2003 - 8 - 1") + crlf;
    text += crlf;
    text += kTitles + crlf;
    text += crlf;
    for (size_t i = 1; i < table.size(); ++i) {
        const ResolutionRecord& r = table[i];
        text += timing::dataLine(
                    {r.Name, r.Flags, QString::number(r.HWidth), QString::number(r.VHeight),
                     shortestNumber(r.HFreq), QString::number(r.VFreq), QString::number(r.HTotal),
                     QString::number(r.VTotal), QString::number(r.HSync), QString::number(r.VSync),
                     QString::number(r.HPos), QString::number(r.VPos), r.Sync}) +
                crlf;
    }
    return text.toLatin1();
}

ResolutionDataFile::ResolutionDataFile(AppState& state, Prompter& prompter)
    : m_state(state), m_prompter(prompter) {}

void ResolutionDataFile::refuse(const QString& text) {
    m_prompter.message(m_title, text, PromptIcon::None, PromptButtons::Ok);
}

QString ResolutionDataFile::dialogFolder() const {
    const QString& path = m_state.Settings.ResolutionFilePath;
    const qsizetype dot = path.indexOf(QLatin1String(".txt"), 0, Qt::CaseInsensitive);
    if (dot >= 0) {
        const QString before = path.left(dot);
        const qsizetype sep =
            std::max(before.lastIndexOf(QLatin1Char('/')), before.lastIndexOf(QLatin1Char('\\')));
        if (sep >= 0)
            return path.left(sep + 1);
    }
    return m_state.ProgramFolder;
}

bool ResolutionDataFile::Resolution_Open() {
    const QString chosen =
        m_prompter.openFile(QStringLiteral("Open Resolution data file"), dialogFolder(), kFilter);
    if (chosen.isEmpty())
        return false;
    m_state.Settings.ResolutionFilePath = chosen.trimmed();
    if (m_state.Settings.ResolutionFilePath.isEmpty())
        return false;
    return Resolution_LoadFile();
}

bool ResolutionDataFile::Resolution_LoadFile() {
    const QString path = m_state.Settings.ResolutionFilePath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const int number = file.exists() ? Err::PermissionDenied : Err::FileNotFound;
        throw ScalerError(number, path + QStringLiteral(": ") + file.errorString());
    }
    // A resolution data file is a few megabytes at most; anything larger is not one, and is not
    // read further than that.
    const QByteArray data = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw ScalerError(Err::InputPastEnd, path + QStringLiteral(": ") + file.errorString());
    file.close();
    if (data.size() > kMaxFileBytes) {
        refuse(kCorrupted + QStringLiteral("\r\nThe file is larger than a resolution data file "
                                           "can be."));
        return false;
    }
    return loadBytes(data);
}

bool ResolutionDataFile::loadBytes(const QByteArray& data) {
    LineReader reader(data);
    // Every refusal leaves the table in memory as it was: the whole file is checked before the
    // table is touched.
    QString refusal = headerRefusal(reader);
    std::vector<ParsedLine> parsed;
    if (refusal.isEmpty())
        refusal = readDataLines(reader, parsed);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return false;
    }

    // The file's entries replace the table.
    ResolutionArrayType& table = m_state.ResolutionArray;
    table.assign(1, ResolutionRecord{});
    for (const ParsedLine& p : parsed)
        table.push_back(recordOf(p));
    return true;
}

bool ResolutionDataFile::Resolution_SaveAs() {
    QString chosen =
        m_prompter.saveFile(QStringLiteral("Save Q5 Resolution data"), dialogFolder(), kFilter);
    if (chosen.isEmpty())
        return false;
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".txt");
    m_state.Settings.ResolutionFilePath = chosen;
    if (m_saveSettings)
        m_saveSettings();
    return Resolution_WriteFile(chosen);
}

bool ResolutionDataFile::Resolution_WriteFile(const QString& fileName) {
    // HFreq is cut to its column: decimals beyond it are dropped, but a whole part that does not
    // fit would be written as another number. Such a table is refused before anything is written.
    const ResolutionArrayType& table = m_state.ResolutionArray;
    for (size_t i = 1; i < table.size(); ++i) {
        const QString text = shortestNumber(table[i].HFreq);
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        if ((point < 0 ? text.size() : point) > timing::kColumnWidth) {
            m_prompter.message(
                m_title,
                QStringLiteral("Entry %1 (%2): HFreq %3 does not fit the file's column of %4 "
                               "characters.\r\nThe resolution data file was not saved.")
                    .arg(i)
                    .arg(table[i].Name.trimmed(), text)
                    .arg(timing::kColumnWidth),
                PromptIcon::Warning, PromptButtons::Ok);
            return false;
        }
    }
    const QByteArray bytes = resolutionFileBytes(table);
    QSaveFile file(fileName);
    QString problem;
    if (!file.open(QIODevice::WriteOnly))
        problem = file.errorString();
    else if (file.write(bytes) != bytes.size())
        problem = file.errorString();
    // A short write shows only when the buffer is flushed: check it before the old file is
    // replaced.
    else if (!file.flush() || file.size() != bytes.size())
        problem = file.errorString();
    if (problem.isEmpty() && !file.commit())
        problem = file.errorString();
    if (problem.isEmpty())
        return true;
    file.cancelWriting();
    m_prompter.message(m_title,
                       QStringLiteral("The resolution data file could not be saved:\r\n") +
                           fileName + QStringLiteral("\r\n") + problem +
                           QStringLiteral("\r\nAny file of that name was left unchanged."),
                       PromptIcon::Warning, PromptButtons::Ok);
    return false;
}
