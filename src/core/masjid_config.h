#pragma once

#include "json_util.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class KeyValueStore;

/// @brief The mosque document: one JSON object merged one level deep over the
/// defaults, read through accessors that never fail. Immutable once built.
class MasjidConfig
{
public:
    static constexpr const char *kStoreKey = "masjid_config_v1";

    /// A fresh default document merged with @p map (keys of @p map replace
    /// default values whole; unknown keys follow the default keys in order).
    explicit MasjidConfig(const ordered_json &map = ordered_json::object());

    /// A fresh default document (new lists and objects on every call).
    [[nodiscard]] static ordered_json defaultDocument();
    [[nodiscard]] static MasjidConfig defaults() { return MasjidConfig(); }

    [[nodiscard]] const ordered_json &data() const { return m_data; }

    // Accessors
    [[nodiscard]] int version() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] QString locationText() const;
    [[nodiscard]] QString tabung() const;
    [[nodiscard]] std::optional<QString> logo() const;
    [[nodiscard]] std::optional<QString> qr() const;
    [[nodiscard]] std::optional<QString> azanAudio() const;
    [[nodiscard]] QString petugas(const QString &key) const;
    [[nodiscard]] int iqamah(const QString &key) const;
    [[nodiscard]] int slideSeconds() const;
    [[nodiscard]] std::uint32_t accentValue() const;
    [[nodiscard]] bool beep() const;
    [[nodiscard]] bool puasaReminder() const;
    [[nodiscard]] bool jawi() const;
    [[nodiscard]] bool restEnabled() const;
    [[nodiscard]] std::vector<ordered_json> slides() const;
    [[nodiscard]] std::vector<ordered_json> activeSlides() const;
    [[nodiscard]] std::vector<ordered_json> activeVerses() const;
    [[nodiscard]] QStringList activeAnnouncements() const;

    /// Durations of the phase engine, read and clamped.
    [[nodiscard]] int solatMinutes() const;        ///< 0..60, fallback 10
    [[nodiscard]] int khutbahMinutes() const;      ///< 0..90, fallback 30
    [[nodiscard]] int jumaatSolatMinutes() const;  ///< 0..60, fallback 15

    /// Whether the local time of day of @p now falls in the rest period.
    [[nodiscard]] bool inRest(const QDateTime &now) const;

    /// Media file names the document refers to (logo, qr, azanAudio, slide images).
    [[nodiscard]] QStringList mediaNames() const;

    [[nodiscard]] static bool safeName(const QString &name);

    /// A number gives its whole part; a text is parsed as a decimal integer;
    /// anything else (or a failed parse) gives @p fallback.
    [[nodiscard]] static int toInt(const ordered_json &value, int fallback);
    /// Minutes of the day of "H:M", or @p fallback.
    [[nodiscard]] static int hm(const ordered_json &text, int fallback);

    /// The document, or defaults when missing or damaged. Never fails.
    [[nodiscard]] static MasjidConfig load(const KeyValueStore &store);
    /// False (with @p error) when the store refused the write.
    [[nodiscard]] bool save(KeyValueStore &store, QString *error = nullptr) const;

    /// The media folder inside @p dataDir, created when needed; empty on failure.
    [[nodiscard]] static QString mediaDir(const QString &dataDir);

private:
    [[nodiscard]] std::vector<ordered_json> list(const char *key) const;
    [[nodiscard]] const ordered_json *find(const char *key) const;
    [[nodiscard]] QString text(const char *key) const;

    ordered_json m_data;
};
