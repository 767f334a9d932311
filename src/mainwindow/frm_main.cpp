#include "frm_main.h"

#include "frm_multiunit_switch.h"

#include "app_context.h"
#include "main_widgets.h"
#include "parameter_protocol.h"

#include "ArrowControl.h"
#include "ButtonStrip.h"
#include "Larktab.h"
#include "cTransPictureBox.h"
#include "controls_common.h"
#include "frm_progress.h"
#include "zetSlider.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QTimer>
#include <cmath>

namespace {
// The front-panel strip behind the programmable buttons' interface.
class StripTarget : public ButtonStripTarget {
public:
    explicit StripTarget(ButtonStrip* strip) : m_strip(strip) {}
    void PassButtonState(int index, const QString& text) override {
        if (index < 0 || index >= ButtonStrip::ButtonCount)
            throw ScalerError(Err::Subscript, QStringLiteral("Subscript out of range"));
        m_strip->PassButtonState(text, index);
    }
    void InitiliseButtons() override { m_strip->InitiliseButtons(); }
    void ValueSet(int messageType, int value, OutsideValues& outside) override {
        m_strip->ValueSet(messageType, value, outside);
    }

private:
    ButtonStrip* m_strip;
};

const QString kFrmMain = QStringLiteral("frm_main");
const QString kFrmMainCode = QStringLiteral("Tamberlin - frm_Main (Code)");
} // namespace

frm_Main::frm_Main(AppContext& ctx, QWidget* parent, Pages pages)
    : QMainWindow(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("frm_Main"));
    setWindowTitle(QStringLiteral("Orvex Configuration Utility"));

    // Both status timers are enabled when the window is created (Form_Load does nothing else).
    m_tmrRead = new QTimer(this);
    m_tmrRead->setObjectName(QStringLiteral("tmr_readvariablesettings"));
    m_tmrRead->setInterval(1000);
    connect(m_tmrRead, &QTimer::timeout, this, [this] { tmr_readvariablesettings_Timer(); });
    m_tmrCheckSdi = new QTimer(this);
    m_tmrCheckSdi->setObjectName(QStringLiteral("Tmr_checksdi"));
    m_tmrCheckSdi->setInterval(10000);
    connect(m_tmrCheckSdi, &QTimer::timeout, this, [this] { Tmr_checksdi_Timer(); });
    m_tmrScreensave = new QTimer(this);
    m_tmrScreensave->setObjectName(QStringLiteral("tmr_screensave"));
    connect(m_tmrScreensave, &QTimer::timeout, this,
            [this] { raise(QStringLiteral("tmr_screensave_Timer"), 0); });

    buildWindow(pages);
    m_stripTarget = std::make_unique<StripTarget>(m_strip);
    // A fixed border: the client area keeps its design size under the menu bar.
    setFixedSize(sizeHint());

    // Key preview: the window sees every key before the control that has the focus.
    qApp->installEventFilter(this);

    // A link that closes under the program is dealt with once the event that noticed it is over
    // (it may be noticed in the middle of an exchange).
    connect(
        &m_ctx.link, &ScalerLink::linkLost, this, [this] { linkLost(); }, Qt::QueuedConnection);

    // Every long operation switches these off and back on through its guard.
    m_ctx.longOperation.menus = [this](bool enabled) { Main_DisableMenu(enabled, true); };
    m_ctx.longOperation.statusTimer = [this](bool on) {
        if (on)
            enableTimer(m_tmrRead);
        else
            m_tmrRead->stop();
    };
    m_ctx.drawScaler = [this](ScalerState to, const QString& box) { drawLinkState(to, box); };
    m_ctx.longOperation.closeProgress = [this] {
        if (m_progress && m_progress->exists() && (*m_progress)->isLoaded()) {
            (*m_progress)->lbl_imgstate()->setText(QString());
            (*m_progress)->Unload();
        }
    };

    m_tmrRead->start();
    m_tmrCheckSdi->start();
}

frm_Main::~frm_Main() {
    m_ctx.longOperation = {};
    m_ctx.drawScaler = {};
    qApp->removeEventFilter(this);
    // The multi-unit window has no owner: it goes with the main window.
    delete m_multiunit.data();
}

ProgressWindow& frm_Main::progressWindow() {
    if (!m_progress)
        m_progress = std::make_unique<ProgressWindow>(m_ctx.state);
    return *m_progress;
}

void frm_Main::enableTimer(QTimer* t) {
    if (!t->isActive())
        t->start();
}

// --- Page navigation --------------------------------------------------------------------------

void frm_Main::setPageOrigin() {
    m_pageOriginLeft = static_cast<int>(std::nearbyint(m_larktab->x() + 126.0));
    m_pageOriginTop = static_cast<int>(std::nearbyint(m_larktab->y() + 22.0));
}

void frm_Main::Main_SelectPage(double& leftTab, double& topTab) {
    if (leftTab != m_lastLeftTab) {
        topTab = 0;
        m_larktab->img_top_refresh(0);
    }
    m_lastLeftTab = static_cast<int>(std::nearbyint(leftTab));
    if (leftTab != 0)
        return;
    static const char* const kTabs[] = {"Application", "Input",  "Output",  "Lock",
                                        "Buttons",     "System", "Settings"};
    if (m_ctx.state.EngineeringMode) {
        m_larktab->setNumTopTabs(8);
        m_larktab->setToptext(7, QStringLiteral("Engineering"));
    } else {
        m_larktab->setNumTopTabs(7);
    }
    for (int k = 0; k < 7; ++k)
        m_larktab->setToptext(k, QString::fromLatin1(kTabs[k]));
    if (topTab >= 0 && topTab <= 7 && std::floor(topTab) == topTab)
        Main_ShowPageFrame(leftTab, topTab);
}

void frm_Main::Main_ShowPageFrame(double leftTab, double topTab) {
    for (QFrame* f : m_pages)
        f->move(PageParked, f->y());
    if (leftTab != 0)
        return;
    QFrame* f = m_pages.at(static_cast<size_t>(topTab));
    f->setGeometry(m_pageOriginLeft, m_pageOriginTop, PageWidth, PageHeight);
    f->raise();
}

void frm_Main::Larktab1_MouseDown(int, int, double x, double y) {
    StepRunner step(m_ctx.errors, kFrmMainCode, QStringLiteral("Larktab1_MouseDown"));
    step([&] { Main_SelectPage(x, y); });
}

void frm_Main::cTransPictureBox1_Click() {
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("cTransPictureBox1_Click"));
    step([&] { m_accessBox->setFocus(Qt::MouseFocusReason); });
}

void frm_Main::cTransPictureBox1_KeyDown(int keyCode, int) {
    StepRunner step(m_ctx.errors, kFrmMain, QStringLiteral("cTransPictureBox1_KeyDown"));
    if (keyCode != 13) {
        m_typedCode += QChar(keyCode);
        return;
    }
    const bool match = m_typedCode == m_ctx.state.Settings.EngineeringCode;
    m_ctx.state.EngineeringMode = match;
    if (match) {
        step([&] {
            double l = 0, t = 0;
            Main_SelectPage(l, t);
        });
    }
    m_typedCode.clear();
}

// --- Events of the page controls ----------------------------------------------------------------

void frm_Main::setPageHandler(const QString& eventName, PageHandler handler) {
    m_handlers.insert(eventName, std::move(handler));
}

void frm_Main::setMenuHandler(const QString& itemName, std::function<void()> handler) {
    m_menuHandlers.insert(itemName, std::move(handler));
}

void frm_Main::raise(const QString& eventName, int index) {
    // A page's design settings raise no events: a window made whole has no handlers yet.
    if (m_buildingPage)
        return;
    const auto it = m_handlers.constFind(eventName);
    if (it == m_handlers.constEnd())
        return;
    const PageHandler h = it.value(); // the handler may replace itself
    h(index);
}

// --- Key preview and shut-down ----------------------------------------------------------------

bool frm_Main::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    auto* ke = static_cast<QKeyEvent*>(event);
    // A key the focus widget leaves travels on to its parents: it is seen once, on its way to the
    // widget that has the focus. The handler may move the focus (or leave none) while the key is
    // still travelling: a parent it then reaches does not see it again.
    const QWidget* focus = QApplication::focusWidget();
    bool travelling = false;
    for (const KeySeen& k : m_keysSeen)
        travelling =
            travelling || (k.event == event && k.type == type && k.timestamp == ke->timestamp() &&
                           k.by && w && w != k.by && w->isAncestorOf(k.by));
    if (!w || w->window() != this || !isVisible() || travelling || (focus && w != focus) ||
        ke->text().isEmpty())
        return QMainWindow::eventFilter(watched, event);
    // Keys handled inside the handler (while a nested loop runs) get entries of their own.
    m_keysSeen[m_keysSeenNext] = KeySeen{event, type, ke->timestamp(), w};
    m_keysSeenNext = (m_keysSeenNext + 1) % m_keysSeen.size();
    const int keyAscii = ke->text().at(0).unicode();
    if (type == QEvent::KeyRelease) {
        // Form_KeyUp: a key let go (the releases of a held key's automatic repeat are not).
        if (!ke->isAutoRepeat())
            raise(QStringLiteral("Form_KeyUp"), keyAscii);
    } else {
        // Form_KeyPress: the key still reaches the control that has the focus.
        raise(QStringLiteral("Form_KeyPress"), keyAscii);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frm_Main::mnu_file_exit_Click() {
    // Unloading the main window runs the shut-down and ends the program.
    close();
}

void frm_Main::closeEvent(QCloseEvent* e) {
    if (!m_closing) {
        m_closing = true;
        m_tmrRead->stop();
        m_tmrCheckSdi->stop();
        if (m_shutdown)
            m_shutdown();
    }
    e->accept();
}
