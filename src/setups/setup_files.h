#pragma once
// Saving and loading whole setups (".q5s"): User_SaveALL writes the chosen items of the program's
// tables to a file the operator names, User_LoadALL reads the chosen items of a file back.
//
// Neither refreshes the window: they only replace table contents, which is the callers' work to
// show. A load is all or nothing: the whole file is read into staging tables and checked first,
// and only then do the chosen tables change; a refused file changes nothing. A save goes through
// a temporary file, so the old file stays whole when anything fails.

#include <QString>
#include <functional>

struct AppContext;
class QWidget;

class SetupFiles {
public:
    // Asks the operator which items take part: the offered ItemMask and the dialog's note in, the
    // ticked items out in `chosen` (0 = cancelled). The program shows frm_LoadSaveOptions; tests
    // script it. A chooser that fails after the operator has chosen (the choices could not be
    // remembered) sets `chosen` before it raises, so going on after the report uses the choice.
    using ItemChooser = std::function<void(int offered, const QString& note, int& chosen)>;

    explicit SetupFiles(AppContext& ctx, ItemChooser chooser = {});

    void setItemChooser(ItemChooser chooser) { m_choose = std::move(chooser); }

    // `items`: on entry the items that may be offered, on return the items chosen (0 when the
    // item dialog was cancelled). False when a dialog was cancelled or the file was not written
    // (any old file is then left as it was). When the file's layout left the resolution table's
    // last entry out (the first test card takes its record), the operator is told which entry and
    // how to keep it.
    bool User_SaveALL(int& items);
    // `fileName` empty: the operator chooses the file. `items` 0: the operator chooses the items
    // among those the file holds (the choice comes back); otherwise the items wanted. True when
    // the file was read and the tables replaced. A file refused as a whole gets one box naming it
    // and the reason, and changes nothing.
    bool User_LoadALL(QWidget* owner, const QString& fileName, int& items);

private:
    void choose(QWidget* owner, int offered, const QString& note, int& chosen);
    void tellResolutionLeftOut(int entry);

    AppContext& m_ctx;
    ItemChooser m_choose;
};
