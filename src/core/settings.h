#pragma once

#include "json_util.h"

#include <QString>
#include <QStringList>

#include <optional>

class KeyValueStore;

/// @brief The device's own settings record, stored as one JSON document
/// under "app_settings_v1". Key order of the document is the field order.
struct AppSettings
{
    static constexpr const char *kStoreKey = "app_settings_v1";

    QString mode = QStringLiteral("rumah");
    bool autoLocation = true;
    std::optional<QString> manualZone;
    QStringList images;
    std::optional<QString> folder;
    int interval = 6;
    bool use12h = true;
    bool autostart = true;
    QString pin = newPin();
    QString role = QStringLiteral("utama");
    QString masterHost;
    QString masterPin;

    /// Six decimal digits, 100000..999999, from a cryptographically secure source.
    [[nodiscard]] static QString newPin();

    [[nodiscard]] ordered_json toJson() const;
    /// Builds a record by the lenient rules of the stored format; throws
    /// std::invalid_argument when a value has the wrong type.
    [[nodiscard]] static AppSettings fromJson(const ordered_json &map);
    [[nodiscard]] AppSettings copy() const;

    /// Writes the record; false (with @p error) when the store refused it.
    [[nodiscard]] bool save(KeyValueStore &store, QString *error = nullptr) const;
    /// The stored record, or defaults when missing or damaged; stores the result.
    [[nodiscard]] static AppSettings load(KeyValueStore &store);

    bool operator==(const AppSettings &) const = default;
};
