#include "frm_resCreateEdit.h"

#include "app_context.h"
#include "config_store.h"
#include "resolution_transfer.h"
#include "small_services.h"
#include "timing_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Box = DetailedBox;
using timing::shortestNumber;

namespace {

const QString kWindowName = QStringLiteral("frm_resCreateEdit");
const QString kResolutionTitle = QStringLiteral("Resolution");

// Twips of the design to pixels (15 twips a pixel at 96 dpi).
constexpr int px(int twips) {
    return twips / 15;
}

constexpr int kColumnTwips[12] = {2100, 630, 690, 615, 600, 600, 585, 555, 495, 465, 450, 460};
const char* const kColumnTitles[12] = {"Name",  "HWidth", "VHeight", "HFreq", "HTotal", "VTotal",
                                       "HSync", "VSync",  "HPos",    "VPos",  "Sync",   "Flags"};

QString memberName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// The picture of a sync pulse for the polarity buttons: a line that dips (negative) or rises
// (positive) in the middle.
QIcon pulseIcon(bool positive) {
    QPixmap pm(28, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 2));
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
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setPlainText(guideText());
    inner->addWidget(text);
    outer->addWidget(white);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addStretch();
    outer->addLayout(row);
    resize(480, 400);
    if (owner)
        move(owner->geometry().center() - rect().center());
}

QString frm_resCreateEdit_Tip::guideText() {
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
    setAttribute(Qt::WA_DeleteOnClose);
    m_file.setSaveSettings([this] { Reg_SaveSettings(m_ctx.state); });
    m_ctx.forms.add(this, kWindowName);

    m_fields.onShown = [this](Box b) { showBox(b); };
    m_model.onDisplayChanged = [this] { syncFromModel(); };

    buildWindow();
    if (owner)
        move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
    Form_Load();
}

frm_resCreateEdit::~frm_resCreateEdit() {
    m_model.onDisplayChanged = nullptr;
    m_fields.onShown = nullptr;
}

void frm_resCreateEdit::buildWindow() {
    buildMenus();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    m_tabs = new QTabWidget(client);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->setGeometry(px(120), px(120), px(8535), px(4575));
    m_tabs->addTab(buildQuickTab(), QStringLiteral("Create New Resolution"));
    m_tabs->addTab(buildDetailedTab(), QStringLiteral("Advanced Create && Edit Resolution"));

    m_grid = new QTableWidget(client);
    m_grid->setObjectName(QStringLiteral("grd_resolution"));
    m_grid->setGeometry(px(120), px(4800), px(8535), px(2175));
    m_grid->setColumnCount(12);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->horizontalHeader()->setMinimumSectionSize(10);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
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
        if (row == m_enteredRow) {
            m_enteredRow = -1;
            return;
        }
        loadRow();
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_selecting || row < 0)
            return;
        m_enteredRow = row;
        loadRow();
    });
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            &frm_resCreateEdit::gridContextMenu);

    buildHiddenControls(client);
    setFixedSize(sizeHint());
}

void frm_resCreateEdit::buildMenus() {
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
    m_option1->button(3)->setChecked(true);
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
        if (!m_syncing)
            m_model.setInterlacedBox(v == Qt::Checked ? 1 : v == Qt::PartiallyChecked ? 2 : 0);
    });
    connect(m_optHPol, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on && !m_syncing)
            m_model.selectHPolarity(id);
    });
    connect(m_optVPol, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on && !m_syncing)
            m_model.selectVPolarity(id);
    });
    connect(m_optCalcMode, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            opt_calcmode_Click(id);
    });
    return page;
}

QLineEdit* frm_resCreateEdit::detailedBox(Box b, const char* name, const QString& tip) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(tip);
    e->setMaximumWidth(64);
    e->setAlignment(Qt::AlignRight);
    e->installEventFilter(this);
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
    struct RowDef {
        const char* caption;
        Box count;
        const char* countName;
        Box time;
        const char* timeName;
    };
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
    auto button = [&](const char* name, const char* caption, auto slot) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("cmd_clear", "Clear all", [this] { m_model.cmd_clear_Click(); });
    buttons->addStretch();
    button("cmd_update", "&Update", [this] { cmd_update_Click(); });
    button("cmd_validate", "&Create New", [this] { cmd_validate_Click(); });
    outer->addLayout(buttons);

    connect(m_txtName, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_syncing)
            m_model.txt_name = t;
    });
    connect(m_chkRgb, &QCheckBox::stateChanged, this, [this](int v) {
        if (!m_syncing)
            m_model.chk_flags_rgb = v == Qt::Checked ? 1 : 0;
    });
    connect(m_chkCcir, &QCheckBox::stateChanged, this, [this](int v) {
        if (!m_syncing)
            m_model.chk_flags_ccir = v == Qt::Checked ? 1 : 0;
    });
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
    connect(copy, &QToolButton::clicked, this, [this] { m_model.Toolbar1_ButtonClick(); });
    l->addWidget(copy, 0, 2);
    l->addWidget(new QLabel(QStringLiteral("Copy to Clipboard")), 0, 3);
    l->addWidget(new QLabel(QStringLiteral("Linux  ModeLine : ")), 1, 0);
    m_txtModeline = new QLineEdit;
    m_txtModeline->setObjectName(QStringLiteral("txt_modeline"));
    l->addWidget(m_txtModeline, 1, 1);
    auto* convert = new QPushButton(QStringLiteral("&Linux > Scaler"));
    convert->setObjectName(QStringLiteral("cmd_convert"));
    connect(convert, &QPushButton::clicked, this,
            [this] { m_model.cmd_convert_Click(m_txtModeline->text()); });
    l->addWidget(convert, 1, 2);
}

// ---------------------------------------------------------------------------------------------
// Showing the records

void frm_resCreateEdit::showBox(Box b) {
    QLineEdit* e = m_boxes[static_cast<size_t>(b)];
    if (!e)
        return;
    const QString& text = m_model.boxText(b);
    if (e->text() == text)
        return;
    const bool was = m_syncing;
    m_syncing = true;
    e->setText(text);
    m_syncing = was;
}

void frm_resCreateEdit::syncFromModel() {
    if (!m_txtName)
        return; // still building
    const bool was = m_syncing;
    m_syncing = true;
    const auto checkState = [](int v) {
        return v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
    };
    for (QCheckBox* c : {m_chkInterlaced, m_chkDInterlaced}) {
        if (m_model.interlacedBox() == 2)
            c->setTristate(true);
        c->setCheckState(checkState(m_model.interlacedBox()));
    }
    m_chkRgb->setCheckState(checkState(m_model.chk_flags_rgb));
    m_chkCcir->setCheckState(checkState(m_model.chk_flags_ccir));
    if (m_txtName->text() != m_model.txt_name)
        m_txtName->setText(m_model.txt_name);
    const PolarityButtons pol = m_model.polarityButtons();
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
    for (const auto& [name, text] : labels)
        if (QLabel* l = m_labels.value(QString::fromLatin1(name)))
            l->setText(*text);
    m_txtVml->setText(d.txt_vml);
    m_syncing = was;
}

// ---------------------------------------------------------------------------------------------
// Events of the boxes

bool frm_resCreateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_txtv && event->type() == QEvent::MouseButtonRelease) {
        txtv_Click();
        return false;
    }
    const auto it = m_boxIndex.constFind(watched);
    if (it != m_boxIndex.constEnd()) {
        const Box b = static_cast<Box>(*it);
        if (event->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (!k->isAutoRepeat()) {
                const bool period =
                    k->key() == Qt::Key_Period && !(k->modifiers() & Qt::KeypadModifier);
                m_fields.keyUp(b, period);
            }
        } else if (event->type() == QEvent::FocusOut) {
            m_fields.lostFocus(b);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Load

void frm_resCreateEdit::Form_Load() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("Form_Load"));
    step([&] { Resolution_table_refresh(); }) && step([&] {
        m_model.selectHPolarity(0);
        m_model.selectVPolarity(0);
    }) &&
        step([&] { m_tabs->setCurrentIndex(0); }) && step([&] { m_model.cmd_clear_Click(); });
    // "Vesa CVT" is chosen at start: the polarity frames are hidden.
    m_optCalcMode->button(1)->setChecked(true);
    opt_calcmode_Click(1);
    syncFromModel();
}

void frm_resCreateEdit::opt_calcmode_Click(int index) {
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
            auto* item = new QTableWidgetItem(QString::fromLatin1(kColumnTitles[c]));
            item->setTextAlignment((c == 0 || c == 11 ? Qt::AlignLeft : Qt::AlignHCenter) |
                                   Qt::AlignVCenter);
            m_grid->setHorizontalHeaderItem(c, item);
            m_grid->setColumnWidth(c, px(kColumnTwips[c]));
        }
    });
}

void frm_resCreateEdit::Resolution_table_refresh() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("Resolution_table_refresh"));
    const ResolutionArrayType& a = m_ctx.state.ResolutionArray;
    m_selecting = true;
    m_grid->clearContents();
    m_grid->setRowCount(0);
    m_selecting = false;
    Add_titles();
    const int n = static_cast<int>(a.size()) - 1;
    m_selecting = true;
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(std::max(n, 0));
    // Row r is entry r; an entry without a picture size keeps its row, hidden, so that every
    // row still addresses the entry of its number.
    for (int i = 1; i <= n; ++i) {
        step([&] {
            const ResolutionRecord& e = a[static_cast<size_t>(i)];
            if (!(e.HWidth > 0 && e.VHeight > 0)) {
                m_grid->setRowHidden(i - 1, true);
                return;
            }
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
        m_grid->setColumnWidth(c, std::max(m_grid->columnWidth(c), px(kColumnTwips[c])));
    }
    m_grid->setCurrentCell(-1, -1);
    m_grid->clearSelection();
    m_grid->setUpdatesEnabled(true);
    m_selecting = false;
}

int frm_resCreateEdit::currentEntry() const {
    const int row = m_grid->currentRow();
    const int n = static_cast<int>(m_ctx.state.ResolutionArray.size()) - 1;
    if (row < 0 || row + 1 > n || m_grid->isRowHidden(row))
        return 0;
    return row + 1;
}

void frm_resCreateEdit::selectRow(int entry) {
    m_selecting = true;
    m_grid->setCurrentCell(entry - 1, 0);
    m_grid->selectRow(entry - 1);
    m_grid->scrollToItem(m_grid->item(entry - 1, 0), QAbstractItemView::PositionAtTop);
    m_selecting = false;
}

void frm_resCreateEdit::loadRow() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("grd_resolution_Click"));
    const ResolutionArrayType& a = m_ctx.state.ResolutionArray;
    if (a.size() <= 1)
        return;
    const int k = currentEntry();
    if (k < 1)
        return;
    const ResolutionRecord& e = a[static_cast<size_t>(k)];
    // The scaler's values are derived per line total: an entry without one is reported and
    // changes nothing.
    if (e.HTotal == 0) {
        step.fail(Err::DivisionByZero, errorDescription(Err::DivisionByZero));
        return;
    }
    ModelineRecord m = m_model.modeline;
    if (!step([&] {
            m.Name = e.Name;
            m.PixelClock = double(e.HTotal) * e.HFreq / 1000000;
            m.HDisp = e.HWidth;
            m.HSyncStart = checkedCast<int16_t>(int(e.HTotal) - e.HPos - e.HSync);
            m.HSyncEnd = checkedCast<int16_t>(int(e.HTotal) - e.HPos);
            m.HTotal = e.HTotal;
            m.VDisp = e.VHeight;
            m.VSyncStart = checkedCast<int16_t>(int(e.VTotal) - e.VPos - e.VSync);
            m.VSyncEnd = checkedCast<int16_t>(int(e.VTotal) - e.VPos);
            m.VTotal = e.VTotal;
            m.Flags = e.Flags;
        }))
        return;
    m_model.modeline = m;
    const QString& sync = e.Sync;
    if (sync == QLatin1String("NN") || sync == QLatin1String("NP") || sync == QLatin1String("PN") ||
        sync == QLatin1String("PP")) {
        m_model.selectHPolarity(sync[0] == QLatin1Char('N') ? 0 : 1);
        m_model.selectVPolarity(sync[1] == QLatin1Char('N') ? 0 : 1);
    }
    if (!step([&] { Modeline_ToScalerParams(m_model.modeline, m_model.scaler, 0); }))
        return;
    m_model.fill_scaler_parameters();
    m_model.fill_detailed_parameters();
    m_rowSelected = true;
}

bool frm_resCreateEdit::ask(const QString& text) {
    return m_ctx.prompter.message(kResolutionTitle, text, PromptIcon::Question,
                                  PromptButtons::YesNo) == PromptAnswer::Yes;
}

bool frm_resCreateEdit::writeEntry(ResolutionRecord& e, const QString& procedure) {
    StepRunner step(m_ctx.errors, kEditorModule, procedure);
    const ScalerParams& s = m_model.scaler;
    const auto field = [&](int16_t& target, double value) {
        return step([&] { target = checkedCast<int16_t>(value); });
    };
    return step([&] { e.Name = m_model.modeline.Name; }) &&
           step([&] { e.HFreq = timing::roundEven(s.HFreq * 1000); }) &&
           field(e.HTotal, s.ClocksPerLine) && field(e.VTotal, s.LinesPerField) &&
           field(e.HWidth, s.HActive) && field(e.VHeight, s.VActive) && field(e.HPos, s.HStart) &&
           field(e.VPos, s.VStart) && field(e.HSync, s.HSync) && field(e.VSync, s.VSync) &&
           step([&] {
               e.Sync = QLatin1String(s.HSyncNegative == -1 ? "N" : "P") +
                        QLatin1String(s.VSyncNegative == -1 ? "N" : "P");
           }) &&
           step([&] { e.Flags = s.Flags; });
}

void frm_resCreateEdit::Update_resolution() {
    const int k = currentEntry();
    if (k < 1)
        return;
    if (!writeEntry(m_ctx.state.ResolutionArray[static_cast<size_t>(k)],
                    QStringLiteral("Update_resolution")))
        return;
    Resolution_table_refresh();
    selectRow(k);
}

void frm_resCreateEdit::Add_resolution() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("Add_resolution"));
    ResolutionArrayType& a = m_ctx.state.ResolutionArray;
    const int n = static_cast<int>(a.size()) - 1;
    if (n >= 32767) {
        step.fail(Err::Overflow, errorDescription(Err::Overflow));
        return;
    }
    ResolutionRecord e;
    if (!writeEntry(e, QStringLiteral("Add_resolution")))
        return; // the operator stopped: nothing is appended
    a.push_back(e);
    Resolution_table_refresh();
    selectRow(n + 1);
}

// ---------------------------------------------------------------------------------------------
// Buttons

void frm_resCreateEdit::cmd_update_Click() {
    // Without a listed entry in the current row there is nothing to update.
    if (currentEntry() < 1)
        return;
    m_model.validate_Detailed();
    m_model.validate_Detailed();
    m_model.validate_Detailed();
    if (!m_model.validate_check())
        return;
    if (!m_model.calc_detailed_parameters())
        return;
    if (ask(QStringLiteral("Update resolution table ?")))
        Update_resolution();
}

void frm_resCreateEdit::cmd_validate_Click() {
    m_model.validate_Detailed();
    m_model.validate_Detailed();
    m_model.validate_Detailed();
    if (!m_model.validate_check())
        return;
    if (!m_model.calc_detailed_parameters())
        return;
    if (ask(QStringLiteral("Add to resolution table ?")))
        Add_resolution();
}

void frm_resCreateEdit::txtv_Click() {
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("txtv_Click"));
    if (m_txth->text().isEmpty())
        return;
    const int choice = m_option1->checkedId();
    if (choice == 0)
        return;
    if (choice == 3 && (m_aspa->text().isEmpty() || m_aspb->text().isEmpty()))
        return;
    double height = 0;
    if (!step([&] {
            const double width = DetailedFields::localeNumber(m_txth->text());
            if (choice == 1)
                height = timing::roundEven(width / 1.333);
            else if (choice == 2)
                height = timing::roundEven(width / 1.777777778);
            else
                height = aspectHeight(width, DetailedFields::localeNumber(m_aspa->text()),
                                      DetailedFields::localeNumber(m_aspb->text()));
        }))
        return;
    m_txtv->setText(timing::wholeNumber(height));
}

void frm_resCreateEdit::Option1_Click(int index) {
    if (index == 0 || m_txth->text().isEmpty())
        return;
    StepRunner step(m_ctx.errors, kEditorModule, QStringLiteral("Option1_Click"));
    if (index == 3 && (m_aspa->text().isEmpty() || m_aspb->text().isEmpty()))
        return;
    double height = 0;
    if (!step([&] {
            const double width = DetailedFields::localeNumber(m_txth->text());
            if (index == 1)
                height = timing::roundEven(width / 1.333);
            else if (index == 2)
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
        int16_t interlaced = m_chkInterlaced->checkState() != Qt::Unchecked ? -1 : 0;
        made = m_model.Modeline_ByRefresh(w, h, f, interlaced, m_optCalcMode->checkedId() == 0);
    });
    if (!made)
        return;
    if (!m_model.fill_detailed_parameters())
        return;
    if (ask(QStringLiteral("Add to resolution table ?")))
        Add_resolution();
}

// ---------------------------------------------------------------------------------------------
// Menus

void frm_resCreateEdit::gridContextMenu(const QPoint& pos) {
    if (m_ctx.state.ResolutionArray.size() <= 1 || !m_rowSelected)
        return;
    m_editMenu->popup(m_grid->viewport()->mapToGlobal(pos));
}

void frm_resCreateEdit::mnu_edit_delete_Click() {
    ResolutionArrayType& a = m_ctx.state.ResolutionArray;
    const int n = static_cast<int>(a.size()) - 1;
    if (n <= 0)
        return;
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
    if (!answer || answer->trimmed().isEmpty())
        return;
    // A text that does not read as a modeline is reported and offers nothing for the table.
    QString text = *answer;
    int16_t interlaced = 0;
    bool parsed = false;
    step([&] {
        m_model.Modeline_Parse(text, interlaced);
        parsed = true;
    });
    if (!parsed)
        return;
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
    if (m_transferRunning) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void frm_resCreateEdit::mnu_scaler_program_Click() {
    const QString vmg = QStringLiteral("Video Mode Generator");
    if (m_ctx.state.ResolutionArray.size() <= 1) {
        m_ctx.prompter.message(vmg, QStringLiteral("No Resolution data to program"));
        return;
    }
    setTransferRunning(true);
    m_ctx.link.CloseLink();
    if (!m_ctx.link.OpenLink(m_ctx.state.CurrentLink.CommsActiveChannel)) {
        setTransferRunning(false);
        m_ctx.prompter.message(QStringLiteral("Serial port error"),
                               QStringLiteral("Couldn't open serial port"), PromptIcon::Warning);
        return;
    }
    frm_progress& progress = m_progress.window();
    progress.Show(this);
    progress.setCaption(QStringLiteral("Programming Resolutions"));
    const bool programmed = Resolution_Program(m_ctx, &progress);
    setTransferRunning(false);
    if (programmed)
        m_ctx.prompter.message(vmg, QStringLiteral("Resolutions programmed"));
    m_ctx.link.CloseLink();
    progress.Unload();
}

void frm_resCreateEdit::mnu_scaler_read_Click() {
    setTransferRunning(true);
    m_ctx.link.CloseLink();
    if (!m_ctx.link.OpenLink(m_ctx.state.CurrentLink.CommsActiveChannel)) {
        setTransferRunning(false);
        m_ctx.prompter.message(QStringLiteral("Serial port error"),
                               QStringLiteral("Couldn't open serial port"), PromptIcon::Warning);
        return;
    }
    frm_progress& progress = m_progress.window();
    progress.Show(this);
    progress.setCaption(QStringLiteral("Reading Resolutions"));
    const bool read = Resolution_Read(m_ctx, &progress);
    setTransferRunning(false);
    if (read)
        m_ctx.prompter.message(QStringLiteral("Video Mode Generator"),
                               QStringLiteral("Resolution information read"));
    m_ctx.link.CloseLink();
    progress.Unload();
    Resolution_table_refresh();
}

void frm_resCreateEdit::mnu_about_guide_Click() {
    auto* tip = new frm_resCreateEdit_Tip(this);
    tip->show();
}
