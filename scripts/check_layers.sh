#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a layer above its own, or of a peer layer.
# Every library exports src/ as its include path, so a header-only upward include would
# compile; this check is what keeps the dependencies pointing one way:
#   platform < foundation < interpreter < workbench < designers, transfer < app
# Usage: scripts/check_layers.sh [source folder]   (default: the repository's src/)
set -euo pipefail
SRC=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}

declare -A RANK=([platform]=0 [foundation]=1 [interpreter]=2 [workbench]=3
                 [designers]=4 [transfer]=4 [app]=5)

violations=0
while IFS= read -r -d '' file; do
  layer=${file#"$SRC"/}
  layer=${layer%%/*}
  [ -n "${RANK[$layer]:-}" ] || continue
  # "layer/..." or <layer/...>; a folder that is no layer (Qt's, the system's) is not ours.
  while IFS=: read -r line included; do
    [ -n "${RANK[$included]:-}" ] || continue
    [ "$included" = "$layer" ] && continue
    if [ "${RANK[$included]}" -ge "${RANK[$layer]}" ]; then
      echo "${file#"$SRC"/}:$line: $layer includes from $included" >&2
      violations=$((violations + 1))
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][a-z_]+/' "$file" |
           sed -E 's@^([0-9]+):[^"<]*["<]([a-z_]+)/.*@\1:\2@')
done < <(find "$SRC" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [ "$violations" -gt 0 ]; then
  echo "$violations include(s) reach into a higher or peer layer" >&2
  exit 1
fi
