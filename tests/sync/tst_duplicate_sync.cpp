// Two complete displays on loopback, each with its own data folder, store and
// admin server: one main ("utama"), one duplicate ("pendua").
#include "admin_server.h"
#include "state_rig.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

/// One display: its own store, data folder, clock, player and admin server;
/// its data service does not answer.
struct Display : StateRig
{
    // The rig's store is replaced by an SqliteStore in the rig's folder, and both service URLs
    // point at loopback port 9, so no zone or times traffic succeeds; the admin server starts on a
    // free loopback port and init runs at once.
    explicit Display(const AppSettings &settings, const MasjidConfig &config = MasjidConfig())
        : StateRig(QDateTime(QDate(2024, 3, 7), QTime(10, 0)))
        , sqlite(SqliteStore::open(dir.path()))
    {
        AppState::Deps d = deps();
        d.store = sqlite.get();
        d.services.dataBaseUrl = QStringLiteral("http://127.0.0.1:9");
        d.services.ipGeoUrl = QStringLiteral("http://127.0.0.1:9/");
        d.startServer = true;
        d.adminPort = freeLoopbackPort();
        state = std::make_unique<AppState>(settings, config, d);
        state->init();
    }

    // The state writes to the store to its end; it goes before the store does.
    ~Display() { state.reset(); }

    // Runs one syncFromMaster and pumps events until its callback, for up to 10 s; true means only
    // that the run finished, and its outcome is read from syncStatus.
    bool sync()
    {
        bool done = false;
        state->syncFromMaster([&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

    // A QVERIFY failure inside this void helper returns only from the helper, so the calling test
    // goes on after a failed open.
    void writeMedia(const QString &name, const QByteArray &bytes)
    {
        QFile f(state->mediaPath() + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    std::unique_ptr<SqliteStore> sqlite;
};

// Both displays start from these settings; the pin 246810 is also what duplicateOf passes as the
// master pin by default.
AppSettings mainSettings()
{
    AppSettings s;
    s.pin = QStringLiteral("246810");
    s.autoLocation = false; // no detection traffic
    s.manualZone = QStringLiteral("WLY01");
    return s;
}

AppSettings duplicateOf(const Display &main, const QString &pin = QStringLiteral("246810"))
{
    AppSettings s = mainSettings();
    s.pin = QStringLiteral("135791");
    s.role = QStringLiteral("pendua");
    // The main display's real admin port, padded with spaces so that the duplicate must trim
    // masterHost before connecting.
    s.masterHost = QStringLiteral(" 127.0.0.1:%1 ").arg(main.state->server().port());
    s.masterPin = pin;
    return s;
}

} // namespace

class TestDuplicateSync : public QObject
{
    Q_OBJECT
private slots:
    void contentMediaAndModeFollow();
    void wrongPin();
    void mainSwitchedOff();
    void olderVersionOnMainIsTakenOver();
    void missingMediaIsSkipped();
    void backToMainRoleStopsSync();
};

void TestDuplicateSync::contentMediaAndModeFollow()
{
    Display main(mainSettings());
    QVERIFY(main.state->server().listening());
    // A 300,000-byte logo checks that a larger transfer arrives whole; it is compared byte for
    // byte below.
    main.writeMedia(QStringLiteral("1700000000000.png"), QByteArray(300000, 'p'));
    main.writeMedia(QStringLiteral("1700000000001.jpg"), QByteArray("slide"));
    QString error;
    QVERIFY(main.state->saveMasjid(ordered_json{{"name", "Masjid Al-Hidayah"},
                                                {"logo", "1700000000000.png"},
                                                {"slides", {{{"type", "image"}, {"image", "1700000000001.jpg"}}}}},
                                   &error));
    QVERIFY(main.state->setMode(QStringLiteral("masjid")));

    Display dup(duplicateOf(main));
    // Saving the duplicate role starts a run at once.
    QTRY_COMPARE_WITH_TIMEOUT(dup.state->syncStatus(), QStringLiteral("Disegerakkan dengan TV utama"), 10000);
    // Version, name and mode come from the main display, while the duplicate keeps its own pin.
    QCOMPARE(dup.state->config().version(), main.state->config().version());
    QCOMPARE(dup.state->config().name(), QStringLiteral("Masjid Al-Hidayah"));
    QCOMPARE(dup.state->settings().mode, QStringLiteral("masjid"));
    QCOMPARE(dup.state->settings().pin, QStringLiteral("135791")); // its own settings stay
    const QString logo = dup.state->mediaPath() + QStringLiteral("/1700000000000.png");
    QFile f(logo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray(300000, 'p'));
    QVERIFY(dup.state->media(QStringLiteral("1700000000001.jpg")));
    // Stored, so a restart shows the same content.
    QCOMPARE(MasjidConfig::load(*dup.sqlite).name(), QStringLiteral("Masjid Al-Hidayah"));
    // No temporary file is left behind.
    QCOMPARE(QDir(dup.state->mediaPath()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A file already here is not fetched again.
    const QDateTime logoTime = QFileInfo(logo).lastModified();
    // The 20 ms pause lets a rewrite of the logo show as a later modification time, so an
    // unchanged time proves it was not fetched again.
    QTest::qWait(20);
    QVERIFY(main.state->saveMasjid(main.state->config().data(), &error)); // version 3
    QVERIFY(dup.sync());
    QCOMPARE(dup.state->config().version(), main.state->config().version());
    QCOMPARE(QFileInfo(logo).lastModified(), logoTime);

    // The main display goes back to home mode: the duplicate follows.
    QVERIFY(main.state->setMode(QStringLiteral("rumah")));
    QVERIFY(dup.sync());
    QCOMPARE(dup.state->settings().mode, QStringLiteral("rumah"));
}

void TestDuplicateSync::wrongPin()
{
    Display main(mainSettings());
    Display dup(duplicateOf(main, QStringLiteral("000000")));
    QTRY_COMPARE_WITH_TIMEOUT(dup.state->syncStatus(), QStringLiteral("PIN TV utama salah"), 10000);
    // After a wrong pin nothing is taken over: the version stays 1 and the config key is never
    // written to the duplicate's store.
    QCOMPARE(dup.state->config().version(), 1);
    QVERIFY(!dup.sqlite->read(QString::fromLatin1(MasjidConfig::kStoreKey)));
    // Still refused at the next minute, even once the main display throttles.
    for (int i = 0; i < 7; ++i) {
        QVERIFY(dup.sync());
        QCOMPARE(dup.state->syncStatus(), QStringLiteral("PIN TV utama salah"));
    }
}

void TestDuplicateSync::mainSwitchedOff()
{
    AppSettings s = mainSettings();
    s.role = QStringLiteral("pendua");
    s.masterHost = QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort()); // nothing listens there
    s.masterPin = QStringLiteral("246810");
    Display dup(s);
    // Nothing listening gives the unreachable status, which differs from the wrong-pin one.
    QTRY_COMPARE_WITH_TIMEOUT(dup.state->syncStatus(), QStringLiteral("Tidak dapat hubungi TV utama"), 10000);
}

void TestDuplicateSync::olderVersionOnMainIsTakenOver()
{
    Display main(mainSettings());
    // The duplicate starts at version 12 against the main's 1, and the test expects the main's
    // content to replace it, so a higher local version does not win.
    Display dup(duplicateOf(main), MasjidConfig(ordered_json{{"version", 12}, {"name", "Lama"}}));
    QTRY_COMPARE_WITH_TIMEOUT(dup.state->syncStatus(), QStringLiteral("Disegerakkan dengan TV utama"), 10000);
    QCOMPARE(dup.state->config().version(), 1);
    QCOMPARE(dup.state->config().name(), QStringLiteral("Masjid [Nama Masjid]"));
}

void TestDuplicateSync::missingMediaIsSkipped()
{
    Display main(mainSettings());
    QString error;
    // The config names gone.png, which the main display never has; the sync still succeeds with
    // the name and leaves the duplicate's media folder empty.
    QVERIFY(main.state->saveMasjid(ordered_json{{"qr", "gone.png"}, {"name", "Surau"}}, &error));
    Display dup(duplicateOf(main));
    QTRY_COMPARE_WITH_TIMEOUT(dup.state->syncStatus(), QStringLiteral("Disegerakkan dengan TV utama"), 10000);
    QCOMPARE(dup.state->config().name(), QStringLiteral("Surau"));
    QVERIFY(!dup.state->media(QStringLiteral("gone.png")));
    QCOMPARE(QDir(dup.state->mediaPath()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

void TestDuplicateSync::backToMainRoleStopsSync()
{
    Display main(mainSettings());
    Display dup(duplicateOf(main));
    // Waits only until some status exists; switching the role to utama must then clear the status
    // and leave no sync running once updateSettings completes.
    QTRY_VERIFY_WITH_TIMEOUT(dup.state->syncStatus().has_value(), 10000);
    AppSettings s = dup.state->settings().copy();
    s.role = QStringLiteral("utama");
    bool done = false;
    dup.state->updateSettings(s, [&](const QString &) { done = true; });
    QTRY_VERIFY(done);
    QVERIFY(!dup.state->syncStatus());
    QVERIFY(!dup.state->syncRunning());
}

// A QCoreApplication event loop is all the two admin servers and the sync requests need here.
QTEST_GUILESS_MAIN(TestDuplicateSync)
#include "tst_duplicate_sync.moc"
