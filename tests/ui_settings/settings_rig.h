#pragma once

#include "settings_view_model.h"
#include "state_rig.h"
#include "ui_context.h"

/// @brief A real AppState on a manual clock whose data service is a loopback
/// stand-in that knows the zone catalogue and SGR01's March 2024; the state
/// is the one the screens see.
struct SettingsRig : StateRig
{
    /// With @p startServer the admin server really listens, from @p adminPort
    /// on (0: a free port).
    explicit SettingsRig(const AppSettings &settings = {}, bool startServer = false, int adminPort = 0)
        : StateRig(Fixtures::myt(2024, 3, 12, 10, 0))
    {
        serveZones();
        serveMonth(QStringLiteral("SGR01"), 2024, 3);
        AppState::Deps d = deps();
        d.startServer = startServer;
        d.adminPort = !startServer ? 8765 : adminPort > 0 ? adminPort : freeLoopbackPort();
        state = std::make_unique<AppState>(settings, MasjidConfig(), d);
        UiContext::setApp(state.get());
    }

    ~SettingsRig() { UiContext::setApp(nullptr); }

    /// Settings with SGR01 chosen by hand, so no detection is attempted.
    static AppSettings manualSgr01() { return manualZone(QStringLiteral("SGR01")); }
};
