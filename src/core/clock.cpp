/*
 * Gives the offset clock's time as the start instant plus real elapsed nanoseconds scaled by the
 * speed, converted to milliseconds.
 */
#include "clock.h"

OffsetClock::OffsetClock(const QDateTime &start, double speed)
    : m_startMs(start.toMSecsSinceEpoch())
    , m_speed(speed > 0 ? speed : 1.0)
{
    m_elapsed.start();
}

QDateTime OffsetClock::now() const
{
    const auto elapsedNs = static_cast<double>(m_elapsed.nsecsElapsed());
    return QDateTime::fromMSecsSinceEpoch(m_startMs + static_cast<qint64>(elapsedNs * m_speed / 1e6));
}
