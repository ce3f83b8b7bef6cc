// Duplicate-display synchronisation: a "pendua" display copies the mosque
// document, its media files and the display mode of the main display.
#include "app_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

// Declares the lcState category that the sync warnings below log through.
Q_DECLARE_LOGGING_CATEGORY(lcState)

namespace {
// Status texts handed to finishSync(): kSynced after a complete run, kWrongPin on HTTP 401, and
// kUnreachable for every other failure, including bad replies and local file errors.
const QString kSynced = QStringLiteral("Disegerakkan dengan TV utama");
const QString kWrongPin = QStringLiteral("PIN TV utama salah");
const QString kUnreachable = QStringLiteral("Tidak dapat hubungi TV utama");

/// No media file of the main display can be larger than its upload limit.
constexpr qint64 kMaxMediaBytes = 26214400;

/// Aborts @p reply when it has not finished within @p ms.
void abortAfter(QNetworkReply *reply, int ms)
{
    // The timer is a child of the reply, so it is destroyed with it and cannot fire on a deleted
    // reply. abort() makes the reply finish with an error, which the finished handlers report as
    // unreachable.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer->start(ms);
}

bool syncFd(int fd)
{
    // A negative handle, as QFile reports for a closed file, counts as a failure and never reaches
    // fsync.
    return fd >= 0 && ::fsync(fd) == 0;
}

/// Makes @p tmp the file @p finalPath: data synced, renamed over, folder synced.
bool commitFile(QFile &tmp, const QString &finalPath, QString *error)
{
    // The data must reach the disk before the rename. Otherwise a power loss could leave the final
    // name pointing at an empty or partial file.
    if (!tmp.flush() || !syncFd(tmp.handle())) {
        *error = QStringLiteral("cannot write %1").arg(finalPath);
        return false;
    }
    tmp.close();
    // The temporary file lives in the same folder as the target, so the rename replaces any old
    // file in one step. Readers see either the old file or the whole new one.
    if (::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        *error = QStringLiteral("cannot rename to %1").arg(finalPath);
        return false;
    }
    // Syncing the folder makes the rename itself survive a power loss. If the folder cannot be
    // opened, this step is skipped and the commit still counts as done.
    const int dirFd = ::open(QFile::encodeName(QFileInfo(finalPath).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
} // namespace

// Called whenever the settings may have changed. It tears down the previous schedule. For a
// display whose role is "pendua" and that has a main host set, it then syncs at once and again
// every 60 seconds.
void AppState::setupSync()
{
    if (m_syncTimer) {
        m_syncTimer->stop();
        m_syncTimer->deleteLater();
        m_syncTimer = nullptr;
    }
    m_syncStatus.reset();
    ++m_syncGeneration; // results of runs started before this are dropped
    // Clearing the running flag lets the immediate run below start even if an old run is still
    // waiting on the network. The generation check drops that old run's results.
    m_syncRunning = false;
    if (m_settings.role != QLatin1String("pendua") || m_settings.masterHost.trimmed().isEmpty())
        return;
    syncFromMaster();
    m_syncTimer = new QTimer(this);
    m_syncTimer->setInterval(60000);
    connect(m_syncTimer, &QTimer::timeout, this, [this] { syncFromMaster(); });
    m_syncTimer->start();
}

QString AppState::masterBase() const
{
    QString host = m_settings.masterHost.trimmed();
    if (!host.startsWith(QLatin1String("http")))
        host.prepend(QLatin1String("http://"));
    const QUrl url(host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const int port = url.port();
    QUrl base;
    base.setScheme(url.scheme());
    base.setHost(url.host());
    base.setPort(port == -1 || port == 80 ? 8765 : port);
    return base.toString();
}

// Ends a run. The running flag is cleared and the status stored before notify() and @p done run,
// so both see the finished state and a new run can be started from within them.
void AppState::finishSync(const QString &status, std::function<void()> done)
{
    m_syncRunning = false;
    m_syncStatus = status;
    notify();
    if (done)
        done();
}

// Fetches the main display's /api/config with the PIN in an X-Pin header, then hands its document
// and optional mode to syncStep(). syncStep() downloads the missing media before adopting the
// document. @p done is also called when the run is skipped or fails.
void AppState::syncFromMaster(std::function<void()> done)
{
    // A run still in progress when the next minute comes is skipped, so two
    // runs never write the same media file.
    if (m_syncRunning) {
        if (done)
            done();
        return;
    }
    m_syncRunning = true;
    // The generation at the start of the run. setupSync() increments it, so a reply that arrives
    // after a settings change is ignored without touching the status or any files.
    const quint64 generation = m_syncGeneration;
    const QString base = masterBase();
    if (base.isEmpty()) {
        finishSync(kUnreachable, done);
        return;
    }

    QNetworkRequest request(QUrl(base + QStringLiteral("/api/config")));
    request.setRawHeader("X-Pin", m_settings.masterPin.toUtf8());
    QNetworkReply *reply = m_deps.nam->get(request);
    reply->setParent(this); // aborted, not answered, if the state goes away first
    abortAfter(reply, m_deps.syncTimeoutMs);
    QPointer<AppState> self(this);
    connect(reply, &QNetworkReply::finished, this, [self, reply, base, generation, done] {
        reply->deleteLater();
        if (!self)
            return;
        if (generation != self->m_syncGeneration)
            return; // the settings changed meanwhile; this run no longer counts
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A 401 is tested before the general error check because Qt also flags it as an error, and
        // a wrong PIN gets its own status.
        if (status == 401) {
            self->finishSync(kWrongPin, done);
            return;
        }
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            self->finishSync(kUnreachable, done);
            return;
        }
        const QByteArray body = reply->readAll();
        const ordered_json doc = parseJson(body);
        // The reply must be a JSON object with an object under "config"; anything else counts as
        // unreachable.
        if (!doc.is_object() || !doc.contains("config") || !doc["config"].is_object()) {
            self->finishSync(kUnreachable, done);
            return;
        }
        MasjidConfig incoming(doc["config"]);
        std::optional<QString> mode;
        // A missing or non-string "mode" leaves the display mode unchanged at the end of the run.
        if (doc.contains("mode") && doc["mode"].is_string())
            mode = qs(doc["mode"].get<std::string>());
        const QStringList names = incoming.mediaNames();
        self->syncStep(base, names, 0, std::move(incoming), mode, done);
    });
}

// Each call handles one media name. The network handlers call it again with the next index, so
// downloads are strictly sequential and m_syncRunning stays set until finishSync(). incoming and
// mode are carried along unchanged to the final step.
void AppState::syncStep(const QString &base, const QStringList &names, int index, MasjidConfig incoming,
                        std::optional<QString> mode, std::function<void()> done)
{
    // Skip the names already here; media are fetched one at a time, in order.
    while (index < names.size() && media(names[index]))
        ++index;

    if (index >= names.size()) {
        // Every picture and sound has been tried: now the document.
        if (incoming.version() != m_config.version()) {
            QString error;
            if (!adoptMasjid(std::move(incoming), &error)) {
                qCWarning(lcState).noquote() << "Sync:" << error;
                finishSync(kUnreachable, done);
                return;
            }
        }
        if (mode && *mode != m_settings.mode)
            setMode(*mode);
        finishSync(kSynced, done);
        return;
    }

    const QString name = names[index];
    // Without a media folder no download can be stored, so the run fails instead of skipping
    // names.
    if (m_mediaPath.isEmpty()) {
        finishSync(kUnreachable, done);
        return;
    }
    const QString finalPath = m_mediaPath + QLatin1Char('/') + name;
    // Written under a hidden name (never a safe media name) and renamed when
    // complete, so no half-written file is ever visible.
    auto tmp = std::make_shared<QFile>(m_mediaPath + QStringLiteral("/.sync-") + name + QStringLiteral(".part"));
    // Truncate drops any leftovers of an earlier aborted download of the same name.
    if (!tmp->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcState).noquote() << "Sync: cannot write" << tmp->fileName();
        finishSync(kUnreachable, done);
        return;
    }

    QNetworkReply *reply = m_deps.nam->get(QNetworkRequest(QUrl(base + QStringLiteral("/media/") + name)));
    reply->setParent(this);
    abortAfter(reply, m_deps.mediaTimeoutMs);
    // The flag, the byte count and the file are shared by both handlers and outlive this call. The
    // shared pointers keep them alive until the last handler copy is gone.
    auto failed = std::make_shared<bool>(false);
    auto written = std::make_shared<qint64>(0);
    connect(reply, &QNetworkReply::readyRead, this, [reply, tmp, failed, written] {
        if (*failed)
            return;
        // Bodies of non-200 replies are read and dropped so they never reach the file. The
        // finished handler then skips or fails the name.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray chunk = reply->readAll();
        if (status != 200)
            return;
        *written += chunk.size();
        // Each chunk is counted before it is written, so a file over kMaxMediaBytes is abandoned
        // without exceeding the limit on disk. A short write, such as on a full disk, also aborts.
        if (*written > kMaxMediaBytes || tmp->write(chunk) != chunk.size()) {
            *failed = true;
            reply->abort();
        }
    });
    const quint64 generation = m_syncGeneration;
    QPointer<AppState> self(this);
    connect(reply, &QNetworkReply::finished, this,
            [self, reply, tmp, failed, base, names, index, incoming = std::move(incoming), mode, done, finalPath,
             generation]() mutable {
                reply->deleteLater();
                auto discard = [tmp] {
                    tmp->close();
                    tmp->remove();
                };
                if (!self) {
                    discard();
                    return;
                }
                if (generation != self->m_syncGeneration) {
                    discard();
                    return;
                }
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // Status 0 means no HTTP response arrived, as after a connection failure or an
                // abort before the headers. failed marks an oversize or unwritable download. Both
                // end the run instead of skipping the name.
                if (*failed || status == 0) {
                    discard();
                    self->finishSync(kUnreachable, done);
                    return;
                }
                if (status != 200) {
                    discard(); // the main display lacks it: skip this name
                    self->syncStep(base, names, index + 1, std::move(incoming), mode, done);
                    return;
                }
                // A 200 reply that still has an error was cut off mid-body, for example by the
                // timeout, so the partial file is discarded.
                if (reply->error() != QNetworkReply::NoError) {
                    discard();
                    self->finishSync(kUnreachable, done);
                    return;
                }
                // Writes any bytes still unread when the reply finished.
                tmp->write(reply->readAll());
                QString error;
                if (!commitFile(*tmp, finalPath, &error)) {
                    qCWarning(lcState).noquote() << "Sync:" << error;
                    discard();
                    self->finishSync(kUnreachable, done);
                    return;
                }
                // Moves on with index + 1. incoming can be moved along because the lambda is
                // mutable and runs only once.
                self->syncStep(base, names, index + 1, std::move(incoming), mode, done);
            });
}
