#pragma once

#include "admin_host.h"

#include <QStringList>

/// @brief An application state held in memory for the admin server's tests
/// and the fake panel server: a document, a few settings and a media folder.
/// Records what the server asked of it.
class FakeHost final : public AdminHost
{
public:
    FakeHost();

    [[nodiscard]] QString pin() const override { return m_pin; }
    [[nodiscard]] QString role() const override { return m_role; }
    [[nodiscard]] QString mode() const override { return m_mode; }
    [[nodiscard]] const MasjidConfig &config() const override { return m_config; }
    [[nodiscard]] std::optional<ZoneInfo> zone() const override { return m_zone; }
    [[nodiscard]] QString mediaPath() const override { return m_mediaPath; }
    [[nodiscard]] std::optional<QString> media(const QString &name) const override;

    [[nodiscard]] bool saveMasjid(const ordered_json &document, QString *error) override;
    [[nodiscard]] ModeResult setMode(const QString &mode, QString *error) override;
    void playAzan() override;

    // State, set freely by a test.
    QString m_pin = QStringLiteral("123456");
    QString m_role = QStringLiteral("utama");
    QString m_mode = QStringLiteral("rumah");
    MasjidConfig m_config;
    std::optional<ZoneInfo> m_zone;
    QString m_mediaPath;

    // Failures to script.
    bool m_failStore = false;     ///< saveMasjid adopts but reports a refused write
    bool m_failModeStore = false; ///< setMode reports a refused write

    // What happened.
    int m_saves = 0;
    int m_plays = 0;
    QStringList m_modeCalls;
    std::function<void(const QString &)> m_onEvent; ///< one line per change, for the fake panel server
};
