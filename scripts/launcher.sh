#!/usr/bin/env bash
# Installs what is missing, builds in Release the server launcher and the
# server it starts, and opens the launcher with the repository root as its
# working folder (the sample mod's settings, descriptions and levels).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh Release qv_server QV7ServerLauncher
exec build/release/bin/QV7ServerLauncher "$@"
