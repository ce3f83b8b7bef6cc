/*
 * Turns the mosque configuration, today's prayer times and the current instant into the strings,
 * flags and small structs the board shows, keeping no state of its own. Weekday and date rules go
 * through the local-time helpers in the anonymous namespace. Slide, verse and ticker choices all
 * reduce a step or day count to a list position through rotationIndex. The JSON readers differ:
 * str gives trimmed display text from string fields only, while rawText gives untrimmed text for
 * identities.
 */
#include "masjid_board_logic.h"

#include "ui_common.h"

#include <algorithm>

namespace MasjidBoard {

namespace {

// Prayer index that prayerName calls "Jumaat" on Fridays and that prayerRows gives no iqamah on
// Fridays.
constexpr int kZohorIndex = 3;
constexpr int kMaxDots = 12;

// Returns @p t unchanged when it is already local, else a converted copy, so weekday and date are
// read in local time rather than in the stored spec.
QDateTime localOf(const QDateTime &t)
{
    return t.timeSpec() == Qt::LocalTime ? t : t.toLocalTime();
}

bool isFriday(const QDateTime &now)
{
    return now.isValid() && localOf(now).date().dayOfWeek() == Qt::Friday;
}

/// A stored field as it is, for identities: text untrimmed, "" when missing.
QString rawText(const ordered_json &map, const char *key)
{
    if (!map.is_object())
        return {};
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    // Non-string values are serialised with dumpJson rather than dropped, so a numeric title still
    // tells two slides apart.
    return it->is_string() ? qs(it->get_ref<const std::string &>()) : qs(dumpJson(*it));
}

} // namespace

QString jawiFor(const QString &name)
{
    for (const JawiName &j : kJawiNames) {
        if (name == QLatin1String(j.name))
            return QString::fromUtf8(j.jawi);
    }
    return {};
}

double scaleFor(double width)
{
    // A width of 1600 gives scale 1.0 and 800 gives 0.5. A width of 400 gives 0.25, clamped up to
    // 0.45, and 3200 gives 2.0, clamped down to 1.6.
    return std::clamp(width / 1600.0, 0.45, 1.6);
}

bool isCompact(double width)
{
    return width < 900.0;
}

QString panelFor(PhaseKind kind)
{
    switch (kind) {
    case PhaseKind::iqamah:
        return QStringLiteral("iqamah");
    case PhaseKind::solat:
        return QStringLiteral("solat");
    case PhaseKind::jumaat:
        return QStringLiteral("jumaat");
    case PhaseKind::rest:
        return QStringLiteral("rest");
    case PhaseKind::normal:
        break;
    }
    return QStringLiteral("normal");
}

QString prayerName(int index, const QDateTime &now)
{
    // The Friday check runs before the range check, so index 3 on a Friday gives "Jumaat" without
    // reading kPrayers. Other out-of-range indices give "".
    if (index == kZohorIndex && isFriday(now))
        return QStringLiteral("Jumaat");
    if (index < 0 || index >= int(kPrayers.size()))
        return {};
    return QString::fromLatin1(kPrayers[std::size_t(index)].name);
}

QString str(const ordered_json &map, const char *key)
{
    if (!map.is_object())
        return {};
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return {};
    return qs(it->get_ref<const std::string &>()).trimmed();
}

QString locationLine(const QString &locationText, const std::optional<ZoneInfo> &zone)
{
    // A non-empty configured text wins even when a zone is known.
    if (!locationText.isEmpty())
        return locationText;
    if (!zone)
        return {};
    return zone->label + QStringLiteral(" · Zon ") + zone->code;
}

QString meridiem(const QDateTime &now, bool use12h)
{
    if (!use12h || !now.isValid())
        return {};
    return now.time().hour() < 12 ? QStringLiteral("PG") : QStringLiteral("PTG");
}

IqamahCountdown iqamahCountdown(const QDateTime &start, const QDateTime &end, const QDateTime &now)
{
    // Using now for a missing end makes the remaining time zero. Using it for a missing start
    // makes the total span equal the remaining span.
    const QDateTime e = end.isValid() ? end : now;
    const QDateTime s = start.isValid() ? start : now;
    // For example, azan 13:00:00, iqamah 13:10:00 and now 13:03:30 give remainingMs 390000,
    // remainingSecs 390, minutes 6 and seconds 30, so the text is "06:30". totalSecs is 600, so
    // progress is 1 − 390/600 = 0.35.
    const qint64 remainingMs = now.msecsTo(e);
    const qint64 totalSecs = s.msecsTo(e) / 1000;
    // Integer division truncates toward zero, as the countdown wants.
    const qint64 remainingSecs = remainingMs / 1000;
    // Past the iqamah, remainingMs is negative and both parts clamp to 0, showing "00:00". Spans
    // longer than 99 minutes show at most 99 minutes.
    const qint64 minutes = std::clamp<qint64>(remainingMs / 60000, 0, 99);
    const qint64 seconds = std::clamp<qint64>(remainingSecs, 0, 5999) % 60;

    IqamahCountdown out;
    out.text = Fmt::two(minutes) + QLatin1Char(':') + Fmt::two(seconds);
    // A zero or negative span, as when both instants are missing, counts as finished with progress
    // 1.
    out.progress = totalSecs <= 0 ? 1.0 : std::clamp(1.0 - double(remainingSecs) / double(totalSecs), 0.0, 1.0);
    return out;
}

QList<PrayerRow> prayerRows(const MasjidConfig &config, const std::optional<DayTimes> &today,
                            const std::optional<NextPrayer> &next, const QDateTime &now, bool use12h)
{
    const bool friday = isFriday(now);
    const bool jawi = config.jawi();
    QList<PrayerRow> rows;
    rows.reserve(6);
    // Only indices 1 to 6 are read, so position 0 of today's times never appears in the table.
    for (int i = 1; i <= 6; ++i) {
        PrayerRow row;
        row.name = prayerName(i, now);
        if (jawi)
            row.jawi = jawiFor(row.name);

        QDateTime azan;
        if (today)
            azan = today->times[std::size_t(i)];
        const std::optional<QString> key = iqamahKeyFor(i);
        // The Friday prayer follows the sermon, not an iqamah delay.
        const bool fridayZohor = friday && i == kZohorIndex;
        row.azan = azan.isValid() ? Fmt::fmtTime(azan, use12h) : QString::fromLatin1(kNoTime);
        // The configured delay is in minutes: an azan at 13:15 with a delay of 10 gives 13:25. A
        // prayer with no iqamah key, or with no valid azan, shows the dash.
        if (key && azan.isValid() && !fridayZohor)
            row.iqamah = Fmt::fmtTime(azan.addSecs(qint64(config.iqamah(*key)) * 60), use12h);
        else
            row.iqamah = QString::fromUtf8(kNoIqamah);

        // Only the next prayer's row is highlighted, and only while its azan is still ahead of
        // now.
        row.highlighted = next && today && next->index == i && azan.isValid() && azan > now;
        rows.append(row);
    }
    return rows;
}

FooterLine footerLine(const std::optional<NextPrayer> &next, const std::optional<QString> &message,
                      const QDateTime &now)
{
    FooterLine out;
    if (!next) {
        // Without a next prayer, the footer is a plain status line: the supplied message, else the
        // loading text.
        out.text = message ? *message : QString::fromUtf8(kLoadingText);
        return out;
    }
    out.countdown = true;
    out.text = QStringLiteral("Azan ") + prayerName(next->index, now) + QStringLiteral(" dalam ");
    out.countdownText = Fmt::shortCountdown(next->remainingMs);
    return out;
}

std::vector<ordered_json> slidesOrDefault(const MasjidConfig &config)
{
    std::vector<ordered_json> slides = config.activeSlides();
    // The fallback text slide's title is the mosque name, so the rotation always has at least one
    // item.
    if (slides.empty()) {
        slides.push_back(ordered_json{
            {"type", "text"},
            {"label", "SELAMAT DATANG"},
            {"title", ss(config.name())},
            {"subtitle", "Semoga dipermudahkan urusan ibadah anda."},
            {"detail", ""},
        });
    }
    return slides;
}

int rotationIndex(qint64 step, qsizetype count)
{
    if (count <= 0)
        return -1;
    const qint64 n = count;
    // Adding n before the second modulo keeps the result non-negative. Step −1 over 3 items gives
    // ((−1 % 3) + 3) % 3 = 2, and step 7 gives 1.
    return int(((step % n) + n) % n);
}

SlideView slideAt(const std::vector<ordered_json> &slides, qint64 step)
{
    SlideView out;
    const int current = rotationIndex(step, qsizetype(slides.size()));
    if (current < 0)
        return out;
    const ordered_json &slide = slides[std::size_t(current)];
    const QString type = str(slide, "type");
    const QString label = str(slide, "label");
    out.title = str(slide, "title");
    if (type == QLatin1String("image")) {
        out.kind = QStringLiteral("image");
        out.image = str(slide, "image");
    } else {
        // Any type other than "image" and "kematian", including a missing type, is shown as text.
        out.kind = type == QLatin1String("kematian") ? QStringLiteral("kematian") : QStringLiteral("text");
        out.subtitle = str(slide, "subtitle");
        out.detail = str(slide, "detail");
        if (out.kind == QLatin1String("kematian") && label.isEmpty())
            out.label = QStringLiteral("BERITA KEMATIAN");
        else
            out.label = label.toUpper();
    }
    // Built from the position and the raw title and image. Moving to another slide or editing
    // either field changes it and triggers a cross-fade; editing the subtitle or detail does not.
    out.identity = QStringLiteral("slide") + QString::number(current) + QLatin1Char('-') + rawText(slide, "title")
        + QLatin1Char('-') + rawText(slide, "image");

    const int n = int(slides.size());
    // With 15 slides at position 13, dotCount is 12 and dotCurrent is −1. With a single slide,
    // both keep their defaults of 0 and −1.
    if (n >= 2) {
        out.dotCount = std::min(n, kMaxDots);
        out.dotCurrent = current < kMaxDots ? current : -1;
    }
    return out;
}

int verseIndex(const QDateTime &now, qsizetype count)
{
    if (count <= 0 || !now.isValid())
        return -1;
    // Calendar days, so the verse changes at local midnight even across a
    // daylight-saving change.
    const QDate day = localOf(now).date();
    // For example, 1 February with 3 verses gives 31 % 3 = 1. The count restarts at 0 each new
    // year.
    const qint64 days = QDate(day.year(), 1, 1).daysTo(day);
    return rotationIndex(days, count);
}

QString quotedVerse(const QString &ms, const QString &ref)
{
    QString line = QLatin1Char('"') + ms + QLatin1Char('"');
    if (!ref.isEmpty())
        line += QStringLiteral(" — ") + ref;
    return line;
}

VerseView verseOfDay(const std::vector<ordered_json> &verses, const QDateTime &now)
{
    VerseView out;
    const int i = verseIndex(now, qsizetype(verses.size()));
    if (i < 0)
        return out;
    const ordered_json &verse = verses[std::size_t(i)];
    out.present = true;
    out.arabic = str(verse, "ar");
    out.line = quotedVerse(str(verse, "ms"), str(verse, "ref"));
    return out;
}

SideCard sideCard(bool hasQr, const QString &tabung, const QString &imam)
{
    SideCard out;
    // The card appears when any one input is set. The infaq block ignores the imam name.
    out.present = hasQr || !tabung.isEmpty() || !imam.isEmpty();
    out.qr = hasQr;
    out.infaq = hasQr || !tabung.isEmpty();
    out.tabung = tabung;
    out.imam = imam;
    return out;
}

QStringList announcementItems(const MasjidConfig &config, const QDateTime &now, const std::optional<DayTimes> &today)
{
    QStringList items = config.activeAnnouncements();
    if (config.puasaReminder())
        items += puasaReminders(now, today ? today->hijri : QString());
    return items;
}

QList<DutyCard> dutyCards(const MasjidConfig &config)
{
    static constexpr std::array<std::pair<const char *, const char *>, 3> kOfficials{{
        {"khatib", "KHATIB"},
        {"imam", "IMAM"},
        {"bilal", "BILAL"},
    }};
    QList<DutyCard> cards;
    // Cards follow the fixed order khatib, imam, bilal, skipping blank names. Last week's
    // collection comes last and is the only highlighted card.
    for (const auto &[key, label] : kOfficials) {
        const QString name = config.petugas(QString::fromLatin1(key));
        if (!name.isEmpty())
            cards.append(DutyCard{QString::fromLatin1(label), name, false});
    }
    const QString tabung = config.tabung();
    if (!tabung.isEmpty())
        cards.append(DutyCard{QStringLiteral("TABUNG JUMAAT LALU"), tabung, true});
    return cards;
}

QString solatLine(int prayerIndex, const QDateTime &now)
{
    // Goes through prayerName, so index 3 on a Friday reads "Solat Jumaat sedang didirikan".
    return QStringLiteral("Solat ") + prayerName(prayerIndex, now) + QStringLiteral(" sedang didirikan");
}

} // namespace MasjidBoard
