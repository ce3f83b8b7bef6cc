#pragma once

#include <QString>

/// @brief Launch at login under the application's name with the running
/// executable as the command.
class Autostart
{
public:
    virtual ~Autostart() = default;
    /// Enables or disables launch at login; returns false on failure (which
    /// callers ignore).
    virtual bool apply(bool enabled) = 0;
};

/// The platform's launch-at-login: an XDG autostart entry on Linux, the
/// per-user Run key on Windows.
class SystemAutostart final : public Autostart
{
public:
    SystemAutostart(QString appName, QString executable);
    bool apply(bool enabled) override;
    /// Where the XDG entry goes ($XDG_CONFIG_HOME/autostart/<name>.desktop).
    [[nodiscard]] QString entryPath() const;

private:
    QString m_appName;
    QString m_executable;
};

/// Turns launch at login on or off; failures are swallowed.
void applyAutostart(Autostart &autostart, bool enabled);
