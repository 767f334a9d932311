#pragma once
// The resolution editor window as an operator drives it, on a panel context linked to a simulator
// over loopback TCP: its boxes, buttons, table and menus reached by their names, and the tables a
// test starts it with.

#include "frm_resCreateEdit.h"
#include "install_resolution.h"
#include "main_window_rig.h"
#include "sim_link.h"
#include "test_records.h"
#include "timing_text.h"
#include "window_services.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <limits>

using Box = DetailedBox;

struct Editor {
    SimRig rig;
    AppContext& ctx = rig.ctx;
    ScriptedPrompter& prompter = rig.prompter;
    std::unique_ptr<frm_resCreateEdit> w;

    explicit Editor(ResolutionArrayType table = ResolutionArrayType(1)) {
        ctx.state.ResolutionArray = std::move(table);
        w = std::make_unique<frm_resCreateEdit>(ctx);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("editor window not exposed");
    }
    template <class T = QWidget> T* c(const QString& name) const {
        T* x = w->findChild<T*>(name);
        if (!x)
            qFatal("no control %s", qPrintable(name));
        return x;
    }
    QLineEdit* box(Box b) const { return w->box(b); }
    QString text(Box b) const { return box(b)->text(); }
    // Types into a box key by key, as the operator does.
    void type(Box b, const QString& keys) {
        box(b)->clear();
        QTest::keyClicks(box(b), keys);
    }
    // Puts a text into a box (as pasting does) and releases one key in it.
    void pasteAndRelease(Box b, const QString& t, Qt::Key key = Qt::Key_End,
                         Qt::KeyboardModifiers mods = Qt::NoModifier) {
        box(b)->setText(t);
        QTest::keyRelease(box(b), key, mods);
    }
    QStringList texts(std::initializer_list<Box> list) const {
        QStringList out;
        for (Box b : list)
            out << text(b);
        return out;
    }
    // Clicks a button, on whichever tab it is.
    void click(const QString& button) {
        QAbstractButton* b = c<QAbstractButton>(button);
        for (int i = 0; i < w->tabs()->count(); ++i)
            if (w->tabs()->widget(i)->isAncestorOf(b))
                w->tabs()->setCurrentIndex(i);
        // On the indicator: a check box or option button takes clicks on its box and caption only.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    void clickRow(int entry) {
        QTableWidget* g = w->grid();
        const QRect r = g->visualItemRect(g->item(entry - 1, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList askedTexts() const {
        QStringList out;
        for (const PromptRequest& r : prompter.asked())
            out << r.text;
        return out;
    }
    int entries() const { return int(ctx.state.ResolutionArray.size()) - 1; }
    const ResolutionRecord& at(int k) const { return ctx.state.ResolutionArray[size_t(k)]; }
};

inline ResolutionArrayType fiveEntries() {
    return {ResolutionRecord(),
            entry("640x480", 640, 480, 31469, 800, 525, 96, 2, 48, 33, "NP"),
            entry("800x600", 800, 600, 37879, 1056, 628, 128, 4, 88, 23, "PP"),
            entry("1024x768", 1024, 768, 48363, 1344, 806, 136, 6, 160, 29, "NN"),
            entry("1280x1024", 1280, 1024, 63981, 1688, 1066, 112, 3, 248, 38, "PP"),
            entry("720x576 CCIR", 720, 576, 15625, 864, 625, 64, 3, 68, 22, "NN", "CI")};
}

inline void saveShot(QWidget* w, const QString& name) {
    const QString out = qEnvironmentVariable("Q5_TEST_OUTPUT");
    if (!out.isEmpty() && QDir().mkpath(out))
        w->grab().save(QDir(out).filePath(name));
}
