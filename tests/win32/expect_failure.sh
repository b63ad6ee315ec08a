#!/usr/bin/env bash
# expect_failure.sh SETTING PROGRAM.exe ARGS... -- TEXT...
#
# Runs PROGRAM.exe under Wine with the environment setting SETTING (NAME=VALUE, or - for none)
# and passes when it ends with exit status 1 and every TEXT is a part of a line of its standard
# error: a bad module must give its message and a failure, never a crash, a hang or success.
set -uo pipefail

wine=${WINE:-wine}
export WINEDEBUG=${WINEDEBUG:--all}
setting=$1
shift
command=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    command+=("$1")
    shift
done
shift || true

err=$(mktemp)
trap 'rm -f "$err"' EXIT
if [ "$setting" = "-" ]; then
    timeout 120 "$wine" "${command[@]}" >/dev/null 2>"$err"
else
    env "$setting" timeout 120 "$wine" "${command[@]}" >/dev/null 2>"$err"
fi
status=$?
sed -i 's/\r$//' "$err"
ok=0
if [ "$status" != 1 ]; then
    echo "FAIL: exit status $status, expected 1"
    ok=1
fi
for text in "$@"; do
    if ! grep -qF -- "$text" "$err"; then
        echo "FAIL: no line with: $text"
        ok=1
    fi
done
echo "--- standard error ($setting):"
cat "$err"
exit $ok
