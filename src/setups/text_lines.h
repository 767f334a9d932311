#pragma once
// What the preset and macro files share: reading a bounded text file as trimmed lines of
// comma-separated fields, numbers in those fields, the problems met on the way, and replacing a
// file only once its whole text is written.
//
// Lines are taken one at a time and only the fields a reader can use are kept, as views into the
// file's text, so that reading costs the same small amount of memory whatever the file holds and
// a line costs no allocation.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <optional>

namespace textfile {

// One line of a file: its number (counted from 1) and its first fields, each with blanks around
// it dropped and a pair of enclosing double quotes removed. The fields are views into the text the
// reader walks: they last as long as that text.
struct Line {
    int number = 0;
    QVarLengthArray<QLatin1StringView, 8> fields; // at most the reader's field limit
    qsizetype fieldCount = 0;                     // every field of the line, also those not kept
};

// Walks the lines of `text` (one byte a character; lines end at CR, LF or CR LF), passing over
// blank lines. Keeps at most `keepFields` fields of each line. `text` must outlive the reader and
// the lines it gives.
class LineReader {
public:
    LineReader(const QByteArray& text, int keepFields);
    // The next line that is not blank; false at the end of the text.
    bool next(Line& line);

private:
    const QByteArray& m_text;
    qsizetype m_pos = 0;
    qsizetype m_nextCr = -1; // where the next CR, LF is (the text's size: none), once looked for
    qsizetype m_nextLf = -1;
    int m_number = 0;
    int m_keep;
};

// The problems met in a file's lines: every one is counted, the first few are kept as text for
// the one report the file gets.
class LineProblems {
public:
    static constexpr int Shown = 5;
    void add(int line, int errorNumber, const QString& why);
    // The same with `number` in the place of "%1" in `why`; the text is made only when shown.
    void add(int line, int errorNumber, const QString& why, qint64 number);
    bool isEmpty() const { return m_count == 0; }
    int count() const { return m_count; }
    // The error number of the first problem.
    int firstNumber() const { return m_firstNumber; }
    const QStringList& shown() const { return m_shown; }
    // "<path>: 3 problem(s); line 5: ...; line 9: ..."
    QString report(const QString& path) const;

private:
    int m_count = 0;
    int m_firstNumber = 0;
    QStringList m_shown;
};

// True when `field` holds `word` (capital ASCII letters) in any case: "Pause" holds "PAUSE".
bool holdsWord(QLatin1StringView field, QLatin1StringView word);

// A decimal number with an optional fraction ("2.5", "-0.25"); nullopt for anything else.
std::optional<double> decimalNumber(QLatin1StringView field);
// A decimal number taken to the nearest whole number, halves to even ("2.5" gives 2); numbers
// beyond +-10^15 give +-10^15, which no field of these files can hold. nullopt when the field is
// not a number.
std::optional<qint64> roundedNumber(QLatin1StringView field);

// False when `bytes` hold a NUL byte, as pictures and other binary files do and no text file does.
// Such a file is refused as a whole with `kNotText`.
bool isText(const QByteArray& bytes);
inline const QString kNotText = QStringLiteral("it is not a text file");

// Why a file could not be taken in.
enum class ReadFailure { None, CannotRead, TooLarge };

// Reads at most `limit` bytes of a file. nullopt (with `failure` and `problem` set) when it cannot
// be opened or read, or when it holds more than `limit` bytes.
std::optional<QByteArray> readBounded(const QString& path, qint64 limit, ReadFailure& failure,
                                      QString& problem);

// Writes `bytes` to `path` through a temporary file that replaces any old file only when
// everything was written. False (with `problem` set) leaves any old file as it was.
bool writeWhole(const QString& path, const QByteArray& bytes, QString& problem);

// `chosen` with `suffix` (".q5p") added when its file name has no extension.
QString withDefaultSuffix(const QString& chosen, const QString& suffix);

} // namespace textfile
