#!/usr/bin/env bash
# The demo in a real window under Xvfb, at a size that is not 16:9: waits for
# the window, taps "Tap me" with the mouse where the letterbox puts it, lets
# the run end, then checks the log for the tap and the screenshot for black
# bars around a picture. Exit 77 (skipped) when xvfb-run or xdotool is missing.
#
#   window_demo.sh PATH/TO/wordworks [OUTPUT_FOLDER]
#
# The log and the screenshot stay in OUTPUT_FOLDER (a temporary folder if none).
set -uo pipefail

game=${1:?usage: window_demo.sh PATH/TO/wordworks [OUTPUT_FOLDER]}
here=$(cd "$(dirname "$0")" && pwd)
width=1000
height=750
run_for=8  # seconds of game time: long enough to find the window and tap, even slowed down

fail() {
  echo "window_demo: FAIL: $*" >&2
  exit 1
}

if [[ -z ${WW_WINDOW_DEMO_DISPLAY:-} ]]; then
  # A bad size is refused before any window opens, with the reason.
  "$game" --window 12x >/dev/null 2>"${TMPDIR:-/tmp}/window_demo_bad.$$"
  status=$?
  message=$(cat "${TMPDIR:-/tmp}/window_demo_bad.$$")
  rm -f "${TMPDIR:-/tmp}/window_demo_bad.$$"
  [[ $status -eq 2 && $message == *"--window"* ]] ||
    fail "--window 12x gave exit $status and \"$message\", not exit 2 naming --window"

  for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null; then
      echo "window_demo: skipped: $tool is not installed (scripts/bootstrap installs it)"
      exit 77
    fi
  done
  command -v python3 >/dev/null || fail "python3 is missing (scripts/bootstrap installs it)"
  # A screen larger than the window, so nothing clips it; -a picks a free display.
  WW_WINDOW_DEMO_DISPLAY=1 exec timeout 55 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

# From here on we are inside the Xvfb session.
out=${2:-}
keep=1
if [[ -z $out ]]; then
  out=$(mktemp -d)
  keep=0
  trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out"
log=$out/window_demo.log
shot=$out/window_demo.png
rm -f "$log" "$shot"

"$game" --demo --window "${width}x${height}" --run-for "$run_for" --log "$log" --screenshot "$shot" \
  >"$out/window_demo.out" 2>&1 &
pid=$!
# Never leave the game behind, whatever ends the script.
trap 'kill "$pid" 2>/dev/null; [[ $keep -eq 1 ]] || rm -rf "$out"' EXIT

# Poll rather than `search --sync`, so a game that dies early fails at once.
window=""
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || fail "the game ended before its window showed: $(cat "$out/window_demo.out")"
  window=$(xdotool search --onlyvisible --name '^WordWorks$' 2>/dev/null | head -n 1)
  [[ -n $window ]] && break
  sleep 0.2
done
[[ -n $window ]] || fail "no WordWorks window was mapped within 20 s"

eval "$(xdotool getwindowgeometry --shell "$window")"
[[ $WIDTH -eq $width && $HEIGHT -eq $height ]] ||
  fail "the window is ${WIDTH}x${HEIGHT}, asked for ${width}x${height}"

# Tap once the game has run its first frame, as a player who sees the picture
# would: SDL drops a click that comes within 10 ms of the window taking focus,
# and a slow first frame (a sanitizer build) can put the tap just there.
for _ in $(seq 100); do
  grep -q "Demo: the ball starts" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "the game ended before its first frame: $(cat "$out/window_demo.out")"
  sleep 0.2
done
grep -q "Demo: the ball starts" "$log" || fail "the game ran no frame within 20 s of showing its window"
sleep 0.3

# The button is at canvas (0, -400), 420 x 120, in the 1920 x 1080 reference.
read -r x y < <(python3 "$here/letterbox.py" point "$width" "$height" 0 -400)
xdotool mousemove --window "$window" "$x" "$y"
sleep 0.1
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1

# The run ends by itself after --run-for; 30 s of wall time is far more than it needs.
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game was still running 30 s after the tap"
wait "$pid"
status=$?
# Under the address sanitizer, SDL's X11, D-Bus and GL drivers leave a few small
# blocks at exit (a bare SDL program shows the same ones). A leak report fails
# the run only when one of its stacks passes through our own code.
root=$(cd "$here/../.." && pwd)
report=$out/window_demo.out
if [[ $status -ne 0 ]] && grep -q "ERROR: LeakSanitizer" "$report" &&
  ! grep -qE "ERROR: AddressSanitizer|runtime error:" "$report"; then
  ours=$(awk -v root="$root" '
    /leak of/ { block = $0; next }
    /^ *#[0-9]+ / && (index($0, root "/engine/") || index($0, root "/app/") || / in engine::/) { print block }
  ' "$report" | sort -u)
  [[ -z $ours ]] || fail "the game leaked memory of its own: $ours (see $report)"
  echo "window_demo: only the drivers' leaks at exit were reported; not ours"
  status=0
fi
[[ $status -eq 0 ]] || fail "the game exited with $status: $(cat "$report")"

grep -q "Demo: tap 1$" "$log" || fail "no \"Demo: tap 1\" in the log (tapped at $x, $y): $(cat "$log")"
grep -q "Demo: tap 2" "$log" && fail "one tap was counted twice: $(grep "Demo: tap" "$log")"
[[ -s $shot ]] || fail "no screenshot was written to $shot"
problems=$(python3 "$here/letterbox.py" check "$shot" "$width" "$height") ||
  fail "the screenshot $shot: $problems"
echo "window_demo: tapped at ($x, $y) in a ${width}x${height} window; log and screenshot are as expected"
