// Start-up: settings and the mosque document from the preferences store,
// launch at login, the wake lock, the one AppState, then the root view.
#include "app_state.h"
#include "autostart.h"
#include "clock.h"
#include "fonts.h"
#include "kv_store.h"
#include "masjid_config.h"
#include "paths.h"
#include "qt_position_provider.h"
#include "qt_sound_player.h"
#include "settings.h"
#include "ui_common.h"
#include "ui_context.h"
#include "wake_lock.h"
#include "window_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

// Registers the QML module's types. It is called before the engine loads Main.qml.
extern void qml_register_types_Zentari();

namespace {

// Category for the start-up timing lines written once the window exists.
Q_LOGGING_CATEGORY(lcStartup, "zentari.startup")

struct Options
{
    // Empty keeps the per-user default folder.
    QString dataDir;
    // Empty keeps ServiceConfig's default; otherwise a trailing slash is trimmed in main.
    QString dataService;
    QString ipGeoUrl;
    // First of the ten ports the admin panel tries.
    int adminPort = 8765;
    // Invalid unless --clock is given. Together with clockSpeed it decides whether an OffsetClock
    // replaces the system clock.
    QDateTime clockStart;
    double clockSpeed = 1.0;
    bool windowed = false;
    // Empty unless --size is given. A non-empty size also forces a window.
    QSize size;
    QString screenshot;
    int screenshotDelayMs = 2500;
    bool printTimes = false;
    bool openSettings = false;
};

/// A player for runs without sound (the --print-times check).
class SilentPlayer final : public SoundPlayer
{
public:
    void stop() override {}
    void play(const QString &, std::function<void(const QString &)>) override {}
};

// Fills o from args. Returns −1 to continue start-up, 0 after printing help or version, and 2 for
// any option it rejects.
int parseOptions(const QStringList &args, Options &o)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Zentari — paparan waktu solat untuk rumah dan masjid."));
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Folder for the preferences store and media (default: the per-user application data folder)."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption dataService(QStringLiteral("data-service"),
                                         QStringLiteral("Base URL of the prayer-time data service (default https://api.waktusolat.app)."),
                                         QStringLiteral("URL"));
    const QCommandLineOption ipGeo(QStringLiteral("ipgeo-url"),
                                   QStringLiteral("URL of the IP-geolocation service (default https://ipwho.is/)."),
                                   QStringLiteral("URL"));
    const QCommandLineOption adminPort(QStringLiteral("admin-port"),
                                       QStringLiteral("First port of the ten the admin panel tries (default 8765)."),
                                       QStringLiteral("N"));
    const QCommandLineOption clock(QStringLiteral("clock"),
                                   QStringLiteral("Start the display's clock at this local instant, e.g. 2025-03-07T13:14:50; it runs on at real speed."),
                                   QStringLiteral("TIME"));
    const QCommandLineOption clockSpeed(QStringLiteral("clock-speed"),
                                        QStringLiteral("Clock seconds per real second (for soak runs; default 1)."),
                                        QStringLiteral("X"));
    const QCommandLineOption windowed(QStringLiteral("windowed"), QStringLiteral("Start in a window instead of full screen."));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size, e.g. 1920x1080 (implies --windowed)."),
                                  QStringLiteral("WxH"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Render the window once the first refresh has finished, write it as PNG and exit."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption screenshotDelay(QStringLiteral("screenshot-delay"),
                                             QStringLiteral("Milliseconds to wait after the first refresh before --screenshot (default 2500)."),
                                             QStringLiteral("MS"));
    const QCommandLineOption printTimes(QStringLiteral("print-times"),
                                        QStringLiteral("Print the zone, the Hijri date and the seven times of the clock's day, then exit (non-zero when no times)."));
    const QCommandLineOption openSettings(QStringLiteral("open-settings"), QStringLiteral("Open the settings screen at start."));
    p.addOptions({dataDir, dataService, ipGeo, adminPort, clock, clockSpeed, windowed, size, screenshot, screenshotDelay,
                  printTimes, openSettings});
    if (!p.parse(args)) {
        std::fprintf(stderr, "%s\n", qPrintable(p.errorText()));
        return 2;
    }
    if (p.isSet(QStringLiteral("help")) || p.isSet(QStringLiteral("help-all"))) {
        // Parsed before the application object exists, so the parser cannot
        // name the program itself.
        QString help = p.helpText();
        help.replace(QStringLiteral("<executable_name>"), QFileInfo(args.value(0, QStringLiteral("zentari"))).fileName());
        std::fputs(qPrintable(help), stdout);
        return 0;
    }
    if (p.isSet(QStringLiteral("version"))) {
        std::printf("zentari %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    o.dataDir = p.value(dataDir);
    o.dataService = p.value(dataService);
    o.ipGeoUrl = p.value(ipGeo);
    if (p.isSet(adminPort)) {
        bool ok = false;
        o.adminPort = p.value(adminPort).toInt(&ok);
        // The upper limit keeps the ten ports inside 65535: 65526 + 9 = 65535.
        if (!ok || o.adminPort < 1 || o.adminPort > 65526) {
            std::fprintf(stderr, "--admin-port: a port from 1 to 65526 is needed\n");
            return 2;
        }
    }
    if (p.isSet(clock)) {
        // Read as local time, with or without milliseconds; anything unreadable is rejected below.
        o.clockStart = QDateTime::fromString(p.value(clock), Qt::ISODateWithMs);
        if (!o.clockStart.isValid()) {
            std::fprintf(stderr, "--clock: expected a local time like 2025-03-07T13:14:50\n");
            return 2;
        }
    }
    if (p.isSet(clockSpeed)) {
        bool ok = false;
        o.clockSpeed = p.value(clockSpeed).toDouble(&ok);
        if (!ok || o.clockSpeed <= 0) {
            std::fprintf(stderr, "--clock-speed: a positive number is needed\n");
            return 2;
        }
    }
    o.windowed = p.isSet(windowed);
    if (p.isSet(size)) {
        // "1920x1080" splits into two numbers. Other shapes or non-numbers give 0, which fails the
        // 200×150 minimum.
        const QStringList wh = p.value(size).split(QLatin1Char('x'));
        const int w = wh.size() == 2 ? wh[0].toInt() : 0;
        const int h = wh.size() == 2 ? wh[1].toInt() : 0;
        if (w < 200 || h < 150) {
            std::fprintf(stderr, "--size: expected WxH, e.g. 1920x1080\n");
            return 2;
        }
        o.size = QSize(w, h);
    }
    o.screenshot = p.value(screenshot);
    // Negative delays are clamped to 0; text that is not a number also gives 0.
    if (p.isSet(screenshotDelay))
        o.screenshotDelayMs = std::max(0, p.value(screenshotDelay).toInt());
    o.printTimes = p.isSet(printTimes);
    o.openSettings = p.isSet(openSettings);
    return -1;
}

/// The --print-times check: zone, Hijri date and the day's seven times.
int printTimes(AppState &state)
{
    const auto zone = state.zone();
    const auto &today = state.today();
    if (!today) {
        // With no times, prints the state's message or a fixed fallback and returns 1.
        std::printf("%s\n", qPrintable(state.message().value_or(QStringLiteral("Tiada waktu solat."))));
        return 1;
    }
    std::printf("Zon: %s (%s)\n", qPrintable(zone->code), qPrintable(zone->label));
    std::printf("Hijri: %s\n", qPrintable(Fmt::hijriText(today->hijri)));
    // One line per kPrayers entry, paired by index with today's times.
    for (size_t i = 0; i < kPrayers.size(); ++i)
        std::printf("%s %s\n", kPrayers[i].name, qPrintable(Fmt::fmtTime(today->times[i], false)));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Measures from the top of main, for the start-up lines written later.
    QElapsedTimer sinceMain;
    sinceMain.start();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCoreApplication::setApplicationName(QStringLiteral("Zentari"));
    QCoreApplication::setOrganizationName(QStringLiteral("Zentari"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZENTARI_VERSION));

    Options opt;
    // Only −1 continues; help, version and bad options exit here with their code.
    if (const int rc = parseOptions(args, opt); rc >= 0)
        return rc;

    // A headless screenshot renders with the software scene graph.
    if (!opt.screenshot.isEmpty() && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    std::unique_ptr<QCoreApplication> app;
    // --print-times needs no window, so a plain core application is enough.
    if (opt.printTimes)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QGuiApplication>(argc, argv);

    // Set before Paths::dataDir() is read on the next line.
    if (!opt.dataDir.isEmpty())
        Paths::setDataDirOverride(opt.dataDir);
    const QString dataDir = Paths::dataDir();

    QString storeError;
    std::unique_ptr<KeyValueStore> store = SqliteStore::open(dataDir, &storeError);
    if (!store) {
        // Better a display without memory than no display at all.
        qCritical().noquote() << "Preferences store unavailable:" << storeError;
        // Settings and the document then live only in memory until exit.
        store = std::make_unique<MemoryStore>();
    }

    AppSettings settings = AppSettings::load(*store);
    MasjidConfig config = MasjidConfig::load(*store);

    std::unique_ptr<SystemClock> systemClock;
    std::unique_ptr<OffsetClock> offsetClock;
    const Clock *clock = nullptr;
    // Either option selects the offset clock. For example, --clock-speed 60 alone starts at the
    // current time and runs 60 times faster.
    if (opt.clockStart.isValid() || opt.clockSpeed != 1.0) {
        offsetClock = std::make_unique<OffsetClock>(opt.clockStart.isValid() ? opt.clockStart : QDateTime::currentDateTime(),
                                                    opt.clockSpeed);
        clock = offsetClock.get();
    } else {
        systemClock = std::make_unique<SystemClock>();
        clock = systemClock.get();
    }

    QNetworkAccessManager nam;
    ServiceConfig services;
    if (!opt.dataService.isEmpty())
        services.dataBaseUrl = opt.dataService.endsWith(QLatin1Char('/')) ? opt.dataService.chopped(1) : opt.dataService;
    if (!opt.ipGeoUrl.isEmpty())
        services.ipGeoUrl = opt.ipGeoUrl;

    AppState::Deps deps;
    deps.store = store.get();
    deps.clock = clock;
    deps.nam = &nam;
    deps.services = services;
    deps.dataDir = dataDir;
    deps.beepFile = Paths::assetsDir() + QStringLiteral("/beep.wav");
    deps.adminPort = opt.adminPort;

    // Without the admin server, and with a silent player, this path refreshes once, prints and
    // exits with printTimes' code.
    if (opt.printTimes) {
        SilentPlayer silent;
        QtPositionProvider positions;
        deps.player = &silent;
        deps.positions = &positions;
        deps.startServer = false;
        AppState state(settings, config, deps);
        int rc = 1;
        // The callback reports any error text, prints the times and ends the event loop with the
        // same code returned below.
        state.refresh(true, [&](const QString &error) {
            if (!error.isEmpty())
                std::fprintf(stderr, "%s\n", qPrintable(error));
            rc = printTimes(state);
            QCoreApplication::exit(rc);
        });
        QCoreApplication::exec();
        return rc;
    }

    // A screenshot run leaves launch-at-login and the wake lock alone and always opens a window.
    const bool checkRun = !opt.screenshot.isEmpty();
    SystemAutostart autostart(QStringLiteral("Zentari"), QCoreApplication::applicationFilePath());
    if (!checkRun)
        applyAutostart(autostart, settings.autostart);

    WindowOptions::setWindowed(opt.windowed || !opt.size.isEmpty() || checkRun);
    if (!opt.size.isEmpty())
        WindowOptions::setSize(opt.size.width(), opt.size.height());

    WakeLock wakeLock;
    if (!checkRun)
        wakeLock.enable();

    QtSoundPlayer player;
    QtPositionProvider positions;
    deps.player = &player;
    deps.positions = &positions;
    // Declared before the engine, so the engine and its QML objects are destroyed first when main
    // returns.
    AppState state(settings, config, deps);
    state.init();

    loadFonts(Paths::assetsDir() + QStringLiteral("/fonts"));
    UiContext::setApp(&state);
    UiContext::setOpenSettingsAtStart(opt.openSettings);
    // autostart is declared earlier in main, so the reference stays valid for as long as the
    // engine can call the hook.
    UiContext::setAutostartHook([&autostart, checkRun](bool enabled) {
        if (!checkRun)
            applyAutostart(autostart, enabled);
    });
    qml_register_types_Zentari();

    QQmlApplicationEngine engine;
    // Qt 6.4 does not search the modules' resource prefix by itself; without
    // it, files in one folder of the module cannot see types of another.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Queued, so the exit request is handled from the event loop rather than inside load().
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, app.get(),
                     [] { QCoreApplication::exit(3); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zentari/qml/Main.qml")));
    // A failed load leaves no root object; start-up stops with code 3.
    if (engine.rootObjects().isEmpty())
        return 3;

    // One line in the journal for how long the screen stayed dark at start,
    // and how long until the day's times were on it.
    if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst())) {
        struct Progress
        {
            bool framed = false;
            bool refreshed = false;
            QMetaObject::Connection onRefresh;
            QMetaObject::Connection onFrame;
        };
        // Shared by both handlers, so the flags and connections outlive this block.
        auto p = std::make_shared<Progress>();
        p->onRefresh = QObject::connect(&state, &AppState::refreshed, window, [p] {
            p->refreshed = true;
            // Only the first refresh matters for the timing.
            QObject::disconnect(p->onRefresh);
        });
        // sinceMain is a local of main. It stays valid because the window, and with it this
        // connection, is used only while main is in exec().
        p->onFrame = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&sinceMain, p] {
            if (!p->framed) {
                p->framed = true;
                qCInfo(lcStartup, "first frame %lld ms after start", sinceMain.elapsed());
            }
            // The second line is written on the first frame swapped after the first refresh; then
            // timing stops.
            if (p->refreshed) {
                qCInfo(lcStartup, "first frame after the first refresh %lld ms after start", sinceMain.elapsed());
                QObject::disconnect(p->onFrame); // nothing more to time
            }
        });
    }

    if (checkRun) {
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        const QString file = opt.screenshot;
        const int delay = opt.screenshotDelayMs;
        // Grabs the window, saves it as PNG and exits with 0, or with 4 when the grab or the save
        // fails.
        auto shoot = [window, file] {
            const QImage image = window ? window->grabWindow() : QImage();
            const bool ok = !image.isNull() && image.save(file, "PNG");
            if (!ok)
                std::fprintf(stderr, "screenshot failed: %s\n", qPrintable(file));
            QCoreApplication::exit(ok ? 0 : 4);
        };
        // Once the first refresh has finished (or after a bound, with no
        // network), let cross-fades settle, then grab.
        auto fired = std::make_shared<bool>(false);
        // The shared flag lets only the first trigger arm the shot, whether that is the refresh or
        // the 45 s timer.
        auto arm = [fired, shoot, delay] {
            if (*fired)
                return;
            *fired = true;
            QTimer::singleShot(delay, shoot);
        };
        QObject::connect(&state, &AppState::refreshed, app.get(), arm);
        // Bounds the wait when no refresh finishes, for example with no network.
        QTimer::singleShot(45000, app.get(), arm);
    }

    // The return code comes from whichever exit request ends the loop: 3 for failed QML creation,
    // 0 or 4 from a screenshot run.
    return QCoreApplication::exec();
}
