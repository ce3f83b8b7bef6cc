// A test-only program: AdminServer over an in-memory application state, for
// driving the panel page in a browser.
//
//   zentari_fake_panel_server --port N --pin P --data-dir D --assets-dir A
//       [--mode rumah|masjid] [--role utama|pendua] [--zone CODE --zone-label TEXT]
//       [--config FILE]
//
// Prints "LISTENING <port>" on stdout once listening, then one "EVENT ..."
// line per change the panel makes (saveMasjid, setMode, playAzan). Media go
// to D/media. Quits on SIGTERM or SIGINT, and when stdin is a pipe or a
// terminal that closes (stdin from /dev/null or a file is ignored).

#include "admin_server.h"
#include "clock.h"
#include "fake_host.h"
#include "paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Zentari admin server over a fake application state"));
    cli.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("First port to try."), QStringLiteral("N"), QStringLiteral("8765"));
    const QCommandLineOption pinOpt(QStringLiteral("pin"), QStringLiteral("The panel PIN."), QStringLiteral("P"), QStringLiteral("123456"));
    const QCommandLineOption dataOpt(QStringLiteral("data-dir"), QStringLiteral("Data folder (media in D/media)."), QStringLiteral("D"));
    const QCommandLineOption assetsOpt(QStringLiteral("assets-dir"), QStringLiteral("Folder holding admin.html."), QStringLiteral("A"));
    const QCommandLineOption modeOpt(QStringLiteral("mode"), QStringLiteral("rumah or masjid."), QStringLiteral("M"), QStringLiteral("rumah"));
    const QCommandLineOption roleOpt(QStringLiteral("role"), QStringLiteral("utama or pendua."), QStringLiteral("R"), QStringLiteral("utama"));
    const QCommandLineOption zoneOpt(QStringLiteral("zone"), QStringLiteral("Active zone code."), QStringLiteral("CODE"));
    const QCommandLineOption zoneLabelOpt(QStringLiteral("zone-label"), QStringLiteral("Active zone label."), QStringLiteral("TEXT"));
    const QCommandLineOption configOpt(QStringLiteral("config"), QStringLiteral("Initial mosque document (JSON file)."), QStringLiteral("FILE"));
    cli.addOptions({portOpt, pinOpt, dataOpt, assetsOpt, modeOpt, roleOpt, zoneOpt, zoneLabelOpt, configOpt});
    cli.process(app);

    bool portOk = false;
    const int port = cli.value(portOpt).toInt(&portOk);
    if (!portOk || port <= 0 || port > 65535) {
        std::fprintf(stderr, "bad --port\n");
        return 2;
    }
    const QString dataDir = cli.isSet(dataOpt) ? cli.value(dataOpt) : QDir::currentPath();
    if (cli.isSet(assetsOpt))
        Paths::setAssetsDirOverride(QDir(cli.value(assetsOpt)).absolutePath());
    Paths::setDataDirOverride(dataDir);

    FakeHost host;
    host.m_pin = cli.value(pinOpt);
    host.m_mode = cli.value(modeOpt);
    host.m_role = cli.value(roleOpt);
    if (cli.isSet(zoneOpt))
        host.m_zone = ZoneInfo{cli.value(zoneOpt), cli.isSet(zoneLabelOpt) ? cli.value(zoneLabelOpt) : cli.value(zoneOpt)};
    const QString media = QDir(dataDir).absoluteFilePath(QStringLiteral("media"));
    host.m_mediaPath = QDir().mkpath(media) ? media : QString();
    if (cli.isSet(configOpt)) {
        QFile f(cli.value(configOpt));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read --config\n");
            return 2;
        }
        const ordered_json doc = ordered_json::parse(f.readAll().toStdString(), nullptr, false);
        if (!doc.is_object()) {
            std::fprintf(stderr, "--config is not a JSON object\n");
            return 2;
        }
        host.m_config = MasjidConfig(doc);
    }
    host.m_onEvent = [](const QString &e) { say(QStringLiteral("EVENT ") + e); };

    SystemClock clock;
    AdminServer server(host, clock, port);
    server.start();
    if (!server.listening()) {
        std::fprintf(stderr, "%s\n", server.startError().value_or(QStringLiteral("not listening")).toUtf8().constData());
        return 1;
    }

    // SIGTERM/SIGINT through a pipe into the event loop.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    // Stdin closing ends the program, when stdin is a pipe or a terminal.
    std::unique_ptr<QSocketNotifier> stdinNotifier;
    struct stat st {};
    if (::fstat(0, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || ::isatty(0))) {
        stdinNotifier = std::make_unique<QSocketNotifier>(0, QSocketNotifier::Read);
        QObject::connect(stdinNotifier.get(), &QSocketNotifier::activated, &app, [&stdinNotifier] {
            char buf[256];
            const ssize_t n = ::read(0, buf, sizeof buf);
            if (n <= 0) {
                stdinNotifier->setEnabled(false);
                QCoreApplication::quit();
            }
        });
    }

    say(QStringLiteral("LISTENING %1").arg(server.port()));
    const int rc = app.exec();
    server.stop();
    return rc;
}
