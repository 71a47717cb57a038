#!/usr/bin/env bash
# Runs the six tools of two builds on the same inputs and compares everything each run
# leaves: standard output, standard error, the exit code and every file of its scratch
# directory, byte for byte.
#   tests/cross/compare-builds.sh OLD_BUILD_DIR NEW_BUILD_DIR
# Either build may be native, a Windows cross build (its .exe files run under Wine
# through cmake/wine-run) or a cross build for another Linux machine, whose tools run
# through the emulator prefix in its cache (CMAKE_CROSSCOMPILING_EMULATOR, such as
# `qemu-s390x -L /usr/s390x-linux-gnu` of the presets s390x and aarch64). So the same
# script holds a build against an earlier one, and the Windows, big-endian or ARM
# tools against the native ones. The inputs:
#   - the bundled examples, with the questions answered both ways and damaged files;
#   - every committed fuzz corpus input, each taken as a route source (routechk,
#     routepak, routelst on what it wrote, routepak over its own outputs), as an alias
#     source (aliaschk, aliaspak, aliaslst on the table, aliaspak over it), as a route
#     file pair (the listing before the last "%DAT", the data behind it) and as an
#     alias table;
#   - generated route and alias sources (TEVO_COMPARE_GENERATED of them, default 300,
#     from a fixed seed), made of the lines of the examples and corpora, mutated, plus
#     a few large ones, each taken through the same runs as a corpus source.
# Exit status 0 when every run was identical, 1 when one differed. KEEP=1 keeps the
# scratch directory. TEVO_COMPARE_WITHOUT_CODES=1 takes the codes of the checkers'
# findings out of the new build's standard output before the comparison ("[警告 R005] "
# becomes "[警告] ", in Shift-JIS and in UTF-8), to hold a build that added them against
# one without.
set -euo pipefail
# The tools run in the C locale, so that their texts are the Shift-JIS bytes whatever
# the caller's locale (a Windows build under Wine gets its own, with code page 932).
export LC_ALL=C
unset LANGUAGE
[ "$#" -eq 2 ] || { echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
declare -A build prefix
build[old]=$(cd "$1" && pwd)
build[new]=$(cd "$2" && pwd)
for side in old new; do
  if [ -x "${build[$side]}/routepak/routepak.exe" ] || [ -f "${build[$side]}/routepak/routepak.exe" ]; then
    prefix[$side]=$(sed -n 's/^TEVO_WINEPREFIX:PATH=//p' "${build[$side]}/CMakeCache.txt")
    [ -n "${prefix[$side]}" ] || { echo "${build[$side]}: a Windows build without TEVO_WINEPREFIX" >&2; exit 2; }
  elif [ -x "${build[$side]}/routepak/routepak" ]; then
    prefix[$side]=
    # A ;-list, as CMake keeps it; empty for tools of this machine.
    emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "${build[$side]}/CMakeCache.txt" 2>/dev/null || true)
    IFS=';' read -r -a "emulator_$side" <<<"$emulator"
    declare -n run_with=emulator_$side
    if [ "${#run_with[@]}" -gt 0 ] && ! command -v "${run_with[0]}" >/dev/null; then
      echo "${build[$side]}: its emulator ${run_with[0]} is not installed" >&2
      exit 2
    fi
    unset -n run_with
  else
    echo "${build[$side]}: no tools built there" >&2
    exit 2
  fi
done
work=$(mktemp -d)
trap 'if [ -n "${KEEP:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi' EXIT

# ---- The inputs ------------------------------------------------------------------
# Written once, to $work/inputs/<kind>/<name>; each side's runs use copies of them.
python3 - "$root" "$work/inputs" "${TEVO_COMPARE_GENERATED:-300}" <<'PY'
import os, random, sys
root, out, generated = sys.argv[1], sys.argv[2], int(sys.argv[3])
for kind in ("route", "alias", "pair", "table"):
    os.makedirs(os.path.join(out, kind), exist_ok=True)

def write(kind, name, data):
    with open(os.path.join(out, kind, name), "wb") as f:
        f.write(data)

corpus = os.path.join(root, "fuzz", "corpus")
pools = {"route": [], "alias": []}
for tool in sorted(os.listdir(corpus)):
    for name in sorted(os.listdir(os.path.join(corpus, tool))):
        data = open(os.path.join(corpus, tool, name), "rb").read()
        tag = f"{tool}-{name}"
        write("route", tag, data)
        write("alias", tag, data)
        marker = data.rfind(b"%DAT")
        listing, values = (data, b"") if marker < 0 else (data[:marker], data[marker + 4:])
        os.makedirs(os.path.join(out, "pair", tag))
        write("pair", os.path.join(tag, "TEVO_USD.RT"), listing)
        write("pair", os.path.join(tag, "TEVO_URT.DAT"), values)
        write("table", tag, data)
        pools["alias" if tool.startswith("alias") else "route"] += data.split(b"\r\n")
for name in sorted(os.listdir(os.path.join(root, "examples"))):
    data = open(os.path.join(root, "examples", name), "rb").read()
    pools["alias" if name.startswith("ALIAS") else "route"] += data.split(b"\r\n")

rng = random.Random(20261220)
def mutate(line):
    r = rng.random()
    if r < 0.55 or not line:
        return line
    if r < 0.70:  # another number in place of one digit
        i = rng.randrange(len(line))
        return line[:i] + str(rng.choice([0, 1, 9, 255, 256, 32767, 32768, 65535, 99999])).encode() + line[i + 1:]
    if r < 0.80:  # a byte of any value
        i = rng.randrange(len(line) + 1)
        return line[:i] + bytes([rng.randrange(256)]) + line[i:]
    if r < 0.88:  # cut short
        return line[:rng.randrange(len(line))]
    if r < 0.94:  # tabs and blanks
        return line.replace(b" ", rng.choice([b"\t", b"  ", b" \t"]))
    return line * rng.randint(2, 12)  # too long

def source(pool, lines):
    picked = [mutate(rng.choice(pool)) for _ in range(lines)]
    end = rng.choice([b"\r\n", b"\r\n", b"\r\n", b"\n", b""])
    return b"\r\n".join(picked) + end

for k in range(generated):
    kind = "route" if k % 2 == 0 else "alias"
    write(kind, f"generated-{k:04d}", source(pools[kind], rng.randint(1, 60)))
# Large sources: the outputs outgrow every buffer of the layer.
for k in range(min(4, generated)):
    kind = "route" if k % 2 == 0 else "alias"
    lines = [l for l in pools[kind] if l and not l.startswith(b";")]
    write(kind, f"large-{k}", b"\r\n".join(rng.choice(lines) for _ in range(20000 * (k // 2 + 1))) + b"\r\n")
PY

# ---- The runs --------------------------------------------------------------------
# t TOOL ARG... : one run of TOOL of the current side, in the current directory, with
# the caller's standard input (never through a pipeline: t must run in this shell to
# number the runs); its channels and exit code go to the case's log.
t() {
  local tool=$1 code=0
  shift
  step=$((step + 1))
  if [ -z "${prefix[$side]}" ]; then
    local -n run_with=emulator_$side
    "${run_with[@]}" "${build[$side]}/$tool/$tool" "$@" >"$log/$step.out" 2>"$log/$step.err" || code=$?
  else
    "$root/cmake/wine-run" "${prefix[$side]}" "${build[$side]}/$tool/$tool.exe" "$@" \
      >"$log/$step.out" 2>"$log/$step.err" || code=$?
  fi
  echo "$tool $* -> $code" >"$log/$step.code"
}

# The examples: each case runs in a fresh copy of examples/.
examples_route() {
  cp "$root"/examples/* .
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
examples_alias() {
  cp "$root"/examples/* .
  t aliaspak ALIAS.TXT </dev/null
  t aliaslst TEVO_USD.DAT </dev/null
  t aliaspak ALIAS.TXT < <(printf 'y\r\n')
  t aliaspak ALIAS.TXT < <(printf 'n\r\n')
  t aliaslst </dev/null
  t aliaslst MISSING.DAT </dev/null
}
examples_checkers() {
  cp "$root"/examples/* .
  t routechk ROUTE.TXT </dev/null
  t routechk ROUTE-CHECK.TXT </dev/null
  t routepak ROUTE-CHECK.TXT </dev/null
  t aliaschk ALIAS.TXT </dev/null
  t aliaschk ALIAS-CHECK.TXT </dev/null
  t aliaspak ALIAS-CHECK.TXT </dev/null
  t routechk </dev/null
  t aliaschk MISSING.TXT </dev/null
}
# One input ($input) in each of its four roles (a pair is a directory of both files).
as_route() {
  cp "$input" ROUTE.TXT
  t routechk ROUTE.TXT </dev/null
  t routepak ROUTE.TXT </dev/null
  t routelst TEVO_USD.RT </dev/null
  t routepak ROUTE.TXT < <(printf 'Y\r\nY\r\n')
}
as_alias() {
  cp "$input" ALIAS.TXT
  t aliaschk ALIAS.TXT </dev/null
  t aliaspak ALIAS.TXT </dev/null
  t aliaslst TEVO_USD.DAT </dev/null
  t aliaspak ALIAS.TXT < <(printf 'y\r\n')
}
as_pair() {
  cp "$input"/* .
  t routelst TEVO_USD.RT </dev/null
}
as_table() {
  cp "$input" TEVO_USD.DAT
  t aliaslst TEVO_USD.DAT </dev/null
}

# run_case NAME FUNCTION: FUNCTION on both sides, each in a scratch directory of its
# own; then the two compared.
status=0
runs=0
cases=0
differing=0
run_case() {
  local name=$1 fn=$2
  for side in old new; do
    mkdir -p "$work/$side/$name/files" "$work/$side/$name/log"
    log=$work/$side/$name/log
    step=0
    (cd "$work/$side/$name/files" && "$fn")
  done
  cases=$((cases + 1))
  runs=$((runs + $(find "$work/old/$name/log" -name '*.code' | wc -l)))
  if [ -n "${TEVO_COMPARE_WITHOUT_CODES:-}" ]; then
    find "$work/new/$name/log" -name '*.out' -exec perl -0777 -pi -e \
      's/\[(\x8Cx\x8D\x90|\x92\x8D\x88\xD3|\xE8\xAD\xA6\xE5\x91\x8A|\xE6\xB3\xA8\xE6\x84\x8F) [SRA][0-9]{3}\] /[$1] /g' {} +
  fi
  if ! diff -r "$work/old/$name" "$work/new/$name" >/dev/null; then
    status=1
    differing=$((differing + 1))
    if [ "$differing" -le 10 ]; then
      echo "== $name: the builds differ" >&2
      (cd "$work" && diff -r --text "old/$name" "new/$name" | head -20) >&2 || true
    fi
  fi
  [ -n "${KEEP:-}" ] || rm -rf "$work/old/$name" "$work/new/$name"
}

run_case examples-route examples_route
run_case examples-alias examples_alias
run_case examples-checkers examples_checkers
for kind in route alias pair table; do
  for input in "$work/inputs/$kind"/*; do
    run_case "$kind-$(basename "$input")" "as_$kind"
  done
done

if [ "$status" -eq 0 ]; then
  echo "compare-builds: $runs runs in $cases cases, identical (stdout, stderr, exit codes, files)"
else
  echo "compare-builds: $differing of $cases cases differ ($runs runs)" >&2
fi
exit "$status"
