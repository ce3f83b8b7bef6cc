/*
 * Turns launch at login on or off for one application name and executable. On Windows it sets or
 * removes a value named after the application under the per-user Run registry key. Elsewhere it
 * writes or deletes a desktop entry in the autostart folder under the user's configuration
 * location. applyAutostart is the wrapper callers use; it only logs a failure at debug level.
 */
#include "autostart.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

Q_LOGGING_CATEGORY(lcAutostart, "zentari.platform")

SystemAutostart::SystemAutostart(QString appName, QString executable)
    : m_appName(std::move(appName))
    , m_executable(std::move(executable))
{
}

QString SystemAutostart::entryPath() const
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/autostart/") + m_appName.toLower() + QStringLiteral(".desktop");
}

bool SystemAutostart::apply(bool enabled)
{
#ifdef Q_OS_WIN
    QSettings run(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                  QSettings::NativeFormat);
    if (enabled)
        run.setValue(m_appName, QLatin1Char('"') + QDir::toNativeSeparators(m_executable) + QLatin1Char('"'));
    else
        run.remove(m_appName);
    run.sync();
    return run.status() == QSettings::NoError;
#else
    const QString path = entryPath();
    // Disabling counts as success when no entry exists afterwards, including when there was none
    // to remove.
    if (!enabled) {
        QFile::remove(path);
        return !QFile::exists(path);
    }
    // The autostart folder may not exist yet for a new user account.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Exec quoting per the desktop entry rules: backslash, quote, dollar, backtick.
    QString exec = m_executable;
    // Backslashes are escaped first so that the backslashes added for quote, dollar and backtick
    // are not doubled again; for example a"b becomes a\"b, not a\\"b.
    exec.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('$'), QLatin1String("\\$"))
        .replace(QLatin1Char('`'), QLatin1String("\\`"));
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=\"%2\"\n"
                                         "X-GNOME-Autostart-enabled=true\nTerminal=false\n")
                              .arg(m_appName, exec);
    file.write(entry.toUtf8());
    return file.commit();
#endif
}

void applyAutostart(Autostart &autostart, bool enabled)
{
    if (!autostart.apply(enabled))
        qCDebug(lcAutostart) << "launch at login could not be changed";
}
