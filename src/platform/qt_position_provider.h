#pragma once

#include "services.h"

#include <QObject>

#include <memory>

/// @brief The operating system's location service through Qt Positioning.
///
/// Each request makes a fresh default source, so a location service switched
/// on later is found. No source, a source without positioning methods (the
/// service is off), a refused permission, an error or the time-out all give
/// none. Destroying the provider drops pending requests unanswered.
class QtPositionProvider final : public PositionProvider
{
public:
    QtPositionProvider();
    ~QtPositionProvider() override;
    QtPositionProvider(const QtPositionProvider &) = delete;
    QtPositionProvider &operator=(const QtPositionProvider &) = delete;

    void currentPosition(int timeoutMs, std::function<void(std::optional<std::pair<double, double>>)> done) override;

private:
    void request(int timeoutMs, std::function<void(std::optional<std::pair<double, double>>)> done);

    /// Parent of the pending sources; their lifetime ends with the provider's.
    std::unique_ptr<QObject> m_context;
};
