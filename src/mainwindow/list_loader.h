#pragma once
// The main window's lists from the parameter database, the queries that fill them, and the
// lookups the binding and the page handlers make in the database.
//
// Refilling a list never selects an item and raises no change event: the list is left with no
// item selected, and the binding then puts the stored value back.

#include <QSqlDatabase>
#include <QString>
#include <Qt>
#include <optional>

class QComboBox;
class ErrorControl;

// The three source lists of table ProgramSource.
enum class SourceList {
    Program, // data type 130, column AvailProgram
    Preview, // data type 165, column AvailPreview
    Lock,    // data type 164, column AvailLock
};
// The source list a data type stands for (130, 165, 164); nullopt for any other.
std::optional<SourceList> sourceListFor(int dataType);

// What an item of a filled list carries besides its text.
enum class ListItemData {
    None,         // the item text is built from the row's fields
    SecondColumn, // field 0 is the item text, field 1 the item's data (ListDataRole)
};
// The role under which an item keeps its data (a source list: the row's Channel).
constexpr int ListDataRole = Qt::UserRole;

// Fills `combo` from `sql` in the order of the rows. With ListItemData::None: a one-field row adds
// its text (a Null adds nothing); a row of two or more fields adds field 0 + " - " + field 1 (a
// Null field counts as empty text). A query that cannot be run is reported once (module
// MainModule::ControlMain, procedure "Main_LoadListDB") and leaves the list empty.
void Main_LoadListDB(QComboBox* combo, QSqlDatabase& conn, const QString& sql, ErrorControl& errors,
                     ListItemData data = ListItemData::None);

// Fills a source list: the Source texts of the rows available for `which` and the SDI setting, in
// table order, each item keeping its row's Channel as data, so that a choice writes the Channel.
void Main_LoadSourceListDB(QComboBox* combo, QSqlDatabase& conn, SourceList which, bool showSDI,
                           ErrorControl& errors);

// The Channel kept by item `index` of a source list; nullopt when the item carries none.
std::optional<int> channelOfItem(const QComboBox* combo, int index);
// The index of the first item of a source list whose Channel is `channel`; -1 when none.
int indexOfChannel(const QComboBox* combo, int channel);

// Query texts of the lists.
namespace ListSql {
// Source text and Channel of the rows available for `which` and the SDI setting (table order).
QString sourceList(SourceList which, bool showSDI);
// Names of the front-panel functions (cbo_buttonSetup).
QString functionList(bool showSDI);
// Output types offered at start-up (rows flagged "R").
QString outputTypeList(bool showSDI);
// Output types offered after an output image choice: for a resolution whose Flags hold "C", the
// types not available to the model; otherwise every type flagged "R".
QString outputTypeRefill(bool resolutionHasC, bool showSDI);

inline const QString SDIStandards = QStringLiteral("Select Standard From SDIStandards");
inline const QString VideoStandards = QStringLiteral("Select Standard From Videostandards");
inline const QString InterlaceModes = QStringLiteral("Select mode From InterlaceModes");
inline const QString AudioSources = QStringLiteral("Select Source From AudioSource");
inline const QString LockMethods = QStringLiteral("Select Method From LockMethod");
inline const QString RGBTypes = QStringLiteral("Select Type From RGBTypes");
inline const QString LogoSources = QStringLiteral("Select Source From LogoSource");
inline const QString AspectTypes = QStringLiteral("Select Ratio From AspectTypes");
inline const QString Resolutions = QStringLiteral("Select Name From Resolution ORDER BY inumber");
} // namespace ListSql

// Lookups. Each raises ScalerError (Err::DatabaseFailure, or Err::InvalidUseOfNull for a Null
// number) when the database fails, so callers run them as one step of their procedure.

// The Source text of the first ProgramSource row whose Channel is `channel`, available for `which`
// and the SDI setting; nullopt when there is none.
std::optional<QString> sourceByChannel(QSqlDatabase& conn, SourceList which, int channel,
                                       bool showSDI);

struct ProgramSourceRow {
    QString Source;
    int Channel = 0;
    int Type = 0; // 0 RGB, 2 SDI, 3 logo / test card, anything else composite or S-video
};
// The first ProgramSource row whose Source is `source` (bound as a parameter), available for
// `which` and the SDI setting; nullopt when there is none.
std::optional<ProgramSourceRow> sourceByName(QSqlDatabase& conn, SourceList which,
                                             const QString& source, bool showSDI);

struct FunctionAliases {
    QString AlternateName;    // trimmed; a Null reads as empty text
    QString AlternateDefault; // trimmed; a Null reads as empty text
};
// The aliases of the first CustomFunctions row whose Name is `name`; nullopt when there is none.
std::optional<FunctionAliases> functionAliases(QSqlDatabase& conn, const QString& name);
