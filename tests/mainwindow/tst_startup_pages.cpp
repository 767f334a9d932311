// The pages the operator cannot see at the first paint are built after it: the start-up paints
// the main window with only its first page built, then builds the others before the link is
// opened, and by then every control holds exactly what a window built whole holds (value, text,
// list, selection, states, place), with the same boxes, log entries, frames and table.

#include "app_context.h"
#include "config_store.h"
#include "data_types.h"
#include "frm_main.h"
#include "install_pages.h"
#include "main_widgets.h"
#include "parameter_db.h"
#include "scaler_link.h"
#include "scaler_sim.h"
#include "startup.h"
#include "startup_rig.h"

#include "ArrowControl.h"
#include "ctl_ActiveLabel.h"
#include "zetSlider.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <optional>

// TestStartupPages runs one data-driven test. Each row starts the application twice: once with
// every page built before the first paint, and once with all but the first page deferred. It then
// compares what each start-up had left when its first frame went out.
class TestStartupPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deferredPagesMatchAWholeWindow_data();
    void deferredPagesMatchAWholeWindow();
};

namespace {

// One line per named widget: its class, place in the window, size and states, and what it shows.
QStringList describeControls(frm_Main& w) {
    QStringList out;
    // findChildren searches every descendant, not only direct children. Widgets without an object
    // name are left out, so only named controls take part in the comparison.
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (c->objectName().isEmpty())
            continue;
        // The position is taken relative to the window, not the parent. Both runs are therefore
        // compared in the same coordinates, whichever frame a control sits in.
        const QPoint at = c->mapTo(&w, QPoint(0, 0));
        // Both visible and hidden are recorded. A control on a page that is not shown reports
        // isVisible false without being hidden itself, and isHidden tells an explicit hide apart
        // from a hidden ancestor.
        QString line = QStringLiteral("%1 %2 at %3,%4 size %5x%6 visible %7 hidden %8 enabled %9")
                           .arg(c->objectName(), QLatin1String(c->metaObject()->className()))
                           .arg(at.x())
                           .arg(at.y())
                           .arg(c->width())
                           .arg(c->height())
                           .arg(c->isVisible())
                           .arg(c->isHidden())
                           .arg(c->isEnabled());
        // The casts below are not an else-if chain. A widget whose class derives from more than
        // one of these types gets every matching suffix, always in this fixed order.
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            line += QStringLiteral(" text '%1' checked %2").arg(b->text()).arg(b->isChecked());
        if (auto* l = qobject_cast<QComboBox*>(c)) {
            QStringList items;
            for (int i = 0; i < l->count(); ++i)
                items << l->itemText(i);
            line += QStringLiteral(" items [%1] current %2")
                        .arg(items.join(u'|'))
                        .arg(l->currentIndex());
        }
        if (auto* l = qobject_cast<QLabel*>(c)) {
            // The label's picture is reduced to an MD5 of its raw pixel bytes, which keeps the
            // line a short string. A label without a pixmap hashes zero bytes, so two empty labels
            // still match.
            const QImage picture = l->pixmap().toImage();
            line +=
                QStringLiteral(" text '%1' picture %2")
                    .arg(l->text(), QString::fromLatin1(
                                        QCryptographicHash::hash(
                                            QByteArray::fromRawData(
                                                reinterpret_cast<const char*>(picture.constBits()),
                                                picture.sizeInBytes()),
                                            QCryptographicHash::Md5)
                                            .toHex()));
        }
        if (auto* e = qobject_cast<QLineEdit*>(c))
            line += QStringLiteral(" text '%1'").arg(e->text());
        if (auto* e = qobject_cast<QPlainTextEdit*>(c))
            line += QStringLiteral(" text '%1'").arg(e->toPlainText());
        if (auto* g = qobject_cast<QGroupBox*>(c))
            line += QStringLiteral(" title '%1'").arg(g->title());
        if (auto* s = qobject_cast<zetSlider*>(c))
            line += QStringLiteral(" range %1..%2 initial %3 value %4")
                        .arg(s->Min())
                        .arg(s->max())
                        .arg(s->Initial())
                        .arg(s->Value());
        if (auto* a = qobject_cast<ArrowControl*>(c))
            line += QStringLiteral(" x %1 y %2").arg(a->valueX()).arg(a->valueY());
        if (auto* f = qobject_cast<FlipPicture*>(c))
            line += QStringLiteral(" border %1").arg(f->BorderStyle());
        if (auto* a = qobject_cast<ctl_ActiveLabel*>(c))
            line += QStringLiteral(" value %1").arg(a->Value());
        out << line;
    }
    // Actions and timers are QObjects, not QWidgets, so they need their own passes. A timer's
    // interval and active state catch a deferred build that starts or stops a timer differently.
    for (QAction* a : w.findChildren<QAction*>())
        if (!a->objectName().isEmpty())
            out << QStringLiteral("%1 '%2' visible %3 enabled %4 checked %5")
                       .arg(a->objectName(), a->text())
                       .arg(a->isVisible())
                       .arg(a->isEnabled())
                       .arg(a->isChecked());
    for (QTimer* t : w.findChildren<QTimer*>())
        if (!t->objectName().isEmpty())
            out << QStringLiteral("%1 every %2 active %3")
                       .arg(t->objectName())
                       .arg(t->interval())
                       .arg(t->isActive());
    // findChildren returns objects in the order they were created. That order differs when pages
    // are built later, so sorting lets two runs match line for line.
    out.sort();
    return out;
}

// The named controls a Tab key visits, in its order.
QStringList tabOrder(frm_Main& w) {
    QStringList out;
    // The loop walks the focus chain from the window until it comes back round to it, keeping
    // named widgets that accept Tab focus. Unlike describeControls the result is not sorted,
    // because the order itself is what gets compared.
    for (QWidget* c = w.nextInFocusChain(); c && c != &w; c = c->nextInFocusChain())
        if (!c->objectName().isEmpty() && (c->focusPolicy() & Qt::TabFocus))
            out << c->objectName();
    return out;
}

// What one start-up left, taken as the first frame goes out on the opened link.
struct Outcome {
    // builtAtPaint is filled once, at the first paint. An empty controls list marks a run that
    // failed, because startOnce clears it then. boxes holds "title: text" for each prompt asked;
    // log holds the error.log lines.
    QList<int> builtAtPaint; // widgets on each page at the first paint
    QStringList controls;
    QStringList tabs;
    QStringList boxes;
    QStringList log;
    // sent holds the frames the simulator had received when the first frame left. table holds
    // every channel of every data type, type by type. database holds the SHA-256 of the parameter
    // database file.
    QList<QByteArray> sent;
    QList<int> table;
    QByteArray database;
};

// A default setup with a value of its own on every channel of every data type, the current
// input a video one.
bool loadPattern(AppContext& ctx) {
    AppState& s = ctx.state;
    // The table is reset to a default-constructed array before the setup routine fills it, so
    // nothing from earlier state remains.
    s.DataTypeTable = DataTypeTableArray{};
    DataTypes_SetupArray(ctx);
    for (int dt = DT_FIRST; dt <= DT_LAST; ++dt)
        for (int ch = 0; ch < ChannelCount; ++ch)
            s.dt(dt).Value[size_t(ch)] = (dt * 7 + ch * 3) % 5;
    // Channel 0 of data type 130 is set after the pattern, so it holds 4 whatever the pattern gave
    // it. The loader returns true, which reports the setup as loaded.
    s.dt(130).Value[0] = 4;
    return true;
}

// Runs one whole start-up against a fresh simulator. wholeWindowFirst chooses between building
// every page before the first paint and deferring all but the first. Listen failure, start()
// failure or no frame sent all return an Outcome with empty controls.
Outcome startOnce(bool wholeWindowFirst, bool withSetup, bool sdiAndAudio) {
    Outcome o;
    q5sim::ScalerSim sim;
    // Port 0 lets the system pick a free port. On failure the empty Outcome makes the caller's
    // QVERIFY fail.
    if (!sim.listenTcp(0))
        return o;
    StartupRig app(sim.tcpPort());
    // The flags are written as "1" into the user-scope native settings before start(), so the
    // start-up reads SDI and audio as shown.
    if (sdiAndAudio) {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, ConfigStore::Organisation,
                    ConfigStore::Application);
        s.beginGroup(ConfigStore::ProgramSection);
        s.setValue(QStringLiteral("ShowSDI"), QStringLiteral("1"));
        s.setValue(QStringLiteral("ShowAudio"), QStringLiteral("1"));
        s.endGroup();
        s.sync();
    }
    app.startup.setAllPagesBeforePaint(wholeWindowFirst);
    // With a setup loader, loadPattern takes the place of reading a setup file. Without one, an Ok
    // is queued for the prompt the start-up then raises.
    if (withSetup)
        app.startup.setSetupLoader(
            [&app](frm_Main&, const QString&, int) { return loadPattern(app.ctx); });
    else
        app.prompter.answer(PromptAnswer::Ok); // "Startup error"

    // PaintWatch filters the main window's events. At the first Paint it records, for each page
    // frame, how many widget descendants it holds; the isEmpty check makes every later paint a
    // no-op. It returns false, so painting goes on.
    struct PaintWatch : QObject {
        frm_Main* window = nullptr;
        QList<int>* counts = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && counts->isEmpty())
                for (int k = 0; k < window->pageCount(); ++k)
                    counts->append(int(window->pageFrame(k)->findChildren<QWidget*>().size()));
            return false;
        }
    } watch;
    watch.counts = &o.builtAtPaint;
    // The window is handed over once the start-up reports it ready. The paint filter goes on it
    // there, and the page handlers are installed.
    app.startup.setMainWindowReady([&](frm_Main& w) {
        watch.window = &w;
        w.installEventFilter(&watch);
        installPages(w, app.ctx);
    });
    bool taken = false;
    // Only the first sent frame takes the snapshot. The taken flag ignores every later frame, so
    // the Outcome describes a single moment.
    QObject::connect(&app.ctx.link, &ScalerLink::sent, [&](const QByteArray&) {
        if (taken)
            return;
        taken = true;
        frm_Main& w = *app.window();
        o.controls = describeControls(w);
        o.tabs = tabOrder(w);
        for (const PromptRequest& r : app.prompter.asked())
            o.boxes << r.title + QStringLiteral(": ") + r.text;
        QFile log(app.ctx.state.ProgramFolder + QStringLiteral("error.log"));
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray& line : log.readAll().split('\n'))
                o.log << QString::fromLatin1(line.mid(line.indexOf("FILE:"))); // past the time
        o.sent = sim.commands();
        for (int dt = DT_FIRST; dt <= DT_LAST; ++dt)
            for (int ch = 0; ch < ChannelCount; ++ch)
                o.table << app.ctx.state.dt(dt).Value[size_t(ch)];
        // The database file is hashed, so any change the start-up made to it is compared without
        // keeping the file.
        QFile db(app.ctx.state.ProgramFolder + ParameterDb::FileName);
        if (db.open(QIODevice::ReadOnly))
            o.database = QCryptographicHash::hash(db.readAll(), QCryptographicHash::Sha256);
    });
    // A failed start() or a start-up that never sent a frame clears controls. That is the signal
    // deferredPagesMatchAWholeWindow checks.
    if (!app.start() || !taken)
        o.controls.clear();
    return o;
}

} // namespace

// There are three rows: no default setup (so the start-up error prompt appears), a default setup,
// and a default setup with SDI and audio shown.
void TestStartupPages::deferredPagesMatchAWholeWindow_data() {
    QTest::addColumn<bool>("withSetup");
    QTest::addColumn<bool>("sdiAndAudio");
    QTest::newRow("no default setup") << false << false;
    QTest::newRow("default setup") << true << false;
    QTest::newRow("default setup, SDI and audio shown") << true << true;
}

void TestStartupPages::deferredPagesMatchAWholeWindow() {
    QFETCH(bool, withSetup);
    QFETCH(bool, sdiAndAudio);
    // Each call builds its own simulator and rig. The whole-window run is taken first, then the
    // deferred one with the same row settings.
    const Outcome whole = startOnce(true, withSetup, sdiAndAudio);
    const Outcome deferred = startOnce(false, withSetup, sdiAndAudio);
    QVERIFY(!whole.controls.isEmpty());
    QVERIFY(!deferred.controls.isEmpty());

    // At the first paint only the first page had its controls.
    QCOMPARE(whole.builtAtPaint.size(), 8);
    for (int k = 0; k < 8; ++k)
        QVERIFY2(whole.builtAtPaint[k] > 0, qPrintable(QString::number(k)));
    QCOMPARE(deferred.builtAtPaint.size(), 8);
    QCOMPARE(deferred.builtAtPaint[0], whole.builtAtPaint[0]);
    // In the deferred run the first page matches the whole-window count, and each of the other
    // seven held no widget at the paint.
    QCOMPARE(deferred.builtAtPaint.mid(1), QList<int>({0, 0, 0, 0, 0, 0, 0}));

    // By the time the link is open nothing tells them apart.
    QCOMPARE(deferred.controls.size(), whole.controls.size());
    // Controls are compared one line at a time, so a failure names the first line that differs
    // rather than dumping both lists.
    for (qsizetype i = 0; i < whole.controls.size(); ++i)
        QCOMPARE(deferred.controls[i], whole.controls[i]);
    QCOMPARE(deferred.tabs, whole.tabs);
    QCOMPARE(deferred.boxes, whole.boxes);
    QCOMPARE(deferred.log, whole.log);
    QCOMPARE(deferred.sent, whole.sent);
    QCOMPARE(deferred.table, whole.table);
    QCOMPARE(deferred.database, whole.database);
}

QTEST_MAIN(TestStartupPages)
#include "tst_startup_pages.moc"
