#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;

/// @brief A scriptable HTTP/1.1 server on 127.0.0.1 that tests start
/// themselves: a stand-in for the prayer-time data service and the
/// IP-geolocation service.
///
/// Answers are chosen per request path (query included), first by an exact
/// route, then by a path-prefix route, else 404. Every request is recorded.
class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int delayMs = 0;        ///< answer after this delay
        bool hangUp = false;    ///< close the connection without answering
        bool neverAnswer = false; ///< keep the connection open, never answer
    };
    struct Request
    {
        QByteArray method;
        QString target; ///< path with query, as sent
        QMap<QByteArray, QByteArray> headers; ///< lower-case names
        QByteArray body;
    };

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    /// Listens on 127.0.0.1 at a free port chosen by the system.
    bool start();
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString baseUrl() const; ///< "http://127.0.0.1:<port>"

    /// The same answer for every request to @p target (path with query).
    void route(const QString &target, const Reply &reply);
    /// Answers every target beginning with @p prefix (after exact routes).
    void routePrefix(const QString &prefix, const Reply &reply);
    /// A handler decides per request; takes precedence over the routes.
    void setHandler(std::function<Reply(const Request &)> handler);
    void clearRoutes();

    [[nodiscard]] const QList<Request> &requests() const { return m_requests; }
    [[nodiscard]] int count(const QString &targetPrefix) const;
    void clearRequests() { m_requests.clear(); }

private:
    void onNewConnection();
    [[nodiscard]] Reply replyFor(const Request &r) const;

    QTcpServer *m_server;
    QMap<QString, Reply> m_routes;
    QList<QPair<QString, Reply>> m_prefixRoutes;
    std::function<Reply(const Request &)> m_handler;
    QList<Request> m_requests;
};

/// Convenience constructors.
inline FakeHttpServer::Reply jsonReply(const QByteArray &body, int status = 200)
{
    FakeHttpServer::Reply r;
    r.status = status;
    r.body = body;
    return r;
}
