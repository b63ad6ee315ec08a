#!/usr/bin/env bash
# The main job: flies the demo flight (panels/demo_flight.toml) on the demo panel and records it
# (video with sound, animated picture, WAV, key frames, log); draws the demo panel (closed, with
# the navigation display opened by its HSI button, and turned to its rose form by a click on its
# mode knob); then runs every demo script against its module. Everything is left under the
# output folder.
set -euo pipefail
panelhost=$(realpath "$1") modules=$(realpath "$2") out=$3
mkdir -p "$out"
# The animated picture is the one the README shows (docs/demo_flight.webp): small enough for a
# page, a frame and a half a second at 0.8 of the panel's size.
"$panelhost" run panels/demo_flight.toml -o "$out" \
    --picture-fps 1.5 --picture-scale 0.8 --picture-quality 30
panel=$PWD/panels/demo.toml
tokens=(--set heading=30 --set true_heading=30 --seti vor1_usable=1 --seti vor1_flags=128
        --set vor1_course=45 --set vor1_radial=$((200 * 182)) --set vor1_distance=12.4
        --sets vor1_ident=SPL --set adf_usable=1 --set adf_bearing=-40 --sets adf_ident=NDB
        --set ias=220 --set altitude_m=914 --set wind_direction=270 --set wind_speed=25)
"$panelhost" render "$panel" -o "$out/panel-closed.png" "${tokens[@]}"
"$panelhost" render "$panel" -o "$out/panel-hsi-arc.png" "${tokens[@]}" --click Panel.toggle.32
"$panelhost" render "$panel" -o "$out/panel-hsi-rose.png" "${tokens[@]}" --click Panel.toggle.32 --click 846,36
for script in "$PWD"/demo/*.script; do
    name=$(basename "$script" .script)
    (cd "$out" && "$panelhost" script "$modules/${name%%-*}.so" "$script")
done
echo "demo: results written to $out/:"
ls -1 "$out" | sed 's/^/  /'
echo "demo: watch the flight in $out/demo_flight.mp4"
