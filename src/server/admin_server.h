#pragma once

#include <QString>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

class AdminHost;
class Clock;

/// @brief Time limits and caps of the admin server. Defaults are the
/// production values; tests shorten them.
///
/// Declared outside AdminServer so that `Limits limits = {}` can be a default
/// argument of its constructor.
struct AdminServerLimits
{
    std::chrono::milliseconds headerTimeout{10'000};   ///< the whole request header
    std::chrono::milliseconds bodyChunkTimeout{30'000}; ///< each 64 KiB of a request body
    std::chrono::milliseconds writeTimeout{10'000};    ///< each write of an answer
    std::chrono::milliseconds drainTimeout{2'000};     ///< reading what a refused client still sends
    std::uint64_t drainBytes = 8 * 1024 * 1024;         ///< ... and at most this much of it
    int maxConnections = 64;                            ///< more are accepted and closed at once

    int pinFreeFailures = 5;                            ///< wrong PINs per address before a delay
    std::chrono::milliseconds pinBaseDelay{30'000};    ///< first delay; doubles with each failure
    std::chrono::milliseconds pinMaxDelay{15 * 60'000};
    std::size_t pinTableSize = 4096;                    ///< addresses remembered at most
};

struct MediaType
{
    const char *extension; ///< lower case, with the dot
    const char *contentType;
};

/// The upload whitelist and the type table for serving media.
inline constexpr std::array<MediaType, 10> kMediaTypes{{
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".png", "image/png"},
    {".webp", "image/webp"},
    {".gif", "image/gif"},
    {".bmp", "image/bmp"},
    {".mp3", "audio/mpeg"},
    {".wav", "audio/wav"},
    {".m4a", "audio/mp4"},
    {".ogg", "audio/ogg"},
}};

/// @brief The LAN admin HTTP server: the panel page, media files
/// and the JSON API behind the PIN.
///
/// The network runs on a thread of its own; every read or write of the
/// application state goes through @p host on the thread that owns the
/// QCoreApplication (the UI thread), so the display never waits for a client.
/// Construct, start, stop and destroy it on that thread.
class AdminServer
{
public:
    using Limits = AdminServerLimits;

    static constexpr std::uint64_t kConfigBodyLimit = 2'097'152; ///< POST /api/config
    static constexpr std::uint64_t kMediaBodyLimit = 26'214'400; ///< POST /api/media

    AdminServer(AdminHost &host, const Clock &clock, int firstPort = 8765, Limits limits = {});
    ~AdminServer();
    AdminServer(const AdminServer &) = delete;
    AdminServer &operator=(const AdminServer &) = delete;

    /// Reads the panel page, binds the first free port of the ten from
    /// firstPort on (synchronously) and starts serving. Runs once.
    void start();
    /// Closes every connection and ends the network thread. Final: the
    /// server does not start again.
    void stop();

    /// The bound port; firstPort until one is bound.
    [[nodiscard]] int port() const;
    /// The start-up failure text; none while listening.
    [[nodiscard]] std::optional<QString> startError() const;
    [[nodiscard]] bool listening() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
