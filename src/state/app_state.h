#pragma once

#include "admin_host.h"
#include "lan.h"
#include "masjid_config.h"
#include "phase_engine.h"
#include "services.h"
#include "settings.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AdminServer;
class Clock;
class KeyValueStore;
class QNetworkAccessManager;
class QTimer;
class SoundPlayer;

/// @brief The single observable state of the display: settings, the mosque
/// document, the clock reading, zone, today's and tomorrow's times, status
/// texts, LAN addresses, the admin server and the player.
///
/// Every change ends with changed(); screens redraw from it and keep no copies.
/// Everything runs on the UI thread; asynchronous operations interleave only
/// at their waits, and where two write the same field the later write wins.
class AppState : public QObject, public AdminHost
{
    Q_OBJECT
public:
    struct Deps
    {
        KeyValueStore *store = nullptr;
        const Clock *clock = nullptr;
        QNetworkAccessManager *nam = nullptr;
        SoundPlayer *player = nullptr;
        PositionProvider *positions = nullptr;
        ServiceConfig services;
        std::function<QList<NetInterface>()> interfaces = systemInterfaces;
        QString dataDir;          ///< application support folder (media lives below it)
        QString beepFile;         ///< the shipped beep.wav
        int adminPort = 8765;     ///< first port the admin server tries
        bool startServer = true;
        int syncTimeoutMs = 15000;
        int mediaTimeoutMs = 60000;
    };

    AppState(AppSettings settings, MasjidConfig config, Deps deps, QObject *parent = nullptr);
    ~AppState() override;

    /// Media folder, LAN addresses, timers, admin server, sync, then a forced
    /// refresh that is not waited for.
    void init(std::function<void()> done = {});
    /// Re-establishes the zone when due and reloads the times. @p done gets
    /// an error text when the zone catalogue could not be decoded.
    void refresh(bool forceLocate = false, std::function<void(const QString &error)> done = {});
    void loadTimes(std::function<void()> done = {});

    struct Next
    {
        int index;
        qint64 remainingMs;
    };
    [[nodiscard]] std::optional<Next> next() const;
    [[nodiscard]] bool masjidActive() const { return m_settings.mode == QLatin1String("masjid"); }

    /// Accepts "rumah" or "masjid"; stores the settings and notifies.
    bool setMode(const QString &mode);
    ModeResult setMode(const QString &mode, QString *error) override;
    /// Adopts and stores @p settings; re-arms sync and refreshes as needed.
    /// @p done gets the store's error text, or an empty text.
    void updateSettings(const AppSettings &settings, std::function<void(const QString &error)> done = {});
    bool saveMasjid(const ordered_json &document, QString *error) override;
    /// Replaces the document as sent by a main display (version kept).
    bool adoptMasjid(MasjidConfig config, QString *error);
    [[nodiscard]] std::optional<QString> media(const QString &name) const override;

    // Sound
    void testSound() { playAzan(); }
    void playAzan() override;
    void playBeep();
    /// The sound trigger, run by the tick.
    void checkSound();

    // LAN addresses and panel URLs
    [[nodiscard]] QStringList findLanIps() const;
    void refreshLanIps();
    [[nodiscard]] std::optional<QString> lanIp() const;
    [[nodiscard]] QString adminUrl() const;
    [[nodiscard]] QStringList adminUrls() const;

    // Duplicate-display synchronisation
    void setupSync();
    void syncFromMaster(std::function<void()> done = {});
    [[nodiscard]] QString masterBase() const;
    [[nodiscard]] bool syncRunning() const { return m_syncRunning; }

    // Fields
    [[nodiscard]] const AppSettings &settings() const { return m_settings; }
    [[nodiscard]] const MasjidConfig &config() const override { return m_config; }
    [[nodiscard]] QDateTime now() const { return m_now; }
    [[nodiscard]] std::optional<ZoneInfo> zone() const override { return m_zone; }
    [[nodiscard]] const std::optional<DayTimes> &today() const { return m_today; }
    [[nodiscard]] const std::optional<DayTimes> &tomorrow() const { return m_tomorrow; }
    [[nodiscard]] bool online() const { return m_online; }
    [[nodiscard]] QDateTime locatedAt() const { return m_locatedAt; }
    [[nodiscard]] std::optional<QString> message() const { return m_message; }
    [[nodiscard]] QString mediaPath() const override { return m_mediaPath; }
    [[nodiscard]] std::optional<QString> syncStatus() const { return m_syncStatus; }
    [[nodiscard]] QStringList lanIps() const { return m_lanIps; }
    [[nodiscard]] std::optional<PhaseKind> lastPhaseKind() const { return m_lastPhaseKind; }
    [[nodiscard]] int lastPhaseIndex() const { return m_lastPhaseIndex; }
    [[nodiscard]] AdminServer &server();
    [[nodiscard]] const PrayerService &prayers() const { return m_prayers; }
    [[nodiscard]] const LocationService &locations() const { return m_locations; }
    [[nodiscard]] const Clock &clock() const { return *m_deps.clock; }

    // AdminHost
    [[nodiscard]] QString pin() const override { return m_settings.pin; }
    [[nodiscard]] QString role() const override { return m_settings.role; }
    [[nodiscard]] QString mode() const override { return m_settings.mode; }

    /// Milliseconds past the clock's second at which the last tick ran.
    [[nodiscard]] int lastTickLatenessMs() const { return m_lastTickLatenessMs; }
    /// Runs one tick now (tests drive the clock by hand).
    void tick();

signals:
    void changed();
    /// A sound was started: "azan", "beep" (for the log and tests).
    void soundStarted(const QString &what);
    /// A refresh cycle has finished (with or without times).
    void refreshed();

private:
    void notify() { emit changed(); }
    void scheduleTick();
    void detectAndLoad(bool due, std::function<void(const QString &)> done);
    void syncStep(const QString &base, const QStringList &names, int index, MasjidConfig incoming,
                  std::optional<QString> mode, std::function<void()> done);
    void finishSync(const QString &status, std::function<void()> done);

    Deps m_deps;
    PrayerService m_prayers;
    LocationService m_locations;

    AppSettings m_settings;
    MasjidConfig m_config;
    QDateTime m_now;
    std::optional<ZoneInfo> m_zone;
    std::optional<DayTimes> m_today;
    std::optional<DayTimes> m_tomorrow;
    bool m_online = false;
    QDateTime m_locatedAt;
    std::optional<QString> m_message;
    QString m_mediaPath;
    std::optional<QString> m_syncStatus;
    QStringList m_lanIps;
    std::optional<PhaseKind> m_lastPhaseKind;
    int m_lastPhaseIndex = -1;

    std::unique_ptr<AdminServer> m_server;
    QTimer *m_tickTimer = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QTimer *m_syncTimer = nullptr;
    bool m_syncRunning = false;
    quint64 m_syncGeneration = 0;
    int m_lastTickLatenessMs = 0;
};
