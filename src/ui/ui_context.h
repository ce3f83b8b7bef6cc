#pragma once

#include "app_state.h"

#include <QObject>
#include <QQmlEngine>

#include <functional>

/// @brief Hands the one AppState to QML. Set once by main before the QML
/// engine loads; view models take it as their `app` property.
class UiContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppState *app READ app CONSTANT)
    Q_PROPERTY(bool openSettingsAtStart READ openSettingsAtStart CONSTANT)
public:
    static void setApp(AppState *app) { s_app = app; }
    static void setOpenSettingsAtStart(bool v) { s_openSettings = v; }
    /// Launch at login is a platform facility: main hands in how to switch it.
    static void setAutostartHook(std::function<void(bool)> hook) { s_autostart = std::move(hook); }
    /// Turns launch at login on or off; failures are ignored.
    static void applyAutostart(bool enabled)
    {
        if (s_autostart)
            s_autostart(enabled);
    }
    [[nodiscard]] AppState *app() const { return s_app; }
    [[nodiscard]] bool openSettingsAtStart() const { return s_openSettings; }

private:
    static inline AppState *s_app = nullptr;
    static inline bool s_openSettings = false;
    static inline std::function<void(bool)> s_autostart;
};

/// Lets QML name the AppState type (it is created in C++ only).
struct AppStateForeign
{
    Q_GADGET
    QML_FOREIGN(AppState)
    QML_NAMED_ELEMENT(AppState)
    QML_UNCREATABLE("AppState is created at start-up")
};
