#!/usr/bin/env bash
# Two children on one installation, each played by the bot with --profile: the
# first child's progress stays in the data folder itself, the second's in
# profiles/2/, the second run starts from a new record and leaves the first
# child's save file exactly as it was, and the list of children holds both.
# A third run names no child: the bot is asked who plays and picks the first.
#
#   two_children.sh PATH/TO/wordworks OUTPUT_FOLDER
set -uo pipefail

game=${1:?usage: two_children.sh PATH/TO/wordworks OUTPUT_FOLDER}
out=${2:?usage: two_children.sh PATH/TO/wordworks OUTPUT_FOLDER}/two_children

fail() {
  echo "two_children: FAIL: $*" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out"
cd "$out" || fail "cannot enter $out"
play() {  # NAME SEED ACCURACY
  timeout 1200 "$game" --headless --book kx1 --autoplay --profile "$1" --seed "$2" \
    --accuracy "$3" --data-dir data --log "$1.log" >"$1.out" 2>"$1.err" ||
    fail "$1's run ended with $?: $(tail -n 3 "$1.err")"
}

play Anna 1 1
anna=data/pk_kx1userdata.dat
[[ -f $anna ]] || fail "Anna's progress is not in the data folder itself"
before=$(sha256sum "$anna")
play Ben 2 0.8
grep -q "Seems like first use" Ben.log || fail "Ben did not start from a new record"
ben=data/profiles/2/pk_kx1userdata.dat
[[ -f $ben ]] || fail "Ben's progress is not in profiles/2/"
[[ $(sha256sum "$anna") == "$before" ]] || fail "Ben's run changed Anna's save file"

# With two children and none named, the bot says who plays (the first) and
# finds that child's course done.
timeout 600 "$game" --headless --book kx1 --autoplay --data-dir data --log picked.log \
  >picked.out 2>picked.err || fail "the run without --profile ended with $?: $(tail -n 3 picked.err)"
grep -q "Who is playing: child 1" picked.log || fail "the bot was not asked who plays"
[[ $(sha256sum "$anna") == "$before" ]] || fail "the run without --profile changed Anna's file"

python3 - "$anna" "$ben" data/profiles.xml <<'PY' || fail "the files do not hold what was played"
import sys
import xml.etree.ElementTree as ET
anna, ben, children = sys.argv[1:]
def done(path):
    root = ET.parse(path).getroot()
    return sum(int(t.text) for t in root.find("completedUnits")), int(root.find("currentUnit").text)
for who, path in (("Anna", anna), ("Ben", ben)):
    units, unit = done(path)
    if units != 12 or unit != 13:
        sys.exit("%s: %d nodes done, unit %d (not the whole course)" % (who, units, unit))
listed = [(p.get("id"), p.get("name")) for p in ET.parse(children).getroot()]
if listed != [("1", "Anna"), ("2", "Ben")]:
    sys.exit("the children listed are %r" % listed)
PY
echo "two_children: Anna and Ben each played kx1 through, in their own files"
