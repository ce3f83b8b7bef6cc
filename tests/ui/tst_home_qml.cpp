/*
 * Drives the root QML view over a real application state that AppFixture builds on a manual clock
 * with a loopback data server. The tests check the home screen's texts, its layout at several
 * window sizes, the slideshow, keyboard shortcuts, the mode switch, the pointer-revealed controls
 * and right-to-left Arabic text. load builds the fixture, refreshes when a zone is set by hand,
 * ticks the clock once and publishes the state through UiContext before the engine loads the main
 * QML file. cleanup tears down in the opposite order and fails the test if any QML warning was
 * collected.
 */
#include "app_fixture.h"
#include "fonts.h"
#include "qml_warnings.h"
#include "ui_common.h"
#include "ui_context.h"
#include "window_options.h"

#include <QImage>
#include <QFontInfo>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Called once from initTestCase, before any engine loads QML.
extern void qml_register_types_Zentari();

namespace {

// Loading this file needs the qrc:/qt/qml import path so that its imports resolve.
const QUrl kMain(QStringLiteral("qrc:/qt/qml/Zentari/qml/Main.qml"));

/// Searches the visual tree: items made by a Loader are not QObject children.
QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    // Depth-first search that returns the first item with the name. A null root, as when no window
    // is loaded, gives null.
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

class TestHomeQml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rendersHome_data();
    void rendersHome();
    void slideshowShowsPictures();
    void shortcutsAndSettings();
    void masjidModeReplacesContent();
    void controlsAppearOnPointer();
    void arabicIsRightToLeft();

private:
    /// Builds the state on a manual clock, loads the root view at @p size.
    QQuickWindow *load(const QSize &size, const QDateTime &now, AppSettings settings);
    QQuickItem *item(const char *objectName) const;
    QString text(const char *objectName) const;
    QRectF sceneRect(const char *objectName) const;
    QQuickItem *homeScreen() const { return item("homeScreen"); }

    // Rebuilt by each test through load and dropped in cleanup; it owns the state and the data
    // server.
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Owned by the engine, and cleared with it, so item() returns null between tests.
    QQuickWindow *m_window = nullptr;
};

void TestHomeQml::initTestCase()
{
    // Fonts are loaded before any QML, so text metrics and the resolved family checked in
    // arabicIsRightToLeft come from this folder.
    QVERIFY(loadFonts(QStringLiteral(ZENTARI_FONTS_DIR)));
    qml_register_types_Zentari();
    // Installed once for the whole program; the previous handler stays in the chain. Scope::qml
    // collects warnings that mention QML in their text or category.
    QmlWarnings::install(QmlWarnings::Scope::qml);
}

void TestHomeQml::init()
{
    // Each test starts with an empty list, so cleanup reports only that test's warnings.
    QmlWarnings::clear();
}

void TestHomeQml::cleanup()
{
    // The engine goes first so that QML drops its bindings to the state before UiContext is
    // cleared and the fixture, which owns the state, is destroyed. The warning check then covers
    // teardown as well.
    m_engine.reset();
    m_window = nullptr;
    UiContext::setApp(nullptr);
    m_fixture.reset();
    QVERIFY2(QmlWarnings::collected().isEmpty(), qPrintable(QmlWarnings::text()));
}

QQuickWindow *TestHomeQml::load(const QSize &size, const QDateTime &now, AppSettings settings)
{
    // The fixture builds its AppState in the constructor, so the settings must be final here.
    m_fixture = std::make_unique<AppFixture>(now, std::move(settings));
    // Refreshes only when the settings carry a hand-chosen zone. If the refresh does not finish
    // within the rig's 10 s wait, load returns null and the caller's QVERIFY(window) fails.
    if (m_fixture->state->settings().manualZone && !m_fixture->refresh())
        return nullptr;
    // One tick at the start instant fills the clock, the countdown and the highlighted card before
    // QML binds to them.
    m_fixture->tickAt(now);

    // Windowed at a fixed size, so the layout checks see exactly the data row's size rather than
    // the screen's.
    WindowOptions::setWindowed(true);
    WindowOptions::setSize(size.width(), size.height());
    UiContext::setApp(m_fixture->state.get());

    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml")); // as main does
    m_engine->load(kMain);
    // A QML load error leaves no root objects, and returning null lets the caller's QVERIFY report
    // it.
    if (m_engine->rootObjects().isEmpty())
        return nullptr;
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    // Waiting for exposure means the scene is laid out before any item is measured.
    if (!m_window || !QTest::qWaitForWindowExposed(m_window))
        return nullptr;
    return m_window;
}

QQuickItem *TestHomeQml::item(const char *objectName) const
{
    // Searches from the content item, so items created by Loaders are found too.
    return m_window ? findItem(m_window->contentItem(), QLatin1String(objectName)) : nullptr;
}

QString TestHomeQml::text(const char *objectName) const
{
    const QQuickItem *i = item(objectName);
    // A missing item yields a marker such as "<no clockText>", so a QCOMPARE failure names the
    // absent item.
    return i ? i->property("text").toString() : QStringLiteral("<no %1>").arg(QLatin1String(objectName));
}

QRectF TestHomeQml::sceneRect(const char *objectName) const
{
    const QQuickItem *i = item(objectName);
    // Maps the item's own rectangle into window coordinates; a missing item gives an empty
    // rectangle at the origin.
    return i ? i->mapRectToScene(QRectF(0, 0, i->width(), i->height())) : QRectF();
}

void TestHomeQml::rendersHome_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("compact");
    // compact marks the sizes where the cards wrap into rows and the zone sits under the clock.
    QTest::newRow("television 1920x1080") << QSize(1920, 1080) << false;
    QTest::newRow("small 800x600") << QSize(800, 600) << true;
    // Widths whose card width is not a whole number of pixels.
    QTest::newRow("HD 1280x720") << QSize(1280, 720) << false;
    QTest::newRow("HD 1366x768") << QSize(1366, 768) << false;
}

void TestHomeQml::rendersHome()
{
    QFETCH(QSize, size);
    QFETCH(bool, compact);

    // 1 Ramadan 1445 in Gombak, a little before Zohor (13:26).
    const QDateTime now = Fixtures::myt(2024, 3, 12, 13, 14, 50);
    QQuickWindow *window = load(size, now, AppFixture::manualSgr01());
    QVERIFY(window);
    QCOMPARE(window->size(), size);
    QCOMPARE(window->title(), QStringLiteral("Zentari"));

    const QTime local = now.time();
    // Clock and date are compared through Fmt on the same instant, so they hold in whatever zone
    // the process runs in. Seconds and the countdown do not depend on the zone.
    QCOMPARE(text("clockText"), Fmt::fmtTime(now, true));
    QCOMPARE(text("secondsText"), QStringLiteral("50"));
    // PTG for local hours from 12 on, PG before that.
    QCOMPARE(text("ampmText"), local.hour() >= 12 ? QStringLiteral("PTG") : QStringLiteral("PG"));
    QCOMPARE(text("dateText"), Fmt::dateText(now));
    QCOMPARE(text("hijriText"), QStringLiteral("1 Ramadan 1445H"));
    QCOMPARE(text("zoneText"), QStringLiteral("Zon pilihan · SGR01"));
    QCOMPARE(text("connectionText"), QStringLiteral("Zon dipilih secara manual"));
    QCOMPARE(text("nextName"), QStringLiteral("Zohor"));
    // Zohor at 13:26:00 minus 13:14:50 gives 11 min 10 s.
    QCOMPARE(text("countdownText"), QStringLiteral("11 min 10 s"));
    QVERIFY(!item("statusText")->isVisible());
    QVERIFY(text("sourceLine").startsWith(QStringLiteral("Sumber: JAKIM e-Solat melalui waktusolat.app  ·  ")));

    // The cards: capitals, today's times, Zohor lit.
    const QQuickItem *zohor = item("prayerCard3");
    QVERIFY(zohor);
    // Cards are numbered from 0, so prayerCard3 is the fourth: its name in capitals and its time
    // 13:26 at UTC+8.
    QCOMPARE(zohor->property("name").toString(), QStringLiteral("ZOHOR"));
    QCOMPARE(zohor->property("time").toString(), Fmt::fmtTime(Fixtures::myt(2024, 3, 12, 13, 26), true));
    QVERIFY(zohor->property("highlighted").toBool());
    // Only the next prayer's card is lit; the one before it is not.
    QVERIFY(!item("prayerCard2")->property("highlighted").toBool());

    // Rows of 4 when compact, one row of 7 otherwise; all cards inside the window.
    const QRectF first = sceneRect("prayerCard0");
    const QRectF fifth = sceneRect("prayerCard4");
    const QRectF last = sceneRect("prayerCard6");
    // When compact, the fifth card's top lies below the first card's bottom, which means a second
    // row. When wide, the seventh card shares the first card's top.
    if (compact)
        QVERIFY(fifth.top() > first.bottom());
    else
        QCOMPARE(last.top(), first.top());
    // Half a pixel of slack on the right allows for fractional card widths.
    QVERIFY(first.left() >= 0 && last.right() <= size.width() + 0.5);
    QVERIFY(last.bottom() <= size.height());

    // Compact stacks the zone under the clock; wide puts it at the right.
    const QRectF clock = sceneRect("clockText");
    const QRectF zone = sceneRect("zoneText");
    if (compact)
        QVERIFY(zone.top() > clock.bottom());
    else
        QVERIFY(zone.left() > size.width() / 2);

    // The two bars never overlap.
    const QRectF top = sceneRect("connectionText").united(sceneRect("hijriText"));
    const QRectF next = sceneRect("nextName");
    QVERIFY2(top.bottom() <= next.top(), qPrintable(QStringLiteral("top bar ends at %1, next prayer starts at %2")
                                                       .arg(top.bottom()).arg(next.top())));

    // No pictures yet: four placeholder marks, the first one current.
    const QQuickItem *indicator = item("slideIndicator");
    QVERIFY(indicator);
    QCOMPARE(indicator->childItems().size(), 4 + 1); // four marks and their Repeater

    // The clock follows the tick without rebuilding anything.
    m_fixture->tickAt(now.addSecs(1));
    QCOMPARE(text("secondsText"), QStringLiteral("51"));
    QCOMPARE(text("countdownText"), QStringLiteral("11 min 09 s"));
    QCOMPARE(item("prayerCard3"), zohor);
}

void TestHomeQml::slideshowShowsPictures()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Camera-sized pictures; they must be decoded near screen size.
    for (const char *name : {"a.jpg", "b.jpg"}) {
        // 3000 x 2000 is far above the 800 x 600 window, so a picture decoded at full size fails
        // the bound below of 1.5 times the window, which is 1200 x 900.
        QImage picture(3000, 2000, QImage::Format_RGB32);
        // The colour is chosen from the first letter of the file name, so the two pictures differ.
        picture.fill(name[0] == 'a' ? Qt::darkGreen : Qt::darkBlue);
        QVERIFY(picture.save(folder.filePath(QLatin1String(name))));
    }
    AppSettings settings = AppFixture::manualSgr01();
    settings.folder = folder.path();
    // The folder setting is passed in before the state is built, at 15:00 UTC+8.
    QQuickWindow *window = load(QSize(800, 600), Fixtures::myt(2024, 3, 12, 15, 0), settings);
    QVERIFY(window);

    QObject *background = item("background");
    QVERIFY(background);
    auto *vm = homeScreen()->property("viewModel").value<QObject *>();
    QVERIFY(vm);
    // QTRY polls the event loop until the view model lists both files.
    QTRY_COMPARE(vm->property("count").toInt(), 2);
    const QString firstUrl = QUrl::fromLocalFile(folder.filePath(QStringLiteral("a.jpg"))).toString();
    const QString secondUrl = QUrl::fromLocalFile(folder.filePath(QStringLiteral("b.jpg"))).toString();
    QTRY_COMPARE(background->property("shownSource").toString(), firstUrl);

    // The hidden slide already holds the next picture, decoded at screen size.
    QQuickItem *slides[] = {item("slideA"), item("slideB")};
    // Either slide can be the hidden one, so whichever holds b.jpg and reports ready passes.
    QTRY_VERIFY(std::any_of(std::begin(slides), std::end(slides), [&](QQuickItem *s) {
        return s->property("source").toString() == secondUrl && s->property("ready").toBool();
    }));
    for (QQuickItem *slide : slides) {
        const QQuickItem *picture = findItem(slide, QStringLiteral("picture"));
        QVERIFY(picture);
        QVERIFY2(picture->implicitWidth() <= 1.5 * window->width() && picture->implicitHeight() <= 1.5 * window->height(),
                 qPrintable(QStringLiteral("decoded at %1x%2").arg(picture->implicitWidth()).arg(picture->implicitHeight())));
    }

    const QList<QQuickItem *> marks = item("slideIndicator")->childItems();
    // Two marks, one per picture, plus the Repeater.
    QCOMPARE(marks.size(), 2 + 1);
    // advance is invoked directly instead of waiting for the slideshow timer.
    QVERIFY(QMetaObject::invokeMethod(vm, "advance"));
    QTRY_COMPARE(background->property("shownSource").toString(), secondUrl);
    // The marks animate in place; they are not rebuilt.
    QCOMPARE(item("slideIndicator")->childItems(), marks);
}

void TestHomeQml::shortcutsAndSettings()
{
    QQuickWindow *window = load(QSize(1280, 720), Fixtures::myt(2024, 3, 12, 15, 0), AppFixture::manualSgr01());
    QVERIFY(window);
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QQuickItem *home = item("homeScreen");
    QVERIFY(home);
    // Focused by itself, without a click.
    QTRY_COMPARE(window->activeFocusItem(), home);
    QObject *settingsPage = item("settingsPage");
    QVERIFY(settingsPage);

    // A modifier makes it another key.
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S must leave the settings page closed, and Alt+F11 must leave the window windowed.
    QVERIFY(!settingsPage->property("active").toBool());
    QTest::keyClick(window, Qt::Key_F11, Qt::AltModifier);
    QCOMPARE(window->visibility(), QWindow::Windowed);

    // Plain F11 toggles on each press; QTRY waits for the window system to apply the change.
    QTest::keyClick(window, Qt::Key_F11);
    QTRY_COMPARE(window->visibility(), QWindow::FullScreen);
    QTest::keyClick(window, Qt::Key_F11);
    QTRY_COMPARE(window->visibility(), QWindow::Windowed);
    QTest::keyClick(window, Qt::Key_F11);
    QTRY_COMPARE(window->visibility(), QWindow::FullScreen);
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_COMPARE(window->visibility(), QWindow::Windowed);
    QTest::keyClick(window, Qt::Key_Escape); // already windowed: stays so
    QCOMPARE(window->visibility(), QWindow::Windowed);

    // S opens the settings page over the screen, with the keyboard.
    auto *vm = home->property("viewModel").value<QObject *>();
    // Moving to the second picture first makes the later reset to index 0 observable.
    QVERIFY(QMetaObject::invokeMethod(vm, "advance"));
    QCOMPARE(vm->property("index").toInt(), 1);
    QTest::keyClick(window, Qt::Key_S);
    QVERIFY(settingsPage->property("active").toBool());
    // The settings page's item is an overlay that exposes the actual page through its page
    // property.
    auto *overlay = settingsPage->property("item").value<QQuickItem *>();
    QVERIFY(overlay);
    auto *page = overlay->property("page").value<QQuickItem *>();
    QVERIFY(page);
    QTRY_VERIFY(page->hasActiveFocus());
    // Keys now belong to the page: F11 must not reach the home screen.
    QTest::keyClick(window, Qt::Key_F11);
    QCOMPARE(window->visibility(), QWindow::Windowed);

    // Leaving it reloads the pictures (back to the first) and takes the keys back.
    QVERIFY(QMetaObject::invokeMethod(page, "closed"));
    QTRY_VERIFY(!settingsPage->property("active").toBool());
    QCOMPARE(vm->property("index").toInt(), 0);
    // Focus returns to the home screen, and the F11 that follows proves the keys came back.
    QTRY_COMPARE(window->activeFocusItem(), home);
    QTest::keyClick(window, Qt::Key_F11);
    QTRY_COMPARE(window->visibility(), QWindow::FullScreen);
}

void TestHomeQml::masjidModeReplacesContent()
{
    QQuickWindow *window = load(QSize(1920, 1080), Fixtures::myt(2024, 3, 12, 15, 0), AppFixture::manualSgr01());
    QVERIFY(window);
    QVERIFY(item("background"));

    // setMode reports whether the mode was accepted. The home content is replaced, so the
    // background and clock items leave the tree.
    QVERIFY(m_fixture->state->setMode(QStringLiteral("masjid")));
    QTRY_VERIFY(!item("background"));
    QVERIFY(!item("clockText"));
    const auto *loader = item("homeContentLoader");
    const auto *board = loader->property("item").value<QQuickItem *>();
    QVERIFY(board);
    // Class names of QML-defined types carry a suffix after an underscore, so only the part before
    // the first underscore is compared.
    QCOMPARE(QString::fromLatin1(board->metaObject()->className()).section(QLatin1Char('_'), 0, 0),
             QStringLiteral("MasjidView"));
    // The buttons stay above the board.
    QVERIFY(item("controlButtons"));

    // Switching back to "rumah" restores the background and the top-bar text.
    QVERIFY(m_fixture->state->setMode(QStringLiteral("rumah")));
    QTRY_VERIFY(item("background"));
    QCOMPARE(text("hijriText"), QStringLiteral("1 Ramadan 1445H"));
}

void TestHomeQml::controlsAppearOnPointer()
{
    QQuickWindow *window = load(QSize(1280, 720), Fixtures::myt(2024, 3, 12, 15, 0), AppFixture::manualSgr01());
    QVERIFY(window);
    QObject *home = homeScreen();
    QQuickItem *buttons = item("controlButtons");
    QVERIFY(buttons);
    // Hidden controls are also disabled, so they cannot be clicked while invisible.
    QVERIFY(!home->property("controlsVisible").toBool());
    QVERIFY(!buttons->isEnabled());

    // Two moves to different points give the screen an actual change of pointer position.
    QTest::mouseMove(window, QPoint(400, 300));
    QTest::mouseMove(window, QPoint(420, 310));
    QTRY_VERIFY(home->property("controlsVisible").toBool());
    QVERIFY(buttons->isEnabled());
    // The opacity animates, so QTRY waits for it to reach 1.
    QTRY_COMPARE(buttons->opacity(), 1.0);

    const auto *fullScreen = item("fullScreenButton");
    const auto *settings = item("settingsButton");
    QCOMPARE(fullScreen->property("label").toString(), QStringLiteral("Skrin penuh (F11)"));
    QCOMPARE(settings->property("label").toString(), QStringLiteral("Tetapan"));
    // Top-right corner, 16 from the edges, 48 across, 8 apart.
    const QRectF gear = sceneRect("settingsButton");
    const QRectF full = sceneRect("fullScreenButton");
    // At 1280 wide the gear ends at x = 1264 with its top at 16, and the full-screen button ends 8
    // pixels to its left.
    QCOMPARE(gear.right(), window->width() - 16.0);
    QCOMPARE(gear.top(), 16.0);
    QCOMPARE(gear.width(), 48.0);
    QCOMPARE(gear.left() - full.right(), 8.0);
}

void TestHomeQml::arabicIsRightToLeft()
{
    // A bare engine and an inline component test ArabText alone, without any application state.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // The parent mirrors its layout and passes that to its children, which would flip an ordinary
    // right alignment.
    component.setData("import QtQuick\nimport Zentari\n"
                      "Item { width: 600; height: 200\n"
                      "  LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true\n"
                      "  ArabText { objectName: 'verse'; width: 600; size: 40; text: '\u0628\u0650\u0633\u0652\u0645\u0650 \u0671\u0644\u0644\u0651\u064e\u0647\u0650' } }",
                      QUrl());
    // The created root has no parent, so the unique_ptr owns it and deletes it at the end of the
    // test.
    std::unique_ptr<QObject> root(component.create());
    // On failure, the component's error string says why, such as an unknown type.
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *verse = root->findChild<QQuickItem *>(QStringLiteral("verse"));
    QVERIFY(verse);
    // Right-aligned even inside a mirrored layout, in the bundled Naskh face.
    QCOMPARE(verse->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
    const QFont font = verse->property("font").value<QFont>();
    // QFontInfo reports the family actually resolved, so this fails if the fonts loaded in
    // initTestCase were not used.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Noto Naskh Arabic"));
    QCOMPARE(font.weight(), QFont::Medium);
}

// Generates main with an application object, then runs every private slot, calling init and
// cleanup around each test.
QTEST_MAIN(TestHomeQml)
#include "tst_home_qml.moc"
