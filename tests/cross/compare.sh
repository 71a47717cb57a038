#!/usr/bin/env bash
# Runs the native tools and the Windows .exe files (under Wine) on the same inputs and
# compares everything each run leaves: standard output, standard error, the exit code
# and every file of its scratch directory, byte for byte (see compare-builds.sh for
# the inputs).
#   tests/cross/compare.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR
# Exit status 0 when every run was identical, 1 when one differed.
set -euo pipefail
[ "$#" -eq 2 ] || { echo "usage: $0 NATIVE_BUILD_DIR WINDOWS_BUILD_DIR" >&2; exit 2; }
grep -q '^TEVO_WINEPREFIX:PATH=.' "$2/CMakeCache.txt" 2>/dev/null ||
  { echo "$2 is no Windows build (no TEVO_WINEPREFIX)" >&2; exit 2; }
exec "$(dirname "$0")/compare-builds.sh" "$1" "$2"
