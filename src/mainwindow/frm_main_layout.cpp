// The main window's layout: the page selector, the eight page frames, the helpers that build their
// controls from the catalogue, the top option bar, the state indicator, the engineering access box
// and the menus. The pages themselves are built in frm_main_layout_signal_pages.cpp and
// frm_main_layout_unit_pages.cpp.

#include "frm_main.h"

#include "app_context.h"
#include "link_state.h"
#include "main_widgets.h"
#include "property_bag.h"

#include "ArrowControl.h"
#include "Larktab.h"
#include "cTransPictureBox.h"
#include "control_art.h"
#include "zetSlider.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

// The look of the nine arrow pads where it differs from the control's own: the repeat step, the
// direction and, for the lock offsets, the one axis shown without value texts. Their ranges are
// in the catalogue.
struct PadDesign {
    // Matched against the catalogue row's name with qstrcmp, so it must be the pad's exact object
    // name.
    const char* name;
    // Written as StepRepeat: 5 for seven of the pads, 10 for arr_pixel and arr_line.
    int stepRepeat;
    bool reversed;
    // arr_pixel shows only its X axis and arr_line only its Y axis; the other seven show both.
    bool visibleX, visibleY;
    // When false, textX and textY are written as empty strings; only arr_pixel and arr_line have
    // it false.
    bool valueTexts;
};
// Nine entries; a pad whose name is not listed gets none of these five properties written by
// writePadDesign.
constexpr PadDesign kPadDesigns[] = {
    {"arr_panmain", 5, false, true, true, true}, {"arr_shiftmain", 5, false, true, true, true},
    {"arr_tl", 5, false, true, true, true},      {"arr_br", 5, true, true, true, true},
    {"arr_pos", 5, false, true, true, true},     {"arr_pan", 5, false, true, true, true},
    {"arr_shift", 5, false, true, true, true},   {"arr_pixel", 10, false, true, false, false},
    {"arr_line", 10, false, false, true, false},
};

// Fills the bag the pad reads its design from: first a range shared by both axes when the
// catalogue row keeps its design range, then the row's kPadDesigns entry if one matches. A null
// row writes nothing.
void writePadDesign(const ControlDef* row, PropertyBag& bag) {
    if (!row)
        return;
    if (row->range.set == ValueRange::Set::Design) {
        // The row's one min goes to both axes and its one max likewise: a row with min -50 and max
        // 50 writes -50 to valueXmin and valueYmin and 50 to valueXmax and valueYmax.
        for (const char* k : {"valueXmin", "valueYmin"})
            bag.WriteProperty(QString::fromLatin1(k), row->range.min);
        for (const char* k : {"valueXmax", "valueYmax"})
            bag.WriteProperty(QString::fromLatin1(k), row->range.max);
    }
    for (const PadDesign& d : kPadDesigns) {
        // A linear scan; the first entry with the same name is used and the loop ends at it.
        if (qstrcmp(d.name, row->name) != 0)
            continue;
        bag.WriteProperty(QStringLiteral("StepRepeat"), d.stepRepeat);
        bag.WriteProperty(QStringLiteral("Reversed"), d.reversed);
        bag.WriteProperty(QStringLiteral("VisibleX"), d.visibleX);
        bag.WriteProperty(QStringLiteral("visibleY"), d.visibleY);
        if (!d.valueTexts) {
            bag.WriteProperty(QStringLiteral("textX"), QString());
            bag.WriteProperty(QStringLiteral("textY"), QString());
        }
        // Only one entry is written per row.
        return;
    }
}

// Shared by the client's palette and the access box picture's edge blend, so the mark's fringe
// matches the window behind it only while both use this colour.
const QColor WindowGrey(0xC0, 0xC0, 0xC0);

// Draws the mark antialiased on a transparent image, then builds an opaque copy on magenta, puts
// window grey under every pixel the mark touches, and lays the mark over that grey.
QImage accessBoxPicture() {
    // Magenta is the transparent colour: only the small mark shows. The mark's smoothed edge is
    // blended with the window's grey, never with magenta: a pixel that is nearly magenta would
    // not be hidden and would show as a pink fringe.
    QImage mark(28, 31, QImage::Format_ARGB32_Premultiplied);
    // Transparent start, so a pixel's alpha afterwards tells whether the ellipse touched it.
    mark.fill(Qt::transparent);
    {
        // The block ends this painter before the mark's pixels are read and the mark is drawn
        // elsewhere.
        QPainter p(&mark);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(96, 96, 96), 2));
        // A 12 x 12 circle at (8, 10) with a 2-pixel pen stays inside the 28 x 31 image.
        p.drawEllipse(QRectF(8, 10, 12, 12));
    }
    // RGB32 has no alpha channel, so the magenta key is the picture's only transparency.
    QImage pic(mark.size(), QImage::Format_RGB32);
    pic.fill(QColor(255, 0, 255));
    QPainter p(&pic);
    // Any pixel with alpha above zero, however faint, is greyed first, so the mark's edge pixels
    // are blended with grey rather than left next to magenta.
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            if (qAlpha(mark.pixel(x, y)) > 0)
                p.fillRect(x, y, 1, 1, WindowGrey);
    // The default source-over mode blends the partly transparent edge of the mark onto the grey
    // just laid under it.
    p.drawImage(0, 0, mark);
    return pic;
}

} // namespace

// Every named control goes through here: the object name and the m_named entry are set together,
// and collectBound later looks controls up in m_named by the same name.
void frm_Main::registerControl(QWidget* w, const QString& objectName) {
    w->setObjectName(objectName);
    m_named.insert(objectName, w);
}

// A group box used as a named frame; the caption is its title.
QGroupBox* frm_Main::frame(const QString& name, const QString& caption) {
    auto* g = new QGroupBox(caption);
    registerControl(g, name);
    return g;
}

// Builds a 129 x 16 slider whose design comes in through a property bag, as saved properties
// would, and whose Adjusted and MouseUp signals are raised as named events.
zetSlider* frm_Main::slider(const char* name, int index) {
    auto* s = new zetSlider;
    registerControl(s, controlObjectName(name, index));
    s->setFixedSize(129, 16);
    // The slider's design settings, read as its saved properties: the grey ramp rail and, for all
    // but the oscillator slider, the narrow thumb.
    PropertyBag design;
    design.WriteProperty(QStringLiteral("RailPicture"), ControlArt::sliderRail());
    // Every slider except slide_oscadjust gets the narrow thumb.
    if (qstrcmp(name, "slide_oscadjust") != 0)
        design.WriteProperty(QStringLiteral("SliderIcon"), ControlArt::sliderThumbNarrow());
    // A slider that keeps its design range (the start-up sets the others): the fader rate, shown
    // in tenths.
    const ControlDef* row = findControl(name, index);
    // Only rows kept at their design range get Min, Max and Initial here; the StartUp rows are set
    // by initSliderRanges during Main_InitFrm_main.
    if (row && row->range.set == ValueRange::Set::Design) {
        design.WriteProperty(QStringLiteral("Min"), row->range.min);
        design.WriteProperty(QStringLiteral("Max"), row->range.max);
        design.WriteProperty(QStringLiteral("Initial"), row->range.initial);
        design.WriteProperty(QStringLiteral("DecimalDisplay"), true);
    }
    // The slider's Tag goes in through the bag as the data type itself, whereas the other builders
    // set Tag as a text property.
    if (row && row->bound)
        design.WriteProperty(QStringLiteral("Tag"), row->dataType);
    s->readProperties(design);
    const QString base = QString::fromLatin1(name);
    // A negative index is raised as member 0: index -1 gives member 0, index 3 gives 3.
    const int member = std::max(index, 0);
    // The event name is the base name plus "_Adjusted", so slide_macrospeed raises
    // slide_macrospeed_Adjusted.
    connect(s, &zetSlider::Adjusted, this,
            [this, base, member] { raise(base + QStringLiteral("_Adjusted"), member); });
    connect(s, &zetSlider::MouseUp, this,
            [this, base, member] { raise(base + QStringLiteral("_MouseUp"), member); });
    return s;
}

// A list whose Click event is raised on every current-index change, including those made by code
// while it is filled, which is why the start-up fills run under a silent ResyncScope.
QComboBox* frm_Main::list(const char* name, int index) {
    auto* c = new MainList;
    registerControl(c, controlObjectName(name, index));
    if (const ControlDef* d = findControl(name, index); d && d->bound)
        c->setProperty("Tag", QString::number(d->dataType));
    // Keeps the list's size hint at least ten characters wide.
    c->setMinimumContentsLength(10);
    const QString ev = QString::fromLatin1(name) + QStringLiteral("_Click");
    // The index is passed as given here, unlike slider and option, which raise a negative index as
    // 0.
    connect(c, &QComboBox::currentIndexChanged, this, [this, ev, index] { raise(ev, index); });
    return c;
}

// Its Click is raised on every state change, whether the operator or code makes it.
QCheckBox* frm_Main::check(const char* name, int index, const QString& caption) {
    auto* c = new QCheckBox(caption);
    registerControl(c, controlObjectName(name, index));
    if (const ControlDef* d = findControl(name, index); d && d->bound)
        c->setProperty("Tag", QString::number(d->dataType));
    const QString ev = QString::fromLatin1(name) + QStringLiteral("_Click");
    connect(c, &QCheckBox::stateChanged, this, [this, ev, index] { raise(ev, index); });
    return c;
}

// Pads are single controls: the catalogue row is looked up with index -1 and the object name
// carries no index.
ArrowControl* frm_Main::arrow(const char* name, const QString& title) {
    auto* a = new ArrowControl;
    registerControl(a, QString::fromLatin1(name));
    // The pad's design settings, read as its saved properties.
    PropertyBag design;
    design.WriteProperty(QStringLiteral("Title"), title);
    design.WriteProperty(QStringLiteral("RepeatInterval"), 500);
    design.WriteProperty(QStringLiteral("BackColor"), QColor(Qt::white));
    const ControlDef* row = findControl(name, -1);
    // The pad-specific settings are added after the common ones, before the pad reads the bag.
    writePadDesign(row, design);
    // A bound pad carries two data types: Tag as a widget property and TAG2 inside its design.
    if (const ControlDef* d = row; d && d->bound) {
        a->setProperty("Tag", QString::number(d->dataType));
        design.WriteProperty(QStringLiteral("TAG2"), QString::number(d->dataType2));
    }
    a->readProperties(design);
    // Fixes the pad at the size it has after reading its design, so the page layout cannot stretch
    // it.
    a->setFixedSize(a->size());
    const QString ev = QString::fromLatin1(name) + QStringLiteral("_change");
    connect(a, &ArrowControl::Change, this, [this, ev] { raise(ev, 0); });
    return a;
}

// Builds a radio button whose Click is raised only for the button that becomes selected.
QRadioButton* frm_Main::option(const char* name, int index, const QString& caption) {
    auto* o = new QRadioButton(caption);
    registerControl(o, controlObjectName(name, index));
    if (const ControlDef* d = findControl(name, index); d && d->bound)
        o->setProperty("Tag", QString::number(d->dataType));
    // An option's Click is raised when it becomes selected, by the operator or by code.
    const QString ev = QString::fromLatin1(name) + QStringLiteral("_Click");
    const int member = std::max(index, 0);
    // toggled fires for both the button turned on and the one turned off in a group; passing on
    // only the true case gives one Click per selection change instead of two.
    connect(o, &QRadioButton::toggled, this, [this, ev, member](bool on) {
        if (on)
            raise(ev, member);
    });
    return o;
}

// A named, registered label that can be found and set by name.
QLabel* frm_Main::label(const char* name, int index, const QString& text) {
    auto* l = new QLabel(text);
    registerControl(l, controlObjectName(name, index));
    return l;
}

// A plain caption: not registered, so it cannot be found by name or bound to a value.
QLabel* frm_Main::caption(const QString& text) {
    return new QLabel(text);
}

// A value display: bold and half again as large, so a 10 pt font becomes 15 pt, at least 70 pixels
// wide.
QLabel* frm_Main::reading(const char* name, int index) {
    QLabel* l = label(name, index, QString());
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.5);
    l->setFont(f);
    l->setMinimumWidth(70);
    return l;
}

// Four flip pictures side by side with their captions underneath; all four share the row's index,
// so the index picks the row and the picture name picks the variant.
QWidget* frm_Main::flipRow(int index) {
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(0);
    // Indexed 0 to 3 below, so it must hold at least four names, in the variant order of
    // kCaptions.
    const QStringList names = flipPictureNames();
    static const char* const kCaptions[] = {"Off", "H", "V", "H+V"};
    for (int v = 0; v < 4; ++v) {
        auto* p = new FlipPicture(static_cast<FlipPicture::Variant>(v));
        registerControl(p, controlObjectName(qPrintable(names[v]), index));
        if (const ControlDef* d = findControl(qPrintable(names[v]), index); d && d->bound)
            p->setProperty("Tag", QString::number(d->dataType));
        const QString ev = names[v] + QStringLiteral("_Click");
        connect(p, &FlipPicture::clicked, this, [this, ev, index] { raise(ev, index); });
        // Pictures are on grid row 0 and their captions on row 1, one column per variant.
        g->addWidget(p, 0, v, Qt::AlignHCenter);
        auto* c = new QLabel(QString::fromLatin1(kCaptions[v]));
        c->setAlignment(Qt::AlignHCenter);
        g->addWidget(c, 1, v);
    }
    return w;
}

// --- The window ---------------------------------------------------------------------------------

void frm_Main::buildWindow(Pages pages) {
    // A fixed-size window with minimise and close buttons and no maximise button.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // The client area has a fixed size and paints the window grey behind every control it holds.
    client->setFixedSize(ClientWidth, ClientHeight);
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, WindowGrey);
    client->setPalette(pal);
    // Children created inside the client take this font unless they set their own.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    client->setFont(f);
    setCentralWidget(client);

    m_larktab = new Larktab(client);
    registerControl(m_larktab, QStringLiteral("Larktab1"));
    {
        // Its design: a see-through background, so the window shows around the tabs and lines.
        PropertyBag design;
        design.WriteProperty(QStringLiteral("BackColor"), QColor(Qt::black));
        design.WriteProperty(QStringLiteral("BackStyle"), 0);
        design.WriteProperty(QStringLiteral("FontName"), QStringLiteral("MS Sans Serif"));
        design.WriteProperty(QStringLiteral("FontSize"), 8.25);
        m_larktab->readProperties(design);
    }
    // The tab control starts 80 pixels left of the client's edge, so that strip of it is cut off.
    m_larktab->setGeometry(-80, 80, 713, 385);
    connect(m_larktab, &Larktab::MouseDown, this,
            [this](int b, int s, float x, float y) { Larktab1_MouseDown(b, s, x, y); });

    // The eight page frames are made empty; m_pages and m_pageBuilt grow together, so index k
    // refers to the same page in both.
    for (int k = 0; k < 8; ++k) {
        auto* page = new QFrame(client);
        registerControl(page, controlObjectName("fra_0", k));
        page->setFrameShape(QFrame::NoFrame);
        page->setAutoFillBackground(true);
        QPalette pp = page->palette();
        pp.setColor(QPalette::Window, Qt::white);
        page->setPalette(pp);
        auto* lay = new QVBoxLayout(page);
        lay->setContentsMargins(3, 2, 3, 2);
        page->setGeometry(PageParked, 0, PageWidth, PageHeight);
        m_pages.push_back(page);
        m_pageBuilt.push_back(false);
        // With Pages::All every page is built now; otherwise only FirstShownPage, and
        // buildParkedPages builds the rest later.
        if (pages == Pages::All || k == FirstShownPage)
            buildPage(k);
    }

    // The top bar fills m_topOptions, which initControls then walks to set each option's pictures.
    buildTopBar(client);

    m_stateLamp = new StateLamp(client);
    registerControl(m_stateLamp, QStringLiteral("pic_scaler_state"));
    m_stateLamp->setGeometry(8, 468, 9, 17);
    // Off-line until the first opening of the link decides (the program's state starts so).
    m_stateCaption = new QLabel(QLatin1Char(' ') + ScalerOfflineText, client);
    registerControl(m_stateCaption, QStringLiteral("lbl_scaler_state"));
    m_stateCaption->setGeometry(24, 469, 400, 16);
    QPalette lp = m_stateCaption->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    m_stateCaption->setPalette(lp);

    m_accessBox = new cTransPictureBox(client);
    registerControl(m_accessBox, QStringLiteral("cTransPictureBox1"));
    {
        // Its design: the picture at its natural size, magenta hidden, no border.
        PropertyBag design;
        design.WriteProperty(QStringLiteral("PictureFile"), accessBoxPicture());
        design.WriteProperty(QStringLiteral("TransparentColor"), QColor(255, 0, 255));
        design.WriteProperty(QStringLiteral("BackColor"), QColor(Qt::black));
        design.WriteProperty(QStringLiteral("Style"), 0);
        design.WriteProperty(QStringLiteral("SyncTransColor"), false);
        design.WriteProperty(QStringLiteral("BorderStyle"), 0);
        design.WriteProperty(QStringLiteral("Width"), 420);
        design.WriteProperty(QStringLiteral("Height"), 465.0);
        m_accessBox->readProperties(design);
    }
    m_accessBox->move(640, 456);
    // The box's Click and KeyDown go straight to their handlers rather than through raise.
    connect(m_accessBox, &cTransPictureBox::Click, this, [this] { cTransPictureBox1_Click(); });
    connect(m_accessBox, &cTransPictureBox::KeyDown, this,
            [this](int keyCode, int shift) { cTransPictureBox1_KeyDown(keyCode, shift); });

    buildMenus();

    // When some pages are still unbuilt, their rows in m_bound stay null until buildParkedPages
    // calls collectBound again.
    collectBound();
}

// Maps a page index to its builder; 7 and any other index not listed get the engineering page.
QWidget* frm_Main::buildPageContents(int k) {
    // Plain calls, not a table of member-function pointers: the undefined-behaviour checker of
    // the compiler in use takes a call through such a table for an index out of bounds.
    switch (k) {
    case 0:
        return buildApplicationPage();
    case 1:
        return buildInputPage();
    case 2:
        return buildOutputPage();
    case 3:
        return buildLockPage();
    case 4:
        return buildButtonsPage();
    case 5:
        return buildSystemPage();
    case 6:
        return buildSettingsPage();
    default:
        return buildEngineeringPage();
    }
}

// Builds one page's contents with m_buildingPage set, tightens the margins of every frame in it
// and adds it to the page's layout; at() throws for an index outside the eight pages.
void frm_Main::buildPage(int k) {
    QFrame* page = m_pages.at(static_cast<size_t>(k));
    m_buildingPage = true;
    QWidget* contents = nullptr;
    {
        // The guard clears m_buildingPage even if a builder throws.
        const auto built = qScopeGuard([this] { m_buildingPage = false; });
        contents = buildPageContents(k);
    }
    // Compact frames: the pages hold many controls in 562 x 354 pixels.
    for (QGroupBox* g : contents->findChildren<QGroupBox*>()) {
        if (QLayout* l = g->layout()) {
            l->setContentsMargins(6, 2, 6, 4);
            l->setSpacing(2);
        }
    }
    page->layout()->addWidget(contents);
    // buildParkedPages skips pages flagged here, and allPagesBuilt checks that all are flagged.
    m_pageBuilt[static_cast<size_t>(k)] = true;
}

// Rebuilds the Tab order so that, where the walk of the focus chain meets one of these pages'
// frames, that page's focusable controls follow in their own chain order: a chain A, P, B, c1, c2,
// with c1 and c2 inside P, becomes A, c1, c2, B.
void frm_Main::placeInTabOrder(const std::vector<QFrame*>& pages) {
    // A page built late joins the window's focus chain at its end; the Tab key takes its controls
    // where a window built whole has them, right after the page's own frame.
    auto pageOf = [&pages](const QWidget* w) -> const QFrame* {
        for (const QFrame* page : pages)
            if (page->isAncestorOf(w))
                return page;
        return nullptr;
    };
    auto takesFocus = [](const QWidget* w) { return w->focusPolicy() != Qt::NoFocus; };
    std::vector<QWidget*> order;
    // The walk ends on returning to the window itself, or on a null link.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (std::find(pages.begin(), pages.end(), w) != pages.end()) {
            // For each page met, the whole chain is scanned again to collect that page's controls
            // wherever they sit.
            for (QWidget* c = nextInFocusChain(); c && c != this; c = c->nextInFocusChain())
                if (pageOf(c) == w && takesFocus(c))
                    order.push_back(c);
        } else if (!pageOf(w) && takesFocus(w)) {
            order.push_back(w);
        }
    }
    // Links each pair in turn; with fewer than two widgets nothing changes.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Rebuilds m_bound with one entry per catalogue row, in catalogue order, null for a control not
// yet built.
void frm_Main::collectBound() {
    const bool all = allPagesBuilt();
    const auto table = controlCatalogue();
    m_bound.clear();
    m_bound.reserve(table.size());
    for (const ControlDef& d : table) {
        QWidget* w = m_named.value(controlObjectName(d));
        // Only once every page is built must each catalogue row have a control; the assertion
        // names the missing one and is checked in debug builds only.
        Q_ASSERT_X(w || !all, "frm_Main", qPrintable(controlObjectName(d)));
        m_bound.push_back(w);
    }
}

// True also when no page exists yet, because all_of over an empty range is true.
bool frm_Main::allPagesBuilt() const {
    return std::all_of(m_pageBuilt.begin(), m_pageBuilt.end(), [](bool b) { return b; });
}

// Builds five top options at fixed left positions, each 88 x 23 at a height of 24, with its
// caption registered as a separate label.
void frm_Main::buildTopBar(QWidget* client) {
    static const char* const kCaptions[] = {"&Defaults", "&Read", "&Program", "&Save", "&Load"};
    static const char* const kTips[] = {
        "Reset on screen values to defaults",
        "Read the current settings of the scaler and update the on screen values",
        "Program the scaler with the current on screen values",
        "Save the current on screen values to a file",
        "Load previously saved on screen values from a file"};
    static const int kLeft[] = {16, 111, 203, 295, 386};
    for (int k = 0; k < 5; ++k) {
        // The caption shows the access key underlined, as a label with "&" does.
        QString text = QString::fromLatin1(kCaptions[k]);
        // Assumes the "&" is the first character: "&Defaults" gives "<u>D</u>efaults".
        text = QStringLiteral("<u>%1</u>%2").arg(text.mid(1, 1), text.mid(2));
        auto* opt = new TopOption(text, client);
        registerControl(opt, controlObjectName("img_topoption", k));
        registerControl(opt->captionLabel(), controlObjectName("lbl_topoption", k));
        // The Caption property keeps the text with its "&", as written in the table.
        opt->captionLabel()->setProperty("Caption", QString::fromLatin1(kCaptions[k]));
        opt->setGeometry(kLeft[k], 24, 88, 23);
        opt->setToolTip(QString::fromLatin1(kTips[k]));
        connect(opt, &TopOption::clicked, this,
                [this, k] { raise(QStringLiteral("img_topoption_Click"), k); });
        // Kept in k order, so initControls gives option k pictures k + 1 and k + 6.
        m_topOptions.push_back(opt);
        m_topCaptions.push_back(opt->captionLabel());
    }
}

// Builds the menu bar from a flat table in which each parent item is listed before its children.
void frm_Main::buildMenus() {
    struct Item {
        const char* parent;
        const char* name;
        const char* caption;
        bool visible;
        bool enabled;
    };
    // The menu tree in order; a caption "-" is a separator.
    static const Item kItems[] = {
        {nullptr, "mnu_file", "&File", true, true},
        {"mnu_file", "mnu_file_load_settings", "&Load Settings", false, false},
        {"mnu_file", "mnu_file_save_settings", "&Save Settings", false, false},
        {"mnu_file", "mnu_file_exit", "&Exit", true, true},
        {nullptr, "mnu_tools", "&Tools", true, true},
        {"mnu_tools", "mnu_tools_online", "&Bring Scaler Online", true, true},
        {"mnu_tools", "mnu_tools_communications", "&Communications", true, true},
        {"mnu_tools_communications", "mnu_tools_autodetect", "&Auto Detect", false, false},
        {"mnu_tools_communications", "mnu_tools_serialport", "&Communications Port", true, true},
        {"mnu_tools_communications", "mnu_tools_multiunit", "&Multiple Unit Control", true, true},
        {"mnu_tools", "mnu_tools_presets", "&Presets", true, true},
        {"mnu_tools_presets", "mnu_tools_readpresets", "&Read Presets", true, true},
        {"mnu_tools_presets", "mnu_tools_programpresets", "&Program Presets", true, true},
        {"mnu_tools_presets", "mnu_tools_savepresets", "&Save Presets", true, true},
        {"mnu_tools_presets", "mnu_tools_loadpresets", "&Load Presets", true, true},
        {"mnu_tools", "mnu_tools_testcard", "&Testcards", true, true},
        {"mnu_tools_testcard", "mnu_tools_logoupload", "&Program Testcard", true, true},
        {"mnu_tools_testcard", "mnu_tools_readtestcard", "&Read Testcard", true, true},
        {"mnu_tools", "mnu_tools_advanced", "&Advanced", true, true},
        {"mnu_tools_advanced", "mnu_tools_prefrences", "&Preferences", true, true},
        {"mnu_tools_advanced", "mnu_tools_resolution", "&Resolution Create and Edit", true, true},
        {"mnu_tools_advanced", "mnu_tools_resolution_OLD", "&Resolution Editor", false, false},
        {"mnu_tools_advanced", "mnu_tools_program", "&Firmware Update", true, true},
        {nullptr, "mnu_help", "&Help", true, true},
        {"mnu_help", "mnu_help_contents", "&Contents", false, true},
        {"mnu_help", "mnu_help_blank1", "-", false, true},
        {"mnu_help", "mnu_help_updates", "Check for &updates", true, true},
        {"mnu_help", "mnu_help_releasenotes", "&Release Notes", true, true},
        {"mnu_help", "mnu_help_larkweb", "&Ombra2 on the Web", true, true},
        {"mnu_help", "mnu_help_blank2", "-", true, true},
        {"mnu_help", "mnu_about", "&About", true, true},
        {"mnu_help", "mnu_help_blank3", "-", false, true},
        {"mnu_help", "mnu_help_demo", "&Demo mode", false, true},
    };
    // An item is a submenu when another item names it as parent.
    auto hasChildren = [](const char* name) {
        // Scans the whole table for each item, so a separator or leaf with no children gets a
        // plain action.
        for (const Item& i : kItems)
            if (i.parent && qstrcmp(i.parent, name) == 0)
                return true;
        return false;
    };
    QHash<QString, QMenu*> menus;
    for (const Item& i : kItems) {
        const QString name = QString::fromLatin1(i.name);
        const QString text = QString::fromLatin1(i.caption);
        QAction* action = nullptr;
        if (hasChildren(i.name)) {
            // The parent's submenu must already exist, which the table's order provides.
            QMenu* m = i.parent ? menus.value(QString::fromLatin1(i.parent))->addMenu(text)
                                : menuBar()->addMenu(text);
            m->setObjectName(name);
            menus.insert(name, m);
            action = m->menuAction();
        } else {
            // Every leaf in the table names a parent listed above it, so this lookup finds a menu.
            QMenu* parentMenu = menus.value(QString::fromLatin1(i.parent));
            action = text == QLatin1String("-") ? parentMenu->addSeparator()
                                                : parentMenu->addAction(text);
            // Each leaf, separators included, runs runMenuItem with its own name when triggered;
            // submenus get no handler.
            connect(action, &QAction::triggered, this, [this, name] { runMenuItem(name); });
        }
        action->setObjectName(name);
        // Items with visible false, such as Load Settings, exist and are kept in m_menus but are
        // hidden.
        action->setVisible(i.visible);
        action->setEnabled(i.enabled);
        // Every item, submenus and separators included, can be found in m_menus by its name.
        m_menus.insert(name, action);
    }
    // Demo mode is the only checkable item.
    m_menus.value(QStringLiteral("mnu_help_demo"))->setCheckable(true);
}
