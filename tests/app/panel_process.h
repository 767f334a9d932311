#pragma once
// A panel started as a process of its own, with a home of its own: its settings store under
// "config/" and its program folder under "data/" there, drawn offscreen, and the text of each box
// it shows written to its output.

#include <QDir>
#include <QProcessEnvironment>
#include <QString>

// The program folder, inside the panel's home.
inline const QString kProgramFolder = QStringLiteral("data/OMBRA2/Q5 Control Panel/");

inline QProcessEnvironment panelEnvironment(const QString& home) {
    const QDir dir(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("q5.prompts.info=true"));
    return env;
}
