/*
 * FakeHost serves media lookups from a set folder and records every write the server makes. Each
 * write call changes the in-memory state, counts or records the call, and reports one line through
 * m_onEvent when that is set. Only after all of that does it apply a scripted failure.
 */
#include "fake_host.h"

#include <QFileInfo>

FakeHost::FakeHost() = default;

std::optional<QString> FakeHost::media(const QString &name) const
{
    // Both an unset folder and a name refused by MasjidConfig::safeName give nullopt before any
    // path is built.
    if (m_mediaPath.isEmpty() || !MasjidConfig::safeName(name))
        return std::nullopt;
    const QString path = m_mediaPath + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

bool FakeHost::saveMasjid(const ordered_json &document, QString *error)
{
    ordered_json doc = document;
    // The version comes from the current config plus one, so any version in the sent document is
    // overwritten: 5 becomes 6, whatever the body says.
    doc["version"] = m_config.version() + 1;
    m_config = MasjidConfig(doc);
    ++m_saves;
    if (m_onEvent)
        m_onEvent(QStringLiteral("saveMasjid version=%1").arg(m_config.version()));
    // The failure is applied after the document is adopted, so a failed save still changes
    // m_config and m_saves.
    if (m_failStore) {
        if (error)
            *error = QStringLiteral("Simpanan gagal (ujian)");
        return false;
    }
    return true;
}

AdminHost::ModeResult FakeHost::setMode(const QString &mode, QString *error)
{
    // Every call is recorded before any check, so refused modes appear in m_modeCalls too.
    m_modeCalls << mode;
    // Only the two known mode strings are applied; any other returns refused without touching
    // m_mode or firing an event.
    if (mode != QLatin1String("rumah") && mode != QLatin1String("masjid"))
        return ModeResult::refused;
    m_mode = mode;
    if (m_onEvent)
        m_onEvent(QStringLiteral("setMode %1").arg(mode));
    if (m_failModeStore) {
        if (error)
            *error = QStringLiteral("Simpanan tetapan gagal (ujian)");
        return ModeResult::storeFailed;
    }
    return ModeResult::applied;
}

void FakeHost::playAzan()
{
    ++m_plays;
    if (m_onEvent)
        m_onEvent(QStringLiteral("playAzan"));
}
