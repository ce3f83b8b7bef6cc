#pragma once

#include "state_rig.h"

#include <QDir>
#include <QImage>

/// @brief A real AppState in masjid mode on a manual clock, with its media
/// folder in a temporary directory and a loopback stand-in of the data
/// service that knows Kuala Lumpur (WLY01) in March 2024.
struct MasjidRig : StateRig
{
    explicit MasjidRig(const QDateTime &start, const ordered_json &config = ordered_json::object(),
                       bool use12h = false, bool withTimes = true)
        : StateRig(start)
    {
        serveZones();
        if (withTimes)
            serveMonth(QStringLiteral("WLY01"), 2024, 3);
        AppSettings settings = manualZone(QStringLiteral("WLY01"));
        settings.mode = QStringLiteral("masjid");
        settings.use12h = use12h;
        state = make(settings, MasjidConfig(config));
    }

    /// Runs start-up and waits until the zone is set and the times are
    /// loaded (or, without times, until the refresh has given up).
    bool start()
    {
        bool refreshed = false;
        const QMetaObject::Connection c =
            QObject::connect(state.get(), &AppState::refreshed, state.get(), [&refreshed] { refreshed = true; });
        state->init();
        const bool ok = QTest::qWaitFor([&] { return refreshed && state->zone(); }, 10000);
        QObject::disconnect(c);
        return ok;
    }

    /// Today's azan instant of prayer @p index.
    [[nodiscard]] QDateTime azan(int index) const { return state->today()->times[std::size_t(index)]; }

    /// Writes a picture into the media folder.
    bool writePicture(const QString &name, const QImage &image) const
    {
        return !state->mediaPath().isEmpty() && image.save(QDir(state->mediaPath()).filePath(name));
    }
};
