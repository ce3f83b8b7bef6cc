/*
 * Decides which stage of the prayer cycle a moment falls in, and which fasting reminders apply to
 * the following day. computePhase walks the prayers of kIqamahPrayers, in order, over the day's
 * azan times, with durations read from MasjidConfig. When no prayer stage matches, it falls back
 * to the rest period or the normal phase. puasaReminders reads the month and day out of a
 * dash-separated Hijri text.
 */
#include "phase_engine.h"

#include "masjid_config.h"

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;
constexpr int kZohorIndex = 3;

QDateTime localOf(const QDateTime &t)
{
    return t.timeSpec() == Qt::LocalTime ? t : t.toLocalTime();
}

Phase stage(PhaseKind kind, int index, const QDateTime &azan, qint64 startOffsetMs, qint64 endOffsetMs)
{
    return Phase{kind, index, azan.addMSecs(startOffsetMs), azan.addMSecs(endOffsetMs)};
}

/// A decimal number of the Hijri date text, or 0.
int hijriPart(QStringView s)
{
    bool ok = false;
    // Digits only: toInt alone would also take blanks and signs.
    for (const QChar c : s) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    const int v = s.toInt(&ok);
    return ok ? v : 0;
}

} // namespace

std::optional<QString> iqamahKeyFor(int index)
{
    for (const IqamahPrayer &p : kIqamahPrayers) {
        if (p.index == index)
            return QString::fromLatin1(p.key);
    }
    return std::nullopt;
}

Phase computePhase(const MasjidConfig &config, const std::optional<DayTimes> &today, const QDateTime &now,
                   bool includeRest)
{
    if (today) {
        // Exact instants as epoch milliseconds: each comparison is then an
        // integer one, with no time-zone work per prayer.
        const qint64 nowMs = now.toMSecsSinceEpoch();
        const bool friday = localOf(now).date().dayOfWeek() == Qt::Friday;
        for (const IqamahPrayer &p : kIqamahPrayers) {
            const QDateTime &azan = today->times[std::size_t(p.index)];
            if (!azan.isValid())
                continue;
            const qint64 azanMs = azan.toMSecsSinceEpoch();
            if (nowMs < azanMs)
                continue;
            const qint64 sinceAzan = nowMs - azanMs;
            // On Friday, Zohor becomes sermon then prayer: with khutbah 30 and jumaat solat 15, an
            // azan at 13:00 gives jumaat until 13:30 and solat until 13:45; after that the loop
            // goes on to the later prayers.
            if (friday && p.index == kZohorIndex) {
                const qint64 sermonEnd = qint64(config.khutbahMinutes()) * kMinuteMs;
                const qint64 prayerEnd = sermonEnd + qint64(config.jumaatSolatMinutes()) * kMinuteMs;
                if (sinceAzan < sermonEnd)
                    return stage(PhaseKind::jumaat, p.index, azan, 0, sermonEnd);
                if (sinceAzan < prayerEnd)
                    return stage(PhaseKind::solat, p.index, azan, sermonEnd, prayerEnd);
                continue;
            }
            // Each window starts at the azan: iqamah 10 and solat 10 give iqamah for minutes 0 to
            // 10 and solat until minute 20; an iqamah of 0 skips straight to solat.
            const qint64 iqamah = qint64(config.iqamah(QString::fromLatin1(p.key))) * kMinuteMs;
            const qint64 prayerEnd = iqamah + qint64(config.solatMinutes()) * kMinuteMs;
            if (sinceAzan < iqamah)
                return stage(PhaseKind::iqamah, p.index, azan, 0, iqamah);
            if (sinceAzan < prayerEnd)
                return stage(PhaseKind::solat, p.index, azan, iqamah, prayerEnd);
        }
    }
    // Rest is considered only when no prayer stage matched, and callers can turn it off with
    // includeRest.
    if (includeRest && config.inRest(now))
        return Phase{PhaseKind::rest, -1, {}, {}};
    return Phase{};
}

QStringList puasaReminders(const QDateTime &now, const QString &hijri)
{
    int month = 0;
    int day = 0;
    // Only a text of exactly three dash-separated parts is read, as year, month and day; anything
    // else leaves month and day at 0, so only the weekday reminders can apply.
    const QList<QStringView> parts = QStringView(hijri).split(u'-');
    if (parts.size() == 3) {
        month = hijriPart(parts[1]);
        day = hijriPart(parts[2]);
    }
    // No sunat fast in Ramadan, nor on the eves of Eid al-Adha and tasyrik.
    if (month == 9 || (month == 12 && day >= 9 && day <= 12))
        return {};

    QStringList out;
    const int weekday = localOf(now).date().dayOfWeek();
    if (weekday == Qt::Sunday)
        out.append(QStringLiteral("Esok hari Isnin \u2014 digalakkan berpuasa sunat."));
    else if (weekday == Qt::Wednesday)
        out.append(QStringLiteral("Esok hari Khamis \u2014 digalakkan berpuasa sunat."));
    // Days 12 to 14 of months 1 to 11 add the Ayyamul Bidh reminder, whose month name is
    // kHijriMonths[month - 1].
    if (day >= 12 && day <= 14 && month >= 1 && month <= 11) {
        out.append(QStringLiteral("Ayyamul Bidh 13\u201315 ") + QLatin1String(kHijriMonths[std::size_t(month - 1)])
                   + QStringLiteral(" \u2014 digalakkan berpuasa sunat."));
    }
    return out;
}
