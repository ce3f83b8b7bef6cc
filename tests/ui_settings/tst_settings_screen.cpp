// The settings page's QML, loaded offscreen over a real AppState: what each
// mode and role shows, the texts of named items, taps on its controls, and
// a PNG of each render for a look by eye.

#include "fonts.h"
#include "qml_warnings.h"
#include "qr_code.h"
#include "settings_rig.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QSignalSpy>
#include <QTest>

// Declares the registration function for the Zentari QML module; initTestCase calls it before any
// engine exists, so the `import Zentari` in kHost can resolve.
extern void qml_register_types_Zentari();

namespace {

// The page as the home screen hosts it: full size in a dark Material window.
const char kHost[] = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentari

ApplicationWindow {
    property int closedCount: 0
    visible: true
    color: Theme.base
    Material.theme: Material.Dark
    Material.accent: Theme.gold

    SettingsScreen {
        anchors.fill: parent
        onClosed: closedCount++
    }
}
)";

} // namespace

// Each test builds a fresh rig, engine and window through load, and cleanup tears them down again,
// so no state carries from one test to the next.
class TestSettingsScreen : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test; the fonts, types and style it sets up must be in place before
    // the first QML component is created.
    void initTestCase();
    // Clears the collected QML warnings so that cleanup judges each test only by its own warnings.
    void init();
    // Destroys the window, then the engine, then the rig, and fails the test if any QML warning
    // was collected.
    void cleanup();

    void renders_data();
    void renders();
    void modeChoiceShowsSectionsThenCancel();
    void saveWithoutZoneShowsMessage();
    void chipChangesUrlAndQr();
    void zoneDropdownShowsChosenZone();
    void closeButtonAndSave();

private:
    // Replaces any earlier rig, engine and window. It waits until the zone catalogue has arrived,
    // so callers can use the zone dropdown at once.
    void load(const QSize &size, const AppSettings &settings, const QList<NetInterface> &interfaces = {});
    // Depth-first search of the window's visual tree that returns the first item with that object
    // name, or null.
    [[nodiscard]] QQuickItem *item(const QString &objectName) const;
    // For a missing item it returns a placeholder such as "<qrCode missing>", so a failing
    // comparison names the absent item.
    [[nodiscard]] QString text(const QString &objectName) const;
    // False both for a missing item and for one hidden by itself or any ancestor.
    [[nodiscard]] bool shown(const QString &objectName) const;
    /// Scrolls @p objectName into view and taps its centre.
    void tap(const QString &objectName);
    // Writes two PNGs: the viewport scrolled to the top, and the whole page at once.
    void savePng(const QString &name);

    // Owns the AppState that the page reads, and registers it with UiContext for as long as it
    // lives.
    std::unique_ptr<SettingsRig> m_rig;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

// Fonts, types and style are set before any engine exists, because QQuickStyle only affects QML
// loaded after the call.
void TestSettingsScreen::initTestCase()
{
    QVERIFY(loadFonts(QStringLiteral(ZENTARI_FONTS_DIR)));
    qml_register_types_Zentari();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Collects QML warnings from every scope, so any stray binding error fails the test in
    // cleanup.
    QmlWarnings::install(QmlWarnings::Scope::all);
    // mkpath also succeeds when the directory already exists, so repeated runs overwrite the PNGs.
    QVERIFY(QDir().mkpath(QStringLiteral(SETTINGS_RENDER_DIR)));
}

void TestSettingsScreen::init()
{
    QmlWarnings::clear();
}

void TestSettingsScreen::cleanup()
{
    // The window goes first because its items came from the engine. The rig goes last because the
    // page's objects may still reach its AppState until then.
    m_window.reset();
    m_engine.reset();
    m_rig.reset();
    // Runs after teardown, so warnings raised while objects are destroyed also fail the test.
    QVERIFY2(QmlWarnings::collected().isEmpty(), qPrintable(QmlWarnings::text()));
}

void TestSettingsScreen::load(const QSize &size, const AppSettings &settings, const QList<NetInterface> &interfaces)
{
    // The rig is built without a running server, so the admin port is 8765, and every expected
    // panel URL ends in :8765.
    m_rig = std::make_unique<SettingsRig>(settings);
    // Set before the QML is created, so the page reads these interfaces on its first binding pass.
    m_rig->interfaces = interfaces;
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml")); // as main does
    QQmlComponent component(m_engine.get());
    // The qrc URL only names the in-memory source for error messages and relative lookups; the
    // text itself comes from kHost.
    component.setData(kHost, QUrl(QStringLiteral("qrc:/settings_host.qml")));
    // Gathers every compile error into one failure message instead of reporting only the first.
    if (!component.isReady()) {
        QStringList errors;
        for (const QQmlError &e : component.errors())
            errors << e.toString();
        QFAIL(qPrintable(errors.join(QLatin1Char('\n'))));
    }
    // qobject_cast gives null if the root object is not a QQuickWindow; the next check turns that
    // into a failure carrying the component's error text.
    m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(m_window, qPrintable(component.errorString()));
    m_window->resize(size);
    // Items only have their final geometry once the window is exposed, which tap and the size
    // checks depend on.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QQuickItem *page = item(QStringLiteral("settingsScreen"));
    QVERIFY(page);
    // The page exposes its view model as a QObject property; the cast gives null if it is missing
    // or has another type.
    const auto *vm = page->property("viewModel").value<SettingsViewModel *>();
    QVERIFY(vm);
    // The catalogue comes from the loopback data service a moment later.
    QTRY_COMPARE(vm->zoneEntries().size(), 60);
}

QQuickItem *TestSettingsScreen::item(const QString &objectName) const
{
    // The visual tree, so that delegates of repeaters are found too.
    const std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *parent) -> QQuickItem * {
        // Pre-order walk: an item is tested before its children, so a duplicate name resolves to
        // the earliest one in child order.
        for (QQuickItem *child : parent->childItems()) {
            if (child->objectName() == objectName)
                return child;
            if (QQuickItem *found = find(child))
                return found;
        }
        return nullptr;
    };
    // Without a loaded window every lookup yields null.
    return m_window ? find(m_window->contentItem()) : nullptr;
}

QString TestSettingsScreen::text(const QString &objectName) const
{
    const QQuickItem *i = item(objectName);
    return i ? i->property("text").toString() : QStringLiteral("<%1 missing>").arg(objectName);
}

bool TestSettingsScreen::shown(const QString &objectName) const
{
    const QQuickItem *i = item(objectName);
    return i && i->isVisible();
}

void TestSettingsScreen::tap(const QString &objectName)
{
    // A tap may have changed the layout; positions are right once polished.
    QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
    QQuickItem *target = item(objectName);
    // A QVERIFY failure returns only from tap; the test function then stops at its own next check,
    // because QTest records the failure.
    QVERIFY2(target && target->isVisible(), qPrintable(objectName));
    QQuickItem *flick = item(QStringLiteral("settingsFlick"));
    QVERIFY(flick);
    // Bring the item to the middle of the page, within the scroll range.
    const QPointF inContent = target->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF());
    // The furthest contentY can go. For example, content 1500 high in a 900-high view gives 600;
    // content shorter than the view gives 0.
    const qreal maxY = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
    // Centres the target where possible. For example, a target at y 1400 in that view asks for
    // 1400 − 450 = 950, which is clamped to 600.
    flick->setProperty("contentY", std::clamp<qreal>(inContent.y() - flick->height() / 2, 0, maxY));
    QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    // Guards against a click outside the window, which would land on nothing and make the test
    // fail later for an obscure reason.
    QVERIFY2(m_window->contentItem()->contains(centre), qPrintable(objectName));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
}

void TestSettingsScreen::savePng(const QString &name)
{
    QQuickItem *flick = item(QStringLiteral("settingsFlick"));
    // Scrolls to the top so that the viewport PNG always shows the start of the page.
    flick->setProperty("contentY", 0);
    // Lets the new scroll position be applied before the grab.
    QCoreApplication::processEvents();
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QStringLiteral(SETTINGS_RENDER_DIR "/%1.png").arg(name)));

    // And the whole page at once, for a look at every section.
    const QSize viewport = m_window->size();
    // A window 4000 high holds the whole page without scrolling, as long as the content is shorter
    // than that.
    m_window->resize(viewport.width(), 4000);
    QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
    // Waits for the flickable to follow the resize, so the grab does not catch the old layout.
    QTRY_COMPARE(flick->height(), 4000.0);
    // Rounds the content height up so the crop never cuts off a last partial row; for example,
    // 2310.4 gives 2311.
    const int full = int(std::ceil(flick->property("contentHeight").toReal()));
    QVERIFY(m_window->grabWindow().copy(0, 0, viewport.width(), full)
                .save(QStringLiteral(SETTINGS_RENDER_DIR "/%1-full.png").arg(name)));
    // Restores the viewport size so later steps in the test see the layout they expect.
    m_window->resize(viewport);
}

void TestSettingsScreen::renders_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("autoLocation");

    // The three rows cover home mode with automatic location, mosque mode with a chosen zone, and
    // a duplicate mosque device on a narrow screen.
    QTest::newRow("rumah-wide") << QSize(1280, 900) << "rumah" << "utama" << true;
    QTest::newRow("masjid-wide") << QSize(1280, 900) << "masjid" << "utama" << false;
    QTest::newRow("masjid-pendua-narrow") << QSize(480, 900) << "masjid" << "pendua" << true;
}

void TestSettingsScreen::renders()
{
    QFETCH(QSize, size);
    QFETCH(QString, mode);
    QFETCH(QString, role);
    QFETCH(bool, autoLocation);
    const bool masjid = mode == QLatin1String("masjid");
    // A role of "pendua" only counts in mosque mode.
    const bool pendua = masjid && role == QLatin1String("pendua");

    AppSettings s;
    s.mode = mode;
    s.role = role;
    s.pin = QStringLiteral("482916");
    s.masterHost = QStringLiteral("192.168.1.30");
    s.interval = 90;
    s.autoLocation = autoLocation;
    // A manual zone is set only when automatic location is off, which is what makes the zone
    // dropdown appear.
    s.manualZone = autoLocation ? std::nullopt : std::optional<QString>(QStringLiteral("SGR01"));
    load(size, s, {{QStringLiteral("wlan0"), {QStringLiteral("192.168.1.20")}},
                   {QStringLiteral("eth0"), {QStringLiteral("10.0.0.5")}}});

    QCOMPARE(text(QStringLiteral("settingsTitle")), QStringLiteral("Tetapan"));
    QCOMPARE(shown(QStringLiteral("phoneSection")), masjid);
    QCOMPARE(shown(QStringLiteral("picturesSection")), !masjid);
    QCOMPARE(shown(QStringLiteral("duplicateFields")), pendua);
    QCOMPARE(shown(QStringLiteral("zoneCombo")), !autoLocation);
    QVERIFY(!shown(QStringLiteral("zonesMissingText")));
    if (masjid) {
        // The first interface's address combined with the rig's port 8765.
        QCOMPARE(text(QStringLiteral("panelUrlText")), QStringLiteral("http://192.168.1.20:8765"));
        QCOMPARE(text(QStringLiteral("qrCode")), QStringLiteral("http://192.168.1.20:8765"));
        QCOMPARE(text(QStringLiteral("pinText")), QStringLiteral("482916"));
        QVERIFY(shown(QStringLiteral("urlChip1")));
        // Chip 1 belongs to the second interface listed in load.
        QCOMPARE(text(QStringLiteral("urlChip1")), QStringLiteral("10.0.0.5"));
        QVERIFY(!shown(QStringLiteral("startErrorText")));
    } else {
        QCOMPARE(text(QStringLiteral("pictureSummary")), QStringLiteral("0 gambar dipilih"));
        QCOMPARE(text(QStringLiteral("intervalText")), QStringLiteral("90 s"));
        QCOMPARE(item(QStringLiteral("intervalSlider"))->property("value").toReal(), 60.0);
    }
    if (pendua)
        QCOMPARE(text(QStringLiteral("masterHostField")), QStringLiteral("192.168.1.30"));
    if (!autoLocation)
        QCOMPARE(item(QStringLiteral("zoneCombo"))->property("currentIndex").toInt(), 51);
    QCOMPARE(text(QStringLiteral("aboutVersion")), QStringLiteral("Zentari · versi 1.2.0"));
    QVERIFY(text(QStringLiteral("aboutCredit")).contains(QStringLiteral("2024")));
    QCOMPARE(text(QStringLiteral("aboutSource")), QStringLiteral("Sumber waktu solat: JAKIM e-Solat melalui waktusolat.app"));
    QCOMPARE(text(QStringLiteral("shortcutHint")),
             QStringLiteral("Pintasan: F11 skrin penuh · Esc keluar skrin penuh · S tetapan"));

    // Never wider than 760, centred.
    const QQuickItem *about = item(QStringLiteral("aboutSection"));
    // The section's box in window coordinates, so its width and centre can be compared with the
    // window size.
    const QRectF box = about->mapRectToScene(QRectF(0, 0, about->width(), about->height()));
    QVERIFY(box.width() <= 760);
    // Centred within a pixel; for example, in the 480-wide row the centre must lie between 239 and
    // 241.
    QVERIFY(qAbs(box.center().x() - size.width() / 2.0) <= 1);

    // The data tag names the files, such as rumah-wide.png and rumah-wide-full.png.
    savePng(QString::fromLatin1(QTest::currentDataTag()));
}

void TestSettingsScreen::modeChoiceShowsSectionsThenCancel()
{
    load(QSize(1280, 900), AppSettings());
    QVERIFY(!shown(QStringLiteral("phoneSection")));
    tap(QStringLiteral("mode_masjid"));
    QVERIFY(shown(QStringLiteral("phoneSection")));
    QVERIFY(!shown(QStringLiteral("picturesSection")));
    // With no interfaces the URL falls back to localhost, and no address chips are shown.
    QCOMPARE(text(QStringLiteral("panelUrlText")), QStringLiteral("http://localhost:8765"));
    QVERIFY(!shown(QStringLiteral("urlChip0")));

    tap(QStringLiteral("rolePendua"));
    QVERIFY(shown(QStringLiteral("duplicateFields")));

    // Cancel closes the page but leaves the stored mode and role as they were.
    tap(QStringLiteral("cancelButton"));
    QCOMPARE(m_window->property("closedCount").toInt(), 1);
    QCOMPARE(m_rig->state->settings().mode, QStringLiteral("rumah"));
    QCOMPARE(m_rig->state->settings().role, QStringLiteral("utama"));
}

void TestSettingsScreen::saveWithoutZoneShowsMessage()
{
    load(QSize(1280, 900), AppSettings());
    tap(QStringLiteral("locationManual"));
    QVERIFY(shown(QStringLiteral("zoneCombo")));
    QCOMPARE(item(QStringLiteral("zoneCombo"))->property("currentIndex").toInt(), -1);
    // Saving with manual location and no zone chosen is refused: a message is shown, the page
    // stays open and the stored setting stays automatic.
    tap(QStringLiteral("saveButton"));
    QVERIFY(item(QStringLiteral("snackbar"))->property("shown").toBool());
    QCOMPARE(text(QStringLiteral("snackbarText")), QStringLiteral("Sila pilih zon terlebih dahulu."));
    QCOMPARE(m_window->property("closedCount").toInt(), 0);
    QVERIFY(m_rig->state->settings().autoLocation);
}

void TestSettingsScreen::chipChangesUrlAndQr()
{
    AppSettings s;
    s.mode = QStringLiteral("masjid");
    load(QSize(1280, 900), s, {{QStringLiteral("wlan0"), {QStringLiteral("192.168.1.20")}},
                               {QStringLiteral("eth0"), {QStringLiteral("10.0.0.5")}}});
    // The cast gives null if the item is not the C++ QR item, which would leave nothing to
    // compare.
    const auto *qr = qobject_cast<QrCodeItem *>(item(QStringLiteral("qrCode")));
    QVERIFY(qr);
    // Compares the drawn modules with a fresh encoding, so both the text and the rendered code are
    // checked.
    QCOMPARE(qr->matrix(), QrCodeItem::encode(QStringLiteral("http://192.168.1.20:8765")));
    tap(QStringLiteral("urlChip1"));
    QCOMPARE(text(QStringLiteral("panelUrlText")), QStringLiteral("http://10.0.0.5:8765"));
    QCOMPARE(qr->text(), QStringLiteral("http://10.0.0.5:8765"));
    QCOMPARE(qr->matrix(), QrCodeItem::encode(QStringLiteral("http://10.0.0.5:8765")));
    QVERIFY(item(QStringLiteral("urlChip1"))->property("selected").toBool());
    QVERIFY(!item(QStringLiteral("urlChip0"))->property("selected").toBool());
}

void TestSettingsScreen::zoneDropdownShowsChosenZone()
{
    load(QSize(1280, 900), SettingsRig::manualSgr01());
    QQuickItem *combo = item(QStringLiteral("zoneCombo"));
    QVERIFY(combo);
    QCOMPARE(combo->property("currentIndex").toInt(), 51);
    // The display text is the zone code followed by its districts, taken from the catalogue entry.
    QCOMPARE(combo->property("displayText").toString(),
             QStringLiteral("SGR01 · Selangor: Gombak, Petaling, Sepang, Hulu Langat, Hulu Selangor, Shah Alam"));
}

void TestSettingsScreen::closeButtonAndSave()
{
    load(QSize(1280, 900), SettingsRig::manualSgr01());
    // The close button emits closed without saving; the host window stays, so later taps still
    // reach the page.
    tap(QStringLiteral("closeButton"));
    QCOMPARE(m_window->property("closedCount").toInt(), 1);

    tap(QStringLiteral("use12hSwitch"));
    QVERIFY(m_rig->state->settings().use12h); // not yet saved
    tap(QStringLiteral("saveButton"));
    // Polls because the close that follows a save may come in a later event.
    QTRY_COMPARE(m_window->property("closedCount").toInt(), 2);
    QVERIFY(!m_rig->state->settings().use12h);
}

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
