// Times PrayerService.forDate answered from a cached month (the path every
// refresh takes after a month's first download) and the month parse alone.
//
// Usage: bench_services [month.json]

#include "bench_util.h"

#include "kv_store.h"
#include "services.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <ctime>

namespace {

QByteArray readMonth(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The fixture beside the sources, unless another month is given.
    const QString defaultMonth = QStringLiteral(__FILE__).section(QLatin1Char('/'), 0, -3)
                                 + QStringLiteral("/tests/data/jakim/SGR01_2024_3.json");
    const QByteArray month = readMonth(app.arguments().value(1, defaultMonth));

    MemoryStore store;
    if (!store.write(monthCacheKey(QStringLiteral("SGR01"), 2024, 3), QString::fromUtf8(month)))
        qFatal("store write failed");
    QNetworkAccessManager nam;
    ServiceConfig config;
    config.dataBaseUrl = QStringLiteral("http://127.0.0.1:9"); // never reached: every call is a cache hit
    PrayerService prayers(store, nam, config);

    std::printf("month body: %lld bytes, 31 days\n", static_cast<long long>(month.size()));

    int day = 0;
    Bench::measure("parseMonthDay (day 1..31)", 2000, [&] {
        bool malformed = false;
        auto r = parseMonthDay(month, 1 + day++ % 31, &malformed);
        Bench::keep(r);
    });
    Bench::measure("parseMonthDay (day 31, longest walk)", 2000, [&] {
        bool malformed = false;
        auto r = parseMonthDay(month, 31, &malformed);
        Bench::keep(r);
    });

    // One call: store read, parse, and the asynchronous delivery of the answer
    // on the event loop, waited for before the next call.
    int answered = 0;
    int missing = 0;
    Bench::measure("PrayerService.forDate (cached month, async)", 2000, [&] {
        bool got = false;
        const QDateTime date(QDate(2024, 3, 1 + day++ % 31), QTime(12, 0));
        prayers.forDate(QStringLiteral("SGR01"), date, [&](std::optional<DayTimes> r) {
            got = true;
            ++answered;
            if (!r)
                ++missing;
        });
        while (!got)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    });
    std::printf("forDate answers: %d, without times: %d\n", answered, missing);

    // Process CPU time as well: on a busy machine the wall time above also
    // counts the time this process waited for a CPU.
    {
        constexpr int kCalls = 2000;
        QElapsedTimer wall;
        wall.start();
        const std::clock_t cpu0 = std::clock();
        for (int i = 0; i < kCalls; ++i) {
            bool got = false;
            prayers.forDate(QStringLiteral("SGR01"), QDateTime(QDate(2024, 3, 1 + i % 31), QTime(12, 0)),
                            [&](std::optional<DayTimes>) { got = true; });
            while (!got)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        const double cpuUs = double(std::clock() - cpu0) * 1e6 / CLOCKS_PER_SEC / kCalls;
        std::printf("forDate, one run of %d calls: %.1f us/call wall, %.1f us/call CPU\n", kCalls,
                    double(wall.nsecsElapsed()) / 1000.0 / kCalls, cpuUs);
    }
    return missing == 0 ? 0 : 1;
}
