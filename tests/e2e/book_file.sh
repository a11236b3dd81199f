#!/usr/bin/env bash
# A book shipped as a book file: wwbundle pack makes kx1.wwbook from the built
# bundles, wordworks --install-book puts it into a data folder, --list-books
# shows it, and the game plays it (course_round_trip.script) from a content
# folder that holds only the shared bundles, so the book can only come from
# the installed copy. A book that does not check out is not packed.
#
#   book_file.sh PATH/TO/wordworks PATH/TO/wwbundle OUTPUT_FOLDER
set -uo pipefail

game=${1:?usage: book_file.sh PATH/TO/wordworks PATH/TO/wwbundle OUTPUT_FOLDER}
wwbundle=${2:?usage: book_file.sh PATH/TO/wordworks PATH/TO/wwbundle OUTPUT_FOLDER}
out=${3:?usage: book_file.sh PATH/TO/wordworks PATH/TO/wwbundle OUTPUT_FOLDER}/book_file
here=$(cd "$(dirname "$0")" && pwd)
bundles=$(dirname "$game")/StreamingAssets

fail() {
  echo "book_file: FAIL: $*" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out/shared"
cd "$out" || fail "cannot enter $out"
for shared in common commonassets commonsprites.hd animassets.hd; do
  cp "$bundles/$shared" shared/ || fail "no shared bundle $shared in $bundles"
done

"$wwbundle" pack --book kx1 --streaming-assets "$bundles" --out kx1.wwbook --title "My first words" \
  --version 2 >pack.out 2>&1 || fail "pack failed: $(cat pack.out)"
grep -q 'packed the book "kx1" ("My first words", version 2)' pack.out || fail "pack said: $(cat pack.out)"

"$wwbundle" pack --book fixture --streaming-assets "$bundles" --out fixture.wwbook >fixture.out 2>&1
status=$?
[[ $status -eq 1 ]] || fail "a book that does not check out was packed (status $status)"
[[ ! -e fixture.wwbook ]] || fail "fixture.wwbook was written for a book that does not check out"

"$game" --install-book kx1.wwbook --data-dir data --content shared >install.out 2>&1 ||
  fail "the install failed: $(cat install.out)"
[[ -s data/books/kx1/kx1 && -s data/books/kx1/kx1sprites.hd ]] || fail "no bundles in data/books/kx1"
"$game" --list-books --data-dir data --content shared >list.out 2>&1 || fail "--list-books failed"
grep -Eq '^kx1 +installed +"My first words", version 2 +.*data/books/kx1' list.out ||
  fail "--list-books does not show the installed book: $(cat list.out)"

timeout 90 "$game" --headless --book kx1 --content shared --data-dir data --log run.log \
  --script "$here/course_round_trip.script" >run.out 2>&1
status=$?
[[ $status -eq 0 ]] || fail "the installed book's script ended with $status: $(tail -n 20 run.out)"
grep -q 'Book kx1 from .*data/books/kx1' run.log || fail "the book was not read from its installed copy"
[[ -s game.png && -s data/pk_kx1userdata.dat ]] || fail "no game screenshot or no save file"

# A damaged book file is refused, and the installed copy plays on.
head -c 4000 kx1.wwbook >broken.wwbook
"$game" --install-book broken.wwbook --data-dir data --content shared >broken.out 2>&1
status=$?
[[ $status -eq 1 ]] || fail "a cut-short book file ended with $status, not 1"
grep -q 'was not installed' broken.out || fail "the refusal does not say so: $(cat broken.out)"
cmp -s data/books/kx1/kx1 "$bundles/kx1" || fail "a refused install changed the installed copy"
echo "book_file: ok"
