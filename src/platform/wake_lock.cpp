/*
 * Asks the platform to keep the display on. On Windows it sets a continuous execution state;
 * elsewhere it makes an Inhibit call to the session's screen-saver service over D-Bus and keeps
 * the cookie for the destructor's UnInhibit.
 */
#include "wake_lock.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#endif

WakeLock::WakeLock(QObject *parent)
    : QObject(parent)
{
}

WakeLock::~WakeLock()
{
#ifndef Q_OS_WIN
    // Only a successful Inhibit has a cookie to hand back.
    if (m_held) {
        QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                             QStringLiteral("org.freedesktop.ScreenSaver"));
        if (saver.isValid())
            saver.call(QStringLiteral("UnInhibit"), m_cookie);
    }
#endif
}

bool WakeLock::enable()
{
#ifdef Q_OS_WIN
    m_held = SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) != 0;
    return m_held;
#else
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                         QStringLiteral("org.freedesktop.ScreenSaver"));
    if (!saver.isValid())
        return false;
    // Two seconds bound the blocking D-Bus call, so an unresponsive screen-saver service cannot
    // hold up the caller for long.
    saver.setTimeout(2000);
    const QDBusReply<quint32> reply = saver.call(QStringLiteral("Inhibit"), QStringLiteral("Zentari"),
                                                 QStringLiteral("Paparan waktu solat"));
    if (!reply.isValid())
        return false;
    m_cookie = reply.value();
    m_held = true;
    return true;
#endif
}
