/*
 * Connects the resolution editor's widgets to its model and to the shared resolution list. showBox
 * and syncFromModel copy model values into the widgets with m_syncing raised. eventFilter passes
 * the detailed boxes' key releases and focus losses to m_fields. The grid shows ResolutionArray
 * from entry 1 on, row r holding entry r + 1, so entry 0 is never listed. loadRow turns the
 * selected entry into the model's modeline and scaler parameters, and writeEntry turns the scaler
 * parameters back into an entry for Update_resolution and Add_resolution. Serial transfers go
 * through runTransfer, which disables the window and refuses to close it until the transfer
 * returns.
 */
#include "frm_resCreateEdit.h"

#include "app_context.h"
#include "resedit_measures.h"
#include "resolution_transfer.h"
#include "timing_text.h"
#include "window_services.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <utility>

// What the editor's controls do: the records shown in the boxes, the table, the boxes' events,
// the buttons, the menus and the transfers. The layout is in frm_resCreateEdit_layout.cpp.

using Box = DetailedBox;
using timing::shortestNumber;
using Twips::px;

namespace {

const QString kResolutionTitle = QStringLiteral("Resolution");

} // namespace

// ---------------------------------------------------------------------------------------------
// Showing the records

void frm_resCreateEdit::showBox(Box b) {
    // m_boxes is indexed by the DetailedBox value; a slot without a widget is skipped.
    QLineEdit* e = m_boxes[static_cast<size_t>(b)];
    if (!e)
        return;
    const QString& text = m_model.boxText(b);
    if (e->text() == text)
        return;
    // m_syncing is raised so that handlers testing it can treat this write as the window's own;
    // restoring the earlier value rather than clearing it leaves an enclosing call's flag raised.
    const bool was = m_syncing;
    m_syncing = true;
    e->setText(text);
    m_syncing = was;
}

void frm_resCreateEdit::syncFromModel() {
    // m_txtName is null until the layout has built the controls.
    if (!m_txtName)
        return; // still building
    const bool was = m_syncing;
    m_syncing = true;
    // Model values: 1 checked, 2 partially checked, anything else unchecked.
    const auto checkState = [](int v) {
        return v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
    };
    // The main and the detailed interlace boxes show the same model value.
    for (QCheckBox* c : {m_chkInterlaced, m_chkDInterlaced}) {
        // Value 2 needs a tristate box; tristate is switched on here but never off.
        if (m_model.interlacedBox() == 2)
            c->setTristate(true);
        c->setCheckState(checkState(m_model.interlacedBox()));
    }
    m_chkRgb->setCheckState(checkState(m_model.chk_flags_rgb));
    m_chkCcir->setCheckState(checkState(m_model.chk_flags_ccir));
    if (m_txtName->text() != m_model.txt_name)
        m_txtName->setText(m_model.txt_name);
    const PolarityButtons pol = m_model.polarityButtons();
    // The polarity value is a button id shared by the main and detailed groups; an id with no
    // button leaves that group as it is.
    for (QButtonGroup* g : {m_optHPol, m_optDHPol})
        if (QAbstractButton* b = g->button(pol.h))
            b->setChecked(true);
    for (QButtonGroup* g : {m_optVPol, m_optDVPol})
        if (QAbstractButton* b = g->button(pol.v))
            b->setChecked(true);
    const ScalerDisplay& d = m_model.display();
    const std::pair<const char*, const QString*> labels[] = {
        {"txt_title", &d.txt_title},         {"txt_interlaced", &d.txt_interlaced},
        {"txt_hfreq", &d.txt_hfreq},         {"txt_clkline", &d.txt_clkline},
        {"txt_linefield", &d.txt_linefield}, {"txt_hactive", &d.txt_hactive},
        {"txt_vactive", &d.txt_vactive},     {"txt_hstart", &d.txt_hstart},
        {"txt_vstart", &d.txt_vstart},       {"txt_hsync", &d.txt_hsync},
        {"txt_vsync", &d.txt_vsync},         {"txt_pol", &d.txt_pol},
    };
    // Labels are looked up by object name; a name with no label is skipped.
    for (const auto& [name, text] : labels)
        if (QLabel* l = m_labels.value(QString::fromLatin1(name)))
            l->setText(*text);
    m_txtVml->setText(d.txt_vml);
    m_syncing = was;
}

// ---------------------------------------------------------------------------------------------
// Events of the boxes

bool frm_resCreateEdit::eventFilter(QObject* watched, QEvent* event) {
    // A mouse release on the height box fills it from the width and aspect; returning false lets
    // the box handle the click too, skipping the base filter.
    if (watched == m_txtv && event->type() == QEvent::MouseButtonRelease) {
        txtv_Click();
        return false;
    }
    const auto it = m_boxIndex.constFind(watched);
    // Only widgets registered in m_boxIndex get the key and focus reactions.
    if (it != m_boxIndex.constEnd()) {
        const Box b = static_cast<Box>(*it);
        if (event->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Holding a key produces auto-repeated releases; only the final, real release runs the
            // reaction.
            if (!k->isAutoRepeat()) {
                // Qt::Key_Period also comes from the keypad's decimal key, told apart by the
                // keypad modifier.
                const bool period =
                    k->key() == Qt::Key_Period && !(k->modifiers() & Qt::KeypadModifier);
                m_fields.keyUp(b, period);
            }
        } else if (event->type() == QEvent::FocusOut) {
            m_fields.lostFocus(b);
        }
    }
    // Every event is still passed on; this filter never swallows one.
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Load

void frm_resCreateEdit::Form_Load() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("Form_Load"));
    // The && chain stops at the first failing step, but the mode selection and sync below run
    // regardless.
    step([&] { Resolution_table_refresh(); }) && step([&] {
        m_model.selectHPolarity(0);
        m_model.selectVPolarity(0);
    }) &&
        step([&] { m_tabs->setCurrentIndex(0); }) && step([&] { m_model.cmd_clear_Click(); });
    // "Vesa CVT" is chosen at start: the polarity frames are hidden.
    m_optCalcMode->button(1)->setChecked(true);
    // Index 1 hides both polarity frames.
    opt_calcmode_Click(1);
    syncFromModel();
}

void frm_resCreateEdit::opt_calcmode_Click(int index) {
    // Only mode 0 shows the polarity frames.
    m_fraHPol->setVisible(index == 0);
    m_fraVPol->setVisible(index == 0);
}

// ---------------------------------------------------------------------------------------------
// The table

void frm_resCreateEdit::Add_titles() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("Add_titles"));
    step([&] {
        m_grid->setColumnCount(12);
        for (int c = 0; c < 12; ++c) {
            auto* item =
                new QTableWidgetItem(QString::fromLatin1(ResEditMeasures::ColumnTitles[c]));
            // The first and last columns (name and flags) are left-aligned, the rest centred;
            // widths convert from twips through px.
            item->setTextAlignment((c == 0 || c == 11 ? Qt::AlignLeft : Qt::AlignHCenter) |
                                   Qt::AlignVCenter);
            m_grid->setHorizontalHeaderItem(c, item);
            m_grid->setColumnWidth(c, px(ResEditMeasures::ColumnTwips[c]));
        }
    });
}

void frm_resCreateEdit::Resolution_table_refresh() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("Resolution_table_refresh"));
    const ResolutionArrayType& a = m_ctx.state.ResolutionArray;
    // m_selecting is raised around every programmatic change to the grid so that handlers testing
    // it can ignore those changes.
    m_selecting = true;
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_selecting = false;
    Add_titles();
    // Entry 0 is never shown: a list of size 1 gives no rows, and the max keeps size 0 from giving
    // a negative count.
    const int n = static_cast<int>(a.size()) - 1;
    m_selecting = true;
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(std::max(n, 0));
    // Row r is entry r; an entry without a picture size keeps its row, hidden, so that every
    // row still addresses the entry of its number.
    for (int i = 1; i <= n; ++i) {
        // One step per entry, so an entry that fails is reported and the rest still fill their
        // rows.
        step([&] {
            const ResolutionRecord& e = a[static_cast<size_t>(i)];
            // Width and height must both be positive for an entry to be listed.
            if (!(e.HWidth > 0 && e.VHeight > 0)) {
                m_grid->setRowHidden(i - 1, true);
                return;
            }
            // The line frequency is written with shortestNumber, the counts as plain integers,
            // sync and flags as stored.
            const QString fields[12] = {
                e.Name.trimmed(),
                QString::number(e.HWidth),
                QString::number(e.VHeight),
                shortestNumber(e.HFreq),
                QString::number(e.HTotal),
                QString::number(e.VTotal),
                QString::number(e.HSync),
                QString::number(e.VSync),
                QString::number(e.HPos),
                QString::number(e.VPos),
                e.Sync,
                e.Flags,
            };
            for (int c = 0; c < 12; ++c) {
                auto* item = new QTableWidgetItem(fields[c]);
                item->setTextAlignment((c == 0 || c == 11 ? Qt::AlignLeft : Qt::AlignHCenter) |
                                       Qt::AlignVCenter);
                m_grid->setItem(i - 1, c, item);
            }
        });
    }
    // A column is at least as wide as the design has it, and wide enough for what it shows.
    for (int c = 0; c < 12; ++c) {
        m_grid->resizeColumnToContents(c);
        m_grid->setColumnWidth(
            c, std::max(m_grid->columnWidth(c), px(ResEditMeasures::ColumnTwips[c])));
    }
    // The refresh leaves no current row, so currentEntry returns 0 until the operator picks one.
    m_grid->setCurrentCell(-1, -1);
    m_grid->clearSelection();
    m_grid->setUpdatesEnabled(true);
    m_selecting = false;
}

int frm_resCreateEdit::currentEntry() const {
    const int row = m_grid->currentRow();
    const int n = static_cast<int>(m_ctx.state.ResolutionArray.size()) - 1;
    // No current row, a row beyond the list or a hidden row all give 0, which each caller treats
    // as nothing selected; otherwise row 0 is entry 1.
    if (row < 0 || row + 1 > n || m_grid->isRowHidden(row))
        return 0;
    return row + 1;
}

void frm_resCreateEdit::selectRow(int entry) {
    m_selecting = true;
    // Entry k is row k - 1; the row is scrolled to the top of the grid.
    m_grid->setCurrentCell(entry - 1, 0);
    m_grid->selectRow(entry - 1);
    m_grid->scrollToItem(m_grid->item(entry - 1, 0), QAbstractItemView::PositionAtTop);
    m_selecting = false;
}

void frm_resCreateEdit::loadRow() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("grd_resolution_Click"));
    const ResolutionArrayType& a = m_ctx.state.ResolutionArray;
    // Only the unused entry 0 exists: nothing to load.
    if (a.size() <= 1)
        return;
    const int k = currentEntry();
    if (k < 1)
        return;
    const ResolutionRecord& e = a[static_cast<size_t>(k)];
    // The entry came from a file or from the scaler. The scaler's values are derived per line
    // total, and the sync edges must fit 16 bits: an entry that gives neither is reported (a
    // report no number of clicks lets end the program) and changes nothing.
    if (e.HTotal == 0) {
        m_ctx.errors.reportUncounted(kEditorModule, QStringLiteral("grd_resolution_Click"),
                                     Err::DivisionByZero, errorDescription(Err::DivisionByZero));
        return;
    }
    // Sync start is total minus position minus width; sync end is total minus position. Example:
    // HTotal 1344, HPos 160, HSync 136 give 1048 and 1184.
    const int edges[4] = {int(e.HTotal) - e.HPos - e.HSync, int(e.HTotal) - e.HPos,
                          int(e.VTotal) - e.VPos - e.VSync, int(e.VTotal) - e.VPos};
    for (int edge : edges)
        if (!std::in_range<int16_t>(edge)) {
            m_ctx.errors.reportUncounted(
                kEditorModule, QStringLiteral("grd_resolution_Click"), Err::Overflow,
                QStringLiteral("Entry %1: a sync edge of %2 does not fit 16 bits")
                    .arg(k)
                    .arg(edge));
            return;
        }
    // The modeline is built in a copy and stored only once every field is set.
    ModelineRecord m = m_model.modeline;
    if (!step([&] {
            m.Name = e.Name;
            // Clock = line total × line frequency / 1,000,000; 1344 × 48363 gives 64.999872.
            m.PixelClock = double(e.HTotal) * e.HFreq / 1000000;
            m.HDisp = e.HWidth;
            m.HSyncStart = static_cast<int16_t>(edges[0]);
            m.HSyncEnd = static_cast<int16_t>(edges[1]);
            m.HTotal = e.HTotal;
            m.VDisp = e.VHeight;
            m.VSyncStart = static_cast<int16_t>(edges[2]);
            m.VSyncEnd = static_cast<int16_t>(edges[3]);
            m.VTotal = e.VTotal;
            m.Flags = e.Flags;
        }))
        return;
    m_model.modeline = m;
    const QString& sync = e.Sync;
    // Only these four codes change the polarity: the first letter is horizontal, the second
    // vertical, N selecting 0 and P 1. Other sync text keeps the current choice.
    if (sync == QLatin1String("NN") || sync == QLatin1String("NP") || sync == QLatin1String("PN") ||
        sync == QLatin1String("PP")) {
        m_model.selectHPolarity(sync[0] == QLatin1Char('N') ? 0 : 1);
        m_model.selectVPolarity(sync[1] == QLatin1Char('N') ? 0 : 1);
    }
    // The modeline is already stored here; a failed conversion stops before the boxes are refilled
    // and before the row counts as loaded.
    if (!step([&] { Modeline_ToScalerParams(m_model.modeline, m_model.scaler, 0); }))
        return;
    m_model.fill_scaler_parameters();
    m_model.fill_detailed_parameters();
    // Enables the grid's context menu.
    m_rowSelected = true;
}

bool frm_resCreateEdit::ask(const QString& text) {
    // True only for Yes.
    return m_ctx.prompter.message(kResolutionTitle, text, PromptIcon::Question,
                                  PromptButtons::YesNo) == PromptAnswer::Yes;
}

// Copies the model's scaler parameters into e one step per field, stopping at the first step that
// fails; fields written before it keep their new values. Returns whether every step succeeded.
bool frm_resCreateEdit::writeEntry(ResolutionRecord& e, const QString& procedure) {
    StepRunner step(m_ctx.errors, kEditorModule, procedure);
    const ScalerParams& s = m_model.scaler;
    const auto field = [&](int16_t& target, double value) {
        // checkedCast decides whether a value fits int16_t; one that does not fails its step.
        return step([&] { target = checkedCast<int16_t>(value); });
    };
    return step([&] { e.Name = m_model.modeline.Name; }) &&
           step([&] { e.HFreq = timing::roundEven(s.HFreq * 1000); }) &&
           field(e.HTotal, s.ClocksPerLine) && field(e.VTotal, s.LinesPerField) &&
           field(e.HWidth, s.HActive) && field(e.VHeight, s.VActive) && field(e.HPos, s.HStart) &&
           field(e.VPos, s.VStart) && field(e.HSync, s.HSync) && field(e.VSync, s.VSync) &&
           step([&] {
               // N for a sync value of -1, P otherwise, horizontal first: -1 and 0 give "NP", the
               // form loadRow reads back.
               e.Sync = QLatin1String(s.HSyncNegative == -1 ? "N" : "P") +
                        QLatin1String(s.VSyncNegative == -1 ? "N" : "P");
           }) &&
           step([&] { e.Flags = s.Flags; });
}

void frm_resCreateEdit::Update_resolution() {
    const int k = currentEntry();
    if (k < 1)
        return;
    // Writes straight into the listed entry.
    if (!writeEntry(m_ctx.state.ResolutionArray[static_cast<size_t>(k)],
                    QStringLiteral("Update_resolution")))
        return;
    // The refresh clears the selection, so the same entry is selected again.
    Resolution_table_refresh();
    selectRow(k);
}

void frm_resCreateEdit::Add_resolution() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("Add_resolution"));
    ResolutionArrayType& a = m_ctx.state.ResolutionArray;
    const int n = static_cast<int>(a.size()) - 1;
    // Entry numbers stay within 32767, the int16 range; the list is full once entry 32767 exists.
    if (n >= 32767) {
        step.fail(Err::Overflow, errorDescription(Err::Overflow));
        return;
    }
    ResolutionRecord e;
    if (!writeEntry(e, QStringLiteral("Add_resolution")))
        return; // the operator stopped: nothing is appended
    // The new entry's number is n + 1, the row selected below.
    a.push_back(e);
    Resolution_table_refresh();
    selectRow(n + 1);
}

// ---------------------------------------------------------------------------------------------
// Buttons

bool frm_resCreateEdit::detailedChecked() {
    m_model.validate_Detailed();
    m_model.validate_Detailed();
    m_model.validate_Detailed();
    // calc_detailed_parameters runs only after validate_check passes; both must succeed.
    return m_model.validate_check() && m_model.calc_detailed_parameters();
}

void frm_resCreateEdit::cmd_update_Click() {
    // Without a listed entry in the current row there is nothing to update.
    if (currentEntry() < 1)
        return;
    // The question is asked only after the checks succeed.
    if (detailedChecked() && ask(QStringLiteral("Update resolution table ?")))
        Update_resolution();
}

void frm_resCreateEdit::cmd_validate_Click() {
    if (detailedChecked() && ask(QStringLiteral("Add to resolution table ?")))
        Add_resolution();
}

void frm_resCreateEdit::txtv_Click() {
    // Uses the aspect option currently checked.
    fillHeight(m_option1->checkedId(), QStringLiteral("txtv_Click"));
}

void frm_resCreateEdit::Option1_Click(int index) {
    fillHeight(index, QStringLiteral("Option1_Click"));
}

void frm_resCreateEdit::fillHeight(int aspect, const QString& procedure) {
    // Aspect 0 or an empty width does nothing; aspect 3 also needs both ratio boxes.
    if (aspect == 0 || m_txth->text().isEmpty())
        return;
    if (aspect == 3 && (m_aspa->text().isEmpty() || m_aspb->text().isEmpty()))
        return;
    StepRunner step(m_ctx.errors, kEditorModule, procedure);
    double height = 0;
    // An unreadable width or ratio is reported and leaves the height box unchanged.
    if (!step([&] {
            const double width = DetailedFields::localeNumber(m_txth->text());
            // Aspect 1 divides by 1.333, aspect 2 by 1.777777778: a width of 1920 under aspect 2
            // gives 1080.
            if (aspect == 1)
                height = timing::roundEven(width / 1.333);
            else if (aspect == 2)
                height = timing::roundEven(width / 1.777777778);
            else
                height = aspectHeight(width, DetailedFields::localeNumber(m_aspa->text()),
                                      DetailedFields::localeNumber(m_aspb->text()));
        }))
        return;
    m_txtv->setText(timing::wholeNumber(height));
}

void frm_resCreateEdit::cmd_calcscreen_Click() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("cmd_calcscreen_Click"));
    // The flags are set and shown before any check, so they stay changed even when a warning below
    // stops the handler.
    m_model.scaler.Flags = QStringLiteral("R");
    m_model.chk_flags_rgb = 1;
    if (m_chkInterlaced->checkState() == Qt::Checked)
        m_model.scaler.Flags = QStringLiteral("RI");
    m_model.modeline.Flags = m_model.scaler.Flags;
    syncFromModel();
    const auto warn = [this](const QString& text) {
        m_ctx.prompter.message(kResolutionTitle, text, PromptIcon::Warning, PromptButtons::Ok);
    };
    if (m_txth->text().trimmed().isEmpty() || m_txtv->text().trimmed().isEmpty() ||
        m_txtf->text().trimmed().isEmpty()) {
        warn(QStringLiteral("Parameter missing you must enter the screen width, height and "
                            "frame rate"));
        return;
    }
    const auto outside = [](const QString& text, double low, double high) {
        // The range checks use the leading-number reading; the stricter locale reading below can
        // still refuse a text that passes them.
        const double v = timing::leadingNumber(text);
        return v < low || v > high;
    };
    if (outside(m_txth->text(), 100, 2048) || outside(m_txtv->text(), 100, 2048)) {
        warn(QStringLiteral("H / V must be between 100 and 2048"));
        return;
    }
    if (outside(m_txtf->text(), 30, 150)) {
        warn(QStringLiteral("Refresh rate must be between 30 and 150Hz"));
        return;
    }
    // A text that is not a plain number, or a frame rate the formulas refuse, makes no timing:
    // the handler ends there, so nothing old is shown or offered as new.
    bool made = false;
    step([&] {
        const double w = DetailedFields::localeNumber(m_txth->text());
        const double h = DetailedFields::localeNumber(m_txtv->text());
        const double f = DetailedFields::localeNumber(m_txtf->text());
        // Any checked state, partial included, counts as interlaced.
        int16_t interlaced = m_chkInterlaced->checkState() != Qt::Unchecked ? -1 : 0;
        // checkedId 0 is the mode that shows the polarity frames.
        made = m_model.Modeline_ByRefresh(w, h, f, interlaced, m_optCalcMode->checkedId() == 0);
    });
    if (!made)
        return;
    // A failing fill stops before the question.
    if (!m_model.fill_detailed_parameters())
        return;
    if (ask(QStringLiteral("Add to resolution table ?")))
        Add_resolution();
}

// ---------------------------------------------------------------------------------------------
// Menus

void frm_resCreateEdit::gridContextMenu(const QPoint& pos) {
    // The edit menu needs listed entries and a row that loadRow has loaded.
    if (m_ctx.state.ResolutionArray.size() <= 1 || !m_rowSelected)
        return;
    m_editMenu->popup(m_grid->viewport()->mapToGlobal(pos));
}

void frm_resCreateEdit::mnu_edit_delete_Click() {
    ResolutionArrayType& a = m_ctx.state.ResolutionArray;
    const int n = static_cast<int>(a.size()) - 1;
    if (n <= 0)
        return;
    // Uses the grid row directly: row r deletes entry r + 1, and removing the grid row as well
    // keeps that pairing for the rows below. No question is asked.
    const int k = m_grid->currentRow() + 1;
    if (k < 1 || k > n)
        return;
    a.erase(a.begin() + k);
    m_selecting = true;
    m_grid->removeRow(k - 1);
    m_selecting = false;
}

void frm_resCreateEdit::mnu_modeline_Click() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("mnu_modeline_Click"));
    const std::optional<QString> answer = m_ctx.prompter.input(
        QStringLiteral("Modeline Calculation"), QStringLiteral("Enter Linux style modeline :"),
        QStringLiteral("Modeline \"1024x768\" 48.16  1024 1048 1112 1216   768  768  769  791"));
    // The prompt offers an example modeline as default text; no answer or a blank one ends the
    // handler.
    if (!answer || answer->trimmed().isEmpty())
        return;
    // A text that does not read as a modeline is reported and offers nothing for the table.
    QString text = *answer;
    int16_t interlaced = 0;
    bool parsed = false;
    step([&] {
        m_model.Modeline_Parse(text, interlaced);
        // Reached only when Modeline_Parse returns without raising; otherwise the step reports the
        // error.
        parsed = true;
    });
    if (!parsed)
        return;
    // As in cmd_calcscreen_Click, the flags become "R" and are shown.
    m_model.scaler.Flags = QStringLiteral("R");
    m_model.chk_flags_rgb = 1;
    m_model.modeline.Flags = m_model.scaler.Flags;
    syncFromModel();
    if (!m_model.fill_detailed_parameters())
        return;
    if (ask(QStringLiteral("Add to resolution table ?")))
        Add_resolution();
}

void frm_resCreateEdit::mnu_file_load_Click() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("mnu_file_load_Click"));
    // The grid is emptied and titled before opening; the refresh afterwards shows whatever the
    // list then holds, also after a failed open.
    m_selecting = true;
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_selecting = false;
    Add_titles();
    step([&] { m_file.Resolution_Open(); });
    Resolution_table_refresh();
}

void frm_resCreateEdit::mnu_file_save_Click() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("mnu_file_save_Click"));
    step([&] { m_file.Resolution_SaveAs(); });
}

void frm_resCreateEdit::setTransferRunning(bool running) {
    // Window events run while the link waits: nothing else of the window may start meanwhile, and
    // the window must outlive the transfer.
    m_transferRunning = running;
    menuBar()->setEnabled(!running);
    centralWidget()->setEnabled(!running);
}

void frm_resCreateEdit::closeEvent(QCloseEvent* event) {
    // A close request during a transfer is refused.
    if (m_transferRunning) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool frm_resCreateEdit::runTransfer(const QString& caption, bool (*transfer)(AppContext&, QWidget*),
                                    const QString& doneText) {
    // Returns false only when the port will not open, with the window already enabled again;
    // otherwise it returns true whatever the transfer did, and done only decides whether the
    // success message appears.
    setTransferRunning(true);
    // Closing first lets the link reopen on the channel currently chosen.
    m_ctx.link.CloseLink();
    if (!m_ctx.link.OpenLink(m_ctx.state.CurrentLink.CommsActiveChannel)) {
        setTransferRunning(false);
        m_ctx.prompter.message(QStringLiteral("Serial port error"),
                               QStringLiteral("Couldn't open serial port"), PromptIcon::Warning);
        return false;
    }
    frm_progress& progress = m_progress.window();
    progress.Show(this);
    progress.setCaption(caption);
    // The transfer gets the progress window as its parent widget.
    const bool done = transfer(m_ctx, &progress);
    setTransferRunning(false);
    if (done)
        m_ctx.prompter.message(QStringLiteral("Video Mode Generator"), doneText);
    // The link is closed and the progress window unloaded only after the success message.
    m_ctx.link.CloseLink();
    progress.Unload();
    return true;
}

void frm_resCreateEdit::mnu_scaler_program_Click() {
    // Entry 0 alone means there is nothing to program.
    if (m_ctx.state.ResolutionArray.size() <= 1) {
        m_ctx.prompter.message(QStringLiteral("Video Mode Generator"),
                               QStringLiteral("No Resolution data to program"));
        return;
    }
    runTransfer(QStringLiteral("Programming Resolutions"), &Resolution_Program,
                QStringLiteral("Resolutions programmed"));
}

void frm_resCreateEdit::mnu_scaler_read_Click() {
    // The table is refreshed whenever the port opened, also after a read that did not finish.
    if (runTransfer(QStringLiteral("Reading Resolutions"), &Resolution_Read,
                    QStringLiteral("Resolution information read")))
        Resolution_table_refresh();
}

void frm_resCreateEdit::mnu_about_guide_Click() {
    // Each click makes a new tip window, with this window as its parent.
    auto* tip = new frm_resCreateEdit_Tip(this);
    tip->show();
}
