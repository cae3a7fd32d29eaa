#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the dedicated server
# on the sample mod. Extra arguments go to the server ("+name value" options).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh Release qv_server
exec build/release/bin/QV7300_v32edu +dedicated 1 +modPath mods/qv7300 "$@"
