/*
 * Serves scripted HTTP/1.1 answers on the loopback interface. Each accepted socket gets a
 * Connection that buffers bytes until one whole request has arrived: the head, then a
 * Content-Length or chunked body. The server then records the request, picks a Reply through
 * replyFor and writes it with answer, which closes or aborts the connection. A handler set with
 * setHandler outranks exact routes, which outrank the longest matching prefix route; with none of
 * these the answer is a 404 JSON body. Sockets are parented to the server and deleted once they
 * disconnect, and each Connection is parented to its socket.
 */
#include "fake_http_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Maps a status code to the phrase for the status line. Any code not listed, such as 418, gets the
// generic "Status", so the status line stays well formed.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

/// Reads one HTTP/1.1 request from a connection as its bytes arrive. Each
/// connection carries one request: every answer closes it.
class Connection : public QObject
{
public:
    // NeedMore means keep waiting for bytes, Done means a whole request was parsed into the
    // caller's Request, and Bad means the head is malformed or oversized, which the server answers
    // with 400.
    enum class Result { NeedMore, Done, Bad };

    // Parented to the socket, so the Connection is deleted along with it.
    explicit Connection(QTcpSocket *socket) : QObject(socket), m_socket(socket) {}

    // Called on each readyRead: appends whatever the socket holds, parses the head once, then
    // tries to finish the body. After any result other than NeedMore, m_complete makes later calls
    // return NeedMore without reading, so a second request on the same socket is never parsed.
    Result feed(FakeHttpServer::Request *out)
    {
        if (m_complete)
            return Result::NeedMore; // one request per connection
        m_buffer += m_socket->readAll();
        if (!m_headerDone) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                // A head still lacking its blank line is tolerated up to 1024 * 1024 = 1048576
                // buffered bytes; past that the request is Bad rather than buffered further.
                if (m_buffer.size() <= 1024 * 1024)
                    return Result::NeedMore;
                m_complete = true;
                return Result::Bad;
            }
            if (!parseHead(m_buffer.left(end))) {
                m_complete = true;
                return Result::Bad;
            }
            // Removes the head and its 4-byte CRLFCRLF, so the buffer starts at the body.
            m_buffer.remove(0, end + 4);
            m_headerDone = true;
            // A client sending Expect: 100-continue may hold back the body until it sees this
            // interim line.
            if (m_request.headers.value("expect").toLower() == "100-continue")
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        // parseHead sets chunked mode or a length, never both, so chunked takes precedence over
        // Content-Length.
        const Result r = m_chunked ? readChunked() : readLength();
        if (r != Result::NeedMore)
            m_complete = true;
        // The request is copied out only on Done; on Bad the caller's Request stays untouched.
        if (r == Result::Done)
            *out = m_request;
        return r;
    }

private:
    // Splits on LF and trims each line, so both CRLF and bare LF endings are accepted. The request
    // line must have exactly three space-separated parts ending in an HTTP/1.x version, e.g. "GET
    // /zones HTTP/1.1".
    bool parseHead(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
            return false;
        m_request.method = requestLine[0];
        m_request.target = QString::fromLatin1(requestLine[1]);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (line.isEmpty())
                continue;
            const qsizetype colon = line.indexOf(':');
            // A header line with no colon, or one that starts with a colon, makes the whole
            // request Bad.
            if (colon <= 0)
                return false;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // Repeated header names are joined into one value: two Accept lines "a" and "b" become
            // "a, b".
            auto it = m_request.headers.find(name);
            if (it == m_request.headers.end())
                m_request.headers.insert(name, value);
            else
                *it += ", " + value;
        }
        // A Content-Length is accepted only if it parses as a non-negative integer; with neither
        // header, the body length stays 0.
        if (m_request.headers.value("transfer-encoding").toLower().contains("chunked")) {
            m_chunked = true;
        } else if (m_request.headers.contains("content-length")) {
            bool ok = false;
            m_contentLength = m_request.headers.value("content-length").toLongLong(&ok);
            if (!ok || m_contentLength < 0)
                return false;
        }
        return true;
    }

    // Waits until the buffer holds m_contentLength bytes. Bytes beyond them stay in the buffer and
    // are never read.
    Result readLength()
    {
        if (m_buffer.size() < m_contentLength)
            return Result::NeedMore;
        m_request.body = m_buffer.left(m_contentLength);
        m_buffer.remove(0, m_contentLength);
        return Result::Done;
    }

    // Consumes complete chunks in a loop: a hex size line (anything after ';' is dropped), then
    // the data, then CRLF. A chunk is taken only when all lineEnd + 2 + size + 2 bytes are
    // present; "5\r\nhello\r\n" needs 1 + 2 + 5 + 2 = 10. Chunks taken in earlier calls stay in
    // m_request.body.
    Result readChunked()
    {
        for (;;) {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n");
            if (lineEnd < 0)
                return Result::NeedMore;
            QByteArray sizeText = m_buffer.left(lineEnd);
            if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
                sizeText.truncate(semi);
            bool ok = false;
            const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return Result::Bad;
            // The search starts at the CRLF of the "0" line, so with no trailers "0\r\n\r\n"
            // already counts as finished.
            if (size == 0) // the trailers, if any, end with an empty line
                return m_buffer.indexOf("\r\n\r\n", lineEnd) >= 0 ? Result::Done : Result::NeedMore;
            if (m_buffer.size() < lineEnd + 2 + size + 2)
                return Result::NeedMore;
            m_request.body += m_buffer.mid(lineEnd + 2, size);
            m_buffer.remove(0, lineEnd + 2 + size + 2);
        }
    }

    QTcpSocket *m_socket;
    QByteArray m_buffer;
    bool m_headerDone = false;
    bool m_complete = false;
    bool m_chunked = false;
    qint64 m_contentLength = 0;
    FakeHttpServer::Request m_request;
};

// Writes one reply and ends the connection. A socket that is no longer connected, such as one
// whose client gave up during a delay, gets nothing. hangUp aborts with no bytes sent; neverAnswer
// leaves the socket open with no timer, so only the client can close it.
void answer(QTcpSocket *socket, const FakeHttpServer::Reply &reply)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (reply.hangUp) {
        socket->abort();
        return;
    }
    if (reply.neverAnswer)
        return; // kept open until the client gives up
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    // Content-Length is sent even for an empty body, and Connection: close keeps to one request
    // per connection.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    socket->disconnectFromHost(); // after the bytes are written
}

} // namespace

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    // Stops accepting connections; sockets already accepted are children of this object and are
    // destroyed with it.
    m_server->close();
}

bool FakeHttpServer::start()
{
    // A second start keeps the port that is already bound.
    if (m_server->isListening())
        return true;
    // Port 0 lets the system pick a free port, which port() reports afterwards.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 FakeHttpServer::port() const
{
    return m_server->serverPort();
}

QString FakeHttpServer::baseUrl() const
{
    // Uses the numeric address that start listens on, so no host name lookup is involved.
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeHttpServer::route(const QString &target, const Reply &reply)
{
    // Replaces any reply already set for the same exact target.
    m_routes.insert(target, reply);
}

void FakeHttpServer::routePrefix(const QString &prefix, const Reply &reply)
{
    // Registering the same prefix again replaces its reply in place instead of adding a duplicate.
    for (auto &p : m_prefixRoutes) {
        if (p.first == prefix) {
            p.second = reply;
            return;
        }
    }
    m_prefixRoutes.append({prefix, reply});
}

void FakeHttpServer::setHandler(std::function<Reply(const Request &)> handler)
{
    m_handler = std::move(handler);
}

void FakeHttpServer::clearRoutes()
{
    m_routes.clear();
    m_prefixRoutes.clear();
    // Recorded requests are kept; clearRequests empties them separately.
    m_handler = nullptr;
}

int FakeHttpServer::count(const QString &targetPrefix) const
{
    int n = 0;
    // An empty prefix matches every target, so count("") is the number of recorded requests.
    for (const Request &r : m_requests) {
        if (r.target.startsWith(targetPrefix))
            ++n;
    }
    return n;
}

FakeHttpServer::Reply FakeHttpServer::replyFor(const Request &r) const
{
    // When a handler is set, it answers every request and no route is consulted.
    if (m_handler)
        return m_handler(r);
    if (const auto it = m_routes.constFind(r.target); it != m_routes.constEnd())
        return *it;
    // The longest matching prefix wins, so specific routes can sit beside
    // general ones in any order.
    const Reply *best = nullptr;
    qsizetype bestLength = -1;
    for (const auto &p : m_prefixRoutes) {
        // For the target "/v2/solat/X?year=1", both "/v2" and "/v2/solat" match; the second (9
        // characters) beats the first (3). Because the comparison is strict, the
        // earlier-registered of two equally long prefixes wins.
        if (r.target.startsWith(p.first) && p.first.size() > bestLength) {
            best = &p.second;
            bestLength = p.first.size();
        }
    }
    if (best)
        return *best;
    Reply notFound;
    notFound.status = 404;
    notFound.body = R"({"error":"not found"})";
    return notFound;
}

void FakeHttpServer::onNewConnection()
{
    // One newConnection signal can stand for several sockets, so every pending one is drained.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto *conn = new Connection(socket);
        // Once disconnected, the socket deletes itself, taking its Connection child with it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // NeedMore waits for more bytes; Bad and Done each answer once and then stop listening for
        // reads.
        auto onReadable = [this, socket, conn] {
            Request request;
            switch (conn->feed(&request)) {
            case Connection::Result::NeedMore:
                return;
            case Connection::Result::Bad: {
                Reply bad;
                bad.status = 400;
                bad.body = R"({"error":"bad request"})";
                answer(socket, bad);
                break;
            }
            case Connection::Result::Done: {
                // Recorded before the reply is chosen, so requests() already includes this request
                // when a handler runs.
                m_requests.append(request);
                const Reply reply = replyFor(request);
                // The timer uses the socket as its context, so if the socket is deleted first the
                // delayed answer is never sent.
                if (reply.delayMs > 0)
                    QTimer::singleShot(reply.delayMs, socket, [socket, reply] { answer(socket, reply); });
                else
                    answer(socket, reply);
                break;
            }
            }
            // One request per connection: whatever else arrives is ignored.
            disconnect(socket, &QTcpSocket::readyRead, conn, nullptr);
        };
        connect(socket, &QTcpSocket::readyRead, conn, onReadable);
        // Bytes buffered before the readyRead connection was made may not raise the signal again,
        // so a zero-delay timer feeds them on the next event-loop turn.
        if (socket->bytesAvailable() > 0)
            QTimer::singleShot(0, conn, onReadable);
    }
}
