/*
 * Builds and runs the modal dialog in which the operator picks which of four transfer items take
 * part. set_options unticks and disables every box, then enables each offered bit and ticks it
 * when the program settings remember it. The caller shows the dialog modally and reads
 * get_options. OK writes the offered ticks back into the settings and saves them, holding any save
 * failure for rethrowFailure. Cancel, Esc and the close box go through reject, which marks the
 * dialog cancelled so that get_options gives 0.
 */
#include "frm_loadsaveoptions.h"

#include "app_state.h"
#include "config_store.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The text, object name and tooltip are read as Latin-1.
QCheckBox* box(QWidget* parent, const char* name, const char* text, const char* tip) {
    auto* b = new QCheckBox(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(tip));
    b->setLayoutDirection(Qt::RightToLeft); // the text stands left of the box
    return b;
}

} // namespace

frm_LoadSaveOptions::frm_LoadSaveOptions(AppState& state, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_state(state) {
    setObjectName(QStringLiteral("frm_LoadSaveOptions"));
    setWindowTitle(QStringLiteral("Read / Program Options"));
    setModal(true);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("fra_options"));
    m_frame->setFrameShape(QFrame::NoFrame);
    m_frame->setAccessibleName(QStringLiteral("Read & Program Options"));
    m_note = new QLabel(QStringLiteral("Select the items to Read / Program :"), m_frame);
    m_note->setObjectName(QStringLiteral("lbl_options_note"));
    m_settings =
        box(m_frame, "chk_settings", "All Settings && Buttons", "All the scaler settings e.g Zoom");
    m_resolution =
        box(m_frame, "chk_resolution", "All Resolution data", "The Resolution information");
    m_presets = box(m_frame, "chk_presets", "All Presets", "All the presets");
    m_testcards = box(m_frame, "chk_testcards", "All Testcards", "All the Testcards");
    // Design values; set_options replaces them before every display.
    m_settings->setChecked(true);
    m_resolution->setChecked(true);

    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(m_note), static_cast<QWidget*>(m_settings),
                       static_cast<QWidget*>(m_resolution), static_cast<QWidget*>(m_presets),
                       static_cast<QWidget*>(m_testcards)})
        frameLayout->addWidget(w);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("cmd_ok"));
    // Neither button is auto-default, so Enter presses neither; the dialog ends by a click, a
    // shortcut letter, Esc or the close box.
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmd_cancel"));
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addStretch();
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, [this] { ok(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void frm_LoadSaveOptions::set_options(int i_options) {
    // Every box starts unticked and disabled, so the operator cannot tick an item that is not
    // offered.
    for (QCheckBox* b : {m_settings, m_presets, m_resolution, m_testcards}) {
        b->setChecked(false);
        b->setEnabled(false);
    }
    const struct {
        int bit;
        QCheckBox* box;
        bool remembered;
    } items[] = {{ItemSettings, m_settings, m_state.Settings.AllSettings},
                 {ItemPresets, m_presets, m_state.Settings.AllPresets},
                 {ItemResolution, m_resolution, m_state.Settings.AllResolution},
                 {ItemTestcards, m_testcards, m_state.Settings.AllTestcards}};
    // Example: for ItemSettings | ItemPresets with AllSettings true and AllPresets false, both
    // boxes are enabled but only settings is ticked, while resolution and test cards stay disabled
    // and unticked.
    for (const auto& item : items)
        if (i_options & item.bit) {
            item.box->setEnabled(true);
            if (item.remembered)
                item.box->setChecked(true);
        }
    // ok() masks the ticks with this, so an item not offered is saved as not wanted.
    m_offered = i_options;
}

int frm_LoadSaveOptions::get_options() const {
    if (m_cancelled)
        return 0;
    return (m_settings->isChecked() ? ItemSettings : 0) |
           (m_presets->isChecked() ? ItemPresets : 0) |
           (m_resolution->isChecked() ? ItemResolution : 0) |
           (m_testcards->isChecked() ? ItemTestcards : 0);
}

void frm_LoadSaveOptions::showEvent(QShowEvent* e) {
    // Without this reset, a dialog shown again after a Cancel would keep reporting 0.
    m_cancelled = false;
    QDialog::showEvent(e);
}

void frm_LoadSaveOptions::ok() {
    ProgramSettings& s = m_state.Settings;
    s.AllSettings = m_settings->isChecked() && (m_offered & ItemSettings);
    s.AllPresets = m_presets->isChecked() && (m_offered & ItemPresets);
    s.AllResolution = m_resolution->isChecked() && (m_offered & ItemResolution);
    s.AllTestcards = m_testcards->isChecked() && (m_offered & ItemTestcards);
    // A store that cannot be written is the caller's error: it comes out of the modal show.
    try {
        Reg_SaveSettings(m_state);
    } catch (...) {
        m_failure = std::current_exception();
    }
    accept();
}

void frm_LoadSaveOptions::reject() {
    // Esc and the close box reach this override too; m_cancelled, not the unticked boxes, is what
    // makes get_options give 0.
    QDialog::reject();
    for (QCheckBox* b : {m_settings, m_presets, m_resolution, m_testcards})
        b->setChecked(false);
    m_cancelled = true;
}

void chooseTransferItems(AppState& state, QWidget* owner, int offered, const QString& note,
                         int& chosen) {
    frm_LoadSaveOptions dialog(state, owner);
    dialog.set_options(offered);
    dialog.lbl_options_note()->setText(note);
    dialog.exec();
    // The choice is stored before the failure is raised, which lets the reference overload hand it
    // out.
    chosen = dialog.get_options();
    dialog.rethrowFailure();
}

int chooseTransferItems(AppState& state, QWidget* owner, int offered, const QString& note) {
    int chosen = 0;
    // If saving failed, the exception leaves here and the choice in `chosen` is lost.
    chooseTransferItems(state, owner, offered, note, chosen);
    return chosen;
}
