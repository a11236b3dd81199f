#!/usr/bin/env bash
# Cold start in a window under Xvfb: from the start of the process to the
# intro's first interactive frame, the first frame after which a tap on the
# enter button counts (the game's --exit-when-interactive ends the run there
# and logs "Interactive: ..."). The floor is bench's cold_start_floor, which
# only opens the same window with the same renderer, reads and decodes what
# that screen shows and presents it once. Runs alternate floor and game with
# a warm file cache (one untimed run of each first), as a returning player
# (a save file made once), and print medians and min-max of each.
#
#   bench/cold_start.sh build/release/app/wordworks
#   bench/cold_start.sh --runs 9 --book rv1 build/release/app/wordworks
#   bench/cold_start.sh --baseline old/wordworks build/release/app/wordworks
#
# --baseline times another build of the game in the same runs, interleaved,
# to tell a change apart from the load of the machine (it must sit beside
# its own StreamingAssets, as a build does, and know --exit-when-interactive).
#
# The intro pauses by design before its button comes up (its splash delay and
# 1.4 s; the game logs how long); the game's figure less those pauses is the
# one to hold against the floor. The phases are the boot's own log lines.
# Needs xvfb-run (scripts/bootstrap installs it); without a DISPLAY the script
# runs itself under one.
set -euo pipefail

runs=7
book=kx1
floor=""
baseline=""
while [[ $# -gt 1 ]]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --book) book="$2"; shift 2 ;;
    --floor) floor="$2"; shift 2 ;;
    --baseline) baseline="$(realpath "$2")"; shift 2 ;;
    *) echo "cold_start.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $# -eq 1 ]] || { echo "usage: bench/cold_start.sh [--runs N] [--book ID] [--floor COLD_START_FLOOR] [--baseline WORDWORKS] WORDWORKS" >&2; exit 2; }
game="$(realpath "$1")"
[[ -x "$game" ]] || { echo "cold_start.sh: $game is not an executable" >&2; exit 2; }
[[ -n "$floor" ]] || floor="$(dirname "$game")/../bench/cold_start_floor"
floor="$(realpath "$floor")"
[[ -x "$floor" ]] || { echo "cold_start.sh: no $floor (build the target cold_start_floor)" >&2; exit 2; }
if [[ -z "${DISPLAY:-}" ]]; then
  command -v xvfb-run >/dev/null || { echo "cold_start.sh: xvfb-run is missing (scripts/bootstrap)" >&2; exit 2; }
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --runs "$runs" --book "$book" --floor "$floor" \
    ${baseline:+--baseline "$baseline"} "$game"
fi
content="$(dirname "$game")/StreamingAssets"
resources="$(dirname "$game")/resources"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A returning player: the intro's enter button pressed once, headless.
printf '%s\n' "wait-scene Intro 60" "wait-object Canvas/EnterButton 30" "tap Canvas/EnterButton" \
  "wait-scene LevelSelection 30" "quit" >"$work/enter.script"
"$game" --headless --book "$book" --data-dir "$work/data" --script "$work/enter.script" \
  >/dev/null 2>&1 || { echo "cold_start.sh: the game could not make a player record" >&2; exit 1; }

run_game() {  # log [executable]
  rm -f "$1"
  echo "$EPOCHREALTIME" >"$1.start"
  "${2:-$game}" --book "$book" --data-dir "$work/data" --log "$1" --exit-when-interactive --run-for 60 \
    >/dev/null 2>&1 || { echo "cold_start.sh: the game did not reach its intro's button" >&2; exit 1; }
}
run_floor() {  # log
  rm -f "$1"
  echo "$EPOCHREALTIME" >"$1.start"
  "$floor" --content "$content" --resources "$resources" --book "$book" --log "$1" \
    >/dev/null 2>&1 || { echo "cold_start.sh: the floor program failed" >&2; exit 1; }
}

run_floor "$work/warm-floor.log"
run_game "$work/warm-game.log"
[[ -z "$baseline" ]] || run_game "$work/warm-baseline.log" "$baseline"
for ((i = 1; i <= runs; ++i)); do
  run_floor "$work/floor-$i.log"
  [[ -z "$baseline" ]] || run_game "$work/baseline-$i.log" "$baseline"
  run_game "$work/game-$i.log"
done

python3 - "$work" "$runs" "${baseline:+baseline}" <<'EOF'
import datetime, re, statistics, sys
work, runs, with_baseline = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "baseline"

def marks(log):
    """Milliseconds from the process's start to each log line, by its text."""
    start = float(open(log + ".start").read())
    out = []
    for line in open(log):
        m = re.match(r"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) \[\w+\] (.*)", line)
        if m:
            at = datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S.%f").timestamp()
            out.append(((at - start) * 1000, m.group(2)))
    return out

def first(ms, prefix):
    return next((t for t, text in ms if text.startswith(prefix)), None)

def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return "n/a"
    return "%6.0f ms (%.0f-%.0f)" % (statistics.median(values), min(values), max(values))

floor = [first(marks("%s/floor-%d.log" % (work, i)), "Floor: the title screen is shown")
         for i in range(1, runs + 1)]
print("cold start to the intro's first interactive frame, window under Xvfb, %d runs" % runs)
print("  floor (window, read, decode, one frame)     %s" % summary(floor))

def report(name):
    games = [marks("%s/%s-%d.log" % (work, name, i)) for i in range(1, runs + 1)]
    interactive, pauses = [], []
    for ms in games:
        line = next(((t, text) for t, text in ms if text.startswith("Interactive:")), None)
        interactive.append(line[0])
        pauses.append(float(re.search(r"own pauses ([\d.]+) s", line[1]).group(1)) * 1000)
    less = [t - p for t, p in zip(interactive, pauses)]
    print("%s:" % name)
    print("  the enter button takes a tap              %s" % summary(interactive))
    print("  less the intro's own pauses (%.1f s)       %s" % (statistics.median(pauses) / 1000,
                                                          summary(less)))
    print("  ratio to the floor (medians)              %.2f" % (statistics.median(less) /
                                                                statistics.median(floor)))
    print("  phases (first log line of each):")
    for label, prefix in [("sound device tried", "Audio:"),
                          ("boot scene started", "[Singleton] An instance of WindowManager"),
                          ("bundles open", "Assetbundle Inited"),
                          ("content files parsed", "Special words Loaded"),
                          ("character templates", "All characters loaded!"),
                          ("save file read", "User loaded"),
                          ("intro scene found", "Valid path found!Intro"),
                          ("intro pictures in", "Intro splash loaded"),
                          ("enter button takes a tap", "Interactive:")]:
        print("    %-26s %s" % (label, summary([first(ms, prefix) for ms in games])))

if with_baseline:
    report("baseline")
report("game")
EOF
