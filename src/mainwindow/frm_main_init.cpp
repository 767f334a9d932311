// Main_InitFrm_main: fills the main window's lists from the parameter database, sets the slider
// ranges and the controls that depend on the SDI and audio preferences.

#include "frm_main.h"

#include "app_context.h"
#include "list_loader.h"
#include "main_module.h"
#include "main_widgets.h"

#include "Larktab.h"
#include "window_services.h"
#include "zetSlider.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QSqlDatabase>
#include <QTimer>

namespace {
// Holds ScalerOnline False while the routine runs, so that the events its changes raise send
// nothing; the former value comes back however the routine ends.
class OfflineWhile {
public:
    explicit OfflineWhile(bool& flag) : m_flag(flag), m_saved(flag) { m_flag = false; }
    ~OfflineWhile() { m_flag = m_saved; }
    OfflineWhile(const OfflineWhile&) = delete;
    OfflineWhile& operator=(const OfflineWhile&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};
} // namespace

void frm_Main::Main_InitFrm_main() {
    AppState& s = m_ctx.state;
    OfflineWhile offline(s.ScalerOnline);
    StepRunner step(m_ctx.errors, MainModule::ControlMain, QStringLiteral("Main_InitFrm_main"));
    QSqlDatabase db = QSqlDatabase::database(m_dbName, false);
    const bool sdi = s.Settings.ShowSDI;
    auto cbo = [this](const char* name, int index = 0) {
        return ctl<QComboBox>(controlObjectName(name, index));
    };
    auto fill = [&](const char* name, const QString& sql) {
        return step([&] { Main_LoadListDB(cbo(name), db, sql, m_ctx.errors); });
    };

    // 1. The lists that depend on the SDI preference.
    if (!step([&] {
            Main_LoadSourceListDB(cbo("cbo_set_program"), db, SourceList::Program, sdi,
                                  m_ctx.errors);
        }))
        return;
    if (!step([&] {
            Main_LoadSourceListDB(cbo("cbo_set_preview"), db, SourceList::Preview, sdi,
                                  m_ctx.errors);
        }))
        return;
    if (!step([&] {
            Main_LoadSourceListDB(cbo("cbo_set_lock"), db, SourceList::Lock, sdi, m_ctx.errors);
        }))
        return;
    for (int k = 0; k < 10; ++k) {
        if (!step([&] {
                Main_LoadListDB(cbo("cbo_buttonSetup", k), db, ListSql::functionList(sdi),
                                m_ctx.errors);
            }))
            return;
    }
    if (!fill("cbo_set_optype", ListSql::outputTypeList(sdi)))
        return;
    if (!step([&] {
            QComboBox* sdi2 = cbo("cbo_control_SDI2Standard");
            QLabel* sdi2Label = ctl<QLabel>(QStringLiteral("lbl_control_SDI2Standard(0)"));
            if (sdi)
                Main_LoadListDB(sdi2, db, ListSql::SDIStandards, m_ctx.errors);
            sdi2->setVisible(sdi);
            sdi2Label->setVisible(sdi);
        }))
        return;

    // 2. The lists filled whatever the preference says.
    const std::pair<const char*, QString> lists[] = {
        {"cbo_control_videostandard", ListSql::VideoStandards},
        {"cbo_control_deinterlaceRGB", ListSql::InterlaceModes},
        {"cbo_control_deinterlacesdi", ListSql::InterlaceModes},
        {"cbo_control_deinterlace", ListSql::InterlaceModes},
        {"cbo_audio_channel", ListSql::AudioSources},
        {"com_control_set_method", ListSql::LockMethods},
        {"cbo_inputtype", ListSql::RGBTypes},
        {"cbo_logoselect", ListSql::LogoSources},
        {"cbo_set_opimage", ListSql::Resolutions},
        {"cbo_set_aspectin", ListSql::AspectTypes},
        {"cbo_set_aspectout", ListSql::AspectTypes},
        {"cbo_control_SDIStandard", ListSql::SDIStandards},
    };
    for (const auto& [name, sql] : lists) {
        if (!fill(name, sql))
            return;
    }

    // 3. Slider ranges: Initial, then max, then Min (Min moves the value and raises Adjusted).
    for (const ControlDef& d : controlCatalogue()) {
        if (d.kind != ControlKind::Slider || d.range.set != ValueRange::Set::StartUp)
            continue;
        auto* sl = ctl<zetSlider>(controlObjectName(d));
        if (!sl)
            continue;
        const ValueRange& r = d.range;
        if (!step([&] { sl->setInitial(r.initial); }) || !step([&] { sl->setMax(r.max); }) ||
            !step([&] { sl->setMin(r.min); }))
            return;
    }

    // 4. The audio controls follow the audio preference.
    if (!step([&] {
            EnableFrameControls(ctl<QGroupBox>(QStringLiteral("fra_audio(0)")),
                                s.Settings.ShowAudio, this);
        }))
        return;

    // 5. The resting pictures of the top option bar.
    if (!step([&] {
            for (size_t k = 0; k < m_topOptions.size(); ++k) {
                const QSize size = m_topOptions[k]->size();
                m_topOptions[k]->setPictures(topOptionPicture(int(k) + 1, size),
                                             topOptionPicture(int(k) + 6, size));
            }
        }))
        return;

    // 6. No left tabs.
    if (!step([&] {
            m_larktab->setNumLeftTabs(0);
            m_larktab->setLefttext(0, QStringLiteral("All   Controls"));
        }))
        return;

    // 7. Macro playback rate 1.0 s (the slider shows tenths).
    if (!step([&] { ctl<zetSlider>(QStringLiteral("slide_macrospeed(0)"))->setValue(10); }))
        return;

    // 8. The picture-in-picture editor starts with its preset and random-position controls off.
    step([&] {
        // The "disable" picture of the preset position boxes.
        QPixmap disabled(14, 10);
        disabled.fill(QColor(192, 192, 192));
        QPainter p(&disabled);
        p.setPen(QColor(128, 128, 128));
        p.drawRect(0, 0, 13, 9);
        p.end();
        for (int i = 0; i < 16; ++i) {
            auto* box = ctl<QLabel>(controlObjectName("pic_pip_position", i));
            box->setEnabled(false);
            box->setPixmap(disabled);
        }
    }) &&
        step([&] { ctl<QLabel>(QStringLiteral("lbl_presetposn"))->setEnabled(false); }) &&
        step([&] { m_tmrScreensave->stop(); }) && step([&] {
            ctl<zetSlider>(QStringLiteral("slide_randompositiontime"))->setEnabled(false);
        }) &&
        step([&] { ctl<QLabel>(QStringLiteral("lbl_randinterval"))->setEnabled(false); }) &&
        step([&] { ctl<zetSlider>(QStringLiteral("slide_randompositiontime"))->setValue(10); });
}
