#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// @brief One network interface with its IPv4 addresses, in system order.
struct NetInterface
{
    QString name;
    QStringList ipv4;
};

/// Ranks the addresses so that the one a phone on the same Wi-Fi most likely
/// reaches comes first. Nothing is dropped; equal scores keep system order.
[[nodiscard]] QStringList rankLanIps(const QList<NetInterface> &interfaces);
/// The score of one address on one interface (lower ranks first).
[[nodiscard]] int lanScore(const QString &interfaceName, const QString &address);
/// The system's interfaces with their IPv4 addresses, without loopback and
/// link-local addresses; empty on failure.
[[nodiscard]] QList<NetInterface> systemInterfaces();
