// The small services every room shares: the registry of open windows, the waits for a window,
// and the text and path routines.
#include "small_services.h"

#include <QDir>
#include <QEventLoop>

// --- Windows --------------------------------------------------------------------------------

void FormRegistry::add(QObject* window, const QString& name) {
    if (!window)
        return;
    // Any earlier entry for the same window is dropped first, so a window added twice is listed
    // once under its newest name; dropping it emits formUnloaded for the old entry.
    forget(window);
    m_forms.push_back({window, name});
    connect(window, &QObject::destroyed, this, [this](QObject* o) { forget(o); });
}

void FormRegistry::remove(QObject* window) {
    if (!window)
        return;
    // The destroyed connection is cut so that a later destruction of the window no longer reaches
    // this registry.
    disconnect(window, &QObject::destroyed, this, nullptr);
    forget(window);
}

void FormRegistry::forget(QObject* window) {
    for (auto it = m_forms.begin(); it != m_forms.end(); ++it) {
        if (it->window == window) {
            // The name is read before the erase; an entry stored without a name answers to the
            // window's objectName().
            const QString name = it->name.isEmpty() ? window->objectName() : it->name;
            // Only the first match is erased, and the loop returns at once because the iterator is
            // no longer valid.
            m_forms.erase(it);
            Q_EMIT formUnloaded(name);
            return;
        }
    }
}

bool FormRegistry::IsFormLoaded(const QString& formName) const {
    for (const Entry& e : m_forms) {
        const QString name = e.name.isEmpty() ? e.window->objectName() : e.name;
        // Names match without regard to case: "Main" finds a window registered as "main".
        if (name.compare(formName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void FormRegistry::waitWhileLoaded(const QString& formName) {
    // formUnloaded fires for any window, so the loop checks the name again after each wake and
    // waits on while any entry of that name remains.
    while (IsFormLoaded(formName)) {
        QEventLoop loop;
        connect(this, &FormRegistry::formUnloaded, &loop, &QEventLoop::quit);
        // A loop refused (the application is leaving every event loop) ends the wait.
        if (loop.exec() < 0)
            return;
    }
}

// --- Text routines --------------------------------------------------------------------------

QString AddBackslash(const QString& path) {
    const QChar sep = QDir::separator();
    // An empty path becomes the separator alone.
    if (path.isEmpty() || path.back() != sep)
        return path + sep;
    return path;
}

QString TextAfterLast(const QString& text, QChar ch) {
    const qsizetype i = text.lastIndexOf(ch);
    // Text without `ch` comes back whole: "a.tar.gz" gives "gz", "readme" gives "readme".
    return i < 0 ? text : text.mid(i + 1);
}

QString FileExtension(const QString& text) {
    return TextAfterLast(text, QLatin1Char('.'));
}

QString main_JustFileName(const QString& text, QChar find) {
    const qsizetype i = text.indexOf(find);
    return i < 0 ? text : text.left(i);
}

bool RemoveDoubledChar(QString& text, QChar ch) {
    bool changed = false;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == ch && text.at(i + 1) == ch) {
            text.remove(i, 1);
            changed = true;
        }
    }
    return changed;
}

bool RemoveChar(QString& text, QChar ch) {
    const qsizetype before = text.size();
    text.remove(ch);
    return text.size() != before;
}

bool ReplaceChar(QString& text, QChar ch, const QString& replacement) {
    // Without this guard a replacement holding `ch` would be found again as the loop advances, and
    // the loop would never end.
    if (replacement.contains(ch))
        return false;
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == ch) {
            text.replace(i, 1, replacement);
            changed = true;
        }
    }
    return changed;
}
