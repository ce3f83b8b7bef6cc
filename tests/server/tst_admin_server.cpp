// The admin server over real loopback HTTP. The client is a raw blocking
// socket run off the main thread (offThread) while the main thread keeps its
// event loop turning: the server answers from the UI thread's host, so a
// client that blocked the main thread would wait for itself.

#include "admin_server.h"
#include "clock.h"
#include "fake_host.h"
#include "fixtures.h"
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The PIN that FakeHost starts with; pinHeader() sends it unless a test passes another.
constexpr const char *kPin = "123456";
// Expected values of the three CORS headers; verifyCors requires them on every answer, refusals
// and errors included.
const QByteArray kCorsOrigin = "*";
const QByteArray kCorsHeaders = "X-Pin, X-Filename, Content-Type";
const QByteArray kCorsMethods = "GET, POST, OPTIONS";

/// Rows for a body limit: exactly at it and one byte over, plain and chunked.
void bodyLimitRows(qint64 limit)
{
    // Shared by uploadLimit_data and configLimit_data, whose slots fetch these same columns; one
    // byte over the limit must give 500 whether the body is framed by Content-Length or sent
    // chunked.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("status");
    QTest::newRow("exactly the limit") << limit << false << 200;
    QTest::newRow("exactly the limit, chunked") << limit << true << 200;
    QTest::newRow("one byte over") << limit + 1 << false << 500;
    QTest::newRow("one byte over, chunked") << limit + 1 << true << 500;
}

// One parsed answer; ok stays false when the read timed out, failed or ended before the answer was
// complete, so status and body count only when ok is set.
struct Reply
{
    bool ok = false;     ///< a whole answer was read
    int status = 0;
    QList<int> interim;  ///< 1xx answers seen before it
    QMap<QByteArray, QByteArray> headers; ///< lower-case names
    QByteArray body;

    // Names are lower-cased to match how readReply stores header keys, since HTTP header names
    // ignore case.
    [[nodiscard]] QByteArray header(const char *name) const { return headers.value(QByteArray(name).toLower()); }
    [[nodiscard]] bool hasHeader(const char *name) const { return headers.contains(QByteArray(name).toLower()); }
    // Parses without exceptions; a body that is not JSON gives a discarded value, which errorOf
    // treats as having no error text.
    [[nodiscard]] ordered_json json() const { return ordered_json::parse(body.toStdString(), nullptr, false); }
};

/// A blocking client socket, for use off the main thread.
class Conn
{
public:
    Conn() = default;
    // Copying is deleted because the destructor closes the descriptor, and two copies would close
    // it twice.
    Conn(const Conn &) = delete;
    ~Conn() { close(); }

    bool open(quint16 port, const char *from = nullptr)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        if (from) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &a.sin_addr);
            // Port 0 in the bind address lets the kernel choose the source port; bind fails with
            // EADDRNOTAVAIL where the address is not local, which the throttle tests check to
            // skip.
            if (::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
                return false;
        }
        sockaddr_in s{};
        s.sin_family = AF_INET;
        s.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &s.sin_addr);
        return ::connect(m_fd, reinterpret_cast<sockaddr *>(&s), sizeof s) == 0;
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Loops because send may write only part of the data; EINTR retries, and MSG_NOSIGNAL makes a
    // write to a closed peer return an error instead of raising SIGPIPE.
    bool send(const QByteArray &data)
    {
        qsizetype off = 0;
        while (off < data.size()) {
            const ssize_t n = ::send(m_fd, data.constData() + off, size_t(data.size() - off), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            off += n;
        }
        return true;
    }

    enum class Got { data, eof, timeout, error };
    // Waits up to timeoutMs in poll, then appends at most 64 KiB to m_in; a recv of zero bytes is
    // the peer's orderly close and reports eof.
    Got readMore(int timeoutMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r == 0)
            return Got::timeout;
        if (r < 0)
            return Got::error;
        char buf[65536];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n > 0) {
            m_in.append(buf, n);
            return Got::data;
        }
        return n == 0 ? Got::eof : Got::error;
    }

    /// Reads one answer. 1xx answers are recorded in interim; with
    /// @p stopAtInterim the first one is returned as it is.
    Reply readReply(int timeoutMs = 15000, bool stopAtInterim = false)
    {
        Reply r;
        QElapsedTimer t;
        t.start();
        // left() is what remains of the single budget, so all waits in one readReply share
        // timeoutMs; it clamps at 0 because a negative timeout would make poll wait forever.
        auto left = [&] { return std::max<int>(0, timeoutMs - int(t.elapsed())); };
        for (;;) {
            qsizetype end;
            // Reads until a whole header block ending in a blank line is buffered; bytes after it
            // stay in m_in for the body or the next answer.
            while ((end = m_in.indexOf("\r\n\r\n")) < 0) {
                if (readMore(left()) != Got::data)
                    return r;
            }
            // Splitting on '\n' leaves a '\r' at the end of each line, which trimmed() removes
            // below.
            const QList<QByteArray> lines = m_in.left(end).split('\n');
            m_in.remove(0, end + 4);
            const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
            // The status is the second space-separated token; a garbled status line gives 0 from
            // toInt.
            const int status = statusLine.value(1).toInt();
            QMap<QByteArray, QByteArray> headers;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                // colon > 0 skips lines that have no header name before a colon.
                if (colon > 0)
                    headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            // A 1xx answer has no body, so the loop goes round for the final answer; with
            // stopAtInterim the caller gets the 100 back and can then send its body.
            if (status >= 100 && status < 200) {
                r.interim << status;
                if (stopAtInterim) {
                    r.status = status;
                    r.ok = true;
                    return r;
                }
                continue;
            }
            r.status = status;
            r.headers = headers;
            // With Content-Length the body is exactly that many bytes, and any surplus stays
            // buffered for a following keep-alive answer, e.g. length 5 with 8 bytes buffered
            // leaves 3.
            if (headers.contains("content-length")) {
                const qsizetype length = headers.value("content-length").toLongLong();
                while (m_in.size() < length) {
                    if (readMore(left()) != Got::data)
                        return r;
                }
                r.body = m_in.left(length);
                m_in.remove(0, length);
            } else if (status != 204 && status != 304) {
                for (;;) {
                    const Got g = readMore(left());
                    if (g == Got::eof)
                        break;
                    if (g != Got::data)
                        return r;
                }
                r.body = m_in;
                m_in.clear();
            }
            r.ok = true;
            return r;
        }
    }

    /// Whether the server closes the connection within @p timeoutMs.
    bool waitClosed(int timeoutMs)
    {
        // Data that arrives meanwhile is thrown away; eof or a socket error counts as closed,
        // while a poll timeout or an exhausted budget means still open.
        QElapsedTimer t;
        t.start();
        for (;;) {
            const int left = timeoutMs - int(t.elapsed());
            if (left <= 0)
                return false;
            switch (readMore(left)) {
            case Got::eof:
            case Got::error:
                return true;
            case Got::timeout:
                return false;
            case Got::data:
                m_in.clear();
                break;
            }
        }
    }

    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    QByteArray m_in;
};

/// Runs @p f on a thread of its own while this thread's event loop turns.
template<class F>
auto offThread(F f) -> decltype(f())
{
    // Waits in 1 ms steps, turning this thread's event loop between them; future.get() then hands
    // back the result or rethrows an exception from f.
    auto future = std::async(std::launch::async, std::move(f));
    while (future.wait_for(1ms) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return future.get();
}

/// A raw request. Adds Host, "Connection: close" (unless @p keepAlive) and
/// a Content-Length for a body unless the headers give their own framing.
QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArrayList &headers = {},
                   const QByteArray &body = {}, bool keepAlive = false)
{
    // Host is always sent, since HTTP/1.1 requests must carry it.
    QByteArray r = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!keepAlive)
        r += "Connection: close\r\n";
    bool framed = false;
    for (const QByteArray &h : headers) {
        r += h + "\r\n";
        const QByteArray lower = h.toLower();
        // framed notes whether the caller gave Content-Length or Transfer-Encoding, matched
        // without regard to case, so no second framing header is added.
        framed = framed || lower.startsWith("content-length:") || lower.startsWith("transfer-encoding:");
    }
    // A POST always gets a length, even "Content-Length: 0" for an empty body; a GET without a
    // body gets none.
    if (!framed && (!body.isEmpty() || method == "POST"))
        r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    r += "\r\n";
    return r + body;
}

QByteArray chunkedBody(const QByteArray &body, qsizetype chunk = 60000)
{
    // Writes chunks of at most chunk bytes with hex sizes, e.g. 70000 bytes gives an "ea60" chunk
    // of 60000 and a "2710" chunk of 10000, then the zero-size terminator; an empty body gives
    // only the terminator.
    QByteArray out;
    for (qsizetype i = 0; i < body.size(); i += chunk) {
        const QByteArray piece = body.mid(i, chunk);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

QByteArray pinHeader(const QByteArray &pin = kPin)
{
    return "X-Pin: " + pin;
}

/// A TCP port that is free now, found by binding port 0.
quint16 freePort()
{
    // Binding port 0 makes the kernel assign a free port, which getsockname reads back; the socket
    // is closed at once, so the port is free again when returned.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

/// A listening socket on the IPv4 any-address; -1 when the port is taken.
int listenOn(quint16 port)
{
    // Uses the any-address, so the port is held on every local IPv4 address, and the server cannot
    // bind it on loopback either.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// @p count consecutive ports, each held by a listening socket.
QList<int> holdConsecutivePorts(int count, quint16 *base)
{
    // Tries up to 100 starting ports; a start whose run would pass 65535 is skipped, e.g. first =
    // 65534 with count 2 would need 65535 and 65536.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint16 first = freePort();
        if (first + count > 65535)
            continue;
        QList<int> fds;
        for (int i = 0; i < count; ++i) {
            const int fd = listenOn(quint16(first + i));
            // One taken port ends this run; the sockets opened so far are closed below before the
            // next attempt.
            if (fd < 0)
                break;
            fds << fd;
        }
        // On success *base is set, and the caller holds the listening descriptors until
        // releasePorts closes them.
        if (fds.size() == count) {
            *base = first;
            return fds;
        }
        for (int fd : fds)
            ::close(fd);
    }
    return {};
}

void releasePorts(const QList<int> &fds)
{
    for (int fd : fds)
        ::close(fd);
}

QByteArray randomBytes(qsizetype size)
{
    // The fixed seed 42 makes the same data on every run; fillRange fills whole 32-bit words, and
    // the last size % 4 bytes get their own index, e.g. size 10 fills 8 bytes at random and sets
    // bytes 8 and 9 to 8 and 9.
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(42);
    gen.fillRange(reinterpret_cast<quint32 *>(b.data()), size / 4);
    for (qsizetype i = size / 4 * 4; i < size; ++i)
        b[i] = char(i);
    return b;
}

/// A POST /api/config body of exactly @p size bytes.
QByteArray configBodyOfSize(qsizetype size)
{
    // Pads the string field so the whole body is exactly size bytes and still valid JSON; size
    // must be at least the head and tail lengths combined.
    const QByteArray head = R"({"config":{"name":"Besar","pad":")";
    const QByteArray tail = R"("}})";
    return head + QByteArray(size - head.size() - tail.size(), 'a') + tail;
}

/// Every log line while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        // Only one capture can be live at a time, since s_self is a single static; the destructor
        // puts back the handler that was installed before.
        s_self = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    QStringList lines() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    // May run on whichever thread logs, hence the mutex; messages are kept and not passed on to
    // the previous handler while a capture lives.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        if (s_self) {
            const std::lock_guard lock(s_self->m_mutex);
            s_self->m_lines << msg;
        }
    }
    static inline LogCapture *s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

} // namespace

class TestAdminServer : public QObject
{
    Q_OBJECT

private:
    // init creates these fresh for each test, and cleanup resets the server first, then the host,
    // then the folder, so the server goes while the host it was given still exists.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeHost> m_host;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<AdminServer> m_server;
    quint16 m_port = 0;

    QString mediaDir() const { return m_dir->filePath(QStringLiteral("media")); }

    // Uses a port just freed by freePort and requires the server to bind exactly that port with no
    // start error.
    void startServer(AdminServer::Limits limits = {})
    {
        m_port = freePort();
        m_server = std::make_unique<AdminServer>(*m_host, *m_clock, m_port, limits);
        m_server->start();
        QVERIFY(m_server->listening());
        QCOMPARE(m_server->port(), int(m_port));
        QVERIFY(!m_server->startError());
    }

    // Captures by value so the worker thread never reads test members; a failed connect gives a
    // default Reply with ok false.
    Reply call(const QByteArray &raw, const char *from = nullptr)
    {
        const quint16 port = m_port;
        return offThread([raw, port, from] {
            Conn c;
            if (!c.open(port, from))
                return Reply{};
            c.send(raw);
            return c.readReply();
        });
    }

    QStringList mediaFiles() const
    {
        // Hidden files are listed too, so the ".upload-" temporary files show up in checks;
        // sorting by name keeps comparisons stable.
        return QDir(mediaDir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    static void verifyCors(const Reply &r)
    {
        QCOMPARE(r.header("Access-Control-Allow-Origin"), kCorsOrigin);
        QCOMPARE(r.header("Access-Control-Allow-Headers"), kCorsHeaders);
        QCOMPARE(r.header("Access-Control-Allow-Methods"), kCorsMethods);
    }

    static QString errorOf(const Reply &r)
    {
        const ordered_json j = r.json();
        // A body that is not an object holding a string "error" gives a fixed placeholder, which
        // configBadBody checks against.
        if (!j.is_object() || !j.contains("error") || !j["error"].is_string())
            return QStringLiteral("<no error text>");
        return qs(j["error"].get<std::string>());
    }

    // Upload names are built from this clock's time; the upload tests expect it to stay on one
    // millisecond for the whole test.
    qint64 nowMs() const { return m_clock->now().toMSecsSinceEpoch(); }

private slots:
    void init()
    {
        // Each test gets a new temporary folder with an empty media folder and an
        // assets/admin.html page, and a host whose media path points into it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(mediaDir()));
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("assets"))));
        QFile panel(m_dir->filePath(QStringLiteral("assets/admin.html")));
        QVERIFY(panel.open(QIODevice::WriteOnly));
        // The page includes non-ASCII UTF-8 bytes, so routes can check that the body is passed
        // through byte for byte.
        panel.write("<!doctype html><title>Panel</title><p>Panel ujian \xc3\xa9</p>");
        panel.close();
        Paths::setAssetsDirOverride(m_dir->filePath(QStringLiteral("assets")));

        m_host = std::make_unique<FakeHost>();
        m_host->m_mediaPath = mediaDir();
        m_clock = std::make_unique<ManualClock>(Fixtures::myt(2024, 3, 15, 12, 0, 0, 123));
    }

    void cleanup()
    {
        m_server.reset();
        m_host.reset();
        m_dir.reset();
    }

    // --- Routes ---

    void routes_data()
    {
        // A row's expected Content-Type is empty where the answer must carry none, as for 204 and
        // a missing media file.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("pin"); // "" = no header
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body"); // "*" = not checked

        const QByteArray json = "application/json; charset=utf-8";
        const QByteArray html = "text/html; charset=utf-8";
        const QByteArray text = "text/plain; charset=utf-8";
        const QByteArray refused = R"({"error":"PIN salah"})";
        const QByteArray panel = "<!doctype html><title>Panel</title><p>Panel ujian \xc3\xa9</p>";

        // OPTIONS gives 204 with the CORS headers for any path, known or not, and needs no PIN.
        QTest::newRow("OPTIONS config, no PIN") << QByteArray("OPTIONS") << QByteArray("/api/config") << QByteArray() << 204 << QByteArray() << QByteArray();
        QTest::newRow("OPTIONS unknown") << QByteArray("OPTIONS") << QByteArray("/x/y") << QByteArray() << 204 << QByteArray() << QByteArray();
        QTest::newRow("GET /") << QByteArray("GET") << QByteArray("/") << QByteArray() << 200 << html << panel;
        QTest::newRow("GET /index.html") << QByteArray("GET") << QByteArray("/index.html") << QByteArray() << 200 << html << panel;
        QTest::newRow("GET /index.html?query") << QByteArray("GET") << QByteArray("/index.html?a=1") << QByteArray() << 200 << html << panel;
        // Unknown routes ask for the PIN first: a POST to / without it gets 401, and only with the
        // right PIN is it found unknown (404).
        QTest::newRow("POST / needs the PIN") << QByteArray("POST") << QByteArray("/") << QByteArray() << 401 << json << refused;
        QTest::newRow("POST / with PIN is unknown") << QByteArray("POST") << QByteArray("/") << QByteArray(kPin) << 404 << text << QByteArray("Tidak dijumpai");
        // /api/status answers any method without a PIN and ignores a query string.
        QTest::newRow("GET /api/status") << QByteArray("GET") << QByteArray("/api/status") << QByteArray() << 200 << json << QByteArray("*");
        QTest::newRow("POST /api/status") << QByteArray("POST") << QByteArray("/api/status") << QByteArray() << 200 << json << QByteArray("*");
        QTest::newRow("PUT /api/status?x") << QByteArray("PUT") << QByteArray("/api/status?x=1") << QByteArray() << 200 << json << QByteArray("*");
        QTest::newRow("icon without PIN") << QByteArray("GET") << QByteArray("/favicon.ico") << QByteArray() << 401 << json << refused;
        QTest::newRow("icon with PIN") << QByteArray("GET") << QByteArray("/favicon.ico") << QByteArray(kPin) << 404 << text << QByteArray("Tidak dijumpai");
        QTest::newRow("config without PIN") << QByteArray("GET") << QByteArray("/api/config") << QByteArray() << 401 << json << refused;
        QTest::newRow("config wrong PIN") << QByteArray("GET") << QByteArray("/api/config") << QByteArray("654321") << 401 << json << refused;
        // The PIN must match exactly: an added suffix or a missing last digit both give 401.
        QTest::newRow("config PIN with space") << QByteArray("GET") << QByteArray("/api/config") << QByteArray("123456 x") << 401 << json << refused;
        QTest::newRow("config PIN prefix") << QByteArray("GET") << QByteArray("/api/config") << QByteArray("12345") << 401 << json << refused;
        QTest::newRow("config right PIN") << QByteArray("GET") << QByteArray("/api/config") << QByteArray(kPin) << 200 << json << QByteArray("*");
        QTest::newRow("config?query") << QByteArray("GET") << QByteArray("/api/config?v=2") << QByteArray(kPin) << 200 << json << QByteArray("*");
        // Method and path matching are case-sensitive, and a trailing slash makes a different
        // path.
        QTest::newRow("path case matters") << QByteArray("GET") << QByteArray("/API/CONFIG") << QByteArray(kPin) << 404 << text << QByteArray("Tidak dijumpai");
        QTest::newRow("trailing slash") << QByteArray("GET") << QByteArray("/api/config/") << QByteArray(kPin) << 404 << text << QByteArray("Tidak dijumpai");
        QTest::newRow("method case matters") << QByteArray("get") << QByteArray("/api/config") << QByteArray(kPin) << 404 << text << QByteArray("Tidak dijumpai");
        QTest::newRow("GET test-sound") << QByteArray("GET") << QByteArray("/api/test-sound") << QByteArray(kPin) << 404 << text << QByteArray("Tidak dijumpai");
        QTest::newRow("GET api/media") << QByteArray("GET") << QByteArray("/api/media") << QByteArray(kPin) << 404 << text << QByteArray("Tidak dijumpai");
        QTest::newRow("test-sound without PIN") << QByteArray("POST") << QByteArray("/api/test-sound") << QByteArray() << 401 << json << refused;
        QTest::newRow("test-sound") << QByteArray("POST") << QByteArray("/api/test-sound") << QByteArray(kPin) << 200 << json << QByteArray(R"({"ok":true})");
        QTest::newRow("POST media path needs PIN") << QByteArray("POST") << QByteArray("/media/x.png") << QByteArray() << 401 << json << refused;
        // A missing media file gives 404 with no Content-Type, and asks for no PIN on GET.
        QTest::newRow("media missing") << QByteArray("GET") << QByteArray("/media/none.png") << QByteArray() << 404 << QByteArray() << QByteArray();
    }

    void routes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, pin);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        // Each row starts its own server; the X-Pin header is left out altogether when the row's
        // pin is empty.
        startServer();
        QByteArrayList headers;
        if (!pin.isEmpty())
            headers << pinHeader(pin);
        const Reply r = call(request(method, target, headers));
        QVERIFY(r.ok);
        QCOMPARE(r.status, status);
        verifyCors(r);
        // A missing header compares as an empty QByteArray, which is how rows expect no
        // Content-Type.
        QCOMPARE(r.header("Content-Type"), contentType);
        if (body != "*")
            QCOMPARE(r.body, body);
    }

    void panelFallback()
    {
        // Points the assets folder at a path that does not exist, so the server sends its built-in
        // fallback page, still with 200.
        Paths::setAssetsDirOverride(m_dir->filePath(QStringLiteral("no-assets")));
        startServer();
        const Reply r = call(request("GET", "/"));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("<p>Panel tidak dapat dimuatkan.</p>"));
    }

    void statusJson()
    {
        m_host->m_config = MasjidConfig(ordered_json{{"name", "Masjid Al-Ujian"}, {"version", 7}});
        m_host->m_role = QStringLiteral("pendua");
        startServer();
        Reply r = call(request("GET", "/api/status"));
        QCOMPARE(r.status, 200);
        // Without a zone, both zone and zoneCode are JSON null; the body is compared byte for
        // byte, so key order matters.
        QCOMPARE(r.body, QByteArray(R"({"name":"Masjid Al-Ujian","zone":null,"zoneCode":null,"role":"pendua","version":7})"));

        // The host changes while the server runs, so the next answer must read the host again
        // rather than use values taken at start.
        m_host->m_zone = ZoneInfo{QStringLiteral("SGR01"), QStringLiteral("Gombak, Petaling")};
        r = call(request("POST", "/api/status", {}, "ignored"));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray(R"({"name":"Masjid Al-Ujian","zone":"Gombak, Petaling","zoneCode":"SGR01","role":"pendua","version":7})"));
    }

    void configKeyOrder()
    {
        // The extra key "zzz" is stored first, yet the answer must list the known keys in
        // MasjidConfig::defaultDocument order and put extras after them.
        ordered_json doc = ordered_json::object();
        doc["zzz"] = "tambahan";
        doc["name"] = "Masjid A";
        m_host->m_config = MasjidConfig(doc);
        m_host->m_mode = QStringLiteral("masjid");
        m_host->m_zone = ZoneInfo{QStringLiteral("WLY01"), QStringLiteral("Kuala Lumpur")};
        startServer();
        const Reply r = call(request("GET", "/api/config", {pinHeader()}));
        QCOMPARE(r.status, 200);
        const ordered_json j = r.json();
        QVERIFY(j.is_object());
        QStringList top;
        for (auto it = j.begin(); it != j.end(); ++it)
            top << qs(it.key());
        QCOMPARE(top, QStringList({"config", "mode", "zone", "zoneCode", "role"}));
        QStringList keys, expected;
        for (auto it = j["config"].begin(); it != j["config"].end(); ++it)
            keys << qs(it.key());
        const ordered_json defaults = MasjidConfig::defaultDocument();
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            expected << qs(it.key());
        expected << QStringLiteral("zzz");
        QCOMPARE(keys, expected);
        // Checks the raw text as well as the parsed order: "zzz" must come after the last default
        // key, which sits at size - 2 once "zzz" is appended.
        QVERIFY(r.body.indexOf("\"zzz\"") > r.body.indexOf('"' + expected.at(expected.size() - 2).toUtf8() + '"'));
        QCOMPARE(j["config"]["name"], ordered_json("Masjid A"));
        QCOMPARE(j["mode"], ordered_json("masjid"));
        QCOMPARE(j["zone"], ordered_json("Kuala Lumpur"));
        QCOMPARE(j["zoneCode"], ordered_json("WLY01"));
        QCOMPARE(j["role"], ordered_json("utama"));
    }

    void configThroughQNetworkAccessManager()
    {
        // QNetworkAccessManager runs on this thread's event loop, and QSignalSpy::wait turns that
        // loop, so no offThread is needed here.
        startServer();
        QNetworkAccessManager nam;
        const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
        QNetworkRequest get(base.resolved(QUrl(QStringLiteral("/api/config"))));
        get.setRawHeader("X-Pin", kPin);
        std::unique_ptr<QNetworkReply> reply(nam.get(get));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        QVERIFY(done.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const ordered_json j = ordered_json::parse(reply->readAll().toStdString(), nullptr, false);
        QVERIFY(j.is_object() && j.contains("config"));

        QNetworkRequest post(base.resolved(QUrl(QStringLiteral("/api/config"))));
        post.setRawHeader("X-Pin", kPin);
        post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        std::unique_ptr<QNetworkReply> saved(nam.post(post, QByteArray(R"({"config":{"name":"Dari QNAM"},"mode":"masjid"})")));
        QSignalSpy done2(saved.get(), &QNetworkReply::finished);
        QVERIFY(done2.wait(10000));
        QCOMPARE(saved->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // Version 2 is the default document's version plus one, added by saveMasjid.
        QCOMPARE(saved->readAll(), QByteArray(R"({"ok":true,"version":2})"));
        QCOMPARE(m_host->m_config.name(), QStringLiteral("Dari QNAM"));
        QCOMPARE(m_host->m_mode, QStringLiteral("masjid"));
    }

    void keepAlive()
    {
        // Two requests share one connection; the first answer is read by its Content-Length, so
        // the second answer on the same socket can follow it.
        startServer();
        const quint16 port = m_port;
        const auto replies = offThread([port] {
            Conn c;
            QList<Reply> out;
            if (!c.open(port))
                return out;
            c.send(request("GET", "/api/status", {}, {}, true));
            out << c.readReply();
            c.send(request("GET", "/api/config", {pinHeader()}, {}, true));
            out << c.readReply();
            return out;
        });
        QCOMPARE(replies.size(), 2);
        QCOMPARE(replies[0].status, 200);
        QCOMPARE(replies[1].status, 200);
    }

    void testSound()
    {
        startServer();
        const Reply r = call(request("POST", "/api/test-sound", {pinHeader()}));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray(R"({"ok":true})"));
        // The refused PIN must not reach playAzan: the play count stays at 1.
        QCOMPARE(m_host->m_plays, 1);
        const Reply refused = call(request("POST", "/api/test-sound", {pinHeader("000000")}));
        QCOMPARE(refused.status, 401);
        QCOMPARE(m_host->m_plays, 1);
    }

    // --- PIN throttle ---

    void throttleDelaysDoubleAndCap()
    {
        // Limits are cut to a 1 s base and a 3 s cap; five wrong PINs are free, then each further
        // failure doubles the delay, 1, 2, 4 capped at 3, as the waits below trace.
        AdminServer::Limits limits;
        limits.pinBaseDelay = 1000ms;
        limits.pinMaxDelay = 3000ms;
        startServer(limits);
        LogCapture log;
        auto attempt = [&](const QByteArray &pin) {
            return call(request("POST", "/api/test-sound", {pinHeader(pin)}));
        };
        for (int i = 0; i < 5; ++i) { // five free failures
            const Reply r = attempt("90000" + QByteArray::number(i));
            QCOMPARE(r.status, 401);
            QVERIFY2(!r.hasHeader("Retry-After"), qPrintable(QString::number(i)));
        }
        Reply r = attempt("900005");
        QCOMPARE(r.status, 401);
        QCOMPARE(r.header("Retry-After"), QByteArray("1"));
        QCOMPARE(errorOf(r), QStringLiteral("PIN salah"));

        r = attempt(kPin); // locked: not even the right PIN is tested
        QCOMPARE(r.status, 401);
        QVERIFY(r.hasHeader("Retry-After"));
        QCOMPARE(m_host->m_plays, 0);
        verifyCors(r);

        // Each wait runs just past the current delay, so the next attempt is judged rather than
        // refused unseen.
        QTest::qWait(1100);
        r = attempt("900006");
        QCOMPARE(r.header("Retry-After"), QByteArray("2"));
        QTest::qWait(2100);
        r = attempt("900007");
        QCOMPARE(r.header("Retry-After"), QByteArray("3")); // 4 s, capped at 3 s
        QTest::qWait(3100);
        r = attempt(kPin);
        QCOMPARE(r.status, 200);
        QCOMPARE(m_host->m_plays, 1);

        // The success reset the count: five free failures again.
        for (int i = 0; i < 5; ++i)
            QVERIFY(!attempt("80000" + QByteArray::number(i)).hasHeader("Retry-After"));
        QVERIFY(attempt("800005").hasHeader("Retry-After"));

        // No log line may hold any PIN that was tried, right or wrong.
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(QLatin1String(kPin)) && !line.contains(QLatin1String("90000"))
                         && !line.contains(QLatin1String("80000")),
                     qPrintable(line));
        }
    }

    void throttleSameWrongPinCountsOnce()
    {
        startServer();
        // Ten repeats of one wrong PIN count once, so four new PINs make five failures, and the
        // next new one brings the delay.
        for (int i = 0; i < 10; ++i) {
            const Reply r = call(request("GET", "/api/config", {pinHeader("111111")}));
            QCOMPARE(r.status, 401);
            QVERIFY(!r.hasHeader("Retry-After"));
        }
        for (int i = 0; i < 4; ++i) // with the repeated one: five counted
            QVERIFY(!call(request("GET", "/api/config", {pinHeader("22222" + QByteArray::number(i))})).hasHeader("Retry-After"));
        QVERIFY(call(request("GET", "/api/config", {pinHeader("333333")})).hasHeader("Retry-After"));
    }

    void throttleIgnoresRequestsWithoutPin()
    {
        startServer();
        // Requests without an X-Pin header are refused but never counted, so five wrong PINs
        // afterwards are still free.
        for (int i = 0; i < 20; ++i) {
            const Reply r = call(request("GET", "/favicon.ico"));
            QCOMPARE(r.status, 401);
            QVERIFY(!r.hasHeader("Retry-After"));
        }
        for (int i = 0; i < 5; ++i)
            QVERIFY(!call(request("GET", "/api/config", {pinHeader("44444" + QByteArray::number(i))})).hasHeader("Retry-After"));
        QCOMPARE(call(request("GET", "/api/config", {pinHeader()})).status, 200);
    }

    void throttleOtherAddressNotSlowed()
    {
        {
            Conn probe;
            if (!probe.open(freePort(), "127.0.0.2") && errno == EADDRNOTAVAIL)
                QSKIP("127.0.0.2 is not a local address here");
        }
        startServer();
        for (int i = 0; i < 6; ++i)
            call(request("GET", "/api/config", {pinHeader("55555" + QByteArray::number(i))}));
        Reply locked = call(request("GET", "/api/config", {pinHeader()}));
        QCOMPARE(locked.status, 401);
        // With default limits the sixth failure from this address gives a delay above 20 s.
        QVERIFY(locked.header("Retry-After").toInt() > 20);

        // The throttle is kept per client address: a second address gets the right PIN accepted
        // and a wrong one refused without delay.
        const Reply other = call(request("GET", "/api/config", {pinHeader()}), "127.0.0.2");
        QVERIFY(other.ok);
        QCOMPARE(other.status, 200);
        const Reply otherWrong = call(request("GET", "/api/config", {pinHeader("666666")}), "127.0.0.2");
        QCOMPARE(otherWrong.status, 401);
        QVERIFY(!otherWrong.hasHeader("Retry-After"));

        locked = call(request("GET", "/api/config", {pinHeader()}));
        QCOMPARE(locked.status, 401);
    }

    void throttleSuccessResets()
    {
        startServer();
        for (int i = 0; i < 5; ++i)
            call(request("GET", "/api/config", {pinHeader("77777" + QByteArray::number(i))}));
        QCOMPARE(call(request("GET", "/api/config", {pinHeader()})).status, 200);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!call(request("GET", "/api/config", {pinHeader("88888" + QByteArray::number(i))})).hasHeader("Retry-After"));
        QVERIFY(call(request("GET", "/api/config", {pinHeader("999999")})).hasHeader("Retry-After"));
    }

    void throttleTableBounded()
    {
        {
            Conn probe;
            if (!probe.open(freePort(), "127.0.0.2") && errno == EADDRNOTAVAIL)
                QSKIP("127.0.0.2 is not a local address here");
        }
        AdminServer::Limits limits;
        // With room for one address, a failure from a second address takes its place, so the first
        // address's lockout is forgotten.
        limits.pinTableSize = 1;
        startServer(limits);
        for (int i = 0; i < 6; ++i)
            call(request("GET", "/api/config", {pinHeader("12121" + QByteArray::number(i))}));
        QVERIFY(call(request("GET", "/api/config", {pinHeader()})).hasHeader("Retry-After"));
        // A second address takes the only place: the first one is forgotten.
        QCOMPARE(call(request("GET", "/api/config", {pinHeader("343434")}), "127.0.0.2").status, 401);
        QCOMPARE(call(request("GET", "/api/config", {pinHeader()})).status, 200);
    }

    // --- Malformed requests ---

    void headerTooLarge()
    {
        startServer();
        // A 9000-byte header gives 431, still with the CORS headers.
        const Reply r = call(request("GET", "/api/status", {"X-Big: " + QByteArray(9000, 'a')}));
        QVERIFY(r.ok);
        QCOMPARE(r.status, 431);
        verifyCors(r);
    }

    void malformedRequest()
    {
        startServer();
        // An unreadable Content-Length gives 400, and the server still serves a new connection
        // afterwards.
        const Reply r = call("GET /api/status HTTP/1.1\r\nHost: x\r\nContent-Length: zz\r\n\r\n");
        QVERIFY(r.ok);
        QCOMPARE(r.status, 400);
        verifyCors(r);
        QCOMPARE(call(request("GET", "/api/status")).status, 200);
    }

    // --- Media ---

    void media_data()
    {
        QTest::addColumn<QByteArray>("name");  // as requested
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");

        QTest::newRow("png") << QByteArray("logo.png") << 200 << QByteArray("image/png");
        QTest::newRow("JPG upper case") << QByteArray("Photo.JPG") << 200 << QByteArray("image/jpeg");
        QTest::newRow("jpeg") << QByteArray("a-b_c.jpeg") << 200 << QByteArray("image/jpeg");
        QTest::newRow("webp") << QByteArray("s.webp") << 200 << QByteArray("image/webp");
        QTest::newRow("gif") << QByteArray("s.gif") << 200 << QByteArray("image/gif");
        QTest::newRow("bmp") << QByteArray("s.bmp") << 200 << QByteArray("image/bmp");
        QTest::newRow("mp3") << QByteArray("azan.mp3") << 200 << QByteArray("audio/mpeg");
        QTest::newRow("wav") << QByteArray("s.wav") << 200 << QByteArray("audio/wav");
        QTest::newRow("m4a") << QByteArray("s.m4a") << 200 << QByteArray("audio/mp4");
        QTest::newRow("ogg") << QByteArray("s.ogg") << 200 << QByteArray("audio/ogg");
        QTest::newRow("two dots") << QByteArray("a.b.png") << 200 << QByteArray("image/png");
        QTest::newRow("unknown extension") << QByteArray("data.bin") << 200 << QByteArray("application/octet-stream");
        QTest::newRow("no extension") << QByteArray("noext") << 200 << QByteArray("application/octet-stream");
        // The query string is cut off before the name is looked up.
        QTest::newRow("query ignored") << QByteArray("logo.png?v=3") << 200 << QByteArray("image/png");
        // Hidden names, percent-encoded bytes, separators and parent references all give 404,
        // though files with some of those names exist in or beside the media folder.
        QTest::newRow("hidden") << QByteArray(".hidden.png") << 404 << QByteArray();
        QTest::newRow("space encoded") << QByteArray("sp%20ace.png") << 404 << QByteArray();
        QTest::newRow("non-ASCII") << QByteArray("%C3%A9.png") << 404 << QByteArray();
        QTest::newRow("parent") << QByteArray("../secret.png") << 404 << QByteArray();
        QTest::newRow("parent encoded") << QByteArray("..%2Fsecret.png") << 404 << QByteArray();
        QTest::newRow("sub folder") << QByteArray("sub/x.png") << 404 << QByteArray();
        QTest::newRow("folder") << QByteArray("sub") << 404 << QByteArray();
        QTest::newRow("empty") << QByteArray("") << 404 << QByteArray();
        QTest::newRow("missing") << QByteArray("missing.png") << 404 << QByteArray();
    }

    void media()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        // Each file holds "content of " plus its name, so the body shows which file was served.
        const QStringList files = {"logo.png", "Photo.JPG", "a-b_c.jpeg", "s.webp", "s.gif", "s.bmp", "azan.mp3", "s.wav",
                                   "s.m4a", "s.ogg", "a.b.png", "data.bin", "noext", ".hidden.png", "sp ace.png",
                                   QString::fromUtf8("\xc3\xa9.png"), "sub/x.png", "../secret.png"};
        // The sub folder makes "sub/x.png" and "sub" real, so their 404 comes from the name rules
        // and not from a missing file.
        QVERIFY(QDir().mkpath(mediaDir() + "/sub"));
        for (const QString &f : files) {
            QFile file(mediaDir() + '/' + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("content of " + f.toUtf8());
        }
        startServer();
        const Reply r = call(request("GET", "/media/" + name));
        QVERIFY(r.ok);
        QCOMPARE(r.status, status);
        verifyCors(r);
        if (status == 200) {
            QCOMPARE(r.header("Content-Type"), type);
            QCOMPARE(r.header("Cache-Control"), QByteArray("max-age=86400"));
            // The expected body uses the requested name with any query removed.
            QCOMPARE(r.body, "content of " + name.left(name.indexOf('?') < 0 ? name.size() : name.indexOf('?')));
        } else {
            QCOMPARE(r.body, QByteArray());
            // Refusals carry an explicit zero Content-Length, which lets readReply finish without
            // waiting for a close.
            QCOMPARE(r.header("Content-Length"), QByteArray("0"));
        }
    }

    void mediaLargeFile()
    {
        // 5 MiB plus 17 bytes spans many 64 KiB reads and is not a multiple of 4, so randomBytes'
        // tail bytes are covered too.
        const QByteArray data = randomBytes(5 * 1024 * 1024 + 17);
        QFile file(mediaDir() + "/big.mp3");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        startServer();
        const Reply r = call(request("GET", "/media/big.mp3"));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("Content-Length"), QByteArray::number(data.size()));
        QVERIFY(r.body == data);
    }

    void mediaWithoutFolder()
    {
        // The file exists, but an empty media path on the host still gives 404.
        QFile file(mediaDir() + "/logo.png");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        m_host->m_mediaPath.clear();
        startServer();
        const Reply r = call(request("GET", "/media/logo.png"));
        QCOMPARE(r.status, 404);
        verifyCors(r);
    }

    // --- Uploads ---

    void uploadNamedByMilliseconds()
    {
        // The sent name is not kept: the stored name is the clock's milliseconds since the epoch
        // plus the lower-cased extension, e.g. ".JPG" is saved as ".jpg".
        startServer();
        const Reply r = call(request("POST", "/api/media", {pinHeader(), "X-Filename: Foto%20Saya.JPG"}, "JPEG DATA"));
        QCOMPARE(r.status, 200);
        verifyCors(r);
        const QString name = QString::number(nowMs()) + ".jpg";
        QCOMPARE(name.size(), 17); // thirteen digits and ".jpg"
        QCOMPARE(r.body, QByteArray(R"({"name":")" + name.toUtf8() + R"("})"));
        QCOMPARE(mediaFiles(), QStringList{name});
        QFile f(mediaDir() + '/' + name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("JPEG DATA"));
    }

    void uploadExtension_data()
    {
        QTest::addColumn<QByteArrayList>("headers");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result"); // the error text, or the extension of the name

        // With no header or no dot the extension is empty, shown as "()" in the error.
        QTest::newRow("no header") << QByteArrayList{} << 400 << QStringLiteral("Jenis fail tidak disokong ()");
        QTest::newRow("no dot") << QByteArrayList{"X-Filename: gambar"} << 400 << QStringLiteral("Jenis fail tidak disokong ()");
        QTest::newRow("exe") << QByteArrayList{"X-Filename: virus.EXE"} << 400 << QStringLiteral("Jenis fail tidak disokong (.exe)");
        // Only the part after the last dot counts as the extension.
        QTest::newRow("png then exe") << QByteArrayList{"X-Filename: a.png.exe"} << 400 << QStringLiteral("Jenis fail tidak disokong (.exe)");
        // The name is percent-decoded before the extension is taken: "a%2E%2E" becomes "a..",
        // whose extension is ".".
        QTest::newRow("encoded dots") << QByteArrayList{"X-Filename: a%2E%2E"} << 400 << QStringLiteral("Jenis fail tidak disokong (.)");
        QTest::newRow("two dots") << QByteArrayList{"X-Filename: a.b.png"} << 200 << QStringLiteral(".png");
        QTest::newRow("mixed case") << QByteArrayList{"X-Filename: Azan.Mp3"} << 200 << QStringLiteral(".mp3");
        QTest::newRow("encoded name") << QByteArrayList{"X-Filename: %E6%B8%AC%E8%A9%A6.webp"} << 200 << QStringLiteral(".webp");
        QTest::newRow("encoded extension") << QByteArrayList{"X-Filename: a%2Em4a"} << 200 << QStringLiteral(".m4a");
        // Path parts in the sent name have no effect, since only the extension is kept.
        QTest::newRow("path in name") << QByteArrayList{"X-Filename: ..%2F..%2Fetc%2Fx.ogg"} << 200 << QStringLiteral(".ogg");
    }

    void uploadExtension()
    {
        QFETCH(QByteArrayList, headers);
        QFETCH(int, status);
        QFETCH(QString, result);
        startServer();
        const Reply r = call(request("POST", "/api/media", QByteArrayList{pinHeader()} + headers, "bytes"));
        QCOMPARE(r.status, status);
        verifyCors(r);
        // A refused upload must leave the media folder empty.
        if (status == 400) {
            QCOMPARE(errorOf(r), result);
            QCOMPARE(mediaFiles(), QStringList());
        } else {
            const QString name = QString::number(nowMs()) + result;
            QCOMPARE(mediaFiles(), QStringList{name});
        }
    }

    void uploadSameMillisecond()
    {
        // The clock stays on one millisecond, so the second and third uploads take ms+1 and ms+2
        // instead of overwriting the first.
        startServer();
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            const Reply r = call(request("POST", "/api/media", {pinHeader(), "X-Filename: a.png"}, "upload " + QByteArray::number(i)));
            QCOMPARE(r.status, 200);
            names << qs(r.json()["name"].get<std::string>());
        }
        const qint64 ms = nowMs();
        QCOMPARE(names, QStringList({QString::number(ms) + ".png", QString::number(ms + 1) + ".png",
                                     QString::number(ms + 2) + ".png"}));
        for (int i = 0; i < 3; ++i) {
            QFile f(mediaDir() + '/' + names[i]);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), "upload " + QByteArray::number(i));
        }
        QCOMPARE(mediaFiles().size(), 3);
    }

    void uploadLimit_data() { bodyLimitRows(qint64(AdminServer::kMediaBodyLimit)); }

    void uploadLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, chunked);
        QFETCH(int, status);
        startServer();
        const QByteArray data = randomBytes(size);
        const quint16 port = m_port;
        // data is captured by reference; offThread returns only after the worker ends, so the
        // buffer outlives every use.
        const Reply r = offThread([&data, chunked, status, port] {
            Conn c;
            if (!c.open(port))
                return Reply{};
            if (chunked) {
                c.send(request("POST", "/api/media", {pinHeader(), "X-Filename: big.mp3", "Transfer-Encoding: chunked"}));
                c.send(chunkedBody(data));
            } else if (status == 500) {
                // Judged from Content-Length: the answer comes before the body.
                c.send(request("POST", "/api/media",
                               {pinHeader(), "X-Filename: big.mp3", "Content-Length: " + QByteArray::number(data.size())}));
            } else {
                c.send(request("POST", "/api/media", {pinHeader(), "X-Filename: big.mp3"}, data));
            }
            return c.readReply(60000);
        });
        QVERIFY(r.ok);
        QCOMPARE(r.status, status);
        verifyCors(r);
        if (status == 500) {
            QCOMPARE(r.body, QByteArray(R"({"error":"Fail terlalu besar"})"));
            // QTRY_COMPARE retries because the temporary file may be removed a moment after the
            // answer is sent.
            QTRY_COMPARE(mediaFiles(), QStringList()); // no media file and no temporary file
        } else {
            const QString name = QString::number(nowMs()) + ".mp3";
            QCOMPARE(mediaFiles(), QStringList{name});
            QFile f(mediaDir() + '/' + name);
            QCOMPARE(f.size(), size);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == data);
        }
    }

    void uploadWithoutPinWritesNothing()
    {
        startServer();
        // Without a PIN the 100000-byte body is never written, not even to a temporary file.
        const Reply r = call(request("POST", "/api/media", {"X-Filename: a.png"}, QByteArray(100000, 'x')));
        QCOMPARE(r.status, 401);
        QCOMPARE(mediaFiles(), QStringList());
    }

    void uploadWithoutMediaFolder()
    {
        // An empty media path makes an upload fail with 500 and the host's folder error text.
        m_host->m_mediaPath.clear();
        startServer();
        const Reply r = call(request("POST", "/api/media", {pinHeader(), "X-Filename: a.png"}, "x"));
        QCOMPARE(r.status, 500);
        QCOMPARE(errorOf(r), QStringLiteral("Folder media tidak tersedia"));
        verifyCors(r);
    }

    void uploadCutLeavesNothing()
    {
        // A ".upload-" temporary file appears while the body is still partial, and disconnecting
        // must remove it; QTRY_COMPARE turns the event loop so the server can act.
        startServer();
        Conn c;
        QVERIFY(c.open(m_port));
        QVERIFY(c.send(request("POST", "/api/media", {pinHeader(), "X-Filename: a.png", "Content-Length: 1000000"})));
        QVERIFY(c.send(QByteArray(32 * 1024, 'x')));
        QTRY_COMPARE(mediaFiles().size(), 1); // the temporary file
        QVERIFY(mediaFiles().constFirst().startsWith(QLatin1String(".upload-")));
        c.close();
        QTRY_COMPARE(mediaFiles(), QStringList());
    }

    // --- Expect: 100-continue ---

    void expectContinue()
    {
        // The server must send 100 Continue before the body; the client waits for it with
        // stopAtInterim, then sends 5000 bytes and reads the final answer.
        startServer();
        const quint16 port = m_port;
        const auto [interim, last] = offThread([port] {
            Conn c;
            if (!c.open(port))
                return std::pair<Reply, Reply>{};
            const QByteArray body(5000, 'z');
            c.send(request("POST", "/api/media",
                           {pinHeader(), "X-Filename: a.wav", "Expect: 100-continue", "Content-Length: 5000"}));
            Reply first = c.readReply(5000, true);
            c.send(body);
            return std::pair<Reply, Reply>{first, c.readReply()};
        });
        QCOMPARE(interim.status, 100);
        QCOMPARE(last.status, 200);
        QCOMPARE(mediaFiles(), QStringList{QString::number(nowMs()) + ".wav"});
    }

    void expectContinueRefused_data()
    {
        // The first list item is the request line; every row must be refused from its headers
        // alone, before any body, with no 100 sent.
        QTest::addColumn<QByteArrayList>("headers");
        QTest::addColumn<int>("status");
        QTest::newRow("wrong PIN") << QByteArrayList{"POST /api/media", pinHeader("000000"), "X-Filename: a.png", "Content-Length: 5000"} << 401;
        QTest::newRow("no PIN") << QByteArrayList{"POST /api/config", "Content-Length: 5000"} << 401;
        QTest::newRow("bad extension") << QByteArrayList{"POST /api/media", pinHeader(), "X-Filename: a.txt", "Content-Length: 5000"} << 400;
        // These lengths are one byte over 25 MiB and 2 MiB.
        QTest::newRow("upload too large") << QByteArrayList{"POST /api/media", pinHeader(), "X-Filename: a.png", "Content-Length: 26214401"} << 500;
        QTest::newRow("config too large") << QByteArrayList{"POST /api/config", pinHeader(), "Content-Length: 2097153"} << 500;
    }

    void expectContinueRefused()
    {
        QFETCH(QByteArrayList, headers);
        QFETCH(int, status);
        startServer();
        // takeFirst removes the request line, so only headers remain in the list.
        const QList<QByteArray> line = headers.takeFirst().split(' ');
        const Reply r = call(request(line[0], line[1], headers + QByteArrayList{"Expect: 100-continue"}));
        QVERIFY(r.ok);
        QCOMPARE(r.interim, QList<int>());
        QCOMPARE(r.status, status);
        verifyCors(r);
        QCOMPARE(mediaFiles(), QStringList());
        QCOMPARE(m_host->m_saves, 0);
    }

    // --- POST /api/config ---

    void configVersion()
    {
        // The stored version is the host's 5 + 1 = 6, not the 99 in the body; unknown keys inside
        // config are kept, keys beside it are ignored, and without a mode setMode is never called.
        m_host->m_config = MasjidConfig(ordered_json{{"version", 5}});
        startServer();
        const Reply r = call(request("POST", "/api/config", {pinHeader(), "Content-Type: application/json"},
                                     R"({"config":{"version":99,"name":"Baru","extra":[1,2]},"other":true})"));
        QCOMPARE(r.status, 200);
        verifyCors(r);
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(r.body, QByteArray(R"({"ok":true,"version":6})"));
        QCOMPARE(m_host->m_config.version(), 6);
        QCOMPARE(m_host->m_config.name(), QStringLiteral("Baru"));
        QCOMPARE(m_host->m_config.data()["extra"], ordered_json({1, 2}));
        QCOMPARE(m_host->m_modeCalls, QStringList());
    }

    void configMode_data()
    {
        QTest::addColumn<QByteArray>("mode"); // JSON text
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("modeAfter");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("masjid") << QByteArray(R"("masjid")") << 200 << QStringLiteral("masjid") << QStringList{"masjid"};
        QTest::newRow("rumah") << QByteArray(R"("rumah")") << 200 << QStringLiteral("rumah") << QStringList{"rumah"};
        // A mode the host refuses gives 403, but the content saved before it stands.
        QTest::newRow("refused") << QByteArray(R"("pejabat")") << 403 << QStringLiteral("rumah") << QStringList{"pejabat"};
        // A mode that is not a string is skipped without calling setMode, and the save still
        // answers 200.
        QTest::newRow("not a string") << QByteArray("5") << 200 << QStringLiteral("rumah") << QStringList{};
        QTest::newRow("null") << QByteArray("null") << 200 << QStringLiteral("rumah") << QStringList{};
    }

    void configMode()
    {
        QFETCH(QByteArray, mode);
        QFETCH(int, status);
        QFETCH(QString, modeAfter);
        QFETCH(QStringList, calls);
        startServer();
        const Reply r = call(request("POST", "/api/config", {pinHeader()}, R"({"config":{"name":"Dengan mod"},"mode":)" + mode + "}"));
        QCOMPARE(r.status, status);
        verifyCors(r);
        if (status == 403)
            QCOMPARE(r.body, QByteArray(R"({"error":"Mod paparan tidak sah"})"));
        else
            QCOMPARE(r.body, QByteArray(R"({"ok":true,"version":2})"));
        QCOMPARE(m_host->m_mode, modeAfter);
        QCOMPARE(m_host->m_modeCalls, calls);
        // The content stays saved whatever became of the mode.
        QCOMPARE(m_host->m_saves, 1);
        QCOMPARE(m_host->m_config.name(), QStringLiteral("Dengan mod"));
        QCOMPARE(m_host->m_config.version(), 2);
    }

    void configBadBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("config=1");
        QTest::newRow("cut JSON") << QByteArray(R"({"config":{"name":"x")");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("string") << QByteArray(R"("config")");
        QTest::newRow("no config") << QByteArray(R"({"mode":"masjid"})");
        QTest::newRow("config a number") << QByteArray(R"({"config":5})");
        QTest::newRow("config an array") << QByteArray(R"({"config":[{"name":"x"}]})");
        QTest::newRow("config null") << QByteArray(R"({"config":null})");
        QTest::newRow("invalid UTF-8") << QByteArray("{\"config\":{\"name\":\"\xff\xfe\"}}");
        // 100000 nested arrays must give the same 500 as the other bad bodies.
        QTest::newRow("deep nesting") << QByteArray(R"({"config":{"a":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}}");
    }

    void configBadBody()
    {
        QFETCH(QByteArray, body);
        // Every bad body must give 500 with an error text and leave the stored document, version
        // and mode untouched.
        m_host->m_config = MasjidConfig(ordered_json{{"version", 3}, {"name", "Lama"}});
        startServer();
        const Reply r = call(request("POST", "/api/config", {pinHeader()}, body));
        QCOMPARE(r.status, 500);
        verifyCors(r);
        QVERIFY(errorOf(r) != QLatin1String("<no error text>"));
        QCOMPARE(m_host->m_saves, 0);
        QCOMPARE(m_host->m_config.version(), 3);
        QCOMPARE(m_host->m_config.name(), QStringLiteral("Lama"));
        QCOMPARE(m_host->m_modeCalls, QStringList());
    }

    void configStoreFailure()
    {
        // saveMasjid fails with its scripted text, and the server passes that text on as the
        // error.
        m_host->m_failStore = true;
        startServer();
        const Reply r = call(request("POST", "/api/config", {pinHeader()}, R"({"config":{"name":"Gagal"},"mode":"masjid"})"));
        QCOMPARE(r.status, 500);
        QCOMPARE(errorOf(r), QStringLiteral("Simpanan gagal (ujian)"));
        QCOMPARE(m_host->m_modeCalls, QStringList()); // stops at the failed save
    }

    void configModeStoreFailure()
    {
        // A failed mode save also gives 500 with the host's own text.
        m_host->m_failModeStore = true;
        startServer();
        const Reply r = call(request("POST", "/api/config", {pinHeader()}, R"({"config":{"name":"X"},"mode":"masjid"})"));
        QCOMPARE(r.status, 500);
        QCOMPARE(errorOf(r), QStringLiteral("Simpanan tetapan gagal (ujian)"));
    }

    void configLimit_data() { bodyLimitRows(qint64(AdminServer::kConfigBodyLimit)); }

    void configLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, chunked);
        QFETCH(int, status);
        startServer();
        const QByteArray body = configBodyOfSize(size);
        // The body is exactly size bytes and valid JSON, so only its size can cause a refusal.
        QCOMPARE(body.size(), size);
        QVERIFY(!ordered_json::parse(body.toStdString(), nullptr, false).is_discarded());
        const QByteArray raw = chunked ? request("POST", "/api/config", {pinHeader(), "Transfer-Encoding: chunked"}) + chunkedBody(body)
                                       : request("POST", "/api/config", {pinHeader()}, body);
        const Reply r = call(raw);
        QVERIFY(r.ok);
        QCOMPARE(r.status, status);
        verifyCors(r);
        if (status == 200) {
            QCOMPARE(m_host->m_config.name(), QStringLiteral("Besar"));
        } else {
            QCOMPARE(errorOf(r), QStringLiteral("Fail terlalu besar"));
            QCOMPARE(m_host->m_saves, 0);
        }
    }

    // --- Slow and stuck clients ---

    void slowClientEvicted_data()
    {
        QTest::addColumn<bool>("inBody"); // which time-out applies: the header's or the body chunk's
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<QByteArray>("drip"); // sent every 100 ms
        QTest::newRow("header line, a byte at a time") << false << QByteArray("GET /api/status HTTP/1.1\r\n")
                                                       << QByteArray("X");
        QTest::newRow("upload body, ten bytes at a time")
            << true << request("POST", "/api/media", {pinHeader(), "X-Filename: a.png", "Content-Length: 100000"})
            << QByteArray("0123456789");
    }

    void slowClientEvicted()
    {
        QFETCH(bool, inBody);
        QFETCH(QByteArray, opening);
        QFETCH(QByteArray, drip);
        // Each row shortens only the time-out under test to 300 ms, then the client keeps sending
        // every 100 ms until the server closes.
        AdminServer::Limits limits;
        (inBody ? limits.bodyChunkTimeout : limits.headerTimeout) = 300ms;
        startServer(limits);
        const quint16 port = m_port;
        const qint64 elapsed = offThread([port, opening, drip]() -> qint64 {
            Conn c;
            if (!c.open(port))
                return -1;
            QElapsedTimer t;
            t.start();
            c.send(opening);
            for (int i = 0; i < 50; ++i) {
                if (!c.send(drip))
                    return t.elapsed();
                if (c.waitClosed(100))
                    return t.elapsed();
            }
            // -2 marks 50 rounds, about 5 s, without the server closing.
            return -2;
        });
        QVERIFY2(elapsed >= 250 && elapsed < 3000, qPrintable(QString::number(elapsed)));
        QTRY_COMPARE(mediaFiles(), QStringList());
        // Still serving others.
        QCOMPARE(call(request("GET", "/api/status")).status, 200);
    }

    void connectionCap()
    {
        AdminServer::Limits limits;
        // With two connections allowed, a third is closed by the server; once one of the first two
        // closes, a new request is served.
        limits.maxConnections = 2;
        startServer(limits);
        Conn a, b, c;
        QVERIFY(a.open(m_port));
        QVERIFY(b.open(m_port));
        // The pause lets the server accept the first two connections before the third arrives.
        QTest::qWait(200);
        QVERIFY(c.open(m_port));
        QVERIFY(offThread([&c] { return c.waitClosed(3000); }));
        a.close();
        QTest::qWait(200);
        QCOMPARE(call(request("GET", "/api/status")).status, 200);
    }

    void displayKeepsTicking()
    {
        // The UI thread never waits for a client: a timer keeps firing while
        // a client sits on a half-sent upload.
        startServer();
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(10);
        Conn c;
        QVERIFY(c.open(m_port));
        QVERIFY(c.send(request("POST", "/api/media", {pinHeader(), "X-Filename: a.png", "Content-Length: 1000000"})));
        QVERIFY(c.send(QByteArray(1000, 'x')));
        QTest::qWait(500);
        // 500 ms with a 10 ms timer allows up to 50 ticks; requiring 20 leaves room on a busy
        // machine.
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QCOMPARE(call(request("GET", "/api/status")).status, 200);
    }

    // --- Ports ---

    void secondCopyTakesNextPort()
    {
        quint16 base = 0;
        // Two adjacent free ports are found and then released, so the first server takes base and
        // the second finds it in use and moves to base + 1.
        const QList<int> held = holdConsecutivePorts(2, &base);
        QCOMPARE(held.size(), 2);
        releasePorts(held);
        AdminServer first(*m_host, *m_clock, base);
        first.start();
        QCOMPARE(first.port(), int(base));
        AdminServer second(*m_host, *m_clock, base);
        second.start();
        QVERIFY(second.listening());
        QCOMPARE(second.port(), int(base) + 1);
        QVERIFY(!second.startError());
        m_port = base;
        QCOMPARE(call(request("GET", "/api/status")).status, 200);
        m_port = base + 1;
        QCOMPARE(call(request("GET", "/api/status")).status, 200);
    }

    void allTenPortsTaken()
    {
        quint16 base = 0;
        const QList<int> held = holdConsecutivePorts(10, &base);
        QCOMPARE(held.size(), 10);
        LogCapture log;
        // All ten ports from base to base + 9 are taken: the server logs one "Port N: " line for
        // each, reports the range in startError and keeps base as its port.
        AdminServer server(*m_host, *m_clock, base);
        server.start();
        // Released only after start(), so every port is still taken while the server tries it.
        releasePorts(held);
        QVERIFY(!server.listening());
        QCOMPARE(server.port(), int(base));
        QVERIFY(server.startError().has_value());
        QCOMPARE(*server.startError(),
                 QString::fromUtf8("Port %1\xe2\x80\x93%2 sedang digunakan oleh program lain. Pastikan aplikasi ini "
                                   "tidak dibuka dua kali (semak Task Manager).")
                     .arg(base)
                     .arg(base + 9));
        const QStringList lines = log.lines();
        for (int p = base; p < base + 10; ++p) {
            const QString prefix = QStringLiteral("Port %1: ").arg(p);
            QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); }),
                     qPrintable(prefix));
        }
    }

    void defaultPortIs8765()
    {
        // Without a port argument the server uses 8765, and nothing is bound until start().
        AdminServer server(*m_host, *m_clock);
        QCOMPARE(server.port(), 8765);
        QVERIFY(!server.listening());
        QVERIFY(!server.startError());
    }

    // --- Lifetime ---

    void destroyWithRequestInFlight()
    {
        startServer();
        const quint16 port = m_port;
        // The client runs while this thread does not process events, so its request stays queued
        // for this thread until after the server is destroyed.
        auto client = std::async(std::launch::async, [port] {
            Conn c;
            if (!c.open(port))
                return Reply{};
            c.send(request("POST", "/api/test-sound", {pinHeader()}));
            return c.readReply(5000);
        });
        // Without turning the event loop: the request waits for the UI thread.
        std::this_thread::sleep_for(300ms);
        m_server.reset();
        QTest::qWait(200); // the queued call runs now, against a server that is gone
        const Reply r = client.get();
        // The queued call must neither answer the client nor play the azan once the server is
        // gone.
        QVERIFY(!r.ok);
        QCOMPARE(m_host->m_plays, 0);
    }

    void destroyDuringUpload()
    {
        startServer();
        Conn c;
        QVERIFY(c.open(m_port));
        QVERIFY(c.send(request("POST", "/api/media", {pinHeader(), "X-Filename: a.png", "Content-Length: 1000000"})));
        QVERIFY(c.send(QByteArray(32 * 1024, 'x')));
        QTRY_COMPARE(mediaFiles().size(), 1);
        m_server.reset();
        // Destroying the server mid-upload removes the temporary file at once, without QTRY, and
        // closes the client's connection.
        QCOMPARE(mediaFiles(), QStringList());
        QVERIFY(offThread([&c] { return c.waitClosed(3000); }));
    }

    void stopThenDestroy()
    {
        startServer();
        QCOMPARE(call(request("GET", "/api/status")).status, 200);
        // After stop(), a new connection is either refused or closed within 2 s.
        m_server->stop();
        QVERIFY(!m_server->listening());
        const quint16 port = m_port;
        QVERIFY(offThread([port] {
            Conn c;
            return !c.open(port) || c.waitClosed(2000);
        }));
        m_server.reset();
    }
};

QTEST_GUILESS_MAIN(TestAdminServer)
#include "tst_admin_server.moc"
