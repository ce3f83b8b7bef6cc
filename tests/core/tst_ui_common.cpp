#include "ui_common.h"

#include <QTest>

namespace {
/// A local date-time; January has no daylight saving in either test zone.
QDateTime at(int h, int m, int s = 0)
{
    // Built without a time spec, so the value is local time; every row made by at() shares one
    // day, and only the clock part varies between rows.
    return QDateTime(QDate(2025, 1, 15), QTime(h, m, s));
}
// Millisecond units for the countdown rows, e.g. kHour = 60 * 60 * 1000 = 3 600 000.
constexpr qint64 kSec = 1000;
constexpr qint64 kMin = 60 * kSec;
constexpr qint64 kHour = 60 * kMin;
}

class TestUiCommon : public QObject
{
    Q_OBJECT

private slots:
    void two_data()
    {
        // These column names and types must match the QFETCH calls in two(), or fetching fails
        // when the test runs.
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "00";
        QTest::newRow("seven") << qint64(7) << "07";
        QTest::newRow("nine") << qint64(9) << "09";
        QTest::newRow("ten") << qint64(10) << "10";
        QTest::newRow("59") << qint64(59) << "59";
        // Padding only adds a leading zero below ten; 123 and larger pass through whole, so the
        // helper sets a minimum width, not a fixed one.
        QTest::newRow("123") << qint64(123) << "123";
        QTest::newRow("large") << qint64(1234567890123) << "1234567890123";
    }
    void two()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::two(n), expected);
    }

    void fmtTime_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<bool>("use12h");
        QTest::addColumn<bool>("suffix");
        QTest::addColumn<QString>("expected");
        // 12-hour form
        QTest::newRow("noon suffix") << at(12, 0) << true << true << "12:00 PTG";
        // Hour 0 becomes 12 and takes the same suffix as 05:30 and 11:59, while noon and every
        // later hour take the other suffix.
        QTest::newRow("midnight suffix") << at(0, 0) << true << true << "12:00 PG";
        QTest::newRow("00:05 suffix") << at(0, 5) << true << true << "12:05 PG";
        // Hours past 12 drop twelve and lose any leading zero, e.g. 13:07 gives "1:07"; minutes
        // always keep two digits.
        QTest::newRow("13:07 no suffix") << at(13, 7) << true << false << "1:07";
        QTest::newRow("13:07 suffix") << at(13, 7) << true << true << "1:07 PTG";
        QTest::newRow("midnight no suffix") << at(0, 0) << true << false << "12:00";
        QTest::newRow("noon no suffix") << at(12, 0) << true << false << "12:00";
        QTest::newRow("11:59 suffix") << at(11, 59) << true << true << "11:59 PG";
        QTest::newRow("23:59 suffix") << at(23, 59) << true << true << "11:59 PTG";
        QTest::newRow("05:30 suffix") << at(5, 30) << true << true << "5:30 PG";
        QTest::newRow("10:09 no suffix") << at(10, 9) << true << false << "10:09";
        // Seconds are cut off, not rounded: 19:45:59 gives "7:45", not "7:46".
        QTest::newRow("seconds dropped 12h") << at(19, 45, 59) << true << false << "7:45";
        // 24-hour form: always five characters, suffix ignored
        QTest::newRow("24h midnight") << at(0, 0) << false << false << "00:00";
        // In the 24-hour form the suffix flag has no effect, and the hour keeps its leading zero.
        QTest::newRow("24h 00:05 suffix ignored") << at(0, 5) << false << true << "00:05";
        QTest::newRow("24h 07:03") << at(7, 3) << false << false << "07:03";
        QTest::newRow("24h noon") << at(12, 0) << false << true << "12:00";
        QTest::newRow("24h 13:07") << at(13, 7) << false << false << "13:07";
        QTest::newRow("24h 23:59") << at(23, 59) << false << false << "23:59";
        QTest::newRow("seconds dropped 24h") << at(23, 59, 59) << false << false << "23:59";
        // The wall-clock of the instant as given, in its own zone.
        QTest::newRow("utc instant") << QDateTime(QDate(2025, 7, 1), QTime(20, 15), Qt::UTC) << false << false
                                     << "20:15";
        // A default-constructed QDateTime is invalid and must give an empty string, even with both
        // flags set.
        QTest::newRow("invalid") << QDateTime() << true << true << "";
    }
    void fmtTime()
    {
        QFETCH(QDateTime, t);
        QFETCH(bool, use12h);
        QFETCH(bool, suffix);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::fmtTime(t, use12h, suffix), expected);
    }

    // The two-argument call checks that the suffix parameter defaults to off: 15:00 in 12-hour
    // form gives "3:00" with nothing after it.
    void fmtTimeDefaultSuffixIsOff() { QCOMPARE(Fmt::fmtTime(at(15, 0), true), QStringLiteral("3:00")); }

    void dateText_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<QString>("expected");
        // Every weekday: 3 to 9 March 2025 run Monday to Sunday.
        QTest::newRow("Monday") << QDateTime(QDate(2025, 3, 3), QTime(12, 0)) << "Isnin, 3 Mac 2025";
        // The day number is written without padding, after the weekday and a comma, then the month
        // name and the four-digit year.
        QTest::newRow("Tuesday") << QDateTime(QDate(2025, 3, 4), QTime(12, 0)) << "Selasa, 4 Mac 2025";
        QTest::newRow("Wednesday") << QDateTime(QDate(2025, 3, 5), QTime(12, 0)) << "Rabu, 5 Mac 2025";
        QTest::newRow("Thursday") << QDateTime(QDate(2025, 3, 6), QTime(12, 0)) << "Khamis, 6 Mac 2025";
        QTest::newRow("Friday") << QDateTime(QDate(2025, 3, 7), QTime(12, 0)) << "Jumaat, 7 Mac 2025";
        QTest::newRow("Saturday") << QDateTime(QDate(2025, 3, 8), QTime(12, 0)) << "Sabtu, 8 Mac 2025";
        QTest::newRow("Sunday") << QDateTime(QDate(2025, 3, 9), QTime(12, 0)) << "Ahad, 9 Mac 2025";
        // Every month: the 1st of each month of 2025.
        const char *expected[] = {
            "Rabu, 1 Januari 2025",   "Sabtu, 1 Februari 2025", "Sabtu, 1 Mac 2025",
            "Selasa, 1 April 2025",   "Khamis, 1 Mei 2025",     "Ahad, 1 Jun 2025",
            "Selasa, 1 Julai 2025",   "Jumaat, 1 Ogos 2025",    "Isnin, 1 September 2025",
            "Rabu, 1 Oktober 2025",   "Sabtu, 1 November 2025", "Isnin, 1 Disember 2025",
        };
        // expected[m - 1] maps month m (1 to 12) to a zero-based slot, so the array must be in
        // calendar order.
        for (int m = 1; m <= 12; ++m)
            QTest::addRow("month %d", m) << QDateTime(QDate(2025, m, 1), QTime(12, 0))
                                         << QString::fromUtf8(expected[m - 1]);
        // One second before midnight still gives the same date, which shows that only the date
        // part of the value is used.
        QTest::newRow("two-digit day") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))
                                       << "Selasa, 31 Disember 2024";
        // A leap day is accepted and formatted like any other date.
        QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(0, 0)) << "Khamis, 29 Februari 2024";
        QTest::newRow("invalid") << QDateTime() << "";
    }
    void dateText()
    {
        QFETCH(QDateTime, t);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::dateText(t), expected);
    }

    void hijriText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Input is year-month-day text; output puts the day first, then the month name, then the
        // year with an H appended.
        QTest::newRow("1 Ramadan") << "1446-09-01" << "1 Ramadan 1446H";
        QTest::newRow("Muharram") << "1447-01-01" << "1 Muharram 1447H";
        QTest::newRow("Zulhijjah") << "1445-12-10" << "10 Zulhijjah 1445H";
        // Month and day need no zero padding: "7" and "27" are read as numbers.
        QTest::newRow("no padding") << "1445-7-27" << "27 Rejab 1445H";
        const char *names[] = {"Muharram", "Safar",   "Rabiulawal", "Rabiulakhir", "Jamadilawal", "Jamadilakhir",
                               "Rejab",    "Syaaban", "Ramadan",    "Syawal",      "Zulkaedah",   "Zulhijjah"};
        // One row per month, with the month padded to two digits by arg(m, 2, 10, '0'), e.g. month
        // 9 gives "1446-09-15"; names[m - 1] must follow month order.
        for (int m = 1; m <= 12; ++m)
            QTest::addRow("month %d", m) << QStringLiteral("1446-%1-15").arg(m, 2, 10, QLatin1Char('0'))
                                         << QStringLiteral("15 %1 1446H").arg(QLatin1String(names[m - 1]));
        // The year is copied as text, not parsed, so its leading zero survives into the output.
        QTest::newRow("year unchanged") << "01446-09-01" << "1 Ramadan 01446H";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("null") << QString() << "";
        // Every row from here expects an empty result: the text must split into exactly three
        // hyphen-separated parts, with a readable month from 1 to 12 and a readable day.
        QTest::newRow("no hyphens") << "14460901" << "";
        QTest::newRow("one hyphen") << "1446-09" << "";
        QTest::newRow("three hyphens") << "1446-09-01-02" << "";
        QTest::newRow("month 0") << "1446-00-01" << "";
        QTest::newRow("month 13") << "1446-13-01" << "";
        QTest::newRow("month unreadable") << "1446-ab-01" << "";
        // An empty field between two hyphens is rejected, just as an unreadable one is.
        QTest::newRow("month empty") << "1446--01" << "";
        QTest::newRow("day unreadable") << "1446-09-xx" << "";
        QTest::newRow("day empty") << "1446-09-" << "";
    }
    void hijriText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::hijriText(text), expected);
    }

    void shortCountdown_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected");
        // Zero and any negative time left both clamp to "00:00" instead of showing a sign.
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("negative") << qint64(-1) << "00:00";
        QTest::newRow("very negative") << qint64(-5 * kHour) << "00:00";
        // Milliseconds are dropped, not rounded: 999 ms gives 0 s, and 59:59.9 below still shows
        // "59:59".
        QTest::newRow("under a second") << qint64(999) << "00:00";
        QTest::newRow("9 s") << 9 * kSec << "00:09";
        QTest::newRow("9 min 5 s") << 9 * kMin + 5 * kSec << "09:05";
        QTest::newRow("10 min") << 10 * kMin << "10:00";
        QTest::newRow("59:59.9") << 59 * kMin + 59 * kSec + 900 << "59:59";
        // kHour - 1 is the last value shown as minutes and seconds; at exactly kHour the text
        // switches to hours and minutes.
        QTest::newRow("59:59.999") << kHour - 1 << "59:59";
        QTest::newRow("1 h") << kHour << "1 jam 0 min";
        QTest::newRow("1 h 5 min") << kHour + 5 * kMin << "1 jam 5 min";
        // Once hours are shown, seconds are dropped without rounding: 1 h 5 min 59 s still shows 5
        // min.
        QTest::newRow("1 h 5 min 59 s") << kHour + 5 * kMin + 59 * kSec << "1 jam 5 min";
        QTest::newRow("2 h 59 min 59.9 s") << 3 * kHour - 100 << "2 jam 59 min";
        QTest::newRow("23 h") << 23 * kHour << "23 jam 0 min";
        // Hours do not wrap at a day, so 30 h 7 min shows as 30 hours.
        QTest::newRow("over a day") << 30 * kHour + 7 * kMin << "30 jam 7 min";
    }
    void shortCountdown()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::shortCountdown(ms), expected);
    }

    void copyright_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("year");
        QTest::newRow("2026") << QDateTime(QDate(2026, 6, 1), QTime(9, 0)) << "2026";
        // The rows either side of a year change show that the year comes from the instant passed
        // in, not from the system clock.
        QTest::newRow("last second of 2025") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)) << "2025";
        QTest::newRow("first second of 2027") << QDateTime(QDate(2027, 1, 1), QTime(0, 0)) << "2027";
        QTest::newRow("1999") << QDateTime(QDate(1999, 3, 3), QTime(12, 0)) << "1999";
    }
    void copyright()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, year);
        const QString line = Fmt::copyright(now);
        QVERIFY2(line.startsWith(QStringLiteral("© ") + year + QStringLiteral(" Zentari")), qPrintable(line));
        // Only the given instant's year; no other year sneaks in.
        for (const QString &other : {QStringLiteral("1999"), QStringLiteral("2025"), QStringLiteral("2026"),
                                     QStringLiteral("2027")}) {
            // Each listed year other than the row's own must be absent, so a fixed or second year
            // in the text would fail the row.
            if (other != year)
                QVERIFY2(!line.contains(other), qPrintable(line));
        }
    }

    void copyrightFollowsTheClock()
    {
        const QDateTime a(QDate(2030, 12, 31), QTime(23, 59, 59));
        QVERIFY(Fmt::copyright(a).contains(QStringLiteral("2030")));
        // addSecs(1) steps from the last second of one year into the next, so a one-second step
        // must change the year in the text.
        QVERIFY(Fmt::copyright(a.addSecs(1)).contains(QStringLiteral("2031")));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestUiCommon)
#include "tst_ui_common.moc"
