// PrayerService and LocationService against a real loopback HTTP server.

#include "kv_store.h"
#include "service_test_util.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cmath>
#include <memory>

using DayResult = std::optional<DayTimes>;
using ZoneResult = std::optional<ZoneInfo>;
using CoordResult = std::optional<std::pair<double, double>>;

// Lets optional ZoneInfo serve as a QTest data column and be compared by QCOMPARE, as labels and
// lastZone do.
Q_DECLARE_METATYPE(std::optional<ZoneInfo>)

namespace {

constexpr int kWait = 5000;          ///< upper bound of any wait; none normally takes long
constexpr int kShortTimeoutMs = 800; ///< the services' time-outs here: short, yet roomy on a loaded machine

// Lookup answer used by most detection tests. The labels rows show that the state code SGR is
// replaced by the state name in the label.
const char kLookupBody[] = R"({"zone":"SGR01","state":"SGR","district":"Petaling"})";
// A successful geolocation answer. Its longitude 101.6869 appears unchanged as a path segment in
// the lookup route.
const char kIpGeoOk[] = R"({"ip":"1.2.3.4","success":true,"latitude":3.139,"longitude":101.6869})";

} // namespace

// init gives each test function, and each data row, a new server, network manager, store,
// PrayerService and LocationService. No route, cache entry or request count carries over from one
// test to the next.
class TestServices : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    std::unique_ptr<MemoryStore> m_store;
    std::unique_ptr<PrayerService> m_prayers;
    FakePositions m_positions;
    std::unique_ptr<LocationService> m_location;

    // Points every service URL at the loopback server and sets all three time-outs to
    // kShortTimeoutMs, so failure paths end well inside kWait.
    ServiceConfig config() const
    {
        ServiceConfig c;
        c.dataBaseUrl = m_server->baseUrl();
        c.ipGeoUrl = m_server->baseUrl() + QStringLiteral("/ipgeo");
        c.dataTimeoutMs = kShortTimeoutMs;
        c.ipGeoTimeoutMs = kShortTimeoutMs;
        c.positionTimeoutMs = kShortTimeoutMs;
        return c;
    }

    /// Rebuilds the location service with @p positions (null: no OS service).
    void useProvider(PositionProvider *positions)
    {
        // LocationService is built over the current store, manager and PrayerService, so it must
        // be rebuilt whenever any of them is replaced.
        m_location = std::make_unique<LocationService>(*m_store, *m_nam, *m_prayers, positions);
    }

    // Asks for noon of the date and waits for the answer. The test fails if the answer arrives
    // inside the forDate call itself or arrives twice.
    DayResult forDate(const QString &zone, const QDate &date)
    {
        Capture<DayResult> c;
        m_prayers->forDate(zone, QDateTime(date, QTime(12, 0)), c.cb());
        // QVERIFY and QCOMPARE return on failure, which a value-returning helper cannot do. The
        // void lambda absorbs that return, and the failure is still recorded for the test.
        [&] {
            QVERIFY2(!c.got, "the answer must come asynchronously");
            QTRY_VERIFY_WITH_TIMEOUT(c.got, kWait);
            // A short pause lets a duplicate callback arrive before the call count is checked.
            QTest::qWait(20);
            QCOMPARE(c.calls, 1);
        }();
        return c.value;
    }

    // Same checks as forDate for zone detection: the answer comes after the call returns, and
    // exactly once.
    ZoneResult detect()
    {
        Capture<ZoneResult> c;
        m_location->detectZone(c.cb());
        [&] {
            QVERIFY(!c.got);
            QTRY_VERIFY_WITH_TIMEOUT(c.got, kWait);
            QTest::qWait(20);
            QCOMPARE(c.calls, 1);
        }();
        return c.value;
    }

    // Catalogue answers are checked for asynchrony and a single call, without the extra pause.
    LocationService::ZonesResult zones()
    {
        Capture<LocationService::ZonesResult> c;
        m_location->allZones(c.cb());
        [&] {
            QVERIFY(!c.got);
            QTRY_VERIFY_WITH_TIMEOUT(c.got, kWait);
            QCOMPARE(c.calls, 1);
        }();
        return c.value;
    }

    static QString monthPath(const QString &zone, int y, int m)
    {
        // Zone SGR01, year 2024, month 3 gives /v2/solat/SGR01?year=2024&month=3; the month is not
        // zero-padded.
        return QStringLiteral("/v2/solat/%1?year=%2&month=%3").arg(zone).arg(y).arg(m);
    }

private slots:
    void initTestCase()
    {
        // Requests go straight to loopback even if the environment sets a proxy.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_nam = std::make_unique<QNetworkAccessManager>();
        m_store = std::make_unique<MemoryStore>();
        m_prayers = std::make_unique<PrayerService>(*m_store, *m_nam, config());
        m_positions = FakePositions{};
        useProvider(&m_positions);
    }

    void cleanup()
    {
        // The location service goes first and the store last, so each service is destroyed before
        // the objects it was built over.
        m_location.reset();
        m_prayers.reset();
        m_nam.reset();
        m_server.reset();
        m_store.reset();
    }

    // --- pure functions -------------------------------------------------

    void monthCacheKey_data()
    {
        // The cache key is solat_, then the zone code exactly as given, then year and month,
        // joined by underscores. The percent row checks that %1 and %2 inside a code are not
        // treated as argument markers.
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("key");
        QTest::newRow("march") << "SGR01" << 2025 << 3 << "solat_SGR01_2025_3";
        QTest::newRow("december") << "WLY01" << 2024 << 12 << "solat_WLY01_2024_12";
        QTest::newRow("odd code kept") << "A/B?C" << 2024 << 2 << "solat_A/B?C_2024_2";
        QTest::newRow("percent kept") << "X%1%2" << 2024 << 2 << "solat_X%1%2_2024_2";
    }
    void monthCacheKey()
    {
        QFETCH(QString, zone);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, key);
        QCOMPARE(::monthCacheKey(zone, year, month), key);
    }

    void coordText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The rows cover three cases. Whole numbers keep a trailing .0. Tiny and huge magnitudes
        // never switch to exponent notation. 0.1+0.2 needs all 17 significant digits to read back.
        QTest::newRow("3.139") << 3.139 << "3.139";
        QTest::newRow("101") << 101.0 << "101.0";
        QTest::newRow("-0.5") << -0.5 << "-0.5";
        QTest::newRow("1e-7") << 1e-7 << "0.0000001";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative integer") << -3.0 << "-3.0";
        QTest::newRow("0.1+0.2") << (0.1 + 0.2) << "0.30000000000000004";
        QTest::newRow("1e21") << 1e21 << "1000000000000000000000.0";
        QTest::newRow("101.6869") << 101.6869 << "101.6869";
        QTest::newRow("-1.25e-5") << -1.25e-5 << "-0.0000125";
    }
    void coordText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        const QString got = ::coordText(value);
        QCOMPARE(got, text);
        QVERIFY(!got.contains(QLatin1Char('e')));
        // Every text must parse back to exactly the same double.
        QCOMPARE(got.toDouble(), value); // reads back to the same value
    }

    // --- the month: cache and network -----------------------------------

    void cachedMonthSendsNoRequest()
    {
        const QByteArray month = Fixtures::jakimMonth(QStringLiteral("SGR01"), 2024, 3);
        // The month is placed in the store under its key before any call.
        QVERIFY(m_store->write(QStringLiteral("solat_SGR01_2024_3"), QString::fromUtf8(month)));
        // The network is up and would answer; it must not be asked.
        m_server->routePrefix(QStringLiteral("/"), jsonReply(month));

        // The catch-all route would answer any path, so zero requests below proves the stored
        // month was used.
        const DayResult r = forDate(QStringLiteral("SGR01"), QDate(2024, 3, 12));
        QVERIFY(r);
        QCOMPARE(r->hijri, QStringLiteral("1445-09-01"));
        QCOMPARE(mytHm(r->times[1]), QStringLiteral("06:13"));
        QCOMPARE(m_server->requests().size(), 0);
    }

    void monthFetchedOnceThenCached()
    {
        const QByteArray month = Fixtures::jakimMonth(QStringLiteral("KDH01"), 2024, 2);
        m_server->route(monthPath(QStringLiteral("KDH01"), 2024, 2), jsonReply(month));

        // The first day triggers the only fetch: one GET whose target matches monthPath.
        const DayResult first = forDate(QStringLiteral("KDH01"), QDate(2024, 2, 1));
        QVERIFY(first);
        QCOMPARE(m_server->count(QStringLiteral("/v2/solat/")), 1);
        const auto &req = m_server->requests().first();
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(req.target, monthPath(QStringLiteral("KDH01"), 2024, 2));
        // Kept verbatim.
        QCOMPARE(m_store->read(QStringLiteral("solat_KDH01_2024_2")), std::optional<QString>(QString::fromUtf8(month)));

        // Day 29 of the leap month and a repeat of day 1 are served from the stored body, with
        // identical times and no further request.
        const DayResult leap = forDate(QStringLiteral("KDH01"), QDate(2024, 2, 29));
        QVERIFY(leap);
        const DayResult again = forDate(QStringLiteral("KDH01"), QDate(2024, 2, 1));
        QVERIFY(again);
        QCOMPARE(again->times, first->times);
        QCOMPARE(m_server->requests().size(), 1);
    }

    void nextMonthUsesItsOwnKey()
    {
        // Each month has its own cache key. The day after a month end needs a second fetch, and
        // both months stay stored.
        m_server->route(monthPath(QStringLiteral("WLY01"), 2024, 1),
                        jsonReply(Fixtures::jakimMonth(QStringLiteral("WLY01"), 2024, 1)));
        m_server->route(monthPath(QStringLiteral("WLY01"), 2024, 2),
                        jsonReply(Fixtures::jakimMonth(QStringLiteral("WLY01"), 2024, 2)));
        QVERIFY(forDate(QStringLiteral("WLY01"), QDate(2024, 1, 31)));
        QVERIFY(forDate(QStringLiteral("WLY01"), QDate(2024, 2, 1)));
        QVERIFY(m_store->read(QStringLiteral("solat_WLY01_2024_1")));
        QVERIFY(m_store->read(QStringLiteral("solat_WLY01_2024_2")));
        QCOMPARE(m_server->requests().size(), 2);
    }

    void missingImsakIsFajrMinusTen_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("null") << false;
        QTest::newRow("absent") << true;
    }
    void missingImsakIsFajrMinusTen()
    {
        QFETCH(bool, remove);
        // Imsak is set to null or erased in every day of the month.
        const QByteArray body = editMonth(Fixtures::jakimMonth(QStringLiteral("SBH07"), 2024, 1), [&](ordered_json &d) {
            if (remove)
                d.erase("imsak");
            else
                d["imsak"] = nullptr;
        });
        m_server->route(monthPath(QStringLiteral("SBH07"), 2024, 1), jsonReply(body));
        const DayResult r = forDate(QStringLiteral("SBH07"), QDate(2024, 1, 15));
        QVERIFY(r);
        // Both checks put imsak at fajr minus 600 seconds. The stored month shows that neither
        // form counts as malformed.
        QCOMPARE(r->times[0], r->times[1].addSecs(-600));
        QCOMPARE(r->times[0].toSecsSinceEpoch() + 600, r->times[1].toSecsSinceEpoch());
        QVERIFY(m_store->read(QStringLiteral("solat_SBH07_2024_1"))); // not malformed
    }

    void fajrAsTextRemovesEntryAndRefetches()
    {
        // A text fajr on the asked day makes the month malformed. The service answers none and
        // removes the entry it wrote, so the next call has to fetch again.
        const QByteArray body = editMonth(Fixtures::jakimMonth(QStringLiteral("JHR02"), 2024, 4), [](ordered_json &d) {
            if (d["day"] == 5)
                d["fajr"] = "06:07";
        });
        m_server->route(monthPath(QStringLiteral("JHR02"), 2024, 4), jsonReply(body));

        QVERIFY(!forDate(QStringLiteral("JHR02"), QDate(2024, 4, 5)));
        QVERIFY(!m_store->read(QStringLiteral("solat_JHR02_2024_4")));
        QCOMPARE(m_server->requests().size(), 1);

        QVERIFY(!forDate(QStringLiteral("JHR02"), QDate(2024, 4, 5)));
        QCOMPARE(m_server->requests().size(), 2); // fetched again
    }

    void cachedMalformedMonthIsRemoved()
    {
        // A stored month whose prayers value is a number, not an array.
        QVERIFY(m_store->write(QStringLiteral("solat_SGR01_2024_3"), QStringLiteral("{\"prayers\": 5}")));
        QVERIFY(!forDate(QStringLiteral("SGR01"), QDate(2024, 3, 1)));
        QVERIFY(!m_store->read(QStringLiteral("solat_SGR01_2024_3")));
        // The broken entry is removed and none is returned without any request; only the next call
        // fetches.
        QCOMPARE(m_server->requests().size(), 0);

        m_server->route(monthPath(QStringLiteral("SGR01"), 2024, 3),
                        jsonReply(Fixtures::jakimMonth(QStringLiteral("SGR01"), 2024, 3)));
        QVERIFY(forDate(QStringLiteral("SGR01"), QDate(2024, 3, 1)));
        QCOMPARE(m_server->requests().size(), 1);
    }

    void dayNotInMonthKeepsEntry()
    {
        // A month body of 30 days (April's) answers for March, and the 31st is asked.
        m_server->route(monthPath(QStringLiteral("WLY01"), 2024, 3),
                        jsonReply(Fixtures::jakimMonth(QStringLiteral("WLY01"), 2024, 4)));
        // The April body served for March has no day 31. A missing day is not malformed, so the
        // entry stays, and day 30 is later read from it without a request.
        QVERIFY(!forDate(QStringLiteral("WLY01"), QDate(2024, 3, 31)));
        QVERIFY(m_store->read(QStringLiteral("solat_WLY01_2024_3")));
        QVERIFY(!forDate(QStringLiteral("WLY01"), QDate(2024, 3, 31)));
        QVERIFY(forDate(QStringLiteral("WLY01"), QDate(2024, 3, 30)));
        QCOMPARE(m_server->requests().size(), 1); // the entry was kept and used
    }

    void fractionalSecondsTruncated()
    {
        // Times are epoch seconds that may carry fractions. The fraction is dropped towards zero:
        // 1706738880.999 becomes 1706738880000 ms, and -1.5 becomes -1000 ms, not -2000.
        const QByteArray body
            = R"({"prayers":[{"day":1,"hijri":"1445-07-20","imsak":1706738880.999,"fajr":1706739480.5,)"
              R"("syuruk":1706743500.0,"dhuhr":1706765340.25,"asr":-1.5,"maghrib":1706786880,"isha":1706791200.9999}]})";
        m_server->route(monthPath(QStringLiteral("SGR01"), 2024, 2), jsonReply(body));
        const DayResult r = forDate(QStringLiteral("SGR01"), QDate(2024, 2, 1));
        QVERIFY(r);
        QCOMPARE(r->times[0].toMSecsSinceEpoch(), 1706738880000LL);
        QCOMPARE(r->times[1].toMSecsSinceEpoch(), 1706739480000LL);
        QCOMPARE(r->times[2].toMSecsSinceEpoch(), 1706743500000LL);
        QCOMPARE(r->times[3].toMSecsSinceEpoch(), 1706765340000LL);
        QCOMPARE(r->times[4].toMSecsSinceEpoch(), -1000LL); // towards zero
        QCOMPARE(r->times[6].toMSecsSinceEpoch(), 1706791200000LL);
        QCOMPARE(r->times[1].timeSpec(), Qt::LocalTime);
    }

    void hijriAbsentOrNullIsEmpty_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("absent") << true;
        QTest::newRow("null") << false;
    }
    void hijriAbsentOrNullIsEmpty()
    {
        QFETCH(bool, remove);
        // Hijri is erased or set to null. Either way it reads as an empty string, and the day's
        // times are still returned.
        const QByteArray body = editMonth(Fixtures::jakimMonth(QStringLiteral("SGR01"), 2025, 2), [&](ordered_json &d) {
            if (remove)
                d.erase("hijri");
            else
                d["hijri"] = nullptr;
        });
        m_server->route(monthPath(QStringLiteral("SGR01"), 2025, 2), jsonReply(body));
        const DayResult r = forDate(QStringLiteral("SGR01"), QDate(2025, 2, 28));
        QVERIFY(r);
        QCOMPARE(r->hijri, QString());
        QCOMPARE(mytHm(r->times[5]), QStringLiteral("19:29"));
    }

    void malformedBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("malformed");
        // Seven valid numeric times; fajr is 601 so parseMonthDayMatchesNumerically can recognise
        // it.
        const QByteArray good = R"("imsak":1,"fajr":601,"syuruk":2,"dhuhr":3,"asr":4,"maghrib":5,"isha":6)";
        QTest::newRow("not JSON") << QByteArray("<html>oops</html>") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("truncated") << QByteArray(R"({"prayers":[{"day":2,)") << true;
        QTest::newRow("array") << QByteArray(R"([{"day":2}])") << true;
        QTest::newRow("prayers missing") << QByteArray(R"({"zone":"X"})") << true;
        QTest::newRow("prayers object") << QByteArray(R"({"prayers":{"day":2}})") << true;
        QTest::newRow("prayers null") << QByteArray(R"({"prayers":null})") << true;
        // A non-object element met before the wanted day marks the body malformed.
        QTest::newRow("element before match not object")
            << QByteArray(R"({"prayers":[5,{"day":2,)" + good + "}]}") << true;
        QTest::newRow("hijri number") << QByteArray(R"({"prayers":[{"day":2,"hijri":1445,)" + good + "}]}") << true;
        QTest::newRow("hijri array") << QByteArray(R"({"prayers":[{"day":2,"hijri":[],)" + good + "}]}") << true;
        QTest::newRow("fajr missing")
            << QByteArray(R"({"prayers":[{"day":2,"imsak":1,"syuruk":2,"dhuhr":3,"asr":4,"maghrib":5,"isha":6}]})") << true;
        QTest::newRow("isha null")
            << QByteArray(R"({"prayers":[{"day":2,"imsak":1,"fajr":601,"syuruk":2,"dhuhr":3,"asr":4,"maghrib":5,"isha":null}]})")
            << true;
        QTest::newRow("imsak text")
            << QByteArray(R"({"prayers":[{"day":2,"imsak":"x","fajr":601,"syuruk":2,"dhuhr":3,"asr":4,"maghrib":5,"isha":6}]})")
            << true;
        QTest::newRow("imsak false")
            << QByteArray(R"({"prayers":[{"day":2,"imsak":false,"fajr":601,"syuruk":2,"dhuhr":3,"asr":4,"maghrib":5,"isha":6}]})")
            << true;
        // The three out-of-range rows are rejected as malformed rather than turned into times.
        QTest::newRow("out of range float")
            << QByteArray(R"({"prayers":[{"day":2,"imsak":1,"fajr":601,"syuruk":1e300,"dhuhr":3,"asr":4,"maghrib":5,"isha":6}]})")
            << true;
        QTest::newRow("out of range unsigned")
            << QByteArray(R"({"prayers":[{"day":2,"imsak":1,"fajr":601,"syuruk":18446744073709551615,"dhuhr":3,"asr":4,"maghrib":5,"isha":6}]})")
            << true;
        QTest::newRow("out of range integer")
            << QByteArray(R"({"prayers":[{"day":2,"imsak":1,"fajr":601,"syuruk":9223372036854775807,"dhuhr":3,"asr":4,"maghrib":5,"isha":6}]})")
            << true;
        // Only these two rows are not malformed. A day given as text never equals 2, and an empty
        // array has no day; both simply find nothing.
        QTest::newRow("day as text never matches")
            << QByteArray(R"({"prayers":[{"day":"2",)" + good + "}]}") << false;
        QTest::newRow("empty prayers") << QByteArray(R"({"prayers":[]})") << false;
    }
    void malformedBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, malformed);

        // The flag starts opposite to the expected value, so the comparison proves parseMonthDay
        // writes it either way.
        bool isMalformed = !malformed;
        QVERIFY(!parseMonthDay(body, 2, &isMalformed));
        QCOMPARE(isMalformed, malformed);

        // Through the service, the body is written to the cache before parsing, as writeCount 1
        // shows. A malformed body is removed again, so the entry survives only when it is not
        // malformed.
        m_server->route(monthPath(QStringLiteral("SGR01"), 2024, 3), jsonReply(body));
        QVERIFY(!forDate(QStringLiteral("SGR01"), QDate(2024, 3, 2)));
        QCOMPARE(m_store->read(QStringLiteral("solat_SGR01_2024_3")).has_value(), !malformed);
        QCOMPARE(m_store->writeCount, 1); // cached before parsing
    }

    void parseMonthDayMatchesNumerically()
    {
        const QByteArray good = R"("imsak":1,"fajr":601,"syuruk":2,"dhuhr":3,"asr":4,"maghrib":5,"isha":6)";
        bool malformed = true;
        // The first element with the day wins; 2.0 equals 2.
        const QByteArray body = R"({"prayers":[{"day":"2","fajr":"bad"},{"day":2.0,"hijri":"a",)" + good
                                + R"(},{"day":2,"hijri":"b",)" + good + "}]}";
        // The first element is skipped because its day is text, and its bad fajr is never checked.
        // The second matches because 2.0 equals 2, so hijri a wins over the later b.
        const auto r = parseMonthDay(body, 2, &malformed);
        QVERIFY(r);
        QVERIFY(!malformed);
        QCOMPARE(r->hijri, QStringLiteral("a"));
        QCOMPARE(r->times[1].toSecsSinceEpoch(), 601);
        // A day found nowhere gives none with malformed false, and a null flag pointer is
        // accepted.
        QVERIFY(!parseMonthDay(body, 3, &malformed));
        QVERIFY(!malformed);
        QVERIFY(!parseMonthDay(body, 3, nullptr)); // the flag is optional

        // Elements after the match are not looked at.
        malformed = true;
        // The trailing 5 and the text day come after the match and are never examined.
        QVERIFY(parseMonthDay(R"({"prayers":[{"day":2,)" + good + R"(},5,{"day":"x"}]})", 2, &malformed));
        QVERIFY(!malformed);
    }

    void non200GivesNoneAndCachesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
        QTest::newRow("204") << 204;
        QTest::newRow("301 no location") << 301;
    }
    void non200GivesNoneAndCachesNothing()
    {
        QFETCH(int, status);
        // Any status but 200, including 204 and a redirect without a Location header, gives none
        // and writes nothing, even with a valid month in the body.
        m_server->route(monthPath(QStringLiteral("SGR01"), 2024, 3),
                        jsonReply(Fixtures::jakimMonth(QStringLiteral("SGR01"), 2024, 3), status));
        QVERIFY(!forDate(QStringLiteral("SGR01"), QDate(2024, 3, 2)));
        QCOMPARE(m_store->writeCount, 0);
        QVERIFY(!m_store->read(QStringLiteral("solat_SGR01_2024_3")));
    }

    void slowOrBrokenServerGivesNoneQuickly_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<bool>("never");
        QTest::newRow("delay beyond time-out") << 6000 << false << false;
        QTest::newRow("never answers") << 0 << false << true;
        QTest::newRow("hangs up") << 0 << true << false;
    }
    void slowOrBrokenServerGivesNoneQuickly()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, hangUp);
        QFETCH(bool, never);
        // One reply covers all three cases: a delay past both the time-out and kWait, a request
        // never answered, and a connection closed with no reply.
        auto reply = jsonReply(Fixtures::jakimMonth(QStringLiteral("SGR01"), 2024, 3));
        reply.delayMs = delayMs;
        reply.hangUp = hangUp;
        reply.neverAnswer = never;
        m_server->route(monthPath(QStringLiteral("SGR01"), 2024, 3), reply);

        QElapsedTimer t;
        t.start();
        QVERIFY(!forDate(QStringLiteral("SGR01"), QDate(2024, 3, 2)));
        // The bound of kShortTimeoutMs + 2000, 2800 ms, is far below the 6000 ms delay. Passing
        // means the service's own time-out ended the wait.
        QVERIFY2(t.elapsed() < kShortTimeoutMs + 2000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(m_store->writeCount, 0);
    }

    void truncatedAnswerIsNoAnswer()
    {
        // A 200 whose body ends early (the connection closes mid-body).
        QTcpServer raw;
        // A bare QTcpServer sends a 200 head that promises 5000 body bytes, writes only a few,
        // then closes.
        QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
        connect(&raw, &QTcpServer::newConnection, &raw, [&raw] {
            QTcpSocket *s = raw.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n{\"prayers\":[");
                s->disconnectFromHost();
            });
        });
        ServiceConfig c = config();
        c.dataBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(raw.serverPort());
        PrayerService prayers(*m_store, *m_nam, c);
        Capture<DayResult> r;
        prayers.forDate(QStringLiteral("SGR01"), QDateTime(QDate(2024, 3, 1), QTime(12, 0)), r.cb());
        QTRY_VERIFY_WITH_TIMEOUT(r.got, kWait);
        // The cut-off body counts as no answer, and nothing is stored.
        QVERIFY(!r.value);
        QCOMPARE(m_store->writeCount, 0); // nothing cached

        Capture<HttpResult> h;
        // get on the same server reports status 0 with a non-empty error text.
        prayers.get(QStringLiteral("/x"), h.cb());
        QTRY_VERIFY_WITH_TIMEOUT(h.got, kWait);
        QCOMPARE(h.value.status, 0);
        QVERIFY(!h.value.error.isEmpty());
    }

    void getReportsTimeoutAndNetworkError()
    {
        FakeHttpServer::Reply slow = jsonReply("{}");
        slow.neverAnswer = true;
        m_server->route(QStringLiteral("/slow"), slow);
        m_server->route(QStringLiteral("/ok"), jsonReply("hello", 201));

        Capture<HttpResult> ok;
        // get passes any status and body through unchanged, here 201 and hello.
        m_prayers->get(QStringLiteral("/ok"), ok.cb());
        QTRY_VERIFY_WITH_TIMEOUT(ok.got, kWait);
        QCOMPARE(ok.value.status, 201);
        QCOMPARE(ok.value.body, QByteArray("hello"));

        Capture<HttpResult> slowResult;
        m_prayers->get(QStringLiteral("/slow"), slowResult.cb());
        QTRY_VERIFY_WITH_TIMEOUT(slowResult.got, kWait);
        QCOMPARE(slowResult.value.status, 0);
        // A route that never answers gives status 0 and the error text time-out once the data
        // time-out passes. The 100 ms wait shows that no second callback follows.
        QCOMPARE(slowResult.value.error, QStringLiteral("time-out"));
        QTest::qWait(100);
        QCOMPARE(slowResult.calls, 1);

        // A closed port: connection refused.
        ServiceConfig c = config();
        // The config was taken before the server is destroyed, so it still names the now-closed
        // port.
        m_server.reset(); // nothing listens on its port any more
        // A new, unstarted server keeps m_server non-null for cleanup.
        m_server = std::make_unique<FakeHttpServer>(); // for cleanup()
        PrayerService refused(*m_store, *m_nam, c);
        Capture<HttpResult> err;
        refused.get(QStringLiteral("/ok"), err.cb());
        QTRY_VERIFY_WITH_TIMEOUT(err.got, kWait);
        QCOMPARE(err.value.status, 0);
        QVERIFY(!err.value.error.isEmpty());
        QCOMPARE(err.calls, 1);
    }

    void failingCacheWriteStillUsesBody()
    {
        // Every store write fails. The fetched body is still parsed and answered, but nothing is
        // cached, so the next day of the same month is fetched again.
        m_store->failWrites = true;
        m_server->route(monthPath(QStringLiteral("SGR01"), 2024, 3),
                        jsonReply(Fixtures::jakimMonth(QStringLiteral("SGR01"), 2024, 3)));
        const DayResult r = forDate(QStringLiteral("SGR01"), QDate(2024, 3, 12));
        QVERIFY(r);
        QCOMPARE(r->hijri, QStringLiteral("1445-09-01"));
        QVERIFY(forDate(QStringLiteral("SGR01"), QDate(2024, 3, 13)));
        QCOMPARE(m_server->requests().size(), 2); // nothing cached: fetched again
    }

    void zoneCodeIsOneEncodedSegment()
    {
        const QString zone = QStringLiteral("A/B?C");
        // The zone code is percent-encoded as a single path segment, with / as %2F and ? as %3F.
        // Its cache key keeps the code as given, and the second day comes from that entry.
        m_server->route(QStringLiteral("/v2/solat/A%2FB%3FC?year=2024&month=2"),
                        jsonReply(Fixtures::jakimMonth(QStringLiteral("SGR01"), 2024, 2)));
        const DayResult r = forDate(zone, QDate(2024, 2, 29));
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().target, QStringLiteral("/v2/solat/A%2FB%3FC?year=2024&month=2"));
        QVERIFY(r);
        QVERIFY(m_store->read(QStringLiteral("solat_A/B?C_2024_2")));
        QVERIFY(forDate(zone, QDate(2024, 2, 1)));
        QCOMPARE(m_server->requests().size(), 1);
    }

    // --- zone catalogue -------------------------------------------------

    void allZonesNetworkThenCacheThenEmpty()
    {
        // The catalogue is fetched and its raw text stored under zones_cache. The later failures
        // fall back to that text.
        const QByteArray catalogue = Fixtures::zonesJson();
        m_server->route(QStringLiteral("/zones"), jsonReply(catalogue));

        auto fresh = zones();
        QVERIFY(fresh.error.isEmpty());
        QVERIFY(fresh.zones.size() > 50);
        QCOMPARE(fresh.zones.first(), (JakimZone{"JHR01", "Johor", "Pulau Aur dan Pulau Pemanggil"}));
        QCOMPARE(m_store->read(QStringLiteral("zones_cache")), std::optional<QString>(QString::fromUtf8(catalogue)));

        // The service is down: the cache answers.
        m_server->route(QStringLiteral("/zones"), jsonReply("down", 503));
        // A 503 answer falls back to the stored catalogue and still reports an empty error.
        auto cached = zones();
        QVERIFY(cached.error.isEmpty());
        QCOMPARE(cached.zones, fresh.zones);

        // Timed out: the cache answers too.
        auto slow = jsonReply(catalogue);
        // A time-out falls back to the cache the same way.
        slow.neverAnswer = true;
        m_server->route(QStringLiteral("/zones"), slow);
        QCOMPARE(zones().zones, fresh.zones);

        // Neither service nor cache.
        m_store = std::make_unique<MemoryStore>();
        // The store is replaced, so both services are rebuilt over the new one. With neither
        // network nor cache, the result is an empty list and still an empty error.
        m_prayers = std::make_unique<PrayerService>(*m_store, *m_nam, config());
        useProvider(&m_positions);
        m_server->route(QStringLiteral("/zones"), jsonReply("down", 500));
        auto none = zones();
        QVERIFY(none.error.isEmpty());
        QVERIFY(none.zones.isEmpty());
    }

    void allZonesFailingCacheWriteIgnored()
    {
        // A failed cache write does not affect the fetched list.
        m_store->failWrites = true;
        m_server->route(QStringLiteral("/zones"), jsonReply(Fixtures::zonesJson()));
        auto r = zones();
        QVERIFY(r.error.isEmpty());
        QVERIFY(!r.zones.isEmpty());
    }

    void allZonesUndecodable_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fromCache");
        // Undecodable text, from cache or network, gives a non-empty error and no zones. The
        // catalogue must be a JSON array of objects whose three fields are all strings.
        QTest::newRow("cached object") << QByteArray(R"({"zones":[]})") << true;
        QTest::newRow("cached not JSON") << QByteArray("garbage") << true;
        QTest::newRow("fresh object") << QByteArray(R"({"zones":[]})") << false;
        QTest::newRow("fresh element not object") << QByteArray(R"([1])") << false;
        QTest::newRow("fresh missing daerah") << QByteArray(R"([{"jakimCode":"A","negeri":"B"}])") << false;
        QTest::newRow("fresh numeric code") << QByteArray(R"([{"jakimCode":1,"negeri":"B","daerah":"C"}])") << false;
    }
    void allZonesUndecodable()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, fromCache);
        if (fromCache) {
            QVERIFY(m_store->write(QStringLiteral("zones_cache"), QString::fromUtf8(text)));
            // The 500 answer forces the stored text to be used.
            m_server->route(QStringLiteral("/zones"), jsonReply("x", 500));
        } else {
            m_server->route(QStringLiteral("/zones"), jsonReply(text));
        }
        auto r = zones();
        QVERIFY(!r.error.isEmpty());
        QVERIFY(r.zones.isEmpty());
        // Fresh text is cached all the same; the next good answer replaces it.
        QCOMPARE(m_store->read(QStringLiteral("zones_cache")), std::optional<QString>(QString::fromUtf8(text)));
    }

    void parseZoneListKeepsOrderAndIgnoresOtherFields()
    {
        // Order follows the array and unknown fields are ignored. An empty array gives an empty
        // list, and a top-level object throws std::runtime_error.
        const auto z = parseZoneList(R"([{"jakimCode":"B","negeri":"n","daerah":"d","x":1},{"jakimCode":"A","negeri":"m","daerah":"e"}])");
        QCOMPARE(z.size(), 2);
        QCOMPARE(z[0], (JakimZone{"B", "n", "d"}));
        QCOMPARE(z[1], (JakimZone{"A", "m", "e"}));
        QVERIFY(parseZoneList("[]").isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseZoneList("{}"));
    }

    // --- coordinates and detection --------------------------------------

    void positionFromProviderSkipsIpGeo()
    {
        // The provider answers, so its coordinates go straight to the lookup, with 101 written as
        // 101.0. The geolocation route is set up but must not be asked.
        m_positions.answer = std::pair{3.139, 101.0};
        m_server->route(QStringLiteral("/ipgeo"), jsonReply(kIpGeoOk));
        m_server->route(QStringLiteral("/zones/3.139/101.0"), jsonReply(kLookupBody));

        const ZoneResult z = detect();
        QVERIFY(z);
        QCOMPARE(*z, (ZoneInfo{"SGR01", "Petaling, Selangor"}));
        QCOMPARE(m_positions.calls, 1);
        QCOMPARE(m_positions.lastTimeoutMs, kShortTimeoutMs);
        QCOMPARE(m_server->count(QStringLiteral("/ipgeo")), 0);
        QCOMPARE(m_server->count(QStringLiteral("/zones/")), 1);
        // The detected zone is stored as code|label under last_zone, and lastZone reads it back.
        QCOMPARE(m_store->read(QStringLiteral("last_zone")), std::optional<QString>(QStringLiteral("SGR01|Petaling, Selangor")));
        QCOMPARE(m_location->lastZone(), z);
    }

    void synchronousProviderStillAsynchronous()
    {
        m_positions.answer = std::pair{3.139, 101.0};
        // The provider answers inside currentPosition itself, yet coords must still not call back
        // before returning.
        m_positions.synchronous = true;
        Capture<CoordResult> c;
        m_location->coords(c.cb());
        QVERIFY(!c.got);
        QTRY_VERIFY_WITH_TIMEOUT(c.got, kWait);
        QCOMPARE(c.value, (CoordResult{std::pair{3.139, 101.0}}));
    }

    void ipGeoWhenProviderFails_data()
    {
        QTest::addColumn<int>("mode"); // 0 null provider, 1 provider none, 2 never answers, 3 NaN
        QTest::newRow("no OS location service") << 0;
        QTest::newRow("provider fails") << 1;
        QTest::newRow("provider never answers") << 2;
        QTest::newRow("provider gives NaN") << 3;
    }
    void ipGeoWhenProviderFails()
    {
        QFETCH(int, mode);
        // Mode 0 rebuilds the service with no provider at all.
        if (mode == 0)
            useProvider(nullptr);
        m_positions.answer = std::nullopt;
        m_positions.never = mode == 2;
        // A NaN latitude is treated like having no position.
        if (mode == 3)
            m_positions.answer = std::pair{std::nan(""), 101.0};
        // In every mode detection falls back to geolocation once, then looks up those coordinates.
        // In mode 2 the fallback starts only after positionTimeoutMs passes.
        m_server->route(QStringLiteral("/ipgeo"), jsonReply(kIpGeoOk));
        m_server->route(QStringLiteral("/zones/3.139/101.6869"), jsonReply(kLookupBody));

        Capture<ZoneResult> c;
        m_location->detectZone(c.cb());
        QTRY_VERIFY_WITH_TIMEOUT(c.got, kWait);
        QVERIFY(c.value);
        QCOMPARE(c.value->code, QStringLiteral("SGR01"));
        QCOMPARE(m_server->count(QStringLiteral("/ipgeo")), 1);
        QCOMPARE(m_server->requests().first().target, QStringLiteral("/ipgeo"));
        QCOMPARE(m_server->requests().first().method, QByteArray("GET"));
        // The provider is asked once, unless there is none.
        QCOMPARE(m_positions.calls, mode == 0 ? 0 : 1);
        QTest::qWait(50);
        QCOMPARE(c.calls, 1);
    }

    void ipGeoAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("found");
        // The HTTP status is not examined. success must be the boolean true, and both coordinates
        // must be numbers, integers included. Anything else means no coordinates.
        QTest::newRow("ok") << QByteArray(kIpGeoOk) << 200 << true;
        QTest::newRow("status not examined") << QByteArray(kIpGeoOk) << 500 << true;
        QTest::newRow("integers") << QByteArray(R"({"success":true,"latitude":3,"longitude":101})") << 200 << true;
        QTest::newRow("success false") << QByteArray(R"({"success":false,"latitude":3.1,"longitude":101.6})") << 200 << false;
        QTest::newRow("success text") << QByteArray(R"({"success":"true","latitude":3.1,"longitude":101.6})") << 200 << false;
        QTest::newRow("success missing") << QByteArray(R"({"latitude":3.1,"longitude":101.6})") << 200 << false;
        QTest::newRow("latitude text") << QByteArray(R"({"success":true,"latitude":"3.1","longitude":101.6})") << 200 << false;
        QTest::newRow("longitude missing") << QByteArray(R"({"success":true,"latitude":3.1})") << 200 << false;
        QTest::newRow("not object") << QByteArray(R"([true])") << 200 << false;
        QTest::newRow("not JSON") << QByteArray("nope") << 200 << false;
    }
    void ipGeoAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, found);
        // With no provider, geolocation is the only source of coordinates.
        useProvider(nullptr);
        m_server->route(QStringLiteral("/ipgeo"), jsonReply(body, status));
        m_server->routePrefix(QStringLiteral("/zones/"), jsonReply(kLookupBody));

        const ZoneResult z = detect();
        QCOMPARE(z.has_value(), found);
        // Without coordinates no lookup is sent, and last_zone stays unwritten.
        QCOMPARE(m_server->count(QStringLiteral("/zones/")), found ? 1 : 0); // no lookup without coordinates
        if (!found)
            QVERIFY(!m_store->read(QStringLiteral("last_zone")));
    }

    void ipGeoTimeout()
    {
        useProvider(nullptr);
        auto slow = jsonReply(kIpGeoOk);
        slow.neverAnswer = true;
        // Geolocation that never answers must end in none within the time-out plus 2000 ms.
        m_server->route(QStringLiteral("/ipgeo"), slow);
        QElapsedTimer t;
        t.start();
        Capture<CoordResult> c;
        m_location->coords(c.cb());
        QTRY_VERIFY_WITH_TIMEOUT(c.got, kWait);
        QVERIFY(!c.value);
        QVERIFY(t.elapsed() < kShortTimeoutMs + 2000);
    }

    void labels_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ZoneResult>("zone");
        // The label is the district, a comma, then the state. A known state code such as SGR or
        // WLY becomes its name, with W.P. for WLY. A full name or a lower-case code is kept as
        // given, and a number becomes its text.
        const auto zi = [](const char *code, const char *label) { return ZoneResult{ZoneInfo{code, label}}; };
        QTest::newRow("state code") << QByteArray(kLookupBody) << zi("SGR01", "Petaling, Selangor");
        QTest::newRow("state name")
            << QByteArray(R"({"zone":"SGR01","state":"Selangor","district":"Petaling"})") << zi("SGR01", "Petaling, Selangor");
        QTest::newRow("W.P.") << QByteArray(R"({"zone":"WLY01","state":"WLY","district":"Kuala Lumpur"})")
                              << zi("WLY01", "Kuala Lumpur, W.P.");
        // Without a state the label keeps the trailing comma and space; without a district it is
        // only the state name.
        QTest::newRow("state absent") << QByteArray(R"({"zone":"SGR01","district":"Petaling"})") << zi("SGR01", "Petaling, ");
        QTest::newRow("state null") << QByteArray(R"({"zone":"SGR01","state":null,"district":"Petaling"})")
                                    << zi("SGR01", "Petaling, ");
        QTest::newRow("state number") << QByteArray(R"({"zone":"SGR01","state":7,"district":"Petaling"})")
                                      << zi("SGR01", "Petaling, 7");
        QTest::newRow("state lower-case code") << QByteArray(R"({"zone":"SGR01","state":"sgr","district":"Petaling"})")
                                               << zi("SGR01", "Petaling, sgr");
        QTest::newRow("district absent") << QByteArray(R"({"zone":"SGR01","state":"SGR"})") << zi("SGR01", "Selangor");
        QTest::newRow("district null") << QByteArray(R"({"zone":"SGR01","state":"SGR","district":null})") << zi("SGR01", "Selangor");
        QTest::newRow("extra fields") << QByteArray(R"({"zone":"KDH01","state":"KDH","district":"Kota Setar","x":[1]})")
                                      << zi("KDH01", "Kota Setar, Kedah");
        // A zone that is not a string or is absent, or a body that is not a JSON object, gives no
        // zone.
        QTest::newRow("zone number") << QByteArray(R"({"zone":1,"state":"SGR","district":"Petaling"})") << ZoneResult{};
        QTest::newRow("zone absent") << QByteArray(R"({"state":"SGR","district":"Petaling"})") << ZoneResult{};
        QTest::newRow("not object") << QByteArray(R"(["SGR01"])") << ZoneResult{};
        QTest::newRow("not JSON") << QByteArray("<html>") << ZoneResult{};
    }
    void labels()
    {
        QFETCH(QByteArray, body);
        QFETCH(ZoneResult, zone);
        // These coordinates print exactly as 2.5 and 102.25, so one fixed route catches the
        // lookup.
        m_positions.answer = std::pair{2.5, 102.25};
        m_server->route(QStringLiteral("/zones/2.5/102.25"), jsonReply(body));
        const ZoneResult z = detect();
        QCOMPARE(z, zone);
        // A found zone is stored as code|label; a failed detection leaves last_zone unwritten.
        if (zone)
            QCOMPARE(m_store->read(QStringLiteral("last_zone")), std::optional<QString>(zone->code + "|" + zone->label));
        else
            QVERIFY(!m_store->read(QStringLiteral("last_zone")));
    }

    void lookupPathUsesCoordText()
    {
        m_positions.answer = std::pair{-0.5, 1e-7};
        m_server->routePrefix(QStringLiteral("/zones/"), jsonReply(kLookupBody));
        QVERIFY(detect());
        // coordText writes the negative latitude as -0.5, and 1e-7 without exponent as 0.0000001.
        QCOMPARE(m_server->requests().first().target, QStringLiteral("/zones/-0.5/0.0000001"));
    }

    void detectionFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("failWrite");
        QTest::addColumn<bool>("timeout");
        // A 404, a 500, a lookup time-out and a failing last_zone write each give no zone, with
        // exactly one lookup sent and no retry.
        QTest::newRow("lookup 404") << 404 << false << false;
        QTest::newRow("lookup 500") << 500 << false << false;
        QTest::newRow("lookup time-out") << 200 << false << true;
        QTest::newRow("failing last_zone write") << 200 << true << false;
    }
    void detectionFailures()
    {
        QFETCH(int, status);
        QFETCH(bool, failWrite);
        QFETCH(bool, timeout);
        m_positions.answer = std::pair{3.139, 101.0};
        auto reply = jsonReply(kLookupBody, status);
        reply.neverAnswer = timeout;
        m_server->route(QStringLiteral("/zones/3.139/101.0"), reply);
        m_store->failWrites = failWrite;
        // Even a good lookup answer yields none when last_zone cannot be written.
        QVERIFY(!detect());
        QVERIFY(!m_store->read(QStringLiteral("last_zone")));
        QCOMPARE(m_server->count(QStringLiteral("/zones/")), 1);
    }

    void lastZone_data()
    {
        QTest::addColumn<QString>("stored"); // "<none>" for absent
        QTest::addColumn<ZoneResult>("zone");
        // The code is the text before the first bar, and the label runs to the next bar, so
        // SGR01|A|B gives label A. Text without a bar, including an empty string, gives none.
        QTest::newRow("absent") << "<none>" << ZoneResult{};
        QTest::newRow("no bar") << "SGR01" << ZoneResult{};
        QTest::newRow("empty") << "" << ZoneResult{};
        QTest::newRow("good") << "SGR01|Petaling, Selangor" << ZoneResult{ZoneInfo{"SGR01", "Petaling, Selangor"}};
        QTest::newRow("label with bar is cut") << "SGR01|A|B" << ZoneResult{ZoneInfo{"SGR01", "A"}};
        QTest::newRow("empty label") << "SGR01|" << ZoneResult{ZoneInfo{"SGR01", ""}};
        QTest::newRow("only bar") << "|" << ZoneResult{ZoneInfo{"", ""}};
    }
    void lastZone()
    {
        QFETCH(QString, stored);
        QFETCH(ZoneResult, zone);
        if (stored != QLatin1String("<none>"))
            QVERIFY(m_store->write(QStringLiteral("last_zone"), stored));
        QCOMPARE(m_location->lastZone(), zone);
    }

    // --- the fake server itself -------------------------------------------

    void fakeServerRoutesAndConcurrency()
    {
        // An exact route beats any prefix, and the longer of two matching prefixes wins, so /a/b/c
        // gets longer prefix.
        m_server->route(QStringLiteral("/a?x=1"), jsonReply("exact"));
        m_server->routePrefix(QStringLiteral("/a"), jsonReply("prefix"));
        m_server->routePrefix(QStringLiteral("/a/b"), jsonReply("longer prefix"));
        auto slow = jsonReply("slow");
        slow.delayMs = 200;
        m_server->route(QStringLiteral("/slow"), slow);

        // All seven requests start before any wait, so the two delayed /slow requests are in
        // flight alongside the rest. /zzz matches nothing and gets a 404 with a JSON error body.
        const QStringList paths{"/a?x=1", "/a?x=2", "/a/b/c", "/zzz", "/slow", "/slow", "/a/b"};
        const QList<QByteArray> bodies{"exact", "prefix", "longer prefix", R"({"error":"not found"})", "slow", "slow",
                                       "longer prefix"};
        QList<Capture<HttpResult>> results(paths.size());
        for (qsizetype i = 0; i < paths.size(); ++i)
            m_prayers->get(paths[i], results[i].cb());
        for (qsizetype i = 0; i < paths.size(); ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(results[i].got, kWait);
            QCOMPARE(results[i].value.body, bodies[i]);
            QCOMPARE(results[i].value.status, i == 3 ? 404 : 200);
        }
        QCOMPARE(m_server->requests().size(), paths.size());
        // Four targets start with /a: /a?x=1, /a?x=2, /a/b/c and /a/b.
        QCOMPARE(m_server->count(QStringLiteral("/a")), 4);

        // A handler replaces the routes. It echoes the method, target and Host header, which shows
        // the base URL carries the loopback host and the server's port.
        m_server->setHandler([](const FakeHttpServer::Request &r) {
            return jsonReply(r.method + " " + r.target.toUtf8() + " " + r.headers.value("host"), 202);
        });
        Capture<HttpResult> h;
        m_prayers->get(QStringLiteral("/a?x=1"), h.cb());
        QTRY_VERIFY_WITH_TIMEOUT(h.got, kWait);
        QCOMPARE(h.value.status, 202);
        QCOMPARE(h.value.body, "GET /a?x=1 127.0.0.1:" + QByteArray::number(m_server->port()));
    }

    void fakeServerReadsPostBodies()
    {
        m_server->setHandler([](const FakeHttpServer::Request &r) { return jsonReply(r.body); });
        QNetworkRequest req(QUrl(m_server->baseUrl() + QStringLiteral("/echo")));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // A 200000-byte POST body is read in full and echoed back; header names are looked up in
        // lower case.
        const QByteArray payload(200000, 'x');
        QNetworkReply *reply = m_nam->post(req, payload);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kWait);
        QCOMPARE(reply->readAll(), payload);
        reply->deleteLater();
        QCOMPARE(m_server->requests().last().method, QByteArray("POST"));
        QCOMPARE(m_server->requests().last().headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(m_server->requests().last().body.size(), payload.size());
    }

    void fakeServerRawRequests()
    {
        m_server->setHandler([](const FakeHttpServer::Request &r) { return jsonReply("got:" + r.body); });
        // Sends raw bytes in pieces and collects everything until the server closes. It returns
        // fixed texts if it cannot connect or if the server stays open past kWait.
        auto exchange = [&](const QList<QByteArray> &parts) {
            // Event-driven waits only: the server runs on this same thread.
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_server->port());
            if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, kWait))
                return QByteArray("not connected");
            for (const QByteArray &part : parts) {
                socket.write(part);
                socket.flush();
                QTest::qWait(20); // arrives in pieces
            }
            QByteArray answer;
            QElapsedTimer t;
            t.start();
            // qWait keeps the event loop turning, so the server on this thread can read and answer
            // while the socket is polled every 10 ms.
            while (socket.state() == QAbstractSocket::ConnectedState && t.elapsed() < kWait) {
                QTest::qWait(10);
                answer += socket.readAll();
            }
            if (t.elapsed() >= kWait)
                return QByteArray("server did not close");
            // A last read collects bytes that arrived together with the close.
            answer += socket.readAll();
            return answer;
        };

        // Split head, then a chunked body with an extension and a trailer.
        const QByteArray chunked = exchange({"POST /c HTTP/1.1\r\nHost: x\r\nTransfer-",
                                             "Encoding: chunked\r\n\r\n3;ext=1\r\nabc\r\n",
                                             "2\r\nde\r\n0\r\nX-Trailer: 1\r\n\r\n"});
        // The chunk extension and the trailer are dropped, leaving abcde as the body, and the
        // answer closes the connection.
        QVERIFY2(chunked.startsWith("HTTP/1.1 200 OK\r\n"), chunked.constData());
        QVERIFY(chunked.contains("Connection: close\r\n"));
        QVERIFY(chunked.endsWith("\r\n\r\ngot:abcde"));
        QCOMPARE(m_server->requests().last().body, QByteArray("abcde"));
        // Header names are stored in lower case.
        QCOMPARE(m_server->requests().last().headers.value("transfer-encoding"), QByteArray("chunked"));

        // Content-Length body in two pieces.
        const QByteArray sized = exchange({"PUT /s HTTP/1.1\r\nContent-Length: 6\r\n\r\nabc", "def"});
        // Content-Length 6 makes the server wait for the second piece before answering.
        QVERIFY(sized.endsWith("got:abcdef"));
        QCOMPARE(m_server->requests().last().method, QByteArray("PUT"));

        // Not HTTP: 400, not recorded.
        const qsizetype before = m_server->requests().size();
        // A first line that is not an HTTP request line gets a 400 and is not added to the request
        // list.
        const QByteArray bad = exchange({"hello\r\n\r\n"});
        QVERIFY(bad.startsWith("HTTP/1.1 400 "));
        QCOMPARE(m_server->requests().size(), before);

        // Hang-up after a delay: closed without a byte.
        m_server->setHandler([](const FakeHttpServer::Request &) {
            // After 100 ms the server closes without writing, so exchange returns an empty answer.
            auto r = jsonReply("x");
            r.delayMs = 100;
            r.hangUp = true;
            return r;
        });
        QCOMPARE(exchange({"GET /h HTTP/1.1\r\n\r\n"}), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
