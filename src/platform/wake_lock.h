#pragma once

#include <QObject>

/// @brief Keeps the screen awake: the desktop's screen-saver inhibit over
/// D-Bus on Linux, the execution-state call on Windows. Failures are ignored.
class WakeLock : public QObject
{
    Q_OBJECT
public:
    explicit WakeLock(QObject *parent = nullptr);
    ~WakeLock() override;
    /// True when the platform accepted the request.
    bool enable();

private:
    quint32 m_cookie = 0;
    bool m_held = false;
};
