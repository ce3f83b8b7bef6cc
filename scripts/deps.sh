#!/usr/bin/env bash
# Installs the Debian packages the build, the display and the tests need.
# Usage: scripts/deps.sh [build|run|test]   (each level includes the previous)
set -euo pipefail
level=${1:-build}

build_pkgs=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-multimedia-dev qt6-positioning-dev qt6-svg-dev qt6-l10n-tools
  libsqlite3-dev nlohmann-json3-dev libboost-dev libqrencode-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtquick-dialogs
  qml6-module-qtqml-workerscript qml6-module-qtqml-models qml6-module-qtquick-shapes
  qml6-module-qtmultimedia qml6-module-qtpositioning qml6-module-qt5compat-graphicaleffects
  libqt6svg6
  dpkg-dev file   # cpack: the .deb and its library dependencies
)
run_pkgs=(
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav qt6-image-formats-plugins
)
test_pkgs=(
  chromium sqlite3 zbar-tools
)

# The tests start the real program, so they need what running it needs.
pkgs=("${build_pkgs[@]}")
case "$level" in
  run) pkgs+=("${run_pkgs[@]}") ;;
  test) pkgs+=("${run_pkgs[@]}" "${test_pkgs[@]}") ;;
esac

missing=()
# Node.js may come from elsewhere than Debian; only ask apt for it when absent.
if [ "$level" = test ] && ! command -v npm >/dev/null 2>&1; then pkgs+=(nodejs npm); fi
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
