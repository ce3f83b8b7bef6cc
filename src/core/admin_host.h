#pragma once

#include "json_util.h"
#include "masjid_config.h"
#include "services.h"

#include <QString>

#include <optional>

/// @brief What the admin server needs of the application state. Every call
/// happens on the UI thread.
class AdminHost
{
public:
    virtual ~AdminHost() = default;

    [[nodiscard]] virtual QString pin() const = 0;
    [[nodiscard]] virtual QString role() const = 0;
    [[nodiscard]] virtual QString mode() const = 0;
    [[nodiscard]] virtual const MasjidConfig &config() const = 0;
    [[nodiscard]] virtual std::optional<ZoneInfo> zone() const = 0;
    [[nodiscard]] virtual QString mediaPath() const = 0;
    [[nodiscard]] virtual std::optional<QString> media(const QString &name) const = 0;

    /// Raises the version, adopts and stores the document. False with
    /// @p error when the store refused the write (the document is then current
    /// in memory but not stored).
    [[nodiscard]] virtual bool saveMasjid(const ordered_json &document, QString *error) = 0;

    enum class ModeResult { applied, refused, storeFailed };
    [[nodiscard]] virtual ModeResult setMode(const QString &mode, QString *error) = 0;

    /// Starts the azan (or the beep in its place).
    virtual void playAzan() = 0;
};
