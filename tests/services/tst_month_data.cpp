// The real JAKIM months, fetched over loopback HTTP by PrayerService, give
// exactly the published minutes of tests/data/jakim/expected.tsv.

#include "kv_store.h"
#include "service_test_util.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// One row of expected.tsv: a zone code, a Malaysian date, the seven published times and the hijri
// text that PrayerService must give for that day.
struct ExpectedDay
{
    QString zone;
    QDate date;
    QStringList hm; ///< seven "HH:MM", kPrayers order
    QString hijri;
};

// Reads the table line by line and skips blank lines. Each line must split on tabs into exactly 12
// fields: zone, year, month, day, the seven times in fields 4 to 10, and hijri in field 11. Any
// other count stops the whole run with qFatal, since every data row indexes into this list.
QList<ExpectedDay> readExpected()
{
    QList<ExpectedDay> days;
    const QList<QByteArray> lines = Fixtures::readData(QStringLiteral("jakim/expected.tsv")).split('\n');
    for (const QByteArray &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> f = line.trimmed().split('\t');
        if (f.size() != 12)
            qFatal("expected.tsv: bad line %s", line.constData());
        ExpectedDay d;
        d.zone = QString::fromLatin1(f[0]);
        // toInt gives 0 for a field that is not a number, so a damaged date field yields an
        // invalid QDate rather than failing here.
        d.date = QDate(f[1].toInt(), f[2].toInt(), f[3].toInt());
        for (int i = 4; i < 11; ++i)
            d.hm << QString::fromLatin1(f[i]);
        d.hijri = QString::fromLatin1(f[11]);
        days << d;
    }
    return days;
}

} // namespace

// All slots share one server, one store and one PrayerService. The month cache filled while
// publishedMinutes runs is what eachMonthFetchedOnce then counts, so the slots rely on running in
// declaration order.
class TestMonthData : public QObject
{
    Q_OBJECT

    FakeHttpServer m_server;
    QNetworkAccessManager m_nam;
    MemoryStore m_store;
    std::unique_ptr<PrayerService> m_prayers;
    QList<ExpectedDay> m_expected;
    bool m_nullImsak = false; ///< serve the months with "imsak": null, as the live service does for 2024
    // Every month the handler served, keyed as zone plus year*100+month. Zone SGR01 in month 3 of
    // 2024 is recorded as SGR01202403. The set ignores repeats; the server's request list does
    // not.
    QSet<QString> m_months;

    // Asks for one expected day and compares each time as Malaysian HH:mm, with zero seconds and a
    // local time spec. Passing checkImsak as false skips index 0.
    void checkDay(const ExpectedDay &e, bool checkImsak = true)
    {
        Capture<std::optional<DayTimes>> c;
        // Any local time of the wanted local date; noon is safe in every zone.
        m_prayers->forDate(e.zone, QDateTime(e.date, QTime(12, 0)), c.cb());
        QTRY_VERIFY_WITH_TIMEOUT(c.got, 5000);
        QVERIFY2(c.value, qPrintable(e.zone + e.date.toString(Qt::ISODate)));
        for (int i = checkImsak ? 0 : 1; i < 7; ++i) {
            QCOMPARE(mytHm(c.value->times[i]), e.hm[i]);
            QCOMPARE(c.value->times[i].time().second(), 0);
            QCOMPARE(c.value->times[i].timeSpec(), Qt::LocalTime);
        }
        // Every time falls on the Malaysian date asked for.
        QCOMPARE(c.value->times[1].toTimeZone(QTimeZone(8 * 3600)).date(), e.date);
        QCOMPARE(c.value->hijri, e.hijri);
    }

private slots:
    void initTestCase()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QVERIFY(m_server.start());
        // Prefixing a dummy scheme and host lets QUrl split the raw target into path and query.
        // Section 3 of the path, split on '/', is the zone code after /v2/solat/. Any other path,
        // or a missing or zero year or month, gets a 404.
        m_server.setHandler([this](const FakeHttpServer::Request &r) {
            const QUrl url(QStringLiteral("http://x") + r.target);
            const QString zone = url.path().section(QLatin1Char('/'), 3);
            const QUrlQuery q(url);
            const int y = q.queryItemValue(QStringLiteral("year")).toInt();
            const int m = q.queryItemValue(QStringLiteral("month")).toInt();
            if (!url.path().startsWith(QLatin1String("/v2/solat/")) || y == 0 || m == 0)
                return jsonReply("{}", 404);
            m_months.insert(zone + QString::number(y * 100 + m));
            QByteArray body = Fixtures::jakimMonth(zone, y, m);
            // With m_nullImsak set, each day's imsak becomes null before serving, so the service
            // must supply imsak itself.
            if (m_nullImsak)
                body = editMonth(body, [](ordered_json &d) { d["imsak"] = nullptr; });
            return jsonReply(body);
        });
        ServiceConfig c;
        c.dataBaseUrl = m_server.baseUrl();
        c.dataTimeoutMs = 5000;
        m_prayers = std::make_unique<PrayerService>(m_store, m_nam, c);
        m_expected = readExpected();
        // The row count guards against a shortened table quietly shrinking the data set.
        QCOMPARE(m_expected.size(), 723);
    }

    void publishedMinutes_data()
    {
        QTest::addColumn<int>("index");
        for (qsizetype i = 0; i < m_expected.size(); ++i) {
            const ExpectedDay &e = m_expected[i];
            QTest::addRow("%s %s", qPrintable(e.zone), qPrintable(e.date.toString(Qt::ISODate))) << int(i);
        }
    }
    void publishedMinutes()
    {
        QFETCH(int, index);
        // The first day of a zone's month fetches it; later days of that month come from the
        // shared store.
        checkDay(m_expected[index]);
    }

    // Both counts equal 24 only if publishedMinutes ran first against the same store and no month
    // was fetched twice.
    void eachMonthFetchedOnce()
    {
        // 24 month files; every zone-day after the first of its month came from the cache.
        QCOMPARE(m_months.size(), 24);
        QCOMPARE(m_server.requests().size(), 24);
    }

    void monthEndsAndLeapDay()
    {
        // Spot checks that the table really covers the edges.
        QSet<QString> seen;
        for (const ExpectedDay &e : std::as_const(m_expected))
            seen.insert(e.zone + e.date.toString(Qt::ISODate));
        QVERIFY(seen.contains(QStringLiteral("SGR012024-02-29")));
        QVERIFY(seen.contains(QStringLiteral("WLY012025-02-28")));
        QVERIFY(!seen.contains(QStringLiteral("WLY012025-02-29")));
        QVERIFY(seen.contains(QStringLiteral("SBH072024-01-31")));
        QVERIFY(seen.contains(QStringLiteral("JHR022024-04-30")));
        // A 28-day month does not answer day 29.
        bool malformed = true;
        // Day 29 of a 28-day month gives no answer but leaves malformed false: a missing day is
        // not a broken body.
        QVERIFY(!parseMonthDay(Fixtures::jakimMonth(QStringLiteral("WLY01"), 2025, 2), 29, &malformed));
        QVERIFY(!malformed);
    }

    void nullImsakGivesJakimImsak()
    {
        // Set A's real imsak is always fajr - 10 min, so the mend reproduces it.
        m_store = MemoryStore{};
        // A fresh store and request log force each month to be fetched again, now with imsak null.
        // checkDay still compares index 0, so the supplied imsak must equal the published one.
        m_server.clearRequests();
        m_nullImsak = true;
        int checked = 0;
        for (const ExpectedDay &e : std::as_const(m_expected)) {
            if (e.date.year() != 2024)
                continue;
            checkDay(e);
            // Stops at the first failing day instead of repeating the failure for hundreds of
            // rows.
            if (QTest::currentTestFailed())
                return;
            ++checked;
        }
        QCOMPARE(checked, 605);
        // 605 days come from 20 month files, again one request per zone and month.
        QCOMPARE(m_server.requests().size(), 20);
    }
};

QTEST_GUILESS_MAIN(TestMonthData)
#include "tst_month_data.moc"
