/*
 * Chooses which local IPv4 address the panel shows first: systemInterfaces() gathers the up
 * interfaces with their IPv4 addresses, dropping loopback and link-local ones; lanScore() scores
 * one address by its prefix and interface name; and rankLanIps() scores every address and sorts
 * them by ascending score.
 */
#include "lan.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>

#include <algorithm>

int lanScore(const QString &interfaceName, const QString &address)
{
    static const QRegularExpression preferred(QStringLiteral("wi-?fi|wlan|wireless|ethernet|eth|en\\d"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression excluded(
        QStringLiteral("vEthernet|VirtualBox|VMware|Hyper-V|Loopback|Bluetooth|WSL|Docker|Local Area Connection\\*"),
        QRegularExpression::CaseInsensitiveOption);

    // Base score by range: 192.168. is 10, 10. is 20, any 172. is 30 and every other address 50.
    int score = 50;
    if (address.startsWith(QLatin1String("172.")))
        score = 30;
    else if (address.startsWith(QLatin1String("10.")))
        score = 20;
    else if (address.startsWith(QLatin1String("192.168.")))
        score = 10;
    if (preferred.match(interfaceName).hasMatch())
        score -= 5;
    if (excluded.match(interfaceName).hasMatch())
        score += 100;
    if (address.startsWith(QLatin1String("192.168.137.")))
        score += 200; // the PC's own mobile hotspot
    // Link-local addresses rank last in lists given directly to rankLanIps, though
    // systemInterfaces() already drops them.
    if (address.startsWith(QLatin1String("169.254.")))
        score += 300;
    return score;
}

QStringList rankLanIps(const QList<NetInterface> &interfaces)
{
    QList<QPair<int, QString>> scored;
    for (const NetInterface &iface : interfaces) {
        for (const QString &ip : iface.ipv4)
            scored.append({lanScore(iface.name, ip), ip});
    }
    // A stable sort keeps system order among equal scores.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    out.reserve(scored.size());
    for (const auto &p : scored)
        out.append(p.second);
    return out;
}

QList<NetInterface> systemInterfaces()
{
    QList<NetInterface> out;
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        if (!(iface.flags() & QNetworkInterface::IsUp))
            continue;
        NetInterface n;
        // The human-readable name is what carries "Wi-Fi" or "vEthernet" on
        // Windows; on Linux it equals the kernel name (wlan0, eth0, docker0).
        n.name = iface.humanReadableName();
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() || ip.isLinkLocal())
                continue;
            n.ipv4.append(ip.toString());
        }
        // Interfaces left with no usable IPv4 address are dropped entirely.
        if (!n.ipv4.isEmpty())
            out.append(n);
    }
    return out;
}
