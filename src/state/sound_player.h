#pragma once

#include <QString>
#include <QUrl>

#include <functional>

/// @brief The one audio player. Every sound starts with a stop, so two
/// sounds never play over each other.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void stop() = 0;
    /// Starts playing @p file (a local file). Errors, now or later while
    /// playing, are handed to @p onError.
    virtual void play(const QString &file, std::function<void(const QString &error)> onError) = 0;
};
