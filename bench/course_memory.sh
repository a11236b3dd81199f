#!/usr/bin/env bash
# What a whole course holds in memory: the bot plays each book's course
# headless (as fast as it goes) and, with --window, for a while in a window
# under Xvfb at a child's pace; the peak resident memory of the process
# (/usr/bin/time -v) and, with --courses N, its resident memory at the end of
# each course. Prints one line per book with the median and the min-max of
# the runs, which run side by side.
#
#   bench/course_memory.sh build/release/app/wordworks
#   bench/course_memory.sh --runs 5 --books "kx1 rv2" --courses 3 build/release/app/wordworks
#   bench/course_memory.sh --window 900 --books kx1 build/release/app/wordworks   # 15 minutes
#
# --content DIR plays the bundles of another build (an older binary with
# today's content, for a before/after).
set -euo pipefail

runs=3
books="kx1 rv2"
courses=1
window=0
content=()
while [[ $# -gt 1 ]]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --books) books="$2"; shift 2 ;;
    --courses) courses="$2"; shift 2 ;;
    --window) window="$2"; shift 2 ;;
    --content) content=(--content "$(realpath "$2")"); shift 2 ;;
    *) echo "course_memory.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $# -eq 1 ]] || { echo "usage: bench/course_memory.sh [--runs N] [--books \"kx1 rv2\"] [--courses N] [--window SECONDS] [--content DIR] WORDWORKS" >&2; exit 2; }
game="$(realpath "$1")"
[[ -x "$game" ]] || { echo "course_memory.sh: $game is not an executable" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "course_memory.sh: /usr/bin/time is missing (scripts/bootstrap)" >&2; exit 2; }
if [[ "$window" != 0 ]]; then
  command -v xvfb-run >/dev/null || { echo "course_memory.sh: xvfb-run is missing (scripts/bootstrap)" >&2; exit 2; }
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One run: prints "<peak kB> <end of course 1 kB> <end of course 2 kB> ...".
measure() {  # book run
  local dir="$work/$1.$2"
  mkdir -p "$dir"
  if [[ "$window" == 0 ]]; then
    /usr/bin/time -v "$game" --headless --book "$1" --autoplay --seed "$2" --courses "$courses" \
      "${content[@]}" --data-dir "$dir/data" >"$dir/out" 2>"$dir/err" || true
  else
    # The bot at a child's pace does not finish a course in a few minutes:
    # it is stopped after the given time, at the same point in every run.
    xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/time -v timeout -s TERM "$window" \
      "$game" --book "$1" --autoplay --seed "$2" "${content[@]}" --data-dir "$dir/data" \
      >"$dir/out" 2>"$dir/err" || true
  fi
  local peak
  peak="$(awk '/Maximum resident set size/ {print $6}' "$dir/err")"
  echo "${peak:-nan} $(awk '/^autoplay: course .* resident memory/ {print $(NF-1)}' "$dir/out" | tr '\n' ' ')"
}

summary() {  # book, then result lines on stdin
  python3 -c 'import sys, statistics
rows = [l.split() for l in sys.stdin if l.strip()]
def mb(values):
    v = sorted(float(x) / 1024 for x in values)
    return "%.1f (%.1f-%.1f)" % (statistics.median(v), v[0], v[-1]) if v else "n/a"
line = "%-5s peak resident MB: median %s" % (sys.argv[1], mb(r[0] for r in rows if r[0] != "nan"))
ends = max((len(r) - 1 for r in rows), default=0)
for k in range(ends):
    line += ", end of course %d: %s" % (k + 1, mb(r[k + 1] for r in rows if len(r) > k + 1))
print(line + ", runs %d" % len(rows))' "$1"
}

[[ "$window" == 0 ]] && echo "headless, courses $courses" || echo "window under Xvfb, the bot stopped after $window s"
for book in $books; do
  for run in $(seq 1 "$runs"); do measure "$book" "$run" >"$work/$book.$run.result" & done
  wait
  cat "$work/$book".*.result | summary "$book"
done
