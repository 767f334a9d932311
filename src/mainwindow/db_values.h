#pragma once
// Checked conversions of database values: a Null where a value is needed raises
// Err::InvalidUseOfNull, a text that is no number raises Err::TypeMismatch, a number that does not
// fit its field raises Err::Overflow. Nothing is ever wrapped or silently cut.

#include "error_control.h"
#include "parameter_db.h"
#include "records.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cmath>

namespace DbValue {

inline double toDouble(const QVariant& v) {
    if (v.isNull())
        throw ScalerError(Err::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw ScalerError(Err::TypeMismatch, QStringLiteral("Type mismatch"));
    return d;
}

// A whole number of type T; a fraction rounds half to even.
template <class T> T toInt(const QVariant& v) {
    if (v.isNull())
        throw ScalerError(Err::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int ||
        v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::UInt) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok)
            throw ScalerError(Err::Overflow, QStringLiteral("Overflow"));
        return checkedCast<T>(n);
    }
    return checkedCast<T>(std::nearbyint(toDouble(v)));
}

// A Yes/No column as a 16-bit Boolean: -1 for any non-zero value, 0 for zero.
inline int16_t toBool16(const QVariant& v) {
    return toDouble(v) != 0 ? VB_TRUE : VB_FALSE;
}

// The text with leading and trailing blanks (spaces only) removed.
inline QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

} // namespace DbValue
