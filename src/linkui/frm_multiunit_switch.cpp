/*
 * Builds a tool window with one row per scaler slot, where each slot keeps a link and copies of
 * the presets, buttons and data-type table. The Add toggle either asks for a name and copies the
 * current link and tables into the slot, or forgets the slot. The select button first stores the
 * active unit's live tables into its slot, then loads the chosen slot's tables into AppState and
 * reopens the link. CurrentLink.CommsActiveChannel names the active slot and is shared by all of
 * these paths. m_loading silences both handlers while Form_Load checks buttons from code.
 */
#include "frm_multiunit_switch.h"

#include "app_context.h"
#include "config_store.h"
#include "link_state.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {
const QString kModule = QStringLiteral("frm_multiunit_switch");

// These are the colours of the row's toggle: red while it reads "Add", green once it reads
// "Remove".
const QColor kAddRed(192, 0, 0);
const QColor kRemoveGreen(0, 192, 0);

// Where the row's values start.
constexpr int kValueLeft = 176;

// Row i starts 960 twips (64 pixels) below row i-1.
constexpr int rowTop(int i) {
    // Row 2 starts at 6 + 64 * 2 = 134 pixels.
    return 6 + 64 * i;
}
} // namespace

frm_multiunit_switch::frm_multiunit_switch(AppContext& ctx, MainWindowServices services,
                                           QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ctx(ctx), m_services(std::move(services)) {
    setObjectName(QStringLiteral("frm_multiunit_switch"));
    setWindowTitle(QStringLiteral("Multi-Scaler Selection"));
    // Wide enough for the longest unit name in the widest letters: a name is shown whole.
    const int valueWidth =
        qMax(fontMetrics().horizontalAdvance(QString(MaxNameLength, QLatin1Char('W'))),
             fontMetrics().horizontalAdvance(QString(MaxNameLength, QLatin1Char('M')))) +
        4;
    // The design's twips are divided by 15 per pixel (4125 / 15 = 275 wide). The window grows only
    // when the value column needs more room.
    setFixedSize(qMax(4125 / 15, kValueLeft + valueWidth + 4), 4065 / 15);
    setAutoFillBackground(true);

    // The group's ids are the row numbers, so only one unit is selected at a time.
    m_selectGroup = new QButtonGroup(this);
    m_selectGroup->setExclusive(true);
    static const char* const kCaptions[] = {"Mode:", "Port :", "Parameter:", "Name:"};
    static const char* const kCaptionNames[] = {"lbl_mode", "lbl_Port", "lbl_address", "lbl_name"};
    static const char* const kTitles[] = {"lbl_scalera", "lbl_scalerb", "lbl_scalerc",
                                          "lbl_scalerd"};
    for (int i = 0; i < Rows; ++i) {
        const int y = rowTop(i);
        const QString idx = QStringLiteral("(%1)").arg(i);
        auto* title = new QLabel(QStringLiteral("Scaler %1").arg(i + 1), this);
        title->setObjectName(QString::fromLatin1(kTitles[i]));
        QFont f = title->font();
        f.setBold(true);
        f.setUnderline(true);
        title->setFont(f);
        title->setGeometry(8, y, 90, 16);

        auto* add = new QPushButton(QStringLiteral("Add"), this);
        add->setObjectName(QStringLiteral("chk_scaleren") + idx);
        add->setCheckable(true);
        add->setGeometry(8, y + 20, 58, 24);
        m_add[size_t(i)] = add;
        // toggled fires for changes made in code as well as clicks. The handler ignores those made
        // while m_loading is set.
        connect(add, &QPushButton::toggled, this, [this, i] { chk_scaleren_Click(i); });

        auto* select = new QToolButton(this);
        select->setObjectName(QStringLiteral("cmd_Restorescaler") + idx);
        select->setCheckable(true);
        select->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
        select->setToolTip(QStringLiteral("Select this scaler"));
        select->setGeometry(72, y + 18, 28, 28);
        m_selectGroup->addButton(select, i);
        m_select[size_t(i)] = select;
        // Only the button turning on switches units. The exclusive group turns the old one off.
        connect(select, &QToolButton::toggled, this, [this, i](bool on) {
            if (on)
                cmd_Restorescaler_Click(i);
        });

        for (int k = 0; k < 4; ++k) {
            auto* c = new QLabel(QString::fromLatin1(kCaptions[k]), this);
            c->setObjectName(QString::fromLatin1(kCaptionNames[k]) + idx);
            // Each row has four caption and value pairs, 14 pixels apart. The value order (mode,
            // port, address or parameters, name) is the order writeRowTexts fills.
            c->setGeometry(106, y + 2 + 14 * k, 68, 14);
            auto* v = new QLabel(QStringLiteral("-"), this);
            v->setObjectName(QString::fromLatin1(kCaptionNames[k]) + QStringLiteral("_txt") + idx);
            v->setGeometry(kValueLeft, y + 2 + 14 * k, valueWidth, 14);
            m_captions[size_t(i)][size_t(k)] = c;
            m_values[size_t(i)][size_t(k)] = v;
        }
        // Every row starts unconfigured, and Form_Load restyles the configured ones.
        setConfiguredLook(i, false);
    }
    Form_Load();
}

void frm_multiunit_switch::setConfiguredLook(int row, bool configured) {
    QPushButton* add = m_add[size_t(row)];
    add->setText(configured ? QStringLiteral("Remove") : QStringLiteral("Add"));
    const QColor c = configured ? kRemoveGreen : kAddRed;
    add->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; }").arg(c.name()));
    m_select[size_t(row)]->setEnabled(configured);
}

void frm_multiunit_switch::Form_Load() {
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("form_load"));
    // With m_loading set, the setChecked calls below do not prompt for names or switch units.
    m_loading = true;
    // All select buttons start disabled. setConfiguredLook enables only those of configured rows.
    for (QToolButton* b : m_select)
        b->setEnabled(false);
    for (size_t n = 0; n < size_t(Rows); ++n) {
        const int row = int(n);
        // If the operator stops at an error, the remaining rows keep their unconfigured look.
        // m_loading is still cleared afterwards.
        if (!step([&] {
                // A row beyond the configured units is an unconfigured row.
                MultiUnitRecord* unit =
                    n < s.MultiUnitArray.size() ? &s.MultiUnitArray[n] : nullptr;
                if (unit && unit->Enabled == VB_TRUE) {
                    MultiUnitRecord& u = *unit;
                    m_add[n]->setChecked(true);
                    setConfiguredLook(row, true);
                    // The active unit's select button starts checked.
                    if (row == s.CurrentLink.CommsActiveChannel)
                        m_select[n]->setChecked(true);
                    // A configured unit with no valid tables takes the current ones, so switching
                    // to it later has something to load.
                    if (u.DataValid == VB_FALSE) {
                        u.PresetsCopy = s.PresetArray;
                        u.ButtonsCopy = s.ButtonDefs;
                        u.DataTypesCopy = s.DataTypeTable;
                        u.DataValid = VB_TRUE;
                    }
                    multiunit_update(row);
                } else {
                    setConfiguredLook(row, false);
                    for (QLabel* l : m_captions[n])
                        l->setEnabled(false);
                    for (QLabel* l : m_values[n])
                        l->setEnabled(false);
                }
            }))
            break;
    }
    m_loading = false;
}

void frm_multiunit_switch::writeRowTexts(int row) {
    // at() needs the row to be inside the array, and the callers check this first.
    const LinkSettings& l = m_ctx.state.MultiUnitArray.at(size_t(row)).Link;
    auto& v = m_values[size_t(row)];
    // A CommsType other than 0 or 1 leaves the row's texts as they were.
    if (l.CommsType == 0) {
        v[0]->setText(QStringLiteral("Ethernet"));
        v[1]->setText(l.CommsEthPort);
        v[2]->setText(l.CommsEthAddress);
        v[3]->setText(l.CommsName);
    } else if (l.CommsType == 1) {
        v[0]->setText(QStringLiteral("Serial"));
        v[1]->setText(l.CommsSerPort);
        v[2]->setText(l.CommsSerParam);
        v[3]->setText(l.CommsName);
    }
}

void frm_multiunit_switch::multiunit_update(int row) {
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("multiunit_update"));
    step([&] {
        // The row must be inside both the window's rows and the array. Otherwise a subscript error
        // is reported and nothing changes.
        if (row < 0 || row >= Rows || size_t(row) >= m_ctx.state.MultiUnitArray.size())
            throw ScalerError(Err::Subscript);
        for (QLabel* l : m_captions[size_t(row)])
            l->setEnabled(true);
        for (QLabel* l : m_values[size_t(row)])
            l->setEnabled(true);
        writeRowTexts(row);
    });
}

void frm_multiunit_switch::multiunit_store() {
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("multiunit_store"));
    const int a = s.CurrentLink.CommsActiveChannel;
    // An active unit the array does not hold (a number the program never wrote) stores nothing.
    if (a < 0 || size_t(a) >= s.MultiUnitArray.size()) {
        // fail() reports the error without an exception, and nothing is copied.
        step.fail(Err::Subscript, QStringLiteral("There is no scaler unit %1 to store").arg(a));
        return;
    }
    MultiUnitRecord& u = s.MultiUnitArray[size_t(a)];
    if (!step([&] {
            u.PresetsCopy = s.PresetArray;
            u.ButtonsCopy = s.ButtonDefs;
            u.DataTypesCopy = s.DataTypeTable;
        }))
        return;
    if (!step([&] {
            // The slot's own name survives the copy of CurrentLink.
            const QString name = u.Link.CommsName;
            u.Link = s.CurrentLink;
            u.Link.CommsName = name;
        }))
        return;
    // The data counts as valid only after both copies went through.
    u.DataValid = VB_TRUE;
    if (!step([&] {
            // The active unit can lie beyond the window's rows. Only a shown row gets its texts.
            if (a < Rows)
                writeRowTexts(a);
        }))
        return;
    // The units are saved before the settings, and the settings only when that save went on.
    if (!step([&] { Reg_SaveMultiUnit(s); }))
        return;
    step([&] { Reg_SaveSettings(s); });
}

void frm_multiunit_switch::cmd_Restorescaler_Click(int index) {
    if (m_loading)
        return;
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("cmd_restorescaler_click"));
    // The active unit is stored only when another one is chosen. If storing stops, the active unit
    // stays as it was.
    if (index != s.CurrentLink.CommsActiveChannel && !step([&] { multiunit_store(); }))
        return;
    // An unknown slot, or one without valid tables, loads nothing. Only the active number changes.
    const bool known = index >= 0 && size_t(index) < s.MultiUnitArray.size();
    if (known && s.MultiUnitArray[size_t(index)].DataValid == VB_TRUE) {
        MultiUnitRecord& u = s.MultiUnitArray[size_t(index)];
        // Nothing goes to either unit while the other unit's tables are put in place.
        setScalerState(m_ctx, ScalerState::Held);
        s.CurrentLink = u.Link;
        s.PresetArray = u.PresetsCopy;
        s.ButtonDefs = u.ButtonsCopy;
        s.DataTypeTable = u.DataTypesCopy;
        // A unit whose scaler does not answer stays drawn off-line (the opening has said so):
        // it is never drawn on-line over a link that is not open.
        bool opened = false;
        // The && chain stops at the first step that leaves, and the return below then keeps the
        // old active number.
        const bool ok = step([&] {
                            if (m_services.openComms)
                                opened = m_services.openComms();
                        }) &&
                        step([&] {
                            if (m_services.refreshButtonStrip)
                                m_services.refreshButtonStrip();
                        }) &&
                        step([&] {
                            if (m_services.setControls)
                                m_services.setControls();
                        }) &&
                        step([&] {
                            if (opened || s.DemoMode) {
                                if (m_services.scalerState)
                                    m_services.scalerState(ScalerState::Online);
                                else
                                    setScalerState(m_ctx, ScalerState::Online);
                            }
                        });
        if (!ok)
            return;
    }
    // The active number changes last, so a switch that stopped keeps the old one.
    s.CurrentLink.CommsActiveChannel = int16_t(index);
}

void frm_multiunit_switch::chk_scaleren_Click(int index) {
    if (m_loading)
        return;
    AppState& s = m_ctx.state;
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("chk_scaleren_click"));
    const size_t i = size_t(index);

    // A checked toggle means Add was just pressed, and an unchecked one means Remove was.
    if (m_add[i]->isChecked()) {
        std::optional<QString> answer;
        if (!step([&] {
                answer = m_ctx.prompter.input(
                    QStringLiteral("Identify scaler"),
                    QStringLiteral("Enter a Name to identify the scaler\r(Example: PIP Device "
                                   "A)\rMax 24 Characters"),
                    QString());
            }))
            return;
        // Both a cancelled prompt (no value) and an empty name undo the Add.
        if (!answer || answer->isEmpty()) {
            m_add[i]->setChecked(false); // runs this handler again, as a removal
            return;
        }
        setConfiguredLook(index, true);
        if (!step([&] {
                // The array grows to i + 2 elements when it is shorter: adding row 1 to an empty
                // array makes it three long.
                if (s.MultiUnitArray.size() < i + 2)
                    s.MultiUnitArray.resize(i + 2);
                MultiUnitRecord& u = s.MultiUnitArray[i];
                u.Enabled = VB_TRUE;
                u.Link = s.CurrentLink;
                u.PresetsCopy = s.PresetArray;
                u.ButtonsCopy = s.ButtonDefs;
                u.DataTypesCopy = s.DataTypeTable;
                u.DataValid = VB_TRUE;
                // right() keeps the last MaxNameLength characters, so a longer name loses its
                // start.
                u.Link.CommsName = answer->right(MaxNameLength);
            }))
            return;
        multiunit_update(index);
        // Checking the select button runs cmd_Restorescaler_Click. That stores the previously
        // active unit and loads this slot's just-copied tables.
        if (!step([&] { m_select[i]->setChecked(true); }))
            return;
        if (!step([&] {
                s.MultiUnitArray[i].Enabled = VB_TRUE;
                s.CurrentLink.CommsActiveChannel = int16_t(index);
                Reg_SaveMultiUnit(s);
            }))
            return;
        step([&] { drawLinkState(); });
        return;
    }

    // Removed: the unit is forgotten, its element (and the active unit number) stay.
    if (!step([&] {
            // The link stays in the element along with the name. Only the tables and the Enabled
            // flag are cleared.
            if (i < s.MultiUnitArray.size()) {
                MultiUnitRecord& u = s.MultiUnitArray[i];
                u.Enabled = VB_FALSE;
                u.PresetsCopy = {};
                u.ButtonsCopy = {};
                u.DataTypesCopy = {};
            }
        }))
        return;
    setConfiguredLook(index, false);
    // An exclusive group will not uncheck its checked button, so exclusivity is lifted for this.
    m_selectGroup->setExclusive(false);
    m_select[i]->setChecked(false);
    m_selectGroup->setExclusive(true);
    for (QLabel* l : m_captions[i])
        l->setEnabled(false);
    for (QLabel* l : m_values[i]) {
        l->setEnabled(false);
        // The values go back to the "-" a new row starts with.
        l->setText(QStringLiteral("-"));
    }
    if (!step([&] { Reg_SaveMultiUnit(s); }))
        return;
    step([&] { drawLinkState(); });
}

void frm_multiunit_switch::drawLinkState() {
    if (!m_services.scalerState)
        return;
    const AppState& s = m_ctx.state;
    // Demo mode draws on-line. An enabled scaler is drawn on-line or off-line by whether the link
    // is open. A disabled one outside demo mode is left as drawn.
    if (s.DemoMode || (s.ScalerDisabled == 0 && m_ctx.link.IsOpen()))
        m_services.scalerState(ScalerState::Online);
    else if (s.ScalerDisabled == 0)
        m_services.scalerState(ScalerState::Offline);
}
