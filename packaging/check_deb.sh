#!/usr/bin/env bash
# check_deb.sh CPACK_CONFIG PACKAGE VERSION PANELS MODULE...
#
# Makes the Debian package of the native tree afresh (in a scratch folder), unpacks it into a
# scratch root the way dpkg installs it, and checks what a user gets: the package's name and
# version; the installed panelhost says that version and finds its sound library in the package
# (not in the build tree); every module is there, loads, and reports the version; the horn plays
# through the installed sound library; every file of the PANELS folder of the sources (when
# there is one), the man page and the docs are there.
set -uo pipefail

if [ $# -lt 5 ]; then
    echo "usage: check_deb.sh CPACK_CONFIG PACKAGE VERSION PANELS MODULE..." >&2
    exit 2
fi
config=$1 package=$2 version=$3 panels=$4
shift 4
work=$(mktemp -d "${TMPDIR:-/tmp}/check-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! log=$(cpack --config "$config" -G DEB -B "$work/out" 2>&1); then
    echo "$log"
    echo "FAIL: cpack could not make the package"
    exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "FAIL: cpack made no .deb"; exit 1; }
echo "made $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "the package is called $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is $(dpkg-deb -f "$deb" Version)"

dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb cannot unpack it"; exit 1; }
usr=$work/root/usr
host=$usr/bin/panelhost
modules=$usr/lib/$package/modules

said=$("$host" --version 2>&1) || fail "panelhost --version failed: $said"
[ "$said" = "panelhost $version" ] || fail "panelhost --version says \"$said\""
for binary in "$host" "$modules/hornmod.so"; do
    found=$(ldd "$binary" | awk '/libsoftsound/ {print $3}')
    [[ $found == "$work/root/"* ]] ||
        fail "$(basename "$binary") takes libsoftsound from \"$found\", not from the package"
done

for module in "$@"; do
    if [ ! -f "$modules/$module.so" ]; then
        fail "$module.so is not in $modules"
        continue
    fi
    report=$("$host" inspect --json "$modules/$module.so" 2>&1) ||
        fail "panelhost inspect $module.so failed: $report"
    grep -q "\"FileVersion\":\"$version\"" <<<"$report" ||
        fail "$module.so does not report version $version"
done

sound=$(printf 'set 0x14c 1\nupdate 2\nsound\n' | "$host" script "$modules/hornmod.so" 2>&1)
grep -q '"sound":"HORN","playing":true' <<<"$sound" ||
    fail "the installed horn does not sound: $sound"

zcat "$usr/share/man/man1/panelhost.1.gz" 2>/dev/null | grep -q "panelhost $version" ||
    fail "no man page of panelhost $version in share/man/man1"
if [ -d "$panels" ]; then
    while read -r panel; do
        [ -f "$usr/share/$package/panels/$panel" ] || fail "share/$package/panels/$panel is missing"
    done < <(cd "$panels" && find . -type f | sed 's|^\./||')
fi
for doc in README.md docs/win32.md docs/tokens.md; do
    [ -s "$usr/share/doc/$package/$doc" ] || fail "share/doc/$package/$doc is missing"
done

if [ $failures -ne 0 ]; then
    echo "check_deb: $failures problem(s)"
    exit 1
fi
echo "check_deb: $(basename "$deb") installs panelhost $version, $# module(s), the man page and the docs"
