#pragma once

#include <QDateTime>
#include <QElapsedTimer>

/// @brief The one source of "now" for the whole system. Nothing reads the
/// system clock directly, so tests and demos can run at any instant.
class Clock
{
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual QDateTime now() const = 0;
    /// How many clock seconds pass per real second (1 except in soak runs).
    [[nodiscard]] virtual double speed() const { return 1.0; }
};

class SystemClock final : public Clock
{
public:
    [[nodiscard]] QDateTime now() const override { return QDateTime::currentDateTime(); }
};

/// @brief Starts at a given local instant and runs on from there, at real
/// speed or faster (for soak runs).
class OffsetClock final : public Clock
{
public:
    explicit OffsetClock(const QDateTime &start, double speed = 1.0);
    [[nodiscard]] QDateTime now() const override;
    [[nodiscard]] double speed() const override { return m_speed; }

private:
    qint64 m_startMs;
    double m_speed;
    QElapsedTimer m_elapsed;
};

/// @brief A clock moved by hand; for tests.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(const QDateTime &t) : m_now(t) {}
    [[nodiscard]] QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};
