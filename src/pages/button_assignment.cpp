// The "Buttons" page: a function and a name (alias) for each of the ten front-panel buttons. The
// function's position in the list goes to the scaler (data type 170, channel = the button); the
// alias lives only in the panel. Every change rebuilds the button's definition from its
// CustomFunctions row and hands it to the strip. A function without a proposed or default alias
// (Null or blank in the database) gives an empty box, never an error.

#include "app_context.h"
#include "db_values.h"
#include "install_pages.h"
#include "list_loader.h"
#include "page_frame.h"
#include "programmable_buttons.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlDatabase>

namespace {

QComboBox* functionList(PageFrame& f, int index) {
    return f.member<QComboBox>("cbo_buttonSetup", index);
}
QLineEdit* aliasBox(PageFrame& f, int index) {
    return f.member<QLineEdit>("lbl_buttonalias", index);
}

ButtonDef& buttonDef(PageFrame& f, int index) {
    auto& defs = f.context().state.ButtonDefs;
    if (index < 0 || index > 9)
        throw ScalerError(Err::Subscript, QStringLiteral("Subscript out of range"));
    return defs[static_cast<size_t>(index)];
}

std::optional<FunctionAliases> aliasesOf(PageFrame& f, const QString& functionName) {
    QSqlDatabase db = QSqlDatabase::database(f.window().databaseConnection(), false);
    return functionAliases(db, functionName);
}

// The button's definition rebuilt from the chosen function's row and the alias box.
void setupButton(PageFrame& f, int index) {
    QSqlDatabase db = QSqlDatabase::database(f.window().databaseConnection(), false);
    Main_SetupButton(static_cast<int16_t>(index), functionList(f, index)->currentText(),
                     aliasBox(f, index)->text(), db, f.context(), f.window().stripTarget());
}

void functionClick(PageFrame& f, int index) {
    StepRunner step(f.context().errors, PageModule::Main, QStringLiteral("cbo_buttonsetup_click"));
    QComboBox* list = nullptr;
    if (!step([&] { list = functionList(f, index); }) || !list)
        return;
    // A list left without a choice (while it is refilled) chooses nothing.
    const int position = list->currentIndex();
    if (position < 0)
        return;
    // The function's proposed name goes into the box (its Change stores it); a function the
    // database does not know leaves the box as it is.
    std::optional<FunctionAliases> row;
    if (!step([&] { row = aliasesOf(f, list->currentText()); }))
        return;
    if (row && !step([&] { aliasBox(f, index)->setText(row->AlternateName); }))
        return;
    if (!step([&] { buttonDef(f, index).FunctionIndex = static_cast<int16_t>(position); }))
        return;
    if (!step([&] { f.write(DT_BUTTON_OPTION, index, position); }))
        return;
    step([&] { setupButton(f, index); });
}

void aliasChange(PageFrame& f, int index) {
    StepRunner step(f.context().errors, PageModule::Main, QStringLiteral("lbl_buttonalias_change"));
    if (!step([&] { buttonDef(f, index).setAlias(aliasBox(f, index)->text()); }))
        return;
    step([&] { setupButton(f, index); });
}

// A click takes away the blanks that fill a stored alias shown in full.
void aliasClick(PageFrame& f, int index) {
    StepRunner step(f.context().errors, PageModule::Main, QStringLiteral("lbl_buttonalias_click"));
    step([&] {
        QLineEdit* box = aliasBox(f, index);
        const QString trimmed = DbValue::trimBlanks(box->text());
        if (trimmed != box->text())
            box->setText(trimmed);
    });
}

// Leaving an empty box puts the function's default name back.
void aliasLostFocus(PageFrame& f, int index) {
    StepRunner step(f.context().errors, PageModule::Main,
                    QStringLiteral("lbl_buttonalias_lostfocus"));
    QLineEdit* box = nullptr;
    if (!step([&] { box = aliasBox(f, index); }) || !box)
        return;
    if (!DbValue::trimBlanks(box->text()).isEmpty())
        return;
    std::optional<FunctionAliases> row;
    if (!step([&] { row = aliasesOf(f, functionList(f, index)->currentText()); }))
        return;
    if (row)
        step([&] { box->setText(row->AlternateDefault); });
}

} // namespace

void installButtonAssignmentHandlers(PageFrame& frame) {
    PageFrame* f = &frame;
    f->on(QStringLiteral("cbo_buttonSetup_Click"), [f](int i) { functionClick(*f, i); });
    f->on(QStringLiteral("lbl_buttonalias_Change"), [f](int i) { aliasChange(*f, i); });
    f->on(QStringLiteral("lbl_buttonalias_Click"), [f](int i) { aliasClick(*f, i); });
    f->on(QStringLiteral("lbl_buttonalias_LostFocus"), [f](int i) { aliasLostFocus(*f, i); });
}
