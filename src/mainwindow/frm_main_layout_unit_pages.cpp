// The main window's Lock, Buttons, System, Settings and Engineering pages: the unit's locking,
// its front-panel buttons, its own state and the settings report.

#include "frm_main.h"

#include "app_context.h"
#include "main_widgets.h"

#include "ArrowControl.h"
#include "zetSlider.h"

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
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// The alias boxes: what the operator types or pastes is limited to 4 characters while text set by
// code is kept whole (the stored alias is 10 characters); a click and the loss of the focus are
// reported with the box's index.
class AliasBoxEvents : public QObject {
public:
    using Report = std::function<void(const QString& eventName, int index)>;
    // The filter is owned by its parent, and m_report is the only way it passes events on.
    AliasBoxEvents(QObject* parent, Report report) : QObject(parent), m_report(std::move(report)) {}

    // This limit applies to keys and pastes only; text set by code may be longer.
    static constexpr qsizetype TypedLimit = 4;
    // Puts in as much of `text` as the limit leaves room for (a paste is cut to fit).
    static void insertLimited(QLineEdit* box, const QString& text) {
        // Selected text counts as free room because the insert replaces it; for example, with "AB"
        // and "B" selected, room is 4-(2-1)=3 and pasting "WXYZ" gives "AWXY", while a
        // 10-character alias with nothing selected gives -6 and nothing is inserted.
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
        // The index comes from the property set in buildButtonsPage, and a box without the
        // property reads as 0.
        const int index = box->property("aliasIndex").toInt();
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* e = static_cast<QKeyEvent*>(event);
            // The paste key is consumed here, so QLineEdit's own unlimited paste never runs.
            if (e->matches(QKeySequence::Paste)) {
                insertLimited(box, QGuiApplication::clipboard()->text());
                return true;
            }
            const QString t = e->text();
            // Only a printable key is blocked, and only once the unselected text has reached the
            // limit; for example, "ABCD" refuses "E" but accepts it when "D" is selected.
            // Backspace, arrows and other keys without printable text pass.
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
                // The standard action is found by its objectName "edit-paste", and all of its
                // triggered connections are dropped before the limited paste is connected, so the
                // unlimited paste cannot also run.
                disconnect(a, &QAction::triggered, nullptr, nullptr);
                connect(a, &QAction::triggered, box,
                        [box] { insertLimited(box, QGuiApplication::clipboard()->text()); });
            }
            menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            // The event is consumed so the box does not open a second, unmodified menu.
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
            // A left release reports a click only inside the box, so a press that is dragged out
            // and released elsewhere is ignored; the event still goes on to the box.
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
        // Events not consumed above go on to the box's normal handling.
        return false;
    }

private:
    Report m_report;
};

} // namespace

QWidget* frm_Main::buildLockPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    auto* g = new QGridLayout;
    g->addWidget(caption(QStringLiteral("Lock Source")), 0, 0);
    g->addWidget(list("cbo_set_lock", 0), 0, 1);
    g->addWidget(caption(QStringLiteral("Lock Method")), 1, 0);
    // The lock method list keeps its registered name "com_control_set_method" as it stands.
    g->addWidget(list("com_control_set_method", 0), 1, 1);
    g->addWidget(label("lbl_control_SDI2Standard", 0, QStringLiteral("SDI2 video standard")), 2, 0);
    g->addWidget(list("cbo_control_SDI2Standard", 0), 2, 1);
    // The check spans both columns, under the caption/list pairs.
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
        // The screen size is the twip size divided by 20: 2940/20 = 147 and 2210/20 = 110.5,
        // rounded to 111.
        screen->setFixedSize(147, 111);
        screen->setAutoFillBackground(true);
        QPalette wp = screen->palette();
        wp.setColor(QPalette::Window, Qt::black);
        screen->setPalette(wp);
        auto* image = new QFrame(screen);
        registerControl(image, QStringLiteral("pic_pipwindow"));
        image->setToolTip(QStringLiteral("Program Window. Drag to new position."));
        // The image is a child of the screen, so this geometry is in screen coordinates; it is
        // only a start position until the page handlers move it.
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
        // kBoxAt gives each cell the index of its pic_pip_position label: the middle four cells
        // are 0..3 and the border runs 4..15 from the top-left, and each index 0..15 is used once.
        auto* presets = new QWidget;
        auto* pl = new QGridLayout(presets);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->setSpacing(2);
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                QLabel* box = label("pic_pip_position", kBoxAt[row][col], QString());
                // Each box is 14x10, so with 2-pixel spacing the 4x4 grid is 62x46.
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
        // The options are fetched back by name to set their tooltips; both share the modes widget
        // as parent, which makes Qt's auto-exclusivity treat them as one group.
        ctl<QRadioButton>(controlObjectName("opt_pipwindow_mode", 0))
            ->setToolTip(QStringLiteral("Allow the position of the image to be changed by "
                                        "dragging the picture arround the screen"));
        ctl<QRadioButton>(controlObjectName("opt_pipwindow_mode", 1))
            ->setToolTip(QStringLiteral("Random positioning of the image."));
        // Free Position is checked by default.
        ctl<QRadioButton>(controlObjectName("opt_pipwindow_mode", 0))->setChecked(true);
        pg->addWidget(modes, 3, 0);
        auto* rnd = new QHBoxLayout;
        rnd->addWidget(label("lbl_randinterval", -1, QStringLiteral("Inverval(Seconds)")));
        // The maximum is set before the minimum, as with the macro rate, giving a 1..60 interval.
        zetSlider* interval = slider("slide_randompositiontime", -1);
        interval->setMax(60);
        interval->setMin(1);
        rnd->addWidget(interval);
        pg->addLayout(rnd, 4, 0, 1, 2);
        auto* sizes = new QWidget;
        auto* sl = new QVBoxLayout(sizes);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->setSpacing(0);
        // kSizes and kSizeTips are parallel, and their index is the opt_pipsize index.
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
        // Free Size is checked by default.
        ctl<QRadioButton>(controlObjectName("opt_pipsize", 0))->setChecked(true);
        pg->addWidget(sizes, 2, 1, 2, 1);
    }
    bottom->addWidget(pip);
    QGroupBox* key =
        frame(controlObjectName("fra_keyvalues", 0), QStringLiteral("Chroma && Luma key value"));
    {
        auto* kg = new QGridLayout(key);
        // kNames and kCaps are parallel: the three minimums fill grid rows 0..2 and the three
        // maximums rows 3..5.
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
    // One filter, owned by the window, serves all ten alias boxes; it tells them apart by their
    // aliasIndex and raises each event with that index.
    auto* boxEvents =
        new AliasBoxEvents(this, [this](const QString& eventName, int k) { raise(eventName, k); });
    // Rows k = 0..9 fill grid rows 1..10 below the header and are shown numbered 1..10; row 11
    // takes the spare height.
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
        // The filter reads this index to report which box an event came from.
        alias->setProperty("aliasIndex", k);
        // Drops are turned off because the filter only limits keys and pastes, so a drop would
        // bypass the 4-character limit.
        alias->setAcceptDrops(false);
        alias->installEventFilter(boxEvents);
        // QLineEdit emits textChanged for text set by code as well as for typing, so this Change
        // event fires in both cases.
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
    // The & marks each button's keyboard mnemonic.
    static const char* const kPreset[] = {"&Save", "&Load", "&Read", "&Program"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(kPreset[i]));
        registerControl(b, controlObjectName("cmd_storepreset", i));
        connect(b, &QPushButton::clicked, this,
                [this, i] { raise(QStringLiteral("cmd_storepreset_Click"), i); });
        // The four buttons form a 2x2 grid; for example, i = 3 goes to row 3/2 = 1, column 3%2 =
        // 1.
        pv->addWidget(b, i / 2, i % 2);
    }
    // The preset frame is built and registered but starts hidden.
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
    // The readings here are the index 0 copies; the Application page shows index 1 copies of the
    // frequency and line count.
    g->addWidget(reading("lbl_temprature", 0), 0, 1);
    g->addWidget(caption(QStringLiteral("Fan Speed")), 1, 0);
    g->addWidget(reading("lbl_fan", 0), 1, 1);
    g->addWidget(caption(QStringLiteral("rpm")), 1, 2);
    g->addWidget(caption(QStringLiteral("Hours in use")), 2, 0);
    g->addWidget(reading("lbl_num_hours", 0), 2, 1);
    g->addWidget(caption(QStringLiteral("Frequency")), 3, 0);
    // Frequency and line count have no unit caption, so their readings span the unit column as
    // well.
    g->addWidget(reading("lbl_num_freq", 0), 3, 1, 1, 2);
    g->addWidget(caption(QStringLiteral("Lines stored")), 4, 0);
    g->addWidget(reading("lbl_num_lines", 0), 4, 1, 1, 2);
    g->setRowStretch(5, 1);
    h->addWidget(status);

    QGroupBox* system = frame(QStringLiteral("fra_system"), QStringLiteral("System"));
    auto* s = new QGridLayout(system);
    s->addWidget(caption(QStringLiteral("Version")), 0, 0);
    QLabel* version = reading("lbl_softwareversion", -1);
    // Version and date carry their definitions' dataType in their Tag, as the strip does.
    version->setProperty("Tag", QString::number(controlDef("lbl_softwareversion").dataType));
    s->addWidget(version, 0, 1);
    s->addWidget(caption(QStringLiteral("SW Date")), 1, 0);
    QLabel* date = reading("lbl_swdate", -1);
    date->setProperty("Tag", QString::number(controlDef("lbl_swdate").dataType));
    s->addWidget(date, 1, 1);
    s->addWidget(check("chk_buzzerenable", 0, QStringLiteral("Buzzer Enable")), 2, 0, 1, 2);
    QCheckBox* ir = check("chk_irenable", 0, QStringLiteral("IR Enable"));
    // The IR check is placed in the grid but hidden.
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
    // "Show all settings" is checked at the start.
    all->setChecked(true);
    // These two options call opt_settings_toshow_Click directly with their index instead of
    // raising an event.
    connect(presets, &QRadioButton::clicked, this, [this] { opt_settings_toshow_Click(0); });
    connect(all, &QRadioButton::clicked, this, [this] { opt_settings_toshow_Click(1); });
    row->addWidget(presets);
    row->addWidget(all);
    row->addStretch();
    auto* refresh = new QPushButton(QStringLiteral("&Refresh"));
    // The raised event name below is built from this upper-case control name and must match it
    // exactly.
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
    // The stretch column keeps the slider from spreading across the page, and the stretch row
    // holds it at the top.
    g->setColumnStretch(2, 1);
    g->setRowStretch(1, 1);
    return page;
}
