// The admin HTTP server on Boost.Beast. One translation unit on purpose:
// Beast is header-only and slow to compile, so nothing else includes it.
//
// Threads: the network runs on an io_context of its own thread; the
// application state (AdminHost, Clock) lives on the UI thread. Every call of
// the host is queued to the UI thread with QMetaObject::invokeMethod and its
// result posted back to the io_context. A queued call holds only a weak
// reference to its connection and the shared "alive" flag, so destroying the
// server while calls are queued is safe.

#include "admin_server.h"

#include "admin_host.h"
#include "clock.h"
#include "json_util.h"
#include "masjid_config.h"
#include "paths.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcServer, "zentari.server")

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Size of the reusable buffer used for request body pieces and for draining; one read keeps at
// most this much.
constexpr std::size_t kChunk = 64 * 1024;
// Header limit in bytes; a longer header is answered 431 and the connection then closes.
constexpr std::uint32_t kHeaderLimit = 8 * 1024;
constexpr const char *kJsonType = "application/json; charset=utf-8";
constexpr const char *kTextType = "text/plain; charset=utf-8";
constexpr const char *kHtmlType = "text/html; charset=utf-8";
constexpr const char *kTooLarge = "Fail terlalu besar";
constexpr const char *kFallbackPanel = "<p>Panel tidak dapat dimuatkan.</p>";

/// The extension of a name: from its last "." on, lower case; "" without a dot.
QString extensionOf(const QString &name)
{
    // For example "Foto.JPG" gives ".jpg", "a.tar.gz" gives ".gz", and "README" gives an empty
    // text.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

const char *mediaTypeOf(const QString &extension)
{
    // Linear search of kMediaTypes by exact, case-sensitive match, so callers pass the lower-cased
    // text from extensionOf; nullptr marks an unsupported type.
    for (const MediaType &t : kMediaTypes) {
        if (extension == QLatin1String(t.extension))
            return t.contentType;
    }
    return nullptr;
}

/// The media safe-name rule, checked here too so that no unsafe name ever
/// reaches the file system, whatever the host does.
bool safeMediaName(std::string_view name)
{
    // The leading-dot rule also excludes "." and "..", and the ".upload-*.part" temporaries.
    if (name.empty() || name.front() == '.')
        return false;
    for (const char c : name) {
        // Only ASCII letters, digits, dot, underscore and hyphen are allowed, so no slash or
        // backslash can reach a path.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'
            || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

/// Equality of two PINs in time independent of where they differ (and of
/// their lengths): the digests are compared, every byte of them.
bool pinEquals(const QByteArray &given, const QByteArray &pin)
{
    // Hashing both sides gives two 32-byte inputs, so the loop below runs the same number of times
    // whatever lengths were given.
    const QByteArray a = QCryptographicHash::hash(given, QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(pin, QCryptographicHash::Sha256);
    unsigned char diff = 0;
    // OR-ing the XOR of every byte pair avoids an early exit at the first difference.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string errnoText(int err)
{
    return std::strerror(err);
}

std::string localPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// --- File system (POSIX) ------------------------------------------------

bool writeAll(int fd, const char *data, std::size_t size, int *err)
{
    while (size > 0) {
        // write may take less than asked; the loop advances by what was written and retries after
        // a signal interruption.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

void fsyncDir(const std::string &dir)
{
    // Syncing the directory makes a renamed entry itself durable; if the directory cannot be
    // opened, the step is skipped.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

/// Renames @p from to @p to unless @p to exists. 0, or the errno (EEXIST when
/// the name is taken).
int renameNoReplace(const std::string &from, const std::string &to)
{
#ifdef RENAME_NOREPLACE
    // renameat2 with RENAME_NOREPLACE checks the target and renames in one step.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These error codes mean the call or the flag is not supported here, so the fallbacks below
    // are tried; any other error is final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
#endif
    // File systems without renameat2: a hard link fails when the name exists.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Nor links (FAT and the like): test, then rename. Only this server's one
    // network thread renames into the folder, so the gap is not ours to lose.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    if (::rename(from.c_str(), to.c_str()) == 0)
        return 0;
    return errno;
}

/// Removes upload leftovers of a crash (never of a running copy: only old ones).
void removeStaleUploads(const QString &mediaPath)
{
    // Without a media folder there is nothing to clean.
    if (mediaPath.isEmpty())
        return;
    const QDir dir(mediaPath);
    // A part file written within the last hour is kept, since an upload in progress updates its
    // modification time with each write.
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // QDir::Hidden is needed because the temporary names start with a dot.
    const auto entries = dir.entryInfoList({QStringLiteral(".upload-*.part")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &fi : entries) {
        if (fi.lastModified().toUTC() < cutoff)
            QFile::remove(fi.absoluteFilePath());
    }
}

// --- JSON answers built on the UI thread ----------------------------------

ordered_json zoneLabel(const std::optional<ZoneInfo> &zone)
{
    // A missing zone is sent as JSON null, not as an empty text.
    return zone ? ordered_json(ss(zone->label)) : ordered_json(nullptr);
}

ordered_json zoneCode(const std::optional<ZoneInfo> &zone)
{
    return zone ? ordered_json(ss(zone->code)) : ordered_json(nullptr);
}

// The answer of /api/status, which needs no PIN: name, zone label and code, role and config
// version.
ordered_json statusJson(const AdminHost &host)
{
    const auto zone = host.zone();
    ordered_json j = ordered_json::object();
    j["name"] = ss(host.config().name());
    j["zone"] = zoneLabel(zone);
    j["zoneCode"] = zoneCode(zone);
    j["role"] = ss(host.role());
    j["version"] = host.config().version();
    return j;
}

// The answer of GET /api/config, built only after the PIN matched; it carries the whole config
// document.
ordered_json configJson(const AdminHost &host)
{
    const auto zone = host.zone();
    ordered_json j = ordered_json::object();
    j["config"] = host.config().data();
    j["mode"] = ss(host.mode());
    j["zone"] = zoneLabel(zone);
    j["zoneCode"] = zoneCode(zone);
    j["role"] = ss(host.role());
    return j;
}

std::string errorJson(const std::string &text)
{
    ordered_json j = ordered_json::object();
    j["error"] = text;
    return dumpJson(j);
}

// --- PIN throttle ---------------------------------------------------------

/// @brief Failed PIN attempts per client address (network thread only).
class PinThrottle
{
public:
    // Keeps a reference to the limits, so the object they live in must outlive the throttle; Impl
    // passes its own member copy for that reason.
    explicit PinThrottle(const AdminServerLimits &limits) : m_limits(limits) {}

    /// What is left of the address's lock-out, or zero.
    [[nodiscard]] milliseconds lockedFor(const std::string &address, SteadyClock::time_point now) const
    {
        const auto it = m_table.find(address);
        if (it == m_table.end() || it->second.lockedUntil <= now)
            return milliseconds(0);
        // Rounded up so a client is never told to wait too little: 1.2 ms left gives 2 ms.
        return std::chrono::ceil<milliseconds>(it->second.lockedUntil - now);
    }

    /// Records a refused PIN; @p pinHash is none when the request carried no
    /// PIN (which never counts). Gives the lock-out now in force.
    milliseconds failed(const std::string &address, std::optional<std::uint64_t> pinHash, SteadyClock::time_point now)
    {
        // A request without X-Pin is refused but never counted, so it cannot push an address into
        // lock-out.
        if (!pinHash)
            return lockedFor(address, now);
        Entry &e = entry(address, now);
        // Only the hash of the last wrong PIN is kept, so alternating between two wrong PINs
        // counts every try.
        if (e.hasLast && e.lastHash == *pinHash) // the same typo again counts once
            return lockedFor(address, now);
        e.hasLast = true;
        e.lastHash = *pinHash;
        ++e.failures;
        // Example with pinFreeFailures 3, pinBaseDelay 1 s and pinMaxDelay 60 s: failures 1 to 3
        // lock nothing, the 4th locks 1 s, the 5th 2 s, the 6th 4 s, the 9th 32 s, and from the
        // 10th on the 60 s cap applies.
        if (e.failures > m_limits.pinFreeFailures) {
            // The 40-doubling cap bounds the count after very many failures, and the loop stops
            // once the maximum is reached, so delay cannot overflow.
            const int doublings = std::min(e.failures - m_limits.pinFreeFailures - 1, 40);
            milliseconds delay = m_limits.pinBaseDelay;
            for (int i = 0; i < doublings && delay < m_limits.pinMaxDelay; ++i)
                delay *= 2;
            delay = std::min(delay, m_limits.pinMaxDelay);
            e.lockedUntil = now + delay;
        }
        return lockedFor(address, now);
    }

    // A correct PIN erases the address's record, so its failure count starts again from zero.
    void succeeded(const std::string &address) { m_table.erase(address); }

private:
    // touched holds the last time the address was recorded and decides which entry is evicted.
    struct Entry
    {
        int failures = 0;
        bool hasLast = false;
        std::uint64_t lastHash = 0;
        SteadyClock::time_point lockedUntil{};
        SteadyClock::time_point touched{};
    };

    Entry &entry(const std::string &address, SteadyClock::time_point now)
    {
        auto [it, inserted] = m_table.try_emplace(address);
        it->second.touched = now;
        // When a new address makes the table too large, the least recently touched other address
        // is evicted; a configured size below 1 counts as 1.
        if (inserted && m_table.size() > std::max<std::size_t>(m_limits.pinTableSize, 1)) {
            auto oldest = m_table.end();
            for (auto i = m_table.begin(); i != m_table.end(); ++i) {
                if (i->first != address && (oldest == m_table.end() || i->second.touched < oldest->second.touched))
                    oldest = i;
            }
            if (oldest != m_table.end())
                m_table.erase(oldest);
            it = m_table.find(address);
        }
        return it->second;
    }

    const AdminServerLimits &m_limits;
    std::unordered_map<std::string, Entry> m_table;
};

/// What the UI thread side holds: the host, the clock and whether the server
/// still exists. The mutex makes "check alive, then post to the io_context"
/// one step against stop().
struct UiSide
{
    AdminHost *host = nullptr;
    const Clock *clock = nullptr;
    std::mutex mutex;
    // Cleared by shutdown under the mutex; once false, queued UI work neither calls the host nor
    // posts a result.
    bool alive = true;
};

template<class R>
struct UiResult
{
    // An empty value with error text means the UI work threw; the Session handlers turn that into
    // fail.
    std::optional<R> value;
    std::string error; ///< set when the host threw
};

class Session;

} // namespace

// --- The server's state -----------------------------------------------------

struct AdminServer::Impl
{
    // throttle is built from this->limits, the member copy, because PinThrottle keeps a reference
    // and the constructor parameter ends with the constructor.
    Impl(AdminHost &host, const Clock &clock, int firstPort, Limits limits)
        : firstPort(firstPort)
        , port(firstPort)
        , limits(limits)
        , throttle(this->limits)
    {
        ui = std::make_shared<UiSide>();
        ui->host = &host;
        ui->clock = &clock;
        // A fresh salt per process, so the throttle table never holds an unsalted hash of a PIN.
        pinSalt = QRandomGenerator::system()->generate64();
    }

    void accept();
    void onAccept(beast::error_code ec, tcp::socket socket);
    void shutdown();

    // The first 8 bytes of SHA-256 over salt and PIN; used only to recognise a repeated wrong PIN
    // in the throttle.
    [[nodiscard]] std::uint64_t pinHash(const QByteArray &pin) const
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(QByteArrayView(reinterpret_cast<const char *>(&pinSalt), sizeof pinSalt));
        h.addData(pin);
        const QByteArray d = h.result();
        std::uint64_t v = 0;
        std::memcpy(&v, d.constData(), sizeof v);
        return v;
    }

    // Set before the network thread starts, then read only.
    const int firstPort;
    // Starts as firstPort and becomes the port that start actually bound.
    int port;
    std::optional<QString> startError;
    const Limits limits;
    // Replaced by the asset file in start, before the network thread runs.
    std::string panelHtml = kFallbackPanel;
    std::uint64_t pinSalt = 0;
    std::shared_ptr<UiSide> ui;
    bool started = false;
    std::atomic<bool> isListening{false};

    // Network side. Declared in destruction order: the io_context last.
    net::io_context ioc{1};
    // The work guard keeps ioc.run() from returning while nothing is pending, for example during
    // an accept retry; only ioc.stop() ends it.
    net::executor_work_guard<net::io_context::executor_type> work{ioc.get_executor()};
    tcp::acceptor acceptor{ioc};
    net::steady_timer acceptRetry{ioc};
    // Owns each open Session, keyed by its address; close erases the entry, and the handler in
    // flight keeps the session alive until it returns.
    std::unordered_map<Session *, std::shared_ptr<Session>> sessions; ///< the open connections
    PinThrottle throttle;
    // shutdown joins this thread before any other member of Impl is destroyed.
    std::thread thread;
};

namespace {

// --- One connection -----------------------------------------------------

class Session : public std::enable_shared_from_this<Session>
{
public:
    // Only the routes that pass through the PIN check are stored in m_route; options, panel, media
    // and status are answered directly.
    enum class Route { options, panel, media, status, getConfig, postConfig, postMedia, testSound, notFound };

    Session(AdminServer::Impl &server, tcp::socket socket, std::string address)
        : m_srv(server)
        , m_stream(std::move(socket))
        , m_address(std::move(address))
    {
    }

    // Removes a half-written upload if the session ends before the upload finishes.
    ~Session() { discardUpload(); }

    void start() { readHeader(); }

private:
    // --- Reading the request header ---

    void readHeader()
    {
        // Each request starts with a fresh header parser; the body parser of the previous request
        // is dropped.
        m_hp.emplace();
        m_bp.reset();
        m_hp->header_limit(kHeaderLimit);
        // Not boost::none: in Beast 1.74 that breaks every request with a
        // Content-Length (boostorg/beast#2070). The limits are ours, below.
        m_hp->body_limit(std::numeric_limits<std::uint64_t>::max());
        m_answerStarted = false;
        m_unread = false;
        m_body.clear();
        m_received = 0;
        // headerTimeout bounds the whole header read, so a client that trickles bytes ends up in
        // onHeader's error branch and is closed.
        m_stream.expires_after(m_srv.limits.headerTimeout);
        http::async_read_header(m_stream, m_buf, *m_hp,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    // guard turns any exception in a handler into fail, so none
                                    // escapes into io_context::run.
                                    self->guard([&] { self->onHeader(ec); });
                                });
    }

    void onHeader(beast::error_code ec)
    {
        if (ec) {
            // After an oversize header the request is not usable, so the answer uses HTTP/1.1 and
            // the connection closes.
            if (ec == http::error::header_limit) {
                m_version = 11;
                m_keepAlive = false;
                m_unread = true;
                sendString(http::status::request_header_fields_too_large, {}, nullptr);
            } else if (ec.category() == beast::http::make_error_code(http::error::bad_target).category()
                       && ec != http::error::end_of_stream && ec != http::error::partial_message) {
                // Other parse errors of Beast's HTTP category are answered 400; end_of_stream and
                // partial_message mean the client has left, so there is nobody to answer.
                m_version = 11;
                m_keepAlive = false;
                m_unread = true;
                sendString(http::status::bad_request, {}, nullptr);
            } else {
                close(); // gone, timed out (a slow client is evicted here) or broken
            }
            return;
        }
        const auto &req = m_hp->get();
        m_version = req.version();
        m_keepAlive = req.keep_alive();
        // True while the request still has body bytes to read; such a connection cannot be kept
        // alive unless the body is consumed.
        m_unread = !m_hp->is_done();
        // Remembered so that startBody sends 100 Continue only after the PIN and size checks have
        // passed.
        m_expectContinue = beast::iequals(req[http::field::expect], "100-continue");

        const std::string_view target(req.target().data(), req.target().size());
        // The query string is ignored for routing: "/api/status?x=1" routes as "/api/status".
        const std::string_view path = target.substr(0, target.find('?'));
        const std::string_view method(req.method_string().data(), req.method_string().size());

        // OPTIONS to any path is a CORS preflight: 204 with the CORS headers that sendString adds.
        if (method == "OPTIONS") {
            sendString(http::status::no_content, {}, nullptr);
        } else if (method == "GET" && (path == "/" || path == "/index.html")) {
            sendString(http::status::ok, m_srv.panelHtml, kHtmlType);
        } else if (method == "GET" && path.substr(0, 7) == "/media/") {
            serveMedia(path.substr(7));
        } else if (path == "/api/status") {
            onUi<std::string>([](AdminHost &host, const Clock &) { return dumpJson(statusJson(host)); },
                              &Session::onJsonText);
        } else {
            if (method == "GET" && path == "/api/config")
                m_route = Route::getConfig;
            else if (method == "POST" && path == "/api/config")
                m_route = Route::postConfig;
            else if (method == "POST" && path == "/api/media")
                m_route = Route::postMedia;
            else if (method == "POST" && path == "/api/test-sound")
                m_route = Route::testSound;
            else
                m_route = Route::notFound;
            const auto fn = req.find("X-Filename");
            // X-Filename is read on every PIN route but used only by POST /api/media.
            m_filename = fn == req.end() ? QByteArray() : QByteArray(fn->value().data(), qsizetype(fn->value().size()));
            // Every other request, unknown paths included, passes the PIN check first, so an
            // unknown path without a valid PIN gets 401 rather than 404.
            checkPin();
        }
    }

    // --- The PIN ---

    struct PinAnswer
    {
        bool ok = false;
        std::optional<ordered_json> config; ///< GET /api/config
        QString mediaPath;                  ///< POST /api/media
    };

    void checkPin()
    {
        // A locked-out address is refused before its PIN is compared, so guesses made during a
        // lock-out are never tested.
        const milliseconds locked = m_srv.throttle.lockedFor(m_address, SteadyClock::now());
        if (locked.count() > 0) { // refused untested
            refusePin(locked);
            return;
        }
        const auto &req = m_hp->get();
        const auto it = req.find("X-Pin");
        std::optional<QByteArray> given;
        if (it != req.end())
            given = QByteArray(it->value().data(), qsizetype(it->value().size()));
        // Only the salted hash stays on the session, for the throttle's repeat check.
        m_pinHash = given ? std::optional<std::uint64_t>(m_srv.pinHash(*given)) : std::nullopt;
        const Route route = m_route;
        // The lambda copies given and route because it runs later on the UI thread, when this
        // session may already be gone.
        onUi<PinAnswer>(
            [given, route](AdminHost &host, const Clock &) {
                PinAnswer a;
                // A missing header counts as wrong. The work each route needs runs in this same UI
                // call, and only after a match; for test-sound the azan starts here, before the
                // answer is sent.
                a.ok = given && pinEquals(*given, host.pin().toUtf8());
                if (!a.ok)
                    return a;
                if (route == Route::getConfig)
                    a.config = configJson(host);
                else if (route == Route::postMedia)
                    a.mediaPath = host.mediaPath();
                else if (route == Route::testSound)
                    host.playAzan();
                return a;
            },
            &Session::onPinChecked);
    }

    void onPinChecked(UiResult<PinAnswer> r)
    {
        if (!r.value) {
            fail(r.error);
            return;
        }
        PinAnswer &a = *r.value;
        if (!a.ok) {
            // Counted only after the UI thread has confirmed that the PIN was wrong.
            const milliseconds locked = m_srv.throttle.failed(m_address, m_pinHash, SteadyClock::now());
            if (m_pinHash) // never the PIN itself
                qCDebug(lcServer, "Wrong PIN from %s%s", m_address.c_str(), locked.count() > 0 ? " (locked out)" : "");
            refusePin(locked);
            return;
        }
        m_srv.throttle.succeeded(m_address);
        switch (m_route) {
        case Route::getConfig:
            sendString(http::status::ok, dumpJson(*a.config), kJsonType);
            break;
        case Route::postConfig:
            // Routes with a body start reading only now, so a client with a wrong PIN never has
            // its body read or receives 100 Continue.
            startConfigBody();
            break;
        case Route::postMedia:
            startUpload(a.mediaPath);
            break;
        case Route::testSound:
            sendString(http::status::ok, R"({"ok":true})", kJsonType);
            break;
        // A correct PIN on an unknown path gets 404.
        default:
            sendString(http::status::not_found, "Tidak dijumpai", kTextType);
            break;
        }
    }

    void onJsonText(UiResult<std::string> r)
    {
        if (!r.value) {
            fail(r.error);
            return;
        }
        sendString(http::status::ok, std::move(*r.value), kJsonType);
    }

    void refusePin(milliseconds locked)
    {
        std::optional<long long> retryAfter;
        // Retry-After is in whole seconds, rounded up: 1500 ms gives 2.
        if (locked.count() > 0)
            retryAfter = (locked.count() + 999) / 1000;
        sendString(http::status::unauthorized, errorJson("PIN salah"), kJsonType, retryAfter);
    }

    // --- Media ---

    void serveMedia(std::string_view name)
    {
        // Unsafe names get a bare 404, the same answer as a missing file, so the two cannot be
        // told apart.
        if (!safeMediaName(name)) {
            sendString(http::status::not_found, {}, nullptr);
            return;
        }
        // fromLatin1 keeps the name exact because safeMediaName allowed only ASCII.
        m_mediaName = QString::fromLatin1(name.data(), qsizetype(name.size()));
        onUi<std::optional<std::string>>(
            [name = m_mediaName](AdminHost &host, const Clock &) -> std::optional<std::string> {
                // The host's path is converted to the local file-system encoding on the UI thread,
                // so only a std::string crosses back.
                const auto file = host.media(name);
                if (!file)
                    return std::nullopt;
                return localPath(*file);
            },
            &Session::onMediaFound);
    }

    void onMediaFound(UiResult<std::optional<std::string>> r)
    {
        if (!r.value) {
            fail(r.error);
            return;
        }
        const std::optional<std::string> &file = *r.value;
        struct stat st {};
        // Checked again on the network thread: since the host answered, the file may have gone or
        // may no longer be a regular file.
        if (!file || ::stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            sendString(http::status::not_found, {}, nullptr);
            return;
        }
        auto res = std::make_shared<http::response<http::file_body>>(http::status::ok, m_version);
        beast::error_code ec;
        // scan mode opens the file for sequential reading; a file that cannot be opened is
        // answered as not found.
        res->body().open(file->c_str(), beast::file_mode::scan, ec);
        if (ec) {
            sendString(http::status::not_found, {}, nullptr);
            return;
        }
        addCors(*res);
        const char *type = mediaTypeOf(extensionOf(m_mediaName));
        res->set(http::field::content_type, type ? type : "application/octet-stream");
        // Clients may cache a media file for a day (86400 s).
        res->set(http::field::cache_control, "max-age=86400");
        // A GET whose body was not read cannot keep the connection.
        const bool keep = m_keepAlive && !m_unread;
        res->keep_alive(keep);
        res->prepare_payload();
        m_answerStarted = true;
        // The serializer and the response are shared with every write handler, so both outlive the
        // piecewise writes.
        auto sr = std::make_shared<http::response_serializer<http::file_body>>(*res);
        writeFile(res, sr, keep);
    }

    /// Streams the file a piece at a time, each piece with its own deadline.
    void writeFile(const std::shared_ptr<http::response<http::file_body>> &res,
                   const std::shared_ptr<http::response_serializer<http::file_body>> &sr, bool keep)
    {
        // The deadline is renewed for each piece, so a large file over a slow but steady link is
        // not cut off, while a stalled client is.
        m_stream.expires_after(m_srv.limits.writeTimeout);
        http::async_write_some(m_stream, *sr,
                               [self = shared_from_this(), res, sr, keep](beast::error_code ec, std::size_t) {
                                   self->guard([&] {
                                       if (ec)
                                           self->close();
                                       else if (!sr->is_done())
                                           self->writeFile(res, sr, keep);
                                       else
                                           self->afterWrite(keep);
                                   });
                               });
    }

    // --- Request bodies ---

    void startConfigBody()
    {
        m_limit = AdminServer::kConfigBodyLimit;
        const auto length = m_hp->content_length();
        // An announced length over the limit is refused before any body byte is read.
        if (length && *length > m_limit) {
            tooLarge();
            return;
        }
        startBody(); // the buffer grows with what arrives, not with what is announced
    }

    void startUpload(const QString &mediaPath)
    {
        // The header is percent-decoded before its extension is taken: "foto%2EPNG" gives ".png".
        const QString ext = extensionOf(QUrl::fromPercentEncoding(m_filename));
        if (!mediaTypeOf(ext)) {
            sendString(http::status::bad_request, errorJson(ss(QStringLiteral("Jenis fail tidak disokong (%1)").arg(ext))),
                       kJsonType);
            return;
        }
        // The type is checked before the folder, so an unsupported type always gives 400.
        if (mediaPath.isEmpty()) {
            sendString(http::status::internal_server_error, errorJson("Folder media tidak tersedia"), kJsonType);
            return;
        }
        m_limit = AdminServer::kMediaBodyLimit;
        const auto length = m_hp->content_length();
        if (length && *length > m_limit) {
            tooLarge();
            return;
        }
        m_ext = ss(ext);
        m_mediaDir = localPath(mediaPath);
        // A name beginning with "." is never a safe media name, so a partial
        // upload is never served, and a crash never leaves a media file half written.
        const quint64 r1 = QRandomGenerator::system()->generate64();
        char tmpName[64];
        // 16 hex digits from a 64-bit random number; with O_EXCL below, a clash makes the open
        // fail instead of overwriting.
        std::snprintf(tmpName, sizeof tmpName, "/.upload-%016llx.part", static_cast<unsigned long long>(r1));
        m_tmpPath = m_mediaDir + tmpName;
        m_fd = ::open(m_tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            const int err = errno;
            // Cleared so that discardUpload does not unlink a file this session did not create.
            m_tmpPath.clear();
            fail(errnoText(err));
            return;
        }
        startBody();
    }

    void startBody()
    {
        // A request without a body goes straight to completion; an upload then stores an empty
        // file.
        if (m_hp->is_done()) { // no body at all
            bodyComplete();
            return;
        }
        // The header parser moves into a buffer_body parser and keeps what it already parsed; m_hp
        // is reset so that fail can tell which parser holds the request.
        m_bp.emplace(std::move(*m_hp));
        m_hp.reset();
        m_bp->body_limit(std::numeric_limits<std::uint64_t>::max());
        // The chunk buffer is allocated once per session and reused by later bodies and by drain.
        if (!m_chunk)
            m_chunk = std::make_unique<char[]>(kChunk);
        if (m_expectContinue) {
            // The phone sends the body only now that it will be taken.
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            m_stream.expires_after(m_srv.limits.writeTimeout);
            net::async_write(m_stream, net::buffer(kContinue),
                             [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                 self->guard([&] {
                                     if (ec)
                                         self->close();
                                     else
                                         self->readChunk();
                                 });
                             });
            return;
        }
        readChunk();
    }

    void readChunk()
    {
        auto &body = m_bp->get().body();
        // buffer_body reads into the chunk; after the read, body.size is the unfilled part, so
        // kChunk minus it is what arrived.
        body.data = m_chunk.get();
        body.size = kChunk;
        m_stream.expires_after(m_srv.limits.bodyChunkTimeout);
        // The read stops with need_buffer when the chunk is full, which onChunk treats as success.
        http::async_read(m_stream, m_buf, *m_bp, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->guard([&] { self->onChunk(ec); });
        });
    }

    void onChunk(beast::error_code ec)
    {
        if (ec == http::error::need_buffer)
            ec = {};
        if (ec) {
            // Cut, timed out (slow drip) or malformed: nobody to answer.
            close();
            return;
        }
        const std::size_t got = kChunk - m_bp->get().body().size;
        // Example with a limit of 100 bytes: 64 bytes received, then a 40-byte piece makes 104, so
        // the request is refused before that piece is appended or written.
        if (m_received + got > m_limit) { // judged before anything is kept
            tooLarge();
            return;
        }
        m_received += got;
        if (got > 0) {
            if (m_route == Route::postConfig) {
                m_body.append(m_chunk.get(), got);
            } else {
                int err = 0;
                if (!writeAll(m_fd, m_chunk.get(), got, &err)) {
                    fail(errnoText(err));
                    return;
                }
            }
        }
        if (m_bp->is_done()) {
            m_unread = false;
            bodyComplete();
        } else {
            readChunk();
        }
    }

    void bodyComplete()
    {
        m_unread = false;
        if (m_route == Route::postConfig)
            configReceived();
        else
            uploadReceived();
    }

    void tooLarge()
    {
        // Any partial upload file is removed first.
        discardUpload();
        m_body.clear();
        m_body.shrink_to_fit();
        m_unread = true; // the rest of the body is not read: close after answering
        // The size refusal uses status 500 with a JSON error text.
        sendString(http::status::internal_server_error, errorJson(kTooLarge), kJsonType);
    }

    // --- POST /api/config ---

    struct SaveAnswer
    {
        int status = 200;
        std::string error;
        int version = 0;
    };

    void configReceived()
    {
        bool tooDeep = false;
        // parseJson reports excessive nesting separately from malformed text.
        ordered_json doc = parseJson(m_body, &tooDeep);
        m_body.clear();
        m_body.shrink_to_fit();
        if (tooDeep) {
            sendError(500, "Data JSON terlalu bersarang");
            return;
        }
        if (doc.is_discarded()) {
            sendError(500, "Data bukan JSON yang sah");
            return;
        }
        if (!doc.is_object()) {
            sendError(500, "Data mesti objek JSON");
            return;
        }
        const auto cfg = doc.find("config");
        if (cfg == doc.end() || !cfg->is_object()) {
            sendError(500, "\"config\" mesti objek JSON");
            return;
        }
        std::optional<QString> mode;
        const auto m = doc.find("mode");
        // A mode that is not a text is ignored rather than refused.
        if (m != doc.end() && m->is_string())
            mode = qs(m->get<std::string>());
        // Held through a shared pointer so the lambda can be copied without copying the document.
        auto config = std::make_shared<const ordered_json>(std::move(*cfg));
        onUi<SaveAnswer>(
            [config, mode](AdminHost &host, const Clock &) {
                SaveAnswer a;
                QString error;
                // The config is saved first; if the mode is then refused, the answer is 403 with
                // the new config already stored.
                if (!host.saveMasjid(*config, &error))
                    return SaveAnswer{500, ss(error), 0};
                if (mode) {
                    switch (host.setMode(*mode, &error)) {
                    case AdminHost::ModeResult::applied:
                        break;
                    case AdminHost::ModeResult::refused:
                        return SaveAnswer{403, "Mod paparan tidak sah", 0};
                    case AdminHost::ModeResult::storeFailed:
                        return SaveAnswer{500, ss(error), 0};
                    }
                }
                // The answer reports the version after both changes.
                a.version = host.config().version();
                return a;
            },
            &Session::onSaved);
    }

    void onSaved(UiResult<SaveAnswer> r)
    {
        if (!r.value) {
            fail(r.error);
            return;
        }
        if (r.value->status != 200) {
            sendError(r.value->status, r.value->error);
            return;
        }
        ordered_json j = ordered_json::object();
        j["ok"] = true;
        j["version"] = r.value->version;
        sendString(http::status::ok, dumpJson(j), kJsonType);
    }

    // --- POST /api/media ---

    void uploadReceived()
    {
        // fsync before close so the upload's data is on disk before the rename makes it visible
        // under a media name.
        if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
            const int err = errno;
            m_fd = -1;
            fail(errnoText(err));
            return;
        }
        m_fd = -1;
        // The file name comes from the application clock, which is read on the UI thread where
        // Clock lives.
        onUi<qint64>([](AdminHost &, const Clock &clock) { return clock.now().toMSecsSinceEpoch(); },
                     &Session::onUploadTime);
    }

    void onUploadTime(UiResult<qint64> r)
    {
        if (!r.value) {
            fail(r.error);
            return;
        }
        // Named by the millisecond; two uploads in the same one take the next
        // free millisecond instead of overwriting each other.
        for (qint64 ms = *r.value, last = *r.value + 1000; ms < last; ++ms) {
            // Example: a clock value of 5000 and ".jpg" try 5000.jpg, then 5001.jpg, and so on up
            // to 5999.jpg.
            const std::string name = std::to_string(ms) + m_ext;
            const int err = renameNoReplace(m_tmpPath, m_mediaDir + "/" + name);
            if (err == EEXIST)
                continue;
            if (err != 0) {
                fail(errnoText(err));
                return;
            }
            // Cleared after the rename so discardUpload no longer unlinks the file.
            m_tmpPath.clear();
            fsyncDir(m_mediaDir);
            ordered_json j = ordered_json::object();
            j["name"] = name;
            sendString(http::status::ok, dumpJson(j), kJsonType);
            return;
        }
        // When all thousand names are taken, the failure is answered with the EEXIST text.
        fail(errnoText(EEXIST));
    }

    void discardUpload()
    {
        // Idempotent: both the descriptor and the path are cleared after use, so the destructor
        // and close may both call it.
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (!m_tmpPath.empty()) {
            ::unlink(m_tmpPath.c_str());
            m_tmpPath.clear();
        }
    }

    // --- The UI thread ---

    /// Runs @p work with the host on the UI thread, then @p then with its
    /// result on the network thread, if the connection and server still exist.
    template<class R, class Work>
    void onUi(Work work, void (Session::*then)(UiResult<R>))
    {
        // Without a Qt application there is no event loop to queue the work on.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app) {
            fail("QCoreApplication tidak wujud");
            return;
        }
        std::weak_ptr<Session> weak = shared_from_this();
        auto executor = m_srv.ioc.get_executor();
        QMetaObject::invokeMethod(
            app,
            [ui = m_srv.ui, weak, executor, work = std::move(work), then]() mutable {
                UiResult<R> result;
                {
                    // Checked before the work so that no host call starts once shutdown has begun.
                    const std::lock_guard lock(ui->mutex);
                    if (!ui->alive)
                        return;
                }
                try {
                    // Exceptions from the host are caught here, on the UI thread, and carried back
                    // as text.
                    result.value.emplace(work(*ui->host, *ui->clock));
                } catch (const std::exception &e) {
                    result.error = e.what();
                } catch (...) {
                    result.error = "ralat tidak diketahui";
                }
                // Checked again under the same lock as the post: shutdown clears alive under this
                // lock before it stops the io_context, so the post never reaches a server that is
                // shutting down.
                const std::lock_guard lock(ui->mutex);
                if (!ui->alive)
                    return;
                net::post(executor, [weak, then, result = std::move(result)]() mutable {
                    // Dropped if the session was closed in the meantime.
                    if (const auto self = weak.lock())
                        self->guard([&] { ((*self).*then)(std::move(result)); });
                });
            },
            Qt::QueuedConnection);
    }

    // --- Answers ---

    template<class Body>
    static void addCors(http::response<Body> &res)
    {
        // Any origin may call the API; access depends on the X-Pin header, not on the origin.
        res.set(http::field::access_control_allow_origin, "*");
        res.set(http::field::access_control_allow_headers, "X-Pin, X-Filename, Content-Type");
        res.set(http::field::access_control_allow_methods, "GET, POST, OPTIONS");
    }

    void sendError(int status, const std::string &text)
    {
        // The numeric status is cast directly, so the callers' code is sent as given.
        sendString(static_cast<http::status>(status), errorJson(text), kJsonType);
    }

    void sendString(http::status status, std::string body, const char *contentType,
                    std::optional<long long> retryAfter = std::nullopt)
    {
        // The response is shared with the write handler, so it lives until the write completes.
        auto res = std::make_shared<http::response<http::string_body>>(status, m_version);
        addCors(*res);
        if (contentType)
            res->set(http::field::content_type, contentType);
        if (retryAfter)
            res->set(http::field::retry_after, std::to_string(*retryAfter));
        res->body() = std::move(body);
        // A body left unread ends the connection: it would be taken for the
        // next request otherwise.
        const bool keep = m_keepAlive && !m_unread;
        res->keep_alive(keep);
        res->prepare_payload();
        // Once set, fail can no longer send a 500 and closes the connection instead.
        m_answerStarted = true;
        m_stream.expires_after(m_srv.limits.writeTimeout);
        http::async_write(m_stream, *res, [self = shared_from_this(), res, keep](beast::error_code ec, std::size_t) {
            self->guard([&] {
                if (ec)
                    self->close();
                else
                    self->afterWrite(keep);
            });
        });
    }

    void afterWrite(bool keep)
    {
        // With keep-alive the next request is read on the same connection.
        if (keep)
            readHeader();
        else
            drain();
    }

    /// Ends the connection so that the client really receives the answer:
    /// half-close, then read (and drop) what it still sends for a while.
    /// Closing with unread data would reset the connection and could lose
    /// the answer at the client.
    void drain()
    {
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        if (ec) {
            close();
            return;
        }
        // Bytes already buffered for a further request are dropped.
        m_buf.consume(m_buf.size());
        m_drained = 0;
        if (!m_chunk)
            m_chunk = std::make_unique<char[]>(kChunk);
        // One deadline covers the whole drain, unlike the per-piece deadlines of writes.
        m_stream.expires_after(m_srv.limits.drainTimeout);
        drainSome();
    }

    void drainSome()
    {
        m_stream.async_read_some(net::buffer(m_chunk.get(), kChunk),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                     self->m_drained += n;
                                     // Draining stops at an error, end of stream, the deadline, or
                                     // after drainBytes, whichever comes first.
                                     if (ec || self->m_drained >= self->m_srv.limits.drainBytes)
                                         self->close();
                                     else
                                         self->drainSome();
                                 });
    }

    void close()
    {
        discardUpload();
        beast::error_code ec;
        m_stream.socket().close(ec);
        m_srv.sessions.erase(this); // the caller's handler still holds a reference
    }

    /// A failure that escaped the routing: 500 with its text while the answer
    /// has not begun, else the connection ends.
    void fail(const std::string &what)
    {
        qCWarning(lcServer, "Server: %s", what.c_str());
        discardUpload();
        // Once an answer has begun, or the socket is closed, no new answer can be sent.
        if (m_answerStarted || !m_stream.socket().is_open()) {
            close();
            return;
        }
        // If either parser still has body to read, the connection is marked to close after this
        // 500.
        m_unread = m_unread || (m_bp ? !m_bp->is_done() : (m_hp && !m_hp->is_done()));
        sendError(500, what.empty() ? std::string("Ralat pelayan") : what);
    }

    template<class F>
    void guard(F &&f)
    {
        try {
            f();
        } catch (const std::exception &e) {
            try {
                fail(e.what());
            } catch (...) {
                // fail itself may throw while it builds the answer; the connection is then just
                // closed.
                close();
            }
        } catch (...) {
            try {
                fail("ralat tidak diketahui");
            } catch (...) {
                close();
            }
        }
    }

    AdminServer::Impl &m_srv;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buf;
    const std::string m_address;
    std::unique_ptr<char[]> m_chunk;

    // The request in hand.
    std::optional<http::request_parser<http::empty_body>> m_hp;
    std::optional<http::request_parser<http::buffer_body>> m_bp;
    unsigned m_version = 11;
    bool m_keepAlive = false;
    bool m_unread = false;       ///< part of the request body was not read
    bool m_expectContinue = false;
    bool m_answerStarted = false;
    Route m_route = Route::notFound;
    std::optional<std::uint64_t> m_pinHash;
    QByteArray m_filename;
    QString m_mediaName;
    std::uint64_t m_limit = 0;
    std::uint64_t m_received = 0;
    std::uint64_t m_drained = 0;
    std::string m_body;     ///< POST /api/config
    std::string m_ext;      ///< POST /api/media
    std::string m_mediaDir;
    std::string m_tmpPath;
    int m_fd = -1;
};

} // namespace

// --- Accepting -----------------------------------------------------------

void AdminServer::Impl::accept()
{
    // Each completion re-arms accept from onAccept, directly or through the retry timer, so one
    // accept is pending at a time.
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) { onAccept(ec, std::move(socket)); });
}

void AdminServer::Impl::onAccept(beast::error_code ec, tcp::socket socket)
{
    // Aborted by acceptor.close or ioc.stop: accepting ends here.
    if (ec == net::error::operation_aborted || !acceptor.is_open())
        return;
    if (ec) {
        // Out of descriptors, say: try again shortly rather than spin.
        qCWarning(lcServer, "Server: %s", ec.message().c_str());
        acceptRetry.expires_after(milliseconds(100));
        acceptRetry.async_wait([this](beast::error_code e) {
            if (!e)
                accept();
        });
        return;
    }
    // At maxConnections the new socket is closed without an answer.
    if (int(sessions.size()) >= limits.maxConnections) {
        beast::error_code ignored;
        socket.close(ignored);
    } else {
        beast::error_code e2;
        const auto remote = socket.remote_endpoint(e2);
        // Peers whose address cannot be read all share the throttle entry "?".
        std::string address = e2 ? std::string("?") : remote.address().to_string();
        auto session = std::make_shared<Session>(*this, std::move(socket), std::move(address));
        // The map keeps the session alive between its handlers; close removes it.
        sessions.emplace(session.get(), session);
        session->start();
    }
    accept();
}

void AdminServer::Impl::shutdown()
{
    {
        const std::lock_guard lock(ui->mutex);
        // Cleared first so that UI work queued from now on neither runs nor posts.
        ui->alive = false;
    }
    // stop makes run return; join then waits for the network thread to end, after which the
    // network members may be used from this thread.
    ioc.stop();
    if (thread.joinable())
        thread.join();
    beast::error_code ec;
    acceptor.close(ec);
    sessions.clear(); // the network thread has ended: safe from here
    isListening = false;
}

// --- AdminServer ---------------------------------------------------------

AdminServer::AdminServer(AdminHost &host, const Clock &clock, int firstPort, Limits limits)
    : d(std::make_unique<Impl>(host, clock, firstPort, limits))
{
}

// Destruction shuts down as stop does; shutdown may run twice (stop, then destruction), and the
// second call finds the thread already joined.
AdminServer::~AdminServer()
{
    d->shutdown();
}

void AdminServer::start()
{
    // start runs only once; calling it again after a failed bind does not retry.
    if (d->started)
        return;
    d->started = true;

    QFile panel(Paths::assetsDir() + QStringLiteral("/admin.html"));
    // Without a readable admin.html the fallback paragraph is served.
    if (panel.open(QIODevice::ReadOnly))
        d->panelHtml = panel.readAll().toStdString();

    // Leftovers are removed before listening, while no upload of this server can be running.
    removeStaleUploads(d->ui->host->mediaPath());

    bool bound = false;
    // Tries at most ten ports from firstPort and never goes past 65535: with firstPort 8080 these
    // are 8080 to 8089.
    for (int port = d->firstPort; port < d->firstPort + 10 && port <= 65535; ++port) {
        beast::error_code ec;
        const tcp::endpoint endpoint(net::ip::address_v4::any(), static_cast<unsigned short>(port));
        d->acceptor.open(endpoint.protocol(), ec);
#ifndef _WIN32
        // Rebind at once after a restart; on Linux this never lets two
        // listeners share the port.
        if (!ec)
            d->acceptor.set_option(net::socket_base::reuse_address(true), ec);
#endif
        if (!ec)
            d->acceptor.bind(endpoint, ec);
        if (!ec)
            d->acceptor.listen(net::socket_base::max_listen_connections, ec);
        if (!ec) {
            d->port = port;
            d->startError.reset();
            bound = true;
            break;
        }
        beast::error_code ignored;
        d->acceptor.close(ignored);
        // Rewritten on each failure, so the message names the range tried so far; for example
        // 8080–8082 after the third port failed.
        d->startError = QStringLiteral("Port %1\u2013%2 sedang digunakan oleh program lain. Pastikan aplikasi ini "
                                       "tidak dibuka dua kali (semak Task Manager).")
                            .arg(d->firstPort)
                            .arg(port);
        qCDebug(lcServer, "Port %d: %s", port, ec.message().c_str());
    }
    // If no port could be bound, nothing listens, startError says why, and no thread starts.
    if (!bound)
        return;

    d->isListening = true;
    // The first accept is queued before the thread starts and begins once run is called.
    d->accept();
    d->thread = std::thread([impl = d.get()] {
        // If a handler throws out of run, the error is logged and run is called again; run returns
        // only after ioc.stop, because the work guard keeps it busy until then.
        for (;;) {
            try {
                impl->ioc.run();
                return;
            } catch (const std::exception &e) {
                qCWarning(lcServer, "Server: %s", e.what());
            } catch (...) {
                qCWarning(lcServer, "Server: ralat tidak diketahui");
            }
        }
    });
}

void AdminServer::stop()
{
    d->shutdown();
}

int AdminServer::port() const
{
    // Before start, or when binding failed, this is still firstPort.
    return d->port;
}

std::optional<QString> AdminServer::startError() const
{
    return d->startError;
}

bool AdminServer::listening() const
{
    // True from a successful bind until shutdown.
    return d->isListening;
}
