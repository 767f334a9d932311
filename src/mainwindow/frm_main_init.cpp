// The main window's start-up state: Main_InitFrm_main fills the lists from the parameter
// database, sets the slider ranges and the controls that depend on the SDI and audio preferences;
// the pages built after the first paint are caught up with it (and with the hooks waiting for
// their controls) as they are built.

#include "frm_main.h"

#include "app_context.h"
#include "list_loader.h"
#include "main_module.h"
#include "main_widgets.h"
#include "resync_scope.h"

#include "Larktab.h"
#include "window_services.h"
#include "zetSlider.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QTimer>

#include <algorithm>
#include <utility>

void frm_Main::Main_InitFrm_main() {
    m_initRun = true;
    initControls();
}

// Every step that reaches a control reaches it only when it is in scope: on the first run the
// controls of the pages built so far, on a later one those of the pages just built. The steps
// that set the window itself run on the first run only.
void frm_Main::initControls() {
    // The lists' change events send nothing while they are filled.
    ResyncScope silent(m_ctx.state, ResyncScope::Silent);
    StepRunner step(m_ctx.errors, MainModule::ControlMain, QStringLiteral("Main_InitFrm_main"));
    QSqlDatabase db = QSqlDatabase::database(m_dbName, false);
    if (!initSdiLists(step, db) || !initFixedLists(step, db) || !initSliderRanges(step))
        return;

    // The audio controls follow the audio preference.
    auto* audio = ctl<QGroupBox>(QStringLiteral("fra_audio(0)"));
    if (inScope(audio) &&
        !step([&] { EnableFrameControls(audio, m_ctx.state.Settings.ShowAudio, this); }))
        return;

    // The resting pictures of the top option bar.
    if (wholeWindowInScope() && !step([&] {
            for (size_t k = 0; k < m_topOptions.size(); ++k) {
                const QSize size = m_topOptions[k]->size();
                m_topOptions[k]->setPictures(topOptionPicture(int(k) + 1, size),
                                             topOptionPicture(int(k) + 6, size));
            }
        }))
        return;

    // No left tabs.
    if (wholeWindowInScope() && !step([&] {
            m_larktab->setNumLeftTabs(0);
            m_larktab->setLefttext(0, QStringLiteral("All   Controls"));
        }))
        return;

    // Macro playback rate 1.0 s (the slider shows tenths).
    auto* macroSpeed = ctl<zetSlider>(QStringLiteral("slide_macrospeed(0)"));
    if (inScope(macroSpeed) && !step([&] { macroSpeed->setValue(10); }))
        return;

    initPipEditor(step);
}

bool frm_Main::fillList(StepRunner& step, QSqlDatabase& db, const char* name, const QString& sql) {
    QComboBox* list = ctl<QComboBox>(controlObjectName(name, 0));
    return !inScope(list) || step([&] { Main_LoadListDB(list, db, sql, m_ctx.errors); });
}

bool frm_Main::initSdiLists(StepRunner& step, QSqlDatabase& db) {
    const bool sdi = m_ctx.state.Settings.ShowSDI;
    auto cbo = [this](const char* name, int index = 0) {
        return ctl<QComboBox>(controlObjectName(name, index));
    };
    auto source = [&](const char* name, SourceList which) {
        QComboBox* list = cbo(name);
        return !inScope(list) ||
               step([&] { Main_LoadSourceListDB(list, db, which, sdi, m_ctx.errors); });
    };

    if (!source("cbo_set_program", SourceList::Program) ||
        !source("cbo_set_preview", SourceList::Preview) ||
        !source("cbo_set_lock", SourceList::Lock))
        return false;
    for (int k = 0; k < 10; ++k) {
        QComboBox* list = cbo("cbo_buttonSetup", k);
        if (inScope(list) &&
            !step([&] { Main_LoadListDB(list, db, ListSql::functionList(sdi), m_ctx.errors); }))
            return false;
    }
    if (!fillList(step, db, "cbo_set_optype", ListSql::outputTypeList(sdi)))
        return false;
    QComboBox* sdi2 = cbo("cbo_control_SDI2Standard");
    return !inScope(sdi2) || step([&] {
        QLabel* sdi2Label = ctl<QLabel>(QStringLiteral("lbl_control_SDI2Standard(0)"));
        if (sdi)
            Main_LoadListDB(sdi2, db, ListSql::SDIStandards, m_ctx.errors);
        sdi2->setVisible(sdi);
        sdi2Label->setVisible(sdi);
    });
}

bool frm_Main::initFixedLists(StepRunner& step, QSqlDatabase& db) {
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
        if (!fillList(step, db, name, sql))
            return false;
    }
    return true;
}

bool frm_Main::initSliderRanges(StepRunner& step) {
    for (const ControlDef& d : controlCatalogue()) {
        if (d.kind != ControlKind::Slider || d.range.set != ValueRange::Set::StartUp)
            continue;
        auto* sl = ctl<zetSlider>(controlObjectName(d));
        if (!inScope(sl))
            continue;
        const ValueRange& r = d.range;
        if (!step([&] { sl->setInitial(r.initial); }) || !step([&] { sl->setMax(r.max); }) ||
            !step([&] { sl->setMin(r.min); }))
            return false;
    }
    return true;
}

void frm_Main::initPipEditor(StepRunner& step) {
    auto* interval = ctl<zetSlider>(QStringLiteral("slide_randompositiontime"));
    auto* preset = ctl<QLabel>(QStringLiteral("lbl_presetposn"));
    auto* intervalCaption = ctl<QLabel>(QStringLiteral("lbl_randinterval"));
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
            if (!inScope(box))
                continue;
            box->setEnabled(false);
            box->setPixmap(disabled);
        }
    }) &&
        step([&] {
            if (inScope(preset))
                preset->setEnabled(false);
        }) &&
        step([&] {
            if (wholeWindowInScope())
                m_tmrScreensave->stop();
        }) &&
        step([&] {
            if (inScope(interval))
                interval->setEnabled(false);
        }) &&
        step([&] {
            if (inScope(intervalCaption))
                intervalCaption->setEnabled(false);
        }) &&
        step([&] {
            if (inScope(interval))
                interval->setValue(10);
        });
}

bool frm_Main::inScope(const QWidget* w) const {
    return w && (m_scope.empty() || std::any_of(m_scope.begin(), m_scope.end(), [w](QFrame* page) {
                     return page->isAncestorOf(w);
                 }));
}

void frm_Main::whenBuilt(const QString& objectName, std::function<void(QWidget*)> f) {
    if (QWidget* w = control(objectName))
        f(w);
    else
        m_whenBuilt.emplace_back(objectName, std::move(f));
}

void frm_Main::buildParkedPages() {
    std::vector<QFrame*> built;
    std::vector<QFrame*> shown;
    for (int k = 0; k < pageCount(); ++k) {
        if (m_pageBuilt[static_cast<size_t>(k)])
            continue;
        // Built and set while hidden, as the whole window is before it is first shown; shown
        // again at the end, with every control that is not hidden on its own.
        QFrame* page = m_pages[static_cast<size_t>(k)];
        if (!page->isHidden())
            shown.push_back(page);
        page->hide();
        buildPage(k);
        built.push_back(page);
    }
    if (built.empty())
        return;
    const auto showAgain = qScopeGuard([&shown] {
        for (QFrame* page : shown)
            page->show();
    });
    collectBound();
    placeInTabOrder(built);

    // The hooks that waited for these controls, in the order they were asked for.
    auto waiting = std::exchange(m_whenBuilt, {});
    for (auto& [name, f] : waiting) {
        if (QWidget* w = control(name))
            f(w);
        else
            m_whenBuilt.emplace_back(name, std::move(f));
    }

    m_scope = built;
    const auto wholeWindowAgain = qScopeGuard([this] { m_scope.clear(); });
    if (m_initRun)
        initControls();
    if (m_bindRun) {
        // The values were shown off-line: their change events send nothing now either.
        ResyncScope silent(m_ctx.state, ResyncScope::Silent);
        Main_SetControls();
    }
}
