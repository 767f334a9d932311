#pragma once
// The saved properties of one control instance: one key and one value per property. Keys are
// matched without regard to case; a value equal to the property's default is not written, and an
// absent key reads as the default. A control reads its bag when an instance is loaded (raising no
// events) and writes it when its container saves it.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class PropertyBag {
public:
    // The stored value of `name`, or `defaultValue` when the key is absent.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = {}) const;
    // Stores `value` unless it equals `defaultValue`; a value equal to the default removes any
    // earlier entry under that key.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue);
    // Stores `value` whatever it is.
    void WriteProperty(const QString& name, const QVariant& value);

    int readInt(const QString& name, int defaultValue) const;
    double readDouble(const QString& name, double defaultValue) const;
    bool readBool(const QString& name, bool defaultValue) const;
    QString readString(const QString& name, const QString& defaultValue) const;
    QColor readColor(const QString& name, const QColor& defaultValue) const;
    QImage readImage(const QString& name) const;
    QFont readFont(const QString& name, const QFont& defaultValue) const;

    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // The keys in the order they were first written.
    QStringList keys() const;
    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    void clear() { m_items.clear(); }

private:
    int indexOf(const QString& name) const;
    QList<QPair<QString, QVariant>> m_items;
};
