#pragma once

#include <QString>

/// @brief Where the program keeps its data: the per-user application support
/// folder, or the folder given with --data-dir.
namespace Paths {
void setDataDirOverride(const QString &dir);
/// The data folder (created when missing); empty when it cannot be had.
[[nodiscard]] QString dataDir();
/// The folder of the program's shipped assets (admin.html, beep.wav, fonts).
[[nodiscard]] QString assetsDir();
void setAssetsDirOverride(const QString &dir);
}
