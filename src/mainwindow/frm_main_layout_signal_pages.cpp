// The main window's Application, Input and Output pages: the signal path from the sources through
// the input settings to the output picture.

#include "frm_main.h"

#include "app_context.h"
#include "main_widgets.h"

#include "ArrowControl.h"
#include "ButtonStrip.h"
#include "ctl_ActiveLabel.h"
#include "zetSlider.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// Draws a 16x16 icon on a transparent background: 0 is a green triangle, 1 two bars, 2 a square,
// and every other value a red circle, so the Record button's index 3 takes the default branch.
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

} // namespace

// Each page is built from the frame, caption, list, slider, check, label, option and arrow
// helpers, which take a control name and an index, so one name can appear on several pages under
// different indexes.
QWidget* frm_Main::buildApplicationPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);

    // The strip is given its constructed size as a fixed size, and its Tag carries the control
    // definition's dataType as a decimal string.
    m_strip = new ButtonStrip;
    registerControl(m_strip, QStringLiteral("ButtonStrip"));
    m_strip->setFixedSize(m_strip->size());
    m_strip->setProperty("Tag", QString::number(controlDef("ButtonStrip").dataType));
    m_strip->setToolTip(QStringLiteral("Custom buttons - to change functions use Buttons tab"));
    // A strip press is passed to m_actionButton with its value, type and channel, and only when
    // that callback is set; otherwise the press is dropped.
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
    // This page holds the second copies of the flip row and the freeze box (index 1); the Output
    // page holds the index 0 copies.
    colA->addWidget(flipRow(1));
    colA->addWidget(check("chk_freeze", 1, QStringLiteral("Image Freeze")));
    colA->addStretch();
    row->addLayout(colA);

    QGroupBox* macro = frame(QStringLiteral("fra_macro"), QStringLiteral("Macro"));
    auto* mg = new QGridLayout(macro);
    // Button ids 0..3 follow the order of kMacro, and since the group is exclusive, a click on the
    // button that is already down leaves it down, so at most one macro state shows at a time.
    m_macroButtons = new QButtonGroup(this);
    m_macroButtons->setExclusive(true);
    // kMacro and kMacroTips are parallel and the loop runs over their four entries, so both arrays
    // must keep the same order as macroIcon's cases.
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
        // The event name is the control name plus "_Click", for example "cmd_macro_stop_Click",
        // and it is raised with index 0.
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
    // The maximum is set before the minimum and the value, so the start value of 10 lies inside
    // the 1..600 range when it is applied.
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
    // The film-mode indicator keeps its constructed size and, like the strip, carries its
    // definition's dataType in its Tag.
    auto* film = new ctl_ActiveLabel;
    registerControl(film, QStringLiteral("actl_filemode"));
    film->setProperty("Tag", QString::number(controlDef("actl_filemode").dataType));
    film->setFixedSize(film->size());
    sg->addWidget(film, 2, 1);
    // Both status readings start with empty text, so this minimum width keeps their column from
    // collapsing until values arrive.
    sg->setColumnMinimumWidth(1, 60);
    row->addWidget(status, 0, Qt::AlignTop);

    auto* bottom = new QHBoxLayout;
    // This Zoom frame and its slider use index 1, and this Shrink frame and its slider use index
    // 0; on the Output page the indexes are the other way round.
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
    // Its handler chooses which of the four source frames below is visible.
    left->addWidget(list("cbo_set_program", 0));

    // Four source frames in one place; the program source handler shows exactly one.
    auto* sources = new QGridLayout;
    // The RGB frame is the only source frame left visible after the build.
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
        // The picture is made to the label's fixed 88x23 size, so changing that size means the
        // picture and the centring below must follow.
        autoset->setPixmap(topOptionPicture(2, autoset->size()));
        // The caption is a child of the picture label, so it sits on top of it and moves with it;
        // the underlined A is rich text.
        auto* autosetCaption = new QLabel(QStringLiteral("<u>A</u>utoset"), autoset);
        registerControl(autosetCaption, QStringLiteral("lbl_Autoset"));
        QFont af(QStringLiteral("Arial"));
        af.setPointSizeF(9.75);
        af.setBold(true);
        autosetCaption->setFont(af);
        autosetCaption->setAttribute(Qt::WA_TranslucentBackground);
        // adjustSize gives the caption its natural size before it is centred; for example, a 60x17
        // caption lands at ((88-60)/2, (23-17)/2) = (14, 3).
        autosetCaption->adjustSize();
        autosetCaption->move((88 - autosetCaption->width()) / 2,
                             (23 - autosetCaption->height()) / 2);
        // The tooltip goes on both labels because the caption covers the middle of the picture.
        for (QLabel* l : {autoset, autosetCaption})
            l->setToolTip(QStringLiteral(
                "Read the current settings of the scaler and update the on screen values"));
        g->addWidget(autoset, 6, 0);
        g->addWidget(caption(QStringLiteral("Autoset sense")), 6, 1);
        auto* sense = new QWidget;
        auto* sh = new QHBoxLayout(sense);
        sh->setContentsMargins(0, 0, 0, 0);
        static const char* const kSense[] = {"Low", "Med", "High", "V.High"};
        // Each row's level indexes kSense, so a level outside 0..3 would read past the array.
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
        // The stretch row pushes the two lists to the top when the frame is taller than its
        // contents.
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
        // kNames and kCaps are parallel; their six sliders fill grid rows 2..7, below the two list
        // rows.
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
    // All four frames share grid cell (0, 0) and overlap, so the cell is sized to fit the largest
    // frame and only the visible one is drawn.
    sources->addWidget(rgb, 0, 0);
    sources->addWidget(sdi, 0, 0);
    sources->addWidget(logo, 0, 0);
    sources->addWidget(ccir, 0, 0);
    // The non-RGB frames start hidden, leaving RGB showing until the program source handler
    // changes it.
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
        // The audio row captions are named labels rather than plain captions, so each is
        // registered under its own control name.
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
    // The index 0 copies of Zoom and Shrink pair with the Application page's copies, which use the
    // opposite indexes.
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
    // The captions are taken by each row's level: 0 Off, 1 Low, 2 Med, 3 High.
    const QStringList four = {QStringLiteral("Off"), QStringLiteral("Low"), QStringLiteral("Med"),
                              QStringLiteral("High")};
    // The CV/YC output options: enabled while the output type is a CV/YC one.
    auto* cvyc = new QFrame;
    // The frame is registered under its own name so that the output type handler can enable or
    // disable the whole block.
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
    // The CV/YC block spans rows 0-1 and both columns of the right-hand grid, and its own grid
    // keeps the caption and control columns.
    b->addWidget(cvyc, 0, 0, 2, 2);
    b->addWidget(caption(QStringLiteral("Smoothing")), 2, 0);
    // Smoothing has its own caption list, in which level 1 is Med and level 3 is Auto.
    b->addWidget(
        optionRow(OptionGroup::Smoothing, {QStringLiteral("Off"), QStringLiteral("Med"),
                                           QStringLiteral("High"), QStringLiteral("Auto")}),
        2, 1);
    b->addWidget(caption(QStringLiteral("Deglitch")), 3, 0);
    // Deglitch has only two captions, so any row with a level of 2 or more would show no text.
    b->addWidget(optionRow(OptionGroup::Deglitch, {QStringLiteral("Off"), QStringLiteral("On")}), 3,
                 1);
    auto* flip = new QHBoxLayout;
    auto* fl = new QVBoxLayout;
    fl->addWidget(caption(QStringLiteral("Image Flip")));
    // These are the index 0 copies of the flip row and the freeze box.
    fl->addWidget(flipRow(0));
    flip->addLayout(fl);
    // Aligning the check to the bottom lines it up with the flip buttons rather than with the
    // caption above them.
    flip->addWidget(check("chk_freeze", 0, QStringLiteral("Image Freeze")), 0, Qt::AlignBottom);
    b->addLayout(flip, 4, 0, 1, 2);
    bottom->addLayout(b);
    v->addLayout(bottom);
    v->addStretch();
    return page;
}
