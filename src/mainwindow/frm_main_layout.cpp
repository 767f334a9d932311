// The main window's layout: the page selector, the eight page frames and their controls, the top
// option bar, the state indicator, the engineering access box and the menus.

#include "frm_main.h"

#include "app_context.h"
#include "main_widgets.h"
#include "property_bag.h"

#include "ArrowControl.h"
#include "ButtonStrip.h"
#include "Larktab.h"
#include "cTransPictureBox.h"
#include "control_art.h"
#include "ctl_ActiveLabel.h"
#include "zetSlider.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// The look of the nine arrow pads where it differs from the control's own: the repeat step, the
// direction and, for the lock offsets, the one axis shown without value texts. Their ranges are
// in the catalogue.
struct PadDesign {
    const char* name;
    int stepRepeat;
    bool reversed;
    bool visibleX, visibleY;
    bool valueTexts;
};
constexpr PadDesign kPadDesigns[] = {
    {"arr_panmain", 5, false, true, true, true}, {"arr_shiftmain", 5, false, true, true, true},
    {"arr_tl", 5, false, true, true, true},      {"arr_br", 5, true, true, true, true},
    {"arr_pos", 5, false, true, true, true},     {"arr_pan", 5, false, true, true, true},
    {"arr_shift", 5, false, true, true, true},   {"arr_pixel", 10, false, true, false, false},
    {"arr_line", 10, false, false, true, false},
};

void writePadDesign(const ControlDef* row, PropertyBag& bag) {
    if (!row)
        return;
    if (row->range.set == ValueRange::Set::Design) {
        for (const char* k : {"valueXmin", "valueYmin"})
            bag.WriteProperty(QString::fromLatin1(k), row->range.min);
        for (const char* k : {"valueXmax", "valueYmax"})
            bag.WriteProperty(QString::fromLatin1(k), row->range.max);
    }
    for (const PadDesign& d : kPadDesigns) {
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
        return;
    }
}

// The alias boxes: what the operator types or pastes is limited to 4 characters while text set by
// code is kept whole (the stored alias is 10 characters); a click and the loss of the focus are
// reported with the box's index.
class AliasBoxEvents : public QObject {
public:
    using Report = std::function<void(const QString& eventName, int index)>;
    AliasBoxEvents(QObject* parent, Report report) : QObject(parent), m_report(std::move(report)) {}

    static constexpr qsizetype TypedLimit = 4;
    // Puts in as much of `text` as the limit leaves room for (a paste is cut to fit).
    static void insertLimited(QLineEdit* box, const QString& text) {
        const qsizetype room = TypedLimit - (box->text().size() - box->selectedText().size());
        if (room > 0 && !box->isReadOnly())
            box->insert(text.left(room));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter also sees the box's last events while it is being destroyed, when it is no
        // longer a line edit.
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (!box)
            return false;
        const int index = box->property("aliasIndex").toInt();
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* e = static_cast<QKeyEvent*>(event);
            if (e->matches(QKeySequence::Paste)) {
                insertLimited(box, QGuiApplication::clipboard()->text());
                return true;
            }
            const QString t = e->text();
            if (!t.isEmpty() && t.at(0).isPrint() &&
                box->text().size() - box->selectedText().size() >= TypedLimit)
                return true;
            break;
        }
        case QEvent::ContextMenu: {
            // The box's own menu, its Paste cut to fit as well.
            std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
            for (QAction* a : menu->actions()) {
                if (a->objectName() != QLatin1String("edit-paste"))
                    continue;
                disconnect(a, &QAction::triggered, nullptr, nullptr);
                connect(a, &QAction::triggered, box,
                        [box] { insertLimited(box, QGuiApplication::clipboard()->text()); });
            }
            menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // The middle button pastes the selection where the system has one.
            if (e->button() == Qt::MiddleButton &&
                QGuiApplication::clipboard()->supportsSelection()) {
                insertLimited(box, QGuiApplication::clipboard()->text(QClipboard::Selection));
                return true;
            }
            if (e->button() == Qt::LeftButton && box->rect().contains(e->position().toPoint()))
                m_report(QStringLiteral("lbl_buttonalias_Click"), index);
            break;
        }
        case QEvent::FocusOut: {
            // A context menu or another window taking the keyboard does not leave the box.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason)
                m_report(QStringLiteral("lbl_buttonalias_LostFocus"), index);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    Report m_report;
};

QPixmap macroIcon(int which) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    switch (which) {
    case 0: // play
        p.setBrush(QColor(0, 128, 0));
        p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
        break;
    case 1: // pause
        p.setBrush(QColor(40, 40, 40));
        p.drawRect(3, 2, 4, 12);
        p.drawRect(9, 2, 4, 12);
        break;
    case 2: // stop
        p.setBrush(QColor(40, 40, 40));
        p.drawRect(3, 3, 10, 10);
        break;
    default: // record
        p.setBrush(QColor(200, 0, 0));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        break;
    }
    return pm;
}

const QColor WindowGrey(0xC0, 0xC0, 0xC0);

QImage accessBoxPicture() {
    // Magenta is the transparent colour: only the small mark shows. The mark's smoothed edge is
    // blended with the window's grey, never with magenta: a pixel that is nearly magenta would
    // not be hidden and would show as a pink fringe.
    QImage mark(28, 31, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    {
        QPainter p(&mark);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(96, 96, 96), 2));
        p.drawEllipse(QRectF(8, 10, 12, 12));
    }
    QImage pic(mark.size(), QImage::Format_RGB32);
    pic.fill(QColor(255, 0, 255));
    QPainter p(&pic);
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            if (qAlpha(mark.pixel(x, y)) > 0)
                p.fillRect(x, y, 1, 1, WindowGrey);
    p.drawImage(0, 0, mark);
    return pic;
}

} // namespace

void frm_Main::registerControl(QWidget* w, const QString& objectName) {
    w->setObjectName(objectName);
    m_named.insert(objectName, w);
}

QGroupBox* frm_Main::frame(const QString& name, const QString& caption) {
    auto* g = new QGroupBox(caption);
    registerControl(g, name);
    return g;
}

zetSlider* frm_Main::slider(const char* name, int index) {
    auto* s = new zetSlider;
    registerControl(s, controlObjectName(name, index));
    s->setFixedSize(129, 16);
    // The slider's design settings, read as its saved properties: the grey ramp rail and, for all
    // but the oscillator slider, the narrow thumb.
    PropertyBag design;
    design.WriteProperty(QStringLiteral("RailPicture"), ControlArt::sliderRail());
    if (qstrcmp(name, "slide_oscadjust") != 0)
        design.WriteProperty(QStringLiteral("SliderIcon"), ControlArt::sliderThumbNarrow());
    // A slider that keeps its design range (the start-up sets the others): the fader rate, shown
    // in tenths.
    const ControlDef* row = findControl(name, index);
    if (row && row->range.set == ValueRange::Set::Design) {
        design.WriteProperty(QStringLiteral("Min"), row->range.min);
        design.WriteProperty(QStringLiteral("Max"), row->range.max);
        design.WriteProperty(QStringLiteral("Initial"), row->range.initial);
        design.WriteProperty(QStringLiteral("DecimalDisplay"), true);
    }
    if (row && row->bound)
        design.WriteProperty(QStringLiteral("Tag"), row->dataType);
    s->readProperties(design);
    const QString base = QString::fromLatin1(name);
    const int member = std::max(index, 0);
    connect(s, &zetSlider::Adjusted, this,
            [this, base, member] { raise(base + QStringLiteral("_Adjusted"), member); });
    connect(s, &zetSlider::MouseUp, this,
            [this, base, member] { raise(base + QStringLiteral("_MouseUp"), member); });
    return s;
}

QComboBox* frm_Main::list(const char* name, int index) {
    auto* c = new QComboBox;
    registerControl(c, controlObjectName(name, index));
    if (const ControlDef* d = findControl(name, index); d && d->bound)
        c->setProperty("Tag", QString::number(d->dataType));
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(10);
    const QString ev = QString::fromLatin1(name) + QStringLiteral("_Click");
    connect(c, &QComboBox::currentIndexChanged, this, [this, ev, index] { raise(ev, index); });
    return c;
}

QCheckBox* frm_Main::check(const char* name, int index, const QString& caption) {
    auto* c = new QCheckBox(caption);
    registerControl(c, controlObjectName(name, index));
    if (const ControlDef* d = findControl(name, index); d && d->bound)
        c->setProperty("Tag", QString::number(d->dataType));
    const QString ev = QString::fromLatin1(name) + QStringLiteral("_Click");
    connect(c, &QCheckBox::stateChanged, this, [this, ev, index] { raise(ev, index); });
    return c;
}

ArrowControl* frm_Main::arrow(const char* name, const QString& title) {
    auto* a = new ArrowControl;
    registerControl(a, QString::fromLatin1(name));
    // The pad's design settings, read as its saved properties.
    PropertyBag design;
    design.WriteProperty(QStringLiteral("Title"), title);
    design.WriteProperty(QStringLiteral("RepeatInterval"), 500);
    design.WriteProperty(QStringLiteral("BackColor"), QColor(Qt::white));
    const ControlDef* row = findControl(name, -1);
    writePadDesign(row, design);
    if (const ControlDef* d = row; d && d->bound) {
        a->setProperty("Tag", QString::number(d->dataType));
        design.WriteProperty(QStringLiteral("TAG2"), QString::number(d->dataType2));
    }
    a->readProperties(design);
    a->setFixedSize(a->size());
    const QString ev = QString::fromLatin1(name) + QStringLiteral("_change");
    connect(a, &ArrowControl::Change, this, [this, ev] { raise(ev, 0); });
    return a;
}

QRadioButton* frm_Main::option(const char* name, int index, const QString& caption) {
    auto* o = new QRadioButton(caption);
    registerControl(o, controlObjectName(name, index));
    if (const ControlDef* d = findControl(name, index); d && d->bound)
        o->setProperty("Tag", QString::number(d->dataType));
    // An option's Click is raised when it becomes selected, by the operator or by code.
    const QString ev = QString::fromLatin1(name) + QStringLiteral("_Click");
    const int member = std::max(index, 0);
    connect(o, &QRadioButton::toggled, this, [this, ev, member](bool on) {
        if (on)
            raise(ev, member);
    });
    return o;
}

QLabel* frm_Main::label(const char* name, int index, const QString& text) {
    auto* l = new QLabel(text);
    registerControl(l, controlObjectName(name, index));
    return l;
}

QLabel* frm_Main::caption(const QString& text) {
    return new QLabel(text);
}

QLabel* frm_Main::reading(const char* name, int index) {
    QLabel* l = label(name, index, QString());
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.5);
    l->setFont(f);
    l->setMinimumWidth(70);
    return l;
}

QWidget* frm_Main::flipRow(int index) {
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(0);
    const QStringList names = flipPictureNames();
    static const char* const kCaptions[] = {"Off", "H", "V", "H+V"};
    for (int v = 0; v < 4; ++v) {
        auto* p = new FlipPicture(static_cast<FlipPicture::Variant>(v));
        registerControl(p, controlObjectName(qPrintable(names[v]), index));
        if (const ControlDef* d = findControl(qPrintable(names[v]), index); d && d->bound)
            p->setProperty("Tag", QString::number(d->dataType));
        const QString ev = names[v] + QStringLiteral("_Click");
        connect(p, &FlipPicture::clicked, this, [this, ev, index] { raise(ev, index); });
        g->addWidget(p, 0, v, Qt::AlignHCenter);
        auto* c = new QLabel(QString::fromLatin1(kCaptions[v]));
        c->setAlignment(Qt::AlignHCenter);
        g->addWidget(c, 1, v);
    }
    return w;
}

// --- The window ---------------------------------------------------------------------------------

void frm_Main::buildWindow() {
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ClientWidth, ClientHeight);
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, WindowGrey);
    client->setPalette(pal);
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
    m_larktab->setGeometry(-80, 80, 713, 385);
    connect(m_larktab, &Larktab::MouseDown, this,
            [this](int b, int s, float x, float y) { Larktab1_MouseDown(b, s, x, y); });

    // Plain calls, not a table of member-function pointers: the undefined-behaviour checker of
    // the compiler in use takes a call through such a table for an index out of bounds.
    const std::function<QWidget*()> builders[] = {
        [this] { return buildApplicationPage(); }, [this] { return buildInputPage(); },
        [this] { return buildOutputPage(); },      [this] { return buildLockPage(); },
        [this] { return buildButtonsPage(); },     [this] { return buildSystemPage(); },
        [this] { return buildSettingsPage(); },    [this] { return buildEngineeringPage(); }};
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
        lay->addWidget(builders[k]());
        page->setGeometry(PageParked, 0, PageWidth, PageHeight);
        m_pages.push_back(page);
    }

    buildTopBar(client);

    m_stateLamp = new StateLamp(client);
    registerControl(m_stateLamp, QStringLiteral("pic_scaler_state"));
    m_stateLamp->setGeometry(8, 468, 9, 17);
    m_stateCaption = new QLabel(QStringLiteral("Scaler ON-Line"), client);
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
    connect(m_accessBox, &cTransPictureBox::Click, this, [this] { cTransPictureBox1_Click(); });
    connect(m_accessBox, &cTransPictureBox::KeyDown, this,
            [this](int keyCode, int shift) { cTransPictureBox1_KeyDown(keyCode, shift); });

    // Compact frames: the pages hold many controls in 562 x 354 pixels.
    for (QGroupBox* g : client->findChildren<QGroupBox*>()) {
        if (QLayout* l = g->layout()) {
            l->setContentsMargins(6, 2, 6, 4);
            l->setSpacing(2);
        }
    }

    buildMenus();

    // The catalogue's controls, in the binding's order.
    const auto table = controlCatalogue();
    m_bound.reserve(table.size());
    for (const ControlDef& d : table) {
        QWidget* w = m_named.value(controlObjectName(d));
        Q_ASSERT_X(w, "frm_Main", qPrintable(controlObjectName(d)));
        m_bound.push_back(w);
    }
}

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
        text = QStringLiteral("<u>%1</u>%2").arg(text.mid(1, 1), text.mid(2));
        auto* opt = new TopOption(text, client);
        registerControl(opt, controlObjectName("img_topoption", k));
        registerControl(opt->captionLabel(), controlObjectName("lbl_topoption", k));
        opt->captionLabel()->setProperty("Caption", QString::fromLatin1(kCaptions[k]));
        opt->setGeometry(kLeft[k], 24, 88, 23);
        opt->setToolTip(QString::fromLatin1(kTips[k]));
        connect(opt, &TopOption::clicked, this,
                [this, k] { raise(QStringLiteral("img_topoption_Click"), k); });
        m_topOptions.push_back(opt);
        m_topCaptions.push_back(opt->captionLabel());
    }
}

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
            QMenu* m = i.parent ? menus.value(QString::fromLatin1(i.parent))->addMenu(text)
                                : menuBar()->addMenu(text);
            m->setObjectName(name);
            menus.insert(name, m);
            action = m->menuAction();
        } else {
            QMenu* parentMenu = menus.value(QString::fromLatin1(i.parent));
            action = text == QLatin1String("-") ? parentMenu->addSeparator()
                                                : parentMenu->addAction(text);
            connect(action, &QAction::triggered, this, [this, name] { runMenuItem(name); });
        }
        action->setObjectName(name);
        action->setVisible(i.visible);
        action->setEnabled(i.enabled);
        m_menus.insert(name, action);
    }
    m_menus.value(QStringLiteral("mnu_help_demo"))->setCheckable(true);
}

// --- Pages --------------------------------------------------------------------------------------

QWidget* frm_Main::buildApplicationPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);

    m_strip = new ButtonStrip;
    registerControl(m_strip, QStringLiteral("ButtonStrip"));
    m_strip->setFixedSize(m_strip->size());
    m_strip->setProperty("Tag", QString::number(controlDef("ButtonStrip").dataType));
    m_strip->setToolTip(QStringLiteral("Custom buttons - to change functions use Buttons tab"));
    connect(m_strip, &ButtonStrip::ActionButton, this, [this](int value, int type, int channel) {
        if (m_actionButton)
            m_actionButton(value, type, channel);
    });
    v->addWidget(m_strip, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    v->addLayout(row);

    auto* colA = new QVBoxLayout;
    colA->setSpacing(2);
    colA->addWidget(caption(QStringLiteral("Preview Source")));
    colA->addWidget(list("cbo_set_preview", 0));
    colA->addWidget(caption(QStringLiteral("Image Flip")));
    colA->addWidget(flipRow(1));
    colA->addWidget(check("chk_freeze", 1, QStringLiteral("Image Freeze")));
    colA->addStretch();
    row->addLayout(colA);

    QGroupBox* macro = frame(QStringLiteral("fra_macro"), QStringLiteral("Macro"));
    auto* mg = new QGridLayout(macro);
    m_macroButtons = new QButtonGroup(this);
    m_macroButtons->setExclusive(true);
    static const char* const kMacro[] = {"cmd_macroplay", "cmd_macro_pause", "cmd_macro_stop",
                                         "cmd_macrorecord"};
    static const char* const kMacroTips[] = {"Play", "Pause", "Stop", "Record"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton;
        registerControl(b, QString::fromLatin1(kMacro[i]));
        b->setCheckable(true);
        b->setIcon(QIcon(macroIcon(i)));
        b->setToolTip(QString::fromLatin1(kMacroTips[i]));
        b->setFixedSize(28, 24);
        m_macroButtons->addButton(b, i);
        const QString ev = QString::fromLatin1(kMacro[i]) + QStringLiteral("_Click");
        // Every press runs the button's handler, also a press on the selected button (Pause
        // resumes a paused macro); a selection by code goes through selectMacroStop().
        connect(b, &QPushButton::clicked, this, [this, ev] { raise(ev, 0); });
        mg->addWidget(b, 0, i);
    }
    QCheckBox* loop = new QCheckBox(QStringLiteral("Loop Playback"));
    registerControl(loop, QStringLiteral("chk_macroloop"));
    mg->addWidget(loop, 1, 0, 1, 4);
    mg->addWidget(caption(QStringLiteral("Playback rate(Seconds)")), 2, 0, 1, 4);
    zetSlider* speed = slider("slide_macrospeed", 0);
    speed->setDecimalDisplay(true);
    speed->setMax(600);
    speed->setMin(1);
    speed->setValue(10);
    mg->addWidget(speed, 3, 0, 1, 4);
    row->addWidget(macro, 0, Qt::AlignTop);

    QGroupBox* status = frame(QStringLiteral("fra_appstatus"), QStringLiteral("Status"));
    auto* sg = new QGridLayout(status);
    sg->addWidget(caption(QStringLiteral("Frequency(Hz)")), 0, 0);
    sg->addWidget(label("lbl_num_freq", 1, QString()), 0, 1);
    sg->addWidget(caption(QStringLiteral("Lines")), 1, 0);
    sg->addWidget(label("lbl_num_lines", 1, QString()), 1, 1);
    sg->addWidget(caption(QStringLiteral("Film Mode")), 2, 0);
    auto* film = new ctl_ActiveLabel;
    registerControl(film, QStringLiteral("actl_filemode"));
    film->setProperty("Tag", QString::number(controlDef("actl_filemode").dataType));
    film->setFixedSize(film->size());
    sg->addWidget(film, 2, 1);
    sg->setColumnMinimumWidth(1, 60);
    row->addWidget(status, 0, Qt::AlignTop);

    auto* bottom = new QHBoxLayout;
    QGroupBox* zoom = frame(controlObjectName("fra_zoom", 1), QStringLiteral("Zoom"));
    auto* zv = new QVBoxLayout(zoom);
    zv->addWidget(slider("slide_zoom", 1));
    zv->addWidget(arrow("arr_panmain", QStringLiteral("PAN")));
    QGroupBox* shrink = frame(controlObjectName("fra_shrink", 0), QStringLiteral("Shrink"));
    auto* shv = new QVBoxLayout(shrink);
    shv->addWidget(slider("slide_shrink", 0));
    shv->addWidget(arrow("arr_shiftmain", QStringLiteral("SHIFT")));
    bottom->addWidget(zoom);
    bottom->addWidget(shrink);
    bottom->addStretch();
    v->addLayout(bottom);
    v->addStretch();
    return page;
}

QWidget* frm_Main::buildInputPage() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    h->setContentsMargins(0, 0, 0, 0);

    auto* left = new QVBoxLayout;
    left->addWidget(caption(QStringLiteral("Program Source")));
    left->addWidget(list("cbo_set_program", 0));

    // Four source frames in one place; the program source handler shows exactly one.
    auto* sources = new QGridLayout;
    QGroupBox* rgb = frame(controlObjectName("fra_rgbsource", 0), QStringLiteral("RGB"));
    {
        auto* g = new QGridLayout(rgb);
        g->addWidget(caption(QStringLiteral("Input Type")), 0, 0);
        g->addWidget(list("cbo_inputtype", 0), 0, 1);
        g->addWidget(caption(QStringLiteral("De-interlace")), 1, 0);
        g->addWidget(list("cbo_control_deinterlaceRGB", 0), 1, 1);
        g->addWidget(caption(QStringLiteral("Pixel Phase")), 2, 0);
        g->addWidget(slider("slide_pixelphase", 0), 2, 1);
        g->addWidget(caption(QStringLiteral("Red")), 3, 0);
        g->addWidget(slider("slide_red", 0), 3, 1);
        g->addWidget(caption(QStringLiteral("Green")), 4, 0);
        g->addWidget(slider("slide_green", 0), 4, 1);
        g->addWidget(caption(QStringLiteral("Blue")), 5, 0);
        g->addWidget(slider("slide_blue", 0), 5, 1);
        // Autoset: a picture with a transparent caption over it; the page handlers take their
        // clicks and swap the picture while a button is held on it.
        auto* autoset = new QLabel;
        registerControl(autoset, QStringLiteral("img_Autoset"));
        autoset->setFixedSize(88, 23);
        autoset->setPixmap(topOptionPicture(2, autoset->size()));
        auto* autosetCaption = new QLabel(QStringLiteral("<u>A</u>utoset"), autoset);
        registerControl(autosetCaption, QStringLiteral("lbl_Autoset"));
        QFont af(QStringLiteral("Arial"));
        af.setPointSizeF(9.75);
        af.setBold(true);
        autosetCaption->setFont(af);
        autosetCaption->setAttribute(Qt::WA_TranslucentBackground);
        autosetCaption->adjustSize();
        autosetCaption->move((88 - autosetCaption->width()) / 2,
                             (23 - autosetCaption->height()) / 2);
        for (QLabel* l : {autoset, autosetCaption})
            l->setToolTip(QStringLiteral(
                "Read the current settings of the scaler and update the on screen values"));
        g->addWidget(autoset, 6, 0);
        g->addWidget(caption(QStringLiteral("Autoset sense")), 6, 1);
        auto* sense = new QWidget;
        auto* sh = new QHBoxLayout(sense);
        sh->setContentsMargins(0, 0, 0, 0);
        static const char* const kSense[] = {"Low", "Med", "High", "V.High"};
        for (const ControlDef* d : optionGroupRows(OptionGroup::AutosetSense))
            sh->addWidget(option(d->name, d->index, QString::fromLatin1(kSense[d->level])));
        g->addWidget(sense, 7, 0, 1, 2);
    }
    QGroupBox* sdi = frame(controlObjectName("fra_sdisource", 0), QStringLiteral("Sdi"));
    {
        auto* g = new QGridLayout(sdi);
        g->addWidget(caption(QStringLiteral("De-interlace")), 0, 0);
        g->addWidget(list("cbo_control_deinterlacesdi", 0), 0, 1);
        g->addWidget(caption(QStringLiteral("SDI Standard")), 1, 0);
        g->addWidget(list("cbo_control_SDIStandard", 0), 1, 1);
        g->setRowStretch(2, 1);
    }
    QGroupBox* logo =
        frame(controlObjectName("fra_logosource", 0), QStringLiteral("Logo / Testcard"));
    {
        auto* g = new QGridLayout(logo);
        g->addWidget(caption(QStringLiteral("Testcard")), 0, 0);
        g->addWidget(list("cbo_logoselect", 0), 0, 1);
        g->setRowStretch(1, 1);
    }
    QGroupBox* ccir = frame(controlObjectName("fra_ccirsource", 0), QStringLiteral("CV / YC "));
    {
        auto* g = new QGridLayout(ccir);
        g->addWidget(caption(QStringLiteral("Standard")), 0, 0);
        g->addWidget(list("cbo_control_videostandard", 0), 0, 1);
        g->addWidget(caption(QStringLiteral("De-interlace")), 1, 0);
        g->addWidget(list("cbo_control_deinterlace", 0), 1, 1);
        static const char* const kNames[] = {"slide_brightness", "slide_contrast",
                                             "slide_saturation", "slide_sharpness",
                                             "slide_hue",        "slide_lumadelay"};
        static const char* const kCaps[] = {"Brightness", "Contrast", "Saturation",
                                            "Sharpness",  "Hue",      "Luma Delay"};
        for (int i = 0; i < 6; ++i) {
            g->addWidget(caption(QString::fromLatin1(kCaps[i])), 2 + i, 0);
            g->addWidget(slider(kNames[i], 0), 2 + i, 1);
        }
    }
    sources->addWidget(rgb, 0, 0);
    sources->addWidget(sdi, 0, 0);
    sources->addWidget(logo, 0, 0);
    sources->addWidget(ccir, 0, 0);
    sdi->hide();
    logo->hide();
    ccir->hide();
    left->addLayout(sources);
    left->addStretch();
    h->addLayout(left);

    auto* right = new QVBoxLayout;
    QGroupBox* crop = frame(controlObjectName("fra_crop", 0), QStringLiteral("Crop"));
    {
        auto* g = new QGridLayout(crop);
        g->addWidget(arrow("arr_tl", QStringLiteral("TL")), 0, 0);
        g->addWidget(arrow("arr_br", QStringLiteral("BR")), 0, 1);
        g->addWidget(caption(QStringLiteral("Aspect Ratio")), 1, 0);
        g->addWidget(list("cbo_set_aspectin", 0), 1, 1);
    }
    right->addWidget(crop);
    QGroupBox* audio = frame(controlObjectName("fra_audio", 0), QStringLiteral("Audio"));
    {
        auto* g = new QGridLayout(audio);
        g->addWidget(label("lbl_audio_channel", 0, QStringLiteral("Channel")), 0, 0);
        g->addWidget(list("cbo_audio_channel", 0), 0, 1);
        g->addWidget(label("lbl_audiovolume", 0, QStringLiteral("Volume")), 1, 0);
        g->addWidget(slider("slide_audiovolume", 0), 1, 1);
        g->addWidget(label("lbl_audiobalance", 0, QStringLiteral("Balance")), 2, 0);
        g->addWidget(slider("slide_audiobalance", 0), 2, 1);
        g->addWidget(label("lbl_audioheadphone", 0, QStringLiteral("Headphone")), 3, 0);
        g->addWidget(slider("slide_audioheadphone", 0), 3, 1);
    }
    right->addWidget(audio);
    right->addStretch();
    h->addLayout(right);
    return page;
}

QWidget* frm_Main::buildOutputPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    QGroupBox* image =
        frame(controlObjectName("fra_outputimage", 0), QStringLiteral("Output Image"));
    {
        auto* g = new QVBoxLayout(image);
        g->addWidget(list("cbo_set_opimage", 0));
        g->addWidget(arrow("arr_pos", QStringLiteral("POS")));
    }
    QGroupBox* zoom = frame(controlObjectName("fra_zoom", 0), QStringLiteral("Zoom"));
    {
        auto* g = new QVBoxLayout(zoom);
        g->addWidget(slider("slide_zoom", 0));
        g->addWidget(arrow("arr_pan", QStringLiteral("PAN")));
    }
    QGroupBox* shrink = frame(controlObjectName("fra_shrink", 1), QStringLiteral("Shrink"));
    {
        auto* g = new QVBoxLayout(shrink);
        g->addWidget(slider("slide_shrink", 1));
        g->addWidget(arrow("arr_shift", QStringLiteral("SHIFT")));
    }
    top->addWidget(image);
    top->addWidget(zoom);
    top->addWidget(shrink);
    v->addLayout(top);

    auto* bottom = new QHBoxLayout;
    auto* a = new QGridLayout;
    a->addWidget(caption(QStringLiteral("Output Type")), 0, 0);
    a->addWidget(list("cbo_set_optype", 0), 0, 1);
    a->addWidget(caption(QStringLiteral("Aspect Ratio")), 1, 0);
    a->addWidget(list("cbo_set_aspectout", 0), 1, 1);
    a->addWidget(caption(QStringLiteral("Fader Rate(Seconds)")), 2, 0);
    zetSlider* fade = slider("slide_FadeRate", 0);
    a->addWidget(fade, 2, 1);
    a->addWidget(label("lbl_rgblevel", 0, QStringLiteral("RGB Level")), 3, 0);
    a->addWidget(slider("slide_rgblevel", 0), 3, 1);
    bottom->addLayout(a);

    auto* b = new QGridLayout;
    b->setVerticalSpacing(2);
    // An option group in a borderless frame of its own (the frame makes the options exclusive).
    auto optionRow = [this](OptionGroup group, const QStringList& caps,
                            const QString& frameName = QString()) {
        auto* w = new QFrame;
        if (!frameName.isEmpty())
            registerControl(w, frameName);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        for (const ControlDef* d : optionGroupRows(group))
            l->addWidget(option(d->name, d->index, caps.value(d->level)));
        l->addStretch();
        return w;
    };
    const QStringList four = {QStringLiteral("Off"), QStringLiteral("Low"), QStringLiteral("Med"),
                              QStringLiteral("High")};
    // The CV/YC output options: enabled while the output type is a CV/YC one.
    auto* cvyc = new QFrame;
    registerControl(cvyc, QStringLiteral("fra_outputtypecvyc"));
    auto* cg = new QGridLayout(cvyc);
    cg->setContentsMargins(0, 0, 0, 0);
    cg->setVerticalSpacing(2);
    cg->addWidget(caption(QStringLiteral("SC/H Phase")), 0, 0);
    cg->addWidget(slider("slide_schphase", 0), 0, 1);
    cg->addWidget(caption(QStringLiteral("Cross Colour")), 1, 0);
    cg->addWidget(optionRow(OptionGroup::CrossColour, four, QStringLiteral("fra_ccr")), 1, 1);
    cg->addWidget(caption(QStringLiteral("Flicker")), 2, 0);
    cg->addWidget(optionRow(OptionGroup::Flicker, four, QStringLiteral("fra_flickerred")), 2, 1);
    b->addWidget(cvyc, 0, 0, 2, 2);
    b->addWidget(caption(QStringLiteral("Smoothing")), 2, 0);
    b->addWidget(
        optionRow(OptionGroup::Smoothing, {QStringLiteral("Off"), QStringLiteral("Med"),
                                           QStringLiteral("High"), QStringLiteral("Auto")}),
        2, 1);
    b->addWidget(caption(QStringLiteral("Deglitch")), 3, 0);
    b->addWidget(optionRow(OptionGroup::Deglitch, {QStringLiteral("Off"), QStringLiteral("On")}), 3,
                 1);
    auto* flip = new QHBoxLayout;
    auto* fl = new QVBoxLayout;
    fl->addWidget(caption(QStringLiteral("Image Flip")));
    fl->addWidget(flipRow(0));
    flip->addLayout(fl);
    flip->addWidget(check("chk_freeze", 0, QStringLiteral("Image Freeze")), 0, Qt::AlignBottom);
    b->addLayout(flip, 4, 0, 1, 2);
    bottom->addLayout(b);
    v->addLayout(bottom);
    v->addStretch();
    return page;
}

QWidget* frm_Main::buildLockPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    auto* g = new QGridLayout;
    g->addWidget(caption(QStringLiteral("Lock Source")), 0, 0);
    g->addWidget(list("cbo_set_lock", 0), 0, 1);
    g->addWidget(caption(QStringLiteral("Lock Method")), 1, 0);
    g->addWidget(list("com_control_set_method", 0), 1, 1);
    g->addWidget(label("lbl_control_SDI2Standard", 0, QStringLiteral("SDI2 video standard")), 2, 0);
    g->addWidget(list("cbo_control_SDI2Standard", 0), 2, 1);
    g->addWidget(check("chk_DIGIRGB", 0, QStringLiteral("Digitize LockSource")), 3, 0, 1, 2);
    g->setRowStretch(4, 1);
    top->addLayout(g);
    QGroupBox* offset =
        frame(controlObjectName("fra_lockoffset", 0), QStringLiteral("Lock Offset"));
    {
        auto* h = new QHBoxLayout(offset);
        ArrowControl* px = arrow("arr_pixel", QStringLiteral("Pixel"));
        ArrowControl* ln = arrow("arr_line", QStringLiteral("Line"));
        h->addWidget(px);
        h->addWidget(ln);
    }
    top->addWidget(offset);
    v->addLayout(top);

    auto* bottom = new QHBoxLayout;
    QGroupBox* pip =
        frame(QStringLiteral("fra_pipposition"), QStringLiteral("Position and Size adjustment"));
    {
        auto* pg = new QGridLayout(pip);
        // The whole output picture (2940 x 2210 twips, 20 twips a pixel) and the shrunk picture
        // inside it; the page handlers place the image and take its mouse events.
        auto* screen = new QFrame;
        registerControl(screen, QStringLiteral("pic_pipScreenwindow"));
        screen->setToolTip(QStringLiteral("Output Screen"));
        screen->setFixedSize(147, 111);
        screen->setAutoFillBackground(true);
        QPalette wp = screen->palette();
        wp.setColor(QPalette::Window, Qt::black);
        screen->setPalette(wp);
        auto* image = new QFrame(screen);
        registerControl(image, QStringLiteral("pic_pipwindow"));
        image->setToolTip(QStringLiteral("Program Window. Drag to new position."));
        image->setGeometry(36, 30, 71, 55);
        image->setAutoFillBackground(true);
        QPalette ip = image->palette();
        ip.setColor(QPalette::Window, QColor(80, 120, 200));
        image->setPalette(ip);
        image->setFrameShape(QFrame::Box);
        pg->addWidget(screen, 0, 0, 3, 1);
        // The preset position boxes: a miniature of the output picture, numbered from the
        // centre outwards.
        static const int kBoxAt[4][4] = {
            {4, 5, 6, 7}, {15, 0, 1, 8}, {14, 2, 3, 9}, {13, 12, 11, 10}};
        auto* presets = new QWidget;
        auto* pl = new QGridLayout(presets);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->setSpacing(2);
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                QLabel* box = label("pic_pip_position", kBoxAt[row][col], QString());
                box->setFixedSize(14, 10);
                pl->addWidget(box, row, col);
            }
        }
        pg->addWidget(label("lbl_presetposn", -1, QStringLiteral("Preset Position :")), 0, 1);
        pg->addWidget(presets, 1, 1);
        auto* modes = new QWidget;
        auto* ml = new QVBoxLayout(modes);
        ml->setContentsMargins(0, 0, 0, 0);
        ml->setSpacing(0);
        ml->addWidget(option("opt_pipwindow_mode", 0, QStringLiteral("Free Position")));
        ml->addWidget(option("opt_pipwindow_mode", 1, QStringLiteral("Random Position")));
        ctl<QRadioButton>(controlObjectName("opt_pipwindow_mode", 0))
            ->setToolTip(QStringLiteral("Allow the position of the image to be changed by "
                                        "dragging the picture arround the screen"));
        ctl<QRadioButton>(controlObjectName("opt_pipwindow_mode", 1))
            ->setToolTip(QStringLiteral("Random positioning of the image."));
        ctl<QRadioButton>(controlObjectName("opt_pipwindow_mode", 0))->setChecked(true);
        pg->addWidget(modes, 3, 0);
        auto* rnd = new QHBoxLayout;
        rnd->addWidget(label("lbl_randinterval", -1, QStringLiteral("Inverval(Seconds)")));
        zetSlider* interval = slider("slide_randompositiontime", -1);
        interval->setMax(60);
        interval->setMin(1);
        rnd->addWidget(interval);
        pg->addLayout(rnd, 4, 0, 1, 2);
        auto* sizes = new QWidget;
        auto* sl = new QVBoxLayout(sizes);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->setSpacing(0);
        static const char* const kSizes[] = {"Free Size", "2x2", "4x4", "Fullscreen"};
        static const char* const kSizeTips[] = {
            "Allow the image to be sized by dragging the botton right hand corner of the image",
            "Size the image fill 1/4 of the output window",
            "Size the image fill 1/16 of the output window",
            "Set imge to full screen (shrink 100%)"};
        for (int i = 0; i < 4; ++i) {
            QRadioButton* o = option("opt_pipsize", i, QString::fromLatin1(kSizes[i]));
            o->setToolTip(QString::fromLatin1(kSizeTips[i]));
            sl->addWidget(o);
        }
        ctl<QRadioButton>(controlObjectName("opt_pipsize", 0))->setChecked(true);
        pg->addWidget(sizes, 2, 1, 2, 1);
    }
    bottom->addWidget(pip);
    QGroupBox* key =
        frame(controlObjectName("fra_keyvalues", 0), QStringLiteral("Chroma && Luma key value"));
    {
        auto* kg = new QGridLayout(key);
        static const char* const kNames[] = {"slide_ymin", "slide_umin", "slide_vmin",
                                             "slide_ymax", "slide_umax", "slide_vmax"};
        static const char* const kCaps[] = {"Y Min", "U Min", "V Min", "Y Max", "U Max", "V Max"};
        for (int i = 0; i < 6; ++i) {
            kg->addWidget(caption(QString::fromLatin1(kCaps[i])), i, 0);
            kg->addWidget(slider(kNames[i], 0), i, 1);
        }
    }
    bottom->addWidget(key, 0, Qt::AlignTop);
    v->addLayout(bottom);
    v->addStretch();
    return page;
}

QWidget* frm_Main::buildButtonsPage() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    h->setContentsMargins(0, 0, 0, 0);

    QGroupBox* functions =
        frame(QStringLiteral("fra_buttonprogramming"), QStringLiteral("Button functions"));
    functions->setToolTip(QStringLiteral("Changes to the button assignments"));
    auto* g = new QGridLayout(functions);
    g->setVerticalSpacing(2);
    g->addWidget(caption(QStringLiteral("Button")), 0, 0);
    g->addWidget(caption(QStringLiteral("Function")), 0, 1);
    g->addWidget(caption(QStringLiteral("Name")), 0, 2);
    auto* boxEvents =
        new AliasBoxEvents(this, [this](const QString& eventName, int k) { raise(eventName, k); });
    for (int k = 0; k < 10; ++k) {
        auto* n = new QLabel(QString::number(k + 1));
        registerControl(n, controlObjectName("lbl_buttonnumber", k));
        n->setAlignment(Qt::AlignCenter);
        g->addWidget(n, k + 1, 0);
        QComboBox* fn = list("cbo_buttonSetup", k);
        fn->setMinimumContentsLength(22);
        g->addWidget(fn, k + 1, 1);
        auto* alias = new QLineEdit;
        registerControl(alias, controlObjectName("lbl_buttonalias", k));
        alias->setAlignment(Qt::AlignCenter);
        alias->setFixedWidth(70);
        alias->setToolTip(QStringLiteral("Set a buttons name, or delete to use default name"));
        alias->setProperty("aliasIndex", k);
        alias->setAcceptDrops(false);
        alias->installEventFilter(boxEvents);
        connect(alias, &QLineEdit::textChanged, this,
                [this, k] { raise(QStringLiteral("lbl_buttonalias_Change"), k); });
        g->addWidget(alias, k + 1, 2);
    }
    g->setRowStretch(11, 1);
    h->addWidget(functions);

    auto* right = new QVBoxLayout;
    QGroupBox* mode = frame(QStringLiteral("fra_buttonoperations"), QStringLiteral("Button mode"));
    mode->setToolTip(
        QStringLiteral("Changes to these options effect how buttons respond to presses"));
    auto* mv = new QVBoxLayout(mode);
    mv->addWidget(check("chk_instantprogramselect", 0, QStringLiteral("Instant Program Select")));
    mv->addWidget(check("chk_previewfollowprogram", 0, QStringLiteral("Preview follow mode")));
    right->addWidget(mode);
    QGroupBox* presets =
        frame(QStringLiteral("fra_presetcontrol"), QStringLiteral("Preset Control"));
    auto* pv = new QGridLayout(presets);
    static const char* const kPreset[] = {"&Save", "&Load", "&Read", "&Program"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(kPreset[i]));
        registerControl(b, controlObjectName("cmd_storepreset", i));
        connect(b, &QPushButton::clicked, this,
                [this, i] { raise(QStringLiteral("cmd_storepreset_Click"), i); });
        pv->addWidget(b, i / 2, i % 2);
    }
    presets->hide();
    right->addWidget(presets);
    right->addStretch();
    h->addLayout(right);
    return page;
}

QWidget* frm_Main::buildSystemPage() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    h->setContentsMargins(0, 0, 0, 0);

    QGroupBox* status = frame(QStringLiteral("fra_systemstatus"), QStringLiteral("Status"));
    auto* g = new QGridLayout(status);
    g->addWidget(caption(QStringLiteral("Board Temperature ")), 0, 0);
    g->addWidget(reading("lbl_temprature", 0), 0, 1);
    g->addWidget(caption(QStringLiteral("Fan Speed")), 1, 0);
    g->addWidget(reading("lbl_fan", 0), 1, 1);
    g->addWidget(caption(QStringLiteral("rpm")), 1, 2);
    g->addWidget(caption(QStringLiteral("Hours in use")), 2, 0);
    g->addWidget(reading("lbl_num_hours", 0), 2, 1);
    g->addWidget(caption(QStringLiteral("Frequency")), 3, 0);
    g->addWidget(reading("lbl_num_freq", 0), 3, 1, 1, 2);
    g->addWidget(caption(QStringLiteral("Lines stored")), 4, 0);
    g->addWidget(reading("lbl_num_lines", 0), 4, 1, 1, 2);
    g->setRowStretch(5, 1);
    h->addWidget(status);

    QGroupBox* system = frame(QStringLiteral("fra_system"), QStringLiteral("System"));
    auto* s = new QGridLayout(system);
    s->addWidget(caption(QStringLiteral("Version")), 0, 0);
    QLabel* version = reading("lbl_softwareversion", -1);
    version->setProperty("Tag", QString::number(controlDef("lbl_softwareversion").dataType));
    s->addWidget(version, 0, 1);
    s->addWidget(caption(QStringLiteral("SW Date")), 1, 0);
    QLabel* date = reading("lbl_swdate", -1);
    date->setProperty("Tag", QString::number(controlDef("lbl_swdate").dataType));
    s->addWidget(date, 1, 1);
    s->addWidget(check("chk_buzzerenable", 0, QStringLiteral("Buzzer Enable")), 2, 0, 1, 2);
    QCheckBox* ir = check("chk_irenable", 0, QStringLiteral("IR Enable"));
    ir->hide();
    s->addWidget(ir, 3, 0, 1, 2);
    auto* store = new QPushButton(QStringLiteral("&Store "));
    registerControl(store, QStringLiteral("cmd_scalerstore"));
    store->setToolTip(QStringLiteral("Store the current scaler setting to be power on defaults"));
    connect(store, &QPushButton::clicked, this,
            [this] { raise(QStringLiteral("cmd_scalerstore_Click"), 0); });
    auto* reset = new QPushButton(QStringLiteral("&Reset"));
    registerControl(reset, QStringLiteral("cmd_scaler_reset"));
    reset->setToolTip(QStringLiteral("Reset the scaler"));
    connect(reset, &QPushButton::clicked, this,
            [this] { raise(QStringLiteral("cmd_scaler_reset_Click"), 0); });
    s->addWidget(store, 4, 0);
    s->addWidget(reset, 4, 1);
    s->setRowStretch(5, 1);
    h->addWidget(system);
    return page;
}

QWidget* frm_Main::buildSettingsPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto* text = new QPlainTextEdit;
    registerControl(text, QStringLiteral("txt_settings"));
    text->setToolTip(QStringLiteral("Settings for the scaler correct to last Load or Refresh"));
    // A vertical scroll bar only: a line too long for the box wraps.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    v->addWidget(text);
    auto* row = new QHBoxLayout;
    QRadioButton* presets =
        option("opt_settings_toshow", 0, QStringLiteral("Show preset settings"));
    QRadioButton* all = option("opt_settings_toshow", 1, QStringLiteral("Show all settings"));
    all->setChecked(true);
    connect(presets, &QRadioButton::clicked, this, [this] { opt_settings_toshow_Click(0); });
    connect(all, &QRadioButton::clicked, this, [this] { opt_settings_toshow_Click(1); });
    row->addWidget(presets);
    row->addWidget(all);
    row->addStretch();
    auto* refresh = new QPushButton(QStringLiteral("&Refresh"));
    registerControl(refresh, QStringLiteral("CMD_SETTINGS_REFRESH"));
    refresh->setToolTip(QStringLiteral("Refresh the settings to reflect any recent changes"));
    connect(refresh, &QPushButton::clicked, this,
            [this] { raise(QStringLiteral("CMD_SETTINGS_REFRESH_Click"), 0); });
    auto* print = new QPushButton(QStringLiteral("&Print"));
    registerControl(print, QStringLiteral("cmd_settings_print"));
    print->setToolTip(QStringLiteral("Send the current settings to the default printer"));
    connect(print, &QPushButton::clicked, this,
            [this] { raise(QStringLiteral("cmd_settings_print_Click"), 0); });
    row->addWidget(refresh);
    row->addWidget(print);
    v->addLayout(row);
    return page;
}

QWidget* frm_Main::buildEngineeringPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    g->addWidget(caption(QStringLiteral("Osc Adj")), 0, 0);
    g->addWidget(slider("slide_oscadjust", 0), 0, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(1, 1);
    return page;
}
