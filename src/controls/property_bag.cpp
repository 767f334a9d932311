/*
 * Keeps properties as an ordered list of name and value pairs, found by a linear search that
 * ignores case. Writing an existing key replaces its value in place, so keys keep their
 * first-written order. The typed readers fall back to the given default when a key is absent or,
 * for most of them, when its value does not convert.
 */
#include "property_bag.h"

// Returns the first match, or -1; since writes replace an existing entry whatever its case, there
// is never a second one.
int PropertyBag::indexOf(const QString& name) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    const int i = indexOf(name);
    return i < 0 ? defaultValue : m_items[i].second;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                const QVariant& defaultValue) {
    // QVariant equality decides, so an int 5 matches a default of 5; a value equal to its default
    // leaves no entry, and reading the key then gives the default back.
    if (value == defaultValue) {
        const int i = indexOf(name);
        if (i >= 0)
            m_items.removeAt(i);
        return;
    }
    WriteProperty(name, value);
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value) {
    const int i = indexOf(name);
    if (i >= 0)
        m_items[i].second = value;
    else
        m_items.append({name, value});
}

// A stored value that does not convert, such as the text "abc", gives the default rather than 0.
int PropertyBag::readInt(const QString& name, int defaultValue) const {
    bool ok = false;
    const int v = ReadProperty(name, defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

double PropertyBag::readDouble(const QString& name, double defaultValue) const {
    bool ok = false;
    const double v = ReadProperty(name, defaultValue).toDouble(&ok);
    return ok ? v : defaultValue;
}

// Text is read leniently: "true" or " False " in any case, or a whole number where "0" is false
// and "2" true; other text gives the default. Values that are not text use QVariant's own
// conversion.
bool PropertyBag::readBool(const QString& name, bool defaultValue) const {
    const QVariant v = ReadProperty(name, defaultValue);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const int n = s.toInt(&ok);
        return ok ? n != 0 : defaultValue;
    }
    return v.toBool();
}

QString PropertyBag::readString(const QString& name, const QString& defaultValue) const {
    return ReadProperty(name, defaultValue).toString();
}

// An absent key, or a value that is not a valid colour, gives the default.
QColor PropertyBag::readColor(const QString& name, const QColor& defaultValue) const {
    const QVariant v = ReadProperty(name, defaultValue);
    const QColor c = v.value<QColor>();
    return c.isValid() ? c : defaultValue;
}

// There is no default: an absent key gives a null QImage.
QImage PropertyBag::readImage(const QString& name) const {
    return ReadProperty(name).value<QImage>();
}

QFont PropertyBag::readFont(const QString& name, const QFont& defaultValue) const {
    const QVariant v = ReadProperty(name, defaultValue);
    return v.canConvert<QFont>() ? v.value<QFont>() : defaultValue;
}

QStringList PropertyBag::keys() const {
    QStringList out;
    for (const auto& item : m_items)
        out << item.first;
    return out;
}
