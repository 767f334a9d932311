/*
 * Qt tests for small helper routines: the pieces of a path string, in-place character edits, the
 * wait cursor's save and restore, where a message box is placed, the request MsgBoxEx hands to a
 * prompter, enabling a frame's controls, a registry of open forms, opening links, and loading
 * print support only when first needed. Each data-driven slot pairs with a _data slot that fills
 * named columns. The slot then fetches one row and picks the routine to call by its name. Most
 * tests use a ScriptedPrompter, which records each request and returns queued answers.
 * msgBoxExPlacesARealBox instead drives a real QMessageBox from a timer.
 */
#include "ArrowControl.h"
#include "fails_fast.h"
#include "prompter.h"
#include "qt_prompter.h"
#include "small_services.h"
#include "window_services.h"
#include "zetSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// QTest runs each private slot as a test case, and a slot named x_data supplies the rows for slot
// x.
class TestSmallServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pathPieces_data();
    void pathPieces();
    void inPlaceRoutines_data();
    void inPlaceRoutines();
    void removeDoubledCharRepeats();
    void waitCursorRestoresItsSavedPointer();
    void placement_data();
    void placement();
    void msgBoxExRequest();
    void msgBoxExPlacesARealBox_data();
    void msgBoxExPlacesARealBox();
    void enableFrameControlsFollowsNestedFrames();
    void formRegistry();
    void executeLink_data();
    void executeLink();
    void printingLoadsItsLibraryWithTheFirstPrint();
};

// The ch column is left empty for routines that take no character. The separator comes from
// QDir::separator, so the AddBackslash rows hold on any platform.
void TestSmallServices::pathPieces_data() {
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ch");
    QTest::addColumn<QString>("result");
    const QString sep = QDir::separator();
    QTest::newRow("add sep") << "AddBackslash"
                             << "/data"
                             << ""
                             << "/data" + sep;
    QTest::newRow("sep kept") << "AddBackslash"
                              << "/data" + sep << ""
                              << "/data" + sep;
    QTest::newRow("add sep to empty") << "AddBackslash"
                                      << ""
                                      << "" << sep;
    QTest::newRow("after last") << "TextAfterLast"
                                << "dir\\card.tc"
                                << "\\"
                                << "card.tc";
    QTest::newRow("after last of many") << "TextAfterLast"
                                        << "a/b/c.tc"
                                        << "/"
                                        << "c.tc";
    QTest::newRow("after last absent") << "TextAfterLast"
                                       << "card.tc"
                                       << "\\"
                                       << "card.tc";
    QTest::newRow("after last at end") << "TextAfterLast"
                                       << "dir\\"
                                       << "\\"
                                       << "";
    // FileExtension returns whatever follows the last stop. With no stop at all the whole name
    // comes back ("logo" gives "logo"), and a trailing stop gives an empty string.
    QTest::newRow("extension") << "FileExtension"
                               << "logo.final.bmp"
                               << ""
                               << "bmp";
    QTest::newRow("no extension") << "FileExtension"
                                  << "logo"
                                  << ""
                                  << "logo";
    QTest::newRow("ends in stop") << "FileExtension"
                                  << "logo."
                                  << ""
                                  << "";
    // main_JustFileName cuts at the first occurrence of the character: "a.b.c" gives "a" and
    // ".rev" gives "". When the character is absent, the text is returned whole.
    QTest::newRow("just name") << "main_JustFileName"
                               << "ctlpanel.rev"
                               << "."
                               << "ctlpanel";
    QTest::newRow("just name first") << "main_JustFileName"
                                     << "a.b.c"
                                     << "."
                                     << "a";
    QTest::newRow("just name leading") << "main_JustFileName"
                                       << ".rev"
                                       << "."
                                       << "";
    QTest::newRow("just name absent") << "main_JustFileName"
                                      << "ctlpanel"
                                      << "."
                                      << "ctlpanel";
}

void TestSmallServices::pathPieces() {
    QFETCH(QString, routine);
    QFETCH(QString, text);
    QFETCH(QString, ch);
    QFETCH(QString, result);
    // An empty ch becomes a null QChar, so rows that don't use a character can leave the column
    // empty. Calling at(0) on an empty string would be out of range.
    const QChar c = ch.isEmpty() ? QChar() : ch.at(0);
    QString got;
    if (routine == "AddBackslash")
        got = AddBackslash(text);
    else if (routine == "TextAfterLast")
        got = TextAfterLast(text, c);
    else if (routine == "FileExtension")
        got = FileExtension(text);
    else
        got = main_JustFileName(text, c);
    QCOMPARE(got, result);
}

// Each routine edits the text in place and returns whether it changed anything. RemoveDoubledChar
// collapses each pair once per call: "a.....b" has two pairs and one leftover stop, giving 1 + 1 +
// 1 = 3 stops.
void TestSmallServices::inPlaceRoutines_data() {
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ch");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("changed");
    QTest::newRow("doubled 2") << "RemoveDoubledChar"
                               << "a..b"
                               << "."
                               << ""
                               << "a.b" << true;
    QTest::newRow("doubled 3") << "RemoveDoubledChar"
                               << "a...b"
                               << "."
                               << ""
                               << "a..b" << true;
    QTest::newRow("doubled 5") << "RemoveDoubledChar"
                               << "a.....b"
                               << "."
                               << ""
                               << "a...b" << true;
    QTest::newRow("doubled at end") << "RemoveDoubledChar"
                                    << "ab.."
                                    << "."
                                    << ""
                                    << "ab." << true;
    QTest::newRow("doubled none") << "RemoveDoubledChar"
                                  << "a.b.c"
                                  << "."
                                  << ""
                                  << "a.b.c" << false;
    // RemoveChar drops every occurrence and matches case exactly, so "aAa" with "a" leaves "A".
    QTest::newRow("remove pair") << "RemoveChar"
                                 << "say \"\"hi"
                                 << "\""
                                 << ""
                                 << "say hi" << true;
    QTest::newRow("remove none") << "RemoveChar"
                                 << "abc"
                                 << "x"
                                 << ""
                                 << "abc" << false;
    QTest::newRow("remove case") << "RemoveChar"
                                 << "aAa"
                                 << "a"
                                 << ""
                                 << "A" << true;
    // The replacement may be longer than the character it replaces, as "a_b" becoming "a--b"
    // shows.
    QTest::newRow("replace three") << "ReplaceChar"
                                   << "1024_768_60_Hz"
                                   << "_"
                                   << " "
                                   << "1024 768 60 Hz" << true;
    QTest::newRow("replace longer") << "ReplaceChar"
                                    << "a_b"
                                    << "_"
                                    << "--"
                                    << "a--b" << true;
    QTest::newRow("replace none") << "ReplaceChar"
                                  << "ab"
                                  << "_"
                                  << " "
                                  << "ab" << false;
    // A replacement holding the character itself would never end: refused, text unchanged.
    QTest::newRow("replace refused") << "ReplaceChar"
                                     << "a_b"
                                     << "_"
                                     << "x_"
                                     << "a_b" << false;
}

void TestSmallServices::inPlaceRoutines() {
    QFETCH(QString, routine);
    QFETCH(QString, text);
    QFETCH(QString, ch);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QFETCH(bool, changed);
    bool got;
    // Every row here has a non-empty ch, which ch.at(0) needs.
    if (routine == "RemoveDoubledChar")
        got = RemoveDoubledChar(text, ch.at(0));
    else if (routine == "RemoveChar")
        got = RemoveChar(text, ch.at(0));
    else
        got = ReplaceChar(text, ch.at(0), replacement);
    // The text is edited through its reference, so it is compared only after the call.
    QCOMPARE(text, result);
    QCOMPARE(got, changed);
}

void TestSmallServices::removeDoubledCharRepeats() {
    // A letter, four blanks and a letter: two blanks, then one, then nothing more to do.
    QString t = "a    b";
    QVERIFY(RemoveDoubledChar(t, ' '));
    QCOMPARE(t, QString("a  b"));
    QVERIFY(RemoveDoubledChar(t, ' '));
    QCOMPARE(t, QString("a b"));
    // The third call finds no pair left and returns false without touching the text.
    QVERIFY(!RemoveDoubledChar(t, ' '));
    QCOMPARE(t, QString("a b"));
}

// The screen pointer starts at 0, and the test expects setting it to 11 to install Qt's wait
// cursor as the application override.
void TestSmallServices::waitCursorRestoresItsSavedPointer() {
    QCOMPARE(currentScreenPointer(), 0);
    {
        cls_WaitCursor outer;
        outer.SetCursor(11);
        // Setting the same value twice does not stack: the single Restore below still returns to
        // 0, the value saved before the first call.
        outer.SetCursor(11);
        QCOMPARE(currentScreenPointer(), 11);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // When inner is destroyed it puts back the 11 it saved, so the outer object's state is
            // untouched.
            cls_WaitCursor inner; // saves the hourglass
            inner.SetCursor(11);
        }
        QCOMPARE(currentScreenPointer(), 11);
        // Restore brings back the pointer saved by the outer object. The SetCursor after it is
        // undone by the destructor at the end of the scope.
        outer.Restore();
        QCOMPARE(currentScreenPointer(), 0);
        outer.SetCursor(11);
    }
    // Released: back to the default, with no override left behind.
    QCOMPARE(currentScreenPointer(), 0);
    // The destructor also removes the override cursor, so no wait cursor stays behind.
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Placement keeps the box one pixel inside the screen. The largest x is 800 - 200 - 1 = 599 and
// the largest y is 600 - 100 - 1 = 499, while the smallest value on either axis is 1.
void TestSmallServices::placement_data() {
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QPoint>("placed");
    // Screen 800 x 600, box 200 x 100.
    QTest::newRow("origin") << QPoint(0, 0) << QPoint(1, 1);
    QTest::newRow("negative") << QPoint(-50, -3) << QPoint(1, 1);
    QTest::newRow("inside") << QPoint(300, 200) << QPoint(300, 200);
    QTest::newRow("last fitting") << QPoint(599, 499) << QPoint(599, 499);
    QTest::newRow("beyond corner") << QPoint(5000, 5000) << QPoint(599, 499);
    // Each axis is clamped on its own: x = 700 drops to 599 while y = 20 stays as it is.
    QTest::newRow("beyond right") << QPoint(700, 20) << QPoint(599, 20);
}

void TestSmallServices::placement() {
    QFETCH(QPoint, wanted);
    QFETCH(QPoint, placed);
    QCOMPARE(msgBoxPlacement(wanted, QSize(200, 100), QSize(800, 600)), placed);
}

// With the No answer scripted, MsgBoxEx returns 7. The style YesNo | Exclamation becomes YesNo
// buttons with a Warning icon, and the empty title becomes "Message".
void TestSmallServices::msgBoxExRequest() {
    ScriptedPrompter p;
    p.answer(PromptAnswer::No);
    const int x = 1500, y = 3000;
    QCOMPARE(MsgBoxEx(p, "Sure?", MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation, "", x, y),
             int16_t(7));
    QCOMPARE(p.asked().size(), size_t(1));
    const PromptRequest& r = p.asked().front();
    QCOMPARE(r.title, QString("Message"));
    QCOMPARE(r.text, QString("Sure?"));
    QCOMPARE(r.buttons, PromptButtons::YesNo);
    QCOMPARE(r.icon, PromptIcon::Warning);
    QVERIFY(r.topmost);
    // The expected pixel position uses the same twips-per-pixel helpers, rounded, so the check
    // does not depend on the screen's resolution.
    const QPoint px(qRound(x / twipsPerPixelX()), qRound(y / twipsPerPixelY()));
    QCOMPARE(r.position, std::optional<QPoint>(px));
}

// A position of 0 twips should land at (1, 1). A very large one should be clamped to the
// bottom-right corner.
void TestSmallServices::msgBoxExPlacesARealBox_data() {
    QTest::addColumn<int>("twips");
    QTest::addColumn<bool>("corner");
    QTest::newRow("origin") << 0 << false;
    QTest::newRow("beyond bottom right") << 10000000 << true;
}

void TestSmallServices::msgBoxExPlacesARealBox() {
    QFETCH(int, twips);
    QFETCH(bool, corner);
    QtPrompter prompter;
    QPoint pos;
    QSize box;
    bool topmost = false;
    // Once MsgBoxEx's box is the active modal widget, the lambda records the box's position, frame
    // size and stay-on-top flag. It then clicks Ok, which ends the modal wait.
    const auto answerBox = failsFast([&] {
        auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(mb);
        pos = mb->pos();
        box = mb->frameGeometry().size();
        topmost = mb->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        mb->button(QMessageBox::Ok)->click();
    });
    // MsgBoxEx blocks until it is answered, so the 100 ms timer fires inside its modal loop.
    QTimer::singleShot(100, this, answerBox);
    QCOMPARE(MsgBoxEx(prompter, "Placed", MsgBoxStyle::OkOnly, "Placing", twips, twips),
             int16_t(1));
    QVERIFY(topmost);
    // The expected corner is worked out from the primary screen's size and the box's frame size,
    // with the same one-pixel margin that placement uses.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    if (corner)
        QCOMPARE(pos, QPoint(screen.width() - box.width() - 1, screen.height() - box.height() - 1));
    else
        QCOMPARE(pos, QPoint(1, 1));
}

// The widgets are nested in frames: check boxes, labels, arrows, a slider and an editable combo
// box sit directly in a frame, in a frame inside it, or in a plain holder widget. Push buttons,
// the holder and a check box outside the frame serve as controls that should be left alone.
void TestSmallServices::enableFrameControlsFollowsNestedFrames() {
    QWidget form;
    auto* outer = new QGroupBox("outer", &form);
    auto* outerCheck = new QCheckBox("a", outer);
    auto* outerButton = new QPushButton("go", outer);
    auto* inner = new QGroupBox("inner", outer);
    auto* innerCheck = new QCheckBox("b", inner);
    auto* innerLabel = new QLabel("c", inner);
    auto* innerButton = new QPushButton("go", inner);
    // A plain holder widget is no frame: its check box still belongs to the inner frame.
    auto* holder = new QWidget(inner);
    auto* heldCheck = new QCheckBox("d", holder);
    auto* arrows = new ArrowControl(inner);
    auto* slider = new zetSlider(holder);
    auto* list = new QComboBox(inner);
    list->setEditable(true);
    auto* elsewhere = new QCheckBox("e", &form);

    // A control's own Enabled state, apart from what its frame imposes.
    auto own = [](QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); };

    EnableFrameControls(outer, false, &form);
    for (QWidget* w : std::initializer_list<QWidget*>{outer, outerCheck, inner, innerCheck,
                                                      innerLabel, heldCheck, arrows, slider, list})
        QVERIFY2(!own(w), qPrintable(w->metaObject()->className()));
    QVERIFY(own(outerButton));
    QVERIFY(own(innerButton));
    QVERIFY(own(holder));
    // The insides of a control are left to the control.
    QVERIFY(own(list->lineEdit()));
    for (QWidget* part : arrows->findChildren<QWidget*>())
        QVERIFY(own(part));
    QVERIFY(own(elsewhere) && elsewhere->isEnabled());

    // After re-enabling, every listed widget is enabled again. This includes the buttons, which
    // had been disabled only through their frame.
    EnableFrameControls(outer, true, &form);
    for (QWidget* w :
         std::initializer_list<QWidget*>{outer, outerCheck, outerButton, inner, innerCheck,
                                         innerLabel, heldCheck, arrows, slider, list})
        QVERIFY(w->isEnabled());
}

// Lookups by name ignore case. The name is read when a lookup runs, not when the form is added,
// because prefs is named only after add. add can also take an explicit name, as it does for other.
void TestSmallServices::formRegistry() {
    FormRegistry forms;
    auto* prefs = new QWidget;
    forms.add(prefs); // a window registers in its constructor, before it is named
    prefs->setObjectName("frm_preferences");
    auto* other = new QWidget;
    forms.add(other, "frm_About");
    QVERIFY(forms.IsFormLoaded("FRM_PREFERENCES"));
    QVERIFY(forms.IsFormLoaded("frm_about"));
    QVERIFY(!forms.IsFormLoaded("frm_progress"));

    // The wait ends when the window goes away while events run.
    QTimer::singleShot(10, prefs, &QObject::deleteLater);
    forms.waitWhileLoaded("frm_Preferences");
    QVERIFY(!forms.IsFormLoaded("frm_preferences"));
    QVERIFY(forms.IsFormLoaded("frm_About"));
    // It ends too when the application leaves its event loops (the program is ending), the window
    // still loaded; the application's own loop takes events again afterwards.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    forms.waitWhileLoaded("frm_About");
    QVERIFY(forms.IsFormLoaded("frm_About"));
    // A second exit is queued before exec, so the application's own loop starts, takes events and
    // returns 0, showing it still runs after the wait.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCOMPARE(QCoreApplication::exec(), 0);
    // other is removed from the registry before it is deleted, and after that it is no longer
    // reported as loaded.
    forms.remove(other);
    QVERIFY(!forms.IsFormLoaded("frm_About"));
    delete other;
}

// Only http and https targets with a host are handed to the prompter to open. Each other target is
// refused without being handed over, and any link that does not open leads to an Ok box.
void TestSmallServices::executeLink_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://example.invalid/q5" << true << true;
    QTest::newRow("http not opened") << "http://example.invalid/" << true << false;
    QTest::newRow("local file") << "file:///usr/bin/xterm" << false << false;
    QTest::newRow("plain path") << "/usr/bin/xterm" << false << false;
    QTest::newRow("other scheme") << "javascript:alert(1)" << false << false;
    // An http scheme with an empty host is still refused.
    QTest::newRow("no host") << "http:///etc/passwd" << false << false;
}

void TestSmallServices::executeLink() {
    QFETCH(QString, target);
    QFETCH(bool, handedOver);
    QFETCH(bool, opened);
    // The scripted answers are queued in the order they will be asked: the open result first, then
    // Ok for the error box.
    ScriptedPrompter p;
    if (handedOver)
        p.answerOpenUrl(opened);
    if (!opened)
        p.answer(PromptAnswer::Ok);
    ExecuteLink(p, target);
    // No request went without a scripted answer, and every scripted answer was used.
    QVERIFY(p.unexpected().isEmpty());
    QVERIFY(p.allAnswered());
    const auto& asked = p.asked();
    // Adding the bools gives the number of requests: 1 + 1 = 2 when a handed-over link fails to
    // open, 1 + 0 = 1 when it opens, and 0 + 1 = 1 when the target is refused.
    QCOMPARE(asked.size(), size_t(handedOver + !opened));
    if (handedOver)
        QCOMPARE(asked.front().kind, PromptKind::OpenUrl);
    if (!opened) {
        const PromptRequest& box = asked.back();
        QCOMPARE(box.title, QString("ExecuteLink"));
        QCOMPARE(box.text, "error Opening Link to " + target + "\r\n\r\n0");
        QCOMPARE(box.icon, PromptIcon::None);
        QCOMPARE(box.buttons, PromptButtons::Ok);
    }
    // Whichever path was taken, the screen pointer is back to 0 afterwards.
    QCOMPARE(currentScreenPointer(), 0);
}

// Qt PrintSupport is not part of the program's start: the print module brings it with the first
// print.
void TestSmallServices::printingLoadsItsLibraryWithTheFirstPrint() {
    // The lambda reads the process's memory map to see whether the print-support library is
    // mapped. It gives false when the file cannot be opened, and the later positive check then
    // fails.
    const auto printSupportMapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6PrintSupport");
    };
    QVERIFY(!printSupportMapped());
    QString problem;
    // loadPrintModule reports success and fills problem on failure, and that text becomes the
    // failure message here.
    QVERIFY2(loadPrintModule(problem), qPrintable(problem));
    QVERIFY(problem.isEmpty());
    QVERIFY(printSupportMapped());
}

// QTEST_MAIN builds a QApplication, which the widget tests need. The .moc include supplies the
// meta-object code for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestSmallServices)
#include "tst_small_services.moc"
