/*
 * AppState runs the display's state on the UI thread. A single-shot timer aligned to the clock's
 * seconds drives tick(), which reads the clock, reloads times when the date changes, starts the
 * azan or beep on phase changes and emits changed(). A refresh timer and init() call refresh(),
 * which settles the zone from the manual choice, the last saved zone or detection, then
 * loadTimes() fetches today's and tomorrow's times through PrayerService. Asynchronous callbacks
 * hold a QPointer and return without effect once the state is gone. The admin server is created on
 * first use of server() and stopped in the destructor.
 */
#include "app_state.h"

#include "admin_server.h"
#include "clock.h"
#include "kv_store.h"
#include "sound_player.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <cmath>

Q_LOGGING_CATEGORY(lcState, "zentari.state")
// Per-tick lateness, for benchmarks: QT_LOGGING_RULES="zentari.tick.debug=true".
Q_LOGGING_CATEGORY(lcTick, "zentari.tick", QtWarningMsg)

namespace {
const QString kNoLocation = QStringLiteral("Lokasi belum dapat dikesan. Sambung ke Wi-Fi atau pilih zon di Tetapan.");
const QString kNoTimes = QStringLiteral("Waktu solat belum dapat dimuat turun. Sila sambung ke internet.");
constexpr qint64 kRelocateAfterMs = 21600LL * 1000; // 6 hours
// In clock seconds; init() divides by the clock's speed, so at speed 60 the timer fires every
// 1,800,000 / 60 = 30,000 ms of wall time.
constexpr int kRefreshSeconds = 1800;
} // namespace

AppState::AppState(AppSettings settings, MasjidConfig config, Deps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_prayers(*m_deps.store, *m_deps.nam, m_deps.services)
    , m_locations(*m_deps.store, *m_deps.nam, m_prayers, m_deps.positions)
    , m_settings(std::move(settings))
    , m_config(std::move(config))
{
    Q_ASSERT(m_deps.store && m_deps.clock && m_deps.nam && m_deps.player);
    // Seeding m_now makes the first tick's previous reading valid, so a date change is caught from
    // the very first tick.
    m_now = m_deps.clock->now();
}

AppState::~AppState()
{
    // The server's network thread must be gone before the state it serves.
    if (m_server)
        m_server->stop();
}

AdminServer &AppState::server()
{
    // Constructing does not bind a port; until the server exists, adminUrl() reports
    // m_deps.adminPort.
    if (!m_server)
        m_server = std::make_unique<AdminServer>(*this, *m_deps.clock, m_deps.adminPort);
    return *m_server;
}

void AppState::init(std::function<void()> done)
{
    m_mediaPath = MasjidConfig::mediaDir(m_deps.dataDir);
    m_lanIps = findLanIps();

    // Single-shot and re-armed by its own handler, so each wait is worked out afresh from the
    // clock instead of accumulating timer error.
    m_tickTimer = new QTimer(this);
    m_tickTimer->setSingleShot(true);
    m_tickTimer->setTimerType(Qt::PreciseTimer);
    connect(m_tickTimer, &QTimer::timeout, this, [this] {
        tick();
        scheduleTick();
    });
    scheduleTick();

    m_refreshTimer = new QTimer(this);
    // std::max keeps the interval at 1 ms or more; for example, a speed of 2,000,000 gives
    // 1,800,000 / 2,000,000 = 0 in integer arithmetic, which becomes 1.
    m_refreshTimer->setInterval(std::max(1, int(kRefreshSeconds * 1000 / m_deps.clock->speed())));
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { refresh(false); });
    m_refreshTimer->start();

    // The server starts before sync and the first refresh; done runs at once and does not wait for
    // that refresh.
    if (m_deps.startServer)
        server().start();
    setupSync();
    refresh(true);
    if (done)
        done();
}

void AppState::scheduleTick()
{
    // Wake just after the clock's next whole second rather than on a
    // free-running 1 s timer, so phase changes (and the azan) follow the
    // published instant closely and never drift.
    const int msInto = m_deps.clock->now().time().msec();
    // Example: clock at 12:00:00.400 and speed 1 gives a wait of 600 ms and a timer of 602 ms; at
    // speed 2 it is 300 and 302 ms. The extra 2 ms puts the wake past the boundary, so now() reads
    // the new second rather than .999.
    const double wait = (1000 - msInto) / m_deps.clock->speed();
    m_tickTimer->start(int(std::ceil(wait)) + 2);
}

void AppState::tick()
{
    const QDateTime previous = m_now;
    m_now = m_deps.clock->now();
    // Because the wake aims just past a whole second, the millisecond part is how late this tick
    // ran, about 2 when on time.
    m_lastTickLatenessMs = m_now.time().msec();
    qCDebug(lcTick, "tick %d", m_lastTickLatenessMs);

    // On a new date the cached times are yesterday's; loadTimes() answers later, so this tick
    // still notifies with the old times.
    if (previous.isValid() && m_now.date() != previous.date()) {
        loadTimes();
        // The enumeration runs after this tick; the next tick shows the result.
        QTimer::singleShot(0, this, [this] { m_lanIps = findLanIps(); });
    }
    // checkSound runs before notify, so soundStarted for a tick comes before that tick's
    // changed().
    checkSound();
    notify();
}

void AppState::refresh(bool forceLocate, std::function<void(const QString &)> done)
{
    if (!done)
        done = [](const QString &error) {
            if (!error.isEmpty())
                qCWarning(lcState).noquote() << "Refresh:" << error;
        };
    {
        QPointer<AppState> guard(this);
        // Every path that finishes a cycle ends here, so refreshed() is emitted once per completed
        // cycle while the state exists; inner is called even when it is not.
        done = [guard, inner = std::move(done)](const QString &error) {
            if (guard)
                emit guard->refreshed();
            inner(error);
        };
    }
    const QDateTime fresh = m_deps.clock->now();
    // Strictly greater: located at 08:00 and refreshed at exactly 14:00 is not due; at 14:00:01 it
    // is.
    const bool due = forceLocate || !m_zone || !m_locatedAt.isValid()
        || m_locatedAt.msecsTo(fresh) > kRelocateAfterMs;

    QPointer<AppState> self(this);
    // A manual zone ignores due and detection; the catalogue is fetched only to find the zone's
    // label, and m_locatedAt is left untouched.
    if (!m_settings.autoLocation && m_settings.manualZone) {
        const QString code = *m_settings.manualZone;
        m_locations.allZones([self, code, done](LocationService::ZonesResult result) {
            if (!self)
                return;
            if (!result.error.isEmpty()) {
                // An undecodable catalogue ends this cycle: zone and times stay.
                done(result.error);
                return;
            }
            // Kept when the chosen code is absent from the catalogue.
            QString label = QStringLiteral("Zon pilihan");
            for (const JakimZone &z : std::as_const(result.zones)) {
                if (z.jakimCode == code) {
                    label = z.daerah + QStringLiteral(", ") + z.negeri;
                    break;
                }
            }
            self->m_zone = ZoneInfo{code, label};
            // An empty catalogue counts as offline, yet the manual code is still kept and times
            // are still loaded.
            self->m_online = !result.zones.isEmpty();
            self->loadTimes([done] { done({}); });
        });
        return;
    }
    // Recently located: keep the zone and only reload the times.
    if (!due) {
        loadTimes([done] { done({}); });
        return;
    }
    // The saved zone fills the gap while detection runs, and notify shows it at once.
    if (!m_zone)
        m_zone = m_locations.lastZone();
    notify();
    m_locations.detectZone([self, done](std::optional<ZoneInfo> found) {
        if (!self)
            return;
        if (found) {
            self->m_zone = std::move(found);
            self->m_online = true;
            self->m_locatedAt = self->m_deps.clock->now();
        } else {
            // Failure keeps the previous zone and does not set m_locatedAt, so the next refresh
            // tries detection again.
            self->m_online = false;
        }
        self->loadTimes([done] { done({}); });
    });
}

void AppState::loadTimes(std::function<void()> done)
{
    // Without a zone, done runs synchronously, before loadTimes returns.
    if (!m_zone) {
        m_message = kNoLocation;
        notify();
        if (done)
            done();
        return;
    }
    const QDateTime d = m_deps.clock->now();
    // The code and date are captured, so both replies are fetched for the zone and day current at
    // this call even if m_zone changes meanwhile.
    const QString code = m_zone->code;
    QPointer<AppState> self(this);
    m_prayers.forDate(code, d, [self, code, d, done](std::optional<DayTimes> today) {
        if (!self)
            return;
        self->m_today = std::move(today);
        // Tomorrow is requested only after today answers, and is taken as the same clock reading
        // plus 86,400 s.
        self->m_prayers.forDate(code, d.addSecs(86400), [self, done](std::optional<DayTimes> tomorrow) {
            if (!self)
                return;
            self->m_tomorrow = std::move(tomorrow);
            // Only a missing today shows kNoTimes; a missing tomorrow leaves no message.
            if (self->m_today)
                self->m_message.reset();
            else
                self->m_message = kNoTimes;
            self->notify();
            if (done)
                done();
        });
    });
}

std::optional<AppState::Next> AppState::next() const
{
    if (!m_today)
        return std::nullopt;
    for (int i = 0; i < int(kPrayers.size()); ++i) {
        const QDateTime &t = m_today->times[size_t(i)];
        // The first time strictly after now wins; a time equal to m_now is treated as passed.
        if (t > m_now)
            return Next{i, m_now.msecsTo(t)};
    }
    // After the last time of the day, for example now 21:00 with the last at 20:30, the answer is
    // index 0 with the milliseconds until tomorrow's first time.
    if (m_tomorrow)
        return Next{0, m_now.msecsTo(m_tomorrow->times[0])};
    return std::nullopt;
}

bool AppState::setMode(const QString &mode)
{
    QString error;
    // storeFailed counts as success here, because the mode is already applied in memory.
    return setMode(mode, &error) != ModeResult::refused;
}

AdminHost::ModeResult AppState::setMode(const QString &mode, QString *error)
{
    if (mode != QLatin1String("rumah") && mode != QLatin1String("masjid"))
        return ModeResult::refused;
    // Assigned before saving, so a failed save still leaves the new mode in use and notifies.
    m_settings.mode = mode;
    const bool stored = m_settings.save(*m_deps.store, error);
    notify();
    return stored ? ModeResult::applied : ModeResult::storeFailed;
}

void AppState::updateSettings(const AppSettings &settings, std::function<void(const QString &)> done)
{
    // Compared before m_settings is overwritten.
    const bool zoneChanged = settings.autoLocation != m_settings.autoLocation
        || settings.manualZone != m_settings.manualZone;
    const bool syncChanged = settings.role != m_settings.role || settings.masterHost != m_settings.masterHost
        || settings.masterPin != m_settings.masterPin;

    m_settings = settings;
    QString error;
    // On a failed save, done gets the error, and no sync reset, notify or refresh happens.
    if (!m_settings.save(*m_deps.store, &error)) {
        if (done)
            done(error);
        return;
    }
    if (syncChanged)
        setupSync();
    notify();
    if (zoneChanged) {
        // Clearing the zone stops refresh from reusing the old one, and forceLocate makes it
        // detect again.
        m_zone.reset();
        refresh(true, [done](const QString &e) {
            if (done)
                done(e);
        });
    } else if (done) {
        done({});
    }
}

bool AppState::saveMasjid(const ordered_json &document, QString *error)
{
    ordered_json doc = document.is_object() ? document : ordered_json::object();
    // A document that is not an object becomes empty; the version goes one past the current one,
    // for example 7 to 8.
    doc["version"] = m_config.version() + 1;
    return adoptMasjid(MasjidConfig(doc), error);
}

bool AppState::adoptMasjid(MasjidConfig config, QString *error)
{
    // Current at once; listeners hear of it only once it is stored.
    m_config = std::move(config);
    if (!m_config.save(*m_deps.store, error))
        return false;
    notify();
    return true;
}

std::optional<QString> AppState::media(const QString &name) const
{
    // The media folder is empty until init(), so every lookup fails before then.
    if (m_mediaPath.isEmpty() || !MasjidConfig::safeName(name))
        return std::nullopt;
    const QString path = m_mediaPath + QLatin1Char('/') + name;
    const QFileInfo info(path);
    // Directories and absent names give nullopt, so callers only get paths to existing regular
    // files.
    if (!info.isFile())
        return std::nullopt;
    return path;
}

void AppState::checkSound()
{
    const Phase phase = computePhase(m_config, m_today, m_now, false);
    const std::optional<PhaseKind> previous = m_lastPhaseKind;
    // The index counts too, so moving between two prayers in the same phase kind is a change.
    const bool changed = !previous || *previous != phase.kind || m_lastPhaseIndex != phase.prayerIndex;
    m_lastPhaseKind = phase.kind;
    m_lastPhaseIndex = phase.prayerIndex;
    if (!previous || !changed)
        return; // the first tick after start-up only remembers the phase
    // The azan starts on entering iqamah or jumaat; the beep only on iqamah to solat in masjid
    // mode with the beep enabled.
    if (phase.kind == PhaseKind::iqamah || phase.kind == PhaseKind::jumaat) {
        playAzan();
    } else if (phase.kind == PhaseKind::solat && *previous == PhaseKind::iqamah) {
        if (masjidActive() && m_config.beep())
            playBeep();
    }
}

void AppState::playAzan()
{
    const std::optional<QString> name = m_config.azanAudio();
    const std::optional<QString> file = name ? media(*name) : std::nullopt;
    // With no azan set or its file missing, the beep stands in when enabled, whatever the mode;
    // otherwise nothing plays.
    if (!file) {
        if (m_config.beep())
            playBeep();
        return;
    }
    // Stopping first keeps a new sound from overlapping one still playing.
    m_deps.player->stop();
    m_deps.player->play(*file, [](const QString &error) { qCWarning(lcState).noquote() << "Audio: " + error; });
    qCInfo(lcState).noquote() << "Sound: azan" << *name << "at" << m_now.toString(Qt::ISODate);
    // Emitted as soon as play is called; playback errors arrive later through the callback and
    // only log.
    emit soundStarted(QStringLiteral("azan"));
}

void AppState::playBeep()
{
    m_deps.player->stop();
    m_deps.player->play(m_deps.beepFile, [](const QString &error) { qCWarning(lcState).noquote() << "Beep: " + error; });
    qCInfo(lcState).noquote() << "Sound: beep at" << m_now.toString(Qt::ISODate);
    emit soundStarted(QStringLiteral("beep"));
}

QStringList AppState::findLanIps() const
{
    // Without an interface provider the list is empty, so lanIp() is nullopt and adminUrl() falls
    // back to localhost.
    if (!m_deps.interfaces)
        return {};
    return rankLanIps(m_deps.interfaces());
}

void AppState::refreshLanIps()
{
    m_lanIps = findLanIps();
    notify();
}

std::optional<QString> AppState::lanIp() const
{
    if (m_lanIps.isEmpty())
        return std::nullopt;
    return m_lanIps.first();
}

QString AppState::adminUrl() const
{
    // Once the server exists, this is the bound port, which is higher than adminPort when that one
    // was busy, for example 8766.
    const int port = m_server ? m_server->port() : m_deps.adminPort;
    return QStringLiteral("http://%1:%2").arg(lanIp().value_or(QStringLiteral("localhost"))).arg(port);
}

QStringList AppState::adminUrls() const
{
    const int port = m_server ? m_server->port() : m_deps.adminPort;
    QStringList out;
    for (const QString &ip : m_lanIps)
        out.append(QStringLiteral("http://%1:%2").arg(ip).arg(port));
    return out;
}
