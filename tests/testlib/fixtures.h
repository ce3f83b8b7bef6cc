#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

/// Test fixtures: the real JAKIM months in the data service's format.
namespace Fixtures {
/// tests/data/<relative>
[[nodiscard]] QString dataPath(const QString &relative);
[[nodiscard]] QByteArray readData(const QString &relative);
/// A month body from tests/data/jakim, e.g. jakimMonth("SGR01", 2024, 3).
[[nodiscard]] QByteArray jakimMonth(const QString &zone, int year, int month);
/// The zone catalogue as the data service answers "/zones".
[[nodiscard]] QByteArray zonesJson();
/// A local date-time in Malaysia (UTC+8) given by its wall-clock fields,
/// converted to the process's local time zone. Tests run in several zones.
[[nodiscard]] QDateTime myt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0);
}
