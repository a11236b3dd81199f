#!/usr/bin/env python3
"""`wordworks report` opened in a real browser: headless Chromium.

  report_in_browser.py PATH/TO/wordworks OUTPUT_FOLDER

Two children play kx1 by the bot on one installation (`--profile`, so their
save files and word memories are their own), a third is only named, with
markup in the name a grown-up might type. The game writes the report of the
class; Chromium reads it (--dump-dom) and takes a screenshot: every child's
name is in the page as text, never markup; each child has the map, the word
grid and the minutes chart, with the places done the save files hold, words
learning and missed from the word memory and the minutes played today as a
bar; the screenshot shows the charts. Exits 77 (skipped) only when Chromium is
missing or cannot start here.
"""
import html.parser
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from letterbox import read_png  # noqa: E402

SKIP = 77
LEAF = (0x6B, 0xCB, 0x77)  # a map place done, in the page's style
SKY = (0x4D, 0x96, 0xFF)   # a day's bar of minutes
WIDTH, HEIGHT = 1920, 3400  # the whole page of three children, as a desktop shows it

# (name, bot options or None for a child who never played)
CHILDREN = [
    ("Mia", ["--accuracy", "0.9", "--seed", "3"]),
    ("Ben", ["--accuracy", "0.7", "--seed", "4"]),
    ('<b>Zo\u00eb&"Bo"', None),
]


def fail(message):
    print(f"report_in_browser: FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def run(command, what, timeout=300):
    done = subprocess.run(command, capture_output=True, text=True, timeout=timeout)
    if done.returncode != 0:
        fail(f"{what} ended with {done.returncode}: {done.stderr[-600:]}")
    return done


def places_done(save_file):
    """The 1s of completedUnits in a save file, as the game wrote it."""
    text = save_file.read_text(encoding="utf-8")
    block = re.search(r"<completedUnits>(.*?)</completedUnits>", text, re.S)
    return re.findall(r"<int>(-?\d+)</int>", block.group(1)).count("1") if block else 0


def chromium_command():
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    return None


class Page(html.parser.HTMLParser):
    """What of the report a reader sees, from the DOM Chromium built."""

    def __init__(self):
        super().__init__()
        self.names, self.charts, self.elements = [], [], []
        self.sections = []  # per child: days, places done, words by state, missed words
        self.class_rows = 0
        self._in_name = False
        self._in_missed = False

    def handle_starttag(self, tag, attrs):
        classes = (dict(attrs).get("class") or "").split()
        self.elements.append(tag)
        if tag == "section" and "child" in classes:
            self.sections.append({"days": 0, "done": 0, "known": 0, "learning": 0,
                                  "notyet": 0, "missed": 0})
        here = self.sections[-1] if self.sections else None
        if tag == "h2" and "child-name" in classes:
            self._in_name = True
            self.names.append("")
        if tag == "svg" and classes:
            self.charts.append(classes[0])
        if tag == "td" and "name" in classes:
            self.class_rows += 1
        if here is None:
            return
        if tag == "g" and "day" in classes:
            here["days"] += 1
        if tag == "g" and "node" in classes and "done" in classes:
            here["done"] += 1
        if tag == "div" and "word" in classes:
            for state in ("known", "learning", "notyet"):
                here[state] += state in classes
        if tag == "ol" and "missed" in classes:
            self._in_missed = True
        if tag == "li" and self._in_missed:
            here["missed"] += 1

    def handle_endtag(self, tag):
        if tag == "h2":
            self._in_name = False
        if tag == "ol":
            self._in_missed = False

    def handle_data(self, data):
        if self._in_name:
            self.names[-1] += data


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    game, out = Path(argv[1]).resolve(), Path(argv[2]).resolve() / "report_in_browser"
    shutil.rmtree(out, ignore_errors=True)
    data = out / "data"
    for name, bot in CHILDREN:
        command = [str(game), "--headless", "--book", "kx1", "--data-dir", str(data),
                   "--profile", name]
        run(command + (["--autoplay"] + bot if bot else ["--run-for", "1"]), f"{name}'s game")

    report = out / "report.html"
    run([str(game), "report", "--all", "--data-dir", str(data), "--out", str(report)],
        "wordworks report", timeout=60)
    done = [places_done(f) if f.is_file() else 0 for f in
            [data / "pk_kx1userdata.dat"] +
            [data / "profiles" / str(i) / "pk_kx1userdata.dat" for i in (2, 3)]]
    if done[0] != 12 or done[1] == 0:
        fail(f"the bot left places done {done}; the report has nothing to show")

    chromium = chromium_command()
    if not chromium:
        print("report_in_browser: SKIP: no chromium here (scripts/bootstrap installs Debian's)")
        return SKIP
    base = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--hide-scrollbars",
            f"--user-data-dir={out / 'browser-profile'}", f"--window-size={WIDTH},{HEIGHT}"]
    # Chromium's sandbox refuses to run as root; the page has no script to contain.
    if os.geteuid() == 0:
        base.append("--no-sandbox")
    quiet = dict(capture_output=True, text=True, timeout=120)
    try:
        probe = subprocess.run(base + ["--dump-dom", "about:blank"], **quiet)
    except (OSError, subprocess.TimeoutExpired) as e:
        print(f"report_in_browser: SKIP: chromium cannot start here ({e})")
        return SKIP
    if probe.returncode != 0 or "<html" not in probe.stdout:
        print(f"report_in_browser: SKIP: chromium cannot start here "
              f"(status {probe.returncode}): {probe.stderr[-400:]}")
        return SKIP

    dom = subprocess.run(base + ["--dump-dom", report.as_uri()], **quiet)
    if dom.returncode != 0:
        fail(f"chromium could not read the report (status {dom.returncode}): {dom.stderr[-400:]}")
    page = Page()
    page.feed(dom.stdout)
    expected = [name for name, _ in CHILDREN]
    if page.names != expected:
        fail(f"the children's names in the page are {page.names}, not {expected}")
    for outside in ("script", "iframe", "object", "embed", "link", "b", "img"):
        if outside in page.elements:
            fail(f"the page has a <{outside}> element")
    for chart in ("map-chart", "minutes-chart"):
        if page.charts.count(chart) != len(CHILDREN):
            fail(f"{page.charts.count(chart)} {chart} charts for {len(CHILDREN)} children")
    if page.class_rows != len(CHILDREN):
        fail(f"the class table has {page.class_rows} rows for {len(CHILDREN)} children")
    for (name, bot), section, places in zip(CHILDREN, page.sections, done):
        words = section["known"] + section["learning"] + section["notyet"]
        if section["days"] != 14 or words != 66:
            fail(f"{name}: {section['days']} days and {words} words, not 14 and kx1's 66")
        if section["done"] != places:
            fail(f"{name}: {section['done']} places drawn done, the save file has {places}")
        # One day of play: right answers raise a word to learning, never to known.
        answered = section["learning"] + section["known"]
        if bot and (answered == 0 or section["missed"] == 0):
            fail(f"{name} played, but the page shows {answered} words answered and "
                 f"{section['missed']} missed")
        if not bot and (answered or section["missed"]):
            fail(f"{name} never played, but the page shows words answered or missed")

    shot = out / "report.png"
    taken = subprocess.run(base + [f"--screenshot={shot}", report.as_uri()], **quiet)
    if taken.returncode != 0 or not shot.is_file():
        fail(f"chromium took no screenshot (status {taken.returncode}): {taken.stderr[-400:]}")
    width, height, rows = read_png(shot)
    if (width, height) != (WIDTH, HEIGHT):
        fail(f"the screenshot is {width}x{height}, not {WIDTH}x{HEIGHT}")
    counts = {LEAF: 0, SKY: 0}
    for row in rows:
        for pixel in row:
            if pixel in counts:
                counts[pixel] += 1
    # A place done is a disc about 60 pixels across; a day's bar is 34 wide.
    if counts[LEAF] < sum(done) * 1500:
        fail(f"the screenshot shows {counts[LEAF]} pixels of places done for {sum(done)} places")
    if counts[SKY] < 2 * 34 * 20:
        fail(f"the screenshot shows {counts[SKY]} pixels of minutes bars for two children who played")
    print(f"report_in_browser: {len(CHILDREN)} children {page.names}, places done {done}, "
          f"{counts[LEAF]} pixels of places done, {counts[SKY]} of bars; screenshot {shot}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
