#!/usr/bin/env bash
# Two children on one installation, each played by the player bot
# (`wordworks --autoplay --profile NAME`) through the small zz1 book, one
# without a mistake (but the reviews', which end by misses) and one with many:
# the word memory keeps each child's answers, word states and time apart,
# matching what each bot reported; at a second start each child's decks bring
# forward only words that child missed before.
#
#   word_memory_profiles.sh PATH/TO/wordworks OUTPUT_FOLDER
set -uo pipefail

game=${1:?usage: word_memory_profiles.sh PATH/TO/wordworks OUTPUT_FOLDER}
out=${2:?usage: word_memory_profiles.sh PATH/TO/wordworks OUTPUT_FOLDER}/word_memory_profiles
book=zz1

fail() {
  echo "word_memory_profiles: FAIL: $*" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out"
cd "$out" || fail "cannot enter $out"

# play NAME ACCURACY SEED: one bot-played course; its summary line on stdout.
play() {
  timeout 600 "$game" --headless --book "$book" --autoplay --profile "$1" --accuracy "$2" \
    --seed "$3" --data-dir "$out/data" --log "$out/$1-$3.log" >"$1-$3.out" 2>"$1-$3.err"
  local status=$?
  [[ $status -eq 0 ]] || fail "$1's bot ended with $status: $(tail -n 5 "$1-$3.err")"
  grep '^autoplay: courses' "$1-$3.out" || fail "no summary from $1's run"
}

ann=$(play Ann 1 1) || exit 1
ben=$(play Ben 0.6 2) || exit 1

problems=$(python3 - "$out/data" "$book" "$ann" "$ben" <<'PY'
import re, sqlite3, sys, xml.etree.ElementTree as ET
data, book, ann, ben = sys.argv[1:]
problems = []
ids = {p.get("name") or p.findtext("name"): p.get("id") or p.findtext("id")
       for p in ET.parse(data + "/profiles.xml").getroot().iter("profile")}
if sorted(ids) != ["Ann", "Ben"] or len(set(ids.values())) != 2:
    problems.append("profiles.xml names %r" % ids)
db = sqlite3.connect("file:%s/wordmemory.db?mode=ro" % data, uri=True)
def one(sql, *args):
    return db.execute(sql, args).fetchone()
for name, summary in (("Ann", ann), ("Ben", ben)):
    m = re.search(r"questions (\d+) \(right (\d+), wrong (\d+)\)", summary)
    right, wrong = int(m.group(2)), int(m.group(3))
    pid = ids.get(name)
    rights, misses = one("SELECT sum(correct), sum(1 - correct) FROM answers "
                         "WHERE profile = ? AND book = ?", pid, book)
    # A review's round that runs out is a miss the bot never answered.
    if rights != right or misses < wrong:
        problems.append("%s: the memory has %s right and %s missed, the bot %d and %d"
                        % (name, rights, misses, right, wrong))
    words = one("SELECT count(*), sum(rights), sum(misses) FROM word_progress "
                "WHERE profile = ? AND book = ?", pid, book)
    if words[0] == 0 or (words[1], words[2]) != (rights, misses):
        problems.append("%s: the word progress %r does not add up to the answers" % (name, words))
    seconds = one("SELECT sum(seconds) FROM sessions WHERE profile = ? AND book = ?", pid, book)[0]
    if not seconds or seconds <= 0:
        problems.append("%s: no time played kept" % name)
if one("SELECT sum(1 - correct) FROM answers WHERE profile = ? AND unit_type != 4",
       ids.get("Ann"))[0] != 0:
    problems.append("Ann, who never missed in a unit, has such misses in the memory")
if one("SELECT sum(1 - correct) FROM answers WHERE profile = ? AND unit_type != 4",
       ids.get("Ben"))[0] == 0:
    problems.append("Ben, at 0.6, has no misses in the units")
if one("SELECT count(*) FROM answers WHERE profile NOT IN (?, ?)", *ids.values())[0]:
    problems.append("answers of a child that did not play")
# The words each child has missed and not yet put right, for the second start.
for name, pid in ids.items():
    with open(name + ".unsettled", "w") as f:
        for (word,) in db.execute("SELECT word FROM word_progress WHERE profile = ? AND book = ? "
                                  "AND unsettled_miss_session != 0", (pid, book)):
            f.write(word + "\n")
print("\n".join(problems))
PY
) || fail "the memory cannot be checked"
[[ -z $problems ]] || fail "$problems"

# A second start of each, the course begun again (the map's progress gone, as
# after a grown-up's reset; the memory stays): the decks bring forward that
# child's own misses.
find "$out/data" -name "pk_${book}userdata.dat*" -delete
play Ben 0.6 3 >/dev/null || exit 1
play Ann 1 4 >/dev/null || exit 1
problems=$(python3 - <<'PY'
import re
problems = []
for name, log in (("Ben", "Ben-3.log"), ("Ann", "Ann-4.log")):
    own = set(open(name + ".unsettled").read().split())
    forward = set()
    for m in re.finditer(r"Word memory: (\d+) missed before \(([^)]*)\)", open(log).read()):
        forward |= {w for w in m.group(2).split(", ") if w}
    if not forward:
        problems.append("%s's second start brought no missed word forward" % name)
    if forward - own:
        problems.append("%s's decks brought forward %s, not missed by %s"
                        % (name, sorted(forward - own), name))
print("\n".join(problems))
PY
) || fail "the second starts cannot be checked"
[[ -z $problems ]] || fail "$problems"
echo "word_memory_profiles: ok ($ann | $ben)"
