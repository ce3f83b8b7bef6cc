/*
 * Registers every .ttf and .otf file directly inside a folder with Qt's font database, logging
 * each file that fails. It then checks that the three families the screens use are present, logs
 * each missing one and reports whether all were found.
 */
#include "fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFonts, "zentari.fonts")

bool loadFonts(const QString &fontsDir)
{
    const QDir dir(fontsDir);
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) < 0)
            qCWarning(lcFonts) << "Cannot load font" << dir.filePath(file);
    }

    const QStringList families = QFontDatabase::families();
    bool all = true;
    for (const char *family : {"Figtree", "Space Grotesk", "Noto Naskh Arabic"}) {
        if (!families.contains(QLatin1String(family))) {
            qCWarning(lcFonts) << "Typeface missing:" << family;
            all = false;
        }
    }
    return all;
}
