/*
 * Turns refusals into error.log lines through ErrorControl::logEntry. refuse allows one line per
 * data type for this object's life, while refuseOne writes its line without that memory. Both use
 * logRefusal's single line format, and fileNumberRefusal only builds the text for a box.
 */
#include "outside_values.h"

OutsideValues::OutsideValues(ErrorControl& errors, QString module, QString procedure)
    : m_errors(errors), m_module(std::move(module)), m_procedure(std::move(procedure)) {}

void OutsideValues::refuse(int number, int dataType, int channel, qint64 value,
                           const QString& why) {
    // insert's second is false when the data type is already in m_told, so a later refusal of that
    // type writes nothing, even with another channel, value or number.
    if (!m_told.insert(dataType).second)
        return;
    refuseOne(m_errors, m_module, m_procedure, number, dataType, channel, value, why);
}

void OutsideValues::refuseOne(ErrorControl& errors, const QString& module, const QString& procedure,
                              int number, int dataType, int channel, qint64 value,
                              const QString& why) {
    logRefusal(errors, module, procedure, number,
               QStringLiteral("Data type %1, channel %2").arg(dataType).arg(channel), value, why);
}

void OutsideValues::logRefusal(ErrorControl& errors, const QString& module,
                               const QString& procedure, int number, const QString& where,
                               qint64 value, const QString& why) {
    errors.logEntry(
        module, procedure, number,
        QStringLiteral("%1: the value %2 is refused: %3").arg(where).arg(value).arg(why));
}

QString OutsideValues::fileNumberRefusal(qint64 line, QAnyStringView column, QAnyStringView written,
                                         int bits) {
    return QStringLiteral("line %1: the %2 column holds %3, which does not fit its %4-bit field")
        .arg(QString::number(line), column.toString(), written.toString(), QString::number(bits));
}
