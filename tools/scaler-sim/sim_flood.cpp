// A peer that floods the line: the same bytes again and again, with no line end, for as long as
// the test wants.

#include "scaler_sim.h"

#include <QTcpSocket>
#include <QTimer>

namespace q5sim {

void ScalerSim::startFlood(const QByteArray& chunk) {
    m_floodChunk = chunk.isEmpty() ? QByteArray(4096, 'A') : chunk;
    if (!m_floodTimer) {
        m_floodTimer = new QTimer(this);
        m_floodTimer->setInterval(0);
        connect(m_floodTimer, &QTimer::timeout, this, [this] {
            // A socket queues what the peer has not taken yet: keep that queue short.
            if (m_client && m_client->bytesToWrite() > 4 * m_floodChunk.size())
                return;
            writeOut(m_floodChunk);
        });
    }
    m_floodTimer->start();
}

void ScalerSim::stopFlood() {
    if (m_floodTimer)
        m_floodTimer->stop();
}

} // namespace q5sim
