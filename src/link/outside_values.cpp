#include "outside_values.h"

OutsideValues::OutsideValues(ErrorControl& errors, QString module, QString procedure)
    : m_errors(errors), m_module(std::move(module)), m_procedure(std::move(procedure)) {}

void OutsideValues::refuse(int number, int dataType, int channel, qint64 value,
                           const QString& why) {
    if (!m_told.insert(dataType).second)
        return;
    m_errors.logEntry(m_module, m_procedure, number,
                      QStringLiteral("Data type %1, channel %2: the value %3 is refused: %4")
                          .arg(dataType)
                          .arg(channel)
                          .arg(value)
                          .arg(why));
}
