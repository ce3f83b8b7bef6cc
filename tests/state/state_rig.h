/*
 * Builds AppState instances for tests over an in-memory store, a hand-advanced clock, a player
 * that only logs, a position provider that answers at once and a local HTTP server. StateRig owns
 * all of these, and make() passes their addresses into AppState::Deps, so the rig must outlive
 * every AppState it makes. serveMonth and serveMonthAs register fixture replies that the state's
 * month requests then receive.
 */
#pragma once

#include "app_state.h"
#include "clock.h"
#include "fake_http_server.h"
#include "fixtures.h"
#include "kv_store.h"
#include "sound_player.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

/// Records what would play, with the clock's instant.
class RecordingPlayer final : public SoundPlayer
{
public:
    explicit RecordingPlayer(const Clock &clock) : m_clock(clock) {}
    void stop() override { log.append(QStringLiteral("stop")); }
    void play(const QString &file, std::function<void(const QString &)>) override
    {
        // Only the last path segment is kept, so "/assets/beep.wav" is logged as "play:beep.wav";
        // the completion callback is never invoked.
        log.append(QStringLiteral("play:") + file.section(QLatin1Char('/'), -1));
        plays.append({m_clock.now(), file.section(QLatin1Char('/'), -1)});
    }
    struct Play
    {
        QDateTime at;
        QString file;
    };
    QStringList log;
    QList<Play> plays;

private:
    // A reference, so this player must not outlive the clock it was given.
    const Clock &m_clock;
};

class FakePositions final : public PositionProvider
{
public:
    // Answers synchronously with the current position, where nullopt means no fix; the first
    // argument is ignored and each request increments calls.
    void currentPosition(int, std::function<void(std::optional<std::pair<double, double>>)> done) override
    {
        ++calls;
        done(position);
    }
    std::optional<std::pair<double, double>> position;
    int calls = 0;
};

/// An AppState over in-memory storage, a hand-driven clock, a recording
/// player and a loopback stand-in for the data service.
struct StateRig
{
    explicit StateRig(const QDateTime &start)
        : clock(start)
        , player(clock)
    {
        data.start();
    }

    std::unique_ptr<AppState> make(const AppSettings &settings = {}, const MasjidConfig &config = {})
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
        // Each call increments interfaceCalls and returns the current interfaces list, so tests
        // can change the list between calls.
        d.interfaces = [this] {
            ++interfaceCalls;
            return interfaces;
        };
        d.dataDir = dir.path();
        d.beepFile = QStringLiteral("/assets/beep.wav");
        d.startServer = false;
        return std::make_unique<AppState>(settings, config, d);
    }

    /// Serves a real month at the path the month request uses.
    void serveMonth(const QString &zone, int year, int month)
    {
        data.route(QStringLiteral("/v2/solat/%1?year=%2&month=%3").arg(zone).arg(year).arg(month),
                   jsonReply(Fixtures::jakimMonth(zone, year, month)));
    }
    // Serves fixtureZone's month at zone's path, so a request for one zone gets another zone's
    // data.
    void serveMonthAs(const QString &zone, const QString &fixtureZone, int year, int month)
    {
        data.route(QStringLiteral("/v2/solat/%1?year=%2&month=%3").arg(zone).arg(year).arg(month),
                   jsonReply(Fixtures::jakimMonth(fixtureZone, year, month)));
    }

    MemoryStore store;
    // Declared before player because members initialise in declaration order and player keeps a
    // reference to clock.
    ManualClock clock;
    QNetworkAccessManager nam;
    RecordingPlayer player;
    FakePositions positions;
    FakeHttpServer data;
    QTemporaryDir dir;
    QList<NetInterface> interfaces;
    int interfaceCalls = 0;
};
