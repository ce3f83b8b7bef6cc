/*
 * Tests the phase engine's free functions: computePhase, which turns a masjid configuration, an
 * optional day of seven prayer instants and a moment into a Phase of kind, prayer index and
 * [start, end), plus iqamahKeyFor, the fixed tables, Phase::samePhase and puasaReminders. Days
 * come from dayOf with fixed local times or from a month fixture, and configurations are built
 * from JSON text by configOf. Results are compared as text through describe, so a failing row
 * prints kind, index and local times. Data-driven slots pair a _data method that adds rows with a
 * method that fetches them by column name, and the rows are rerun with the same instant in UTC to
 * show that only the instant matters, not its time spec.
 */
#include "fixtures.h"
#include "json_util.h"
#include "masjid_config.h"
#include "phase_engine.h"

#include <QTest>

namespace {

// Wall-clock dates without a daylight-saving change in either test zone.
const QDate kThursday(2024, 3, 14);
const QDate kFriday(2024, 3, 15);
const QDate kSunday(2024, 3, 17);

// Builds an instant in the test process's local zone, so the engine sees the wall-clock times
// written in the rows; toUTC copies of it must then give the same answers.
QDateTime at(const QDate &d, const QTime &t)
{
    return QDateTime(d, t); // local time
}

/// A day with fixed local times: Imsak 05:40, Subuh 05:50, Syuruk 07:05,
/// Zohor 13:15, Asar 16:30, Maghrib 19:25, Isyak 20:40.
DayTimes dayOf(const QDate &d)
{
    DayTimes day;
    day.hijri = QStringLiteral("1445-09-04");
    // Index order 0 to 6 matches the names in the comment above, so times[1] is Subuh, times[3]
    // Zohor and times[4] Asar, the indices kIqamahPrayers uses.
    const QTime times[7] = {QTime(5, 40), QTime(5, 50), QTime(7, 5), QTime(13, 15),
                            QTime(16, 30), QTime(19, 25), QTime(20, 40)};
    for (int i = 0; i < 7; ++i)
        day.times[std::size_t(i)] = at(d, times[i]);
    return day;
}

MasjidConfig configOf(const QByteArray &text)
{
    // Every row's document is valid JSON; the rows vary field types and values, not syntax.
    return MasjidConfig(ordered_json::parse(text.toStdString()));
}

const char *kindName(PhaseKind k)
{
    switch (k) {
    case PhaseKind::normal: return "normal";
    case PhaseKind::iqamah: return "iqamah";
    case PhaseKind::solat: return "solat";
    case PhaseKind::jumaat: return "jumaat";
    case PhaseKind::rest: return "rest";
    }
    // Reached only for a value outside the five enumerators, such as a cast integer, so describe
    // still prints something.
    return "?";
}

/// "kind index start-end" in local wall-clock time, for readable failures.
QString describe(const Phase &p)
{
    // prayerIndex is printed as stored, so normal and rest phases show -1.
    QString s = QStringLiteral("%1 %2").arg(QLatin1String(kindName(p.kind))).arg(p.prayerIndex);
    // Times are left out only when both are invalid; converting to local time makes a phase
    // computed from a UTC now print the same as one computed from local now.
    if (p.start.isValid() || p.end.isValid()) {
        s += QStringLiteral(" %1-%2").arg(p.start.toLocalTime().time().toString(QStringLiteral("HH:mm:ss.zzz")),
                                          p.end.toLocalTime().time().toString(QStringLiteral("HH:mm:ss.zzz")));
    }
    return s;
}

QString utf8(const char *text)
{
    // Non-ASCII reminder text is written as escaped UTF-8 bytes and decoded here, so the expected
    // strings do not depend on how the source file is saved.
    return QString::fromUtf8(text);
}

} // namespace

// QTest runs each private slot as a test function; a slot named X_data supplies rows, and QTest
// then calls slot X once per row.
class TestPhaseEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prayerTable();
    void iqamahKeyFor_data();
    void iqamahKeyFor();
    void computePhase_data();
    void computePhase();
    void exactInstants();
    void todayUnknown();
    void invalidPrayerTime();
    void fridayByLocalCalendar();
    void samePhase();
    void jakimFixtureDay();
    void puasaReminders_data();
    void puasaReminders();
};

void TestPhaseEngine::prayerTable()
{
    // Only five prayers have an iqamah; Imsak (0) and Syuruk (2) are left out, so the stored
    // indices skip those two.
    QCOMPARE(kIqamahPrayers.size(), std::size_t(5));
    const char *keys[] = {"subuh", "zohor", "asar", "maghrib", "isyak"};
    const int indices[] = {1, 3, 4, 5, 6};
    for (std::size_t i = 0; i < 5; ++i) {
        QCOMPARE(QByteArray(kIqamahPrayers[i].key), QByteArray(keys[i]));
        QCOMPARE(kIqamahPrayers[i].index, indices[i]);
    }
    // Pins the numeric values of the kinds; reordering the enum fails here.
    QCOMPARE(int(PhaseKind::normal), 0);
    QCOMPARE(int(PhaseKind::iqamah), 1);
    QCOMPARE(int(PhaseKind::solat), 2);
    QCOMPARE(int(PhaseKind::jumaat), 3);
    QCOMPARE(int(PhaseKind::rest), 4);
    // kHijriMonths is zero-based: Hijri month 5 is at index 4 and month 12 at index 11, the same
    // offset the Bidh reminders use for their month names.
    QCOMPARE(QByteArray(kHijriMonths[4]), QByteArray("Jamadilawal"));
    QCOMPARE(QByteArray(kHijriMonths[11]), QByteArray("Zulhijjah"));
}

void TestPhaseEngine::iqamahKeyFor_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key"); // empty: none
    QTest::newRow("0 Imsak") << 0 << QString();
    QTest::newRow("1 Subuh") << 1 << QStringLiteral("subuh");
    QTest::newRow("2 Syuruk") << 2 << QString();
    QTest::newRow("3 Zohor") << 3 << QStringLiteral("zohor");
    QTest::newRow("4 Asar") << 4 << QStringLiteral("asar");
    QTest::newRow("5 Maghrib") << 5 << QStringLiteral("maghrib");
    QTest::newRow("6 Isyak") << 6 << QStringLiteral("isyak");
    // Indices on either side of the 0 to 6 range give no key.
    QTest::newRow("-1") << -1 << QString();
    QTest::newRow("7") << 7 << QString();
}

void TestPhaseEngine::iqamahKeyFor()
{
    QFETCH(int, index);
    QFETCH(QString, key);
    // The leading :: selects the free function, since inside the class the slot of the same name
    // would be found first.
    const std::optional<QString> got = ::iqamahKeyFor(index);
    // An empty key column stands for no key, so those rows check for an empty optional instead of
    // comparing values.
    if (key.isEmpty())
        QVERIFY(!got);
    else
        QCOMPARE(got, std::optional<QString>(key));
}

void TestPhaseEngine::computePhase_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("includeRest");
    QTest::addColumn<QString>("expected");

    // Appends one data row; includeRest defaults to true, so only the rows that test the flag pass
    // it.
    auto row = [](const char *tag, const char *doc, const QDate &d, const QTime &t, const char *expected,
                  bool includeRest = true) {
        QTest::newRow(tag) << QByteArray(doc) << d << t << includeRest << QString::fromLatin1(expected);
    };
    // Subuh 05:50, delay 15, prayer 10.
    const char *subuh = R"({"iqamah":{"subuh":15},"solatMinutes":10})";
    // Windows are half-open: 1 ms before the prayer time is normal, the prayer instant starts
    // iqamah, and each end instant already belongs to the next phase. Here 05:50 + 15 gives iqamah
    // to 06:05, then 10 minutes of solat to 06:15.
    row("subuh 05:49:59.999", subuh, kThursday, QTime(5, 49, 59, 999), "normal -1");
    row("subuh 05:50", subuh, kThursday, QTime(5, 50), "iqamah 1 05:50:00.000-06:05:00.000");
    row("subuh 06:04:59", subuh, kThursday, QTime(6, 4, 59), "iqamah 1 05:50:00.000-06:05:00.000");
    row("subuh 06:04:59.999", subuh, kThursday, QTime(6, 4, 59, 999), "iqamah 1 05:50:00.000-06:05:00.000");
    row("subuh 06:05", subuh, kThursday, QTime(6, 5), "solat 1 06:05:00.000-06:15:00.000");
    row("subuh 06:14:59.999", subuh, kThursday, QTime(6, 14, 59, 999), "solat 1 06:05:00.000-06:15:00.000");
    row("subuh 06:15", subuh, kThursday, QTime(6, 15), "normal -1");
    // Friday changes only Zohor; Subuh keeps its ordinary iqamah.
    row("subuh on Friday", subuh, kFriday, QTime(5, 50), "iqamah 1 05:50:00.000-06:05:00.000");
    // Inside a rest window, the instant just before Subuh is reported as rest.
    row("subuh in rest 05:49:59.999", R"({"rest":{"enabled":true,"start":"01:00","end":"07:00"}})", kThursday,
        QTime(5, 49, 59, 999), "rest -1");

    // Friday: Zohor 13:15, sermon 30, Friday prayer 15; the stored Zohor
    // delay of 45 and prayer length of 5 play no part.
    const char *friday = R"({"khutbahMinutes":30,"jumaatSolatMinutes":15,"iqamah":{"zohor":45},"solatMinutes":5})";
    // On Friday Zohor becomes jumaat for khutbahMinutes (13:15 + 30 = 13:45), then solat for
    // jumaatSolatMinutes (13:45 + 15 = 14:00).
    row("friday 13:14:59.999", friday, kFriday, QTime(13, 14, 59, 999), "normal -1");
    row("friday 13:15", friday, kFriday, QTime(13, 15), "jumaat 3 13:15:00.000-13:45:00.000");
    row("friday 13:44:59.999", friday, kFriday, QTime(13, 44, 59, 999), "jumaat 3 13:15:00.000-13:45:00.000");
    row("friday 13:45", friday, kFriday, QTime(13, 45), "solat 3 13:45:00.000-14:00:00.000");
    row("friday 13:59:59.999", friday, kFriday, QTime(13, 59, 59, 999), "solat 3 13:45:00.000-14:00:00.000");
    row("friday 14:00", friday, kFriday, QTime(14, 0), "normal -1");
    // Asar on Friday follows the ordinary rules: no asar key gives a 10 minute delay, 16:30 to
    // 16:40.
    row("friday asar", friday, kFriday, QTime(16, 30), "iqamah 4 16:30:00.000-16:40:00.000");
    // The same times on a Thursday, with the default delay and length.
    row("thursday 13:15", "{}", kThursday, QTime(13, 15), "iqamah 3 13:15:00.000-13:25:00.000");
    // Defaults on a weekday: a 10 minute Zohor delay, 13:15 to 13:25, then 10 minutes of solat to
    // 13:35.
    row("thursday 13:25", "{}", kThursday, QTime(13, 25), "solat 3 13:25:00.000-13:35:00.000");
    row("thursday 13:34:59.999", "{}", kThursday, QTime(13, 34, 59, 999), "solat 3 13:25:00.000-13:35:00.000");
    row("thursday 13:35", "{}", kThursday, QTime(13, 35), "normal -1");
    // The Friday document on a Thursday: the sermon keys are ignored and the stored Zohor delay
    // applies, 13:15 + 45 = 14:00.
    row("thursday 13:45", friday, kThursday, QTime(13, 45), "iqamah 3 13:15:00.000-14:00:00.000");
    // With no keys at all, Friday defaults to 30 minutes of sermon and 15 of prayer.
    row("friday defaults 13:15", "{}", kFriday, QTime(13, 15), "jumaat 3 13:15:00.000-13:45:00.000");
    row("friday defaults 13:45", "{}", kFriday, QTime(13, 45), "solat 3 13:45:00.000-14:00:00.000");

    // Maghrib 19:25 delay 60, prayer 60; Isyak 20:40 delay 10.
    const char *overlap = R"({"iqamah":{"maghrib":60,"isyak":10},"solatMinutes":60})";
    // Maghrib's iqamah 19:25 to 20:25 and solat 20:25 to 21:25 cover Isyak's own iqamah, 20:40 to
    // 20:50.
    row("overlap 19:25", overlap, kThursday, QTime(19, 25), "iqamah 5 19:25:00.000-20:25:00.000");
    row("overlap 20:25", overlap, kThursday, QTime(20, 25), "solat 5 20:25:00.000-21:25:00.000");
    // While windows of two prayers both contain now, the earlier prayer's phase is reported.
    row("overlap 20:40", overlap, kThursday, QTime(20, 40), "solat 5 20:25:00.000-21:25:00.000");
    row("overlap 20:45", overlap, kThursday, QTime(20, 45), "solat 5 20:25:00.000-21:25:00.000");
    // When Maghrib's solat ends at 21:25, Isyak's solat (20:50 + 60 = 21:50) is still running and
    // keeps its own start of 20:50, so a start can lie before the previous phase's end.
    row("overlap 21:25", overlap, kThursday, QTime(21, 25), "solat 6 20:50:00.000-21:50:00.000");
    row("overlap 21:49:59.999", overlap, kThursday, QTime(21, 49, 59, 999), "solat 6 20:50:00.000-21:50:00.000");
    row("overlap 21:50", overlap, kThursday, QTime(21, 50), "normal -1");

    // Zero minutes.
    row("iqamah 0, 16:29:59.999", R"({"iqamah":{"asar":0}})", kThursday, QTime(16, 29, 59, 999), "normal -1");
    // A zero delay removes the iqamah phase, and solat starts at the prayer time itself.
    row("iqamah 0, 16:30", R"({"iqamah":{"asar":0}})", kThursday, QTime(16, 30),
        "solat 4 16:30:00.000-16:40:00.000");
    row("iqamah 0, 16:40", R"({"iqamah":{"asar":0}})", kThursday, QTime(16, 40), "normal -1");
    row("solat 0, 06:04:59", R"({"solatMinutes":0})", kThursday, QTime(6, 4, 59), "iqamah 1 05:50:00.000-06:05:00.000");
    // A zero prayer length goes straight to normal when iqamah ends.
    row("solat 0, 06:05", R"({"solatMinutes":0})", kThursday, QTime(6, 5), "normal -1");
    // With both zero the prayer has no window at all.
    row("iqamah and solat 0", R"({"iqamah":{"subuh":0},"solatMinutes":0})", kThursday, QTime(5, 50), "normal -1");
    // A zero sermon starts the 15 minute Friday prayer at Zohor, 13:15 to 13:30.
    row("sermon 0, 13:15", R"({"khutbahMinutes":0})", kFriday, QTime(13, 15), "solat 3 13:15:00.000-13:30:00.000");
    row("sermon 0, 13:30", R"({"khutbahMinutes":0})", kFriday, QTime(13, 30), "normal -1");
    row("sermon and prayer 0", R"({"khutbahMinutes":0,"jumaatSolatMinutes":0})", kFriday, QTime(13, 15),
        "normal -1");
    // With a zero Friday prayer the sermon still runs to 13:45, and 13:45 is already normal.
    row("friday prayer 0", R"({"jumaatSolatMinutes":0})", kFriday, QTime(13, 45), "normal -1");

    // Durations read with _int and clamped.
    row("delay 75 -> 60", R"({"iqamah":{"subuh":75}})", kThursday, QTime(6, 49, 59),
        "iqamah 1 05:50:00.000-06:50:00.000");
    // Numeric text is read as its number. Text that is not a number falls back to 10 minutes,
    // while a missing subuh key gives 15, as in the rows above.
    row("delay text 12", R"({"iqamah":{"subuh":"12"}})", kThursday, QTime(5, 50), "iqamah 1 05:50:00.000-06:02:00.000");
    row("delay abc -> 10", R"({"iqamah":{"subuh":"abc"}})", kThursday, QTime(5, 50),
        "iqamah 1 05:50:00.000-06:00:00.000");
    // Negative values clamp to 0, which removes the iqamah as in the zero rows.
    row("delay -5 -> 0", R"({"iqamah":{"subuh":-5}})", kThursday, QTime(5, 50), "solat 1 05:50:00.000-06:00:00.000");
    // A non-object iqamah field makes every delay fall back to 10 minutes.
    row("iqamah not an object", R"({"iqamah":[1]})", kThursday, QTime(5, 50), "iqamah 1 05:50:00.000-06:00:00.000");
    // Fractions are truncated, not rounded, and prayer lengths clamp at 60.
    row("solat 7.8 -> 7", R"({"solatMinutes":7.8})", kThursday, QTime(6, 5), "solat 1 06:05:00.000-06:12:00.000");
    row("solat 99 -> 60", R"({"solatMinutes":99})", kThursday, QTime(6, 5), "solat 1 06:05:00.000-07:05:00.000");
    // The sermon clamps at 90 minutes (13:15 + 90 = 14:45). Text 45 is read as a number, and null
    // falls back to 30.
    row("sermon 120 -> 90", R"({"khutbahMinutes":120})", kFriday, QTime(13, 15), "jumaat 3 13:15:00.000-14:45:00.000");
    row("sermon text 45", R"({"khutbahMinutes":"45"})", kFriday, QTime(13, 15), "jumaat 3 13:15:00.000-14:00:00.000");
    row("sermon null -> 30", R"({"khutbahMinutes":null})", kFriday, QTime(13, 15), "jumaat 3 13:15:00.000-13:45:00.000");
    row("friday prayer 61 -> 60", R"({"jumaatSolatMinutes":61})", kFriday, QTime(13, 45),
        "solat 3 13:45:00.000-14:45:00.000");
    // A bool is not read as a number, so the 15 minute default applies.
    row("friday prayer bool -> 15", R"({"jumaatSolatMinutes":true})", kFriday, QTime(13, 45),
        "solat 3 13:45:00.000-14:00:00.000");

    // Rest period.
    const char *night = R"({"rest":{"enabled":true,"start":"23:30","end":"04:30"}})";
    // A window whose end is before its start wraps past midnight: [23:30, 04:30), with the start
    // counted and the end not.
    row("rest 23:29", night, kThursday, QTime(23, 29), "normal -1");
    row("rest 23:29:59.999", night, kThursday, QTime(23, 29, 59, 999), "normal -1");
    row("rest 23:30", night, kThursday, QTime(23, 30), "rest -1");
    // 00:00 on the same date counts, so only the time of day is checked against the window, not
    // which night it belongs to.
    row("rest 00:00", night, kThursday, QTime(0, 0), "rest -1");
    row("rest 04:29", night, kThursday, QTime(4, 29), "rest -1");
    row("rest 04:29:59.999", night, kThursday, QTime(4, 29, 59, 999), "rest -1");
    row("rest 04:30", night, kThursday, QTime(4, 30), "normal -1");
    // A window inside one day, [01:00, 05:00).
    const char *early = R"({"rest":{"enabled":true,"start":"01:00","end":"05:00"}})";
    row("early 00:59", early, kThursday, QTime(0, 59), "normal -1");
    row("early 01:00", early, kThursday, QTime(1, 0), "rest -1");
    row("early 04:59", early, kThursday, QTime(4, 59), "rest -1");
    row("early 05:00", early, kThursday, QTime(5, 0), "normal -1");
    // Equal start and end make an empty window, not a whole day.
    const char *equal = R"({"rest":{"enabled":true,"start":"04:00","end":"04:00"}})";
    row("equal 03:59", equal, kThursday, QTime(3, 59), "normal -1");
    row("equal 04:00", equal, kThursday, QTime(4, 0), "normal -1");
    row("equal 04:01", equal, kThursday, QTime(4, 1), "normal -1");
    row("rest off", R"({"rest":{"enabled":false,"start":"23:30","end":"04:30"}})", kThursday, QTime(23, 30),
        "normal -1");
    // enabled must be a JSON bool; the string "true" leaves rest off.
    row("rest enabled text", R"({"rest":{"enabled":"true"}})", kThursday, QTime(23, 30), "normal -1");
    // Unreadable start and end fall back to default times whose window includes 23:30.
    row("rest bad start falls back", R"({"rest":{"enabled":true,"start":5,"end":"x"}})", kThursday,
        QTime(23, 30), "rest -1");
    const char *dawn = R"({"rest":{"enabled":true,"start":"04:00","end":"07:00"}})";
    // A prayer phase takes precedence over rest; rest resumes at the instant the phase ends at
    // 06:15, and it also covers the time before Subuh.
    row("prayer beats rest 05:50", dawn, kThursday, QTime(5, 50), "iqamah 1 05:50:00.000-06:05:00.000");
    row("prayer beats rest 06:05", dawn, kThursday, QTime(6, 5), "solat 1 06:05:00.000-06:15:00.000");
    row("rest after prayer 06:15", dawn, kThursday, QTime(6, 15), "rest -1");
    row("rest before prayer 05:49", dawn, kThursday, QTime(5, 49), "rest -1");
    // With includeRest false, rest is never reported, but prayer phases are unchanged.
    row("includeRest false 23:30", night, kThursday, QTime(23, 30), "normal -1", false);
    row("includeRest false 05:00", dawn, kThursday, QTime(5, 0), "normal -1", false);
    row("includeRest false prayer", dawn, kThursday, QTime(5, 50), "iqamah 1 05:50:00.000-06:05:00.000", false);
}

void TestPhaseEngine::computePhase()
{
    QFETCH(QByteArray, document);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(bool, includeRest);
    QFETCH(QString, expected);

    const MasjidConfig config = configOf(document);
    // dayOf always returns a day; it is wrapped in optional to match computePhase's parameter.
    const std::optional<DayTimes> today = dayOf(date);
    const QDateTime now = at(date, time);
    const Phase p = ::computePhase(config, today, now, includeRest);
    QCOMPARE(describe(p), expected);
    // Normal and rest carry no prayer and no interval; every other kind must contain now in
    // [start, end).
    if (p.kind == PhaseKind::normal || p.kind == PhaseKind::rest) {
        QCOMPARE(p.prayerIndex, -1);
        QVERIFY(!p.start.isValid());
        QVERIFY(!p.end.isValid());
    } else {
        QVERIFY(p.start <= now);
        QVERIFY(now < p.end);
    }
    // The same instant given in UTC gives the same answer.
    QCOMPARE(describe(::computePhase(config, today, now.toUTC(), includeRest)), expected);
    // Calling without the flag must match includeRest true, so only those rows check the default
    // argument.
    if (includeRest)
        QCOMPARE(describe(::computePhase(config, today, now)), expected); // the default
}

void TestPhaseEngine::exactInstants()
{
    const std::optional<DayTimes> today = dayOf(kThursday);
    // A default-constructed config gives Subuh a 15 minute delay, starting exactly at the stored
    // instant and ending in local time spec.
    const Phase p = ::computePhase(MasjidConfig(), today, at(kThursday, QTime(5, 50)));
    QCOMPARE(p.start, today->times[1]);
    QCOMPARE(p.start.msecsTo(p.end), qint64(15) * 60 * 1000);
    QCOMPARE(p.end.timeSpec(), Qt::LocalTime);
    // Solat starts exactly where iqamah ended and lasts the default 10 minutes.
    const Phase s = ::computePhase(MasjidConfig(), today, at(kThursday, QTime(6, 5)));
    QCOMPARE(s.start, p.end);
    QCOMPARE(s.start.msecsTo(s.end), qint64(10) * 60 * 1000);
}

void TestPhaseEngine::todayUnknown()
{
    // Without a day only the rest window can apply: outside it the result is normal, and inside it
    // the result is rest unless includeRest is false.
    const MasjidConfig night = configOf(R"({"rest":{"enabled":true,"start":"23:30","end":"04:30"}})");
    QCOMPARE(describe(::computePhase(night, std::nullopt, at(kThursday, QTime(5, 50)))), QStringLiteral("normal -1"));
    QCOMPARE(describe(::computePhase(night, std::nullopt, at(kThursday, QTime(23, 45)))), QStringLiteral("rest -1"));
    QCOMPARE(describe(::computePhase(night, std::nullopt, at(kThursday, QTime(23, 45)), false)),
             QStringLiteral("normal -1"));
    // Friday at Zohor time gives nothing without a day.
    QCOMPARE(describe(::computePhase(MasjidConfig(), std::nullopt, at(kFriday, QTime(13, 15)))),
             QStringLiteral("normal -1"));
}

void TestPhaseEngine::invalidPrayerTime()
{
    // Invalid instants drop Subuh and Friday's Zohor, while the other prayers of the same day keep
    // their phases.
    DayTimes day = dayOf(kFriday);
    day.times[1] = QDateTime();
    day.times[3] = QDateTime();
    const MasjidConfig c;
    QCOMPARE(describe(::computePhase(c, day, at(kFriday, QTime(5, 50)))), QStringLiteral("normal -1"));
    QCOMPARE(describe(::computePhase(c, day, at(kFriday, QTime(13, 15)))), QStringLiteral("normal -1"));
    QCOMPARE(describe(::computePhase(c, day, at(kFriday, QTime(16, 30)))),
             QStringLiteral("iqamah 4 16:30:00.000-16:40:00.000"));
}

void TestPhaseEngine::fridayByLocalCalendar()
{
    // Zohor at 00:30 local on Friday (artificial): east of Greenwich that
    // instant is still Thursday in UTC; the local calendar decides.
    DayTimes day = dayOf(kFriday);
    day.times[3] = at(kFriday, QTime(0, 30));
    const QDateTime now = at(kFriday, QTime(0, 30));
    // The default 30 minute sermon gives 00:30 to 01:00, whether now is passed in local time or in
    // UTC.
    QCOMPARE(describe(::computePhase(MasjidConfig(), day, now)), QStringLiteral("jumaat 3 00:30:00.000-01:00:00.000"));
    QCOMPARE(describe(::computePhase(MasjidConfig(), day, now.toUTC())),
             QStringLiteral("jumaat 3 00:30:00.000-01:00:00.000"));
    // And 23:30 on Thursday is not Friday even where UTC has moved on.
    DayTimes thu = dayOf(kThursday);
    thu.times[3] = at(kThursday, QTime(23, 30));
    // The offset of +14 hours puts this instant on Friday in that offset, yet the result is
    // Thursday's iqamah with the default 10 minutes, so the day is judged by the local calendar.
    QCOMPARE(describe(::computePhase(MasjidConfig(), thu, at(kThursday, QTime(23, 30)).toOffsetFromUtc(14 * 3600))),
             QStringLiteral("iqamah 3 23:30:00.000-23:40:00.000"));
}

void TestPhaseEngine::samePhase()
{
    const std::optional<DayTimes> today = dayOf(kThursday);
    const MasjidConfig c;
    const Phase a = ::computePhase(c, today, at(kThursday, QTime(5, 50)));
    const Phase b = ::computePhase(c, today, at(kThursday, QTime(6, 0)));
    const Phase s = ::computePhase(c, today, at(kThursday, QTime(6, 5)));
    const Phase n1 = ::computePhase(c, today, at(kThursday, QTime(9, 0)));
    const Phase n2 = ::computePhase(c, today, at(kThursday, QTime(10, 0)));
    // Two moments in one iqamah compare equal although their now differs, and iqamah and solat of
    // the same prayer do not. Any two normal phases compare equal.
    QVERIFY(a.samePhase(b));
    QVERIFY(!a.samePhase(s));
    QVERIFY(n1.samePhase(n2));
    QVERIFY(!n1.samePhase(a));
}

void TestPhaseEngine::jakimFixtureDay()
{
    // Real times of SGR01, March 2024: the 14th is a Thursday, the 15th a
    // Friday (in both test zones, for the Zohor and Asar instants).
    const ordered_json month = ordered_json::parse(Fixtures::jakimMonth(QStringLiteral("SGR01"), 2024, 3).toStdString());
    // Builds a DayTimes from the fixture row for the 1-based day d; prayer instants are epoch
    // seconds stored under the kPrayers keys.
    auto dayTimes = [&month](int d) {
        const ordered_json &row = month["prayers"][std::size_t(d - 1)];
        DayTimes day;
        day.hijri = qs(row["hijri"].get<std::string>());
        for (std::size_t i = 0; i < 7; ++i)
            day.times[i] = QDateTime::fromSecsSinceEpoch(row[kPrayers[i].key].get<qint64>());
        return day;
    };
    const MasjidConfig c;
    const DayTimes fri = dayTimes(15);
    // Checks the fixture's Zohor against Fixtures::myt for the same wall-clock time.
    QCOMPARE(fri.times[3], Fixtures::myt(2024, 3, 15, 13, 25));
    // Only kind and index are compared, so the interval's printed times do not matter here.
    QCOMPARE(describe(::computePhase(c, fri, fri.times[3])).section(' ', 0, 1), QStringLiteral("jumaat 3"));
    // Default 30 minutes of sermon then 15 of prayer: solat at +30 and normal at +45.
    QCOMPARE(::computePhase(c, fri, fri.times[3].addSecs(30 * 60)).kind, PhaseKind::solat);
    QCOMPARE(::computePhase(c, fri, fri.times[3].addSecs(45 * 60)).kind, PhaseKind::normal);

    const DayTimes thu = dayTimes(14);
    const Phase asr = ::computePhase(c, thu, thu.times[4]);
    QCOMPARE(asr.kind, PhaseKind::iqamah);
    QCOMPARE(asr.prayerIndex, 4);
    // Asar keeps the default 10 minute delay, and 1 ms before Asar is still normal.
    QCOMPARE(asr.end, thu.times[4].addSecs(10 * 60));
    QCOMPARE(::computePhase(c, thu, thu.times[4].addMSecs(-1)).kind, PhaseKind::normal);

    // Ramadan 1445 began on 12 March 2024: no reminders on Wednesday the 13th.
    QVERIFY(dayTimes(13).hijri.startsWith(QStringLiteral("1445-09-")));
    // Month 09 suppresses every reminder even on a Wednesday; with an empty Hijri string the
    // Thursday reminder alone remains.
    QVERIFY(::puasaReminders(QDateTime(QDate(2024, 3, 13), QTime(21, 0)), dayTimes(13).hijri).isEmpty());
    QCOMPARE(::puasaReminders(QDateTime(QDate(2024, 3, 13), QTime(21, 0)), QString()).size(), 1);
}

void TestPhaseEngine::puasaReminders_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("hijri");
    QTest::addColumn<QStringList>("expected");

    // Written as UTF-8 bytes: an em dash E2 80 94 and an en dash E2 80 93.
    const QString monday = utf8("Esok hari Isnin \xE2\x80\x94 digalakkan berpuasa sunat.");
    const QString thursday = utf8("Esok hari Khamis \xE2\x80\x94 digalakkan berpuasa sunat.");
    // The literal is split after the en dash because a hex escape would otherwise also take the
    // digits 1 and 5 as hex digits.
    auto bidh = [](const char *month) {
        return utf8("Ayyamul Bidh 13\xE2\x80\x93" "15 ") + QLatin1String(month)
            + utf8(" \xE2\x80\x94 digalakkan berpuasa sunat.");
    };
    const QDate wednesday(2024, 3, 13);
    const QDate tuesday(2024, 3, 12);
    const QDate monday_(2024, 3, 18);

    // Sunday gives the Monday reminder and Wednesday the Thursday one. Days 12 to 14 of a month
    // add the Bidh reminder named by kHijriMonths[month - 1], listed after the weekday reminder.
    QTest::newRow("sunday 1447-05-13") << kSunday << "1447-05-13" << QStringList{monday, bidh("Jamadilawal")};
    // Month 09 gives nothing, whatever the weekday or day.
    QTest::newRow("wednesday ramadan") << wednesday << "1447-09-13" << QStringList{};
    QTest::newRow("wednesday ramadan day 1") << wednesday << "1445-09-02" << QStringList{};
    // In month 12, days 9 to 12 give nothing and day 13 keeps only the weekday reminder; day 8 is
    // an ordinary day.
    QTest::newRow("sunday zulhijjah 10") << kSunday << "1446-12-10" << QStringList{};
    QTest::newRow("sunday zulhijjah 9") << kSunday << "1446-12-09" << QStringList{};
    QTest::newRow("sunday zulhijjah 12") << kSunday << "1446-12-12" << QStringList{};
    QTest::newRow("sunday zulhijjah 8") << kSunday << "1446-12-08" << QStringList{monday};
    QTest::newRow("sunday zulhijjah 13") << kSunday << "1446-12-13" << QStringList{monday};
    QTest::newRow("tuesday zulhijjah 13") << tuesday << "1446-12-13" << QStringList{};
    // An empty Hijri string turns off only the month-based rules.
    QTest::newRow("sunday empty hijri") << kSunday << "" << QStringList{monday};
    QTest::newRow("thursday empty hijri") << kThursday << "" << QStringList{};
    QTest::newRow("wednesday muharram 12") << wednesday << "1447-01-12" << QStringList{thursday, bidh("Muharram")};
    QTest::newRow("tuesday zulkaedah 14") << tuesday << "1447-11-14" << QStringList{bidh("Zulkaedah")};
    QTest::newRow("tuesday syawal 12") << tuesday << "1447-10-12" << QStringList{bidh("Syawal")};
    // Days 11 and 15 lie outside the Bidh range.
    QTest::newRow("tuesday 11th") << tuesday << "1447-11-11" << QStringList{};
    QTest::newRow("tuesday 15th") << tuesday << "1447-11-15" << QStringList{};
    QTest::newRow("monday rejab 13") << monday_ << "1447-07-13" << QStringList{bidh("Rejab")};
    // Other weekdays give no weekday reminder.
    QTest::newRow("friday") << kFriday << "1447-05-01" << QStringList{};
    // A month without a leading zero is still read.
    QTest::newRow("no leading zeros") << kSunday << "1447-5-13" << QStringList{monday, bidh("Jamadilawal")};
    // Anything but three dash-separated parts, a month that is not a number or is out of range, or
    // a day with a blank or a sign makes the Hijri text be ignored, so the weekday reminder
    // remains.
    QTest::newRow("two parts") << kSunday << "1447-05" << QStringList{monday};
    QTest::newRow("four parts") << kSunday << "1447-05-13-1" << QStringList{monday};
    QTest::newRow("month not a number") << kSunday << "1447-xx-13" << QStringList{monday};
    QTest::newRow("month 13") << kSunday << "1447-13-13" << QStringList{monday};
    // Month 09 alone is enough to suppress everything, even when the day cannot be read.
    QTest::newRow("ramadan, day unreadable") << kSunday << "1447-09-aa" << QStringList{};
    QTest::newRow("blank around day") << kSunday << "1447-05- 13" << QStringList{monday};
    QTest::newRow("signed day") << kSunday << "1447-05-+13" << QStringList{monday};
}

void TestPhaseEngine::puasaReminders()
{
    QFETCH(QDate, date);
    QFETCH(QString, hijri);
    QFETCH(QStringList, expected);
    // Early morning: in Malaysia's zone the UTC date is the day before.
    for (const QTime &t : {QTime(0, 0), QTime(5, 0), QTime(12, 0), QTime(23, 59, 59, 999)}) {
        const QDateTime now(date, t);
        // The local and UTC forms of each instant must agree, so the weekday comes from the local
        // calendar, not from the UTC date.
        QCOMPARE(::puasaReminders(now, hijri), expected);
        QCOMPARE(::puasaReminders(now.toUTC(), hijri), expected);
    }
}

// Runs the tests without a GUI application object; the moc include supplies the meta-object code
// for the class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPhaseEngine)
#include "tst_phase_engine.moc"
