#!/usr/bin/env bash
# The grown-ups' side played by script in a real window under Xvfb, on a new
# data folder: grown_ups_first.script goes through the gate (a wrong answer,
# then the right one) to the corner, adds a second child by name and opens
# and leaves that child's progress page; grown_ups_second.script starts again
# on the same folder, picks the second child from "Who is playing?", pauses a
# game with the back key and quits from the map through the gate. The state
# dumps, the screenshots, the log and the files in the data folder checked.
# Exit 77 (skipped) without xvfb-run.
#
#   grown_ups_window.sh PATH/TO/wordworks OUTPUT_FOLDER
#
# The screenshots, state dumps and log stay in OUTPUT_FOLDER/grown_ups_window.
set -uo pipefail

game=${1:?usage: grown_ups_window.sh PATH/TO/wordworks OUTPUT_FOLDER}
out=${2:?usage: grown_ups_window.sh PATH/TO/wordworks OUTPUT_FOLDER}/grown_ups_window
here=$(cd "$(dirname "$0")" && pwd)
[[ $game == /* ]] || game=$PWD/$game  # the runs start in the output folder
[[ $out == /* ]] || out=$PWD/$out

fail() {
  echo "grown_ups_window: FAIL: $*" >&2
  exit 1
}

if [[ -z ${WW_GROWN_UPS_DISPLAY:-} ]]; then
  command -v python3 >/dev/null || fail "python3 is missing (scripts/bootstrap installs it)"
  if ! command -v xvfb-run >/dev/null; then
    echo "grown_ups_window: skipped: xvfb-run is not installed (scripts/bootstrap installs it)"
    exit 77
  fi
  # SDL's X11 and GL drivers leave a few blocks at exit under the address
  # sanitizer; the headless tests check our own leaks.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
  # One display for both runs. xvfb-run's own status (5 when it cannot clean
  # up on a busy machine) is not the test's: "passed" is left when all held.
  rm -rf "$out"
  mkdir -p "$out"
  WW_GROWN_UPS_DISPLAY=1 timeout 170 xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
  status=$?
  [[ -f $out/passed ]] && exit 0
  # A failure inside has said what failed; a run cut short has not.
  [[ $status -eq 1 ]] || fail "the run under Xvfb ended with $status before its checks were done"
  exit 1
fi

# From here on we are inside the Xvfb session.
cd "$out" || fail "cannot enter $out"
play() {  # SCRIPT: one run in a window the size of the screen, on the same data folder
  # The dummy sound device: the same screens on a machine with speakers or without.
  SDL_AUDIODRIVER=dummy timeout 80 "$game" --book kx1 --window 1920x1080 --data-dir data --log run.log \
    --script "$here/$1" >"${1%.script}.out" 2>&1
  local status=$?
  [[ $status -eq 0 ]] || fail "$1 ended with $status: $(grep -E 'Script failed|error' "${1%.script}.out" | tail -n 5)"
}

play grown_ups_first.script
first=$(sha256sum data/pk_kx1userdata.dat 2>/dev/null) || fail "the first child has no save file"
play grown_ups_second.script
[[ $(sha256sum data/pk_kx1userdata.dat) == "$first" ]] ||
  fail "the second child's run changed the first child's save file"
[[ -f data/profiles/2/pk_kx1userdata.dat ]] || fail "the second child's progress is not in profiles/2/"
grep -q "Grown-up gate: opened (quit)" run.log || fail "the game did not quit through the gate"

problems=$(python3 - <<'PY'
import json, struct
import xml.etree.ElementTree as ET

problems = []

def state(name):
    s = json.load(open(name))
    s["all"] = {o["path"]: o for o in s["objects"] + s["persistentObjects"]}
    return s

def shown(s, path, text=None, tap=True):
    o = s["all"].get(path)
    if o is None:
        problems.append("%s: %s is not shown" % (s["file"], path))
    elif tap and not o["tapReaches"]:
        problems.append("%s: a tap on %s does not reach it" % (s["file"], path))
    elif text is not None and o.get("text") != text:
        problems.append("%s: %s says %r, not %r" % (s["file"], path, o.get("text"), text))
    return o

def big(s, path):
    o = shown(s, path)
    # The window is the canvas's own size: a pixel is a canvas unit.
    if o and (o["rect"]["width"] < 130 or o["rect"]["height"] < 130):
        problems.append("%s: %s is %gx%g, less than 130 across" % (
            s["file"], path, o["rect"]["width"], o["rect"]["height"]))

states = {}
for name in ("gate", "corner", "progress", "back", "map", "picker", "map2", "pause"):
    states[name] = state(name + ".json")
    states[name]["file"] = name + ".json"

# After the wrong answer: still open, a new question of three number words, every key big.
gate = states["gate"]
panel = "GrownUpGate/Cover/Panel/"
question = (shown(gate, panel + "Question", tap=False) or {}).get("text", "")
words = [w.strip() for w in question.split(",")]
numbers = "zero one two three four five six seven eight nine".split()
if len(words) != 3 or any(w not in numbers for w in words):
    problems.append("gate.json: the gate asks %r" % question)
shown(gate, panel + "Hint", "Not quite. Here is a new one.", tap=False)
for digit in range(10):
    big(gate, panel + "Keypad/Key%d" % digit)

# The corner with the child added and picked, and again after the progress page.
for name in ("corner", "back"):
    s = states[name]
    shown(s, "GrownUpsCorner/Screen/Children/Child1")
    shown(s, "GrownUpsCorner/Screen/Children/Child2/Label", "> Mia", tap=False)
    shown(s, "GrownUpsCorner/Screen/Child/Name", "Mia", tap=False)
    big(s, "GrownUpsCorner/Screen/Child/Progress")
    if "GrownUpsCorner/Screen/Children/Child3" in s["all"]:
        problems.append("%s: a third child's tile is shown" % name)
    if s["profile"] != "1":
        problems.append("%s: child %s plays, not the first" % (name, s["profile"]))
progress = states["progress"]
if progress["scene"] != "ChildProgress":
    problems.append("progress.json: the scene is %r" % progress["scene"])
shown(progress, "Canvas/Title", "Mia", tap=False)
big(progress, "Canvas/BackButton")
if states["map"]["scene"] != "LevelSelection" or "GrownUpsCorner/Screen" in states["map"]["all"]:
    problems.append("map.json: Done did not leave the corner for the map")

children = [(c.get("id"), c.get("name")) for c in ET.parse("data/profiles.xml").getroot()]
if len(children) != 2 or children[1] != ("2", "Mia"):
    problems.append("profiles.xml lists %r" % children)

# The next start: both children to pick from, the second chosen and on the map.
picker = states["picker"]
for i in (1, 2):
    big(picker, "ProfilePicker/Screen/Child%d" % i)
shown(picker, "ProfilePicker/Screen/Child2/Name", "Mia", tap=False)
if "ProfilePicker/Screen/Child3" in picker["all"]:
    problems.append("picker.json: a third child is offered")
map2 = states["map2"]
if map2["scene"] != "LevelSelection" or map2["profile"] != "2":
    problems.append("map2.json: scene %r, child %r" % (map2["scene"], map2["profile"]))
if (map2["player"] or {}).get("currentUnit") != 1:
    problems.append("map2.json: Mia's record is %r, not a new one" % map2["player"])

# The back key in a game: the pause popup, no gate and no quit.
pause = states["pause"]
popup_only = {"gameInteractionEnabled": False, "gameUIInteractionEnabled": False,
              "gamePopupInteractionEnabled": True}
if pause["scene"] != "SingleTapGame" or pause["interaction"] != popup_only:
    problems.append("pause.json: scene %r, interaction %r" % (pause["scene"], pause["interaction"]))
big(pause, "PauseCanvas/PausePopup/MapButton")
if "GrownUpGate/Cover" in pause["all"]:
    problems.append("pause.json: the back key in a game asked the gate")

for shot in ("01-intro", "02-map", "03-settings", "04-gate", "05-gate-wrong", "06-corner",
             "07-letters", "08-corner-mia", "09-progress", "10-corner-again", "11-picker",
             "12-map-mia", "13-pause", "14-quit-gate"):
    try:
        head = open(shot + ".png", "rb").read(24)
    except OSError:
        problems.append("no screenshot %s.png" % shot)
        continue
    if head[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", head[16:24]) != (1920, 1080):
        problems.append("%s.png is not a 1920x1080 PNG" % shot)
print("; ".join(problems))
PY
)
[[ -z $problems ]] || fail "$problems"
touch "$out/passed"
echo "grown_ups_window: gate, corner, a child added, its progress, the picker, pause and quit, in a window"
