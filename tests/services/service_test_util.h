#pragma once

#include "fake_http_server.h"
#include "fixtures.h"
#include "json_util.h"
#include "services.h"

#include <QTimeZone>
#include <QTimer>

#include <optional>
#include <utility>

/// Captures the one answer of an asynchronous call and counts the calls, so a
/// test can wait for it (QTRY_*) and check that it came exactly once.
template<typename T>
struct Capture
{
    bool got = false;
    int calls = 0;
    T value{};

    auto cb()
    {
        return [this](T v) {
            ++calls;
            got = true;
            value = std::move(v);
        };
    }
};

/// The wall-clock "HH:mm" of an instant in Malaysia (UTC+8), whatever the
/// process's own zone.
inline QString mytHm(const QDateTime &t)
{
    return t.toTimeZone(QTimeZone(8 * 3600)).toString(QStringLiteral("HH:mm"));
}

/// A position provider with a scripted answer.
class FakePositions final : public PositionProvider
{
public:
    std::optional<std::pair<double, double>> answer;
    bool synchronous = false; ///< answer inside currentPosition itself
    bool never = false;       ///< never answer
    int calls = 0;
    int lastTimeoutMs = -1;

    void currentPosition(int timeoutMs, std::function<void(std::optional<std::pair<double, double>>)> done) override
    {
        ++calls;
        lastTimeoutMs = timeoutMs;
        if (never)
            return;
        if (synchronous) {
            done(answer);
            return;
        }
        QTimer::singleShot(0, [done, a = answer] { done(a); });
    }
};

/// A month body with each day element changed by @p edit (nlohmann JSON).
template<typename Fn>
QByteArray editMonth(const QByteArray &body, Fn edit)
{
    ordered_json doc = ordered_json::parse(body.constBegin(), body.constEnd());
    for (auto &day : doc["prayers"])
        edit(day);
    const std::string text = dumpJson(doc);
    return QByteArray(text.data(), qsizetype(text.size()));
}
