/*
 * Drives AppState through StateRig, whose clock, store, data service, position source, network
 * interfaces and player each test sets as it needs, and checks what the state reports after
 * refresh, tick, updateSettings, setMode, saveMasjid, media lookups and testSound. Most tests
 * build a rig at a fixed instant and route the service answers they need. They then create the
 * state with rig.make and run one forced refresh through refreshAndWait before moving the clock.
 * Time moves only when a test sets or advances rig.clock and then calls tick or refresh. The sound
 * tests compare the player's recorded plays or log against lists built in the test itself.
 */
#include "state_rig.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {
// Message that firstStartWithoutNetwork expects when no zone could be found; it is compared
// verbatim, so any wording change in the state must be made here too.
const QString kNoLocation = QStringLiteral("Lokasi belum dapat dikesan. Sambung ke Wi-Fi atau pilih zon di Tetapan.");
const QString kNoTimes = QStringLiteral("Waktu solat belum dapat dimuat turun. Sila sambung ke internet.");

// Default settings with detection off and the given code as the manual zone, so a refresh uses
// that zone without asking for a position; manualZoneLabel checks that the position source is
// never called.
AppSettings manualSettings(const QString &zone)
{
    AppSettings s;
    s.autoLocation = false;
    s.manualZone = zone;
    return s;
}

/// Waits for one refresh cycle to finish.
bool refreshAndWait(AppState &state, bool force, QString *error = nullptr)
{
    bool finished = false;
    // The callback receives the cycle's error text, and callers that pass error get a copy of it;
    // undecodableCatalogueKeepsZoneAndTimes uses this to check that the text is non-empty.
    state.refresh(force, [&](const QString &e) {
        finished = true;
        if (error)
            *error = e;
    });
    // The replies arrive only while the event loop runs, so qWaitFor spins it until the flag is
    // set or 10 seconds pass; the result says whether the cycle finished, not whether it
    // succeeded.
    return QTest::qWaitFor([&] { return finished; }, 10000);
}

/// A local wall-clock instant (the state works in the process's zone).
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
{
    // No zone is given, so QDateTime takes the process's local time, which is the zone the state's
    // day boundaries are compared in.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}
} // namespace

// Each private slot is one Qt Test case; a slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TestAppState : public QObject
{
    Q_OBJECT

private slots:
    void firstStartWithoutNetwork();
    void manualZoneLabel_data();
    void manualZoneLabel();
    void undecodableCatalogueKeepsZoneAndTimes();
    void detectionAndSixHourRule();
    void rememberedZoneRedetectsUntilSuccess();
    void nextAfterIsyak();
    void nextWithoutTomorrow();
    void crossingMidnight();
    void updateSettingsRefreshesOnlyForZone();
    void setModeRefusesUnknownModes();
    void saveMasjidRaisesVersion();
    void mediaLookup();
    void simulatedDaySounds_data();
    void simulatedDaySounds();
    void startInsideIqamahPlaysNothing();
    void testSoundRestartsAzan();
};

void TestAppState::firstStartWithoutNetwork()
{
    // Nothing answers: no OS position, IP geolocation and the data service fail.
    StateRig rig(local(2024, 3, 7, 12, 0));
    auto state = rig.make(AppSettings::load(rig.store), MasjidConfig::load(rig.store));
    // Even with every source failing, the forced cycle must still call back; the settings and
    // config loaded from the empty store come back as their defaults.
    QVERIFY(refreshAndWait(*state, true));
    QVERIFY(!state->zone());
    QVERIFY(!state->online());
    QVERIFY(!state->today());
    QCOMPARE(state->message(), kNoLocation);
    QCOMPARE(state->settings().mode, QStringLiteral("rumah"));
    QCOMPARE(state->config().name(), QStringLiteral("Masjid [Nama Masjid]"));
    QVERIFY(!state->next());
}

// A code found in the served catalogue takes its label, while an unknown code and a missing
// catalogue both give the generic label; only the missing catalogue leaves the state offline.
void TestAppState::manualZoneLabel_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<bool>("serveCatalogue");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("online");
    QTest::newRow("listed") << "WLY01" << true << "Kuala Lumpur, Putrajaya, Wilayah Persekutuan" << true;
    QTest::newRow("not listed") << "XYZ99" << true << "Zon pilihan" << true;
    QTest::newRow("no catalogue") << "WLY01" << false << "Zon pilihan" << false;
}

void TestAppState::manualZoneLabel()
{
    QFETCH(QString, zone);
    QFETCH(bool, serveCatalogue);
    QFETCH(QString, label);
    QFETCH(bool, online);

    StateRig rig(Fixtures::myt(2024, 3, 7, 12, 0));
    if (serveCatalogue)
        rig.data.route(QStringLiteral("/zones"), jsonReply(Fixtures::zonesJson()));
    const QDate d = rig.clock.now().date();
    // Serves WLY01's month under the chosen code, so even the unlisted XYZ99 gets times to load.
    rig.serveMonthAs(zone, QStringLiteral("WLY01"), d.year(), d.month());
    auto state = rig.make(manualSettings(zone));
    QVERIFY(refreshAndWait(*state, true));
    QVERIFY(state->zone());
    QCOMPARE(state->zone()->code, zone);
    QCOMPARE(state->zone()->label, label);
    QCOMPARE(state->online(), online);
    // The times still load under the chosen code.
    QVERIFY(state->today());
    QVERIFY(!state->message());
    // Exactly one times request for the chosen code and no position request, because manual
    // settings skip detection.
    QCOMPARE(rig.data.count(QStringLiteral("/v2/solat/") + zone), 1);
    QCOMPARE(rig.positions.calls, 0);
}

void TestAppState::undecodableCatalogueKeepsZoneAndTimes()
{
    StateRig rig(Fixtures::myt(2024, 3, 7, 12, 0));
    rig.data.route(QStringLiteral("/zones"), jsonReply(Fixtures::zonesJson()));
    const QDate d = rig.clock.now().date();
    rig.serveMonth(QStringLiteral("WLY01"), d.year(), d.month());
    auto state = rig.make(manualSettings(QStringLiteral("WLY01")));
    QVERIFY(refreshAndWait(*state, true));
    const QString fajr = state->today()->times[1].toString(Qt::ISODate);

    // The catalogue now answers with valid JSON that is not a list; the non-forced refresh a day
    // later must report an error yet keep the label learned earlier and the same times[1] instant.
    rig.data.route(QStringLiteral("/zones"), jsonReply("{\"not\": \"a list\"}"));
    rig.clock.advanceMs(86400 * 1000);
    QString error;
    QVERIFY(refreshAndWait(*state, false, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(state->zone()->label, QStringLiteral("Kuala Lumpur, Putrajaya, Wilayah Persekutuan"));
    QCOMPARE(state->today()->times[1].toString(Qt::ISODate), fajr);
}

void TestAppState::detectionAndSixHourRule()
{
    StateRig rig(Fixtures::myt(2024, 3, 7, 9, 0));
    // The position source returns these coordinates and the lookup route is keyed on them as they
    // appear in the path, so the two must change together.
    rig.positions.position = std::make_pair(3.139, 101.6869);
    rig.data.route(QStringLiteral("/zones/3.139/101.6869"),
                   jsonReply(R"({"zone":"WLY01","state":"WLY","district":"Kuala Lumpur"})"));
    const QDate d = rig.clock.now().date();
    rig.serveMonth(QStringLiteral("WLY01"), d.year(), d.month());
    auto state = rig.make();

    QSignalSpy notified(state.get(), &AppState::changed);
    QVERIFY(refreshAndWait(*state, true));
    QCOMPARE(state->zone()->code, QStringLiteral("WLY01"));
    // The label is built from the reply's district and state fields; no catalogue is served in
    // this test.
    QCOMPARE(state->zone()->label, QStringLiteral("Kuala Lumpur, W.P."));
    QVERIFY(state->online());
    QCOMPARE(state->locatedAt(), rig.clock.now());
    // The detected zone is stored as code|label under last_zone, the same form
    // rememberedZoneRedetectsUntilSuccess writes by hand.
    QCOMPARE(rig.store.read(QStringLiteral("last_zone")), QStringLiteral("WLY01|Kuala Lumpur, W.P."));
    QCOMPARE(rig.data.count(QStringLiteral("/zones/")), 1);
    QVERIFY(notified.count() >= 2); // before detection and after the times

    // 6 × 3600 × 1000 = 21,600,000 ms; at exactly that age detection is not due and the count
    // stays 1, while one more second makes it 2, so the rule is strictly more than six hours.
    rig.clock.advanceMs(6LL * 3600 * 1000); // exactly six hours: not due
    QVERIFY(refreshAndWait(*state, false));
    QCOMPARE(rig.data.count(QStringLiteral("/zones/")), 1);

    rig.clock.advanceMs(1000); // more than six hours: due
    QVERIFY(refreshAndWait(*state, false));
    QCOMPARE(rig.data.count(QStringLiteral("/zones/")), 2);

    // A failed detection keeps the zone and marks the display offline.
    rig.data.route(QStringLiteral("/zones/3.139/101.6869"), jsonReply("{}", 500));
    // Forced, so detection is attempted despite the recent success and meets the 500 reply.
    QVERIFY(refreshAndWait(*state, true));
    QCOMPARE(state->zone()->code, QStringLiteral("WLY01"));
    QVERIFY(!state->online());
}

void TestAppState::rememberedZoneRedetectsUntilSuccess()
{
    StateRig rig(Fixtures::myt(2024, 3, 7, 9, 0));
    // No position or geolocation answer is routed, so detection fails and the state must fall back
    // on this remembered zone.
    QVERIFY(rig.store.write(QStringLiteral("last_zone"), QStringLiteral("SGR01|Petaling, Selangor")));
    const QDate d = rig.clock.now().date();
    rig.serveMonth(QStringLiteral("SGR01"), d.year(), d.month());
    auto state = rig.make();
    QVERIFY(refreshAndWait(*state, true));
    QCOMPARE(state->zone()->code, QStringLiteral("SGR01"));
    QVERIFY(!state->locatedAt().isValid());
    QVERIFY(!state->online());
    QVERIFY(state->today()); // the remembered zone's times load
    // Because detection never succeeded, the six-hour wait does not apply: even a non-forced
    // refresh 30 minutes later queries /ipgeo again.
    const int attempts = rig.data.count(QStringLiteral("/ipgeo"));
    QCOMPARE(attempts, 1);

    rig.clock.advanceMs(1800 * 1000);
    QVERIFY(refreshAndWait(*state, false)); // every 30-minute refresh tries again
    QCOMPARE(rig.data.count(QStringLiteral("/ipgeo")), 2);
}

void TestAppState::nextAfterIsyak()
{
    StateRig rig(Fixtures::myt(2024, 3, 7, 12, 0));
    const QDate d = rig.clock.now().date();
    rig.serveMonth(QStringLiteral("WLY01"), d.year(), d.month());
    auto state = rig.make(manualSettings(QStringLiteral("WLY01")));
    QVERIFY(refreshAndWait(*state, true));
    QVERIFY(state->today() && state->tomorrow());

    // Before Imsak the next prayer is today's Imsak.
    rig.clock.set(state->today()->times[0].addSecs(-90));
    state->tick();
    QCOMPARE(state->next()->index, 0);
    QCOMPARE(state->next()->remainingMs, 90000);

    // At Zohor exactly, Zohor is no longer "next" (strictly later only).
    rig.clock.set(state->today()->times[3]);
    state->tick();
    QCOMPARE(state->next()->index, 4);

    // One minute after times[6] there is nothing left today, so next wraps to tomorrow's times[0]
    // and the remaining time is measured to that instant.
    rig.clock.set(state->today()->times[6].addSecs(60));
    state->tick();
    const auto next = state->next();
    QVERIFY(next);
    QCOMPARE(next->index, 0);
    QCOMPARE(next->remainingMs, rig.clock.now().msecsTo(state->tomorrow()->times[0]));
}

void TestAppState::nextWithoutTomorrow()
{
    // The last day of March: tomorrow lies in April, which the service lacks.
    StateRig rig(local(2024, 3, 30, 12, 0));
    rig.serveMonth(QStringLiteral("WLY01"), 2024, 3);
    auto state = rig.make(manualSettings(QStringLiteral("WLY01")));
    // The clock moves to 31 March after the state is made but before the refresh, so the cycle
    // loads the 31st while April is unserved.
    rig.clock.set(local(2024, 3, 31, 12, 0));
    QVERIFY(refreshAndWait(*state, true));
    QVERIFY(state->today());
    QVERIFY(!state->tomorrow());
    QVERIFY(!state->message());
    // One April request shows the state did try to fetch tomorrow; its failure sets no message
    // because today loaded.
    QCOMPARE(rig.data.count(QStringLiteral("/v2/solat/WLY01?year=2024&month=4")), 1);
    rig.clock.set(state->today()->times[6].addSecs(1));
    state->tick();
    // After the day's last time and with no tomorrow, next is empty rather than wrong.
    QVERIFY(!state->next());
}

void TestAppState::crossingMidnight()
{
    // One second before midnight, so the first tick after the refresh still falls on the 7th.
    StateRig rig(local(2024, 3, 7, 23, 59, 59));
    rig.serveMonth(QStringLiteral("WLY01"), 2024, 3);
    // An interface is supplied so that the LAN reread at the date change can be seen through
    // interfaceCalls.
    rig.interfaces = {{QStringLiteral("wlan0"), {QStringLiteral("192.168.1.20")}}};
    auto state = rig.make(manualSettings(QStringLiteral("WLY01")));
    QVERIFY(refreshAndWait(*state, true));
    state->tick();
    const DayTimes before = *state->today();
    const DayTimes tomorrowBefore = *state->tomorrow();
    const int lanCallsBefore = rig.interfaceCalls;

    rig.clock.set(local(2024, 3, 8, 0, 0, 0));
    state->tick();
    // Until the reload completes, today is the previous day and next comes
    // from the previous day's tomorrow.
    QCOMPARE(state->today()->times[1], before.times[1]);
    QVERIFY(state->next());
    QCOMPARE(state->next()->index, 0);
    QCOMPARE(state->next()->remainingMs, rig.clock.now().msecsTo(tomorrowBefore.times[0]));

    // QTRY waits for the reload that the midnight tick starts without blocking.
    QTRY_COMPARE(state->today()->times[1], tomorrowBefore.times[1]);
    QTRY_COMPARE(rig.interfaceCalls, lanCallsBefore + 1);
    QCOMPARE(state->lanIps(), QStringList{QStringLiteral("192.168.1.20")});
    // The reload comes from the month cache, not the network.
    QCOMPARE(rig.data.count(QStringLiteral("/v2/solat/")), 1);
}

void TestAppState::updateSettingsRefreshesOnlyForZone()
{
    StateRig rig(Fixtures::myt(2024, 3, 7, 12, 0));
    rig.data.route(QStringLiteral("/zones"), jsonReply(Fixtures::zonesJson()));
    const QDate d = rig.clock.now().date();
    rig.serveMonth(QStringLiteral("WLY01"), d.year(), d.month());
    rig.serveMonthAs(QStringLiteral("SGR01"), QStringLiteral("SGR01"), d.year(), d.month());
    auto state = rig.make(manualSettings(QStringLiteral("WLY01")));
    QVERIFY(refreshAndWait(*state, true));
    // Request count before any settings change; the first change must add none.
    const int requests = rig.data.requests().size();

    // Clock format and slideshow: stored, no refresh.
    AppSettings s = state->settings().copy();
    s.use12h = !s.use12h;
    s.interval = 20;
    bool done = false;
    state->updateSettings(s, [&](const QString &error) {
        QVERIFY(error.isEmpty());
        done = true;
    });
    // Checked without waiting: for a change that needs no refresh, the callback runs before
    // updateSettings returns.
    QVERIFY(done);
    // The 50 ms pause gives any request queued by mistake time to show up before the count is
    // compared.
    QTest::qWait(50);
    QCOMPARE(rig.data.requests().size(), requests);
    QCOMPARE(state->zone()->code, QStringLiteral("WLY01"));
    QCOMPARE(AppSettings::load(rig.store).interval, 20);

    // Another zone: cleared at once, then refreshed.
    s = state->settings().copy();
    s.manualZone = QStringLiteral("SGR01");
    done = false;
    state->updateSettings(s, [&](const QString &) { done = true; });
    // The zone is cleared synchronously, before the callback, which comes only once the new zone's
    // times are fetched.
    QVERIFY(!state->zone());
    QTRY_VERIFY(done);
    QCOMPARE(state->zone()->code, QStringLiteral("SGR01"));
    QVERIFY(rig.data.count(QStringLiteral("/v2/solat/SGR01")) == 1);

    // A store that refuses the write reports it to the caller.
    rig.store.failWrites = true;
    s = state->settings().copy();
    s.use12h = !s.use12h;
    QString error;
    state->updateSettings(s, [&](const QString &e) { error = e; });
    // Read without waiting, so the store failure reaches the callback before updateSettings
    // returns.
    QVERIFY(!error.isEmpty());
}

void TestAppState::setModeRefusesUnknownModes()
{
    StateRig rig(local(2024, 3, 7, 12, 0));
    auto state = rig.make();
    const int writes = rig.store.writeCount;
    QSignalSpy notified(state.get(), &AppState::changed);
    // Mode names are case-sensitive: Masjid and an empty string are refused with no store write
    // and no changed signal, while lowercase masjid is accepted, stored and announced once.
    QVERIFY(!state->setMode(QStringLiteral("Masjid")));
    QVERIFY(!state->setMode(QString()));
    QCOMPARE(rig.store.writeCount, writes);
    QCOMPARE(notified.count(), 0);

    QVERIFY(state->setMode(QStringLiteral("masjid")));
    QVERIFY(state->masjidActive());
    QCOMPARE(AppSettings::load(rig.store).mode, QStringLiteral("masjid"));
    QCOMPARE(notified.count(), 1);

    rig.store.failWrites = true;
    QString error;
    // The result converts to false for a refusal in the earlier checks; a refused store write
    // gives the distinct storeFailed value together with error text.
    QCOMPARE(state->setMode(QStringLiteral("rumah"), &error), AdminHost::ModeResult::storeFailed);
    QVERIFY(!error.isEmpty());
}

void TestAppState::saveMasjidRaisesVersion()
{
    StateRig rig(local(2024, 3, 7, 12, 0));
    auto state = rig.make({}, MasjidConfig(ordered_json{{"version", 7}}));
    QSignalSpy notified(state.get(), &AppState::changed);
    QString error;
    // The incoming version 99 is ignored: starting from 7, the saved config becomes 8 and takes
    // its name from the new document.
    QVERIFY(state->saveMasjid(ordered_json{{"name", "Surau Al-Ikhlas"}, {"version", 99}}, &error));
    QCOMPARE(state->config().version(), 8);
    QCOMPARE(state->config().name(), QStringLiteral("Surau Al-Ikhlas"));
    // Reloaded from the store to show that the raised version was persisted, not only kept in
    // memory.
    QCOMPARE(MasjidConfig::load(rig.store).version(), 8);
    QCOMPARE(notified.count(), 1);

    rig.store.failWrites = true;
    QVERIFY(!state->saveMasjid(ordered_json{{"name", "X"}}, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(notified.count(), 1); // nothing announced that was not stored
}

void TestAppState::mediaLookup()
{
    StateRig rig(local(2024, 3, 7, 12, 0));
    auto state = rig.make(manualSettings(QStringLiteral("WLY01")));
    // Before init there is no media folder, so every lookup fails.
    QVERIFY(!state->media(QStringLiteral("logo.png"))); // no media folder yet
    state->init();
    QVERIFY(!state->mediaPath().isEmpty());
    QFile f(state->mediaPath() + QStringLiteral("/logo.png"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("png");
    f.close();
    QFile hidden(state->mediaPath() + QStringLiteral("/.hidden.png"));
    QVERIFY(hidden.open(QIODevice::WriteOnly));
    hidden.close();
    // The full path comes back only for a plain existing file name; a missing file, a dot-file, a
    // name with a path part and the folder's own name all give nothing.
    QCOMPARE(state->media(QStringLiteral("logo.png")), state->mediaPath() + QStringLiteral("/logo.png"));
    QVERIFY(!state->media(QStringLiteral("missing.png")));
    QVERIFY(!state->media(QStringLiteral(".hidden.png")));
    QVERIFY(!state->media(QStringLiteral("../media/logo.png")));
    QVERIFY(!state->media(QStringLiteral("media")));
}

// Rows vary mode, day, whether azan.mp3 exists and a MasjidConfig document; the expected sounds
// are derived in simulatedDaySounds from the config rather than listed per row.
void TestAppState::simulatedDaySounds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("day"); // 7 March 2024 is a Thursday, 8 March a Friday
    QTest::addColumn<bool>("azanFile");
    QTest::addColumn<QByteArray>("document");

    QTest::newRow("home, default document") << "rumah" << 7 << false << QByteArray("{}");
    QTest::newRow("home, Friday, azan file") << "rumah" << 8 << true << QByteArray("{}");
    QTest::newRow("mosque, azan file") << "masjid" << 7 << true << QByteArray("{}");
    QTest::newRow("mosque, Friday") << "masjid" << 8 << true << QByteArray("{}");
    QTest::newRow("mosque, Friday, no sermon") << "masjid" << 8 << true << QByteArray(R"({"khutbahMinutes": 0})");
    QTest::newRow("mosque, no iqamah for Asar")
        << "masjid" << 7 << false << QByteArray(R"({"iqamah": {"subuh": 15, "zohor": 10, "asar": 0, "maghrib": 7, "isyak": 10}})");
    QTest::newRow("mosque, no prayer minutes") << "masjid" << 7 << true << QByteArray(R"({"solatMinutes": 0})");
    QTest::newRow("mosque, beeps off, no file") << "masjid" << 7 << false << QByteArray(R"({"beep": false})");
}

void TestAppState::simulatedDaySounds()
{
    QFETCH(QString, mode);
    QFETCH(int, day);
    QFETCH(bool, azanFile);
    QFETCH(QByteArray, document);

    ordered_json doc = ordered_json::parse(document.toStdString());
    // The document names azan.mp3 only in the rows that later create the file; otherwise the azan
    // falls back to beep.wav or to silence.
    if (azanFile)
        doc["azanAudio"] = "azan.mp3";
    const MasjidConfig config(doc);

    const QDateTime dayStart = local(2024, 3, day, 0, 0, 0);
    StateRig rig(dayStart);
    rig.serveMonth(QStringLiteral("WLY01"), 2024, 3);
    AppSettings settings = manualSettings(QStringLiteral("WLY01"));
    settings.mode = mode;
    auto state = rig.make(settings, config);
    QSignalSpy refreshed(state.get(), &AppState::refreshed);
    state->init();
    // init starts the refresh itself, and waiting for refreshed ensures today() is loaded before
    // the file is written and the sweep runs.
    QTRY_COMPARE(refreshed.count(), 1);
    if (azanFile) {
        QFile f(state->mediaPath() + QStringLiteral("/azan.mp3"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
    }
    QVERIFY(state->today());
    // Plays made during start-up are dropped, so only the sweep is compared.
    rig.player.plays.clear();

    // Expected sounds, from the prayer cycle's rules: the azan (or the beep in
    // its place) at each obligatory prayer that has an iqamah or sermon
    // stage; in mosque mode a beep when an iqamah stage gives way to prayer.
    const DayTimes today = *state->today();
    const QDateTime dayEnd = dayStart.addDays(1);
    const bool beepOn = config.beep();
    // Resolves to azan.mp3 when the file exists, else to beep.wav if beeps are on, else to empty,
    // which means no azan sound; the beeps-off row with no file therefore expects nothing at all.
    const QString azanSound = azanFile ? QStringLiteral("azan.mp3") : (beepOn ? QStringLiteral("beep.wav") : QString());
    QList<QPair<QDateTime, QString>> expected;
    for (const IqamahPrayer &p : kIqamahPrayers) {
        const QDateTime azan = today.times[size_t(p.index)];
        // Times outside the simulated day are skipped because the sweep never reaches them.
        if (azan < dayStart || azan >= dayEnd)
            continue;
        // On Friday (dayOfWeek 5), index 3 has a sermon stage instead of an iqamah: it sounds only
        // if khutbahMinutes is above 0 and never gets the end-of-iqamah beep.
        const bool friday = azan.date().dayOfWeek() == 5 && p.index == 3;
        if (friday) {
            if (config.khutbahMinutes() > 0 && !azanSound.isEmpty())
                expected.append({azan, azanSound});
            continue;
        }
        const int iq = config.iqamah(QString::fromLatin1(p.key));
        // An iqamah of 0 minutes means there is no iqamah stage, so neither the azan nor a beep is
        // expected, as for Asar in the no-iqamah row.
        if (iq == 0)
            continue;
        if (!azanSound.isEmpty())
            expected.append({azan, azanSound});
        // The end-of-iqamah beep falls at azan + iq minutes; with the 7-minute Maghrib of the
        // no-iqamah row that is 420 s after its time, in masjid mode with beeps on and a nonzero
        // solatMinutes only.
        if (config.solatMinutes() > 0 && mode == QLatin1String("masjid") && beepOn)
            expected.append({azan.addSecs(iq * 60), QStringLiteral("beep.wav")});
    }
    // Guards against a vacuous pass: only a row with beeps off and no file may expect silence.
    QVERIFY(!expected.isEmpty() || (!beepOn && !azanFile));

    // One tick per second for the whole day, 86,400 ticks, so every stage boundary is crossed on
    // some tick.
    for (QDateTime t = dayStart; t < dayEnd; t = t.addSecs(1)) {
        rig.clock.set(t);
        state->tick();
    }
    QList<QPair<QDateTime, QString>> actual;
    for (const auto &p : std::as_const(rig.player.plays))
        actual.append({p.at, p.file});
    // Compared in order and with the instants at which they played, not merely as a set of files.
    QCOMPARE(actual, expected);
}

void TestAppState::startInsideIqamahPlaysNothing()
{
    StateRig rig(local(2024, 3, 7, 0, 0));
    rig.serveMonth(QStringLiteral("WLY01"), 2024, 3);
    AppSettings settings = manualSettings(QStringLiteral("WLY01"));
    settings.mode = QStringLiteral("masjid");
    auto state = rig.make(settings);
    QVERIFY(refreshAndWait(*state, true));
    const QDateTime maghrib = state->today()->times[5];
    rig.clock.set(maghrib.addSecs(60)); // inside Maghrib's 7-minute iqamah
    state->tick();
    // Starting mid-stage, the state recognises the iqamah phase of index 5 but plays nothing for
    // the azan boundary it never crossed.
    QCOMPARE(state->lastPhaseKind(), PhaseKind::iqamah);
    QCOMPARE(state->lastPhaseIndex(), 5);
    QVERIFY(rig.player.plays.isEmpty());
    rig.clock.set(maghrib.addSecs(7 * 60)); // the end of the iqamah still beeps
    state->tick();
    // A single play, the beep, confirming that the missed azan was not played late.
    QCOMPARE(rig.player.plays.size(), 1);
    QCOMPARE(rig.player.plays.first().file, QStringLiteral("beep.wav"));
}

void TestAppState::testSoundRestartsAzan()
{
    StateRig rig(local(2024, 3, 7, 12, 0));
    auto state = rig.make({}, MasjidConfig(ordered_json{{"azanAudio", "azan.mp3"}}));
    state->init();
    QFile f(state->mediaPath() + QStringLiteral("/azan.mp3"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    rig.player.log.clear();
    // Each call stops the player before playing, so the second call restarts the azan rather than
    // overlapping it.
    state->testSound();
    state->testSound();
    QCOMPARE(rig.player.log, (QStringList{QStringLiteral("stop"), QStringLiteral("play:azan.mp3"), QStringLiteral("stop"),
                                          QStringLiteral("play:azan.mp3")}));
    // An unsafe name falls back to the beep.
    auto other = rig.make({}, MasjidConfig(ordered_json{{"azanAudio", "../azan.mp3"}}));
    other->init();
    rig.player.log.clear();
    other->testSound();
    QCOMPARE(rig.player.log, (QStringList{QStringLiteral("stop"), QStringLiteral("play:beep.wav")}));
}

// Runs the cases under a QCoreApplication, which provides the event loop that qWaitFor and the
// QTRY macros spin.
QTEST_GUILESS_MAIN(TestAppState)
#include "tst_app_state.moc"
