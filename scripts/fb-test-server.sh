#!/usr/bin/env bash
# Starts or stops a private Firebird server on 127.0.0.1 for the remote-connection tests.
#   start <folder>: writes <folder>/env with VELMORA_TEST_FB_SERVER and VELMORA_TEST_FB_PASSWORD
#   stop <folder>
# The system's own Firebird service is never touched.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
FB_LIB=/usr/lib/x86_64-linux-gnu/firebird/3.0
DIR=${2:?folder}

start() {
  mkdir -p "$DIR/lock" "$DIR/tmp"
  for x in UDF firebird.msg intl lib plugins; do ln -sfn "$FB_LIB/$x" "$DIR/$x"; done
  cp /etc/firebird/3.0/plugins.conf /etc/firebird/3.0/fbtrace.conf "$DIR/"
  local port password
  port=$("$ROOT/build/tools/velmora_dbtool" free-port)
  password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  cat > "$DIR/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $DIR/security3.fdb
ServerMode = Super
CONF
  echo "security.db = $DIR/security3.fdb" > "$DIR/databases.conf"
  FIREBIRD="$DIR" FIREBIRD_LOCK="$DIR/lock" FIREBIRD_TMP="$DIR/tmp" VELMORA_FB_PASSWORD="$password" \
    "$ROOT/build/tools/velmora_dbtool" create-security "$DIR/security3.fdb"
  FIREBIRD="$DIR" FIREBIRD_LOCK="$DIR/lock" FIREBIRD_TMP="$DIR/tmp" \
    setsid /usr/sbin/firebird >"$DIR/server.log" 2>&1 < /dev/null &
  echo $! > "$DIR/server.pid"
  for _ in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      printf 'export VELMORA_TEST_FB_SERVER=127.0.0.1/%s\nexport VELMORA_TEST_FB_PASSWORD=%s\n' \
        "$port" "$password" > "$DIR/env"
      return 0
    fi
    sleep 0.1
  done
  echo "the test Firebird server did not start:" >&2
  cat "$DIR/server.log" >&2
  return 1
}

stop() {
  [ -f "$DIR/server.pid" ] || return 0
  local pid
  pid=$(cat "$DIR/server.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$DIR/server.pid"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop <folder>" >&2; exit 2 ;;
esac
