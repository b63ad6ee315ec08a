#!/usr/bin/env bash
# The main job: flies the demo flight (panels/demo_flight.toml) on the demo panel and records it
# (video with sound, animated picture, WAV, key frames, log), then runs every demo script against
# its module, and leaves everything under the output folder.
set -euo pipefail
panelhost=$(realpath "$1") modules=$(realpath "$2") out=$3
mkdir -p "$out"
# The animated picture is the one the README shows (docs/demo_flight.webp): small enough for a
# page, a frame and a half a second at 0.8 of the panel's size.
"$panelhost" run panels/demo_flight.toml -o "$out" \
    --picture-fps 1.5 --picture-scale 0.8 --picture-quality 30
for script in "$PWD"/demo/*.script; do
    name=$(basename "$script" .script)
    (cd "$out" && "$panelhost" script "$modules/${name%%-*}.so" "$script")
done
echo "demo: results written to $out/:"
ls -1 "$out" | sed 's/^/  /'
echo "demo: watch the flight in $out/demo_flight.mp4"
