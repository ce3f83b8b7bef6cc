#pragma once

#include "json_util.h"
#include "masjid_config.h"
#include "phase_engine.h"
#include "services.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

/// What the mosque board shows, as plain functions of the mosque document,
/// today's times and the current instant. MasjidViewModel only gathers the
/// inputs from AppState and hands the results to QML.
namespace MasjidBoard {

struct JawiName
{
    const char *name; ///< display name
    const char *jawi;
};
/// Jawi spelling of each prayer display name (Jumaat for Zohor on Fridays).
inline constexpr std::array<JawiName, 8> kJawiNames{{
    {"Imsak", "امساك"},
    {"Subuh", "صبح"},
    {"Syuruk", "شروق"},
    {"Zohor", "ظهر"},
    {"Asar", "عصر"},
    {"Maghrib", "مغرب"},
    {"Isyak", "عشاء"},
    {"Jumaat", "جمعة"},
}};

struct FixedVerse
{
    const char *ar;
    const char *ms;
    const char *ref;
};
/// Al-Jumu'ah 62:9, always shown during the Friday sermon.
inline constexpr FixedVerse kJumaatVerse{
    "يَا أَيُّهَا الَّذِينَ آمَنُوا إِذَا نُودِيَ لِلصَّلَاةِ مِن يَوْمِ الْجُمُعَةِ فَاسْعَوْا إِلَىٰ ذِكْرِ اللَّهِ وَذَرُوا الْبَيْعَ",
    "Wahai orang beriman, apabila diseru untuk solat pada hari Jumaat, bersegeralah kepada mengingati Allah "
    "dan tinggalkanlah jual beli.",
    "Al-Jumu'ah 62:9",
};

/// Opening line of a death notice.
inline constexpr const char *kInnaLillah = "إِنَّا لِلَّٰهِ وَإِنَّا إِلَيْهِ رَاجِعُونَ";

inline constexpr const char *kLoadingText = "Memuatkan waktu solat…";
inline constexpr const char *kNoTime = "--:--";
inline constexpr const char *kNoIqamah = "—";

/// The Jawi name of a display name, or "" when it has none.
[[nodiscard]] QString jawiFor(const QString &name);

/// Board scale: clamp(width / 1600, 0.45, 1.6).
[[nodiscard]] double scaleFor(double width);
/// Below 900 logical pixels the board stacks its regions.
[[nodiscard]] bool isCompact(double width);

/// The panel that shows a phase: "normal", "iqamah", "solat", "jumaat" or "rest".
[[nodiscard]] QString panelFor(PhaseKind kind);

/// Display name of a prayer index; Zohor is called Jumaat on Fridays.
[[nodiscard]] QString prayerName(int index, const QDateTime &now);

/// Trimmed text of @p key in a slide or verse; "" when missing or not text.
[[nodiscard]] QString str(const ordered_json &map, const char *key);

/// The header's second line: the configured location text, else the zone
/// label with its code, else "".
[[nodiscard]] QString locationLine(const QString &locationText, const std::optional<ZoneInfo> &zone);

/// "PG" / "PTG" beside a 12-hour clock; "" on a 24-hour clock.
[[nodiscard]] QString meridiem(const QDateTime &now, bool use12h);

struct IqamahCountdown
{
    QString text;    ///< "MM:SS", at most 99:59
    double progress; ///< 0 at the azan, 1 at the iqamah
    bool operator==(const IqamahCountdown &) const = default;
};
/// Countdown from the azan (@p start) to the iqamah (@p end). A missing
/// instant counts as @p now.
[[nodiscard]] IqamahCountdown iqamahCountdown(const QDateTime &start, const QDateTime &end, const QDateTime &now);

struct NextPrayer
{
    int index;
    qint64 remainingMs;
};

struct PrayerRow
{
    QString name;
    QString jawi; ///< "" when Jawi is off or the name has none
    QString azan;
    QString iqamah;
    bool highlighted = false;
    bool operator==(const PrayerRow &) const = default;
};
/// The six rows of the prayer table, Subuh to Isyak.
[[nodiscard]] QList<PrayerRow> prayerRows(const MasjidConfig &config, const std::optional<DayTimes> &today,
                                          const std::optional<NextPrayer> &next, const QDateTime &now, bool use12h);

struct FooterLine
{
    bool countdown = false; ///< true: lead + countdown text; false: a status line
    QString text;           ///< "Azan <name> dalam ", or the status line
    QString countdownText;
    bool operator==(const FooterLine &) const = default;
};
[[nodiscard]] FooterLine footerLine(const std::optional<NextPrayer> &next, const std::optional<QString> &message,
                                    const QDateTime &now);

/// The active slides, or the welcome slide naming the mosque when there are none.
[[nodiscard]] std::vector<ordered_json> slidesOrDefault(const MasjidConfig &config);

/// Position @p step of a rotation over @p count items (never negative); -1 when empty.
[[nodiscard]] int rotationIndex(qint64 step, qsizetype count);

struct SlideView
{
    QString kind;     ///< "image", "kematian" or "text"
    QString label;    ///< as shown: capitals; the death notice's default heading
    QString title;
    QString subtitle;
    QString detail;
    QString image;    ///< media name of an image slide
    QString identity; ///< a change of identity cross-fades the slide area
    int dotCount = 0;     ///< 0 with a single slide, at most 12
    int dotCurrent = -1;  ///< -1 when the shown slide has no dot
    bool operator==(const SlideView &) const = default;
};
[[nodiscard]] SlideView slideAt(const std::vector<ordered_json> &slides, qint64 step);

/// Whole local days from 1 January 00:00 of @p now's year, modulo @p count; -1 when empty.
[[nodiscard]] int verseIndex(const QDateTime &now, qsizetype count);

struct VerseView
{
    bool present = false;
    QString arabic;
    QString line; ///< the Malay text in quotes, with " — " and the reference
    bool operator==(const VerseView &) const = default;
};
[[nodiscard]] VerseView verseOfDay(const std::vector<ordered_json> &verses, const QDateTime &now);
/// "\"ms\"" followed by " — ref" when there is a reference.
[[nodiscard]] QString quotedVerse(const QString &ms, const QString &ref);

struct SideCard
{
    bool present = false;
    bool qr = false;     ///< show the QR tile and its hint
    bool infaq = false;  ///< show the "Infaq & derma" block
    QString tabung;
    QString imam;
    bool operator==(const SideCard &) const = default;
};
[[nodiscard]] SideCard sideCard(bool hasQr, const QString &tabung, const QString &imam);

/// Announcements, followed by the fasting reminders when they are switched on.
[[nodiscard]] QStringList announcementItems(const MasjidConfig &config, const QDateTime &now,
                                            const std::optional<DayTimes> &today);

struct DutyCard
{
    QString label;
    QString value;
    bool highlighted = false;
    bool operator==(const DutyCard &) const = default;
};
/// The Friday panel's officials and last week's collection, those entered only.
[[nodiscard]] QList<DutyCard> dutyCards(const MasjidConfig &config);

/// "Solat <name> sedang didirikan".
[[nodiscard]] QString solatLine(int prayerIndex, const QDateTime &now);

} // namespace MasjidBoard
