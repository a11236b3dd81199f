#!/usr/bin/env bash
# The boot of the fixture book played by boot.script through `--script`:
# the run's status, the state dump and the screenshot checked; then a script
# whose wait fails and one that cannot be read, each with its own status.
#
#   boot_script.sh PATH/TO/wordworks OUTPUT_FOLDER [--window]
#
# With --window it runs in a window under Xvfb (exit 77, skipped, without
# xvfb-run). The state, screenshot and log stay in OUTPUT_FOLDER.
set -uo pipefail

game=${1:?usage: boot_script.sh PATH/TO/wordworks OUTPUT_FOLDER [--window]}
out=${2:?usage: boot_script.sh PATH/TO/wordworks OUTPUT_FOLDER [--window]}
mode=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
name=boot_script${mode:+_window}

fail() {
  echo "$name: FAIL: $*" >&2
  exit 1
}

command -v python3 >/dev/null || fail "python3 is missing (scripts/bootstrap installs it)"
run=(timeout 60)
width=1920
height=1080
if [[ $mode == --window ]]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "$name: skipped: xvfb-run is not installed (scripts/bootstrap installs it)"
    exit 77
  fi
  run=(timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24")
  # SDL's X11 and GL drivers leave a few blocks at exit under the address
  # sanitizer; the headless run of the same script checks our own leaks.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
  width=1280
  height=720
fi

out=$out/$name
rm -rf "$out"
mkdir -p "$out"
cd "$out" || fail "cannot enter $out"
flags=(--data-dir "$out/data" --log "$out/boot.log")
[[ $mode == --window ]] || flags+=(--headless)

# Runs the game under "${run[@]}" and sets `status` to the game's own exit
# status: xvfb-run has statuses of its own (5 when it cannot clean up its
# folder on a busy machine), which must not be taken for the game's.
play() {
  rm -f "$out/.status"
  "${run[@]}" sh -c '"$@"; echo $? >"$0"' "$out/.status" "$game" "${flags[@]}" "$@"
  status=$?
  [[ -s "$out/.status" ]] && status=$(cat "$out/.status")
}

play --script "$here/boot.script" >"$out/boot.out" 2>&1
[[ $status -eq 0 ]] || fail "the boot script ended with $status: $(tail -n 20 "$out/boot.out")"
[[ -s boot.png ]] || fail "no screenshot boot.png"
problems=$(python3 - "$out/boot_state.json" "$out/boot.png" "$width" "$height" <<'PY'
import json, struct, sys
state_file, png_file, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
problems = []
state = json.load(open(state_file))
if state["scene"] != "Intro":
    problems.append("the scene is %r, not Intro" % state["scene"])
if state["transitionRunning"]:
    problems.append("the scene change is still running")
paths = {o["path"]: o for o in state["objects"]}
button = paths.get("Canvas/EnterButton")
if not button or not button["rect"] or not button["tapReaches"]:
    problems.append("Canvas/EnterButton is not shown and tappable: %r" % button)
if state["interaction"] != {"gameInteractionEnabled": True, "gameUIInteractionEnabled": True,
                            "gamePopupInteractionEnabled": False}:
    problems.append("the interaction flags are %r" % state["interaction"])
if (state["selection"] or {}).get("selectedUnit") != 1:
    problems.append("the selection is %r" % state["selection"])
player = state["player"] or {}
if player.get("bookId") != "fixture" or player.get("currentUnit") != 1:
    problems.append("the player record is %r" % player)
loading = [o for o in state["persistentObjects"] if o["path"] == "LoadingScreen"]
if loading:
    problems.append("the loading screen is still up")
with open(png_file, "rb") as f:
    head = f.read(24)
if head[:8] != b"\x89PNG\r\n\x1a\n":
    problems.append("boot.png is not a PNG")
else:
    w, h = struct.unpack(">II", head[16:24])
    if (w, h) != (width, height):
        problems.append("boot.png is %dx%d, not %dx%d" % (w, h, width, height))
print("; ".join(problems))
PY
)
[[ -z $problems ]] || fail "$problems"

# A wait that never ends: status 4, naming the script, the line and the scene.
printf '# never comes\nwait-scene LevelSelection 1\n' >never.script
play --script never.script >never.out 2>&1
[[ $status -eq 4 ]] || fail "a timed-out wait ended with $status, not 4: $(tail -n 5 never.out)"
grep -q 'never.script:2: wait-scene LevelSelection 1: waited 1 s for the scene "LevelSelection"' never.out ||
  fail "the timed-out wait did not name its line and scene: $(grep -i script never.out)"

# A script that cannot be read: status 3 before any window opens.
"$game" --headless --script "$out/missing.script" >missing.out 2>&1
status=$?
[[ $status -eq 3 ]] || fail "a missing script ended with $status, not 3"
grep -q 'cannot read the script' missing.out || fail "a missing script was not named: $(cat missing.out)"

echo "$name: booted to Intro by script; state, ${width}x${height} screenshot and failure statuses as expected"
