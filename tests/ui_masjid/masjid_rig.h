#pragma once

#include "app_state.h"
#include "clock.h"
#include "fake_http_server.h"
#include "fixtures.h"
#include "kv_store.h"
#include "sound_player.h"

#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

/// Remembers what it was asked to play; the board tests never make a sound.
class RecordingPlayer final : public SoundPlayer
{
public:
    void stop() override {}
    void play(const QString &file, std::function<void(const QString &)>) override { played << file; }
    QStringList played;
};

/// @brief A real AppState in masjid mode on a manual clock, with its media
/// folder in a temporary directory and a loopback stand-in of the data
/// service that knows Kuala Lumpur (WLY01) in March 2024.
struct MasjidRig
{
    explicit MasjidRig(const QDateTime &start, const ordered_json &config = ordered_json::object(),
                       bool use12h = false, bool withTimes = true)
        : clock(start)
    {
        server.route(QStringLiteral("/zones"), jsonReply(Fixtures::zonesJson()));
        if (withTimes) {
            server.route(QStringLiteral("/v2/solat/WLY01?year=2024&month=3"),
                         jsonReply(Fixtures::jakimMonth(QStringLiteral("WLY01"), 2024, 3)));
        }
        const bool listening = server.start();
        Q_ASSERT(listening);

        AppSettings settings;
        settings.mode = QStringLiteral("masjid");
        settings.autoLocation = false;
        settings.manualZone = QStringLiteral("WLY01");
        settings.use12h = use12h;

        AppState::Deps deps;
        deps.store = &store;
        deps.clock = &clock;
        deps.nam = &nam;
        deps.player = &player;
        deps.services.dataBaseUrl = server.baseUrl();
        deps.services.ipGeoUrl = server.baseUrl() + QStringLiteral("/ipgeo");
        deps.dataDir = dataDir.path();
        deps.startServer = false;
        deps.interfaces = [] { return QList<NetInterface>(); };
        state = std::make_unique<AppState>(std::move(settings), MasjidConfig(config), deps);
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

    /// Moves the clock and runs one tick, as the one-second timer would.
    void tickAt(const QDateTime &t)
    {
        clock.set(t);
        state->tick();
    }

    /// Today's azan instant of prayer @p index.
    [[nodiscard]] QDateTime azan(int index) const { return state->today()->times[std::size_t(index)]; }

    /// Writes a picture into the media folder.
    bool writePicture(const QString &name, const QImage &image) const
    {
        return !state->mediaPath().isEmpty() && image.save(QDir(state->mediaPath()).filePath(name));
    }

    QTemporaryDir dataDir;
    MemoryStore store;
    ManualClock clock;
    QNetworkAccessManager nam;
    RecordingPlayer player;
    FakeHttpServer server;
    std::unique_ptr<AppState> state;
};
