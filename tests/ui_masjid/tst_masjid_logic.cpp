/*
 * Checks the board's pure logic functions against fixed inputs, with no window: scaling, the phase
 * and panel at a moment, iqamah countdown text, prayer-table rows, footer and location lines,
 * slides, verses, announcements, side cards and duty cards. Each case builds a configuration from
 * JSON text, a day of prayer instants from day() and a local moment from at(). It then compares
 * the returned structures field by field. Most tests are data-driven: an X_data slot adds rows of
 * named columns, and the slot X fetches them in the same order and runs once per row.
 */
#include "masjid_board_logic.h"

#include <QTest>

using namespace MasjidBoard;

namespace {

// 7 and 8 March 2024 are a Thursday and a Friday; no daylight-saving change
// near them in either test zone, so local wall-clock values are exact.
const QDate kThursday(2024, 3, 7);
// The Sunday of the same week, used by the announcement tests because their reminder depends on
// the weekday.
const QDate kFriday(2024, 3, 8);
const QDate kSunday(2024, 3, 10);

// Expected Jawi spellings, compared as exact strings against the rows and panels.
const QString kJawiJumaat = QStringLiteral("جمعة");
const QString kJawiSubuh = QStringLiteral("صبح");
const QString kJawiZohor = QStringLiteral("ظهر");

// Builds a QDateTime with the default local time spec, so every test moment is wall-clock time in
// the zone the tests run in.
QDateTime at(const QDate &d, int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(d, QTime(h, m, s, ms));
}

/// A day of Kuala Lumpur times: Imsak 06:06 ... Isyak 20:37.
DayTimes day(const QDate &d, const QString &hijri = QStringLiteral("1445-8-27"))
{
    // The times list is indexed by prayer: 0 Imsak, 1 Subuh, 2 Syuruk, 3 Zohor, 4 Asar, 5 Maghrib,
    // 6 Isyak; every prayer index in these tests refers to this order.
    DayTimes t;
    // The Hijri date is year-month-day text; announcement rows pass other values to test the
    // month, such as 9 for Ramadan.
    t.hijri = hijri;
    t.times = {at(d, 6, 6), at(d, 6, 16), at(d, 7, 22), at(d, 13, 26), at(d, 16, 30), at(d, 19, 28), at(d, 20, 37)};
    return t;
}

MasjidConfig configFrom(const char *json)
{
    // ordered_json::parse throws on malformed JSON, so a typo in a test row fails the slot instead
    // of quietly giving a default configuration.
    return MasjidConfig(ordered_json::parse(json));
}

std::vector<ordered_json> listFrom(const char *json)
{
    // Expects a JSON array and copies its elements in order, the order that slideAt and verseOfDay
    // index into.
    std::vector<ordered_json> out;
    for (const ordered_json &e : ordered_json::parse(json))
        out.push_back(e);
    return out;
}

// Collects one field from every row through a pointer to member, so one helper extracts names,
// azan, iqamah or Jawi text for a whole-list comparison.
QStringList column(const QList<PrayerRow> &rows, QString PrayerRow::*field)
{
    QStringList out;
    for (const PrayerRow &r : rows)
        out << r.*field;
    return out;
}

} // namespace

// QTest runs the private slots in declaration order, each data-driven one once per row of its
// _data partner.
class TestMasjidLogic : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin scaleFor to width / 1600 held between 0.45 and 1.6 (720 / 1600 is exactly 0.45,
    // 2560 / 1600 exactly 1.6), and isCompact to widths below 900: 899 is compact, 900 is not.
    void scale_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("compact");
        QTest::newRow("500") << 500.0 << 0.45 << true;
        QTest::newRow("720") << 720.0 << 0.45 << true;
        QTest::newRow("800") << 800.0 << 0.5 << true;
        QTest::newRow("899") << 899.0 << 899.0 / 1600 << true;
        QTest::newRow("900") << 900.0 << 900.0 / 1600 << false;
        QTest::newRow("1600") << 1600.0 << 1.0 << false;
        QTest::newRow("1920") << 1920.0 << 1.2 << false;
        QTest::newRow("2560") << 2560.0 << 1.6 << false;
        QTest::newRow("3840") << 3840.0 << 1.6 << false;
    }
    void scale()
    {
        QFETCH(double, width);
        QFETCH(double, scale);
        QFETCH(bool, compact);
        // QCOMPARE on doubles is a fuzzy comparison, so a quotient such as 899.0 / 1600 matches
        // without exact bit equality.
        QCOMPARE(scaleFor(width), scale);
        QCOMPARE(isCompact(width), compact);
    }

    // The panel follows the phase of the moment: iqamah from the azan, the
    // prayer after the iqamah, the sermon instead of the iqamah on Fridays.
    void panelChoice_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("withTimes");
        QTest::addColumn<QString>("panel");
        const QByteArray plain = "{}";
        const QByteArray rest = R"({"rest": {"enabled": true, "start": "23:30", "end": "04:30"}})";
        // One millisecond before the 06:16 Subuh azan the board is still normal; the switch
        // happens exactly at the azan instant.
        QTest::newRow("before Subuh") << plain << at(kThursday, 6, 15, 59, 999) << true << "normal";
        QTest::newRow("Subuh azan") << plain << at(kThursday, 6, 16) << true << "iqamah";
        // The default Subuh iqamah is 15 minutes (06:31 in the Thursday row of prayerRows), so at
        // 06:31 the prayer itself is on.
        QTest::newRow("Subuh iqamah") << plain << at(kThursday, 6, 31) << true << "solat";
        // By 06:41, ten minutes after the iqamah, the prayer phase is over and the board is back
        // to normal.
        QTest::newRow("after Subuh") << plain << at(kThursday, 6, 41) << true << "normal";
        QTest::newRow("Thursday Zohor") << plain << at(kThursday, 13, 30) << true << "iqamah";
        // Same clock time as the Thursday row; only the weekday turns the Zohor iqamah into the
        // sermon panel.
        QTest::newRow("Friday Zohor") << plain << at(kFriday, 13, 30) << true << "jumaat";
        // 13:56 is 30 minutes after the 13:26 Zohor azan; by then the sermon has given way to the
        // prayer.
        QTest::newRow("Friday prayer") << plain << at(kFriday, 13, 56) << true << "solat";
        QTest::newRow("rest at night") << rest << at(kThursday, 23, 45) << true << "rest";
        // 02:00 lies inside a rest window that crosses midnight (23:30 to 04:30), and the rest
        // panel needs no prayer times.
        QTest::newRow("rest without times") << rest << at(kThursday, 2, 0) << false << "rest";
        // Without a day of times no azan can be matched, so 06:20 stays normal.
        QTest::newRow("no times at Subuh") << plain << at(kThursday, 6, 20) << false << "normal";
        // An Asar iqamah of zero minutes skips the countdown: at the azan instant itself the
        // prayer panel is chosen.
        QTest::newRow("iqamah of 0 minutes") << QByteArray(R"({"iqamah": {"asar": 0}})") << at(kThursday, 16, 30)
                                             << true << "solat";
    }
    void panelChoice()
    {
        QFETCH(QByteArray, config);
        QFETCH(QDateTime, now);
        QFETCH(bool, withTimes);
        QFETCH(QString, panel);
        // The day's times are built on now's own date, so each row's instants fall on the day
        // being tested.
        const std::optional<DayTimes> today = withTimes ? std::optional(day(now.date())) : std::nullopt;
        // computePhase gives the phase and panelFor maps its kind to the panel name the view uses;
        // the test goes through both.
        QCOMPARE(panelFor(computePhase(configFrom(config.constData()), today, now).kind), panel);
    }

    void iqamahCountdown_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("progress");
        const QDateTime azan = at(kThursday, 16, 30);
        // A ten-minute span, the same as the default Asar iqamah.
        const QDateTime iqamah = azan.addSecs(600);
        QTest::newRow("at the azan") << azan << iqamah << azan << "10:00" << 0.0;
        // 150.4 s after the azan, 449.6 s remain; the text floors this to 449 s, 07:29, and
        // progress uses the same whole seconds, 1 - 449/600, not 449.6.
        QTest::newRow("2 min 30.4 s after") << azan << iqamah << azan.addMSecs(150400) << "07:29" << 1.0 - 449.0 / 600;
        QTest::newRow("1 s before") << azan << iqamah << iqamah.addMSecs(-1000) << "00:01" << 1.0 - 1.0 / 600;
        // 999 ms left floors to zero seconds, so text and progress both already read finished.
        QTest::newRow("last second") << azan << iqamah << iqamah.addMSecs(-999) << "00:00" << 1.0;
        QTest::newRow("past the end") << azan << iqamah << iqamah.addSecs(5) << "00:00" << 1.0;
        // Three hours left would be 180:00; the text is capped at 99:59 while progress stays 0.
        QTest::newRow("over 99 minutes") << azan << azan.addSecs(3 * 3600) << azan << "99:59" << 0.0;
        // With neither instant valid the countdown reads finished: 00:00 and full progress.
        QTest::newRow("no instants") << QDateTime() << QDateTime() << azan << "00:00" << 1.0;
        // Only the end is known: the text still counts down to it (10:00) and progress stays at 0.
        QTest::newRow("no start") << QDateTime() << iqamah << azan << "10:00" << 0.0;
    }
    void iqamahCountdown()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QFETCH(double, progress);
        const IqamahCountdown c = MasjidBoard::iqamahCountdown(start, end, now);
        QCOMPARE(c.text, text);
        // Compared with a tolerance, and the actual value is printed on failure.
        QVERIFY2(qAbs(c.progress - progress) < 1e-9, qPrintable(QString::number(c.progress)));
    }

    void prayerName_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("name");
        // 23:59:59 on Thursday still names Zohor, while from Friday midnight index 3 is Jumaat:
        // the name follows now's date, not the prayer's time.
        QTest::newRow("Zohor on Thursday") << 3 << at(kThursday, 23, 59, 59) << "Zohor";
        QTest::newRow("Zohor on Friday") << 3 << at(kFriday, 0, 0) << "Jumaat";
        QTest::newRow("Asar on Friday") << 4 << at(kFriday, 12, 0) << "Asar";
        // Only index 3 depends on the weekday; Imsak and Asar keep their names on Friday.
        QTest::newRow("Imsak") << 0 << at(kFriday, 12, 0) << "Imsak";
        QTest::newRow("Syuruk") << 2 << at(kThursday, 12, 0) << "Syuruk";
    }
    void prayerName()
    {
        QFETCH(int, index);
        QFETCH(QDateTime, now);
        QFETCH(QString, name);
        QCOMPARE(MasjidBoard::prayerName(index, now), name);
        // solatLine wraps the same name in a fixed sentence.
        QCOMPARE(solatLine(index, now), QStringLiteral("Solat ") + name + QStringLiteral(" sedang didirikan"));
    }

    void prayerRows_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("use12h");
        QTest::addColumn<bool>("withTimes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("azan");
        QTest::addColumn<QStringList>("iqamah");
        QTest::addColumn<QStringList>("jawi");

        // The table has six rows, Subuh to Isyak; Imsak has no row, so row i shows prayer i + 1.
        const QStringList weekdayNames{"Subuh", "Syuruk", "Zohor", "Asar", "Maghrib", "Isyak"};
        const QStringList fridayNames{"Subuh", "Syuruk", "Jumaat", "Asar", "Maghrib", "Isyak"};
        const QStringList azan24{"06:16", "07:22", "13:26", "16:30", "19:28", "20:37"};
        const QString dash = QStringLiteral("—");
        // With no configuration the iqamah offsets are Subuh +15, Zohor +10, Asar +10, Maghrib +7
        // and Isyak +10 minutes, and Syuruk has none (the dash).
        QTest::newRow("Thursday") << kThursday << QByteArray("{}") << false << true << weekdayNames << azan24
                                  << QStringList{"06:31", dash, "13:36", "16:40", "19:35", "20:47"}
                                  << QStringList{kJawiSubuh, QStringLiteral("شروق"), kJawiZohor,
                                                 QStringLiteral("عصر"), QStringLiteral("مغرب"),
                                                 QStringLiteral("عشاء")};
        // A Zohor iqamah of 5 and a Subuh iqamah of 20 on Friday: Subuh becomes 06:36, yet the
        // Jumaat row keeps the dash, so the Zohor setting does not apply on Friday.
        QTest::newRow("Friday: Jumaat without iqamah")
            << kFriday << QByteArray(R"({"iqamah": {"zohor": 5, "subuh": 20}, "jawi": true})") << false << true
            << fridayNames << azan24 << QStringList{"06:36", dash, dash, "16:40", "19:38", "20:47"}
            << QStringList{kJawiSubuh, QStringLiteral("شروق"), kJawiJumaat,
                           QStringLiteral("عصر"), QStringLiteral("مغرب"),
                           QStringLiteral("عشاء")};
        // 12-hour times drop the leading zero and carry no PG/PTG suffix; with Jawi off every Jawi
        // cell is empty.
        QTest::newRow("12-hour, no suffix, Jawi off")
            << kThursday << QByteArray(R"({"jawi": false})") << true << true << weekdayNames
            << QStringList{"6:16", "7:22", "1:26", "4:30", "7:28", "8:37"}
            << QStringList{"6:31", dash, "1:36", "4:40", "7:35", "8:47"} << QStringList{"", "", "", "", "", ""};
        // Without times every azan reads --:-- and every iqamah the dash, while names and Jawi
        // still follow the weekday.
        QTest::newRow("no times") << kFriday << QByteArray("{}") << false << false << fridayNames
                                  << QStringList(6, QStringLiteral("--:--")) << QStringList(6, dash)
                                  << QStringList{kJawiSubuh, QStringLiteral("شروق"), kJawiJumaat,
                                                 QStringLiteral("عصر"), QStringLiteral("مغرب"),
                                                 QStringLiteral("عشاء")};
    }
    void prayerRows()
    {
        QFETCH(QDate, date);
        QFETCH(QByteArray, config);
        QFETCH(bool, use12h);
        QFETCH(bool, withTimes);
        QFETCH(QStringList, names);
        QFETCH(QStringList, azan);
        QFETCH(QStringList, iqamah);
        QFETCH(QStringList, jawi);
        const std::optional<DayTimes> today = withTimes ? std::optional(day(date)) : std::nullopt;
        // At 10:00 with no next prayer, only the column texts matter in this test.
        const QList<PrayerRow> rows =
            MasjidBoard::prayerRows(configFrom(config.constData()), today, std::nullopt, at(date, 10, 0), use12h);
        QCOMPARE(column(rows, &PrayerRow::name), names);
        QCOMPARE(column(rows, &PrayerRow::azan), azan);
        QCOMPARE(column(rows, &PrayerRow::iqamah), iqamah);
        QCOMPARE(column(rows, &PrayerRow::jawi), jawi);
    }

    void highlightedRow_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("nextIndex");
        QTest::addColumn<bool>("withTimes");
        QTest::addColumn<int>("row"); // -1: none
        // Rows skip Imsak, so next prayer index 4 (Asar) highlights row 3, and index 2 (Syuruk)
        // highlights row 1.
        QTest::newRow("before Asar") << at(kThursday, 14, 0) << 4 << true << 3;
        QTest::newRow("before Syuruk") << at(kThursday, 6, 50) << 2 << true << 1;
        // Imsak has no row, so a next prayer of index 0 highlights nothing, before dawn or after
        // Isyak.
        QTest::newRow("before Imsak") << at(kThursday, 5, 0) << 0 << true << -1;
        QTest::newRow("after Isyak") << at(kThursday, 21, 0) << 0 << true << -1;
        // At 16:31 the Asar azan at 16:30 is already past, so a next index of 4 highlights
        // nothing.
        QTest::newRow("next already passed") << at(kThursday, 16, 31) << 4 << true << -1;
        QTest::newRow("no times") << at(kThursday, 14, 0) << 4 << false << -1;
        QTest::newRow("no next") << at(kThursday, 14, 0) << -1 << true << -1;
    }
    void highlightedRow()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, nextIndex);
        QFETCH(bool, withTimes);
        QFETCH(int, row);
        const std::optional<DayTimes> today = withTimes ? std::optional(day(now.date())) : std::nullopt;
        const std::optional<NextPrayer> next = nextIndex >= 0 ? std::optional(NextPrayer{nextIndex, 1000}) : std::nullopt;
        // Default configuration, so only the times, the next prayer and now decide the highlight.
        const QList<PrayerRow> rows = MasjidBoard::prayerRows(MasjidConfig(), today, next, now, false);
        QCOMPARE(rows.size(), 6);
        int highlighted = -1;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].highlighted) {
                QCOMPARE(highlighted, -1); // at most one
                highlighted = i;
            }
        }
        QCOMPARE(highlighted, row);
    }

    void footerLine_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("nextIndex");
        QTest::addColumn<qint64>("remainingMs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("countdown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("countdownText");
        const qint64 min = 60 * 1000;
        // 2 h 15 min 30 s left: a wait of an hour or more is shown as hours and minutes, with the
        // seconds dropped.
        QTest::newRow("hours to Asar") << at(kThursday, 14, 15) << 4 << (135 * min + 30000) << QString() << true
                                       << "Azan Asar dalam " << "2 jam 15 min";
        // 4 min 9.999 s left: a wait under an hour is shown as mm:ss with the seconds floored,
        // 04:09.
        QTest::newRow("minutes to Maghrib") << at(kThursday, 19, 23) << 5 << (4 * min + 9999) << QString() << true
                                            << "Azan Maghrib dalam " << "04:09";
        // On Friday the index-3 prayer is announced as Jumaat.
        QTest::newRow("Jumaat on Friday") << at(kFriday, 13, 0) << 3 << 26 * min << QString() << true
                                          << "Azan Jumaat dalam " << "26:00";
        // After Isyak the next azan is the following morning's Imsak, 545 min = 9 h 5 min away.
        QTest::newRow("Imsak after Isyak") << at(kThursday, 21, 0) << 0 << 545 * min << QString() << true
                                           << "Azan Imsak dalam " << "9 jam 5 min";
        // With a status message and no next prayer, the message fills the line and no countdown is
        // shown.
        QTest::newRow("status message") << at(kThursday, 21, 0) << -1 << qint64(0)
                                        << "Waktu solat belum dapat dimuat turun. Sila sambung ke internet." << false
                                        << "Waktu solat belum dapat dimuat turun. Sila sambung ke internet." << "";
        // With neither a next prayer nor a message, the line shows the loading text.
        QTest::newRow("loading") << at(kThursday, 21, 0) << -1 << qint64(0) << QString() << false
                                 << QStringLiteral("Memuatkan waktu solat…") << "";
    }
    void footerLine()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, nextIndex);
        QFETCH(qint64, remainingMs);
        QFETCH(QString, message);
        QFETCH(bool, countdown);
        QFETCH(QString, text);
        QFETCH(QString, countdownText);
        const std::optional<NextPrayer> next =
            nextIndex >= 0 ? std::optional(NextPrayer{nextIndex, remainingMs}) : std::nullopt;
        // A null QString in a row means no message; the rows use QString() for that case.
        const std::optional<QString> msg = message.isNull() ? std::nullopt : std::optional(message);
        const FooterLine f = MasjidBoard::footerLine(next, msg, now);
        QCOMPARE(f.countdown, countdown);
        QCOMPARE(f.text, text);
        QCOMPARE(f.countdownText, countdownText);
    }

    void locationLine_data()
    {
        QTest::addColumn<QString>("locationText");
        QTest::addColumn<bool>("withZone");
        QTest::addColumn<QString>("line");
        // Configured location text is used as given, even when a zone is known.
        QTest::newRow("configured text wins") << "Jalan Ampang, Kuala Lumpur" << true << "Jalan Ampang, Kuala Lumpur";
        // Without it, the zone's name and its code are joined by a middle dot; with neither, the
        // line is empty.
        QTest::newRow("zone") << "" << true << QStringLiteral("Kuala Lumpur, W.P. · Zon WLY01");
        QTest::newRow("nothing") << "" << false << "";
    }
    void locationLine()
    {
        QFETCH(QString, locationText);
        QFETCH(bool, withZone);
        QFETCH(QString, line);
        const std::optional<ZoneInfo> zone =
            withZone ? std::optional(ZoneInfo{"WLY01", "Kuala Lumpur, W.P."}) : std::nullopt;
        QCOMPARE(MasjidBoard::locationLine(locationText, zone), line);
    }

    void meridiem_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("use12h");
        QTest::addColumn<QString>("text");
        QTest::newRow("24-hour") << at(kThursday, 13, 5) << false << "";
        QTest::newRow("afternoon") << at(kThursday, 13, 5) << true << "PTG";
        // Noon counts as afternoon (PTG) and midnight as morning (PG); in 24-hour mode the suffix
        // is empty.
        QTest::newRow("noon") << at(kThursday, 12, 0) << true << "PTG";
        QTest::newRow("before noon") << at(kThursday, 11, 59, 59) << true << "PG";
        QTest::newRow("midnight") << at(kThursday, 0, 0) << true << "PG";
    }
    void meridiem()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, use12h);
        QFETCH(QString, text);
        QCOMPARE(MasjidBoard::meridiem(now, use12h), text);
    }

    void slideAt_data()
    {
        QTest::addColumn<QByteArray>("slides");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<int>("dotCount");
        QTest::addColumn<int>("dotCurrent");

        // The second slide has a lowercase label and a title padded with spaces; the third is a
        // picture slide with a subtitle.
        const QByteArray three = R"([{"type": "text", "title": "Satu"},
                                     {"type": "text", "label": "Kuliah", "title": " Dua ", "subtitle": "Isyak"},
                                     {"type": "image", "title": "Tiga", "image": "t.jpg", "subtitle": "x"}])";
        // Step 7 over three slides is slide 7 % 3 = 1: the label is upper-cased and the title
        // trimmed, but the identity keeps the raw title with its spaces, slide1- Dua -.
        QTest::newRow("3 slides, step 7") << three << qint64(7) << "text" << "KULIAH" << "Dua" << "Isyak" << ""
                                          << "slide1- Dua -" << 3 << 1;
        // Step 2 is the picture slide; its subtitle x is not shown for pictures.
        QTest::newRow("3 slides, step 2") << three << qint64(2) << "image" << "" << "Tiga" << "" << "t.jpg"
                                          << "slide2-Tiga-t.jpg" << 3 << 2;
        QTest::newRow("3 slides, step 9") << three << qint64(9) << "text" << "" << "Satu" << "" << ""
                                          << "slide0-Satu-" << 3 << 0;
        // Step -1 wraps to the last slide, index 2, instead of going negative.
        QTest::newRow("negative step") << three << qint64(-1) << "image" << "" << "Tiga" << "" << "t.jpg"
                                       << "slide2-Tiga-t.jpg" << 3 << 2;
        // A single slide gets no dots and dotCurrent -1; a slide with no type is treated as text.
        QTest::newRow("one slide: no dots") << QByteArray(R"([{"title": "Solo"}])") << qint64(5) << "text" << ""
                                            << "Solo" << "" << "" << "slide0-Solo-" << 0 << -1;
        // A kematian slide with no label gets the default heading BERITA KEMATIAN.
        QTest::newRow("death notice, default heading")
            << QByteArray(R"([{"type": "kematian", "title": "Ahmad bin Ali", "subtitle": "Umur 70"}])") << qint64(0)
            << "kematian" << "BERITA KEMATIAN" << "Ahmad bin Ali" << "Umur 70" << "" << "slide0-Ahmad bin Ali-" << 0
            << -1;
        // The type is trimmed before matching, and the slide's own label replaces the default
        // heading, upper-cased.
        QTest::newRow("death notice, own heading")
            << QByteArray(R"([{"type": " kematian ", "label": "Takziah", "title": "Siti"}])") << qint64(0) << "kematian"
            << "TAKZIAH" << "Siti" << "" << "" << "slide0-Siti-" << 0 << -1;
        // Type matching is case-sensitive: Image falls back to text, so no picture is shown, yet
        // the identity still carries a.png.
        QTest::newRow("type compared exactly") << QByteArray(R"([{"type": "Image", "title": "T", "image": "a.png"}])")
                                               << qint64(0) << "text" << "" << "T" << "" << "" << "slide0-T-a.png" << 0
                                               << -1;
    }
    void slideAt()
    {
        QFETCH(QByteArray, slides);
        QFETCH(qint64, step);
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, image);
        QFETCH(QString, identity);
        QFETCH(int, dotCount);
        QFETCH(int, dotCurrent);
        const SlideView v = MasjidBoard::slideAt(listFrom(slides.constData()), step);
        QCOMPARE(v.kind, kind);
        QCOMPARE(v.label, label);
        QCOMPARE(v.title, title);
        QCOMPARE(v.subtitle, subtitle);
        QCOMPARE(v.image, image);
        QCOMPARE(v.identity, identity);
        QCOMPARE(v.dotCount, dotCount);
        QCOMPARE(v.dotCurrent, dotCurrent);
    }

    // More slides than dots: only the first twelve positions mark a dot.
    void slideDotsCapped_data()
    {
        QTest::addColumn<qint64>("step");
        QTest::addColumn<int>("dotCurrent");
        // Fourteen slides: step 11 is the twelfth slide and the last with a dot, steps 12 and 13
        // mark no dot, and step 14 wraps to 14 % 14 = 0.
        QTest::newRow("slide 12") << qint64(11) << 11;
        QTest::newRow("slide 13") << qint64(12) << -1;
        QTest::newRow("slide 14") << qint64(13) << -1;
        QTest::newRow("wrapped to 1") << qint64(14) << 0;
    }
    void slideDotsCapped()
    {
        QFETCH(qint64, step);
        QFETCH(int, dotCurrent);
        std::vector<ordered_json> slides;
        // Slides with only a title, which slideAt treats as text slides.
        for (int i = 0; i < 14; ++i)
            slides.push_back(ordered_json{{"title", "S" + std::to_string(i)}});
        const SlideView v = MasjidBoard::slideAt(slides, step);
        QCOMPARE(v.dotCount, 12);
        QCOMPARE(v.dotCurrent, dotCurrent);
    }

    void defaultSlide()
    {
        // Inactive slides do not count: the welcome slide names the mosque.
        const MasjidConfig config =
            configFrom(R"({"name": "Surau Al-Ikhlas", "slides": [{"title": "Lama", "active": false}]})");
        // slidesOrDefault yields only the welcome slide here, so step 3 still lands on it and no
        // dots are drawn.
        const SlideView v = MasjidBoard::slideAt(slidesOrDefault(config), 3);
        QCOMPARE(v.kind, QStringLiteral("text"));
        QCOMPARE(v.label, QStringLiteral("SELAMAT DATANG"));
        QCOMPARE(v.title, QStringLiteral("Surau Al-Ikhlas"));
        QCOMPARE(v.subtitle, QStringLiteral("Semoga dipermudahkan urusan ibadah anda."));
        QCOMPARE(v.detail, QString());
        QCOMPARE(v.dotCount, 0);
    }

    void verseRotation_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("index");
        // The expected index is the day of the year counted from 0, modulo the six default verses:
        // 2 January gives 1, and 7 January gives 6 % 6 = 0.
        QTest::newRow("1 January") << at(QDate(2025, 1, 1), 0, 0) << 0;
        QTest::newRow("1 January, late") << at(QDate(2025, 1, 1), 23, 59, 59) << 0;
        QTest::newRow("2 January") << at(QDate(2025, 1, 2), 0, 0) << 1;
        QTest::newRow("7 January") << at(QDate(2025, 1, 7), 12, 0) << 0;
        // 31 December 2024 is day 366 of a leap year, so the index is 365 % 6 = 5.
        QTest::newRow("31 December of a leap year") << at(QDate(2024, 12, 31), 12, 0) << 365 % 6;
        // 1 April 2025 is day 91, so the index is 90 % 6 = 0; at 00:30, just after midnight, the
        // row checks that the index still follows the date after an hour has been lost to the
        // clock change.
        QTest::newRow("after the spring clock change") << at(QDate(2025, 4, 1), 0, 30) << 90 % 6;
    }
    void verseRotation()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, index);
        // The six default verses, in their order.
        const std::vector<ordered_json> verses = MasjidConfig().activeVerses();
        QCOMPARE(verses.size(), std::size_t(6));
        const VerseView v = verseOfDay(verses, now);
        QVERIFY(v.present);
        const ordered_json &expected = verses[std::size_t(index)];
        QCOMPARE(v.arabic, qs(expected["ar"].get<std::string>()));
        // The line is the ms text in double quotes, then an em dash and the ref text.
        QCOMPARE(v.line, QLatin1Char('"') + qs(expected["ms"].get<std::string>()) + QStringLiteral("\" — ")
                             + qs(expected["ref"].get<std::string>()));
    }

    void verseLine_data()
    {
        QTest::addColumn<QByteArray>("verses");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("line");
        // The meaning text is trimmed inside the quotes.
        QTest::newRow("with reference") << QByteArray(R"([{"ar": "x", "ms": " Makna ", "ref": "Al-Asr 103:1"}])")
                                        << true << QStringLiteral("\"Makna\" — Al-Asr 103:1");
        // A reference of only spaces counts as none, so the dash and reference are left off.
        QTest::newRow("without reference") << QByteArray(R"([{"ar": "x", "ms": "Makna", "ref": "  "}])") << true
                                           << "\"Makna\"";
        // An empty list gives present false and an empty line.
        QTest::newRow("no verses") << QByteArray("[]") << false << "";
    }
    void verseLine()
    {
        QFETCH(QByteArray, verses);
        QFETCH(bool, present);
        QFETCH(QString, line);
        const VerseView v = verseOfDay(listFrom(verses.constData()), at(kThursday, 9, 0));
        QCOMPARE(v.present, present);
        QCOMPARE(v.line, line);
    }

    void announcementRotation_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("hijri");
        QTest::addColumn<bool>("withTimes");
        QTest::addColumn<QStringList>("shown"); // steps 0, 1, 2, 3
        // The third announcement is inactive and never appears.
        const QByteArray ab = R"({"announcements": [{"text": "A"}, {"text": "B"}, {"text": "X", "active": false}]})";
        // The reminder text that announcementItems adds on this Sunday.
        const QString r = QStringLiteral("Esok hari Isnin — digalakkan berpuasa sunat.");
        // Sunday in Hijri month 8: the reminder follows the two active announcements, so the
        // rotation has three items and step 3 wraps back to A.
        QTest::newRow("A, B, R") << ab << kSunday << "1445-8-29" << true << QStringList{"A", "B", r, "A"};
        // With no day of times, and so no Hijri date, the reminder still appears.
        QTest::newRow("reminders with no times") << ab << kSunday << "" << false << QStringList{"A", "B", r, "A"};
        QTest::newRow("reminders off")
            << QByteArray(R"({"announcements": [{"text": "A"}, {"text": "B"}], "puasaReminder": false})") << kSunday
            << "1445-8-29" << true << QStringList{"A", "B", "A", "B"};
        // In Hijri month 9 the reminder is left out and only A and B alternate.
        QTest::newRow("none in Ramadan") << ab << kSunday << "1445-9-10" << true << QStringList{"A", "B", "A", "B"};
        // With no announcements the reminder is the only item and is shown at every step.
        QTest::newRow("only the reminder") << QByteArray(R"({"announcements": []})") << kSunday << "" << false
                                           << QStringList{r, r, r, r};
    }
    void announcementRotation()
    {
        QFETCH(QByteArray, config);
        QFETCH(QDate, date);
        QFETCH(QString, hijri);
        QFETCH(bool, withTimes);
        QFETCH(QStringList, shown);
        const std::optional<DayTimes> today = withTimes ? std::optional(day(date, hijri)) : std::nullopt;
        const QStringList items = announcementItems(configFrom(config.constData()), at(date, 10, 0), today);
        QStringList seen;
        for (int step = 0; step < 4; ++step)
            seen << items.at(rotationIndex(step, items.size()));
        QCOMPARE(seen, shown);
    }

    void noAnnouncements()
    {
        // An announcement of only spaces is dropped, which leaves the list empty.
        const QStringList items = announcementItems(configFrom(R"({"announcements": [{"text": "   "}]})"),
                                                    at(kThursday, 10, 0), day(kThursday, "1445-8-27"));
        QVERIFY(items.isEmpty());
        // An empty list yields index -1, which must never be passed to items.at.
        QCOMPARE(rotationIndex(3, items.size()), -1);
    }

    void sideCard_data()
    {
        QTest::addColumn<bool>("qr");
        QTest::addColumn<QString>("tabung");
        QTest::addColumn<QString>("imam");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("infaq");
        // The card is present when any of the three values is given; its infaq part appears only
        // for the QR picture or a collection total, not for the imam alone.
        QTest::newRow("QR alone") << true << "" << "" << true << true;
        QTest::newRow("collection alone") << false << "RM 1,234.50" << "" << true << true;
        QTest::newRow("imam alone") << false << "" << "Ustaz Ahmad" << true << false;
        QTest::newRow("all") << true << "RM 800" << "Ustaz Ahmad" << true << true;
        QTest::newRow("none") << false << "" << "" << false << false;
    }
    void sideCard()
    {
        QFETCH(bool, qr);
        QFETCH(QString, tabung);
        QFETCH(QString, imam);
        QFETCH(bool, present);
        QFETCH(bool, infaq);
        // The test also checks that qr, tabung and imam come through to the card unchanged.
        const SideCard c = MasjidBoard::sideCard(qr, tabung, imam);
        QCOMPARE(c.present, present);
        QCOMPARE(c.qr, qr);
        QCOMPARE(c.infaq, infaq);
        QCOMPARE(c.tabung, tabung);
        QCOMPARE(c.imam, imam);
    }

    void dutyCards_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("highlighted"); // -1: none
        // Cards come in the order khatib, imam, bilal, collection, each only when its value is
        // set; the collection card is the highlighted one, at whatever position it lands.
        QTest::newRow("only the collection") << QByteArray(R"({"tabung": "RM 2,310"})")
                                             << QStringList{"TABUNG JUMAAT LALU"} << QStringList{"RM 2,310"} << 0;
        QTest::newRow("all four")
            << QByteArray(R"({"petugas": {"khatib": "K", "imam": "I", "bilal": "B", "imamBertugas": "D"},
                              "tabung": "T"})")
            << QStringList{"KHATIB", "IMAM", "BILAL", "TABUNG JUMAAT LALU"} << QStringList{"K", "I", "B", "T"} << 3;
        QTest::newRow("khatib and bilal") << QByteArray(R"({"petugas": {"khatib": "K", "bilal": "B"}})")
                                          << QStringList{"KHATIB", "BILAL"} << QStringList{"K", "B"} << -1;
        // The imamBertugas key yields no card at all.
        QTest::newRow("duty imam is not a Friday official")
            << QByteArray(R"({"petugas": {"imamBertugas": "D"}})") << QStringList() << QStringList() << -1;
    }
    void dutyCards()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, values);
        QFETCH(int, highlighted);
        const QList<DutyCard> cards = MasjidBoard::dutyCards(configFrom(config.constData()));
        QStringList gotLabels, gotValues;
        int gotHighlighted = -1;
        for (int i = 0; i < cards.size(); ++i) {
            gotLabels << cards[i].label;
            gotValues << cards[i].value;
            if (cards[i].highlighted)
                gotHighlighted = i;
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotValues, values);
        QCOMPARE(gotHighlighted, highlighted);
    }

    void trimmedField_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("value");
        // str trims whitespace from a string value, including the trailing newline.
        QTest::newRow("trimmed") << QByteArray(R"({"k": "  teks \n"})") << "teks";
        QTest::newRow("missing") << QByteArray(R"({})") << "";
        QTest::newRow("null") << QByteArray(R"({"k": null})") << "";
        // A value that is not a string, or JSON that is not an object, gives an empty string
        // rather than an error.
        QTest::newRow("number") << QByteArray(R"({"k": 12})") << "";
        QTest::newRow("not a map") << QByteArray(R"(["k"])") << "";
    }
    void trimmedField()
    {
        QFETCH(QByteArray, map);
        QFETCH(QString, value);
        QCOMPARE(MasjidBoard::str(ordered_json::parse(map.constData()), "k"), value);
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application, because no test here creates a
// window.
QTEST_GUILESS_MAIN(TestMasjidLogic)
#include "tst_masjid_logic.moc"
