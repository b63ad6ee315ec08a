#!/usr/bin/env bash
# check_zip.sh CPACK_CONFIG PACKAGE VERSION PANELS MODULE...
#
# Makes the zip of the Win32 tree afresh (in a scratch folder), unpacks it and checks what a
# panel builder gets: one folder PACKAGE-VERSION-win32 holding panelhost.exe, README.md (how to
# install the DLLs, the gauge names), tokens.md (the token catalogue), modules/MODULE.dll for
# every module and panels/ with every file of the PANELS folder of the sources (when there is
# one), and nothing else; then runs the unpacked panelhost.exe under Wine ($WINE): it
# says the version and inspects each DLL beside it, which reports the same version.
set -uo pipefail

if [ $# -lt 5 ]; then
    echo "usage: check_zip.sh CPACK_CONFIG PACKAGE VERSION PANELS MODULE..." >&2
    exit 2
fi
config=$1 package=$2 version=$3 panels=$4
shift 4
wine=${WINE:-wine}
work=$(mktemp -d "${TMPDIR:-/tmp}/check-zip.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! log=$(cpack --config "$config" -G ZIP -B "$work/out" 2>&1); then
    echo "$log"
    echo "FAIL: cpack could not make the zip"
    exit 1
fi
zip=$(ls "$work"/out/*.zip 2>/dev/null | head -1)
[ -n "$zip" ] || { echo "FAIL: cpack made no zip"; exit 1; }
echo "made $(basename "$zip")"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || { echo "FAIL: the zip does not unpack"; exit 1; }

top=$package-$version-win32
expected=("$top/README.md" "$top/panelhost.exe" "$top/tokens.md")
for module in "$@"; do expected+=("$top/modules/$module.dll"); done
if [ -d "$panels" ]; then
    while read -r panel; do
        expected+=("$top/panels/$panel")
    done < <(cd "$panels" && find . -type f | sed 's|^\./||')
fi
got=$(cd "$work/unpacked" && find . -type f | sed 's|^\./||' | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$got" != "$want" ]; then
    fail "the zip holds other files than expected:"
    diff <(echo "$want") <(echo "$got") | sed -n 's/^[<>]/  &/p'
fi

cd "$work/unpacked/$top" || exit 1
said=$("$wine" panelhost.exe --version 2>&1 | tr -d '\r')
[ "$said" = "panelhost $version" ] || fail "panelhost.exe --version says \"$said\""
for module in "$@"; do
    [ -f "modules/$module.dll" ] || continue
    report=$("$wine" panelhost.exe inspect --json "modules/$module.dll" 2>&1) ||
        fail "panelhost.exe inspect modules/$module.dll failed: $report"
    grep -q "\"FileVersion\":\"$version\"" <<<"$report" ||
        fail "modules/$module.dll does not report version $version"
done
grep -q '| `0x51` | `heading` |' tokens.md || fail "tokens.md does not list the tokens"

if [ $failures -ne 0 ]; then
    echo "check_zip: $failures problem(s)"
    exit 1
fi
echo "check_zip: $(basename "$zip") holds panelhost.exe $version, $# module DLL(s) and the docs"
