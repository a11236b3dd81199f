#!/usr/bin/env bash
# Every frame's time while the bot plays, in a window under Xvfb: the map and
# the four games of a course's first four nodes (single tap, drag and drop,
# double tap, the first review), each run from a new player (tutorials
# included), the bot stopped after --seconds. The game writes one line a
# frame (--frame-times); this prints per scene the frames (and those drawn),
# and the main thread's CPU time per frame — whole, its update part (input to
# audio) and its drawing part (layout, draw list, renderer, present) — and
# its wall time (which includes waiting for the renderer and the swap):
# median, p99 and worst in microseconds, as the median of the runs' figures
# and their min-max.
# Several builds given are measured side by side, run by run, so each sees
# the same load on the machine:
#
#   bench/frame_times.sh build/release/app/wordworks
#   bench/frame_times.sh --runs 3 --seconds 600 old/wordworks build/release/app/wordworks
#   bench/frame_times.sh --keep /tmp/ft build/release/app/wordworks   # keeps the per-frame files
#
# A second build must sit beside its own StreamingAssets and resources (a
# copy of the binary in build/release/app does). Needs xvfb-run.
set -euo pipefail

runs=1
seconds=600
book=kx1
keep=""
while [[ $# -gt 0 && "$1" == --* ]]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --book) book="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    *) echo "frame_times.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $# -ge 1 ]] || { echo "usage: bench/frame_times.sh [--runs N] [--seconds S] [--book ID] [--keep DIR] WORDWORKS..." >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "frame_times.sh: xvfb-run is missing (scripts/bootstrap)" >&2; exit 2; }
games=()
for g in "$@"; do
  games+=("$(realpath "$g")")
  [[ -x "${games[-1]}" ]] || { echo "frame_times.sh: $g is not an executable" >&2; exit 2; }
done

work="${keep:-$(mktemp -d)}"
mkdir -p "$work"
[[ -n "$keep" ]] || trap 'rm -rf "$work"' EXIT

echo "$(xvfb-run -a -s "-screen 0 1920x1080x24" glxinfo -B 2>/dev/null | grep "renderer string" || echo "OpenGL renderer unknown (glxinfo: scripts/bootstrap)")"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq 1 "$runs"); do
  for i in "${!games[@]}"; do
    dir="$work/build$i.run$run"
    mkdir -p "$dir"
    # The bot at a child's pace: stopped after the given time, at about the
    # same point of the course in every run.
    (cd "$dir" && xvfb-run -a -s "-screen 0 1920x1080x24" timeout -s TERM "$seconds" \
      "${games[$i]}" --book "$book" --autoplay --seed "$run" --data-dir "$dir/data" \
      --frame-times "$dir/frames.tsv" >"$dir/out" 2>"$dir/err" || true) &
  done
  wait
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work" "$runs" "${games[@]}" <<'PY'
import math, statistics, sys
work, runs, games = sys.argv[1], int(sys.argv[2]), sys.argv[3:]

def quantile(sorted_values, q):
    # The nearest-rank quantile: a value some frame really took.
    return sorted_values[max(0, math.ceil(q * len(sorted_values)) - 1)]

def read(path):
    per_scene = {}
    with open(path) as f:
        next(f, None)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) != 8:
                continue  # the last line of a run stopped mid-write
            try:
                cpu, wall, draw = float(cols[2]), float(cols[3]), float(cols[4])
                drew = int(cols[6])
            except ValueError:
                continue
            per_scene.setdefault(cols[1], []).append((cpu, cpu - draw, draw, wall, drew))
    return per_scene

def figures(samples):
    out = {"frames": len(samples), "drawn": sum(s[4] for s in samples)}
    for k, name in ((0, "cpu"), (1, "update"), (2, "draw"), (3, "wall")):
        v = sorted(s[k] for s in samples)
        out[name] = (statistics.median(v), quantile(v, 0.99), v[-1])
    return out

def spread(values, fmt="%.0f"):
    v = sorted(values)
    m = statistics.median(v)
    return (fmt % m) if len(v) == 1 else "%s (%s-%s)" % (fmt % m, fmt % v[0], fmt % v[-1])

order = ["LevelSelection", "SingleTapGame", "DragAndDropGame", "DoubleTapGame", "ReviewGame"]
for i, game in enumerate(games):
    print("\n%s" % game)
    results = {}
    for run in range(1, runs + 1):
        try:
            for scene, samples in read("%s/build%d.run%d/frames.tsv" % (work, i, run)).items():
                results.setdefault(scene, []).append(figures(samples))
        except FileNotFoundError:
            print("  run %d wrote no frame times (see %s/build%d.run%d/err)" % (run, work, i, run))
    scenes = [s for s in order if s in results] + sorted(s for s in results if s not in order)
    for scene in scenes:
        rs = results[scene]
        print("  %s: %s frames, %s drawn" % (scene, spread([r["frames"] for r in rs]),
                                             spread([r["drawn"] for r in rs])))
        for name, label in (("cpu", "frame CPU"), ("update", "  update"), ("draw", "  drawing"),
                            ("wall", "frame wall")):
            print("    %-10s us: median %s, p99 %s, worst %s" % tuple(
                [label] + [spread([r[name][j] for r in rs], "%.1f" if j == 0 else "%.0f")
                           for j in range(3)]))
PY
