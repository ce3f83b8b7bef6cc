#pragma once

#include "app_state.h"
#include "clock.h"
#include "fake_http_server.h"
#include "fixtures.h"
#include "kv_store.h"
#include "settings_view_model.h"
#include "sound_player.h"
#include "ui_context.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

/// Counts what would play; the settings tests never make a sound.
class CountingPlayer final : public SoundPlayer
{
public:
    void stop() override { ++stops; }
    void play(const QString &file, std::function<void(const QString &)>) override { played << file; }
    int stops = 0;
    QStringList played;
};

/// A port on 127.0.0.1 that was free a moment ago (the system's choice).
inline int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

/// @brief A real AppState on a manual clock whose data service is a loopback
/// stand-in that knows the zone catalogue and SGR01's March 2024.
struct SettingsRig
{
    /// With @p startServer the admin server really listens, from @p adminPort
    /// on (0: a free port).
    explicit SettingsRig(AppSettings settings = {}, bool startServer = false, int adminPort = 0)
        : clock(Fixtures::myt(2024, 3, 12, 10, 0))
    {
        nam.setProxy(QNetworkProxy::NoProxy);
        data.route(QStringLiteral("/zones"), jsonReply(Fixtures::zonesJson()));
        data.route(QStringLiteral("/v2/solat/SGR01?year=2024&month=3"),
                   jsonReply(Fixtures::jakimMonth(QStringLiteral("SGR01"), 2024, 3)));
        const bool listening = data.start();
        Q_ASSERT(listening);

        AppState::Deps deps;
        deps.store = &store;
        deps.clock = &clock;
        deps.nam = &nam;
        deps.player = &player;
        deps.services.dataBaseUrl = data.baseUrl();
        deps.services.ipGeoUrl = data.baseUrl() + QStringLiteral("/ipgeo");
        deps.services.dataTimeoutMs = 3000;
        deps.services.ipGeoTimeoutMs = 3000;
        deps.services.positionTimeoutMs = 3000;
        deps.interfaces = [this] { return interfaces; };
        deps.dataDir = dir.path();
        deps.beepFile = dir.path() + QStringLiteral("/beep.wav");
        deps.startServer = startServer;
        deps.adminPort = !startServer ? 8765 : adminPort > 0 ? adminPort : freeLoopbackPort();
        deps.syncTimeoutMs = 3000;
        deps.mediaTimeoutMs = 3000;
        state = std::make_unique<AppState>(std::move(settings), MasjidConfig(), deps);
        UiContext::setApp(state.get());
    }

    ~SettingsRig() { UiContext::setApp(nullptr); }

    /// Settings with SGR01 chosen by hand, so no detection is attempted.
    static AppSettings manualSgr01()
    {
        AppSettings s;
        s.autoLocation = false;
        s.manualZone = QStringLiteral("SGR01");
        return s;
    }

    MemoryStore store;
    ManualClock clock;
    QNetworkAccessManager nam;
    CountingPlayer player;
    FakeHttpServer data;
    QTemporaryDir dir;
    QList<NetInterface> interfaces;
    std::unique_ptr<AppState> state;
};
