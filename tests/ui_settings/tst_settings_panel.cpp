// The settings page against the real admin server over loopback HTTP: a new
// PIN applies to the panel only once saved, and a server that could not
// start is reported on the page.

#include "admin_server.h"
#include "settings_rig.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

/// Status of GET /api/config on this device's panel with @p pin.
int configStatus(QNetworkAccessManager &nam, int port, const QString &pin)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/config").arg(port)));
    request.setRawHeader("X-Pin", pin.toUtf8());
    request.setTransferTimeout(10000);
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(15000))
        return -1;
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

/// A new PIN that differs from @p old (a repeat is possible, if unlikely).
QString changedPin(SettingsViewModel &vm, const QString &old)
{
    do
        vm.newPin();
    while (vm.pinText() == old);
    return vm.pinText();
}

} // namespace

class TestSettingsPanel : public QObject
{
    Q_OBJECT

private slots:
    void newPinAppliesOnlyWhenSaved();
    void serverStartErrorShown();
};

void TestSettingsPanel::newPinAppliesOnlyWhenSaved()
{
    SettingsRig rig(SettingsRig::manualSgr01(), /*startServer=*/true);
    rig.state->init();
    AdminServer &server = rig.state->server();
    QVERIFY2(server.listening(), qPrintable(server.startError().value_or(QString())));
    const int port = server.port();
    const QString oldPin = rig.state->settings().pin;
    QCOMPARE(configStatus(rig.nam, port, oldPin), 200);

    QString discarded;
    {
        SettingsViewModel vm;
        vm.setApp(rig.state.get());
        QCOMPARE(vm.pinText(), oldPin);
        discarded = changedPin(vm, oldPin);
        QCOMPARE(vm.pinText().size(), 6);
        // "Batal": the page goes without saving.
    }
    QCOMPARE(configStatus(rig.nam, port, oldPin), 200);
    QCOMPARE(configStatus(rig.nam, port, discarded), 401);

    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    QCOMPARE(vm.pinText(), oldPin);
    const QString newPin = changedPin(vm, oldPin);
    // Not yet saved: the panel still wants the old PIN.
    QCOMPARE(configStatus(rig.nam, port, newPin), 401);
    QSignalSpy saved(&vm, &SettingsViewModel::saved);
    vm.save();
    QTRY_COMPARE(saved.size(), 1);

    QCOMPARE(configStatus(rig.nam, port, newPin), 200);
    QCOMPARE(configStatus(rig.nam, port, oldPin), 401);
}

void TestSettingsPanel::serverStartErrorShown()
{
    // Every port the server may try is held by a listener of this test.
    QList<std::shared_ptr<QTcpServer>> held;
    int base = 0;
    for (int attempt = 0; attempt < 50 && held.size() < 10; ++attempt) {
        held.clear();
        base = freeLoopbackPort();
        for (int p = base; p < base + 10 && p <= 65535; ++p) {
            auto listener = std::make_shared<QTcpServer>();
            if (!listener->listen(QHostAddress::LocalHost, quint16(p)))
                break;
            held << listener;
        }
    }
    QCOMPARE(held.size(), 10);

    SettingsRig rig(SettingsRig::manualSgr01(), /*startServer=*/true, base);
    rig.state->init();
    const std::optional<QString> error = rig.state->server().startError();
    QVERIFY(error.has_value());

    SettingsViewModel vm;
    vm.setApp(rig.state.get());
    QVERIFY(vm.startErrorVisible());
    QCOMPARE(vm.startErrorText(), QStringLiteral("Pelayan panel tidak dapat dimulakan: ") + *error);
    // The address still names the port the server would have had.
    QCOMPARE(vm.localPanelUrl(), QStringLiteral("http://localhost:%1").arg(base));
}

QTEST_MAIN(TestSettingsPanel)
#include "tst_settings_panel.moc"
