#pragma once

#include "services.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

class MasjidConfig;

/// The stages of the prayer cycle; the order is used to pick a board panel.
enum class PhaseKind { normal = 0, iqamah = 1, solat = 2, jumaat = 3, rest = 4 };

/// @brief One answer of the phase engine.
struct Phase
{
    PhaseKind kind = PhaseKind::normal;
    int prayerIndex = -1;
    QDateTime start; ///< invalid for normal and rest
    QDateTime end;   ///< exclusive; invalid for normal and rest

    /// Same phase: same kind and prayer (what the sound trigger compares).
    [[nodiscard]] bool samePhase(const Phase &o) const { return kind == o.kind && prayerIndex == o.prayerIndex; }
};

struct IqamahPrayer
{
    const char *key;
    int index;
};
/// The five prayers that have an iqamah, in order.
inline constexpr std::array<IqamahPrayer, 5> kIqamahPrayers{{
    {"subuh", 1}, {"zohor", 3}, {"asar", 4}, {"maghrib", 5}, {"isyak", 6},
}};

/// The iqamah key of a prayer index, or none (Imsak, Syuruk, anything else).
[[nodiscard]] std::optional<QString> iqamahKeyFor(int index);

/// Which stage the mosque is in at @p now.
[[nodiscard]] Phase computePhase(const MasjidConfig &config, const std::optional<DayTimes> &today,
                                 const QDateTime &now, bool includeRest = true);

/// Hijri month names, 1..12.
inline constexpr std::array<const char *, 12> kHijriMonths{{
    "Muharram", "Safar", "Rabiulawal", "Rabiulakhir", "Jamadilawal", "Jamadilakhir",
    "Rejab", "Syaaban", "Ramadan", "Syawal", "Zulkaedah", "Zulhijjah",
}};

/// Reminders of the recommended fasts of the following day.
[[nodiscard]] QStringList puasaReminders(const QDateTime &now, const QString &hijri);
