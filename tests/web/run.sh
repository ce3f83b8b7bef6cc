#!/usr/bin/env bash
# Runs the real-browser test of the admin panel page.
# Usage: tests/web/run.sh <zentari_fake_panel_server> <assets dir>
# Screenshots go to $ZENTARI_WEB_OUT (default: the folder this is run from)
# and to /tmp/panel-phone.png.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <zentari_fake_panel_server> <assets dir>" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ZENTARI_FAKE_SERVER=$(realpath "$1")
export ZENTARI_ASSETS_DIR=$(realpath "$2")
export ZENTARI_WEB_OUT=${ZENTARI_WEB_OUT:-$PWD}

if [ ! -f "$here/node_modules/playwright-core/package.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund)
fi
cd "$here"
exec node --test panel.test.mjs
