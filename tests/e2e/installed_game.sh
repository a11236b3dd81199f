#!/usr/bin/env bash
# The game as a family installs it: the install tree (cmake --install) or,
# with --deb, the Debian package (cpack, then dpkg -x) put into a scratch
# root; the desktop entry and the metainfo validated; then the installed
# wordworks, with only the scratch root's files, tells its version, lists its
# books, installs a book file packed by the installed wwbundle and boots
# headless by script.
#
#   installed_game.sh BUILD_FOLDER OUTPUT_FOLDER [--deb]
set -uo pipefail

build=${1:?usage: installed_game.sh BUILD_FOLDER OUTPUT_FOLDER [--deb]}
out=${2:?usage: installed_game.sh BUILD_FOLDER OUTPUT_FOLDER [--deb]}/installed_game
mode=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)

fail() {
  echo "installed_game: FAIL: $*" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out/root" "$out/home"
cd "$out" || fail "cannot enter $out"
if [[ $mode == --deb ]]; then
  (cd "$build" && cpack -G DEB -B "$out/package") >cpack.out 2>&1 || fail "cpack failed: $(tail -n 20 cpack.out)"
  deb=$(ls "$out"/package/wordworks_*.deb 2>/dev/null | head -n 1)
  [[ -n $deb ]] || fail "cpack made no .deb"
  dpkg-deb --field "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL2"
  dpkg -x "$deb" root || fail "dpkg -x failed"
else
  cmake --install "$build" --prefix "$out/root/usr" >install.out 2>&1 || fail "cmake --install failed: $(tail install.out)"
fi
usr=$out/root/usr
for file in bin/wordworks bin/wwbundle share/wordworks/StreamingAssets/common \
  share/wordworks/resources/fonts/Andika-Regular.ttf share/man/man6/wordworks.6.gz \
  share/applications/org.wordworks.WordWorks.desktop share/metainfo/org.wordworks.WordWorks.metainfo.xml \
  share/icons/hicolor/48x48/apps/org.wordworks.WordWorks.png share/icons/hicolor/256x256/apps/org.wordworks.WordWorks.png; do
  [[ -e $usr/$file ]] || fail "$file is not installed"
done
[[ -d $usr/share/wordworks/books ]] || fail "no system books folder"
appstreamcli validate --no-net "$usr/share/metainfo/org.wordworks.WordWorks.metainfo.xml" >appstream.out 2>&1 ||
  fail "appstreamcli validate: $(cat appstream.out)"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/org.wordworks.WordWorks.desktop" >desktop.out 2>&1 ||
    fail "desktop-file-validate: $(cat desktop.out)"
fi
grep -q '^Categories=Education;Game;KidsGame;$' "$usr/share/applications/org.wordworks.WordWorks.desktop" ||
  fail "the desktop entry's categories are not Education;Game;KidsGame"

# Only the scratch root and a home of its own: nothing of the build tree or the user's folders.
export HOME=$out/home XDG_DATA_HOME=$out/home/data XDG_CONFIG_HOME=$out/home/config
"$usr/bin/wordworks" --version >version.out 2>&1 || fail "--version failed"
grep -Eq '^wordworks [0-9]+\.[0-9]+\.[0-9]+$' version.out || fail "--version said: $(cat version.out)"
"$usr/bin/wordworks" --list-books >list.out 2>&1 || fail "--list-books failed"
grep -Eq "^kx1 +built-in .*$usr/share/wordworks/StreamingAssets" list.out ||
  fail "the installed game does not find its own books: $(cat list.out)"

"$usr/bin/wwbundle" pack --book rv1 --streaming-assets "$usr/share/wordworks/StreamingAssets" \
  --out rv1.wwbook >pack.out 2>&1 || fail "the installed wwbundle cannot pack: $(cat pack.out)"
"$usr/bin/wordworks" --install-book rv1.wwbook >book.out 2>&1 || fail "--install-book failed: $(cat book.out)"
[[ -s $XDG_DATA_HOME/WordWorks/WordWorks/books/rv1/rv1 ]] ||
  fail "the book is not in the per-user books folder: $(cat book.out)"
# A book put into the system folder, as a package of a book would.
mkdir -p "$usr/share/wordworks/books/zz1"
cp "$usr/share/wordworks/StreamingAssets/rv2" "$usr/share/wordworks/books/zz1/zz1"
cp "$usr/share/wordworks/StreamingAssets/rv2sprites.hd" "$usr/share/wordworks/books/zz1/zz1sprites.hd"
"$usr/bin/wordworks" --list-books >list2.out 2>&1
grep -Eq '^rv1 +installed ' list2.out || fail "the installed book is not listed: $(cat list2.out)"
grep -Eq "^zz1 +system .*$usr/share/wordworks/books/zz1" list2.out ||
  fail "the system folder's book is not listed: $(cat list2.out)"

timeout 90 "$usr/bin/wordworks" --headless --book kx1 --log run.log --script "$here/boot.script" >run.out 2>&1
status=$?
[[ $status -eq 0 ]] || fail "the installed game's boot ended with $status: $(tail -n 20 run.out)"
[[ -s boot.png ]] || fail "no boot.png"
grep -q '"scene": *"Intro"' boot_state.json || fail "the installed game did not reach the intro"
grep -q 'User loaded' run.log || fail "no player record was loaded: $(tail -n 5 run.log)"
# The scratch root holds copies of the binaries (some hundred MB in a
# sanitizer build); on success only the logs are worth keeping.
rm -rf "$out/root" "$out/package"
echo "installed_game: ok"
