#!/usr/bin/env python3
"""`wordworks report` opened in a real browser: headless Chromium.

  report_in_browser.py PATH/TO/wordworks OUTPUT_FOLDER

Makes a data folder with the children's save files for kx1, writes the report
with the game, then has Chromium read it (--dump-dom) and take a screenshot:
every child's name is in the page as text (a name with markup in it stays
text), each child has the map and the minutes chart, and the screenshot shows
them. Exits 77 (skipped) only when Chromium is missing or cannot start here.
"""
import html.parser
import os
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from letterbox import read_png  # noqa: E402

SKIP = 77
KNOWN_GREEN = (0x6B, 0xCB, 0x77)  # leaf: a map node done, in the page's style
WIDTH, HEIGHT = 1920, 3600  # the whole page of three children, as a desktop shows it

# The children's progress in kx1: 12 places, reviews in trophy slots 1, 2 and 4.
# The third name is markup a grown-up might type: the page must show it as text.
CHILDREN = [
    {"id": "1", "name": "Mia", "done": [1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], "trophies": [630, 0, 0, 0]},
    {"id": "2", "name": "Ben", "done": [1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], "trophies": [0, 0, 0, 0]},
    {"id": "4", "name": '<b>Zo\u00eb&"Bo"', "done": [1] * 12, "trophies": [420, 700, 0, 910]},
]


def fail(message):
    print(f"report_in_browser: FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def save_file(book, done, trophies):
    ints = lambda values: "".join(f"\n    <int>{v}</int>" for v in values)
    return (
        '<?xml version="1.0" encoding="utf-8"?>\n'
        '<UserData xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
        'xmlns:xsd="http://www.w3.org/2001/XMLSchema">\n'
        f"  <bookId>{book}</bookId>\n"
        f"  <trophies>{ints(trophies)}\n  </trophies>\n"
        f"  <completedUnits>{ints(done)}\n  </completedUnits>\n"
        "</UserData>\n"
    )


def profiles_file():
    """The list of children as the game writes it (profiles.xml)."""
    def attr(text):
        return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")
    lines = [f'  <profile id="{c["id"]}" name="{attr(c["name"])}" robot="{i}"/>'
             for i, c in enumerate(CHILDREN)]
    return ('<?xml version="1.0" encoding="utf-8"?>\n<profiles format="1" nextId="5">\n'
            + "\n".join(lines) + "\n</profiles>\n")


def chromium_command():
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    return None


class Page(html.parser.HTMLParser):
    """The names of the children's sections and the charts in the DOM Chromium built."""

    def __init__(self):
        super().__init__()
        self.names, self.charts, self.days, self.done_nodes, self.class_rows = [], [], 0, 0, 0
        self.elements = []
        self._in_name = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        self.elements.append(tag)
        if tag == "h2" and "child-name" in classes:
            self._in_name = True
            self.names.append("")
        if tag == "svg" and classes:
            self.charts.append(classes[0])
        if tag == "td" and "name" in classes:
            self.class_rows += 1
        if tag == "g" and "day" in classes:
            self.days += 1
        if tag == "g" and "node" in classes and "done" in classes:
            self.done_nodes += 1

    def handle_endtag(self, tag):
        if tag == "h2":
            self._in_name = False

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
    for child in CHILDREN:
        folder = data if child["id"] == "1" else data / "profiles" / child["id"]
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "pk_kx1userdata.dat").write_text(save_file("kx1", child["done"], child["trophies"]))
    (data / "profiles.xml").write_text(profiles_file(), encoding="utf-8")

    report = out / "report.html"
    run = subprocess.run(
        [str(game), "report", "--book", "kx1", "--all", "--data-dir", str(data),
         "--today", "2027-01-14", "--out", str(report)],
        capture_output=True, text=True, timeout=60)
    if run.returncode != 0 or not report.is_file():
        fail(f"wordworks report ended with {run.returncode}: {run.stderr}")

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
    expected = [child["name"] for child in CHILDREN]
    if page.names != expected:
        fail(f"the children's names in the page are {page.names}, not {expected}")
    for chart in ("map-chart", "minutes-chart"):
        if page.charts.count(chart) != len(CHILDREN):
            fail(f"{page.charts.count(chart)} {chart} charts for {len(CHILDREN)} children")
    if page.class_rows != len(CHILDREN):
        fail(f"the class table has {page.class_rows} rows for {len(CHILDREN)} children")
    if page.days != 14 * len(CHILDREN):
        fail(f"{page.days} days in the minutes charts, not 14 a child")
    done = sum(sum(child["done"]) for child in CHILDREN)
    if page.done_nodes != done:
        fail(f"{page.done_nodes} map places drawn as done, the save files have {done}")
    for outside in ("script", "iframe", "object", "embed", "link", "b"):
        if outside in page.elements:
            fail(f"the page has a <{outside}> element")

    shot = out / "report.png"
    run = subprocess.run(base + [f"--screenshot={shot}", report.as_uri()], **quiet)
    if run.returncode != 0 or not shot.is_file():
        fail(f"chromium took no screenshot (status {run.returncode}): {run.stderr[-400:]}")
    width, height, rows = read_png(shot)
    if (width, height) != (WIDTH, HEIGHT):
        fail(f"the screenshot is {width}x{height}, not {WIDTH}x{HEIGHT}")
    green = sum(1 for row in rows for pixel in row if pixel == KNOWN_GREEN)
    # Each place done is a disc of about 60 pixels across.
    if green < done * 1500:
        fail(f"the screenshot shows {green} pixels of the map's done colour for {done} places done")
    print(f"report_in_browser: {len(CHILDREN)} children, {page.charts} charts, "
          f"{green} pixels of places done; screenshot {shot}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
