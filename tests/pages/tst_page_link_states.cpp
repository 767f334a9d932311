// One control of each kind (slider, list, arrow pad, check box, option button, flip picture)
// operated while the link is busy, the scaler refuses the data type, the scaler is silent (its
// 9006 box closed with OK or with the close box) and while it is offline: what went on the line,
// what the table keeps, which box the operator saw.

#include "brief_deadlines.h"
#include "main_window_rig.h"

#include "main_widgets.h"

#include "ArrowControl.h"
#include "zetSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QtTest>
#include <optional>

namespace {

enum class Kind { Slider, List, Pad, Check, Option, Flip };
enum class State { Busy, Refused, SilentOk, SilentClosed, Offline };

struct Control {
    const char* name;
    Kind kind;
    int page;
    int dataType;
    int before; // stored value before
    int after;  // the value the operation writes
    const char* frame;
};

const Control kControls[] = {
    {"slide_rgblevel(0)", Kind::Slider, 2, 132, 80, 81, "F000084000051D5\r"},
    {"cbo_inputtype(0)", Kind::List, 1, 193, 0, 1, "F0000C1000001C2\r"},
    {"arr_pos", Kind::Pad, 2, 173, 0, 1, "F0000AD000001AE\r"},
    {"chk_DIGIRGB(0)", Kind::Check, 3, 247, 0, 1, "F0000F7000001F8\r"},
    {"opt_smoothAuto(0)", Kind::Option, 2, 161, 0, 3, "F0000A1000003A4\r"},
    {"pic_flipv(0)", Kind::Flip, 2, 149, 0, 2, "F00009500000297\r"},
};

void operate(QWidget* w, Kind kind) {
    switch (kind) {
    case Kind::Slider: {
        // One step to the right with the right button: "Adjusted" without "MouseUp".
        auto* s = static_cast<zetSlider*>(w);
        QTest::mouseClick(s, Qt::RightButton, Qt::NoModifier,
                          QPoint(int(s->thumbPosition()) + 18, int(s->thumbTop()) + 8));
        break;
    }
    case Kind::List:
        QTest::keyClick(w, Qt::Key_Down);
        break;
    case Kind::Pad:
        QTest::mouseClick(static_cast<ArrowControl*>(w)->pic_arrow(2), Qt::LeftButton);
        break;
    case Kind::Check:
    case Kind::Option:
    case Kind::Flip:
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2));
        break;
    }
}

} // namespace

class TestPageLinkStates : public QObject {
    Q_OBJECT
    std::unique_ptr<PagesRig> rig;

private Q_SLOTS:
    void initTestCase() {
        rig = std::make_unique<PagesRig>();
        QVERIFY(rig->bindAndConnect());
    }
    void cleanupTestCase() { rig.reset(); }
    void controlUnderLinkState_data();
    void controlUnderLinkState();
};

void TestPageLinkStates::controlUnderLinkState_data() {
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("box9006");
    const struct {
        State state;
        const char* name;
        bool sent, stored, box;
    } kStates[] = {
        {State::Busy, "busy", false, false, false},
        {State::Refused, "refused", true, true, true},
        {State::SilentOk, "silent, box OK", true, true, true},
        {State::SilentClosed, "silent, box closed", true, true, true},
        {State::Offline, "offline", false, false, false},
    };
    for (int c = 0; c < int(std::size(kControls)); ++c)
        for (const auto& s : kStates)
            QTest::addRow("%s %s", kControls[c].name, s.name)
                << c << int(s.state) << s.sent << s.stored << s.box;
}

void TestPageLinkStates::controlUnderLinkState() {
    QFETCH(int, control);
    QFETCH(int, state);
    QFETCH(bool, sent);
    QFETCH(bool, stored);
    QFETCH(bool, box9006);
    const Control& c = kControls[control];
    AppState& s = rig->ctx.state;
    s.ScalerOnline = false;
    for (int dt : {132, 193, 173, 174, 247, 161, 149})
        rig->set(dt, 0, dt == c.dataType ? c.before : 0);
    rig->win->Main_SetControls();
    rig->showPage(c.page);
    rig->sim.clearCommands();
    rig->prompter.clear();

    s.ScalerOnline = State(state) != State::Offline;
    s.ProtocolBusy = State(state) == State::Busy;
    if (State(state) == State::Refused)
        rig->sim.setRefused(c.dataType, true);
    if (State(state) == State::SilentOk || State(state) == State::SilentClosed)
        rig->sim.setFault(q5sim::Fault::Silent, 1);
    // The write is never acknowledged, by a silent scaler nor by one that refuses it (the link
    // waits out its deadline for the acknowledgement whatever else comes, and the page does the
    // same whether the refusal came within it or after it): it is waited out briefly.
    std::optional<BriefDeadlines> deadlines;
    if (sent)
        deadlines.emplace(rig->ctx.link, std::set<int>{1}, &LinkTimings::answerMs, 100);
    if (box9006)
        rig->prompter.answer(State(state) == State::SilentClosed ? PromptAnswer::Cancel
                                                                 : PromptAnswer::Ok);
    operate(rig->c<QWidget>(QLatin1String(c.name)), c.kind);
    s.ProtocolBusy = false;
    rig->sim.setRefused(c.dataType, false);

    QCOMPARE(rig->frames(), sent ? QStringList{QLatin1String(c.frame)} : QStringList{});
    QCOMPARE(rig->stored(c.dataType, 0), stored ? c.after : c.before);
    int boxes = 0;
    for (const PromptRequest& q : rig->prompter.asked())
        if (q.text.startsWith(QLatin1String("Error 9006")))
            ++boxes;
    QCOMPARE(boxes, box9006 ? 1 : 0);
    QVERIFY(rig->prompter.unexpected().isEmpty());
}

QTEST_MAIN(TestPageLinkStates)
#include "tst_page_link_states.moc"
