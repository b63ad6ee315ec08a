#!/usr/bin/env bash
# configure.sh PRESET [--again]: configures build/PRESET with its CMake preset when it has not
# been configured yet (or, with --again, in any case). Afterwards the build itself runs CMake
# again whenever a CMakeLists.txt changes, so nothing else needs it. A tree configured earlier
# with another generator (the presets now use Ninja) is cleared of its CMake cache first.
# CMake's own progress lines are not shown; its warnings and errors are.
set -euo pipefail
preset=$1
dir=build/$preset
if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
    echo "configure: $dir was made by another generator; configuring it afresh for Ninja"
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
if [ "${2:-}" = --again ] || [ ! -f "$dir/build.ninja" ]; then
    cmake --preset "$preset" >/dev/null
fi
