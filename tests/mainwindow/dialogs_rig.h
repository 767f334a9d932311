#pragma once
// What the tests of the dialogs around the main window share: the settings file in a temporary
// folder for each test function, services that record what a dialog asks of the main window, and
// a bare program context.

#include "main_window_rig.h"

#include "config_store.h"
#include "frm_commsettings.h"
#include "frm_multiunit_switch.h"
#include "frm_preferences.h"
#include "info_windows.h"
#include "parameter_protocol.h"
#include "test_folders.h"
#include "window_services.h"
#include "zetSlider.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <optional>

inline const QString kProgram = QStringLiteral("SCALERControl");

// Services that record what the dialogs ask of the main window.
struct ServiceLog {
    int openComms = 0;
    int setControls = 0;
    int initMain = 0;
    int closeDb = 0;
    QList<ScalerState> states;
    MainWindowServices services() {
        MainWindowServices s;
        s.openComms = [this] {
            ++openComms;
            return false;
        };
        s.setControls = [this] { ++setControls; };
        s.scalerState = [this](ScalerState to) { states.append(to); };
        s.initMainWindow = [this] { ++initMain; };
        s.closeDatabase = [this] { ++closeDb; };
        return s;
    }
};

struct Ctx {
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    AppContext ctx{prompter, terminator};
    Ctx() { ctx.link.timings() = LinkTimings::patient(); }
};

inline void saveShot(QWidget* w, const QString& name) {
    const QString out = qEnvironmentVariable("Q5_TEST_OUTPUT");
    if (!out.isEmpty() && QDir().mkpath(out))
        w->grab().save(QDir(out).filePath(name + QStringLiteral(".png")));
}

// The option buttons checked in a dialog, by name.
inline QStringList checkedNames(const QWidget* dialog) {
    QStringList names;
    for (const QRadioButton* r : dialog->findChildren<QRadioButton*>())
        if (r->isChecked())
            names << r->objectName();
    names.sort();
    return names;
}

// A test class whose test functions each start with an empty settings file of their own (a rig
// made in a test function brings another one, in use while the rig lives).
class DialogTest : public QObject {
protected:
    void useFreshSettings() { m_settings.emplace(); }
    void dropSettings() { m_settings.reset(); }
    // A value of the settings file in use, as another program would read it; empty when absent.
    QString stored(const QString& section, const QString& key) const {
        QSettings s(storeFile(), QSettings::IniFormat);
        return s.value(section + QLatin1Char('/') + key).toString();
    }
    bool storeWritten() const { return QFile::exists(storeFile()); }

private:
    static QString storeFile() {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, ConfigStore::Organisation,
                         ConfigStore::Application)
            .fileName();
    }
    std::optional<FreshSettings> m_settings;
};
