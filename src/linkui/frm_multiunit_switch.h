#pragma once
// The multi-unit window: up to four scalers ("units"), one row each. A row's Add/Remove button
// configures or forgets the unit; its select button makes it the active unit. While a unit is not
// active it keeps its own copy of the presets, button definitions and parameter values, so each
// scaler's values stay with it when the operator switches between them. Only the link settings
// and the configured flag of each unit are stored (configuration sections "MultiUnitControl<n>").
//
// A unit number from the store that the array does not hold counts as not configured; storing
// into it is refused and reported.

#include "main_services.h"

#include <QWidget>
#include <array>

struct AppContext;
class QButtonGroup;
class QLabel;
class QPushButton;
class QToolButton;

class frm_multiunit_switch : public QWidget {
    Q_OBJECT
public:
    static constexpr int Rows = 4;
    // The longest unit name; a longer answer keeps its last characters.
    static constexpr int MaxNameLength = 24;

    frm_multiunit_switch(AppContext& ctx, MainWindowServices services, QWidget* parent = nullptr);

    // Stores the active unit: its copies of the live tables, its link (keeping its own name), the
    // row's texts and the configuration.
    void multiunit_store();
    // Enables row `row`'s labels and writes the unit's values into it.
    void multiunit_update(int row);

    void chk_scaleren_Click(int index);
    void cmd_Restorescaler_Click(int index);

    QPushButton* addButton(int row) const { return m_add.at(size_t(row)); }
    QToolButton* selectButton(int row) const { return m_select.at(size_t(row)); }
    // Row value labels: 0 mode, 1 port, 2 parameter, 3 name.
    QLabel* valueLabel(int row, int which) const {
        return m_values.at(size_t(row)).at(size_t(which));
    }

private:
    void Form_Load();
    void setConfiguredLook(int row, bool configured);
    // Writes the row texts of a unit whose link type is 0 or 1; any other type keeps them.
    void writeRowTexts(int row);
    // Draws the state again after a unit was added or removed (the caption names the active unit
    // while it is configured). The scaler is drawn on-line only while it counts as on-line over
    // an open link; one drawn on-line over a link that is not open is drawn off-line; an off-line
    // state stays as it is.
    void drawLinkState();

    AppContext& m_ctx;
    MainWindowServices m_services;
    bool m_loading = false;
    std::array<QPushButton*, Rows> m_add{};
    std::array<QToolButton*, Rows> m_select{};
    QButtonGroup* m_selectGroup = nullptr;
    std::array<std::array<QLabel*, 4>, Rows> m_captions{};
    std::array<std::array<QLabel*, 4>, Rows> m_values{};
};
