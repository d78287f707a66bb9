#!/usr/bin/env bash
# Installs what is missing, builds, starts a private Firebird server and runs every test.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
"$ROOT/scripts/setup.sh"

SERVER_DIR=$(mktemp -d /tmp/velmora-fbserver-XXXXXX)
cleanup() { "$ROOT/scripts/fb-test-server.sh" stop "$SERVER_DIR" || true; rm -rf "$SERVER_DIR"; }
trap cleanup EXIT
"$ROOT/scripts/fb-test-server.sh" start "$SERVER_DIR"
# shellcheck disable=SC1091
source "$SERVER_DIR/env"
export VELMORA_REQUIRE_TEST_SERVER=1

cd "$ROOT/build"
ctest --output-on-failure -j"$(nproc)"
