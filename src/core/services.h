#pragma once

#include <QDateTime>
#include <QObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class KeyValueStore;
class QNetworkAccessManager;
class PositionProvider;

struct PrayerDef
{
    const char *name; ///< display name
    const char *key;  ///< the data service's field
};

/// The seven daily times in fixed order; indices 0..6 are used everywhere.
inline constexpr std::array<PrayerDef, 7> kPrayers{{
    {"Imsak", "imsak"},
    {"Subuh", "fajr"},
    {"Syuruk", "syuruk"},
    {"Zohor", "dhuhr"},
    {"Asar", "asr"},
    {"Maghrib", "maghrib"},
    {"Isyak", "isha"},
}};

/// @brief One day's seven instants in local time and its Hijri date text.
struct DayTimes
{
    QString hijri;
    std::array<QDateTime, 7> times;
};

struct ZoneInfo
{
    QString code;
    QString label;
    bool operator==(const ZoneInfo &) const = default;
};

struct JakimZone
{
    QString jakimCode;
    QString negeri;
    QString daerah;
    bool operator==(const JakimZone &) const = default;
};

struct StateName
{
    const char *code;
    const char *name;
};
inline constexpr std::array<StateName, 14> kStateNames{{
    {"JHR", "Johor"}, {"KDH", "Kedah"}, {"KTN", "Kelantan"}, {"MLK", "Melaka"},
    {"NGS", "Negeri Sembilan"}, {"PHG", "Pahang"}, {"PLS", "Perlis"}, {"PNG", "Pulau Pinang"},
    {"PRK", "Perak"}, {"SBH", "Sabah"}, {"SGR", "Selangor"}, {"SWK", "Sarawak"},
    {"TRG", "Terengganu"}, {"WLY", "W.P."},
}};

/// @brief Where the two outside web services are.
struct ServiceConfig
{
    QString dataBaseUrl = QStringLiteral("https://api.waktusolat.app"); ///< no trailing slash
    QString ipGeoUrl = QStringLiteral("https://ipwho.is/");
    int dataTimeoutMs = 20000;
    int ipGeoTimeoutMs = 15000;
    int positionTimeoutMs = 20000;
};

/// Shown after "Sumber: JAKIM e-Solat melalui ".
inline constexpr const char *kDataServiceName = "waktusolat.app";

/// Month cache key: "solat_<zone>_<year>_<month>".
[[nodiscard]] QString monthCacheKey(const QString &zone, int year, int month);

/// Parses a month body and builds the day's times. std::nullopt + @p malformed
/// false: the day is not in the month; @p malformed true: the body is bad.
[[nodiscard]] std::optional<DayTimes> parseMonthDay(const QByteArray &body, int day, bool *malformed);

/// Parses a zone-list document; throws std::runtime_error when it is not a
/// JSON array of objects with the three text fields.
[[nodiscard]] QList<JakimZone> parseZoneList(const QByteArray &body);

/// Shortest decimal text that reads back to @p v, always with a decimal point.
[[nodiscard]] QString coordText(double v);

/// @brief HTTP answer of the data service.
struct HttpResult
{
    int status = 0;     ///< 0 when there was no answer
    QByteArray body;
    QString error;      ///< time-out or network error text when status is 0
};

/// @brief Client of the prayer-time data service: a month of times per zone,
/// fetched once and kept verbatim in the preferences store.
class PrayerService
{
public:
    PrayerService(KeyValueStore &store, QNetworkAccessManager &nam, ServiceConfig config);

    /// GET base + path with the data-service time-out.
    void get(const QString &path, std::function<void(HttpResult)> done) const;
    /// The day's times of @p zone, or none. Never fails.
    void forDate(const QString &zone, const QDateTime &date, std::function<void(std::optional<DayTimes>)> done) const;

    [[nodiscard]] const ServiceConfig &config() const { return m_config; }

private:
    KeyValueStore &m_store;
    QNetworkAccessManager &m_nam;
    ServiceConfig m_config;
    /// Requests and pending answers belong to it: nothing is delivered once
    /// the service is gone.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};

/// @brief The zone catalogue, zone detection and the last detected zone.
class LocationService
{
public:
    LocationService(KeyValueStore &store, QNetworkAccessManager &nam, const PrayerService &prayers,
                    PositionProvider *positions);

    struct ZonesResult
    {
        QList<JakimZone> zones;
        QString error; ///< non-empty when the catalogue could not be decoded
    };
    void allZones(std::function<void(ZonesResult)> done) const;
    void detectZone(std::function<void(std::optional<ZoneInfo>)> done) const;
    [[nodiscard]] std::optional<ZoneInfo> lastZone() const;
    void coords(std::function<void(std::optional<std::pair<double, double>>)> done) const;

private:
    KeyValueStore &m_store;
    QNetworkAccessManager &m_nam;
    const PrayerService &m_prayers;
    PositionProvider *m_positions;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};

/// @brief The operating system's location service, behind a small interface.
class PositionProvider
{
public:
    virtual ~PositionProvider() = default;
    /// Calls @p done once with the position, or none when the service is off,
    /// permission is refused, it times out or fails.
    virtual void currentPosition(int timeoutMs, std::function<void(std::optional<std::pair<double, double>>)> done) = 0;
};
