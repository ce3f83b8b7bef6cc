#pragma once

#include "state_rig.h"

/// @brief A real AppState on a manual clock, fed by a loopback stand-in of
/// the data service that knows SGR01's March and April 2024.
struct AppFixture : StateRig
{
    explicit AppFixture(const QDateTime &start, const AppSettings &settings = {})
        : StateRig(start)
    {
        data.route(QStringLiteral("/zones"), jsonReply("[]"));
        for (int month : {3, 4})
            serveMonth(QStringLiteral("SGR01"), 2024, month);
        state = make(settings);
    }

    /// Settings with SGR01 chosen by hand, so no detection is attempted.
    static AppSettings manualSgr01() { return manualZone(QStringLiteral("SGR01")); }
};
