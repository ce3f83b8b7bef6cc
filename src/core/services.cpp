#include "services.h"

#include "json_util.h"
#include "kv_store.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcServices, "zentari.services")

namespace {

/// Runs @p fn on the next turn of the calling thread's event loop, so every
/// result is delivered asynchronously, also when it is known at once (a cache
/// hit) or a platform callback arrives synchronously.
template<typename Fn>
void post(QObject *context, Fn &&fn)
{
    QTimer::singleShot(0, context, std::forward<Fn>(fn));
}

/// Sends one GET and calls @p done exactly once: with the answer, the network
/// error, or a time-out after @p timeoutMs (the reply is then aborted).
void httpGet(QNetworkAccessManager &nam, QObject *context, const QUrl &url, int timeoutMs,
             std::function<void(HttpResult)> done)
{
    if (!url.isValid()) {
        post(context, [done = std::move(done), url] {
            done(HttpResult{0, {}, QStringLiteral("invalid URL: %1").arg(url.toString())});
        });
        return;
    }

    QNetworkReply *reply = nam.get(QNetworkRequest(url));
    // Deleted (and so aborted, without an answer) when its owner goes away.
    reply->setParent(context);

    struct State
    {
        bool finished = false;
        bool timedOut = false;
        std::function<void(HttpResult)> done;
    };
    auto state = std::make_shared<State>();
    state->done = std::move(done);

    // The whole answer must arrive within the time-out. Qt's transfer
    // time-out measures only inactivity, so an own timer measures the total.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);

    auto finish = [state, reply, timer, url, context] {
        if (state->finished)
            return;
        state->finished = true;
        timer->stop();
        HttpResult result;
        if (state->timedOut) {
            result.error = QStringLiteral("time-out");
        } else {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Errors below 200 are of the connection (refused, closed mid-body,
            // TLS, proxy); 399 is a broken HTTP stream. Whatever status line
            // came before, the body is then not the whole answer.
            const auto error = reply->error();
            const bool broken = (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
                                || error == QNetworkReply::ProtocolFailure;
            if (!broken && status.isValid() && status.toInt() > 0) {
                result.status = status.toInt();
                result.body = reply->readAll();
            } else {
                result.error = reply->errorString();
                if (result.error.isEmpty())
                    result.error = QStringLiteral("network error");
            }
        }
        if (result.status == 0)
            qCDebug(lcServices) << "GET" << url.toString() << "failed:" << result.error;
        reply->deleteLater();
        // Delivered on the next turn so the caller never runs inside Qt's
        // reply signal emission (and may safely start further requests).
        post(context, [done = std::move(state->done), result = std::move(result)]() mutable { done(std::move(result)); });
    };

    QObject::connect(timer, &QTimer::timeout, reply, [state, reply, finish] {
        if (state->finished)
            return;
        state->timedOut = true;
        reply->abort(); // emits finished, which reports the time-out
        finish();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, finish);
    timer->start(std::max(0, timeoutMs));

    // A reply that failed at once may already be finished here.
    if (reply->isFinished())
        QTimer::singleShot(0, reply, finish);
}

/// Reads a JSON number as whole seconds (truncated towards zero); false when
/// it is not a number or does not fit a valid date-time.
bool readSeconds(const ordered_json &v, qint64 *out)
{
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        *out = v.get<std::int64_t>();
        return true;
    }
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return false;
        *out = static_cast<qint64>(u);
        return true;
    }
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        // 2^63 is exactly representable; anything at or beyond it overflows.
        constexpr double kLimit = 9223372036854775808.0;
        if (!std::isfinite(d) || d >= kLimit || d < -kLimit)
            return false;
        *out = static_cast<qint64>(d);
        return true;
    }
    return false;
}

bool toLocal(qint64 secs, QDateTime *out)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secs);
    if (!t.isValid())
        return false;
    *out = t;
    return true;
}

bool dayMatches(const ordered_json &element, int day)
{
    const auto it = element.find("day");
    if (it == element.end())
        return false;
    if (it->is_number_integer() && !it->is_number_unsigned())
        return it->get<std::int64_t>() == day;
    if (it->is_number_unsigned())
        return day >= 0 && it->get<std::uint64_t>() == static_cast<std::uint64_t>(day);
    if (it->is_number_float())
        return it->get<double>() == static_cast<double>(day);
    return false; // a day given as text never matches
}

/// The value of a JSON scalar or structure as text ("state" that is neither
/// a text nor null).
QString jsonText(const ordered_json &v)
{
    if (v.is_string())
        return qs(v.get<std::string>());
    return qs(dumpJson(v));
}

QString stateName(const ordered_json &obj)
{
    const auto it = obj.find("state");
    if (it == obj.end() || it->is_null())
        return {};
    if (it->is_string()) {
        const std::string code = it->get<std::string>();
        for (const auto &s : kStateNames) {
            if (code == s.code)
                return QString::fromUtf8(s.name);
        }
    }
    return jsonText(*it);
}

} // namespace

QString monthCacheKey(const QString &zone, int year, int month)
{
    // Concatenated: a code holding "%1" must not be taken for a placeholder.
    return QStringLiteral("solat_") + zone + QLatin1Char('_') + QString::number(year) + QLatin1Char('_')
           + QString::number(month);
}

std::optional<DayTimes> parseMonthDay(const QByteArray &body, int day, bool *malformed)
{
    bool dummy = false;
    bool &bad = malformed ? *malformed : dummy;
    bad = false;

    const ordered_json doc = ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        bad = true;
        return std::nullopt;
    }
    const auto prayers = doc.find("prayers");
    if (prayers == doc.end() || !prayers->is_array()) {
        bad = true;
        return std::nullopt;
    }

    for (const ordered_json &element : *prayers) {
        if (!element.is_object()) {
            bad = true;
            return std::nullopt;
        }
        if (!dayMatches(element, day))
            continue;

        DayTimes result;
        // Subuh first: a missing imsak is derived from it.
        qint64 fajr = 0;
        const auto fajrIt = element.find("fajr");
        if (fajrIt == element.end() || !readSeconds(*fajrIt, &fajr)) {
            bad = true;
            return std::nullopt;
        }
        for (std::size_t i = 0; i < kPrayers.size(); ++i) {
            qint64 secs = 0;
            const auto it = element.find(kPrayers[i].key);
            if (i == 0 && (it == element.end() || it->is_null())) {
                // Older months carry imsak as null or not at all; JAKIM's own
                // rule puts it ten minutes before Subuh.
                secs = fajr - 600;
            } else if (it == element.end() || !readSeconds(*it, &secs)) {
                bad = true;
                return std::nullopt;
            }
            if (!toLocal(secs, &result.times[i])) {
                bad = true;
                return std::nullopt;
            }
        }

        const auto hijri = element.find("hijri");
        if (hijri != element.end() && !hijri->is_null()) {
            if (!hijri->is_string()) {
                bad = true;
                return std::nullopt;
            }
            result.hijri = qs(hijri->get<std::string>());
        }
        return result;
    }
    return std::nullopt;
}

QList<JakimZone> parseZoneList(const QByteArray &body)
{
    const ordered_json doc = ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (doc.is_discarded())
        throw std::runtime_error("zone list: not JSON");
    if (!doc.is_array())
        throw std::runtime_error("zone list: not a JSON array");

    QList<JakimZone> zones;
    zones.reserve(qsizetype(doc.size()));
    std::size_t index = 0;
    for (const ordered_json &element : doc) {
        if (!element.is_object())
            throw std::runtime_error("zone list: element " + std::to_string(index) + " is not an object");
        auto text = [&](const char *key) {
            const auto it = element.find(key);
            if (it == element.end() || !it->is_string())
                throw std::runtime_error("zone list: element " + std::to_string(index) + " has no text \"" + key + "\"");
            return qs(it->get<std::string>());
        };
        JakimZone z;
        z.jakimCode = text("jakimCode");
        z.negeri = text("negeri");
        z.daerah = text("daerah");
        zones.append(std::move(z));
        ++index;
    }
    return zones;
}

QString coordText(double v)
{
    if (!std::isfinite(v))
        return QString::number(v); // never sent: coords() refuses such values
    // Fixed notation with no precision is the shortest plain decimal that
    // reads back to the same double (1e-7 -> "0.0000001", no exponent).
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    QString text = QString::fromLatin1(buf, r.ptr - buf);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// ---------------------------------------------------------------------------

PrayerService::PrayerService(KeyValueStore &store, QNetworkAccessManager &nam, ServiceConfig config)
    : m_store(store)
    , m_nam(nam)
    , m_config(std::move(config))
{
}

void PrayerService::get(const QString &path, std::function<void(HttpResult)> done) const
{
    const QUrl url(m_config.dataBaseUrl + path, QUrl::TolerantMode);
    httpGet(m_nam, m_context.get(), url, m_config.dataTimeoutMs, std::move(done));
}

void PrayerService::forDate(const QString &zone, const QDateTime &date,
                            std::function<void(std::optional<DayTimes>)> done) const
{
    if (!date.isValid()) {
        post(m_context.get(), [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    // Only the fields of the given (local) date count.
    const QDate d = date.date();
    const QString key = monthCacheKey(zone, d.year(), d.month());
    const int day = d.day();

    auto parse = [this, key, day](const QByteArray &body) -> std::optional<DayTimes> {
        bool malformed = false;
        auto times = parseMonthDay(body, day, &malformed);
        if (malformed) {
            qCWarning(lcServices) << "malformed month" << key << "- removed from the cache";
            QString error;
            if (!m_store.remove(key, &error))
                qCWarning(lcServices) << "cannot remove" << key << ":" << error;
        }
        return times;
    };

    if (const auto cached = m_store.read(key)) {
        auto result = parse(cached->toUtf8());
        post(m_context.get(), [done = std::move(done), result = std::move(result)] { done(result); });
        return;
    }

    // Concatenated, not arg()-ed: the encoded code holds "%" sequences.
    const QString path = QStringLiteral("/v2/solat/") + QString::fromLatin1(QUrl::toPercentEncoding(zone))
                         + QStringLiteral("?year=") + QString::number(d.year()) + QStringLiteral("&month=")
                         + QString::number(d.month());
    get(path, [this, key, parse, done = std::move(done)](HttpResult r) {
        if (r.status != 200) {
            done(std::nullopt);
            return;
        }
        // Cached before parsing; a failing write costs only a refetch later.
        QString error;
        if (!m_store.write(key, QString::fromUtf8(r.body), &error))
            qCWarning(lcServices) << "cannot cache" << key << ":" << error;
        done(parse(r.body));
    });
}

// ---------------------------------------------------------------------------

LocationService::LocationService(KeyValueStore &store, QNetworkAccessManager &nam, const PrayerService &prayers,
                                 PositionProvider *positions)
    : m_store(store)
    , m_nam(nam)
    , m_prayers(prayers)
    , m_positions(positions)
{
}

void LocationService::allZones(std::function<void(ZonesResult)> done) const
{
    m_prayers.get(QStringLiteral("/zones"), [this, done = std::move(done)](HttpResult r) {
        std::optional<QByteArray> text;
        if (r.status == 200) {
            QString error;
            if (!m_store.write(QStringLiteral("zones_cache"), QString::fromUtf8(r.body), &error))
                qCWarning(lcServices) << "cannot cache the zone list:" << error;
            text = r.body;
        } else if (const auto cached = m_store.read(QStringLiteral("zones_cache"))) {
            text = cached->toUtf8();
        }

        ZonesResult result;
        if (text) {
            try {
                result.zones = parseZoneList(*text);
            } catch (const std::exception &e) {
                result.error = QString::fromUtf8(e.what());
                if (result.error.isEmpty())
                    result.error = QStringLiteral("zone list: cannot be decoded");
            }
        }
        done(std::move(result));
    });
}

void LocationService::coords(std::function<void(std::optional<std::pair<double, double>>)> done) const
{
    using Coords = std::optional<std::pair<double, double>>;

    struct State
    {
        bool settled = false;
        std::function<void(Coords)> done;
    };
    auto state = std::make_shared<State>();
    state->done = std::move(done);

    // IP geolocation: a plain GET without the data service's base URL.
    auto ipGeo = [this, state] {
        httpGet(m_nam, m_context.get(), QUrl(m_prayers.config().ipGeoUrl), m_prayers.config().ipGeoTimeoutMs,
                [state](HttpResult r) {
            // The status code is not examined: the body alone decides.
            Coords result;
            const ordered_json doc = parseJson(r.body);
            if (!doc.is_discarded() && doc.is_object()) {
                const auto success = doc.find("success");
                const auto lat = doc.find("latitude");
                const auto lon = doc.find("longitude");
                if (success != doc.end() && success->is_boolean() && success->get<bool>() && lat != doc.end()
                    && lat->is_number() && lon != doc.end() && lon->is_number()) {
                    result = std::pair{lat->get<double>(), lon->get<double>()};
                }
            }
            state->done(result);
        });
    };

    if (!m_positions) {
        ipGeo();
        return;
    }

    // Settles once: the first of the provider's answer and the guard timer.
    QObject *context = m_context.get();
    QPointer<QObject> alive(context);
    auto onPosition = [state, ipGeo, context, alive](Coords pos) {
        if (state->settled || !alive)
            return;
        state->settled = true;
        if (pos && std::isfinite(pos->first) && std::isfinite(pos->second)) {
            post(context, [state, pos] { state->done(pos); });
            return;
        }
        // ipGeo's answer is asynchronous by itself.
        post(context, ipGeo);
    };
    const int timeoutMs = m_prayers.config().positionTimeoutMs;
    // A provider that never answers must not stall detection for ever.
    QTimer::singleShot(std::max(0, timeoutMs) + 2000, context, [onPosition] { onPosition(std::nullopt); });
    m_positions->currentPosition(timeoutMs, onPosition);
}

void LocationService::detectZone(std::function<void(std::optional<ZoneInfo>)> done) const
{
    coords([this, done = std::move(done)](std::optional<std::pair<double, double>> pos) mutable {
        if (!pos) {
            done(std::nullopt);
            return;
        }
        const QString path = QStringLiteral("/zones/%1/%2").arg(coordText(pos->first), coordText(pos->second));
        m_prayers.get(path, [this, done = std::move(done)](HttpResult r) {
            if (r.status != 200) {
                done(std::nullopt);
                return;
            }
            const ordered_json doc = ordered_json::parse(r.body.constBegin(), r.body.constEnd(), nullptr, false);
            if (doc.is_discarded() || !doc.is_object()) {
                done(std::nullopt);
                return;
            }
            const auto zone = doc.find("zone");
            if (zone == doc.end() || !zone->is_string()) {
                done(std::nullopt);
                return;
            }
            ZoneInfo info;
            info.code = qs(zone->get<std::string>());
            const QString state = stateName(doc);
            // Without a district text the label is the state name alone,
            // rather than one that begins with ", ".
            const auto district = doc.find("district");
            if (district != doc.end() && district->is_string())
                info.label = qs(district->get<std::string>()) + QStringLiteral(", ") + state;
            else
                info.label = state;

            QString error;
            if (!m_store.write(QStringLiteral("last_zone"), info.code + QLatin1Char('|') + info.label, &error)) {
                qCWarning(lcServices) << "cannot store last_zone:" << error;
                done(std::nullopt);
                return;
            }
            done(info);
        });
    });
}

std::optional<ZoneInfo> LocationService::lastZone() const
{
    const auto text = m_store.read(QStringLiteral("last_zone"));
    if (!text || !text->contains(QLatin1Char('|')))
        return std::nullopt;
    const QStringList pieces = text->split(QLatin1Char('|'));
    return ZoneInfo{pieces.at(0), pieces.at(1)};
}
