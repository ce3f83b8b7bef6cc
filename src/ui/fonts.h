#pragma once

#include <QString>

/// Registers the bundled typefaces (Figtree, Space Grotesk, Noto Naskh
/// Arabic) found as *.ttf in @p fontsDir. Returns true when all three
/// families are available afterwards; a missing face falls back to a
/// similar system font, so a false result is not fatal.
bool loadFonts(const QString &fontsDir);
