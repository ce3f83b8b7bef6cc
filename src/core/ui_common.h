#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>

/// Malay text of instants, dates and durations shared by every screen.
namespace Fmt {
[[nodiscard]] QString two(qint64 n);
[[nodiscard]] QString fmtTime(const QDateTime &t, bool use12h, bool suffix = false);
[[nodiscard]] QString dateText(const QDateTime &t);
[[nodiscard]] QString hijriText(const QString &text);
/// "MM:SS" under an hour, "H jam M min" from an hour; @p ms may be negative.
[[nodiscard]] QString shortCountdown(qint64 ms);
/// The credit line, with the year of @p now.
[[nodiscard]] QString copyright(const QDateTime &now);
}
