#!/bin/sh
# cmake/wine-run starts a program again only when Wine never started it, a bounded
# number of times, and keeps the result of every program that ran. Runs without Wine:
# a fake Wine (TEVO_WINE) fails to start the program as many times as the case says,
# the way Wine does (exit code 53, 66 or 1, nothing but its own lines), then runs the
# "program", a shell script.
#   wine_run_test.sh WINE_RUN
set -eu
[ "$#" -eq 1 ] || { echo "usage: $0 WINE_RUN" >&2; exit 2; }
wine_run=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prefix"
: >"$work/prefix/system.reg"  # a made prefix: wine-run makes none

# The fake Wine: each call is counted in $work/calls; while $work/fail holds a number
# above 0 it is counted down and the call fails to start as $work/how says.
cat >"$work/wine" <<'FAKE'
#!/bin/sh
work=$(dirname "$0")
echo x >>"$work/calls"
left=$(cat "$work/fail")
if [ "$left" -gt 0 ]; then
  echo $((left - 1)) >"$work/fail"
  case $(cat "$work/how") in
    silent) exit 66 ;;
    silent1) exit 1 ;;
    message) echo 'wine: could not load kernel32.dll, status c0000135' >&2; exit 53 ;;
    other) echo 'a line of the program' >&2; exit 66 ;;
    stdout) echo 'a line of the program'; exit 66 ;;
  esac
fi
exec sh "$@"
FAKE
chmod +x "$work/wine"
# The programs: one echoes its standard input and succeeds, one fails as a test does,
# one succeeds without a word.
printf 'read line; echo "out $line"; echo "err $*" >&2; exit 0\n' >"$work/passes.sh"
printf 'echo "out"; echo "failure" >&2; exit 1\n' >"$work/fails.sh"
printf 'exit 0\n' >"$work/quiet.sh"

failures=0
# check NAME FAILS HOW PROGRAM EXPECTED_CALLS EXPECTED_CODE EXPECTED_OUT EXPECTED_ERR
check() {
  echo "$2" >"$work/fail"
  echo "$3" >"$work/how"
  : >"$work/calls"
  code=0
  echo input | TEVO_WINE="$work/wine" TEVO_WINESERVER=false TEVO_WINE_STARTS=3 \
    "$wine_run" "$work/prefix" "$work/$4" a b >"$work/out" 2>"$work/err" || code=$?
  calls=$(wc -l <"$work/calls")
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  if [ "$calls" -ne "$5" ] || [ "$code" -ne "$6" ] || [ "$out" != "$7" ] || [ "$err" != "$8" ]; then
    echo "FAIL $1: $calls starts, exit code $code, stdout '$out', stderr '$err';" \
         "expected $5 starts, exit code $6, stdout '$7', stderr '$8'" >&2
    failures=$((failures + 1))
  else
    echo "ok $1"
  fi
}

kernel32='wine: could not load kernel32.dll, status c0000135'
check "runs once when Wine starts it"         0 silent  passes.sh 1 0 "out input" "err a b"
check "a silent failed start is started again" 1 silent  passes.sh 2 0 "out input" "err a b"
check "so is one that ends with exit code 1"   2 silent1 passes.sh 3 0 "out input" "err a b"
check "Wine's own lines of a failed start go"  2 message passes.sh 3 0 "out input" "err a b"
check "starts are bounded, the last one shown" 5 message passes.sh 3 53 "" "$kernel32"
check "a program that ran and failed runs once" 0 silent fails.sh 1 1 "out" "failure"
check "a quiet program that succeeds runs once" 0 silent quiet.sh  1 0 "" ""
# Exit code 66 with a line that is not Wine's: the program ran, so it is not run again.
check "code 66 with the program's own error"   1 other   passes.sh 1 66 "" "a line of the program"
check "code 66 with the program's own output"  1 stdout  passes.sh 1 66 "a line of the program" ""
[ "$failures" -eq 0 ]
