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
    void ValueSet(int messageType, int value) override { m_strip->ValueSet(messageType, value); }

private:
    ButtonStrip* m_strip;
};

const QString kFrmMain = QStringLiteral("frm_main");
const QString kFrmMainCode = QStringLiteral("Tamberlin - frm_Main (Code)");
} // namespace

frm_Main::frm_Main(AppContext& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx) {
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
            [this] { raise(QStringLiteral("tmr_screensave_Timer"), 0, {}); });

    buildWindow();
    m_stripTarget = std::make_unique<StripTarget>(m_strip);
    connectBoundEvents();
    // A fixed border: the client area keeps its design size under the menu bar.
    setFixedSize(sizeHint());

    // Key preview: the window sees every key before the control that has the focus.
    qApp->installEventFilter(this);

    // A link that closes under the program is dealt with once the event that noticed it is over
    // (it may be noticed in the middle of an exchange).
    connect(
        &m_ctx.link, &ScalerLink::linkLost, this, [this] { linkLost(); }, Qt::QueuedConnection);

    m_tmrRead->start();
    m_tmrCheckSdi->start();
}

frm_Main::~frm_Main() {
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

void frm_Main::raise(const QString& eventName, int index, const std::function<void()>& builtIn) {
    const auto it = m_handlers.constFind(eventName);
    if (it != m_handlers.constEnd()) {
        const PageHandler h = it.value(); // the handler may replace itself
        h(index);
    } else if (builtIn) {
        builtIn();
    }
}

int frm_Main::channelFor(int dataType, int buttonIndex) const {
    if (buttonIndex >= 0)
        return buttonIndex;
    return m_ctx.state.dt(dataType).PerInput != 0 ? m_ctx.state.currentInput() : 0;
}

void frm_Main::writeDataType(const QString& eventName, int dataType, int channel, int value) {
    StepRunner step(m_ctx.errors, kFrmMain, eventName);
    step([&] {
        if (channel < 0 || channel > 10)
            throw ScalerError(Err::Subscript);
        QByteArray reply;
        User_ProtocolTXRX(m_ctx, CMD_WRITE, channel, value, dataType, reply, false);
    });
}

void frm_Main::syncMembers(const char* name, int index, int value) {
    // A setting shown on several pages is one control array: the changed member's value goes to
    // every member (each of which raises its own event; only member 0 writes).
    for (int i = 0; i < 2; ++i) {
        if (i == index)
            continue;
        QWidget* w = control(controlObjectName(name, i));
        if (!w)
            continue;
        if (auto* s = qobject_cast<zetSlider*>(w))
            s->setValue(value);
        else if (auto* c = qobject_cast<QCheckBox*>(w))
            c->setCheckState(value == 1   ? Qt::Checked
                             : value == 2 ? Qt::PartiallyChecked
                                          : Qt::Unchecked);
    }
}

void frm_Main::connectBoundEvents() {
    const auto table = boundControlTable();
    for (size_t row = 0; row < table.size(); ++row) {
        const BoundControlDef d = table[row];
        QWidget* w = m_bound[row];
        const QString base = QString::fromLatin1(d.name);
        const int index = std::max(d.index, 0);
        switch (d.kind) {
        case BoundKind::Slider: {
            auto* s = static_cast<zetSlider*>(w);
            connect(s, &zetSlider::Adjusted, this, [this, d, s, base, index] {
                raise(base + QStringLiteral("_Adjusted"), index, [&] {
                    syncMembers(d.name, index, s->Value());
                    if (index == 0)
                        writeDataType(base + QStringLiteral("_Adjusted"), d.dataType,
                                      channelFor(d.dataType), s->Value());
                });
            });
            connect(s, &zetSlider::MouseUp, this, [this, d, s, base, index] {
                raise(base + QStringLiteral("_MouseUp"), index, [&] {
                    QByteArray reply;
                    StepRunner step(m_ctx.errors, kFrmMain, base + QStringLiteral("_MouseUp"));
                    step([&] {
                        if (User_ProtocolTXRX(m_ctx, CMD_WRITE, channelFor(d.dataType), s->Value(),
                                              d.dataType, reply, false) == TXRX_BUSY)
                            Main_SetControls();
                    });
                });
            });
            break;
        }
        case BoundKind::ArrowPad: {
            auto* a = static_cast<ArrowControl*>(w);
            connect(a, &ArrowControl::Change, this, [this, d, a, base] {
                raise(base + QStringLiteral("_change"), 0, [&] {
                    const QString ev = base + QStringLiteral("_change");
                    writeDataType(ev, d.dataType, channelFor(d.dataType), a->valueX());
                    if (d.dataType2 != d.dataType)
                        writeDataType(ev, d.dataType2, channelFor(d.dataType2), a->valueY());
                });
            });
            break;
        }
        case BoundKind::List: {
            auto* c = static_cast<QComboBox*>(w);
            connect(c, &QComboBox::currentIndexChanged, this, [this, d, c, base, index] {
                raise(base + QStringLiteral("_Click"), index, [&] {
                    const QString ev = base + QStringLiteral("_Click");
                    const int li = c->currentIndex();
                    if (base == QLatin1String("cbo_buttonSetup")) {
                        writeDataType(ev, d.dataType, index, li);
                        return;
                    }
                    const bool anyMember = base == QLatin1String("cbo_control_SDI2Standard") ||
                                           base == QLatin1String("cbo_control_SDIStandard");
                    if (index != 0 && !anyMember)
                        return;
                    int v = li;
                    if (d.dataType == DT_MAIN_INPUT || d.dataType == DT_PREVIEW_INPUT ||
                        d.dataType == DT_GENLOCK_INPUT) {
                        // A source list writes its row's Channel, kept as the item's data.
                        const QVariant ch = c->itemData(li);
                        if (li < 0 || !ch.isValid())
                            return;
                        v = ch.toInt();
                    } else if (base == QLatin1String("cbo_logoselect") ||
                               d.dataType == DT_OUTPUT_RESOLUTION) {
                        v = li + 1; // one-based
                    }
                    writeDataType(ev, d.dataType, channelFor(d.dataType), v);
                });
            });
            break;
        }
        case BoundKind::CheckBox: {
            auto* c = static_cast<QCheckBox*>(w);
            connect(c, &QCheckBox::stateChanged, this, [this, d, c, base, index] {
                raise(base + QStringLiteral("_Click"), index, [&] {
                    const int v = Controls::checkValue(c);
                    syncMembers(d.name, index, v);
                    if (index == 0 || base == QLatin1String("chk_DIGIRGB"))
                        writeDataType(base + QStringLiteral("_Click"), d.dataType,
                                      channelFor(d.dataType), v);
                });
            });
            break;
        }
        case BoundKind::FlipPicture: {
            static const char* const kFlip[] = {"pic_flipoff", "pic_fliph", "pic_flipv",
                                                "pic_fliphv"};
            for (int v = 0; v < 4; ++v) {
                auto* p = ctl<FlipPicture>(controlObjectName(kFlip[v], index));
                const QString ev = QString::fromLatin1(kFlip[v]) + QStringLiteral("_Click");
                connect(p, &FlipPicture::clicked, this, [this, d, ev, index, v] {
                    raise(ev, index, [&] {
                        selectFlip(0, v);
                        selectFlip(1, v);
                        writeDataType(ev, d.dataType, channelFor(d.dataType), v);
                    });
                });
            }
            break;
        }
        case BoundKind::OptionGroup: {
            static const QHash<QString, QStringList> kGroups = {
                {QStringLiteral("opt_autosenselow"),
                 {"opt_autosenselow", "opt_autosensemed", "opt_autosensehigh",
                  "opt_autosenseVhigh"}},
                {QStringLiteral("opt_ccroff"),
                 {"opt_ccroff", "opt_ccrlow", "opt_ccrmed", "opt_ccrhigh"}},
                {QStringLiteral("opt_froff"),
                 {"opt_froff", "opt_frlow", "opt_frmed", "opt_frhigh"}},
                {QStringLiteral("opt_smoothoff"),
                 {"opt_smoothoff", "opt_smoothmed", "opt_smoothhigh", "opt_smoothAuto"}},
                {QStringLiteral("opt_deglitchoff"), {"opt_deglitchoff", "opt_deglitchon"}},
            };
            const QStringList names = kGroups.value(base);
            for (int v = 0; v < names.size(); ++v) {
                auto* o = ctl<QRadioButton>(names[v] + QStringLiteral("(0)"));
                const QString ev = names[v] + QStringLiteral("_Click");
                connect(o, &QRadioButton::toggled, this, [this, d, ev, v](bool on) {
                    if (!on)
                        return;
                    raise(ev, 0, [&] { writeDataType(ev, d.dataType, channelFor(d.dataType), v); });
                });
            }
            break;
        }
        case BoundKind::StatusLabel:
        case BoundKind::NoRule:
            break;
        }
    }

    // The engineering slider carries no data type; its handler writes data type 152.
    if (auto* osc = ctl<zetSlider>(QStringLiteral("slide_oscadjust(0)"))) {
        connect(osc, &zetSlider::Adjusted, this, [this, osc] {
            raise(QStringLiteral("slide_oscadjust_Adjusted"), 0, [&] {
                writeDataType(QStringLiteral("slide_oscadjust_Adjusted"), 152, 0, osc->Value());
            });
        });
    }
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
            raise(QStringLiteral("Form_KeyUp"), keyAscii, {});
    } else {
        // Form_KeyPress: a digit key presses its front-panel button; the key still reaches the
        // control that has the focus.
        raise(QStringLiteral("Form_KeyPress"), keyAscii, [&] {
            if (keyAscii >= '0' && keyAscii <= '9')
                m_strip->ButtonPress(keyAscii == '0' ? 9 : keyAscii - '1');
        });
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
