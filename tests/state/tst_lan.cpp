/*
 * Tests the LAN helpers: lanScore's total for an interface name and address, where a lower score
 * is preferred, and rankLanIps's ordering of every address found on a list of interfaces. It also
 * checks how AppState builds its admin URLs from the ranked addresses and its master base from
 * masterHost.
 */
#include "lan.h"
#include "state_rig.h"

#include <QTest>

// Registers NetInterface so that QList<NetInterface> can serve as a QTest data column for QFETCH.
Q_DECLARE_METATYPE(NetInterface)

class TestLan : public QObject
{
    Q_OBJECT
private slots:
    void score_data();
    void score();
    void ranking_data();
    void ranking();
    void urls();
    void masterBase_data();
    void masterBase();
};

void TestLan::score_data()
{
    QTest::addColumn<QString>("iface");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("score");
    // Rows differ in both name and address, so each number is the whole lanScore total, not the
    // weight of a single rule; changing any one weight may move several rows.
    QTest::newRow("wi-fi home router") << "Wi-Fi" << "192.168.1.20" << 5;
    QTest::newRow("wired ethernet 10.x") << "Ethernet" << "10.0.0.5" << 15;
    QTest::newRow("hyper-v switch") << "vEthernet (Default Switch)" << "172.20.16.1" << 125;
    QTest::newRow("own hotspot") << "Local Area Connection* 12" << "192.168.137.1" << 310;
    QTest::newRow("172 on ethernet") << "eth0" << "172.16.0.4" << 25;
    QTest::newRow("any 172, not only private") << "br0" << "172.200.1.1" << 30;
    QTest::newRow("public address") << "ppp0" << "203.0.113.9" << 50;
    QTest::newRow("linux wlan") << "wlan0" << "192.168.0.3" << 5;
    QTest::newRow("en0 style") << "enp3s0" << "10.1.1.1" << 20;
    QTest::newRow("en + digit") << "en0" << "10.1.1.1" << 15;
    QTest::newRow("docker") << "docker0" << "172.17.0.1" << 130;
    QTest::newRow("case-insensitive") << "VIRTUALBOX Host-Only" << "192.168.56.1" << 110;
    QTest::newRow("asterisk is literal") << "Local Area Connection 2" << "192.168.5.2" << 10;
    // A link-local address scores 345, far above every other row, even on Wi-Fi.
    QTest::newRow("link-local") << "Wi-Fi" << "169.254.3.3" << 345;
}

void TestLan::score()
{
    QFETCH(QString, iface);
    QFETCH(QString, ip);
    QFETCH(int, score);
    QCOMPARE(lanScore(iface, ip), score);
}

void TestLan::ranking_data()
{
    QTest::addColumn<QList<NetInterface>>("interfaces");
    QTest::addColumn<QStringList>("ranked");
    QTest::newRow("wi-fi before virtual switch")
        << QList<NetInterface>{{"vEthernet (WSL)", {"172.29.0.1"}}, {"Wi-Fi", {"192.168.1.20"}}}
        << QStringList{"192.168.1.20", "172.29.0.1"};
    // Equal scores keep the input order, so the ranking is a stable sort, and addresses on one
    // interface stay in their listed order.
    QTest::newRow("equal scores keep system order")
        << QList<NetInterface>{{"Wi-Fi", {"192.168.1.20", "192.168.1.21"}}, {"Wi-Fi 2", {"192.168.2.5"}}}
        << QStringList{"192.168.1.20", "192.168.1.21", "192.168.2.5"};
    QTest::newRow("172 ethernet after 10 wifi")
        << QList<NetInterface>{{"Ethernet", {"172.16.0.4"}}, {"Wi-Fi", {"10.0.0.7"}}}
        << QStringList{"10.0.0.7", "172.16.0.4"};
    // A high score only moves an address down: a hotspot address that is alone is still listed.
    QTest::newRow("nothing dropped") << QList<NetInterface>{{"Local Area Connection* 1", {"192.168.137.1"}}}
                                     << QStringList{"192.168.137.1"};
    QTest::newRow("none") << QList<NetInterface>{} << QStringList{};
}

void TestLan::ranking()
{
    QFETCH(QList<NetInterface>, interfaces);
    QFETCH(QStringList, ranked);
    QCOMPARE(rankLanIps(interfaces), ranked);
}

void TestLan::urls()
{
    StateRig rig(QDateTime(QDate(2024, 3, 7), QTime(12, 0)));
    auto state = rig.make();
    // With no interfaces there is no LAN address, so adminUrl falls back to localhost on port 8765
    // and adminUrls is empty.
    QVERIFY(!state->lanIp());
    QCOMPARE(state->adminUrl(), QStringLiteral("http://localhost:8765"));
    QVERIFY(state->adminUrls().isEmpty());

    rig.interfaces = {{"vEthernet", {"172.20.16.1"}}, {"Wi-Fi", {"192.168.1.20"}}};
    // refreshLanIps rereads rig.interfaces; lanIp becomes the best-ranked address and adminUrls
    // lists every address in ranked order.
    state->refreshLanIps();
    QCOMPARE(state->lanIp(), QStringLiteral("192.168.1.20"));
    QCOMPARE(state->adminUrl(), QStringLiteral("http://192.168.1.20:8765"));
    QCOMPARE(state->adminUrls(),
             (QStringList{QStringLiteral("http://192.168.1.20:8765"), QStringLiteral("http://172.20.16.1:8765")}));
}

void TestLan::masterBase_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("base");
    QTest::newRow("bare address") << "192.168.1.20" << "http://192.168.1.20:8765";
    QTest::newRow("spaces around") << "  192.168.1.20 \t" << "http://192.168.1.20:8765";
    QTest::newRow("with port") << "192.168.1.20:8766" << "http://192.168.1.20:8766";
    QTest::newRow("scheme") << "http://192.168.1.20" << "http://192.168.1.20:8765";
    QTest::newRow("port 80 means the panel port") << "http://192.168.1.20:80" << "http://192.168.1.20:8765";
    QTest::newRow("path, query and user dropped") << "http://u:p@10.0.0.2:8767/x/y?z=1" << "http://10.0.0.2:8767";
    QTest::newRow("https kept") << "https://tv.local" << "https://tv.local:8765";
    QTest::newRow("unparsable") << "http://[zz" << "";
}

void TestLan::masterBase()
{
    QFETCH(QString, host);
    QFETCH(QString, base);
    StateRig rig(QDateTime(QDate(2024, 3, 7), QTime(12, 0)));
    AppSettings s;
    s.masterHost = host;
    auto state = rig.make(s);
    QCOMPARE(state->masterBase(), base);
}

QTEST_GUILESS_MAIN(TestLan)
#include "tst_lan.moc"
