#pragma once
// Every test program (test_folders.cpp is linked into each) runs with folders of its own: before
// main it makes "<TMPDIR>/<program>-XXXXXX" and points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR and XDG_CONFIG_DIRS into it, so that the
// user-scope settings store (QSettings) and the per-user program folder of the code under test are
// the program's own, and no system-wide settings file (/etc/xdg) is read for the keys a store
// lacks; the folder is removed when the program ends. A test or rig that relies on an empty
// settings store holds a FreshSettings for as long as it needs one.

#include <QDir>
#include <QList>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace TestFolders {
// The folder the test program made for itself.
QString root();
} // namespace TestFolders

// An empty settings store of its own: while it lives, QSettings' user scope (native and INI
// formats) is a new temporary folder; when it goes, the folder goes with it and the store in use
// before it is back (the one under XDG_CONFIG_HOME when no other FreshSettings lives).
class FreshSettings {
public:
    FreshSettings() : m_dir(QDir::tempPath() + QStringLiteral("/settings-XXXXXX")) {
        if (!m_dir.isValid())
            qFatal("no settings folder: %s", qPrintable(m_dir.errorString()));
        live().append(m_dir.path());
        use(m_dir.path());
    }
    ~FreshSettings() {
        live().removeOne(m_dir.path());
        use(live().isEmpty()
                ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                : live().last());
    }
    FreshSettings(const FreshSettings&) = delete;
    FreshSettings& operator=(const FreshSettings&) = delete;

    // The folder of the store: the program's settings are the file "OMBRA2/OMBRA2.conf" in it.
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    // The folders of the stores alive, oldest first.
    static QList<QString>& live() {
        static QList<QString> folders;
        return folders;
    }
    static void use(const QString& folder) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    }

    QTemporaryDir m_dir;
};
