/*
 * Answers one-off position requests through Qt Positioning. On Qt versions with permission
 * support, currentPosition first settles the location permission. request then makes a fresh
 * default source parented to m_context, wires its update, error and a watchdog timer to a single
 * finish lambda, and asks for one update. Every answer, a position or none, goes through
 * answerLater on a zero-delay timer owned by m_context. So the callback never runs inside the
 * caller's own call, and never after the provider is destroyed.
 */
#include "qt_position_provider.h"

#include <QCoreApplication>
#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QLoggingCategory>
#include <QTimer>

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QPermissions>
#endif

Q_LOGGING_CATEGORY(lcPosition, "zentari.position")

namespace {
using Coords = std::optional<std::pair<double, double>>;

/// The answer always comes on a later turn of the event loop.
void answerLater(QObject *context, std::function<void(Coords)> done, Coords value)
{
    // The timer belongs to the context: if the context is destroyed first, done is never called.
    QTimer::singleShot(0, context, [done = std::move(done), value] { done(value); });
}
} // namespace

QtPositionProvider::QtPositionProvider()
    : m_context(std::make_unique<QObject>())
{
}

QtPositionProvider::~QtPositionProvider() = default;

void QtPositionProvider::currentPosition(int timeoutMs, std::function<void(Coords)> done)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QLocationPermission permission;
    permission.setAccuracy(QLocationPermission::Approximate);
    permission.setAvailability(QLocationPermission::WhenInUse);
    switch (qApp->checkPermission(permission)) {
    case Qt::PermissionStatus::Granted:
        break;
    case Qt::PermissionStatus::Denied:
        // Refused (for good): never asked again.
        answerLater(m_context.get(), std::move(done), std::nullopt);
        return;
    case Qt::PermissionStatus::Undetermined:
        // Not yet granted: ask once for this request.
        qApp->requestPermission(permission, m_context.get(),
                                [this, timeoutMs, done = std::move(done)](const QPermission &p) mutable {
                                    // The permission callback also runs under m_context, so it is
                                    // dropped together with the provider; this keeps the captured
                                    // this valid whenever it runs.
                                    if (p.status() == Qt::PermissionStatus::Granted)
                                        request(timeoutMs, std::move(done));
                                    else
                                        answerLater(m_context.get(), std::move(done), std::nullopt);
                                });
        return;
    }
#endif
    request(timeoutMs, std::move(done));
}

void QtPositionProvider::request(int timeoutMs, std::function<void(Coords)> done)
{
    // The parent m_context deletes the source together with the provider if finish never runs.
    QGeoPositionInfoSource *source = QGeoPositionInfoSource::createDefaultSource(m_context.get());
    if (!source) {
        qCDebug(lcPosition) << "no position source";
        answerLater(m_context.get(), std::move(done), std::nullopt);
        return;
    }
    if (source->supportedPositioningMethods() == QGeoPositionInfoSource::NoPositioningMethods) {
        qCDebug(lcPosition) << "location service is off";
        // Deleted at once because no signal is connected yet, so nothing refers to the source.
        delete source;
        answerLater(m_context.get(), std::move(done), std::nullopt);
        return;
    }

    struct State
    {
        // settled makes finish take effect once: the first of update, error, watchdog or
        // construction error wins, and later ones are ignored.
        bool settled = false;
        std::function<void(Coords)> done;
    };
    // Shared so that the copies of finish in the three connections see the same flag and callback.
    auto state = std::make_shared<State>();
    state->done = std::move(done);
    QObject *context = m_context.get();

    auto finish = [state, source, context](Coords value) {
        if (state->settled)
            return;
        state->settled = true;
        source->stopUpdates();
        // deleteLater rather than delete: finish runs inside the source's own signal, and deleting
        // the emitter during its emission must be avoided.
        source->deleteLater();
        answerLater(context, std::move(state->done), value);
    };

    QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source,
                     [finish](const QGeoPositionInfo &info) {
                         const QGeoCoordinate c = info.coordinate();
                         // An update without a valid coordinate gives none rather than waiting for
                         // a further update.
                         if (info.isValid() && c.isValid())
                             finish(std::pair{c.latitude(), c.longitude()});
                         else
                             finish(std::nullopt);
                     });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                     [finish](QGeoPositionInfoSource::Error error) {
                         qCDebug(lcPosition) << "position error" << error;
                         finish(std::nullopt);
                     });
    // Some back ends never report their own time-out.
    QTimer::singleShot(std::max(0, timeoutMs) + 1000, source, [finish] { finish(std::nullopt); });

    // A back end that failed while it was made (no D-Bus, access refused).
    if (source->error() != QGeoPositionInfoSource::NoError) {
        qCDebug(lcPosition) << "position source error" << source->error();
        finish(std::nullopt);
        return;
    }
    // The requested time-out goes to the back end, and the watchdog fires one second later (20000
    // ms gives 21000 ms), so a back end that reports its own time-out answers first.
    source->requestUpdate(std::max(0, timeoutMs));
}
