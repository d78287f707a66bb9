#!/usr/bin/env bash
# Installs what is missing, builds, creates the master database and starts the workbench.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
"$ROOT/scripts/setup.sh"
exec "$ROOT/build/bin/velmora" "$@"
