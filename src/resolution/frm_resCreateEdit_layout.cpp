/*
 * Builds every widget of the resolution editor window and ties each one to ResolutionEditorModel:
 * the Quick Guide dialog, the menu bar with the table's pop-up Edit menu, the quick and detailed
 * tabs, the resolution table and a hidden holder for the modeline controls. Most input widgets
 * forward changes through a model setter, and those handlers return early while m_syncing is set,
 * so syncFromModel can write the model's values back into the widgets without echoing them into
 * the model. Detailed boxes are recorded in m_boxes by DetailedBox and in m_boxIndex by widget,
 * and they pass their events through this window's eventFilter. The constructor sets the model and
 * field callbacks, then runs buildWindow, and runs Form_Load only after that, once the widgets the
 * callbacks touch exist.
 */
#include "frm_resCreateEdit.h"

#include "app_context.h"
#include "config_store.h"
#include "resedit_measures.h"
#include "window_services.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The window's layout: its Quick Guide, the menus, the two tabs, the table and the controls the
// design keeps hidden. What the controls do is in frm_resCreateEdit.cpp.

using Box = DetailedBox;
using Twips::px;

namespace {

// Serves both as the window's object name and as the key it is registered under in ctx.forms, so
// the two always match.
const QString kWindowName = QStringLiteral("frm_resCreateEdit");

// Gives array-style members one name each, as in memberName("opt_hpol", 1) -> "opt_hpol(1)", so
// each button in a group keeps its own findable object name.
QString memberName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// The picture of a sync pulse for the polarity buttons: a line that dips (negative) or rises
// (positive) in the middle.
QIcon pulseIcon(bool positive) {
    // The 28 x 16 size matches the icon size the polarity tool buttons set, so the picture is
    // never scaled.
    QPixmap pm(28, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 2));
    // Y grows downward: positive rests at y=13 and pulses up to y=3, negative rests at y=3 and
    // dips to y=13, with the pulse running from x=9 to x=19 of a 1..27 line.
    const int rest = positive ? 13 : 3;
    const int pulse = positive ? 3 : 13;
    const QPoint pts[] = {{1, rest}, {9, rest}, {9, pulse}, {19, pulse}, {19, rest}, {27, rest}};
    p.drawPolyline(pts, 6);
    return QIcon(pm);
}

} // namespace

// =============================================================================================
// Quick Guide

frm_resCreateEdit_Tip::frm_resCreateEdit_Tip(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frm_resCreateEdit_Tip"));
    setWindowTitle(QStringLiteral("Quick Guide"));
    // The dialog deletes itself once closed, so whoever opens it need not keep or free the
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    auto* white = new QFrame(this);
    white->setAutoFillBackground(true);
    QPalette pal = white->palette();
    pal.setColor(QPalette::Window, Qt::white);
    white->setPalette(pal);
    auto* inner = new QVBoxLayout(white);
    auto* title = new QLabel(QStringLiteral("Quick Guide"), white);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    inner->addWidget(title);
    auto* text = new QPlainTextEdit(white);
    text->setObjectName(QStringLiteral("Text1"));
    text->setFrameShape(QFrame::NoFrame);
    text->setReadOnly(true);
    // The scroll bar stays visible even when the guide fits.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setPlainText(guideText());
    inner->addWidget(text);
    outer->addWidget(white);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    // OK accepts the dialog, which closes it and, through WA_DeleteOnClose, frees it.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addStretch();
    outer->addLayout(row);
    resize(480, 400);
    // Aligns the two centres: for a 480 x 400 dialog rect().center() is (239, 199), so an owner
    // centred at (500, 400) puts the dialog's corner at (261, 201).
    if (owner)
        move(owner->geometry().center() - rect().center());
}

QString frm_resCreateEdit_Tip::guideText() {
    // Lines are joined with "\r\n"; each empty QString in the list becomes a blank line between
    // paragraphs.
    const QString crlf = QStringLiteral("\r\n");
    const QStringList lines = {
        QStringLiteral("Simple resolution creation"),
        QString(),
        QStringLiteral("1. Select Create New Resolution, enter the required Horizontal and "
                       "Vertical resolution and the required refresh rate."),
        QStringLiteral("2. Setting an aspect ratio by entering a custom value or by using the "
                       "presets will force the Vertical resolutionto the correct value for the "
                       "selected ratio."),
        QStringLiteral("3. Finally set the sync polarity and the interlaced flag."),
        QStringLiteral("4. Press the Create New button in order to generate the resolution "
                       "information."),
        QStringLiteral("This window also shows the parameters that can be entered directly into "
                       "the scaler using the 'Adjust image parameters' menu."),
        QString(),
        QStringLiteral("or by a firmware update."),
        QString(),
        QStringLiteral("Advanced Create and edit"),
        QString(),
        QStringLiteral("1. Select detailed timing, in this screen detailed information can be "
                       "entered for a resolution.\r2. The application will try to complete any "
                       "missing information when the Create New key is pressed, once all the "
                       "tining information is known the resolution can be added to the "
                       "resolution table."),
        QStringLiteral("3. Alternativly a resolution can be selected from the resolution table "
                       "and then edited using this screen.  When the resolution is as required "
                       "press the Update button to chenge the resolution table entry."),
        QString(),
        QStringLiteral("Modeline usage"),
        QString(),
        QStringLiteral("By using the tools->Linux modeline menu it is possible to convert a "
                       "'Linux' style modeline into one suitable for the scaler."),
    };
    // One element has a bare "\r" inside its text, which is kept as it is in the result.
    return lines.join(crlf);
}

// =============================================================================================
// The window

frm_resCreateEdit::frm_resCreateEdit(AppContext& ctx, QWidget* owner)
    : QMainWindow(owner, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                             Qt::CustomizeWindowHint),
      m_ctx(ctx), m_model(ctx.prompter, ctx.errors), m_fields(m_model, ctx.errors),
      m_file(ctx.state, ctx.prompter), m_progress(ctx.state) {
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Resolution calculator tool"));
    // With WA_DeleteOnClose the window frees itself on close, so the pointer kept in ctx.forms
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // m_file saves settings only through this callback, which runs Reg_SaveSettings on the shared
    // state, so the file object needs nothing of the window.
    m_file.setSaveSettings([this] { Reg_SaveSettings(m_ctx.state); });
    m_ctx.forms.add(this, kWindowName);

    // showBox and syncFromModel work on widgets, so these callbacks are only useful once
    // buildWindow has run; they are in place before Form_Load so anything it changes reaches the
    // screen.
    m_fields.onShown = [this](Box b) { showBox(b); };
    m_model.onDisplayChanged = [this] { syncFromModel(); };

    buildWindow();
    // Uses width() and height() after buildWindow has fixed the size, so the window really is
    // centred on its owner.
    if (owner)
        move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
    // Runs last, when every widget the model or fields may touch already exists.
    Form_Load();
}

// Members and child widgets are destroyed after this body; clearing the callbacks keeps the model
// and fields from calling back into a window that is being torn down.
frm_resCreateEdit::~frm_resCreateEdit() {
    m_model.onDisplayChanged = nullptr;
    m_fields.onShown = nullptr;
}

void frm_resCreateEdit::buildWindow() {
    // The menus come first so the menu bar is part of the size taken by setFixedSize at the end.
    buildMenus();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    m_tabs = new QTabWidget(client);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // Positions are given in the design's twips and turned into pixels by px, like the grid below.
    m_tabs->setGeometry(px(120), px(120), px(8535), px(4575));
    m_tabs->addTab(buildQuickTab(), QStringLiteral("Create New Resolution"));
    // "&&" shows one literal ampersand; a single "&" would mark a mnemonic instead.
    m_tabs->addTab(buildDetailedTab(), QStringLiteral("Advanced Create && Edit Resolution"));

    m_grid = new QTableWidget(client);
    m_grid->setObjectName(QStringLiteral("grd_resolution"));
    m_grid->setGeometry(px(120), px(4800), px(8535), px(2175));
    m_grid->setColumnCount(12);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->horizontalHeader()->setMinimumSectionSize(10);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // The table is read-only; an entry is changed on the tabs and written back by Update.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Whole-row, single selection: one selected row stands for one resolution entry.
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(false);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont gridFont = m_grid->font();
    gridFont.setPointSizeF(gridFont.pointSizeF() * 0.85);
    m_grid->setFont(gridFont);
    m_grid->horizontalHeader()->setFont(gridFont);
    // Moving to another cell loads its row, and so does a click; a click that moved the current
    // cell has loaded the row already.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row) {
        // Example: moving from row 1 to row 3 by a click first fires currentCellChanged(3), which
        // loads row 3 and sets m_enteredRow to 3; the click then sees 3, resets it to -1 and
        // skips. A second click on row 3 sees -1 and loads again.
        if (row == m_enteredRow) {
            m_enteredRow = -1;
            return;
        }
        loadRow();
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Nothing loads while m_selecting is set, so code that moves the current cell itself does
        // not reload the tabs; a row below 0 means there is no current cell.
        if (m_selecting || row < 0)
            return;
        m_enteredRow = row;
        loadRow();
    });
    // A right-click goes to gridContextMenu, the only place the Edit menu can be reached from.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            &frm_resCreateEdit::gridContextMenu);

    buildHiddenControls(client);
    // The window's size is locked to its content, which agrees with the fixed-size client area and
    // the fixed-size window hint.
    setFixedSize(sizeHint());
}

void frm_resCreateEdit::buildMenus() {
    // Each action is kept in m_actions under its object name, which is how menuItem finds it;
    // using this as the connection context ends the connection with the window.
    auto add = [this](QMenu* menu, const char* name, const char* caption, auto slot) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        m_actions.insert(a->objectName(), a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnu_file"));
    add(file, "mnu_file_load", "&Load", [this] { mnu_file_load_Click(); });
    add(file, "mnu_file_save", "&Save as", [this] { mnu_file_save_Click(); });
    // Exit goes through close(), so it takes the same closeEvent path as the title-bar close
    // button.
    add(file, "mnu_file_exit", "&Exit", [this] { close(); });

    // The Edit menu is not on the bar: it is the table's pop-up menu.
    m_editMenu = new QMenu(QStringLiteral("&Edit"), this);
    m_editMenu->setObjectName(QStringLiteral("menu_edit"));
    add(m_editMenu, "mnu_edit_delete", "&Delete", [this] { mnu_edit_delete_Click(); });

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnu_tools"));
    add(tools, "mnu_modeline", "&Linux modeline", [this] { mnu_modeline_Click(); });

    QMenu* scaler = bar->addMenu(QStringLiteral("&Scaler"));
    scaler->setObjectName(QStringLiteral("mnu_scaler"));
    add(scaler, "mnu_scaler_read", "&Read", [this] { mnu_scaler_read_Click(); });
    add(scaler, "mnu_scaler_program", "&Program", [this] { mnu_scaler_program_Click(); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnu_about"));
    add(help, "mnu_about_show", "&About", [this] {
        if (m_about)
            m_about(this);
    });
    add(help, "mnu_about_guide", "&User Guide", [this] { mnu_about_guide_Click(); });
}

QWidget* frm_resCreateEdit::buildQuickTab() {
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(6, 6, 6, 6);

    // Left: the entry.
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    auto* size = new QGridLayout;
    size->setVerticalSpacing(2);
    size->addWidget(new QLabel(QStringLiteral("Horizontal")), 0, 0);
    size->addWidget(new QLabel(QStringLiteral("Vertical")), 0, 2);
    m_txth = new QLineEdit;
    m_txth->setObjectName(QStringLiteral("txth"));
    m_txth->setToolTip(QStringLiteral("Enter the H width"));
    m_txtv = new QLineEdit;
    m_txtv->setObjectName(QStringLiteral("txtv"));
    m_txtv->setToolTip(QStringLiteral("Enter the V height"));
    // txtv's events pass through this window's eventFilter before the box handles them.
    m_txtv->installEventFilter(this);
    size->addWidget(m_txth, 1, 0);
    size->addWidget(new QLabel(QStringLiteral("X")), 1, 1);
    size->addWidget(m_txtv, 1, 2);
    size->addWidget(new QLabel(QStringLiteral("Frame Rate :")), 2, 0);
    m_txtf = new QLineEdit;
    m_txtf->setObjectName(QStringLiteral("txtf"));
    m_txtf->setToolTip(QStringLiteral("Enter the refresh rate"));
    size->addWidget(m_txtf, 2, 2);
    size->addWidget(new QLabel(QStringLiteral("Hz")), 2, 3);
    left->addLayout(size);

    auto* aspect = new QGroupBox(QStringLiteral("Constrain Aspect Ratio"));
    aspect->setObjectName(QStringLiteral("fra_aspect"));
    auto* ag = new QGridLayout(aspect);
    ag->setContentsMargins(6, 2, 6, 4);
    ag->setVerticalSpacing(2);
    // Ids 0 to 3 follow the captions None, 4/3, 16/9 and Custom, which is the same numbering
    // fillHeight takes as its aspect.
    m_option1 = new QButtonGroup(this);
    const char* captions[] = {"None", "4/3", "16/9", "Custom"};
    const char* tips[] = {
        "Select to allow free sizing of V height", "Select to constrain the V height to 4:3",
        "Select to constrain the V height to 16:9", "Select to constrain the V height "};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(captions[i]));
        r->setObjectName(memberName("Option1", i));
        r->setToolTip(QString::fromLatin1(tips[i]));
        m_option1->addButton(r, i);
        ag->addWidget(r, 0, i);
    }
    // setChecked does not emit idClicked, and the connection only comes after it anyway, so
    // Option1_Click does not run while the window is built.
    m_option1->button(3)->setChecked(true);
    // idClicked fires only on the operator's clicks, never on checks made from code.
    connect(m_option1, &QButtonGroup::idClicked, this, &frm_resCreateEdit::Option1_Click);
    auto* custom = new QHBoxLayout;
    m_aspa = new QLineEdit;
    m_aspa->setObjectName(QStringLiteral("txt_aspa"));
    m_aspb = new QLineEdit;
    m_aspb->setObjectName(QStringLiteral("txt_aspb"));
    for (QLineEdit* e : {m_aspa, m_aspb}) {
        e->setToolTip(QStringLiteral("Set for a custom aspect ratio i.e 16/10"));
        e->setMaximumWidth(48);
    }
    custom->addStretch();
    custom->addWidget(m_aspa);
    custom->addWidget(new QLabel(QStringLiteral("/")));
    custom->addWidget(m_aspb);
    ag->addLayout(custom, 1, 0, 1, 4);
    left->addWidget(aspect);

    auto* sync = new QGroupBox(QStringLiteral("Synchronization"));
    auto* sg = new QGridLayout(sync);
    sg->setContentsMargins(6, 2, 6, 4);
    sg->setVerticalSpacing(2);
    m_chkInterlaced = new QCheckBox(QStringLiteral("  Interlaced"));
    m_chkInterlaced->setObjectName(QStringLiteral("chk_interlaced"));
    m_chkInterlaced->setToolTip(QStringLiteral("Select interlaced or non interlaced"));
    sg->addWidget(m_chkInterlaced, 0, 0);
    // Fills the group and frame passed by reference; QButtonGroup is exclusive by default, so only
    // one of the two buttons can be down. Id 0 shows the dipping pulse and id 1 the rising one.
    auto polarityPair = [this](const char* frameName, const QString& caption, const char* name,
                               const QString& tip, QButtonGroup*& group, QGroupBox*& frame) {
        frame = new QGroupBox(caption);
        frame->setObjectName(QString::fromLatin1(frameName));
        frame->setToolTip(tip);
        auto* l = new QHBoxLayout(frame);
        l->setContentsMargins(4, 0, 4, 2);
        group = new QButtonGroup(this);
        for (int i = 0; i < 2; ++i) {
            auto* b = new QToolButton;
            b->setObjectName(memberName(name, i));
            b->setCheckable(true);
            b->setIcon(pulseIcon(i == 1));
            b->setIconSize(QSize(28, 16));
            group->addButton(b, i);
            l->addWidget(b);
        }
    };
    polarityPair("fra_hpol", QStringLiteral("Horizontal"), "opt_hpol",
                 QStringLiteral("Select the horizontal sync polarity"), m_optHPol, m_fraHPol);
    polarityPair("fra_vpol", QStringLiteral("Vertical"), "opt_vpol",
                 QStringLiteral("Select the vertical sync polarity"), m_optVPol, m_fraVPol);
    // GTF has id 0 and CVT id 1; neither is checked here.
    m_optCalcMode = new QButtonGroup(this);
    auto* gtf = new QRadioButton(QStringLiteral("Vesa GTF"));
    gtf->setObjectName(memberName("opt_calcmode", 0));
    gtf->setToolTip(QStringLiteral("Create resolution using the Vesa GTF(tm) standard"));
    auto* cvt = new QRadioButton(QStringLiteral("Vesa CVT"));
    cvt->setObjectName(memberName("opt_calcmode", 1));
    cvt->setToolTip(QStringLiteral("Create resolution using the Vesa CVT(tm) standard"));
    m_optCalcMode->addButton(gtf, 0);
    m_optCalcMode->addButton(cvt, 1);
    sg->addWidget(gtf, 0, 1);
    sg->addWidget(cvt, 0, 2);
    sg->addWidget(m_fraHPol, 1, 0, 1, 2);
    sg->addWidget(m_fraVPol, 1, 2);
    // Leaves room for the 16-pixel-high icons inside the two polarity frames.
    sg->setRowMinimumHeight(1, 50);
    left->addWidget(sync);
    left->addStretch();
    outer->addLayout(left, 1);

    // Right: the result and the button.
    auto* right = new QVBoxLayout;
    auto* screen = new QGroupBox(QStringLiteral("Scaler - On screen values"));
    screen->setObjectName(QStringLiteral("fra_scaler"));
    screen->setToolTip(QStringLiteral("Enter these values in this order directly in to the "
                                      "scaler Adjust image parameters"));
    auto* fg = new QGridLayout(screen);
    fg->setVerticalSpacing(3);
    auto label = [this, screen](const char* name) {
        // Owned by the group box, also the one that never goes into its grid.
        auto* l = new QLabel(screen);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(56);
        l->setFrameShape(QFrame::StyledPanel);
        m_labels.insert(l->objectName(), l);
        return l;
    };
    // Each row has a caption and one or two result label names; a null second name leaves column 2
    // empty for that row.
    const std::pair<const char*, std::array<const char*, 2>> rows[] = {
        {"Interlaced", {"txt_interlaced", nullptr}},   {"HFreq ", {"txt_hfreq", nullptr}},
        {"Clk/Line", {"txt_clkline", nullptr}},        {"Lines/Field", {"txt_linefield", nullptr}},
        {"HV active", {"txt_hactive", "txt_vactive"}}, {"HV start", {"txt_hstart", "txt_vstart"}},
        {"HV sync", {"txt_hsync", "txt_vsync"}},       {"Sync polartity", {"txt_pol", nullptr}},
    };
    int r = 0;
    for (const auto& [caption, names] : rows) {
        fg->addWidget(new QLabel(QString::fromLatin1(caption)), r, 0);
        fg->addWidget(label(names[0]), r, 1);
        if (names[1])
            fg->addWidget(label(names[1]), r, 2);
        ++r;
    }
    // txt_title is created through label so that it sits in m_labels, but it stays hidden and
    // outside the grid.
    QLabel* title = label("txt_title");
    title->hide();
    right->addWidget(screen);
    auto* calc = new QPushButton(QStringLiteral("&Create New"));
    calc->setObjectName(QStringLiteral("cmd_calcscreen"));
    calc->setToolTip(QStringLiteral("Calculate the Scaler Modeline and Scaler parameters"));
    calc->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    connect(calc, &QPushButton::clicked, this, [this] { cmd_calcscreen_Click(); });
    right->addWidget(calc);
    right->addStretch();
    outer->addLayout(right, 1);

    // Mirroring between the tabs and the records.
    connect(m_chkInterlaced, &QCheckBox::stateChanged, this, [this](int v) {
        // PartiallyChecked maps to 2, checked to 1 and anything else to 0; the detailed tab's
        // Interlaced box feeds the same setter, so both tabs share one value.
        if (!m_syncing)
            m_model.setInterlacedBox(v == Qt::Checked ? 1 : v == Qt::PartiallyChecked ? 2 : 0);
    });
    connect(m_optHPol, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // An exclusive group emits idToggled for the button going off and for the one going on;
        // acting only on on calls selectHPolarity once per change.
        if (on && !m_syncing)
            m_model.selectHPolarity(id);
    });
    connect(m_optVPol, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on && !m_syncing)
            m_model.selectVPolarity(id);
    });
    connect(m_optCalcMode, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // Unlike the other handlers this one is not gated by m_syncing, so the calculation mode
        // reacts to changes from code too.
        if (on)
            opt_calcmode_Click(id);
    });
    return page;
}

// Boxes are right-aligned, at most 64 pixels wide, and routed through eventFilter, where
// m_boxIndex maps the watched widget back to its DetailedBox.
QLineEdit* frm_resCreateEdit::detailedBox(Box b, const char* name, const QString& tip) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(tip);
    e->setMaximumWidth(64);
    e->setAlignment(Qt::AlignRight);
    e->installEventFilter(this);
    // Both tables are filled here, so box() and the event filter see each detailed box as soon as
    // it is created.
    m_boxes[static_cast<size_t>(b)] = e;
    m_boxIndex.insert(e, static_cast<int>(b));
    // What the operator types (or pastes) is the box's text at once; the reactions read it when
    // a key is released.
    connect(e, &QLineEdit::textChanged, this, [this, b](const QString& text) {
        if (!m_syncing)
            m_model.setBoxText(b, text);
    });
    return e;
}

QWidget* frm_resCreateEdit::buildDetailedTab() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setSpacing(3);
    outer->setContentsMargins(6, 4, 6, 4);

    // The green area: clock, rates, title and flags.
    auto* green = new QGroupBox;
    green->setObjectName(QStringLiteral("fra_green"));
    // The ID selector limits the background to this group box alone, so the widgets inside it keep
    // their own background.
    green->setStyleSheet(QStringLiteral("QGroupBox#fra_green { background: #c8f0c8; }"));
    auto* gg = new QGridLayout(green);
    gg->setContentsMargins(6, 4, 6, 4);
    gg->setVerticalSpacing(2);
    gg->addWidget(new QLabel(QStringLiteral("Pixel clock :")), 0, 0);
    gg->addWidget(
        detailedBox(Box::txt_pixel, "txt_pixel", QStringLiteral("Pixel clock  (dot clock)")), 0, 1);
    gg->addWidget(new QLabel(QStringLiteral("MHz")), 0, 2);
    gg->addWidget(new QLabel(QStringLiteral("Scan rate :")), 0, 3);
    gg->addWidget(detailedBox(Box::txt_hscanrate, "txt_hscanrate"), 0, 4);
    gg->addWidget(new QLabel(QStringLiteral("KHz")), 0, 5);
    gg->addWidget(new QLabel(QStringLiteral("Frame rate :")), 0, 6);
    gg->addWidget(
        detailedBox(Box::txt_vrefresh, "txt_vrefresh", QStringLiteral(" Vertical refresh rate")), 0,
        7);
    gg->addWidget(new QLabel(QStringLiteral("Hz")), 0, 8);
    gg->addWidget(new QLabel(QStringLiteral("Title :")), 1, 0);
    m_txtName = new QLineEdit;
    m_txtName->setObjectName(QStringLiteral("txt_name"));
    // The title box accepts at most 24 characters.
    m_txtName->setMaxLength(24);
    gg->addWidget(m_txtName, 1, 1, 1, 4);
    m_chkRgb = new QCheckBox(QStringLiteral("  RGB"));
    m_chkRgb->setObjectName(QStringLiteral("chk_flags_rgb"));
    m_chkCcir = new QCheckBox(QStringLiteral("  CCIR "));
    m_chkCcir->setObjectName(QStringLiteral("chk_flags_ccir"));
    m_chkDInterlaced = new QCheckBox(QStringLiteral("  Interlaced"));
    m_chkDInterlaced->setObjectName(QStringLiteral("chk_dinterlaced"));
    auto* flags = new QHBoxLayout;
    flags->addWidget(m_chkRgb);
    flags->addWidget(m_chkCcir);
    flags->addWidget(m_chkDInterlaced);
    flags->addStretch();
    gg->addLayout(flags, 1, 5, 1, 4);
    outer->addWidget(green);

    // The red area: the two timing groups.
    auto* red = new QGroupBox;
    red->setObjectName(QStringLiteral("fra_red"));
    red->setStyleSheet(QStringLiteral("QGroupBox#fra_red { background: #f4cccc; }"));
    auto* rl = new QHBoxLayout(red);
    rl->setContentsMargins(6, 4, 6, 4);
    // One timing row: a count box (pixels or lines) and a time box (us or ms), each with its
    // DetailedBox and object name.
    struct RowDef {
        const char* caption;
        Box count;
        const char* countName;
        Box time;
        const char* timeName;
    };
    // Lays the five rows out in grid rows 1 to 5 below the unit headings in row 0, and puts the
    // sync polarity buttons in row 6; the total tip goes only on the fifth row's count box.
    auto group = [this](const QString& heading, const char* unitCount, const char* unitTime,
                        const RowDef(&rows)[5], const char* polName, QButtonGroup*& pol,
                        const char* totalTip) {
        auto* g = new QGroupBox(heading);
        auto* l = new QGridLayout(g);
        l->setVerticalSpacing(2);
        l->setContentsMargins(4, 2, 4, 2);
        l->addWidget(new QLabel(QString::fromLatin1(unitCount)), 0, 2);
        l->addWidget(new QLabel(QString::fromLatin1(unitTime)), 0, 3);
        for (int i = 0; i < 5; ++i) {
            // The sign column makes the group read as a sum: i=0 gets nothing, i=1 to 3 get "+",
            // and i=4, the total, gets "=".
            const QString sign = i == 4  ? QStringLiteral("=")
                                 : i > 0 ? QStringLiteral("+")
                                         : QString();
            l->addWidget(new QLabel(sign), i + 1, 0);
            l->addWidget(new QLabel(QString::fromLatin1(rows[i].caption)), i + 1, 1);
            l->addWidget(detailedBox(rows[i].count, rows[i].countName,
                                     i == 4 ? QString::fromLatin1(totalTip) : QString()),
                         i + 1, 2);
            l->addWidget(detailedBox(rows[i].time, rows[i].timeName), i + 1, 3);
        }
        auto* pl = new QHBoxLayout;
        pl->addWidget(new QLabel(QStringLiteral("Sync :")));
        // Same id numbering as the quick tab: 0 is the dipping pulse and 1 the rising one, both
        // passed to the same selectHPolarity and selectVPolarity.
        pol = new QButtonGroup(this);
        for (int i = 0; i < 2; ++i) {
            auto* b = new QToolButton;
            b->setObjectName(memberName(polName, i));
            b->setCheckable(true);
            b->setIcon(pulseIcon(i == 1));
            b->setIconSize(QSize(28, 16));
            pol->addButton(b, i);
            pl->addWidget(b);
        }
        pl->addStretch();
        l->addLayout(pl, 6, 1, 1, 3);
        return g;
    };
    const RowDef hRows[5] = {
        {"Active :", Box::txt_hactivep, "txt_hactivep", Box::txt_hactiveu, "txt_hactiveu"},
        {"Front porch :", Box::txt_hfrontp, "txt_hfrontp", Box::txt_hfrontu, "txt_hfrontu"},
        {"Sync width :", Box::txt_hsyncp, "txt_hsyncp", Box::txt_hsyncu, "txt_hsyncu"},
        {"Back porch :", Box::txt_hbackp, "txt_hbackp", Box::txt_hbacku, "txt_hbacku"},
        {"Total clk/ln:", Box::txt_htotalp, "txt_htotalp", Box::txt_htotalu, "txt_htotalu"},
    };
    const RowDef vRows[5] = {
        {"Active :", Box::txt_vactivel, "txt_vactivel", Box::txt_vactivem, "txt_vactivem"},
        {"Front porch :", Box::txt_vfrontl, "txt_vfrontl", Box::txt_vfrontm, "txt_vfrontm"},
        {"Sync width :", Box::txt_vsyncl, "txt_vsyncl", Box::txt_vsyncm, "txt_vsyncm"},
        {"Back porch :", Box::txt_vbackl, "txt_vbackl", Box::txt_vbackm, "txt_vbackm"},
        {"Total ln/field:", Box::txt_vtotall, "txt_vtotall", Box::txt_vtotalm, "txt_vtotalm"},
    };
    rl->addWidget(group(QStringLiteral("Horizontal timing"), "pixels", "us", hRows, "opt_dhpol",
                        m_optDHPol, "Total number of pixels"));
    rl->addWidget(group(QStringLiteral("Vertical timing"), "lines", "ms", vRows, "opt_dvpol",
                        m_optDVPol, "Total number of lines"));
    outer->addWidget(red, 1);

    auto* buttons = new QHBoxLayout;
    // Captures buttons by reference, which works only because every call comes before this
    // function returns.
    auto button = [&](const char* name, const char* caption, auto slot) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    // Clear all goes straight to the model; Update and Create New go through the window's own
    // handlers.
    button("cmd_clear", "Clear all", [this] { m_model.cmd_clear_Click(); });
    buttons->addStretch();
    button("cmd_update", "&Update", [this] { cmd_update_Click(); });
    button("cmd_validate", "&Create New", [this] { cmd_validate_Click(); });
    outer->addLayout(buttons);

    connect(m_txtName, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The title goes straight into the model's field, with no setter and no reaction of its
        // own.
        if (!m_syncing)
            m_model.txt_name = t;
    });
    connect(m_chkRgb, &QCheckBox::stateChanged, this, [this](int v) {
        // Any state other than Checked, partial included, is stored as 0.
        if (!m_syncing)
            m_model.chk_flags_rgb = v == Qt::Checked ? 1 : 0;
    });
    connect(m_chkCcir, &QCheckBox::stateChanged, this, [this](int v) {
        if (!m_syncing)
            m_model.chk_flags_ccir = v == Qt::Checked ? 1 : 0;
    });
    // Same mapping and the same setter as the quick tab's Interlaced box.
    connect(m_chkDInterlaced, &QCheckBox::stateChanged, this, [this](int v) {
        if (!m_syncing)
            m_model.setInterlacedBox(v == Qt::Checked ? 1 : v == Qt::PartiallyChecked ? 2 : 0);
    });
    connect(m_optDHPol, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on && !m_syncing)
            m_model.selectHPolarity(id);
    });
    connect(m_optDVPol, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on && !m_syncing)
            m_model.selectVPolarity(id);
    });
    return page;
}

void frm_resCreateEdit::buildHiddenControls(QWidget* client) {
    // Below the client area, never visible: the scaler modeline line and the Linux modeline box.
    auto* holder = new QWidget(client);
    // Placed at px(7680), below the client's 7065-twip height, and hidden as well, so the operator
    // never sees it while the model still has these widgets.
    holder->setGeometry(0, px(7680), ClientWidth, 60);
    holder->hide();
    auto* l = new QGridLayout(holder);
    l->addWidget(new QLabel(QStringLiteral("Scaler Mode Line :")), 0, 0);
    m_txtVml = new QLineEdit;
    m_txtVml->setObjectName(QStringLiteral("txt_vml"));
    l->addWidget(m_txtVml, 0, 1);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("Toolbar1"));
    copy->setToolTip(QStringLiteral("Copy the lark modeline to the clipboard"));
    // The copy button calls the model's clipboard handler directly, without any window logic in
    // between.
    connect(copy, &QToolButton::clicked, this, [this] { m_model.Toolbar1_ButtonClick(); });
    l->addWidget(copy, 0, 2);
    l->addWidget(new QLabel(QStringLiteral("Copy to Clipboard")), 0, 3);
    l->addWidget(new QLabel(QStringLiteral("Linux  ModeLine : ")), 1, 0);
    m_txtModeline = new QLineEdit;
    m_txtModeline->setObjectName(QStringLiteral("txt_modeline"));
    l->addWidget(m_txtModeline, 1, 1);
    auto* convert = new QPushButton(QStringLiteral("&Linux > Scaler"));
    convert->setObjectName(QStringLiteral("cmd_convert"));
    // Convert hands the model the modeline box's text as it is at the moment of the click.
    connect(convert, &QPushButton::clicked, this,
            [this] { m_model.cmd_convert_Click(m_txtModeline->text()); });
    l->addWidget(convert, 1, 2);
}
