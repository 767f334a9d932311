// Renders every control in a typical state to a PNG so that it can be looked at. The pictures go
// to the folder named by Q5_TEST_OUTPUT (under the build folder).
#include "ArrowControl.h"
#include "ButtonStrip.h"
#include "HiResPerc.h"
#include "Larktab.h"
#include "app_state.h"
#include "cTransPictureBox.h"
#include "control_art.h"
#include "ctl_ActiveLabel.h"
#include "frm_progress.h"
#include "host_values.h"
#include "zetSlider.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>

class TestControlPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void render_data();
    void render();

private:
    QDir m_out;
};

// Falls back to test-output under the build folder when the variable is unset, and fails the case
// if the folder cannot be created.
void TestControlPictures::initTestCase() {
    QString dir = qEnvironmentVariable("Q5_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QStringLiteral(Q5_BINARY_DIR "/test-output");
    QVERIFY(QDir().mkpath(dir));
    m_out = QDir(dir);
}

// Each row's name picks the branch in render and also becomes the PNG file name.
void TestControlPictures::render_data() {
    QTest::addColumn<QString>("name");
    for (const char* n : {"zetSlider", "ArrowControl", "ctl_ActiveLabel", "ButtonStrip", "Larktab",
                          "cTransPictureBox", "HiResPerc", "frm_progress"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestControlPictures::render() {
    QFETCH(QString, name);
    // The state and progress window are built for every row, though only the frm_progress branch
    // uses them.
    AppState state;
    ProgressWindow progress(state);
    // w owns the widget built for the row, and shot is what gets grabbed. The progress window
    // stays owned by progress, so it is not placed in w.
    std::unique_ptr<QWidget> w;
    QWidget* shot = nullptr;
    if (name == "zetSlider") {
        // As the main window's sliders show: the grey ramp rail and the narrow thumb.
        auto* s = new zetSlider;
        s->setRailPicture(ControlArt::sliderRail());
        s->setSliderIcon(ControlArt::sliderThumbNarrow());
        s->resize(129, 16);
        s->setValue(60);
        w.reset(s);
    } else if (name == "ArrowControl") {
        auto* a = new ArrowControl;
        a->setBackStyle(1);
        a->setValueX(-20);
        a->setValueY(35);
        w.reset(a);
    } else if (name == "ctl_ActiveLabel") {
        auto* l = new ctl_ActiveLabel;
        l->setValue(true);
        w.reset(l);
    } else if (name == "ButtonStrip") {
        auto* s = new ButtonStrip;
        const char* captions[] = {"RGB1", "RGB2", "CV1", "SV1", "SDI",
                                  "Zm+",  "Zm-",  "Frz", "P1",  "P2"};
        // Loads ten main-input buttons with values 0 to 9 and their captions. InitiliseButtons
        // shows the captions, and ValueSet with 2 lights the third button.
        for (int i = 0; i < 10; ++i) {
            ButtonDef d;
            d.MessageType = DT_MAIN_INPUT;
            d.Value = static_cast<int16_t>(i);
            d.setCaption(QString::fromLatin1(captions[i]));
            s->PassButtonState(d.toText(), i);
        }
        s->InitiliseButtons();
        HostValues values;
        s->ValueSet(DT_MAIN_INPUT, 2, values.outside);
        w.reset(s);
    } else if (name == "Larktab") {
        auto* t = new Larktab;
        const QStringList tabs{"Application", "Input",  "Output",  "Lock",
                               "Buttons",     "System", "Settings"};
        // The captions are set for all seven tabs before setNumTopTabs makes seven of them show.
        for (int k = 0; k < tabs.size(); ++k)
            t->setToptext(k, tabs[k]);
        t->setNumTopTabs(7);
        t->setNumLeftTabs(0);
        t->img_top_refresh(2);
        w.reset(t);
    } else if (name == "cTransPictureBox") {
        // The box sits on a green filled parent, so its transparent parts show against a known
        // colour. Only the parent goes into w, and it owns the box.
        auto* host = new QWidget;
        host->resize(80, 40);
        host->setAutoFillBackground(true);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, QColor(40, 120, 40));
        host->setPalette(pal);
        auto* box = new cTransPictureBox(host);
        box->setStyle(0);
        box->setPictureFile(ControlArt::topTab(true));
        box->move(5, 5);
        box->resize(70, 30);
        box->setStyle(2);
        w.reset(host);
    } else if (name == "HiResPerc") {
        auto* b = new HiResPerc;
        b->setMax(3);
        b->setValue(2);
        w.reset(b);
    } else {
        progress->lbl_imgstate()->setText("Reading Presets ");
        progress->progress_image()->setMax(8);
        progress->progress_image()->setValue(3);
        progress->Show(nullptr);
        shot = &progress.window();
    }
    // Only widgets owned by w still need showing; the progress window was already shown by Show.
    if (!shot) {
        w->show();
        shot = w.get();
    }
    QVERIFY(QTest::qWaitForWindowExposed(shot));
    // grab renders the exposed widget into a pixmap, which is saved as the row's name with .png
    // added.
    const QImage img = shot->grab().toImage();
    QVERIFY(!img.isNull());
    QVERIFY(img.save(m_out.filePath(name + ".png")));
}

QTEST_MAIN(TestControlPictures)
#include "tst_control_pictures.moc"
