// Tick lateness: how many milliseconds after each wall-clock second the
// display's tick runs. Prints median, 99th percentile and worst.
//   bench_tick [seconds=120]
#include "app_state.h"
#include "clock.h"
#include "kv_store.h"
#include "sound_player.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
// A SoundPlayer that ignores every request, so the ticks being timed do no audio work.
class NullPlayer final : public SoundPlayer
{
public:
    void stop() override {}
    void play(const QString &, std::function<void(const QString &)>) override {}
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The run lasts at least 5 s. A non-numeric argument makes atoi return 0, which also gives 5.
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 120;

    QTemporaryDir dir;
    MemoryStore store;
    SystemClock clock;
    QNetworkAccessManager nam;
    NullPlayer player;
    AppState::Deps deps;
    deps.store = &store;
    deps.clock = &clock;
    deps.nam = &nam;
    deps.player = &player;
    deps.services.dataBaseUrl = QStringLiteral("http://127.0.0.1:9"); // nothing listens: offline
    deps.services.ipGeoUrl = QStringLiteral("http://127.0.0.1:9/");
    deps.interfaces = [] { return QList<NetInterface>{}; };
    deps.dataDir = dir.path();
    deps.startServer = false;
    AppState state(AppSettings{}, MasjidConfig{}, deps);

    std::vector<int> lateness;
    QDateTime lastSecond;
    // `changed` may fire several times in one second. Only the first emission per clock second is
    // sampled, so each tick counts once.
    QObject::connect(&state, &AppState::changed, &app, [&] {
        const QDateTime now = state.now();
        // lastSecond starts invalid, so the very first emission is always recorded.
        if (now.toSecsSinceEpoch() == lastSecond.toSecsSinceEpoch() && lastSecond.isValid())
            return;
        lastSecond = now;
        lateness.push_back(state.lastTickLatenessMs());
    });
    state.init();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();

    if (lateness.size() > 1)
        lateness.erase(lateness.begin()); // the first tick comes from start-up
    std::sort(lateness.begin(), lateness.end());
    // Picks element q·(n−1), truncated. With 120 samples, p99 is index 0.99·119 = 117.81 → 117. An
    // empty list gives −1.
    const auto at = [&](double q) { return lateness.empty() ? -1 : lateness[size_t(q * double(lateness.size() - 1))]; };
    std::printf("tick lateness over %d s (%zu ticks): median %d ms, p99 %d ms, worst %d ms\n", seconds, lateness.size(),
                at(0.5), at(0.99), lateness.empty() ? -1 : lateness.back());
    return 0;
}
