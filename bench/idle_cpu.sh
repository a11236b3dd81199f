#!/usr/bin/env bash
# What the game costs while it waits for the child: the map and each game
# with its first word asked, in a window under Xvfb, left alone for a while
# and then measured for 30 s — the process's own CPU time (all its threads,
# Mesa's included, from /proc/<pid>/stat, so other work on the machine
# disturbs it little) and the frames it drew. Prints one line per scene with
# the median and the min-max of the runs.
#
#   bench/idle_cpu.sh build/release/app/wordworks
#   bench/idle_cpu.sh --runs 5 --seconds 30 --scenes "map review" build/release/app/wordworks
#
# Where the GL draws on the CPU (Mesa's llvmpipe, as under Xvfb) the game
# draws with SDL's software renderer; SDL_RENDER_DRIVER=opengl in the
# environment measures it on the GL instead.
#
# Needs xvfb-run (scripts/bootstrap installs it). Each run plays from a copy
# of a player record made once by the bot (every node open), so the games
# start at their first stage without a tutorial.
set -euo pipefail

runs=3
seconds=30
settle=8
scenes="map single drag double review"
book=kx1
while [[ $# -gt 1 ]]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --scenes) scenes="$2"; shift 2 ;;
    *) echo "idle_cpu.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $# -eq 1 ]] || { echo "usage: bench/idle_cpu.sh [--runs N] [--seconds S] [--settle S] [--scenes \"map single drag double review\"] WORDWORKS" >&2; exit 2; }
game="$(realpath "$1")"
[[ -x "$game" ]] || { echo "idle_cpu.sh: $game is not an executable" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "idle_cpu.sh: xvfb-run is missing (scripts/bootstrap)" >&2; exit 2; }

work="$(mktemp -d)"
trap '[[ -n "${IDLE_KEEP:-}" ]] || rm -rf "$work"' EXIT
ticks_per_second="$(getconf CLK_TCK)"

# Every node open: the bot plays the whole course headless once.
"$game" --headless --book "$book" --autoplay --accuracy 1 --data-dir "$work/record" \
  >/dev/null 2>&1 || { echo "idle_cpu.sh: the bot could not play the course" >&2; exit 1; }

node_of() {
  case "$1" in
    # The last nodes of each kind: the map opens scrolled to the end of the course.
    single) echo "Node08 SingleTapGame" ;;
    drag) echo "Node09 DragAndDropGame" ;;
    double) echo "Node10 DoubleTapGame" ;;
    review) echo "Node11 ReviewGame" ;;
    *) echo "" ;;
  esac
}

write_script() {  # scene file
  {
    echo "wait-scene Intro 60"
    echo "wait-object Canvas/EnterButton 30"
    echo "wait 2"
    echo "tap Canvas/EnterButton"
    echo "wait-scene LevelSelection 30"
    local target
    target="$(node_of "$1")"
    if [[ -n "$target" ]]; then
      echo "wait 2"
      echo "tap Canvas/Map/Course/KX/Nodes/${target% *}"
      echo "wait-scene ${target#* } 30"
    fi
    echo "wait $settle"
    echo "state start.json"
    echo "wait $seconds"
    echo "state end.json"
    echo "quit"
  } >"$2"
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
now() { date +%s.%N; }
frames_of() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("framesDrawn", "n/a"))' "$1"; }

# One run: prints "<cpu percent of a core> <frames drawn>".
measure() {  # scene run
  local dir="$work/$1.$2"
  mkdir -p "$dir"
  cp -r "$work/record" "$dir/data"
  write_script "$1" "$dir/idle.script"
  (cd "$dir" && exec xvfb-run -a -s "-screen 0 1920x1080x24" sh -c 'echo $$ > pid; exec "$0" "$@"' \
    "$game" --book "$book" --data-dir "$dir/data" --script "$dir/idle.script" >"$dir/log" 2>&1) &
  local runner=$!
  while [[ ! -s "$dir/pid" ]]; do sleep 0.05; done
  local pid
  pid="$(cat "$dir/pid")"
  while [[ ! -e "$dir/start.json" ]]; do
    kill -0 "$pid" 2>/dev/null || { echo "idle_cpu.sh: $1 ended early, see $dir/log" >&2; tail -3 "$dir/log" >&2; echo "nan nan"; return; }
    sleep 0.01
  done
  local t0 c0 t1 c1
  t0="$(now)"; c0="$(cpu_ticks "$pid")"
  while [[ ! -e "$dir/end.json" ]]; do sleep 0.01; done
  t1="$(now)"; c1="$(cpu_ticks "$pid")"
  wait "$runner" || true
  local f0 f1
  f0="$(frames_of "$dir/start.json")"; f1="$(frames_of "$dir/end.json")"
  python3 -c 'import sys
c0, c1, t0, t1, hz = map(float, sys.argv[1:6]); f0, f1 = sys.argv[6:8]
frames = "n/a" if "n/a" in (f0, f1) else str(int(f1) - int(f0))
print("%.2f %s" % (100 * (c1 - c0) / hz / (t1 - t0), frames))' "$c0" "$c1" "$t0" "$t1" "$ticks_per_second" "$f0" "$f1"
}

summary() {  # scene, then "cpu frames" lines on stdin
  python3 -c 'import sys, statistics
rows = [l.split() for l in sys.stdin if l.strip()]
cpu = sorted(float(r[0]) for r in rows)
frames = [r[1] for r in rows]
fr = "n/a" if "n/a" in frames else "%d (%d-%d)" % (statistics.median(map(int, frames)), min(map(int, frames)), max(map(int, frames)))
print("%-7s cpu %% of a core: median %.2f (%.2f-%.2f), frames drawn in %s s: %s, runs %d"
      % (sys.argv[1], statistics.median(cpu), cpu[0], cpu[-1], sys.argv[2], fr, len(rows)))' "$1" "$seconds"
}

echo "$(xvfb-run -a -s "-screen 0 1920x1080x24" glxinfo -B 2>/dev/null | grep "renderer string" || echo "OpenGL renderer unknown (glxinfo: scripts/bootstrap)")"
renderer="${SDL_RENDER_DRIVER:-chosen by the game: SDL software where the GL draws on the CPU}"
echo "the game's renderer: $renderer"
for scene in $scenes; do
  # The runs of a scene side by side: each counts its own process's time.
  for run in $(seq 1 "$runs"); do measure "$scene" "$run" >"$work/$scene.$run.result" & done
  wait
  cat "$work/$scene".*.result | summary "$scene"
done
