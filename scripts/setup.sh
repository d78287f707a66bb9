#!/usr/bin/env bash
# Common set-up of run.sh and test.sh: packages, build, and the runnable program folder.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

# The packages the design names; the compiler, CMake and Ninja come with the machine.
PACKAGES=(
  qt6-base-dev qt6-translations-l10n
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-server firebird3.0-utils
  libgmp-dev libxlsxwriter-dev libzip-dev libpugixml-dev libexpat1-dev libfreexl-dev libgsf-1-dev
  unixodbc-dev tdsodbc libsqliteodbc
  fonts-noto-cjk xvfb xdotool imagemagick
  libsodium-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  locales
  python3-openpyxl python3-xlwt python3-xlrd
)

# Tests also run under these locales: a decimal comma and Turkish dotted/dotless i must
# not change any result.
TEST_LOCALES=(de_DE.UTF-8 tr_TR.UTF-8)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
}

# locale -a lists "de_DE.UTF-8" as "de_DE.utf8".
locale_installed() {
  local wanted="${1%%.*}.utf8" all
  all=$(locale -a 2>/dev/null || true)
  grep -qixF "$wanted" <<<"$all"
}

install_locales() {
  local missing=()
  for l in "${TEST_LOCALES[@]}"; do
    locale_installed "$l" || missing+=("$l")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Generating locales: ${missing[*]}"
  for l in "${missing[@]}"; do
    grep -qxF "$l UTF-8" /etc/locale.gen 2>/dev/null || echo "$l UTF-8" >>/etc/locale.gen
  done
  locale-gen >/dev/null
}

build() {
  local generator=()
  [ -f "$BUILD/CMakeCache.txt" ] || { command -v ninja >/dev/null && generator=(-G Ninja); }
  cmake -S "$ROOT" -B "$BUILD" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j"$(nproc)"
}

# bin/velmora comes from the build; db/ and ini/ are made once and then belong to the user.
lay_out_program_folder() {
  mkdir -p "$BUILD/ini" "$BUILD/db"
  for f in sys.ini lang.ini; do
    [ -f "$BUILD/ini/$f" ] || cp "$ROOT/dist/ini/$f" "$BUILD/ini/$f"
  done
  "$BUILD/tools/velmora_dbtool" create-master "$BUILD/db/fb_master.fdb" "$ROOT/sql/fb_master.sql"
}

install_packages
install_locales
build
lay_out_program_folder
