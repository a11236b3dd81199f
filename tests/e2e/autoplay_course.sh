#!/usr/bin/env bash
# A whole course of a demo book played headless by the player bot
# (`wordworks --autoplay`); then the run's status and summary and the save
# file are checked: every node done, the player past the last one, a trophy
# for each review of the book's level list, the course achievements earned.
# More arguments go to the bot (a slower child: --think 4-6 --accuracy 0.7);
# with --pace adaptive the log must show stage times no shorter than the
# book's and some longer, with --pace untimed no stage that ran out.
#
#   autoplay_course.sh PATH/TO/wordworks OUTPUT_FOLDER BOOK [SEED [BOT ARGUMENTS...]]
set -uo pipefail

usage="usage: autoplay_course.sh PATH/TO/wordworks OUTPUT_FOLDER BOOK [SEED [BOT ARGUMENTS...]]"
game=${1:?$usage}
book=${3:?$usage}
seed=${4:-1}
botArgs=("${@:5}")
suffix=$(printf '%s' "${botArgs[*]:-}" | tr -cs 'A-Za-z0-9.' '_' | sed 's/^_//')
out=${2:?$usage}/autoplay_$book${suffix:+_$suffix}
pace=
for ((i = 0; i + 1 < ${#botArgs[@]}; ++i)); do
  [[ ${botArgs[i]} == --pace ]] && pace=${botArgs[i + 1]}
done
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
  --log "$out/run.log" "${botArgs[@]}" >run.out 2>run.err
status=$?
[[ $status -eq 0 ]] || fail "the bot ended with $status: $(tail -n 5 run.err)"
summary=$(grep '^autoplay: courses' run.out) || fail "no summary in $(cat run.out)"
problems=$(python3 - "$summary" "data/pk_${book}userdata.dat" "$levels" "$pace" run.log <<'PY'
import re, sys
import xml.etree.ElementTree as ET
summary, save, levels, pace, log = sys.argv[1:]
problems = []
log = open(log, errors="replace").read()
if pace == "adaptive":
    times = re.findall(r"Stage [23] time (\d+) s \(adaptive: .*; book (\d+) s\)", log)
    if not times:
        problems.append("no adaptive stage time in the log")
    if any(int(t) < int(b) for t, b in times):
        problems.append("a stage time below the book's: %r" % times)
    if not any(int(t) > int(b) for t, b in times):
        problems.append("no stage given more than the book's time: %r" % times)
if pace == "untimed":
    if re.search(r"Stage [23] time ", log):
        problems.append("a stage was timed in the untimed pace")
    ends = re.findall(r"Stage [23] ended at (\d+)/(\d+) points", log)
    if not ends or any(a != b for a, b in ends):
        problems.append("a stage ended short of its goal: %r" % ends)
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
