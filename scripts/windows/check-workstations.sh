#!/usr/bin/env bash
# Two workstations on one data folder: the engine's workers run in two Wine prefixes at once,
# each with a Wine server of its own, as two PCs share a folder on the network; their locks
# (LockFileEx) meet only through the system's file locks. Checks that no row is lost, that a
# refused take-over of a table keeps it in use, and that a pack is refused while the other
# holds the table. Run after scripts/windows/build.sh; exits non-zero at the first failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${ZARNIC_WINDOWS_BUILD:-build-windows}
bin=$PWD/$build/bin
work=$(mktemp -d)
trap 'for p in "$work"/pc*; do WINEPREFIX=$p wineserver --kill 2>/dev/null || true; done; rm -rf "$work"' EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
for pc in pc1 pc2; do WINEPREFIX=$work/$pc wineboot --init >/dev/null 2>&1; done
worker() {  # PC ARGUMENTS...: the storage worker on that workstation
  local pc=$1
  shift
  WINEPREFIX=$work/$pc scripts/windows/wine-run "$bin/storage_worker.exe" "$@"
}
cli() { WINEPREFIX=$work/pc1 scripts/windows/wine-run "$bin/zarnic-cli.exe" "$@"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
data=$work/data
mkdir -p "$data"

echo "Rows written by both at once"
worker pc1 "$data" prepare || fail "prepare"
worker pc1 "$data" insert 1 150 & first=$!
worker pc2 "$data" insert 1001 150 & second=$!
wait $first || fail "the first workstation's inserts"
wait $second || fail "the second workstation's inserts"
rows=$(cli sql "$data" "SELECT COUNT(DISTINCT N) || '/' || COUNT(*) || '/' || SUM(N) FROM C" | tail -1)
[ "$rows" = "300/300/$(((1 + 150) * 150 / 2 + (1001 + 1150) * 150 / 2))" ] || fail "rows of C: $rows"
echo "  ok: 300 rows, none lost, none twice"

echo "Taking a table alone, in turns"
worker pc1 "$data" take-turns 300 & first=$!
worker pc2 "$data" take-turns 300 & second=$!
wait $first || fail "the first workstation lost the table it still used"
wait $second || fail "the second workstation lost the table it still used"
echo "  ok: a refused take-over always kept the table in use"

echo "A pack while the other workstation holds the table"
cli sql "$data" "DELETE FROM A WHERE TAG = 'row 1'" >/dev/null
before=$(sha256sum <"$data/A.dbf")
coproc holder { worker pc1 "$data" hold; }
read -r said <&"${holder[0]}"
[ "${said%$'\r'}" = holding ] || fail "the holder said: $said"
# The worker's pack of A, with a step that never comes to end it early.
if worker pc2 "$data" pack-die-at never >"$work/pack.out" 2>&1; then
  fail "the pack went through while the other workstation held the table"
fi
[ "$(sha256sum <"$data/A.dbf")" = "$before" ] || fail "A.dbf changed under the holder"
grep -q "in use by another program" "$work/pack.out" || fail "the refusal says: $(cat "$work/pack.out")"
echo "  ok: refused, A.dbf untouched"
kill "$holder_PID" 2>/dev/null || true
WINEPREFIX=$work/pc1 wineserver --kill
echo "All checks passed."
