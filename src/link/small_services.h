#pragma once
// Services shared by modules all over the program: the registry of open windows and small text
// routines. None of them talks to the scaler or draws anything.

#include <QObject>
#include <QString>
#include <vector>

// --- Windows --------------------------------------------------------------------------------
// The windows currently loaded, by name. A window registers when it is created and counts as
// unloaded once it is destroyed (or removed explicitly).
class FormRegistry : public QObject {
    Q_OBJECT
public:
    explicit FormRegistry(QObject* parent = nullptr) : QObject(parent) {}

    // Registers `window` under `name`; without a name it goes by its objectName, which may be
    // set after registering.
    void add(QObject* window, const QString& name = QString());
    void remove(QObject* window);
    // True while a window of that name (compared without regard to case) is loaded.
    bool IsFormLoaded(const QString& formName) const;
    // Runs the event loop until no window of that name is loaded, or until the application
    // leaves its event loops (the program is ending).
    void waitWhileLoaded(const QString& formName);

Q_SIGNALS:
    void formUnloaded(const QString& name);

private:
    struct Entry {
        QObject* window;
        QString name;
    };
    void forget(QObject* window);
    std::vector<Entry> m_forms;
};

// --- Text routines (comparisons are exact) --------------------------------------------------
// `path` followed by the platform's separator when it does not already end in one.
QString AddBackslash(const QString& path);
// The part of `text` after the last `ch`; the whole text when `ch` does not occur.
QString TextAfterLast(const QString& text, QChar ch);
// The part of `text` after the last full stop; the whole text when it holds none.
QString FileExtension(const QString& text);
// The part of `text` before the first `find`; the whole text when `find` does not occur.
QString main_JustFileName(const QString& text, QChar find);
// Removes one character of each adjacent pair of `ch`; true when anything changed.
bool RemoveDoubledChar(QString& text, QChar ch);
// Removes every `ch`; true when anything changed.
bool RemoveChar(QString& text, QChar ch);
// Replaces every `ch` by `replacement`; refused (false, text unchanged) when `replacement` itself
// contains `ch`, which would never end.
bool ReplaceChar(QString& text, QChar ch, const QString& replacement);
