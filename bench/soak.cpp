// Soak: a mosque display driven through many days of prayers by a
// hand-driven clock, one tick per second, with the data service failing now
// and then. Checks that every azan and beep sounds exactly once at its instant
// and prints memory and open files over the run.
//
//   soak [days=30]     (run with TZ=Asia/Kuala_Lumpur; months come from tests/data/jakim)
#include "app_state.h"
#include "clock.h"
#include "fake_http_server.h"
#include "fixtures.h"
#include "kv_store.h"
#include "masjid_view_model.h"
#include "sound_player.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Records each play as the simulated instant plus the file's last path segment. This list is
// compared with the expected list at the end.
class CountingPlayer final : public SoundPlayer
{
public:
    explicit CountingPlayer(const Clock &c) : clock(c) {}
    void stop() override {}
    void play(const QString &file, std::function<void(const QString &)>) override
    {
        // The clock is the soak's ManualClock, so the instant is simulated time, not wall time.
        plays.append({clock.now(), file.section(QLatin1Char('/'), -1)});
    }
    const Clock &clock;
    QList<QPair<QDateTime, QString>> plays;
};

// Returns the first number after a label in /proc/self/status (for example "VmRSS:" in KiB).
// Returns −1 when the file cannot be opened or the label is absent.
long statusField(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Each entry under /proc/self/fd is one open descriptor of this process.
int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Runs for at least one simulated day.
    const int days = argc > 1 ? std::max(1, atoi(argv[1])) : 30;

    FakeHttpServer data;
    data.start();
    int served = 0, failed = 0;
    data.setHandler([&](const FakeHttpServer::Request &r) {
        // One request in four fails: the display must ride on its cache.
        if (QRandomGenerator::global()->bounded(4) == 0) {
            ++failed;
            return jsonReply("{}", 503);
        }
        ++served;
        // Only the zone list and WLY01's months 1 to 4 of 2024 are served. Anything else gets 404,
        // so runs must stay inside those months.
        if (r.target == QLatin1String("/zones"))
            return jsonReply(Fixtures::zonesJson());
        const QString prefix = QStringLiteral("/v2/solat/WLY01?year=2024&month=");
        if (r.target.startsWith(prefix)) {
            const int month = r.target.mid(prefix.size()).toInt();
            if (month >= 1 && month <= 4)
                return jsonReply(Fixtures::jakimMonth(QStringLiteral("WLY01"), 2024, month));
        }
        return jsonReply("{}", 404);
    });

    QTemporaryDir dir;
    // A real SQLite store in a temporary folder, so the cache that rides out failed requests
    // behaves as on a device.
    auto store = SqliteStore::open(dir.path());
    const QDateTime start(QDate(2024, 1, 15), QTime(0, 0));
    // Simulated time starts at midnight on 15 January and moves only when set() is called.
    ManualClock clock(start);
    CountingPlayer player(clock);
    QNetworkAccessManager nam;
    AppState::Deps deps;
    deps.store = store.get();
    deps.clock = &clock;
    deps.nam = &nam;
    deps.player = &player;
    deps.services.dataBaseUrl = data.baseUrl();
    deps.services.ipGeoUrl = data.baseUrl() + QStringLiteral("/ipgeo");
    deps.interfaces = [] { return QList<NetInterface>{{QStringLiteral("wlan0"), {QStringLiteral("192.168.1.20")}}}; };
    deps.dataDir = dir.path();
    // A bare name, so the player's last-segment recording gives "beep.wav", matching the expected
    // entries.
    deps.beepFile = QStringLiteral("beep.wav");
    deps.startServer = false;

    AppSettings settings;
    settings.mode = QStringLiteral("masjid");
    settings.autoLocation = false;
    settings.manualZone = QStringLiteral("WLY01");
    const MasjidConfig config(ordered_json{{"azanAudio", "azan.mp3"},
                                           {"rest", {{"enabled", true}, {"start", "23:30"}, {"end", "04:30"}}}});
    AppState state(settings, config, deps);
    state.init();
    // Writes an empty file with the name the document gives as azanAudio into the state's media
    // folder.
    QFile azan(state.mediaPath() + QStringLiteral("/azan.mp3"));
    azan.open(QIODevice::WriteOnly);
    azan.close();
    MasjidViewModel board;
    board.setApp(&state);

    // Outside exec(), deleteLater() needs an explicit turn as well.
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    int stalledRefreshes = 0;
    int slowReloads = 0;
    // Starts a refresh and waits up to 10 s of real time for its callback. A timeout is counted
    // rather than ending the run.
    const auto refreshNow = [&] {
        data.clearRequests(); // the stand-in's log of requests is not the display's memory
        bool done = false;
        state.refresh(false, [&](const QString &) { done = true; });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            ++stalledRefreshes;
    };
    // The first refresh runs before the loop, so the first day's times can already be present.
    refreshNow();

    QList<QPair<QDateTime, QString>> expected;
    long rssDay1 = -1;
    int fdsDay1 = -1;
    int missingDays = 0;
    QElapsedTimer wall;
    wall.start();
    const QDateTime end = start.addDays(days);
    QDate expectedFor;
    // One loop pass is one simulated second, from start+1 s up to but not including the end.
    for (QDateTime t = start.addSecs(1); t < end; t = t.addSecs(1)) {
        clock.set(t);
        state.tick();
        if (t.time() == QTime(0, 0)) {
            // The day's reload runs on the event loop; let it finish.
            if (!QTest::qWaitFor([&] { return state.today() && state.today()->times[1].date() == t.date(); }, 2000))
                ++slowReloads;
        }
        // Every multiple of 1800 epoch seconds. Under the +8 hour zone the run expects, that means
        // each local :00 and :30.
        if (t.toSecsSinceEpoch() % 1800 == 0)
            refreshNow();
        // Expectations for a date are built once, on the first tick where today's times belong to
        // that date. Azans earlier than that tick are skipped below.
        if (state.today() && expectedFor != t.date() && state.today()->times[1].date() == t.date()) {
            expectedFor = t.date();
            const DayTimes &today = *state.today();
            for (const IqamahPrayer &p : kIqamahPrayers) {
                const QDateTime azanAt = today.times[size_t(p.index)];
                if (azanAt <= t)
                    continue;
                expected.append({azanAt, QStringLiteral("azan.mp3")});
                // Friday (dayOfWeek 5) index 3 gets an azan but no beep. Other beeps come at azan
                // + iqamah minutes × 60. For example, a 13:15 azan with 10 minutes gives 13:25.
                if (!(azanAt.date().dayOfWeek() == 5 && p.index == 3))
                    expected.append({azanAt.addSecs(state.config().iqamah(QString::fromLatin1(p.key)) * 60),
                                     QStringLiteral("beep.wav")});
            }
        } else if (!state.today() && t.time() == QTime(12, 0)) {
            ++missingDays;
        }
        if (t.time().second() == 0 && t.time().minute() % 10 == 0)
            board.refresh(); // the board redraws from the state, as on screen
        // Prints on day 0 and every fifth day after it, at noon.
        if (t.time() == QTime(12, 0) && start.daysTo(t) % 5 == 0)
            std::printf("day %lld: VmRSS %ld KiB, open files %d\n", start.daysTo(t), statusField("VmRSS:"), openFiles());
        // The baseline is taken exactly one simulated day after the start.
        if (t == start.addDays(1)) {
            rssDay1 = statusField("VmRSS:");
            fdsDay1 = openFiles();
        }
        // Processes events and deferred deletes each second, so objects released by the tick do
        // not pile up outside exec().
        settle();
    }
    // Entries were appended prayer by prayer. Sorting puts them in time order so they can be
    // compared exactly with the chronological plays.
    std::sort(expected.begin(), expected.end());
    const bool soundsExact = player.plays == expected;
    std::printf("soak: %d days, %lld clock seconds in %.1f s wall\n", days, start.secsTo(end), wall.elapsed() / 1000.0);
    std::printf("data service: %d answers served, %d failed on purpose; days without times at noon: %d\n", served,
                failed, missingDays);
    std::printf("refreshes unfinished after 10 s: %d; midnight reloads not done within 2 s: %d\n", stalledRefreshes,
                slowReloads);
    std::printf("sounds: %lld played, %lld expected, exactly once at their instants: %s\n", qlonglong(player.plays.size()),
                qlonglong(expected.size()), soundsExact ? "yes" : "NO");
    if (!soundsExact) {
        // Scans at most 400 positions and prints only the first mismatch. A side that runs out
        // shows an invalid time and an empty name.
        for (int i = 0; i < std::max(player.plays.size(), expected.size()) && i < 400; ++i) {
            const auto a = i < player.plays.size() ? player.plays[i] : qMakePair(QDateTime(), QString());
            const auto e = i < expected.size() ? expected[i] : qMakePair(QDateTime(), QString());
            if (a != e) {
                std::printf("  first difference at %d: played %s %s, expected %s %s\n", i,
                            qPrintable(a.first.toString(Qt::ISODate)), qPrintable(a.second),
                            qPrintable(e.first.toString(Qt::ISODate)), qPrintable(e.second));
                break;
            }
        }
    }
    std::printf("memory: VmRSS after day 1 %ld KiB, at the end %ld KiB (peak VmHWM %ld KiB)\n", rssDay1,
                statusField("VmRSS:"), statusField("VmHWM:"));
    std::printf("open files: after day 1 %d, at the end %d\n", fdsDay1, openFiles());
    // A non-zero exit code means the sounds did not match.
    return soundsExact ? 0 : 1;
}
