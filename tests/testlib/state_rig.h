#pragma once
// A real AppState on fakes, for the tests of the state and of the screens
// over it: in-memory storage, a hand-driven clock, a player that only
// records, a position source answering what it is told, a loopback stand-in
// of the data service and a temporary data folder.
//
// Header-only: it needs the state library, which only some tests link.

#include "app_state.h"
#include "clock.h"
#include "fake_http_server.h"
#include "fixtures.h"
#include "kv_store.h"
#include "sound_player.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

/// Records what would play, with the clock's instant; tests never make a sound.
class RecordingPlayer final : public SoundPlayer
{
public:
    explicit RecordingPlayer(const Clock &clock) : m_clock(clock) {}
    void stop() override
    {
        ++stops;
        log.append(QStringLiteral("stop"));
    }
    void play(const QString &file, std::function<void(const QString &)>) override
    {
        const QString name = file.section(QLatin1Char('/'), -1);
        played.append(file);
        log.append(QStringLiteral("play:") + name);
        plays.append({m_clock.now(), name});
    }
    struct Play
    {
        QDateTime at;
        QString file; ///< the file's name, without its folder
    };
    int stops = 0;
    QStringList played; ///< full paths, in order
    QStringList log;    ///< "stop" and "play:<name>", in order
    QList<Play> plays;

private:
    const Clock &m_clock;
};

class FakePositions final : public PositionProvider
{
public:
    void currentPosition(int, std::function<void(std::optional<std::pair<double, double>>)> done) override
    {
        ++calls;
        done(position);
    }
    std::optional<std::pair<double, double>> position;
    int calls = 0;
};

/// A port on 127.0.0.1 that was free a moment ago (the system's choice).
inline int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

struct StateRig
{
    explicit StateRig(const QDateTime &start)
        : clock(start)
        , player(clock)
    {
        nam.setProxy(QNetworkProxy::NoProxy);
        const bool listening = data.start();
        Q_ASSERT(listening);
    }

    StateRig(const StateRig &) = delete;
    StateRig &operator=(const StateRig &) = delete;

    ~StateRig()
    {
        // Requests still under way (the settings page asks for the zone list)
        // report while the state they call back into is alive; replies left
        // to the network manager's destructor would report after it.
        for (int round = 0; round < 10; ++round) {
            const auto replies = nam.findChildren<QNetworkReply *>();
            for (QNetworkReply *reply : replies)
                reply->abort();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (replies.isEmpty())
                break;
        }
        state.reset();
    }

    /// What an AppState of this rig is built from; the admin server stays off.
    AppState::Deps deps()
    {
        AppState::Deps d;
        d.store = &store;
        d.clock = &clock;
        d.nam = &nam;
        d.player = &player;
        d.positions = &positions;
        d.services.dataBaseUrl = data.baseUrl();
        d.services.ipGeoUrl = data.baseUrl() + QStringLiteral("/ipgeo");
        d.services.dataTimeoutMs = 3000;
        d.services.ipGeoTimeoutMs = 3000;
        d.services.positionTimeoutMs = 3000;
        d.interfaces = [this] {
            ++interfaceCalls;
            return interfaces;
        };
        d.dataDir = dir.path();
        d.beepFile = dir.path() + QStringLiteral("/beep.wav");
        d.startServer = false;
        d.syncTimeoutMs = 3000;
        d.mediaTimeoutMs = 3000;
        return d;
    }

    std::unique_ptr<AppState> make(const AppSettings &settings = {}, const MasjidConfig &config = MasjidConfig())
    {
        return std::make_unique<AppState>(settings, config, deps());
    }

    /// Serves a real month at the path the month request uses.
    void serveMonth(const QString &zone, int year, int month) { serveMonthAs(zone, zone, year, month); }
    /// Serves @p fixtureZone's month as @p zone's.
    void serveMonthAs(const QString &zone, const QString &fixtureZone, int year, int month)
    {
        data.route(QStringLiteral("/v2/solat/%1?year=%2&month=%3").arg(zone).arg(year).arg(month),
                   jsonReply(Fixtures::jakimMonth(fixtureZone, year, month)));
    }
    /// Serves the zone catalogue.
    void serveZones() { data.route(QStringLiteral("/zones"), jsonReply(Fixtures::zonesJson())); }

    /// Settings with @p zone chosen by hand, so no detection is attempted.
    static AppSettings manualZone(const QString &zone)
    {
        AppSettings s;
        s.autoLocation = false;
        s.manualZone = zone;
        return s;
    }

    /// Runs a forced refresh of @ref state to its end: zone and today's times.
    bool refresh()
    {
        bool done = false;
        state->refresh(true, [&](const QString &) { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

    /// Moves the clock and runs one tick of @ref state, as the timer would.
    void tickAt(const QDateTime &t)
    {
        clock.set(t);
        state->tick();
    }

    MemoryStore store;
    ManualClock clock;
    QNetworkAccessManager nam;
    RecordingPlayer player;
    FakePositions positions;
    FakeHttpServer data;
    QTemporaryDir dir;
    QList<NetInterface> interfaces;
    int interfaceCalls = 0;
    /// The rig's own state, for the rigs built on this one; destroyed first.
    std::unique_ptr<AppState> state;
};
