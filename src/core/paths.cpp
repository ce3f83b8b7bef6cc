/*
 * Resolves the data folder and the assets folder, each from an override held in a file-local
 * variable when one is set, otherwise from the platform's per-user location or from paths beside
 * the executable.
 */
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString g_dataDir;
QString g_assetsDir;
}

void Paths::setDataDirOverride(const QString &dir)
{
    // An empty argument clears the override; any other is made absolute against the current
    // directory at the time of the call.
    g_dataDir = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString Paths::dataDir()
{
    QString dir = g_dataDir;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // A missing location and a failed mkpath both give an empty string.
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    return dir;
}

void Paths::setAssetsDirOverride(const QString &dir)
{
    g_assetsDir = dir;
}

QString Paths::assetsDir()
{
    if (!g_assetsDir.isEmpty())
        return g_assetsDir;
    // Installed: <prefix>/bin/zentari and <prefix>/share/zentari/assets.
    // Build tree: the assets folder is copied beside the executable.
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString &candidate : {appDir + QStringLiteral("/assets"),
                                     appDir + QStringLiteral("/../share/zentari/assets")}) {
        if (QDir(candidate).exists())
            return QDir(candidate).canonicalPath();
    }
    return appDir + QStringLiteral("/assets");
}
