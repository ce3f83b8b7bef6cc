#pragma once

#include "app_state.h"
#include "clock.h"
#include "fake_http_server.h"
#include "fixtures.h"
#include "kv_store.h"
#include "sound_player.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>

/// Remembers what it was asked to play; the UI tests never make a sound.
class RecordingPlayer final : public SoundPlayer
{
public:
    void stop() override { ++stops; }
    void play(const QString &file, std::function<void(const QString &)>) override { played << file; }
    int stops = 0;
    QStringList played;
};

/// @brief A real AppState on a manual clock, fed by a loopback stand-in of
/// the data service that knows SGR01's March and April 2024.
struct AppFixture
{
    explicit AppFixture(const QDateTime &start, AppSettings settings = {})
        : clock(start)
    {
        server.route(QStringLiteral("/zones"), jsonReply("[]"));
        for (int month : {3, 4}) {
            server.route(QStringLiteral("/v2/solat/SGR01?year=2024&month=%1").arg(month),
                         jsonReply(Fixtures::jakimMonth(QStringLiteral("SGR01"), 2024, month)));
        }
        const bool listening = server.start();
        Q_ASSERT(listening);

        AppState::Deps deps;
        deps.store = &store;
        deps.clock = &clock;
        deps.nam = &nam;
        deps.player = &player;
        deps.services.dataBaseUrl = server.baseUrl();
        deps.services.ipGeoUrl = server.baseUrl() + QStringLiteral("/ipgeo");
        deps.startServer = false;
        deps.interfaces = [] { return QList<NetInterface>(); };
        state = std::make_unique<AppState>(std::move(settings), MasjidConfig(), deps);
    }

    ~AppFixture()
    {
        // Requests still under way (the settings page asks for the zone list)
        // must report while the state they call back into is alive; replies
        // left to the network manager's destructor would report after it.
        for (int round = 0; round < 10; ++round) {
            const auto replies = nam.findChildren<QNetworkReply *>();
            for (QNetworkReply *reply : replies)
                reply->abort();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (replies.isEmpty())
                break;
        }
    }

    /// Settings with SGR01 chosen by hand, so no detection is attempted.
    static AppSettings manualSgr01()
    {
        AppSettings s;
        s.autoLocation = false;
        s.manualZone = QStringLiteral("SGR01");
        return s;
    }

    /// Runs the forced refresh to its end: zone and today's times.
    bool refresh()
    {
        bool done = false;
        state->refresh(true, [&](const QString &) { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

    /// Moves the clock and runs one tick, as the one-second timer would.
    void tickAt(const QDateTime &t)
    {
        clock.set(t);
        state->tick();
    }

    MemoryStore store;
    ManualClock clock;
    QNetworkAccessManager nam;
    RecordingPlayer player;
    FakeHttpServer server;
    std::unique_ptr<AppState> state;
};
