#!/usr/bin/env bash
# package.sh: makes the Debian package of the native tree and the zip of the Win32 tree (both
# built already) with CPack, and says where they are. CPack's step-by-step lines are shown
# only when it fails.
set -euo pipefail
for preset in native win32; do
    if ! log=$(cpack --preset "$preset" 2>&1); then
        echo "$log" >&2
        echo "package: cpack --preset $preset failed" >&2
        exit 1
    fi
    grep -o 'package: .* generated' <<<"$log" | sed 's/ generated$//;s/^/  /'
done
