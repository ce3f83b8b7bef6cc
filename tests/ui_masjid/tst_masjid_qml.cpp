/*
 * Exercises the board's view model and its QML view against a running application state from a
 * test rig whose clock is moved by tickAt. The first four tests build a MasjidViewModel directly
 * and check its timers, step counters and values as the rig ticks or saves a new configuration.
 * The rest load MasjidView into a QQuickWindow and check texts found by object-name paths, the
 * geometry of the board's regions and sampled pixel colours. Each test starts its own rig through
 * startRig and may build the view with show. cleanup tears everything down in reverse order and
 * fails the test if any QML or Quick warning was collected.
 */
#include "fonts.h"
#include "masjid_rig.h"
#include "masjid_view_model.h"
#include "qml_warnings.h"
#include "ui_common.h"
#include "ui_context.h"

#include <QFile>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

// Registers the module's QML types; called once in initTestCase, before any component is created.
extern void qml_register_types_Zentari();

namespace {

// Loaded from Qt resources, which is why show adds qrc:/qt/qml as an import path.
const QUrl kMasjidView(QStringLiteral("qrc:/qt/qml/Zentari/qml/masjid/MasjidView.qml"));

// Friday 8 March 2024, 27 Syaaban 1445, in Kuala Lumpur.
const QDateTime kStart = Fixtures::myt(2024, 3, 8, 10, 0);

// Expected Jawi text for the Asar iqamah title and the Friday table row.
const QString kJawiAsar = QStringLiteral("عصر");
const QString kJawiJumaat = QStringLiteral("جمعة");

// One minute in milliseconds, for offsets from an azan.
constexpr qint64 kMinute = 60 * 1000;

/// A board with all its content filled in.
ordered_json richConfig()
{
    // Every optional field is set: logo, QR, collection, four officials, two announcements and
    // three slides of types text, kematian and image, whose picture files startRig writes.
    return ordered_json::parse(R"({
        "name": "Masjid Al-Hidayah Taman Melati",
        "logo": "logo.png",
        "qr": "qr.png",
        "tabung": "RM 2,310.50",
        "petugas": {"khatib": "Ustaz Haji Ahmad Fauzi bin Abdullah", "imam": "Ustaz Muhammad Hafiz",
                    "bilal": "Encik Razak bin Ismail", "imamBertugas": "Ustaz Muhammad Hafiz"},
        "announcements": [{"text": "Kuliah Maghrib setiap malam Selasa bersama Ustaz Azhar."},
                          {"text": "Gotong-royong membersihkan kawasan masjid pada hari Sabtu ini, jam 8 pagi."}],
        "slides": [{"type": "text", "label": "Kuliah", "title": "Tafsir Surah Al-Kahfi",
                    "subtitle": "Bersama Ustaz Azhar", "detail": "Setiap malam Selasa, selepas solat Maghrib"},
                   {"type": "kematian", "title": "Haji Abdul Rahman bin Yusof",
                    "subtitle": "Kembali ke rahmatullah pada 7 Mac 2024",
                    "detail": "Solat jenazah selepas Zohor di masjid ini"},
                   {"type": "image", "title": "Program Ihya Ramadan 1445H", "image": "slide1.png"}]
    })");
}

/// Merges @p extra over @p base, one level deep.
ordered_json merged(ordered_json base, const ordered_json &extra)
{
    // Top-level keys of extra replace base's values whole, so an extra petugas object drops every
    // official it does not list.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        base[it.key()] = it.value();
    return base;
}

QImage logoPicture()
{
    // Written as logo.png by startRig; the tests check the file's path, not its pixels.
    QImage img(256, 256, QImage::Format_ARGB32);
    img.fill(QColor("#1B5E20"));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#E8C77A"));
    p.drawEllipse(QPointF(128, 128), 80, 80);
    p.setBrush(QColor("#1B5E20"));
    p.drawEllipse(QPointF(158, 112), 70, 70);
    return img;
}

/// A QR-like grid of modules with the three finder squares.
QImage qrPicture()
{
    // 29 modules of 8 px each make a 232 px square picture.
    constexpr int n = 29;
    constexpr int m = 8;
    QImage img(n * m, n * m, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // A fixed seed draws the same pattern on every run, so saved renders are comparable between
    // runs.
    QRandomGenerator rng(7);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (rng.bounded(2))
                p.fillRect(x * m, y * m, m, m, Qt::black);
        }
    }
    // Each finder square is 7 modules of black, 5 of white inside it and 3 of black in the centre,
    // at the top-left, top-right and bottom-left corners.
    for (const QPoint &c : {QPoint(0, 0), QPoint(n - 7, 0), QPoint(0, n - 7)}) {
        p.fillRect(c.x() * m, c.y() * m, 7 * m, 7 * m, Qt::black);
        p.fillRect((c.x() + 1) * m, (c.y() + 1) * m, 5 * m, 5 * m, Qt::white);
        p.fillRect((c.x() + 2) * m, (c.y() + 2) * m, 3 * m, 3 * m, Qt::black);
    }
    return img;
}

QImage slidePicture()
{
    // A 1600 × 900 picture written as slide1.png for the image slide of richConfig.
    QImage img(1600, 900, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, 900);
    sky.setColorAt(0, QColor("#F2A65A"));
    sky.setColorAt(1, QColor("#3B2C5A"));
    p.fillRect(img.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor("#1D1A2B"));
    p.setPen(Qt::NoPen);
    p.drawRect(0, 640, 1600, 260);
    p.drawEllipse(QPointF(800, 560), 170, 170);
    p.drawRect(630, 560, 340, 120);
    p.drawRect(520, 380, 36, 300);
    p.drawRect(1044, 380, 36, 300);
    return img;
}

} // namespace

class TestMasjidQml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The view model over a running AppState.
    void slideTimerFollowsSlideSeconds();
    void countersAdvanceInEveryPhase();
    void iqamahCountdownFromTheTick();
    void picturesFollowTheMediaFolder();

    // Headless renders.
    void rendersPanels_data();
    void rendersPanels();
    void rendersBoard_data();
    void rendersBoard();
    void jumaatCollectionAlone();
    void panelsCrossFade();

private:
    bool startRig(const ordered_json &config = ordered_json::object(), bool use12h = false, bool withTimes = true);
    /// Creates the board at @p size in an offscreen window.
    QQuickItem *show(const QSize &size);
    /// The item named by a path of object names ("prayerRow2/rowName").
    [[nodiscard]] QQuickItem *item(const QString &path) const;
    [[nodiscard]] QString text(const QString &path) const;
    [[nodiscard]] QRectF sceneRect(const QString &path) const;
    [[nodiscard]] MasjidViewModel *viewModel() const;
    /// Grabs the window; kept as a PNG when ZENTARI_RENDER_DIR is set.
    QImage grab(const QString &name);

    // Destroyed last in cleanup, because the view model and UiContext point at the state this rig
    // owns.
    std::unique_ptr<MasjidRig> m_rig;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Owned by the test, not by the window: setParentItem only sets the visual parent, so cleanup
    // deletes it explicitly.
    QQuickItem *m_root = nullptr;
};

void TestMasjidQml::initTestCase()
{
    // Loaded once, before any view is created, so every test lays out text with the same fonts.
    QVERIFY(loadFonts(QStringLiteral(ZENTARI_FONTS_DIR)));
    qml_register_types_Zentari();
    // Captures warnings from QML and Quick categories so cleanup can fail any test that produced
    // one.
    QmlWarnings::install(QmlWarnings::Scope::qmlOrQuick);
}

void TestMasjidQml::init()
{
    // Each test starts with no collected warnings.
    QmlWarnings::clear();
}

void TestMasjidQml::cleanup()
{
    // The root item goes first, while the window and engine it uses still exist; then the window,
    // the engine and the global app pointer, and last the rig whose state that pointer referenced.
    delete m_root;
    m_root = nullptr;
    m_window.reset();
    m_engine.reset();
    UiContext::setApp(nullptr);
    m_rig.reset();
    // Checked after teardown, so warnings raised while the view is destroyed also fail the test.
    QVERIFY2(QmlWarnings::collected().isEmpty(), qPrintable(QmlWarnings::text()));
}

bool TestMasjidQml::startRig(const ordered_json &config, bool use12h, bool withTimes)
{
    // The rig's clock starts at kStart; every later tickAt moves it explicitly.
    m_rig = std::make_unique<MasjidRig>(kStart, config, use12h, withTimes);
    if (!m_rig->start())
        return false;
    m_rig->writePicture(QStringLiteral("logo.png"), logoPicture());
    m_rig->writePicture(QStringLiteral("qr.png"), qrPicture());
    m_rig->writePicture(QStringLiteral("slide1.png"), slidePicture());
    // With times, success also needs today's times to be loaded; without times, a successful start
    // is enough.
    return !withTimes || m_rig->state->today().has_value();
}

QQuickItem *TestMasjidQml::show(const QSize &size)
{
    // The view reaches the state through this global, so it is set before the component is
    // created.
    UiContext::setApp(m_rig->state.get());
    m_engine = std::make_unique<QQmlEngine>();
    // Where the module's own QML types (Theme, the board's parts) live.
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(m_engine.get(), kMasjidView);
    if (!component.isReady()) {
        qWarning() << component.errors();
        return nullptr;
    }
    // The size is known from the start, as inside the home screen.
    QObject *object = component.createWithInitialProperties({{"width", size.width()}, {"height", size.height()}});
    if (!object) {
        qWarning() << component.errors();
        return nullptr;
    }
    m_root = qobject_cast<QQuickItem *>(object);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    // Parented visually only; the window does not own the root item.
    m_root->setParentItem(m_window->contentItem());
    m_window->show();
    // Returns null if the window is never exposed, which makes the caller's QVERIFY fail.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    return m_root;
}

QQuickItem *TestMasjidQml::item(const QString &path) const
{
    // Loaders and Repeaters parent their items visually only, so search the
    // item tree rather than the object tree.
    const std::function<QQuickItem *(QQuickItem *, const QString &)> find = [&find](QQuickItem *from,
                                                                                  const QString &name) {
        // Depth-first in childItems order, and the first item with the name wins, so names must be
        // unique beneath each path step.
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return static_cast<QQuickItem *>(nullptr);
    };
    QQuickItem *current = m_root;
    // Each segment is searched at any depth beneath the previous match: prayerRow2/rowName finds
    // rowName anywhere inside prayerRow2.
    for (const QString &name : path.split(QLatin1Char('/'))) {
        if (!current)
            return nullptr;
        current = find(current, name);
    }
    return current;
}

QString TestMasjidQml::text(const QString &path) const
{
    const QQuickItem *i = item(path);
    // A missing item yields the text <no path>, which never equals an expected value, so an
    // expected empty text such as hijriText= still fails when the item does not exist.
    return i ? i->property("text").toString() : QStringLiteral("<no %1>").arg(path);
}

QRectF TestMasjidQml::sceneRect(const QString &path) const
{
    const QQuickItem *i = item(path);
    // Maps the item's own rectangle into window coordinates; a missing item gives an empty
    // rectangle.
    return i ? i->mapRectToScene(QRectF(0, 0, i->width(), i->height())) : QRectF();
}

MasjidViewModel *TestMasjidQml::viewModel() const
{
    // Null before show, or when the root's viewModel property holds an object of another type.
    return m_root ? qobject_cast<MasjidViewModel *>(m_root->property("viewModel").value<QObject *>()) : nullptr;
}

QImage TestMasjidQml::grab(const QString &name)
{
    // The image is returned whether or not it is saved; the environment variable only names a
    // folder where renders are kept for inspection.
    const QImage image = m_window->grabWindow();
    const QString dir = qEnvironmentVariable("ZENTARI_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    return image;
}

void TestMasjidQml::slideTimerFollowsSlideSeconds()
{
    QVERIFY(startRig(richConfig()));
    MasjidViewModel vm;
    // The announcement rotation runs from creation, before any state.
    QVERIFY(vm.tickerTimer().isActive());
    QCOMPARE(vm.tickerTimer().interval(), MasjidViewModel::kTickerMs);
    // Before setApp there is no slide timer, and slideTimerSeconds reads -1.
    QCOMPARE(vm.slideTimerSeconds(), -1);
    QVERIFY(!vm.slideTimer());

    vm.setApp(m_rig->state.get());
    QVERIFY(vm.slideTimer() && vm.slideTimer()->isActive());
    // Ten seconds is the period when richConfig sets no slideSeconds.
    QCOMPARE(vm.slideTimer()->interval(), 10000);
    QCOMPARE(vm.slideTimerSeconds(), 10);

    // Two steps from slide 0 reach the third slide, the picture slide.
    vm.advanceSlide();
    vm.advanceSlide();
    QCOMPARE(vm.slideStep(), 2);
    QCOMPARE(vm.slideView().kind, QStringLiteral("image"));
    const QString shown = vm.slideView().identity;

    // A new period restarts the timer; the counter and the slide shown stay.
    QString error;
    QVERIFY(m_rig->state->saveMasjid(merged(richConfig(), {{"slideSeconds", 20}}), &error));
    QVERIFY(vm.slideTimer()->isActive());
    QCOMPARE(vm.slideTimer()->interval(), 20000);
    // More than 10 s left on a 20 s period right after the save shows the timer started over with
    // the new period.
    QVERIFY(vm.slideTimer()->remainingTime() > 10000);
    QCOMPARE(vm.slideStep(), 2);
    QCOMPARE(vm.slideView().identity, shown);

    // Other edits leave the running timer alone.
    QSignalSpy counters(&vm, &MasjidViewModel::countersChanged);
    // Same slideSeconds and a new collection: the value updates, countersChanged is not emitted
    // and the period stays at 20 s.
    QVERIFY(m_rig->state->saveMasjid(merged(richConfig(), {{"slideSeconds", 20}, {"tabung", "RM 10"}}), &error));
    QCOMPARE(vm.tabung(), QStringLiteral("RM 10"));
    QCOMPARE(counters.count(), 0);
    QCOMPARE(vm.slideTimer()->interval(), 20000);

    // Fewer slides: the same counter lands on another slide at once.
    ordered_json oneSlide = richConfig();
    // Erasing index 2 leaves two slides, so step 2 now maps to 2 % 2 = 0, the first text slide.
    oneSlide["slides"].erase(2);
    QVERIFY(m_rig->state->saveMasjid(oneSlide, &error));
    QCOMPARE(vm.slideView().kind, QStringLiteral("text"));
    QCOMPARE(vm.slideView().title, QStringLiteral("Tafsir Surah Al-Kahfi"));
}

void TestMasjidQml::countersAdvanceInEveryPhase()
{
    // Two plain announcements and no fasting reminder, so the ticker alternates between A and B.
    QVERIFY(startRig(merged(richConfig(), ordered_json::parse(R"({
        "announcements": [{"text": "A"}, {"text": "B"}], "puasaReminder": false})"))));
    MasjidViewModel vm;
    vm.setApp(m_rig->state.get());
    QCOMPARE(vm.tickerText(), QStringLiteral("A"));
    QCOMPARE(vm.slideView().dotCurrent, 0);

    // 30 s after the Asar azan the iqamah panel is up, yet both counters still advance.
    m_rig->tickAt(m_rig->azan(4).addSecs(30));
    QCOMPARE(vm.panel(), QStringLiteral("iqamah"));
    vm.advanceTicker();
    vm.advanceSlide();
    QCOMPARE(vm.tickerStep(), 1);
    QCOMPARE(vm.slideStep(), 1);

    // Asar's iqamah (10 min) and prayer (10 min) are over.
    m_rig->tickAt(m_rig->azan(4).addSecs(20 * 60));
    QCOMPARE(vm.panel(), QStringLiteral("normal"));
    // Ticker step 1 of two announcements is B; slide step 1 is the second slide of richConfig, the
    // kematian slide.
    QCOMPARE(vm.tickerText(), QStringLiteral("B"));
    QCOMPARE(vm.slideView().dotCurrent, 1);
    QCOMPARE(vm.slideView().kind, QStringLiteral("kematian"));
}

void TestMasjidQml::iqamahCountdownFromTheTick()
{
    QVERIFY(startRig());
    MasjidViewModel vm;
    vm.setApp(m_rig->state.get());

    // The same instant as the unit test: 449.6 s left, shown as 07:29.
    m_rig->tickAt(m_rig->azan(4).addMSecs(150400));
    QCOMPARE(vm.panel(), QStringLiteral("iqamah"));
    QCOMPARE(vm.iqamahTitle(), QStringLiteral("ASAR"));
    QCOMPARE(vm.iqamahJawi(), kJawiAsar);
    QCOMPARE(vm.iqamahCountdown(), QStringLiteral("07:29"));
    QVERIFY(qAbs(vm.iqamahProgress() - (1.0 - 449.0 / 600)) < 1e-9);

    // 1 ms before the ten-minute iqamah the panel is still iqamah and reads 00:00; at exactly ten
    // minutes it switches to solat.
    m_rig->tickAt(m_rig->azan(4).addMSecs(10 * kMinute - 1));
    QCOMPARE(vm.iqamahCountdown(), QStringLiteral("00:00"));
    m_rig->tickAt(m_rig->azan(4).addMSecs(10 * kMinute));
    QCOMPARE(vm.panel(), QStringLiteral("solat"));
    QCOMPARE(vm.solatLine(), QStringLiteral("Solat Asar sedang didirikan"));
    // The panel fading out keeps its last countdown.
    QCOMPARE(vm.iqamahCountdown(), QStringLiteral("00:00"));

    // Friday: the Zohor azan brings the sermon, not an iqamah countdown.
    m_rig->tickAt(m_rig->azan(3));
    QCOMPARE(vm.panel(), QStringLiteral("jumaat"));

    // Jawi off: the title has no Jawi name.
    QString error;
    // Saves a configuration holding only jawi: false, then ticks to one minute after Asar on the
    // same Friday.
    QVERIFY(m_rig->state->saveMasjid({{"jawi", false}}, &error));
    m_rig->tickAt(m_rig->azan(4).addSecs(60));
    QCOMPARE(vm.panel(), QStringLiteral("iqamah"));
    QCOMPARE(vm.iqamahTitle(), QStringLiteral("ASAR"));
    QCOMPARE(vm.iqamahJawi(), QString());
}

void TestMasjidQml::picturesFollowTheMediaFolder()
{
    // Collection and duty imam are empty, so only the QR picture keeps the side card present.
    QVERIFY(startRig(ordered_json::parse(R"({"logo": "logo.png", "qr": "qr.png", "tabung": "",
                                            "petugas": {"imamBertugas": ""}})")));
    MasjidViewModel vm;
    vm.setApp(m_rig->state.get());
    const QString logoPath = QDir(m_rig->state->mediaPath()).filePath(QStringLiteral("logo.png"));
    QCOMPARE(vm.logoSource(), QUrl::fromLocalFile(logoPath));
    QVERIFY(vm.hasSideCard());
    QCOMPARE(vm.qrSource(), QUrl::fromLocalFile(QDir(m_rig->state->mediaPath()).filePath(QStringLiteral("qr.png"))));

    // Deleted files are noticed at the next rebuild.
    QVERIFY(QFile::remove(logoPath));
    QVERIFY(QFile::remove(QDir(m_rig->state->mediaPath()).filePath(QStringLiteral("qr.png"))));
    m_rig->tickAt(kStart.addSecs(1));
    QCOMPARE(vm.logoSource(), QUrl());
    // With the QR file gone and no collection or imam, the side card disappears.
    QVERIFY(!vm.hasSideCard());

    // A name that is not a plain file name in the folder is never looked up.
    QVERIFY(m_rig->writePicture(QStringLiteral("logo.png"), logoPicture()));
    QString error;
    // A relative path that climbs out of the folder gives no source, even though logo.png has just
    // been written again.
    QVERIFY(m_rig->state->saveMasjid({{"logo", "../media/logo.png"}}, &error));
    QCOMPARE(vm.logoSource(), QUrl());
}

void TestMasjidQml::rendersPanels_data()
{
    QTest::addColumn<int>("prayer");       // azan of this prayer, or -1 for clockTime
    QTest::addColumn<qint64>("offsetMs");  // after that azan
    QTest::addColumn<QTime>("clockTime");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("use12h");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QStringList>("texts"); // objectName path=text; {clock} and {clockSuffix} are the time

    // Three officials and a collection, so the sermon panel shows four duty cards.
    const QByteArray officials = R"({"petugas": {"khatib": "Ustaz Haji Ahmad Fauzi bin Abdullah",
        "imam": "Ustaz Muhammad Hafiz", "bilal": "Encik Razak bin Ismail"}, "tabung": "RM 2,310.50",
        "name": "Masjid Al-Hidayah Taman Melati"})";
    // 150.4 s after the Asar azan in 12-hour mode: the countdown reads 07:29 and the clock is
    // compared in its suffixed form.
    QTest::newRow("iqamah")
        << 4 << qint64(150400) << QTime() << QByteArray(R"({"name": "Masjid Al-Hidayah Taman Melati"})") << true
        << "iqamah" << QColor("#0F241D")
        << QStringList{"iqamahTitle=ASAR", "iqamahJawi=" + kJawiAsar, "iqamahLead=Iqamah dalam",
                       "iqamahCountdown=07:29", "iqamahClock={clockSuffix}",
                       "iqamahMosqueName=Masjid Al-Hidayah Taman Melati",
                       "chipPhone/chipText=Senyapkan telefon bimbit", "chipSaf/chipText=Luruskan dan rapatkan saf"};
    QTest::newRow("sermon") << 3 << qint64(5 * kMinute) << QTime() << officials << true << "jumaat"
                            << QColor("#0D1412")
                            << QStringList{"jumaatTitle=Khutbah sedang\ndisampaikan",
                                           "jumaatHint=Sila diam dan dengar khutbah dengan tertib",
                                           "jumaatClock={clockSuffix}",
                                           "jumaatMosqueName=Masjid Al-Hidayah Taman Melati",
                                           "dutyCard0/dutyLabel=KHATIB",
                                           "dutyCard0/dutyValue=Ustaz Haji Ahmad Fauzi bin Abdullah",
                                           "dutyCard1/dutyLabel=IMAM", "dutyCard2/dutyLabel=BILAL",
                                           "dutyCard3/dutyLabel=TABUNG JUMAAT LALU",
                                           "dutyCard3/dutyValue=RM 2,310.50",
                                           "jumaatVerseLine=\"Wahai orang beriman, apabila diseru untuk solat pada "
                                           "hari Jumaat, bersegeralah kepada mengingati Allah dan tinggalkanlah "
                                           "jual beli.\" — Al-Jumu'ah 62:9"};
    // 31 minutes after the Friday Zohor azan the sermon is over and the prayer panel shows.
    QTest::newRow("Friday prayer") << 3 << qint64(31 * kMinute) << QTime() << QByteArray("{}") << true << "solat"
                                   << QColor("#040605")
                                   << QStringList{"solatLine=Solat Jumaat sedang didirikan",
                                                  "solatHint=Sila senyapkan telefon bimbit", "solatClock={clock}"};
    // 12 minutes after Asar: past the ten-minute iqamah and still within the prayer phase.
    QTest::newRow("Asar prayer") << 4 << qint64(12 * kMinute) << QTime() << QByteArray("{}") << false << "solat"
                                 << QColor("#040605")
                                 << QStringList{"solatLine=Solat Asar sedang didirikan", "solatClock={clock}"};
    // Rows with prayer -1 use clockTime on the rig's current date; 23:45 lies inside the rest
    // window.
    QTest::newRow("rest") << -1 << qint64(0) << QTime(23, 45)
                          << QByteArray(R"({"rest": {"enabled": true, "start": "23:30", "end": "04:30"}})") << true
                          << "rest" << QColor(Qt::black) << QStringList{"restClock={clock}"};
}

void TestMasjidQml::rendersPanels()
{
    QFETCH(int, prayer);
    QFETCH(qint64, offsetMs);
    QFETCH(QTime, clockTime);
    QFETCH(QByteArray, config);
    QFETCH(bool, use12h);
    QFETCH(QString, panel);
    QFETCH(QColor, background);
    QFETCH(QStringList, texts);

    QVERIFY(startRig(ordered_json::parse(config.constData()), use12h));
    const QDateTime now = prayer >= 0 ? m_rig->azan(prayer).addMSecs(offsetMs)
                                      : QDateTime(m_rig->state->now().date(), clockTime);
    m_rig->tickAt(now);
    QVERIFY(show(QSize(1920, 1080)));
    QCOMPARE(viewModel()->panel(), panel);
    // Each panel sits in a slot named <panel>PanelSlot, whose current property marks the one
    // shown; the normal board must not be loaded behind it.
    QVERIFY(item(panel + QStringLiteral("PanelSlot")));
    QVERIFY(item(panel + QStringLiteral("PanelSlot"))->property("current").toBool());
    QVERIFY(item(QStringLiteral("normalPanelSlot/normalBoard")) == nullptr);

    for (const QString &entry : std::as_const(texts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // The placeholders are filled from the tick instant, so the expected clock matches
        // whatever time each row lands on.
        QString expected = entry.mid(eq + 1);
        expected.replace(QStringLiteral("{clockSuffix}"), Fmt::fmtTime(now, use12h, true));
        expected.replace(QStringLiteral("{clock}"), Fmt::fmtTime(now, use12h));
        QCOMPARE(text(entry.left(eq)), expected);
    }

    // The data tag becomes the file name, with spaces turned into dashes.
    const QImage image = grab(QStringLiteral("panel-") + QString(QTest::currentDataTag()).replace(' ', '-'));
    QCOMPARE(image.size(), QSize(1920, 1080));
    // The pixel 4 px from the left edge at mid-height samples each panel's background colour.
    QCOMPARE(QColor(image.pixel(4, 540)), background);
}

void TestMasjidQml::rendersBoard_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("extra"); // merged over the rich content; "default" for no content
    QTest::addColumn<bool>("withTimes");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("absent");

    const QString verse = QStringLiteral("\"Wahai orang beriman, mohonlah pertolongan dengan sabar dan solat; "
                                         "sesungguhnya Allah bersama orang yang sabar.\" — Al-Baqarah 2:153");
    // Friday 8 March 2024 with its Hijri date; the location falls back to the zone line when no
    // locationText is set.
    const QStringList header{"mosqueName=Masjid Al-Hidayah Taman Melati",
                             "locationLine=Kuala Lumpur, Putrajaya, Wilayah Persekutuan · Zon WLY01",
                             "dateText=Jumaat, 8 Mac 2024", "hijriText=27 Syaaban 1445H"};
    // Row 2 is Zohor, shown as Jumaat with no iqamah, and the footer counts 2 h 15 min to Asar.
    const QStringList table{"prayerRow2/rowName=Jumaat", "prayerRow2/rowJawi=" + kJawiJumaat,
                            "prayerRow2/rowIqamah=—", "prayerRow1/rowName=Syuruk", "prayerRow1/rowIqamah=—",
                            "footerLead=Azan Asar dalam ", "footerCountdown=2 jam 15 min"};

    QTest::newRow("wide, text slide")
        << QSize(1920, 1080) << QByteArray("{}") << true
        << header + table
               + QStringList{"slideBodyA/slideLabel=KULIAH", "slideBodyA/slideTitle=Tafsir Surah Al-Kahfi",
                             "verseLine=" + verse, "infaqTitle=Infaq & derma",
                             "qrHint=Imbas dengan mana-mana aplikasi bank", "tabungValue=RM 2,310.50",
                             "imamLabel=Imam bertugas", "imamName=Ustaz Muhammad Hafiz",
                             "tickerLineA=Kuliah Maghrib setiap malam Selasa bersama Ustaz Azhar."}
        << QStringList{};
    // locationText replaces the zone line, and a single slide draws no dots.
    QTest::newRow("wide, death notice")
        << QSize(1920, 1080) << QByteArray(R"({"slides": [{"type": "kematian", "title": "Haji Abdul Rahman bin Yusof",
              "subtitle": "Kembali ke rahmatullah pada 7 Mac 2024", "detail": "Solat jenazah selepas Zohor"}],
              "locationText": "Jalan Melati 3, Kuala Lumpur"})")
        << true
        << QStringList{"locationLine=Jalan Melati 3, Kuala Lumpur", "slideBodyA/slideLabel=BERITA KEMATIAN",
                       "slideBodyA/slideTitle=Haji Abdul Rahman bin Yusof", "slideBodyA/slideFatihah=Al-Fatihah"}
        << QStringList{"slideDots"};
    // With qr null and an empty duty imam, only the collection remains on the side card, so the QR
    // tile and the imam name must be absent.
    QTest::newRow("wide, picture slide, collection only")
        << QSize(1920, 1080)
        << QByteArray(R"({"slides": [{"type": "image", "title": "Program Ihya Ramadan 1445H", "image": "slide1.png"},
              {"type": "image", "title": "Hilang", "image": "tiada.png"}], "qr": null,
              "petugas": {"imamBertugas": ""}})")
        << true
        << QStringList{"slideBodyA/slideTitle=Program Ihya Ramadan 1445H", "infaqTitle=Infaq & derma",
                       "tabungValue=RM 2,310.50"}
        << QStringList{"qrTile", "imamName"};
    // default means an empty configuration: placeholder name, welcome slide and default ticker
    // line, with no side card and no dots.
    QTest::newRow("wide, no content") << QSize(1920, 1080) << QByteArray("default") << true
                                      << QStringList{"mosqueName=Masjid [Nama Masjid]",
                                                     "slideBodyA/slideLabel=SELAMAT DATANG",
                                                     "slideBodyA/slideTitle=Masjid [Nama Masjid]",
                                                     "tickerLineA=Selamat datang. Sila senyapkan telefon bimbit di "
                                                     "dalam masjid.",
                                                     "verseLine=" + verse}
                                      << QStringList{"sideCard", "slideDots"};
    // Without times the table shows dashes, the footer shows the status message and the Hijri text
    // is empty.
    QTest::newRow("wide, no times")
        << QSize(1920, 1080) << QByteArray("{}") << false
        << QStringList{"prayerRow0/rowAzan=--:--", "prayerRow0/rowIqamah=—",
                       "footerMessage=Waktu solat belum dapat dimuat turun. Sila sambung ke internet.", "hijriText="}
        << QStringList{};
    // Below 900 px wide the compact layout hides the verse card and the side card.
    QTest::newRow("compact, portrait") << QSize(800, 1280) << QByteArray("{}") << true << header + table
                             << QStringList{"verseCard", "sideCard"};
    QTest::newRow("compact, no content") << QSize(800, 600) << QByteArray("default") << true
                                         << QStringList{"slideBodyA/slideTitle=Masjid [Nama Masjid]"}
                                         << QStringList{"verseCard", "sideCard", "slideDots"};
}

void TestMasjidQml::rendersBoard()
{
    QFETCH(QSize, size);
    QFETCH(QByteArray, extra);
    QFETCH(bool, withTimes);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, absent);

    // The marker default picks an empty configuration instead of merging over richConfig.
    const ordered_json config = extra == "default" ? ordered_json::object()
                                                   : merged(richConfig(), ordered_json::parse(extra.constData()));
    QVERIFY(startRig(config, false, withTimes));
    // Two and a quarter hours before Asar, after the Friday prayer.
    m_rig->tickAt(withTimes ? m_rig->azan(4).addMSecs(-(135 * kMinute + 30000)) : kStart.addSecs(60));
    QVERIFY(show(size));
    QCOMPARE(viewModel()->panel(), QStringLiteral("normal"));
    QVERIFY(item(QStringLiteral("normalBoard")));

    for (const QString &entry : std::as_const(texts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        QCOMPARE(text(entry.left(eq)), entry.mid(eq + 1));
    }
    for (const QString &name : std::as_const(absent)) {
        const QQuickItem *i = item(name);
        // An absent name passes when the item is missing or hidden.
        QVERIFY2(!i || !i->isVisible(), qPrintable(name));
    }
    // prayerRow3 is Asar, the next prayer, and is highlighted only when times exist.
    QCOMPARE(item(QStringLiteral("prayerRow3"))->property("highlighted").toBool(), withTimes);

    // Regions stack without overlapping, all inside the window.
    const QRectF header = sceneRect(QStringLiteral("boardHeader"));
    const QRectF table = sceneRect(QStringLiteral("prayerTable"));
    const QRectF slides = sceneRect(QStringLiteral("slideCard"));
    const QRectF ticker = sceneRect(QStringLiteral("tickerBar"));
    QVERIFY(table.top() >= header.bottom());
    QVERIFY(slides.top() >= header.bottom());
    QCOMPARE(ticker.bottom(), qreal(size.height()));
    QVERIFY(slides.bottom() <= ticker.top());
    QVERIFY(table.bottom() <= ticker.top());
    // Compact widths stack the slide card under the table, which keeps a 16 px left margin; wide
    // ones put the table to the right of the slides at 480 px times the scale.
    if (size.width() < 900) {
        QVERIFY(slides.top() > table.bottom());
        QCOMPARE(table.left(), 16.0);
    } else {
        QVERIFY(table.left() > slides.right());
        QCOMPARE(table.width(), 480 * viewModel()->scale());
    }
    const QQuickItem *side = item(QStringLiteral("sideCard"));
    // When visible, the side card sits below the table and above the ticker.
    if (side && side->isVisible()) {
        const QRectF r = sceneRect(QStringLiteral("sideCard"));
        QVERIFY(r.top() > table.bottom());
        QVERIFY(r.bottom() <= ticker.top());
    }

    // The data tag becomes a file name, with comma-space and then spaces turned into dashes.
    grab(QStringLiteral("board-") + QString(QTest::currentDataTag()).replace(QLatin1String(", "), QLatin1String("-"))
                                        .replace(' ', '-'));
}

void TestMasjidQml::jumaatCollectionAlone()
{
    // Only a collection total and no officials.
    QVERIFY(startRig({{"tabung", "RM 980"}}));
    // One minute into the Friday sermon.
    m_rig->tickAt(m_rig->azan(3).addSecs(60));
    QVERIFY(show(QSize(1920, 1080)));
    QCOMPARE(viewModel()->panel(), QStringLiteral("jumaat"));
    QCOMPARE(text(QStringLiteral("dutyCard0/dutyLabel")), QStringLiteral("TABUNG JUMAAT LALU"));
    QVERIFY(!item(QStringLiteral("dutyCard1")));
    // The one card takes the whole row, drawn with the accent border.
    const QRectF card = sceneRect(QStringLiteral("dutyCard0"));
    const QRectF row = sceneRect(QStringLiteral("dutyCards"));
    // The widths must match within 1 px, and the failure message prints both.
    QVERIFY2(qAbs(card.width() - row.width()) < 1, qPrintable(QStringLiteral("%1 of %2").arg(card.width()).arg(row.width())));
    QCOMPARE(item(QStringLiteral("dutyCard0"))->property("highlighted").toBool(), true);
    grab(QStringLiteral("panel-sermon-collection-only"));
}

void TestMasjidQml::panelsCrossFade()
{
    QVERIFY(startRig(richConfig()));
    // Five seconds before the Asar azan the normal panel is fully shown and the iqamah slot is not
    // yet active.
    m_rig->tickAt(m_rig->azan(4).addSecs(-5));
    QVERIFY(show(QSize(1280, 720)));
    QQuickItem *normal = item(QStringLiteral("normalPanelSlot"));
    QQuickItem *iqamah = item(QStringLiteral("iqamahPanelSlot"));
    QVERIFY(normal && iqamah);
    QCOMPARE(normal->opacity(), 1.0);
    QVERIFY(!iqamah->property("active").toBool());

    // At the azan both panels are on screen while one fades into the other.
    m_rig->tickAt(m_rig->azan(4));
    QVERIFY(iqamah->property("active").toBool());
    QVERIFY(normal->property("active").toBool());
    QVERIFY(normal->opacity() > 0.5);
    // Once faded out, the board is released.
    QTRY_VERIFY_WITH_TIMEOUT(!normal->property("active").toBool(), 5000);
    // Both waits allow up to 5 s for the fade animation to finish.
    QTRY_COMPARE_WITH_TIMEOUT(iqamah->opacity(), 1.0, 5000);
    QCOMPARE(text(QStringLiteral("iqamahCountdown")), QStringLiteral("10:00"));

    // The same kind again updates in place, without a fade.
    m_rig->tickAt(m_rig->azan(4).addSecs(1));
    QCOMPARE(iqamah->opacity(), 1.0);
    QCOMPARE(text(QStringLiteral("iqamahCountdown")), QStringLiteral("09:59"));
}

// QTEST_MAIN creates the GUI application that the windows need.
QTEST_MAIN(TestMasjidQml)
#include "tst_masjid_qml.moc"
