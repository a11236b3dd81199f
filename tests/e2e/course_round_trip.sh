#!/usr/bin/env bash
# The demo book played by course_round_trip.script: intro, map, the first
# node's game, the pause popup's map button and the map again; then the run's
# status, the state dump and the save file on disk are checked.
#
#   course_round_trip.sh PATH/TO/wordworks OUTPUT_FOLDER
set -uo pipefail

game=${1:?usage: course_round_trip.sh PATH/TO/wordworks OUTPUT_FOLDER}
out=${2:?usage: course_round_trip.sh PATH/TO/wordworks OUTPUT_FOLDER}/course_round_trip
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "course_round_trip: FAIL: $*" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out"
cd "$out" || fail "cannot enter $out"
timeout 90 "$game" --headless --book kx1 --data-dir "$out/data" --log "$out/run.log" \
  --script "$here/course_round_trip.script" >run.out 2>&1
status=$?
[[ $status -eq 0 ]] || fail "the script ended with $status: $(tail -n 20 run.out)"
for shot in intro map game pause; do
  [[ -s $shot.png ]] || fail "no screenshot $shot.png"
done
problems=$(python3 - state.json data/pk_kx1userdata.dat <<'PY'
import json, sys
import xml.etree.ElementTree as ET
problems = []
state = json.load(open(sys.argv[1]))
if state["scene"] != "LevelSelection":
    problems.append("the run ended in %r, not the map" % state["scene"])
try:
    saved = ET.parse(sys.argv[2]).getroot()
except (OSError, ET.ParseError) as error:
    print("the save file cannot be read: %s" % error)
    sys.exit()
if saved.findtext("bookId") != "kx1":
    problems.append("the save file's book is %r" % saved.findtext("bookId"))
if (saved.findtext("currentUnit"), saved.findtext("currentStage")) != ("1", "1"):
    problems.append("leaving by the pause popup moved the player to unit %s stage %s"
                    % (saved.findtext("currentUnit"), saved.findtext("currentStage")))
tutorials = [int(t.text) for t in saved.find("tutorialStatus")]
if tutorials[1] != 1:
    problems.append("the first game's tutorial is not kept as seen: %r" % tutorials)
if state["player"]["tutorialStatus"] != tutorials:
    problems.append("the save file and the game disagree: %r against %r"
                    % (tutorials, state["player"]["tutorialStatus"]))
print("; ".join(problems))
PY
)
[[ -z $problems ]] || fail "$problems"
echo "course_round_trip: intro, map, game, pause, map; the save file kept the seen tutorial"
