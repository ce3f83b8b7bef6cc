// Time per call of what the one-second tick and the masjid board's redraw
// call: the phase engine, the document accessors and the fasting reminders.
#include "bench_util.h"
#include "json_util.h"
#include "masjid_config.h"
#include "phase_engine.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdio>

namespace {

// Loop count for each timed run. The three list accessors below use a quarter of it, since each
// call builds a list.
constexpr long kLoops = 200000;

// Builds a day whose seven times sit on date d at fixed clock times. The Hijri text is the same
// for every date, so the Thursday and Friday days differ only in their date.
DayTimes dayOf(const QDate &d)
{
    DayTimes day;
    day.hijri = QStringLiteral("1447-05-13");
    // Ascending order, with one entry for each slot of DayTimes::times. The Subuh and Maghrib
    // cases below fall just after the second and sixth entries.
    const QTime times[7] = {QTime(5, 40), QTime(5, 50), QTime(7, 5), QTime(13, 15),
                            QTime(16, 30), QTime(19, 25), QTime(20, 40)};
    for (int i = 0; i < 7; ++i)
        day.times[std::size_t(i)] = QDateTime(d, times[i]);
    return day;
}

/// A realistic board: a handful of announcements and slides, rest on.
MasjidConfig boardConfig()
{
    // ordered_json keeps keys in insertion order, as a stored document would.
    ordered_json d = ordered_json::object();
    d["name"] = "Masjid Al-Hidayah Taman Melawati";
    d["accent"] = "#1B5E20";
    // This rest window crosses midnight, so both 00:30 cases fall inside it.
    d["rest"] = ordered_json{{"enabled", true}, {"start", "23:30"}, {"end", "04:30"}};
    ordered_json ann = ordered_json::array();
    // Five announcements with leading and trailing spaces; entry 2 is inactive. This gives the
    // announcement accessor entries to filter out.
    for (int i = 0; i < 5; ++i)
        ann.push_back(ordered_json{{"text", "  Kuliah Maghrib malam ini bersama Ustaz " + std::to_string(i) + "  "},
                                   {"active", i != 2}});
    d["announcements"] = ann;
    ordered_json slides = ordered_json::array();
    // Six slides: odd indexes are images and even ones are text. Slide 3 is inactive, so
    // activeSlides has one to drop.
    for (int i = 0; i < 6; ++i)
        slides.push_back(ordered_json{{"type", i % 2 ? "image" : "text"}, {"title", "Slaid " + std::to_string(i)},
                                      {"image", "s" + std::to_string(i) + ".jpg"}, {"active", i != 3}});
    d["slides"] = slides;
    return MasjidConfig(d);
}

} // namespace

int main()
{
    const MasjidConfig config = boardConfig();
    const QDate thursday(2024, 3, 14);
    const QDate friday(2024, 3, 15);
    // Both days are held as optionals so they have the same type as the empty `none` used for the
    // unknown-day case.
    const std::optional<DayTimes> thu = dayOf(thursday);
    const std::optional<DayTimes> fri = dayOf(friday);

    std::printf("computePhase\n");
    struct Case
    {
        const char *label;
        // A null pointer stands for "today unknown" and is mapped to the empty optional at the
        // start of the loop.
        const std::optional<DayTimes> *day;
        QDateTime now;
        // False skips the rest window. The 00:30 pair differs only in this flag.
        bool includeRest;
    };
    const Case cases[] = {
        {"  normal, 10:00 (all five prayers examined)", &thu, QDateTime(thursday, QTime(10, 0)), true},
        {"  normal, 22:00 after Isyak", &thu, QDateTime(thursday, QTime(22, 0)), true},
        {"  iqamah, Subuh 05:55", &thu, QDateTime(thursday, QTime(5, 55)), true},
        {"  solat, Maghrib 19:35", &thu, QDateTime(thursday, QTime(19, 35)), true},
        {"  jumaat, Friday Zohor 13:20", &fri, QDateTime(friday, QTime(13, 20)), true},
        {"  solat, Friday Zohor 13:50", &fri, QDateTime(friday, QTime(13, 50)), true},
        {"  rest, 00:30", &thu, QDateTime(thursday, QTime(0, 30)), true},
        {"  sound trigger (no rest), 00:30", &thu, QDateTime(thursday, QTime(0, 30)), false},
        {"  today unknown, 10:00", nullptr, QDateTime(thursday, QTime(10, 0)), true},
    };
    const std::optional<DayTimes> none;
    for (const Case &c : cases) {
        const std::optional<DayTimes> &day = c.day ? *c.day : none;
        Bench::measure(c.label, kLoops, [&] {
            const Phase p = computePhase(config, day, c.now, c.includeRest);
            // Both fields are kept, so the optimiser cannot drop the computePhase call.
            Bench::keep(p.kind);
            Bench::keep(p.end);
        });
    }

    std::printf("MasjidConfig accessors\n");
    Bench::measure("  name", kLoops, [&] { Bench::keep(config.name()); });
    Bench::measure("  accentValue", kLoops, [&] { Bench::keep(config.accentValue()); });
    Bench::measure("  iqamah(\"maghrib\")", kLoops, [&] { Bench::keep(config.iqamah(QStringLiteral("maghrib"))); });
    Bench::measure("  slideSeconds", kLoops, [&] { Bench::keep(config.slideSeconds()); });
    Bench::measure("  activeSlides (6 slides)", kLoops / 4, [&] { Bench::keep(config.activeSlides()); });
    Bench::measure("  activeAnnouncements (5 entries)", kLoops / 4, [&] { Bench::keep(config.activeAnnouncements()); });
    Bench::measure("  activeVerses (6 default verses)", kLoops / 4, [&] { Bench::keep(config.activeVerses()); });
    // cases[0].now is Thursday 10:00, which is outside the 23:30–04:30 window.
    Bench::measure("  inRest", kLoops, [&] { Bench::keep(config.inRest(cases[0].now)); });

    std::printf("puasaReminders\n");
    // 2024-03-14 is the Thursday above, so 03-17 is a Sunday and 03-12 a Tuesday. Both are at
    // 20:00.
    const QDateTime sunday(QDate(2024, 3, 17), QTime(20, 0));
    const QDateTime tuesday(QDate(2024, 3, 12), QTime(20, 0));
    const QString bidh = QStringLiteral("1447-05-13");
    const QString plain = QStringLiteral("1447-05-20");
    // Same day of the month as `bidh` but month 9, so only the month separates the third case from
    // the first.
    const QString ramadan = QStringLiteral("1447-09-13");
    Bench::measure("  Sunday, Ayyamul Bidh (2 texts)", kLoops, [&] { Bench::keep(puasaReminders(sunday, bidh)); });
    Bench::measure("  Tuesday, ordinary day (none)", kLoops, [&] { Bench::keep(puasaReminders(tuesday, plain)); });
    Bench::measure("  Ramadan (suppressed)", kLoops, [&] { Bench::keep(puasaReminders(sunday, ramadan)); });
    return 0;
}
