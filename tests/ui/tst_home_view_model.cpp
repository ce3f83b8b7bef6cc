/*
 * Tests HomeViewModel, the model behind a home screen that shows prayer times, a clock, zone and
 * connection lines, and a picture slideshow, with Malay labels. Most of its logic is static and
 * pure, so data-driven slots feed each helper fixed inputs and compare the result. Further slots
 * then check instance state and signals: slideshow index, layout properties and timer interval.
 * The last group attaches the model to a running AppState through AppFixture, which supplies ticks
 * and refreshes. The file-local helpers build times on one fixed day, a sample day of seven times,
 * and small picture files in temporary folders.
 */
#include "app_fixture.h"
#include "home_view_model.h"
#include "ui_common.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using Next = AppState::Next;
using OptNext = std::optional<AppState::Next>;
using OptText = std::optional<QString>;
using OptDay = std::optional<DayTimes>;

// QTest::addColumn needs each column type known to the meta-type system, so the std::optional
// aliases used as columns are declared here.
Q_DECLARE_METATYPE(OptNext)
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(OptDay)

namespace {

// Durations in milliseconds, the unit of Next's remaining time and of countdown(); kHour is
// 3,600,000.
constexpr qint64 kSec = 1000;
constexpr qint64 kMin = 60 * kSec;
constexpr qint64 kHour = 60 * kMin;

// One fixed day keeps every at() value deterministic. It is a Tuesday, which followsAppState
// expects in its date text.
const QDate kDay(2024, 3, 12);

// Builds a local date-time on kDay; seconds and milliseconds default to zero.
QDateTime at(int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(kDay, QTime(h, m, s, ms));
}

/// A day of local times: 05:50, 06:00, 07:10, 13:20, 16:40, 19:25, 20:35.
DayTimes sampleDay()
{
    // The seven times are in card order; the rows below use index 0 as Imsak, 2 as Syuruk, 3 as
    // Zohor and 6 as Isyak.
    DayTimes d;
    d.hijri = QStringLiteral("1445-09-01");
    d.times = {at(5, 50), at(6, 0), at(7, 10), at(13, 20), at(16, 40), at(19, 25), at(20, 35)};
    return d;
}

// Creates or truncates the file and writes one byte, so the file is non-empty and a regular file.
// Returns false if either open or write fails, so callers can wrap it in QVERIFY.
bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// Strips directories so expected lists can be written without the random temporary root.
QStringList fileNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &p : paths)
        names << QFileInfo(p).fileName();
    return names;
}

} // namespace

// Qt Test runs each private slot as a test; a slot named X_data supplies the rows that slot X
// reads with QFETCH and QTEST.
class TestHomeViewModel : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void countdown_data();
    void countdown();
    void nextLine_data();
    void nextLine();
    void highlightedCard_data();
    void highlightedCard();
    void cardTimes();
    void clockParts_data();
    void clockParts();
    void connectionText_data();
    void connectionText();
    void zoneText();
    void sourceLine();

    void imageList_data();
    void imageList();
    void imageListSortsByCodePoint();
    void slideshow_data();
    void slideshow();
    void slideInterval_data();
    void slideInterval();
    void placeholderColours();

    void followsAppState();
    void showsLoadedDay_data();
    void showsLoadedDay();
    void loadImagesFromSettings();
    void tickSignalsOnlyWhatChanged();
};

// ---- Layout ----

void TestHomeViewModel::layout_data()
{
    // In the compact rows, scale is width/420 capped by height/540 when height is known, then
    // clamped to 0.75..1.2. sourceScale never drops below 1.0, and gap stays 8.4. In the wide
    // rows, gap is 12 × scale and bottom equals top.
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height"); // 0: not known
    QTest::addColumn<bool>("compact");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<qreal>("margin");
    QTest::addColumn<qreal>("top");
    QTest::addColumn<qreal>("bottom");
    QTest::addColumn<int>("perRow");
    QTest::addColumn<qreal>("gap");
    QTest::addColumn<qreal>("sourceScale");

    // Compact: width / 420 within 0.75..1.2, margin 20, top 1.4 x margin.
    QTest::newRow("phone 300") << 300.0 << 0.0 << true << 0.75 << 20.0 << 28.0 << 15.0 << 4 << 8.4 << 1.0;
    // 420 is the reference width, so scale comes out exactly 1.
    QTest::newRow("420") << 420.0 << 0.0 << true << 1.0 << 20.0 << 28.0 << 15.0 << 4 << 8.4 << 1.0;
    QTest::newRow("800") << 800.0 << 0.0 << true << 1.2 << 20.0 << 28.0 << 15.0 << 4 << 8.4 << 1.2;
    // 899 is the widest compact row; the "900 wide" row shows the switch to the wide layout at
    // 900.
    QTest::newRow("899 still compact") << 899.0 << 0.0 << true << 1.2 << 20.0 << 28.0 << 15.0 << 4 << 8.4 << 1.2;
    // A tall phone is sized by its width; a low landscape window by its height.
    QTest::newRow("portrait 400x800") << 400.0 << 800.0 << true << 400.0 / 420 << 20.0 << 28.0 << 15.0 << 4 << 8.4
                                      << 1.0;
    // 600/540 ≈ 1.111 is below 800/420 ≈ 1.905, so the height decides, and sourceScale follows the
    // scale above 1.
    QTest::newRow("landscape 800x600") << 800.0 << 600.0 << true << 600.0 / 540 << 20.0 << 28.0 << 15.0 << 4 << 8.4
                                       << 600.0 / 540;
    // 300/540 ≈ 0.556 falls under the floor and is clamped to 0.75; sourceScale stays 1.0.
    QTest::newRow("very low 800x300") << 800.0 << 300.0 << true << 0.75 << 20.0 << 28.0 << 15.0 << 4 << 8.4 << 1.0;
    // Wide: width / 1600 within 0.6..1.6, margin 64 x scale, top 0.75 x margin; height plays no part.
    QTest::newRow("900 wide") << 900.0 << 0.0 << false << 0.6 << 38.4 << 28.8 << 28.8 << 7 << 7.2 << 1.0;
    QTest::newRow("1600") << 1600.0 << 0.0 << false << 1.0 << 64.0 << 48.0 << 48.0 << 7 << 12.0 << 1.0;
    QTest::newRow("1920") << 1920.0 << 0.0 << false << 1.2 << 76.8 << 57.6 << 57.6 << 7 << 14.4 << 1.2;
    QTest::newRow("1920x600") << 1920.0 << 600.0 << false << 1.2 << 76.8 << 57.6 << 57.6 << 7 << 14.4 << 1.2;
    // 3840/1600 = 2.4 is clamped to 1.6, giving margin 64 × 1.6 = 102.4, top 0.75 × 102.4 = 76.8
    // and gap 12 × 1.6 = 19.2.
    QTest::newRow("4k") << 3840.0 << 2160.0 << false << 1.6 << 102.4 << 76.8 << 76.8 << 7 << 19.2 << 1.6;
}

void TestHomeViewModel::layout()
{
    QFETCH(qreal, width);
    QFETCH(qreal, height);
    // layoutFor is static, so the expected values can be checked without an instance first.
    const HomeViewModel::Layout l = HomeViewModel::layoutFor(width, height);
    QTEST(l.compact, "compact");
    // QTEST on qreal compares with fuzzy equality, so rows such as 400.0 / 420 match the computed
    // scale.
    QTEST(l.scale, "scale");
    QTEST(l.margin, "margin");
    QTEST(l.topInset, "top");
    QTEST(l.bottomInset, "bottom");
    QTEST(l.cardsPerRow, "perRow");
    QTEST(l.cardGap, "gap");
    QTEST(l.sourceScale, "sourceScale");

    // The property route gives the same answer and signals the change.
    HomeViewModel vm;
    vm.setWidth(1000); // scale 0.625, unlike every row
    // The spy is connected after the baseline width is set, so it counts only changes caused by
    // this row's width and height.
    QSignalSpy layoutSpy(&vm, &HomeViewModel::layoutChanged);
    vm.setWidth(width);
    vm.setHeight(height);
    QCOMPARE(vm.compact(), l.compact);
    QCOMPARE(vm.scale(), l.scale);
    QCOMPARE(vm.margin(), l.margin);
    // At least one signal, not exactly one, because both setWidth and setHeight may change the
    // layout.
    QVERIFY(layoutSpy.count() >= 1);
}

// ---- Next prayer and cards ----

void TestHomeViewModel::countdown_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");

    // The hour part appears only from one hour up; minutes are unpadded and seconds take two
    // digits.
    QTest::newRow("1 h 5 min 3 s") << (kHour + 5 * kMin + 3 * kSec) << "1 jam 5 min 03 s";
    QTest::newRow("12 min 7 s") << (12 * kMin + 7 * kSec) << "12 min 07 s";
    QTest::newRow("9 s") << 9 * kSec << "0 min 09 s";
    QTest::newRow("59 min 59 s") << (59 * kMin + 59 * kSec) << "59 min 59 s";
    QTest::newRow("exactly 1 h") << kHour << "1 jam 0 min 00 s";
    // 59,999 ms shows as 59 s: the fraction is truncated, not rounded.
    QTest::newRow("fraction dropped") << (59 * kSec + 999) << "0 min 59 s";
    // Hours do not wrap at 24, so 25 h is shown as is.
    QTest::newRow("over a day") << (25 * kHour + 10 * kMin) << "25 jam 10 min 00 s";
    // A negative remaining time is shown as zero rather than with a sign.
    QTest::newRow("negative") << -5 * kSec << "0 min 00 s";
}

void TestHomeViewModel::countdown()
{
    QFETCH(qint64, ms);
    QTEST(HomeViewModel::countdown(ms), "text");
}

void TestHomeViewModel::nextLine_data()
{
    QTest::addColumn<OptNext>("next");
    QTest::addColumn<OptText>("message");
    QTest::addColumn<bool>("hasNext");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<QString>("status");

    const QString noTimes = QStringLiteral("Waktu solat belum dapat dimuat turun. Sila sambung ke internet.");
    // With neither a next prayer nor a message, the status falls back to the loading text and the
    // name and countdown stay empty.
    QTest::newRow("loading") << OptNext() << OptText() << false << "" << "" << "Memuatkan waktu solat…";
    QTest::newRow("message") << OptNext() << OptText(noTimes) << false << "" << "" << noTimes;
    // Next holds the prayer index and the milliseconds left; index 3 is named Zohor and its
    // countdown uses countdown()'s format.
    QTest::newRow("countdown to Zohor")
        << OptNext(Next{3, kHour + 5 * kMin + 3 * kSec}) << OptText() << true << "Zohor" << "1 jam 5 min 03 s" << "";
    // A stale message never hides a known next prayer.
    QTest::newRow("next wins over message")
        << OptNext(Next{6, 9 * kSec}) << OptText(noTimes) << true << "Isyak" << "0 min 09 s" << "";
    // A next prayer on the following day keeps index 0 and the name Imsak; only the remaining time
    // grows.
    QTest::newRow("tomorrow's Imsak") << OptNext(Next{0, 8 * kHour}) << OptText() << true << "Imsak"
                                      << "8 jam 0 min 00 s" << "";
}

void TestHomeViewModel::nextLine()
{
    QFETCH(OptNext, next);
    QFETCH(OptText, message);
    // The line is built from the optional next prayer and the optional message; the status is
    // empty whenever hasNext is true.
    const HomeViewModel::NextLine line = HomeViewModel::nextLine(next, message);
    QTEST(line.hasNext, "hasNext");
    QTEST(line.name, "name");
    QTEST(line.countdown, "countdown");
    QTEST(line.status, "status");
}

void TestHomeViewModel::highlightedCard_data()
{
    QTest::addColumn<OptNext>("next");
    QTest::addColumn<OptDay>("today");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("card");

    // sampleDay is wrapped in an optional once and shared by every row that has times.
    const OptDay day = sampleDay();
    // At 05:00 the next prayer is Imsak at 05:50, still ahead today, so card 0 is lit.
    QTest::newRow("before Imsak") << OptNext(Next{0, 50 * kMin}) << day << at(5, 0) << 0;
    QTest::newRow("Syuruk counts") << OptNext(Next{2, 10 * kMin}) << day << at(7, 0) << 2;
    QTest::newRow("midday") << OptNext(Next{3, 20 * kMin}) << day << at(13, 0) << 3;
    // One second before 20:35 the Isyak card is still lit.
    QTest::newRow("last second before Isyak") << OptNext(Next{6, 1 * kSec}) << day << at(20, 34, 59) << 6;
    // After 20:35 the next prayer is index 0 again, but today's 05:50 is past, so no card is lit
    // even though an index is known.
    QTest::newRow("after Isyak: none") << OptNext(Next{0, 9 * kHour}) << day << at(20, 50) << -1;
    // At exactly 13:20 the remaining time is zero and no card is lit, so the highlight needs a
    // time strictly ahead.
    QTest::newRow("at the very instant") << OptNext(Next{3, 0}) << day << at(13, 20) << -1;
    // A card is lit only when both the next prayer and today's times are present.
    QTest::newRow("no next") << OptNext() << day << at(13, 0) << -1;
    QTest::newRow("no times") << OptNext(Next{3, 20 * kMin}) << OptDay() << at(13, 0) << -1;
}

void TestHomeViewModel::highlightedCard()
{
    QFETCH(OptNext, next);
    QFETCH(OptDay, today);
    QFETCH(QDateTime, now);
    QTEST(HomeViewModel::highlightedCard(next, today, now), "card");
}

void TestHomeViewModel::cardTimes()
{
    // Without a day, all seven cards show the placeholder.
    QCOMPARE(HomeViewModel::cardTimes(std::nullopt, true), QStringList(7, QStringLiteral("--:--")));
    // In 12-hour form the hour loses its leading zero and no AM/PM marker is added, so 13:20
    // becomes 1:20.
    QCOMPARE(HomeViewModel::cardTimes(sampleDay(), true),
             QStringList({"5:50", "6:00", "7:10", "1:20", "4:40", "7:25", "8:35"}));
    QCOMPARE(HomeViewModel::cardTimes(sampleDay(), false),
             QStringList({"05:50", "06:00", "07:10", "13:20", "16:40", "19:25", "20:35"}));

    // A default card model already has seven rows with upper-case names, before any times are set.
    PrayerCardModel model;
    QCOMPARE(model.rowCount(), 7);
    QCOMPARE(model.name(0), QStringLiteral("IMSAK"));
    QCOMPARE(model.name(6), QStringLiteral("ISYAK"));
}

// ---- Top bar ----

void TestHomeViewModel::clockParts_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("use12h");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("ampm");

    QTest::newRow("24h morning") << at(9, 5, 7) << false << "09:05" << "07" << "";
    QTest::newRow("24h evening") << at(23, 59, 1) << false << "23:59" << "01" << "";
    // PG marks hours before noon and PTG noon onward.
    QTest::newRow("12h before noon") << at(11, 59, 30) << true << "11:59" << "30" << "PG";
    QTest::newRow("12h noon") << at(12, 0, 0) << true << "12:00" << "00" << "PTG";
    // The 900 ms are dropped, so the seconds part reads 59, and 13 becomes 1 in 12-hour form.
    QTest::newRow("12h afternoon") << at(13, 7, 59, 900) << true << "1:07" << "59" << "PTG";
    // Hour 0 is shown as 12 in 12-hour form and still counts as PG.
    QTest::newRow("12h after midnight") << at(0, 5, 9) << true << "12:05" << "09" << "PG";
}

void TestHomeViewModel::clockParts()
{
    QFETCH(QDateTime, now);
    QFETCH(bool, use12h);
    const HomeViewModel::ClockParts parts = HomeViewModel::clockParts(now, use12h);
    QTEST(parts.clock, "clock");
    QTEST(parts.seconds, "seconds");
    QTEST(parts.ampm, "ampm");
}

void TestHomeViewModel::connectionText_data()
{
    QTest::addColumn<bool>("autoLocation");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QDateTime>("locatedAt");
    QTest::addColumn<bool>("use12h");
    QTest::addColumn<QString>("text");

    // The seconds of this location time are never shown; only hour and minute appear.
    const QDateTime located = at(14, 5, 33);
    // With a manual zone the text is the same whether online or offline and whether or not a
    // location time exists.
    QTest::newRow("manual, online") << false << true << located << true << "Zon dipilih secara manual";
    QTest::newRow("manual, offline") << false << false << QDateTime() << true << "Zon dipilih secara manual";
    QTest::newRow("online, located, 12h") << true << true << located << true
                                          << "Internet disambung · lokasi dikemas kini 2:05";
    QTest::newRow("online, located, 24h") << true << true << located << false
                                          << "Internet disambung · lokasi dikemas kini 14:05";
    // An invalid location time drops the "updated" suffix.
    QTest::newRow("online, never located") << true << true << QDateTime() << true << "Internet disambung";
    // Offline with automatic location ignores the location time and shows the cached-data text.
    QTest::newRow("offline") << true << false << located << true << "Luar talian · guna data tersimpan";
}

void TestHomeViewModel::connectionText()
{
    QFETCH(bool, autoLocation);
    QFETCH(bool, online);
    QFETCH(QDateTime, locatedAt);
    QFETCH(bool, use12h);
    QTEST(HomeViewModel::connectionText(autoLocation, online, locatedAt, use12h), "text");
}

void TestHomeViewModel::zoneText()
{
    // With no zone known yet, the zone line shows the detecting text.
    QCOMPARE(HomeViewModel::zoneText(std::nullopt), QStringLiteral("Mengesan lokasi…"));
    // The zone name comes first and the code after the separator.
    QCOMPARE(HomeViewModel::zoneText(ZoneInfo{QStringLiteral("SGR01"), QStringLiteral("Gombak, Selangor")}),
             QStringLiteral("Gombak, Selangor · SGR01"));
}

void TestHomeViewModel::sourceLine()
{
    // A distant year makes the year check meaningful; only the prefix and the year are checked, so
    // the date format may change.
    const QString line = HomeViewModel::sourceLine(QDateTime(QDate(2031, 1, 1), QTime(0, 0)));
    QVERIFY2(line.startsWith(QStringLiteral("Sumber: JAKIM e-Solat melalui waktusolat.app  ·  ")), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("2031")), qPrintable(line));
}

// ---- Slideshow ----

void TestHomeViewModel::imageList_data()
{
    // Names created in the temporary folder: "<dir>/" marks a sub-folder.
    QTest::addColumn<QStringList>("folderEntries");
    QTest::addColumn<QStringList>("chosen");     // relative to the temporary root; "missing/..." never exists
    QTest::addColumn<bool>("useFolder");
    QTest::addColumn<QStringList>("expected");   // file names, in order

    // c.txt is filtered out, and "d.jpg" is a sub-folder, so its picture-like name does not let it
    // in. A.JPG sorts before b.png.
    QTest::newRow("folder filters and sorts")
        << QStringList{"A.JPG", "b.png", "c.txt", "d.jpg/"} << QStringList() << true << QStringList{"A.JPG", "b.png"};
    // These rows accept jpeg, webp, bmp, gif, jpg and png in any case. tiff is left out, and so
    // are names whose last suffix is not a picture ("8.jpg.txt") or that have no dot ("9jpg").
    QTest::newRow("every picture extension, any case")
        << QStringList{"1.jpeg", "2.WEBP", "3.bmp", "4.Gif", "5.jpg", "6.png", "7.tiff", "8.jpg.txt", "9jpg"}
        << QStringList() << true << QStringList{"1.jpeg", "2.WEBP", "3.bmp", "4.Gif", "5.jpg", "6.png"};
    // Chosen files come first in the given order (2 before 1), a path that does not exist is
    // skipped, and the folder's pictures follow.
    QTest::newRow("chosen first, in their order, missing skipped")
        << QStringList{"z.png"} << QStringList{"chosen/2.png", "missing/x.png", "chosen/1.png"} << true
        << QStringList{"2.png", "1.png", "z.png"};
    // A chosen file that also lies in the folder appears twice; no de-duplication takes place.
    QTest::newRow("duplicates kept")
        << QStringList{"a.png", "b.png"} << QStringList{"folder/b.png"} << true << QStringList{"b.png", "a.png", "b.png"};
    // With no folder only the chosen files are listed.
    QTest::newRow("no folder") << QStringList{"a.png"} << QStringList{"chosen/1.png"} << false << QStringList{"1.png"};
    // A chosen path naming a directory is dropped.
    QTest::newRow("chosen folder path is not a file")
        << QStringList{"a.png"} << QStringList{"folder"} << true << QStringList{"a.png"};
    QTest::newRow("empty folder") << QStringList() << QStringList() << true << QStringList();
}

void TestHomeViewModel::imageList()
{
    QFETCH(QStringList, folderEntries);
    QFETCH(QStringList, chosen);
    QFETCH(bool, useFolder);
    QFETCH(QStringList, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    // Both sub-folders always exist so chosen paths under them resolve; "missing" is never
    // created.
    QVERIFY(dir.mkpath(QStringLiteral("folder")));
    QVERIFY(dir.mkpath(QStringLiteral("chosen")));
    for (const QString &entry : folderEntries) {
        // A trailing slash marks a directory; chopped(1) removes it before mkpath.
        if (entry.endsWith(QLatin1Char('/')))
            QVERIFY(dir.mkpath(QStringLiteral("folder/") + entry.chopped(1)));
        else
            QVERIFY(touch(root.filePath(QStringLiteral("folder/") + entry)));
    }
    QStringList chosenPaths;
    for (const QString &c : chosen) {
        // Only "chosen/" entries are created here. "folder/" paths point at files made from
        // folderEntries, and "missing/" paths and bare "folder" are left as they are.
        if (c.startsWith(QLatin1String("chosen/")))
            QVERIFY(touch(root.filePath(c)));
        // Every chosen entry is passed on as an absolute path under the root, whether or not it
        // exists.
        chosenPaths << root.filePath(c);
    }

    const std::optional<QString> folder =
        useFolder ? std::optional<QString>(root.filePath(QStringLiteral("folder"))) : std::nullopt;
    const QStringList list = HomeViewModel::imageList(chosenPaths, folder);
    QCOMPARE(fileNames(list), expected);
    // Every returned path must be absolute and name a regular file.
    for (const QString &path : list)
        QVERIFY2(QFileInfo(path).isAbsolute() && QFileInfo(path).isFile(), qPrintable(path));
}

void TestHomeViewModel::imageListSortsByCodePoint()
{
    // U+FF21 (fullwidth A) is below U+1F600 as a code point, though its UTF-16
    // unit is above the emoji's surrogates; capitals sort before small letters.
    const QStringList names{QStringLiteral("\U0001F600.png"), QStringLiteral("\uFF21.png"), QStringLiteral("é.png"),
                            QStringLiteral("a.png"), QStringLiteral("Z.png")};
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString &n : names)
        QVERIFY(touch(root.filePath(n)));

    // No chosen files; the root itself serves as the folder.
    const QStringList list = HomeViewModel::imageList({}, root.path());
    // Ascending code points: 0x5A, 0x61, 0xE9, 0xFF21, 0x1F600.
    QCOMPARE(fileNames(list), (QStringList{QStringLiteral("Z.png"), QStringLiteral("a.png"), QStringLiteral("é.png"),
                                           QStringLiteral("\uFF21.png"), QStringLiteral("\U0001F600.png")}));
}

void TestHomeViewModel::slideshow_data()
{
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("advances");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("indicator");

    // With no pictures the count is 4 placeholders; 3 advances reach index 3.
    QTest::newRow("placeholders rotate") << 0 << 3 << 4 << 3 << true;
    // 5 advances over 4 placeholders wrap to 5 mod 4 = 1.
    QTest::newRow("placeholders wrap") << 0 << 5 << 4 << 1 << true;
    QTest::newRow("one picture stays") << 1 << 3 << 1 << 0 << true;
    QTest::newRow("two pictures") << 2 << 3 << 2 << 1 << true;
    // Twelve pictures still show the indicator; the thirteen rows show it hidden from 13 up.
    QTest::newRow("twelve: indicator") << 12 << 11 << 12 << 11 << true;
    // 13 advances over 13 pictures wrap back to index 0.
    QTest::newRow("thirteen: no indicator") << 13 << 13 << 13 << 0 << false;
    QTest::newRow("thirteen, part way") << 13 << 12 << 13 << 12 << false;
}

void TestHomeViewModel::slideshow()
{
    QFETCH(int, images);
    QFETCH(int, advances);

    QStringList paths;
    for (int i = 0; i < images; ++i)
        paths << QStringLiteral("/pictures/%1.jpg").arg(i, 2, 10, QLatin1Char('0'));

    HomeViewModel vm;
    // The second argument is the interval in seconds, the unit intervalMs converts.
    vm.restartSlideshow(paths, 6);
    QCOMPARE(vm.index(), 0);
    // Spies are connected after the restart so they count only what the advances emit.
    QSignalSpy spy(&vm, &HomeViewModel::indexChanged);
    QSignalSpy listSpy(&vm, &HomeViewModel::imagesChanged);
    for (int i = 0; i < advances; ++i)
        vm.advance();

    QTEST(vm.count(), "count");
    QTEST(vm.index(), "index");
    QTEST(vm.indicatorVisible(), "indicator");
    QCOMPARE(vm.hasImages(), images > 0);
    // Nothing to redraw when a single picture "advances".
    QCOMPARE(spy.count(), vm.count() < 2 ? 0 : advances);
    QCOMPARE(listSpy.count(), 0); // the indicator's marks stay as they are

    if (images == 0) {
        // Without pictures both sources are empty and the background colour follows the
        // placeholder index.
        QVERIFY(vm.currentSource().isEmpty());
        QVERIFY(vm.nextSource().isEmpty());
        QCOMPARE(vm.placeholderColor(), HomeViewModel::placeholderColorAt(vm.index()));
    } else {
        // Sources are local file URLs in string form, matching the path at the current index.
        QCOMPARE(vm.currentSource(), QUrl::fromLocalFile(paths[vm.index()]).toString());
        // The picture after this one is pre-loaded; a lone picture needs none.
        const QString next = images < 2 ? QString() : QUrl::fromLocalFile(paths[(vm.index() + 1) % images]).toString();
        QCOMPARE(vm.nextSource(), next);
    }

    // A reload starts over at the first picture.
    vm.restartSlideshow(paths, 6);
    QCOMPARE(vm.index(), 0);
}

void TestHomeViewModel::slideInterval_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ms");
    // Seconds become milliseconds, with a floor of one second so a zero or negative setting cannot
    // produce a zero-length timer.
    QTest::newRow("default") << 6 << 6000;
    QTest::newRow("offered maximum") << 60 << 60000;
    QTest::newRow("zero counts as one") << 0 << 1000;
    QTest::newRow("negative counts as one") << -4 << 1000;
}

void TestHomeViewModel::slideInterval()
{
    QFETCH(int, seconds);
    QTEST(HomeViewModel::intervalMs(seconds), "ms");

    HomeViewModel vm;
    // The slideshow runs only once restartSlideshow is called, even with an empty list, since
    // placeholders rotate then.
    QVERIFY(!vm.slideshowRunning());
    vm.restartSlideshow({}, seconds);
    QVERIFY(vm.slideshowRunning());
    QTEST(vm.slideIntervalMs(), "ms");
}

void TestHomeViewModel::placeholderColours()
{
    const QList<QColor> expected{QColor(0x2C, 0x4A, 0x3F), QColor(0x4A, 0x3A, 0x2A), QColor(0x24, 0x39, 0x4F),
                                 QColor(0x47, 0x30, 0x4A)};
    // Eight indices over four colours check that the palette repeats with i % 4.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(HomeViewModel::placeholderColorAt(i), expected[i % 4]);
}

// ---- With a running AppState ----

void TestHomeViewModel::followsAppState()
{
    // The fixture starts with its default settings and no times loaded; tickAt then delivers one
    // clock tick to the attached model.
    AppFixture f(at(9, 30, 15));
    HomeViewModel vm;
    vm.setApp(f.state.get());
    f.tickAt(at(9, 30, 16));

    // First start, nothing known yet.
    QCOMPARE(vm.clockText(), QStringLiteral("9:30"));
    QCOMPARE(vm.secondsText(), QStringLiteral("16"));
    QCOMPARE(vm.ampmText(), QStringLiteral("PG"));
    QCOMPARE(vm.dateText(), QStringLiteral("Selasa, 12 Mac 2024"));
    // No Hijri date is known before the times are loaded.
    QCOMPARE(vm.hijriText(), QString());
    QCOMPARE(vm.zoneText(), QStringLiteral("Mengesan lokasi…"));
    QVERIFY(!vm.zoneKnown());
    // By the connectionText rules above, this text means automatic location while offline.
    QCOMPARE(vm.connectionText(), QStringLiteral("Luar talian · guna data tersimpan"));
    QVERIFY(!vm.hasNext());
    QCOMPARE(vm.statusText(), QStringLiteral("Memuatkan waktu solat…"));
    // Cards show the placeholder and no highlight until times arrive.
    QCOMPARE(vm.cards()->time(3), QStringLiteral("--:--"));
    QCOMPARE(vm.cards()->highlighted(), -1);
    QVERIFY(vm.sourceLine().contains(QStringLiteral("2024")));
    QVERIFY(!vm.masjidActive());

    QSignalSpy masjidSpy(&vm, &HomeViewModel::masjidActiveChanged);
    // setMode returns whether the mode was accepted; masjidActive follows the mode at once.
    QVERIFY(f.state->setMode(QStringLiteral("masjid")));
    QVERIFY(vm.masjidActive());
    QVERIFY(f.state->setMode(QStringLiteral("rumah")));
    QVERIFY(!vm.masjidActive());
    // Two mode changes give exactly two signals.
    QCOMPARE(masjidSpy.count(), 2);
}

void TestHomeViewModel::showsLoadedDay_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("nextName");
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<int>("highlighted");

    // SGR01 on 12 March 2024 (1 Ramadan 1445): Zohor 13:26, Isyak 20:36 (Malaysian time).
    QTest::newRow("before Zohor") << Fixtures::myt(2024, 3, 12, 13, 0) << "Zohor" << "26 min 00 s" << 3;
    // 13:25:51 is nine seconds before 13:26.
    QTest::newRow("Zohor almost") << Fixtures::myt(2024, 3, 12, 13, 25, 51) << "Zohor" << "0 min 09 s" << 3;
    // After Isyak: tomorrow's Imsak (06:03) is next, no card is lit.
    QTest::newRow("after Isyak") << Fixtures::myt(2024, 3, 12, 20, 50) << "Imsak" << "9 jam 13 min 00 s" << -1;
}

void TestHomeViewModel::showsLoadedDay()
{
    QFETCH(QDateTime, now);

    // 24-hour time so the card texts match fmtTime(..., false) below.
    AppSettings settings = AppFixture::manualSgr01();
    settings.use12h = false;
    AppFixture f(now, settings);
    HomeViewModel vm;
    vm.setApp(f.state.get());
    // refresh loads the zone's times into the state, and the already attached model picks them up.
    QVERIFY(f.refresh());

    QVERIFY(vm.zoneKnown());
    QCOMPARE(vm.zoneText(), QStringLiteral("Zon pilihan · SGR01"));
    QCOMPARE(vm.connectionText(), QStringLiteral("Zon dipilih secara manual"));
    // The Hijri date is shown as day, month name and year with an H suffix.
    QCOMPARE(vm.hijriText(), QStringLiteral("1 Ramadan 1445H"));
    QVERIFY(vm.hasNext());
    QTEST(vm.nextName(), "nextName");
    QTEST(vm.countdownText(), "countdown");
    // The status line is empty once a next prayer is known.
    QCOMPARE(vm.statusText(), QString());
    QTEST(vm.cards()->highlighted(), "highlighted");
    // Published times, shown in the display's own time zone.
    QCOMPARE(vm.cards()->time(3), Fmt::fmtTime(Fixtures::myt(2024, 3, 12, 13, 26), false));
    QCOMPARE(vm.cards()->time(6), Fmt::fmtTime(Fixtures::myt(2024, 3, 12, 20, 36), false));
}

void TestHomeViewModel::loadImagesFromSettings()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(touch(root.filePath(QStringLiteral("one.jpg"))));
    QVERIFY(touch(root.filePath(QStringLiteral("two.png"))));

    AppFixture f(at(10, 0));
    HomeViewModel vm;
    vm.setApp(f.state.get());
    // With the default settings there are no pictures, so 4 placeholders rotate at the 6-second
    // default.
    vm.loadImages();
    QCOMPARE(vm.count(), 4);
    QCOMPARE(vm.slideIntervalMs(), 6000);

    // Settings are copied, changed and handed back through updateSettings.
    AppSettings s = f.state->settings().copy();
    s.folder = root.path();
    s.images = {root.filePath(QStringLiteral("two.png"))};
    s.interval = 3;
    f.state->updateSettings(s);
    // The list is rebuilt only when asked (after the settings page closes).
    QCOMPARE(vm.count(), 4);

    // Advancing first shows that the reload resets the index to 0.
    vm.advance();
    vm.loadImages();
    // The chosen two.png comes first, then the folder's sorted pictures, which include two.png
    // again.
    QCOMPARE(fileNames(vm.images()), (QStringList{"two.png", "one.jpg", "two.png"}));
    QCOMPARE(vm.index(), 0);
    QCOMPARE(vm.slideIntervalMs(), 3000);
    QVERIFY(vm.slideshowRunning());
}

void TestHomeViewModel::tickSignalsOnlyWhatChanged()
{
    // Times are loaded before the model is attached, so setApp must pick up state that already
    // exists.
    AppFixture f(Fixtures::myt(2024, 3, 12, 13, 0), AppFixture::manualSgr01());
    QVERIFY(f.refresh());
    HomeViewModel vm;
    vm.setApp(f.state.get());

    QSignalSpy clock(&vm, &HomeViewModel::clockTextChanged);
    QSignalSpy seconds(&vm, &HomeViewModel::secondsTextChanged);
    QSignalSpy date(&vm, &HomeViewModel::dateTextChanged);
    QSignalSpy zone(&vm, &HomeViewModel::zoneTextChanged);
    QSignalSpy source(&vm, &HomeViewModel::sourceLineChanged);
    QSignalSpy countdown(&vm, &HomeViewModel::countdownTextChanged);
    QSignalSpy cards(vm.cards(), &QAbstractItemModel::dataChanged);

    // Two ticks one second apart in the same minute change only the seconds and the countdown.
    f.tickAt(Fixtures::myt(2024, 3, 12, 13, 0, 1));
    f.tickAt(Fixtures::myt(2024, 3, 12, 13, 0, 2));

    QCOMPARE(seconds.count(), 2);
    QCOMPARE(countdown.count(), 2);
    QCOMPARE(clock.count(), 0);
    QCOMPARE(date.count(), 0);
    QCOMPARE(zone.count(), 0);
    QCOMPARE(source.count(), 0);
    QCOMPARE(cards.count(), 0);

    // Passing Zohor moves the highlight: two cards change, no others.
    f.tickAt(Fixtures::myt(2024, 3, 12, 13, 26, 0, 5));
    QCOMPARE(vm.cards()->highlighted(), 4);
    // One dataChanged for the card losing the highlight and one for the card gaining it.
    QCOMPARE(cards.count(), 2);
}

// QTEST_MAIN provides main(); the .moc include is needed because a Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(TestHomeViewModel)
#include "tst_home_view_model.moc"
