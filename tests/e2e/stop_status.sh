#!/usr/bin/env bash
# The exit statuses a caller sees when the game cannot start: 8 when the
# boot stops on its error screen (here the first scene is missing from the
# scene bundle), with --autoplay too, 10 for a second game on a data folder
# that another one holds, 2 for a --run-for, --book or --accuracy the command
# line refuses.
#
#   stop_status.sh PATH/TO/wordworks OUTPUT_FOLDER
set -uo pipefail

game=${1:?usage: stop_status.sh PATH/TO/wordworks OUTPUT_FOLDER}
out=${2:?usage: stop_status.sh PATH/TO/wordworks OUTPUT_FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
bundles=$(dirname "$game")/StreamingAssets

fail() {
  echo "stop_status: FAIL: $*" >&2
  exit 1
}

command -v python3 >/dev/null || fail "python3 is missing (scripts/bootstrap installs it)"
out=$out/stop_status
rm -rf "$out"
mkdir -p "$out"
cd "$out" || fail "cannot enter $out"

# The scene bundle without the intro.
cp -r "$bundles" content
python3 - content/common <<'PY' || fail "cannot rewrite the scene bundle"
import sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    kept = {n: z.read(n) for n in z.namelist() if n != "Intro.scene.json"}
with zipfile.ZipFile(path, "w") as z:
    for name, data in kept.items():
        z.writestr(name, data)
PY

timeout 60 "$game" --headless --content content --data-dir data --script "$here/stopped.script" \
  >stopped.out 2>&1
status=$?
[[ $status -eq 8 ]] || fail "a boot stopped on its message ended with $status, not 8: $(tail -n 5 stopped.out)"
grep -q 'Error loading Intro' stopped.out || fail "no \"Error loading Intro\" line in the log"
grep -q 'the scene "Intro" is missing or damaged' stopped.out || fail "the message does not name the scene"
[[ -s stopped.png ]] || fail "no screenshot stopped.png"

timeout 60 "$game" --headless --content content --data-dir data --run-for 1 >run_for.out 2>&1
status=$?
[[ $status -eq 8 ]] || fail "a --run-for run stopped on its message ended with $status, not 8"

# The cold-start benchmark's run ends on the error screen too, never waits for good.
timeout 60 "$game" --headless --content content --data-dir data --exit-when-interactive \
  >interactive_stopped.out 2>&1
status=$?
[[ $status -eq 8 ]] || fail "--exit-when-interactive on a stopped boot ended with $status, not 8"
grep -q 'Interactive:' interactive_stopped.out && fail "a stopped boot was called interactive"
# With its content the run ends in the frame after which the enter button takes a tap.
timeout 60 "$game" --headless --content "$bundles" --data-dir interactive --exit-when-interactive \
  >interactive.out 2>&1
status=$?
[[ $status -eq 0 ]] || fail "--exit-when-interactive ended with $status: $(tail -n 3 interactive.out)"
frame=$(sed -n 's/.*Interactive: the enter button takes a tap (frame \([0-9]*\);.*/\1/p' interactive.out)
[[ -n $frame ]] || fail "no \"Interactive:\" line: $(tail -n 3 interactive.out)"
grep -q "Quit after $frame frames" interactive.out || fail "the run went on after frame $frame"
# The intro's pauses (its splash delay and 1.4 s, at 60 frames a second) come first.
grep -q "the intro's own pauses 2.400 s" interactive.out || fail "the intro's pauses are not logged"
((frame >= 144)) || fail "the enter button took taps at frame $frame, before the intro's pauses"

timeout 60 "$game" --headless --content content --data-dir data --autoplay >autoplay.out 2>&1
status=$?
[[ $status -eq 8 ]] || fail "the bot on a stopped boot ended with $status, not 8"
grep -q 'autoplay: the game stopped on its error screen' autoplay.out ||
  fail "the bot did not say why it stopped: $(tail -n 3 autoplay.out)"
# A game already holds the data folder (a held lock, as a running game holds it):
# the second one says so and ends with 10 before it touches the save file.
mkdir -p held
python3 - held/wordworks.lock <<'PY' &
import fcntl, sys, time
with open(sys.argv[1], "a") as lock:
    fcntl.flock(lock, fcntl.LOCK_EX)
    open(sys.argv[1] + ".ready", "w").close()
    time.sleep(60)
PY
holder=$!
for _ in $(seq 100); do [[ -e held/wordworks.lock.ready ]] && break; sleep 0.1; done
timeout 60 "$game" --headless --content "$bundles" --data-dir held --run-for 1 >held.out 2>&1
status=$?
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
[[ $status -eq 10 ]] || fail "a second game on a held data folder ended with $status, not 10: $(tail -n 3 held.out)"
grep -q "already using the data folder $out/held\b" held.out ||
  fail "the second game did not say plainly why it stopped: $(cat held.out)"
compgen -G "held/pk_*" >/dev/null && fail "the second game wrote into the held folder"
timeout 60 "$game" --headless --content "$bundles" --data-dir held --run-for 1 >free.out 2>&1
status=$?
[[ $status -eq 0 ]] || fail "the folder once free again still refused the game ($status): $(tail -n 3 free.out)"

timeout 10 "$game" --headless --autoplay --accuracy 1.5 >accuracy.out 2>&1
status=$?
[[ $status -eq 2 ]] || fail "--accuracy 1.5 ended with $status, not 2"
grep -q 'from 0 to 1, not "1.5"' accuracy.out || fail "--accuracy 1.5 was not refused plainly"
timeout 10 "$game" --headless --run-for 1e9 >long.out 2>&1
status=$?
[[ $status -eq 2 ]] || fail "--run-for 1e9 ended with $status, not 2"
grep -q 'at most 86400 seconds' long.out || fail "--run-for 1e9 was not refused plainly: $(cat long.out)"

timeout 10 "$game" --headless --book "-rv1" >book.out 2>&1
status=$?
[[ $status -eq 2 ]] || fail "--book -rv1 ended with $status, not 2"

echo "stop_status: the stopped boot ends with 8, a second game on a held folder with 10, a refused command line with 2"
