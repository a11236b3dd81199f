#!/usr/bin/env bash
# A whole course of a demo book played headless by the player bot
# (`wordworks --autoplay`); then the run's status and summary and the save
# file are checked: every node done, the player past the last one, a trophy
# for each review of the book's level list, the course achievements earned.
#
#   autoplay_course.sh PATH/TO/wordworks OUTPUT_FOLDER BOOK [SEED]
set -uo pipefail

game=${1:?usage: autoplay_course.sh PATH/TO/wordworks OUTPUT_FOLDER BOOK [SEED]}
book=${3:?usage: autoplay_course.sh PATH/TO/wordworks OUTPUT_FOLDER BOOK [SEED]}
seed=${4:-1}
out=${2:?usage: autoplay_course.sh PATH/TO/wordworks OUTPUT_FOLDER BOOK [SEED]}/autoplay_$book
here=$(cd "$(dirname "$0")" && pwd)
levels=$here/../../content/books/$book/main/zbLevel.txt

fail() {
  echo "autoplay_course $book: FAIL: $*" >&2
  exit 1
}

[[ -f $levels ]] || fail "no level list at $levels"
rm -rf "$out"
mkdir -p "$out"
cd "$out" || fail "cannot enter $out"
start=$(date +%s)
# A course takes about half a minute in release and a few minutes under the
# sanitizers on a small machine; the bot itself reports a game that gets stuck.
timeout 1200 "$game" --headless --book "$book" --autoplay --seed "$seed" --data-dir "$out/data" \
  --log "$out/run.log" >run.out 2>run.err
status=$?
[[ $status -eq 0 ]] || fail "the bot ended with $status: $(tail -n 5 run.err)"
summary=$(grep '^autoplay: courses' run.out) || fail "no summary in $(cat run.out)"
problems=$(python3 - "$summary" "data/pk_${book}userdata.dat" "$levels" <<'PY'
import re, sys
import xml.etree.ElementTree as ET
summary, save, levels = sys.argv[1:]
problems = []
m = re.search(r"courses (\d+), nodes played (\d+), questions (\d+) \(right (\d+), wrong (\d+)\), "
              r"furthest unit (\d+), ([\d.]+) game seconds", summary)
lines = [l.split(",") for l in open(levels).read().splitlines()[1:] if l.strip()]
if not m:
    problems.append("the summary cannot be read: %r" % summary)
else:
    courses, nodes, questions, right, wrong, furthest = map(int, m.groups()[:6])
    if courses != 1 or nodes != len(lines):
        problems.append("%d courses and %d nodes played, not 1 and %d" % (courses, nodes, len(lines)))
    if right + wrong != questions or right == 0 or wrong == 0:
        problems.append("at 0.8 the answers should be mixed: %s" % summary)
    if furthest != len(lines) + 1:
        problems.append("the summary's furthest unit is %d" % furthest)
try:
    saved = ET.parse(save).getroot()
except (OSError, ET.ParseError) as error:
    print("the save file cannot be read: %s" % error)
    sys.exit()
values = lambda name: [int(t.text) for t in saved.find(name)]
done = values("completedUnits")
if done[:len(lines)] != [1] * len(lines):
    problems.append("not every node is done: %r" % done)
if saved.findtext("currentUnit") != str(len(lines) + 1):
    problems.append("the player is at unit %s after %d nodes" % (saved.findtext("currentUnit"), len(lines)))
trophies = values("trophies")
for line in lines:
    if line[3] != "4":
        continue
    name = line[1].lower()
    slot = 3 if "final" in name else int(name[-1]) - 1
    if trophies[slot] <= 0:
        problems.append("no trophy for %s: %r" % (line[1], trophies))
achievements = values("achievements")
# Three units done, and the whole book.
for index in (9, 10):
    if achievements[index] != 1:
        problems.append("achievement %d is not earned: %r" % (index, achievements))
print("; ".join(problems))
PY
)
[[ -z $problems ]] || fail "$problems"
echo "autoplay_course $book: $(( $(date +%s) - start )) s; $summary"
