#!/usr/bin/env bash
# Runs the native tools and the Windows .exe files (under Wine) on the bundled examples
# and compares everything each run leaves: standard output, standard error, the exit
# code and every file of its scratch directory, byte for byte.
#   tests/cross/compare.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR
# Exit status 0 when every run was identical, 1 when one differed.
set -euo pipefail
[ "$#" -eq 2 ] || { echo "usage: $0 NATIVE_BUILD_DIR WINDOWS_BUILD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
prefix=$(sed -n 's/^TEVO_WINEPREFIX:PATH=//p' "$windows/CMakeCache.txt")
[ -n "$prefix" ] || { echo "$windows is no Windows build (no TEVO_WINEPREFIX)" >&2; exit 2; }
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# t TOOL ARG... : one run of TOOL on the current side, in the current directory, with
# the caller's standard input (never through a pipeline: t must run in this shell to
# number the runs); its channels and exit code go to the side's log.
t() {
  local tool=$1 code=0
  shift
  step=$((step + 1))
  if [ "$side" = native ]; then
    "$native/$tool/$tool" "$@" >"$log/$step.out" 2>"$log/$step.err" || code=$?
  else
    "$root/cmake/wine-run" "$prefix" "$windows/$tool/$tool.exe" "$@" \
      >"$log/$step.out" 2>"$log/$step.err" || code=$?
  fi
  echo "$tool $* -> $code" >"$log/$step.code"
}

# The cases: each runs in a fresh copy of examples/.
route() {
  t routepak ROUTE.TXT </dev/null
  t routepak ROUTE.TXT < <(printf 'Y\r\nY\r\n')
  t routepak ROUTE.TXT < <(printf 'N\r\n')
  t routepak </dev/null
  t routepak MISSING.TXT </dev/null
  t routelst TEVO_USD.RT </dev/null
  t routelst </dev/null
  t routelst MISSING.RT </dev/null
  # A listing line cut short and a negative value: findings, exit code 2.
  printf 'A1 N 1 1\r\n' >>TEVO_USD.RT
  printf '\377\377' >>TEVO_URT.DAT
  t routelst TEVO_USD.RT </dev/null
}
alias_table() {
  t aliaspak ALIAS.TXT </dev/null
  t aliaslst TEVO_USD.DAT </dev/null
  t aliaspak ALIAS.TXT < <(printf 'y\r\n')
  t aliaslst </dev/null
  t aliaslst MISSING.DAT </dev/null
}
checkers() {
  t routechk ROUTE.TXT </dev/null
  t routechk ROUTE-CHECK.TXT </dev/null
  t routepak ROUTE-CHECK.TXT </dev/null
  t aliaschk ALIAS.TXT </dev/null
  t aliaschk ALIAS-CHECK.TXT </dev/null
  t aliaspak ALIAS-CHECK.TXT </dev/null
  t routechk </dev/null
  t aliaschk MISSING.TXT </dev/null
}
cases=()
[ -f "$root/examples/ROUTE.TXT" ] && cases+=(route)
[ -f "$root/examples/ALIAS.TXT" ] && [ -x "$native/aliaspak/aliaspak" ] && cases+=(alias_table)
[ -f "$root/examples/ROUTE-CHECK.TXT" ] && [ -x "$native/routechk/routechk" ] && cases+=(checkers)

status=0
runs=0
for case in "${cases[@]}"; do
  for side in native windows; do
    mkdir -p "$work/$side/$case/files" "$work/$side/$case/log"
    cp "$root"/examples/* "$work/$side/$case/files/"
    log=$work/$side/$case/log
    step=0
    (cd "$work/$side/$case/files" && "$case")
  done
  runs=$((runs + $(find "$work/native/$case/log" -name '*.code' | wc -l)))
  if ! diff -r "$work/native/$case" "$work/windows/$case" >/dev/null; then
    status=1
    echo "== $case: the Windows tools differ from the native ones" >&2
    (cd "$work" && diff -r --text native/"$case" windows/"$case" | head -40) >&2 || true
    for f in $(cd "$work/native/$case" && find . -type f | sort); do
      cmp "$work/native/$case/$f" "$work/windows/$case/$f" >&2 || true
    done
  fi
done
[ "${#cases[@]}" -gt 0 ] || { echo "no examples to compare" >&2; exit 1; }
if [ "$status" -eq 0 ]; then
  echo "compare: $runs runs on the examples, native and Windows identical (stdout, stderr, exit codes, files)"
fi
exit "$status"
