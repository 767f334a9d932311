// The transfer item dialog driven with real clicks and keys while it runs modally: which boxes an
// offer enables and pre-ticks, what OK remembers in the settings store, and that Cancel, Esc and
// the close box return 0 and remember nothing.

#include "app_state.h"
#include "config_store.h"
#include "frm_loadsaveoptions.h"
#include "test_folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace {

// Runs the dialog modally as a caller does and acts on it once it is on the screen.
int runDialog(AppState& state, int offered, std::function<void(frm_LoadSaveOptions&)> act) {
    // The zero-delay timer is queued before the blocking call, so it fires only once
    // chooseTransferItems runs its modal loop; only then is the dialog the active modal widget
    // that the callback can act on.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<frm_LoadSaveOptions*>(QApplication::activeModalWidget());
        // If no item dialog is up, qFatal ends the run at once instead of letting act run on
        // nothing.
        if (!d)
            qFatal("the item dialog is not on the screen");
        act(*d);
    });
    // The tests read the result as the bit set of items chosen, and as 0 when nothing is chosen or
    // the dialog is dismissed.
    return chooseTransferItems(state, nullptr, offered, QStringLiteral("Select items to Save"));
}

void click(QPushButton* b) {
    // A real mouse press and release on the button, as an operator makes, not a direct call to its
    // click slot.
    QTest::mouseClick(b, Qt::LeftButton);
}

QString stored(const char* key) {
    // Opens the same native user-scope store and program group that the dialog's OK writes to. A
    // key that was never written reads as an empty string, so a missing save shows as a failed
    // comparison.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, ConfigStore::Organisation,
                ConfigStore::Application);
    s.beginGroup(ConfigStore::ProgramSection);
    return s.value(QLatin1String(key)).toString();
}

// Folds the four boxes into one bit set with a single QCheckBox predicate: settings 1, presets 2,
// resolution 4, test cards 8, the same bits as the offer. For example, settings and resolution
// true gives 1|4 = 5. The &QWidget::isEnabled passed by callers converts to this parameter because
// QCheckBox derives from QWidget.
int mask(const frm_LoadSaveOptions& d, bool (QCheckBox::*test)() const) {
    return ((d.chk_settings()->*test)() ? 1 : 0) | ((d.chk_presets()->*test)() ? 2 : 0) |
           ((d.chk_resolution()->*test)() ? 4 : 0) | ((d.chk_testcards()->*test)() ? 8 : 0);
}

} // namespace

class TestLoadSaveOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The optional is emplaced in init and reset in cleanup, so each store is created and
    // destroyed around the test code that uses it.
    void init() { m_settings.emplace(); }
    void cleanup() { m_settings.reset(); }
    void offerEnablesAndPreTicks_data();
    void offerEnablesAndPreTicks();
    void okRemembersTheOfferedTicks();
    void okWithNothingTickedIsCancel();
    void uncheckedChoiceCarriesToNextOffer();
    void cancelForms_data();
    void cancelForms();

private:
    std::optional<FreshSettings> m_settings; // the remembered ticks of each test function
};

// The columns are the offered bits, the two remembered flags, and the expected enabled and ticked
// masks in the bit order of mask().
void TestLoadSaveOptions::offerEnablesAndPreTicks_data() {
    QTest::addColumn<int>("offered");
    QTest::addColumn<bool>("allTestcards");
    QTest::addColumn<bool>("allPresets");
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("ticked");
    // First use: settings, presets and resolution ticked when offered, test cards never.
    QTest::newRow("first use, everything offered") << 15 << false << true << 15 << 7;
    QTest::newRow("settings and resolution offered") << 5 << false << true << 5 << 5;
    // An offer of 12 is presets plus test cards; both are remembered on, so both are ticked.
    QTest::newRow("test cards remembered") << 12 << true << true << 12 << 12;
    // An offer of 3 is settings plus presets; presets remembered off leaves only settings ticked,
    // 1.
    QTest::newRow("presets remembered off") << 3 << false << false << 3 << 1;
    // 0x30 + 2 = 50: bits 16 and 32 match no box, so only presets (2) is enabled and ticked.
    QTest::newRow("bits above 8 ignored") << 0x30 + 2 << false << true << 2 << 2;
    // Even with both flags remembered on, an empty offer enables and ticks no box.
    QTest::newRow("nothing offered") << 0 << true << true << 0 << 0;
}

void TestLoadSaveOptions::offerEnablesAndPreTicks() {
    QFETCH(int, offered);
    QFETCH(bool, allTestcards);
    QFETCH(bool, allPresets);
    QFETCH(int, enabled);
    QFETCH(int, ticked);
    AppState state;
    state.Settings.AllTestcards = allTestcards;
    state.Settings.AllPresets = allPresets;
    // The dialog is built but never shown; set_options alone sets enabling and ticks, so no modal
    // loop is needed here.
    frm_LoadSaveOptions d(state);
    d.set_options(offered);
    QCOMPARE(mask(d, &QWidget::isEnabled), enabled);
    QCOMPARE(mask(d, &QCheckBox::isChecked), ticked);
}

void TestLoadSaveOptions::okRemembersTheOfferedTicks() {
    AppState state;
    state.Settings.AllTestcards = true;
    QString note, title;
    // Label and title are read inside the callback, while the dialog is on the screen.
    const int chosen = runDialog(state, 5, [&](frm_LoadSaveOptions& d) {
        note = d.lbl_options_note()->text();
        title = d.windowTitle();
        // Unticking resolution from the pre-ticked 5 leaves only settings, so OK returns 1.
        d.chk_resolution()->click(); // untick
        click(d.cmd_ok());
    });
    QCOMPARE(chosen, 1);
    QCOMPARE(note, QStringLiteral("Select items to Save"));
    QCOMPARE(title, QStringLiteral("Read / Program Options"));
    // An item not offered is remembered as not wanted, also test cards remembered before.
    QCOMPARE(state.Settings.AllSettings, true);
    QCOMPARE(state.Settings.AllResolution, false);
    QCOMPARE(state.Settings.AllPresets, false);
    QCOMPARE(state.Settings.AllTestcards, false);
    // The store holds the flags as the strings "True" and "False", and these are compared here.
    QCOMPARE(stored("AllSettings"), QStringLiteral("True"));
    QCOMPARE(stored("AllResolution"), QStringLiteral("False"));
    QCOMPARE(stored("AllPresets"), QStringLiteral("False"));
    QCOMPARE(stored("AllTestcards"), QStringLiteral("False"));
}

void TestLoadSaveOptions::okWithNothingTickedIsCancel() {
    AppState state;
    // At first use an offer of 15 pre-ticks settings, presets and resolution, and test cards start
    // unticked, so clicking these three leaves no box ticked.
    const int chosen = runDialog(state, 15, [&](frm_LoadSaveOptions& d) {
        for (QCheckBox* b : {d.chk_settings(), d.chk_presets(), d.chk_resolution()})
            b->click();
        click(d.cmd_ok());
    });
    // OK with nothing ticked returns 0 as Cancel does, but unlike the cancel forms it still writes
    // every flag as false.
    QCOMPARE(chosen, 0);
    QCOMPARE(state.Settings.AllSettings, false);
    QCOMPARE(state.Settings.AllPresets, false);
    QCOMPARE(state.Settings.AllResolution, false);
    QCOMPARE(stored("AllSettings"), QStringLiteral("False"));
}

void TestLoadSaveOptions::uncheckedChoiceCarriesToNextOffer() {
    AppState state;
    // From the pre-ticked 7, toggling presets off and test cards on gives 1|4|8 = 13.
    QCOMPARE(runDialog(state, 15,
                       [](frm_LoadSaveOptions& d) {
                           d.chk_presets()->click();
                           d.chk_testcards()->click();
                           click(d.cmd_ok());
                       }),
             13);
    int ticked = -1;
    // The second offer is pre-ticked from what the first OK remembered, so it shows 13 again and
    // OK returns 13.
    QCOMPARE(runDialog(state, 15,
                       [&](frm_LoadSaveOptions& d) {
                           ticked = mask(d, &QCheckBox::isChecked);
                           click(d.cmd_ok());
                       }),
             13);
    QCOMPARE(ticked, 13);
}

void TestLoadSaveOptions::cancelForms_data() {
    QTest::addColumn<int>("form");
    QTest::newRow("Cancel button") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close box") << 2;
}

void TestLoadSaveOptions::cancelForms() {
    QFETCH(int, form);
    AppState state;
    // With test cards remembered on, an offer of 15 pre-ticks every box, which the follow-up offer
    // checks against.
    state.Settings.AllTestcards = true;
    int tickedAfter = -1;
    const int chosen = runDialog(state, 15, [&](frm_LoadSaveOptions& d) {
        d.chk_settings()->click();
        if (form == 0)
            click(d.cmd_cancel());
        else if (form == 1)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.close();
        // The mask is read in the same callback after the dismissal, and the test expects every
        // box unticked by then, not only the one that was clicked.
        tickedAfter = mask(d, &QCheckBox::isChecked);
    });
    QCOMPARE(chosen, 0);
    QCOMPARE(tickedAfter, 0);
    // The settings box unticked before dismissing is not remembered; both flags keep their earlier
    // values.
    QCOMPARE(state.Settings.AllSettings, true);
    QCOMPARE(state.Settings.AllTestcards, true);
    // The next offer is ticked as before.
    int ticked = -1;
    // The return value is ignored; a pre-tick of 15 shows that nothing from the dismissed run was
    // stored.
    runDialog(state, 15, [&](frm_LoadSaveOptions& d) {
        ticked = mask(d, &QCheckBox::isChecked);
        click(d.cmd_ok());
    });
    QCOMPARE(ticked, 15);
}

QTEST_MAIN(TestLoadSaveOptions)
#include "tst_loadsaveoptions.moc"
