#pragma once
// The resolution data file: a text file (one byte a character, CR LF after every line) with six
// header lines and one 122-character line of fixed columns per resolution.

#include "records.h"

#include <QByteArray>
#include <QString>
#include <functional>

struct AppState;
class Prompter;

// The default resolution data file, kept in the program folder.
inline const QString kDefaultResolutionFile = QStringLiteral("vidstd1.txt");
// Module text of the resolution file's error reports.
inline const QString kResolutionModule = QStringLiteral("mod_Scaler_resolution");
inline const QString kResolutionFileHeader =
    QStringLiteral("Resolution Data File (c) Lark Tessel Ltd");

// The bytes of a resolution data file holding entries 1..n of `table`.
QByteArray resolutionFileBytes(const ResolutionArrayType& table);

class ResolutionDataFile {
public:
    ResolutionDataFile(AppState& state, Prompter& prompter);

    // Saves the program's settings (the settings store's writer); called by Resolution_SaveAs.
    void setSaveSettings(std::function<void()> save) { m_saveSettings = std::move(save); }

    // "&Load": the open dialog, then the load of the chosen file. A file that cannot be opened is
    // raised as ScalerError for the caller's report. True when a file was loaded.
    bool Resolution_Open();
    // "&Save as": the save dialog, then the write. True when the file was written.
    bool Resolution_SaveAs();
    // Reads the file named by ResolutionFilePath into ResolutionArray. A refused file (header,
    // short line, a column that is no number, a whole number its 16-bit field cannot hold) is told
    // to the operator in one box, naming the line and the column where a column is at fault, and
    // leaves ResolutionArray as it was; returns false then. A file that cannot be opened raises
    // ScalerError.
    bool Resolution_LoadFile();
    // The same for the bytes of a file already read. Blank lines are no entries; a file with more
    // entries than the table can number, or with a line far longer than a data line, is refused.
    bool loadBytes(const QByteArray& data);
    // Writes entries 1..n of ResolutionArray. The file is replaced only when the whole text was
    // written: a failed write is told to the operator, leaves any existing file intact and
    // returns false.
    bool Resolution_WriteFile(const QString& fileName);

    // The folder the two dialogs start in.
    QString dialogFolder() const;

private:
    void refuse(const QString& text);

    AppState& m_state;
    Prompter& m_prompter;
    QString m_title = QStringLiteral("Q5 Control Panel"); // the message boxes' title
    std::function<void()> m_saveSettings;
};
