#include "ui_common.h"

#include <QStringList>

#include <array>

namespace {

/// By weekday from Monday (Qt's dayOfWeek() 1..7).
constexpr std::array<const char *, 7> kDayNames{{
    "Isnin", "Selasa", "Rabu", "Khamis", "Jumaat", "Sabtu", "Ahad",
}};

constexpr std::array<const char *, 12> kMonthNames{{
    "Januari", "Februari", "Mac", "April", "Mei", "Jun",
    "Julai", "Ogos", "September", "Oktober", "November", "Disember",
}};

/// Month 1..12 of the Hijri calendar (the same names as kHijriMonths of the
/// phase engine; kept here so the text functions build on nothing).
constexpr std::array<const char *, 12> kHijriMonthNames{{
    "Muharram", "Safar", "Rabiulawal", "Rabiulakhir", "Jamadilawal", "Jamadilakhir",
    "Rejab", "Syaaban", "Ramadan", "Syawal", "Zulkaedah", "Zulhijjah",
}};

} // namespace

QString Fmt::two(qint64 n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString Fmt::fmtTime(const QDateTime &t, bool use12h, bool suffix)
{
    // An invalid instant has no time of day; show nothing rather than "-1:-1".
    if (!t.isValid())
        return {};
    const QTime time = t.time();
    const int hour = time.hour();
    const QString minute = two(time.minute());
    if (!use12h)
        return two(hour) + QLatin1Char(':') + minute;

    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    QString out = QString::number(h12) + QLatin1Char(':') + minute;
    if (suffix)
        out += hour < 12 ? QStringLiteral(" PG") : QStringLiteral(" PTG");
    return out;
}

QString Fmt::dateText(const QDateTime &t)
{
    if (!t.isValid())
        return {};
    const QDate d = t.date();
    return QStringLiteral("%1, %2 %3 %4")
        .arg(QLatin1String(kDayNames[std::size_t(d.dayOfWeek() - 1)]))
        .arg(d.day())
        .arg(QLatin1String(kMonthNames[std::size_t(d.month() - 1)]))
        .arg(d.year());
}

QString Fmt::hijriText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return {};
    bool monthOk = false;
    int month = parts[1].toInt(&monthOk);
    if (!monthOk)
        month = 0;
    bool dayOk = false;
    const int day = parts[2].toInt(&dayOk);
    if (month < 1 || month > 12 || !dayOk)
        return {};
    return QString::number(day) + QLatin1Char(' ') + QLatin1String(kHijriMonthNames[std::size_t(month - 1)])
        + QLatin1Char(' ') + parts[0] + QLatin1Char('H');
}

QString Fmt::shortCountdown(qint64 ms)
{
    // Integer division truncates: fractions of a second never round up.
    const qint64 seconds = ms < 0 ? 0 : ms / 1000;
    if (seconds < 3600)
        return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
    return QStringLiteral("%1 jam %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

QString Fmt::copyright(const QDateTime &now)
{
    return QStringLiteral("© %1 Zentari · Waktu solat untuk rumah dan masjid").arg(now.date().year());
}
