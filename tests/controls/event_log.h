#pragma once
// Records the names of a control's events in the order they were raised.

#include <QObject>
#include <QString>
#include <QStringList>

struct EventLog {
    QStringList names;
    template <class Sender, class Signal> void watch(Sender* s, Signal sig, const QString& name) {
        QObject::connect(s, sig, s, [this, name] { names << name; });
    }
};
