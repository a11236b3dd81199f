#!/usr/bin/env bash
# Kiosk mode in a real window under Xvfb, switched on by the per-user config
# file: the window covers the screen, Escape and F11 neither end the game nor
# leave full screen. The run has no sound device (an audio driver that does
# not exist), so the log file and standard error carry the sound device's
# start-up lines and the grown-up's notice is on screen. Exit 77 (skipped)
# without xvfb-run or xdotool.
#
#   kiosk_window.sh PATH/TO/wordworks OUTPUT_FOLDER
set -uo pipefail

game=${1:?usage: kiosk_window.sh PATH/TO/wordworks OUTPUT_FOLDER}
out=${2:?usage: kiosk_window.sh PATH/TO/wordworks OUTPUT_FOLDER}/kiosk_window
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "kiosk_window: FAIL: $*" >&2
  exit 1
}

if [[ -z ${WW_KIOSK_DISPLAY:-} ]]; then
  "$game" --kiosk --headless >/dev/null 2>&1
  [[ $? -eq 2 ]] || fail "--kiosk --headless was not refused as a bad command line"
  for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null; then
      echo "kiosk_window: skipped: $tool is not installed (scripts/bootstrap installs it)"
      exit 77
    fi
  done
  # SDL's X11 and GL drivers leave a few blocks at exit under the address
  # sanitizer; the headless tests check our own leaks.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
  WW_KIOSK_DISPLAY=1 exec timeout 170 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

rm -rf "$out"
mkdir -p "$out/config/WordWorks"
cd "$out" || fail "cannot enter $out"
printf '# the classroom computer\nkiosk = true\nvolume = 11\n' >config/WordWorks/wordworks.conf
XDG_CONFIG_HOME=$out/config SDL_AUDIODRIVER=no-such-driver \
  "$game" --book kx1 --data-dir data --log run.log --script "$here/kiosk.script" >run.out 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT

for _ in $(seq 150); do
  kill -0 "$pid" 2>/dev/null || fail "the game ended before it booted: $(tail -n 5 run.out)"
  grep -q "User loaded" run.log 2>/dev/null && break
  sleep 0.2
done
# Looked up once the game runs: the window the system first maps may be replaced.
window=$(xdotool search --onlyvisible --name '^WordWorks$' 2>/dev/null | tail -n 1)
[[ -n $window ]] || fail "no WordWorks window is mapped"
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ ${WIDTH:-0} -eq 1280 && ${HEIGHT:-0} -eq 1024 ]] ||
  fail "the kiosk window is ${WIDTH:-?}x${HEIGHT:-?}, not the screen"
for key in Escape F11 Escape; do
  xdotool key --window "$window" "$key"
  sleep 0.3
done
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ $WIDTH -eq 1280 && $HEIGHT -eq 1024 ]] || fail "F11 left full screen: ${WIDTH}x${HEIGHT}"
kill -0 "$pid" 2>/dev/null || fail "a key ended the kiosk: $(tail -n 5 run.out)"
wait "$pid"
status=$?
trap - EXIT
[[ $status -eq 0 ]] || fail "the kiosk run ended with $status: $(tail -n 20 run.out)"
grep -q '"GrownUpNotice/Panel"' kiosk_state.json || fail "no notice on screen without a sound device"
grep -q 'Audio: SDL audio is unavailable' run.log || fail "the log file lacks the sound device's start-up line"
grep -q 'Audio: SDL audio is unavailable' run.out || fail "standard error lacks the sound device's start-up line"
grep -q 'Kiosk mode' run.log || fail "the log does not say the game runs as a kiosk"
grep -q 'wordworks.conf:3: no setting is called "volume"' run.log ||
  fail "the config file's unknown line is not named in the log"
echo "kiosk_window: ok"
