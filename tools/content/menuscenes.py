#!/usr/bin/env python3
"""Writes the practice, trophy and child's progress scenes and the practice list's templates:

    content/common/Practice.scene.json
    content/common/Trophy.scene.json
    content/common/ChildProgress.scene.json
    content/commonassets/Practice/{PracticeLine,GridHolder,PracticeCard}.template.json

The practice scene is a vertical list the finger scrolls: unit titles and
grids of word cards that the scene builds from the three templates. The
trophy scene is four review rows of four badges and a board of every
achievement, greyed until earned. The progress page is the grown-ups' corner's
look at one child: panels whose areas its controller fills in code.

    menuscenes.py            write the files
    menuscenes.py --check    exit 1 when a committed file differs

tests/content/menuscenes_test.py checks that the committed files are this
script's output.
"""

import argparse
import pathlib
import sys

from maplayout import dump, rgba, sprite

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOUNDS = "commonassets"
PRACTICE_SCENE = ROOT / "content" / "common" / "Practice.scene.json"
TROPHY_SCENE = ROOT / "content" / "common" / "Trophy.scene.json"
PROGRESS_SCENE = ROOT / "content" / "common" / "ChildProgress.scene.json"
TEMPLATES = ROOT / "content" / "commonassets" / "Practice"

# The list's width inside its viewport, and the cards' cells.
LIST_WIDTH = 1500
CARD = (240, 300)
CARD_GAP = (24, 30)

# The achievements' titles, by achievement index, as the demo book names them.
ACHIEVEMENTS = ["Bonus star", "No mistakes", "All by myself", "Quick as a rocket",
                "Double double", "Speedy belts", "Good listener", "Super listener",
                "Word champion", "Three done", "Whole book done"]
REVIEWS = 4
TIERS = 4


def ref(path):
    return {"object": path}


def rect(size, position=(0, 0), anchor=(0.5, 0.5), pivot=None):
    r = {"anchorMin": list(anchor), "anchorMax": list(anchor), "sizeDelta": list(size),
         "anchoredPosition": list(position)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def image(name, raycast=False, **fields):
    return {"type": "Image", "fields": {"sprite": sprite(name), "raycastTarget": raycast, **fields}}


def text(value, size, colour="ink", alignment="MiddleCenter", wrap=False):
    fields = {"text": value, "fontSize": size, "alignment": alignment, "color": rgba(colour),
              "raycastTarget": False}
    if wrap:
        fields["wrap"] = True
    return {"type": "Text", "fields": fields}


def camera():
    return {"name": "Main Camera", "components": [
        {"type": "Camera", "fields": {"backgroundColor": rgba("cream")}},
        {"type": "CameraFitScreen"},
        {"type": "AudioManager"},
        {"type": "AudioSource", "fields": {
            "clip": {"bundle": SOUNDS, "name": "music_map"}, "loop": True, "playOnAwake": False}},
    ]}


def background():
    return {"name": "Background", "rect": rect((1920, 1080)),
            "components": [image("GameBackground")]}


def back_button(controller, operation="BackToLevel"):
    return {"name": "BackButton", "rect": rect((200, 200), (150, -150), anchor=(0, 1)),
            "components": [image("ButtonBack", raycast=True),
                           {"type": "Button", "fields": {"clickTarget": ref(controller),
                                                         "clickOperation": operation}}]}


def template(name, obj):
    return {"format": 2, "kind": "template", "name": name, "objects": [obj]}


def practice_line():
    return template("PracticeLine", {
        "name": "PracticeLine",
        "rect": rect((LIST_WIDTH, 140)),
        "components": [image("PracticeBanner"),
                       {"type": "PracticeLine", "fields": {
                           "lockGo": ref("PracticeLine/Lock"),
                           "unitText": ref("PracticeLine/Name"),
                           "plateImage": ref("PracticeLine"),
                       }}],
        "children": [
            {"name": "Name", "rect": rect((640, 90), (0, 5)), "components": [text("", 64)]},
            {"name": "Lock", "active": False, "rect": rect((110, 120), (510, 8)),
             "components": [image("NodeLock")]},
        ],
    })


def grid_holder():
    return template("GridHolder", {
        "name": "GridHolder",
        "rect": rect((LIST_WIDTH, CARD[1])),
        "components": [{"type": "GridLayoutGroup", "fields": {
            "cellSize": list(CARD), "spacing": list(CARD_GAP), "childAlignment": "UpperCenter",
            "paddingTop": 6, "paddingBottom": 16, "fitHeight": True}}],
    })


def practice_card():
    return template("PracticeCard", {
        "name": "PracticeCard",
        "rect": rect(CARD),
        "components": [image("PracticeCard", raycast=True),
                       {"type": "PracticeCard", "fields": {
                           "innerCardImage": ref("PracticeCard/Picture"),
                           "itemNameText": ref("PracticeCard/Word"),
                       }},
                       {"type": "Button", "fields": {"clickTarget": ref("PracticeCard"),
                                                     "clickOperation": "TapItem"}}],
        "children": [
            {"name": "Picture", "rect": rect((190, 190), (0, 44)),
             "components": [{"type": "Image", "fields": {"color": [1, 1, 1, 1],
                                                         "raycastTarget": False,
                                                         "preserveAspect": True}}]},
            {"name": "Word", "rect": rect((224, 84), (0, -94)), "components": [text("", 44)]},
        ],
    })


def practice_scene():
    # The list starts right of the back button and runs the screen's height.
    viewport = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-340, -40],
                "anchoredPosition": [140, 0]}
    content = {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0],
               "anchoredPosition": [0, 0]}
    return {
        "format": 2, "kind": "scene", "name": "Practice",
        "objects": [
            camera(),
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                background(),
                {"name": "List", "rect": viewport,
                 "components": [{"type": "Image", "fields": {"color": [1, 1, 1, 0]}},
                                {"type": "ScrollRect", "fields": {
                                    "content": ref("Canvas/List/Content"), "horizontal": False,
                                    "vertical": True, "movementType": "Clamped", "inertia": True}}],
                 "children": [
                     {"name": "Content", "rect": content,
                      "components": [{"type": "VerticalLayoutGroup", "fields": {
                          "spacing": 20, "paddingTop": 30, "paddingBottom": 80,
                          "childAlignment": "UpperCenter", "fitHeight": True}}]},
                 ]},
                back_button("PracticeScene"),
            ]},
            {"name": "PracticeScene", "components": [{"type": "PracticeScene", "fields": {
                "contentArea": ref("Canvas/List/Content"),
                "clickSnd": {"bundle": SOUNDS, "name": "click"},
            }}]},
        ],
    }


# The rows: left of the achievements' board and clear of the back button, 240 apart.
ROW_X = -200
ROW_Y = [360, 120, -120, -360]
BADGE_X = [-70, 70, 210, 350]
BOARD_X = 610
ACHIEVEMENT_COLUMNS = [-190, 0, 190]
ACHIEVEMENT_ROWS = [330, 116, -98, -312]


def trophy_row(review):
    path = f"Canvas/Reviews/Review{review}"
    badges = [{"name": f"Badge{t}", "rect": rect((130, 130), (BADGE_X[t - 1], 0)),
               "components": [image(f"badge_{review}_{t}", material="Greyscale")]}
              for t in range(1, TIERS + 1)]
    obj = {
        "name": f"Review{review}",
        "rect": rect((920, 210), (ROW_X, ROW_Y[review - 1])),
        "components": [image("TrophyRow"),
                       {"type": "TrophyCell", "fields": {
                           "stageText": ref(f"{path}/Stage"),
                           "scoreText": ref(f"{path}/Score/Number"),
                           "trophies": [sprite(f"badge_{review}_{t}") for t in range(1, TIERS + 1)],
                           "trophyImages": [ref(f"{path}/Badge{t}") for t in range(1, TIERS + 1)],
                       }}],
        "children": [
            {"name": "Stage", "rect": rect((280, 70), (-290, 40)), "components": [text("", 44)]},
            {"name": "Score", "rect": rect((180, 96), (-290, -40)),
             "components": [image("ScoreWindow")],
             "children": [{"name": "Number", "rect": rect((170, 76), (0, 4)),
                           "components": [text("0", 58, colour="cream")]}]},
            *badges,
        ],
    }
    return obj, ref(path)


def achievement(index):
    row, col = divmod(index, 3)
    x = ACHIEVEMENT_COLUMNS[col]
    if index >= 9:  # the last row's two sit in the middle
        x = ACHIEVEMENT_COLUMNS[col] + 95
    path = f"Canvas/Achievements/Achievement{index:02d}"
    return {
        "name": f"Achievement{index:02d}",
        "rect": rect((200, 215), (x, ACHIEVEMENT_ROWS[row])),
        "children": [
            {"name": "Icon", "rect": rect((140, 140), (0, 30)),
             "components": [image(f"achievement_{index}", material="Greyscale")]},
            {"name": "Title", "rect": rect((180, 64), (0, -72)),
             "components": [text(ACHIEVEMENTS[index], 25, wrap=True)]},
        ],
    }, path


def trophy_scene():
    rows, cells = [], []
    for review in range(1, REVIEWS + 1):
        obj, cell = trophy_row(review)
        rows.append(obj)
        cells.append(cell)
    items, paths = [], []
    for index in range(len(ACHIEVEMENTS)):
        obj, path = achievement(index)
        items.append(obj)
        paths.append(path)
    return {
        "format": 2, "kind": "scene", "name": "Trophy",
        "objects": [
            camera(),
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                background(),
                {"name": "Reviews", "rect": rect((1920, 1080)), "children": rows},
                {"name": "Board", "rect": rect((660, 960), (BOARD_X, 0)),
                 "components": [image("AchievementPanel")]},
                {"name": "Achievements", "rect": rect((660, 960), (BOARD_X, 0)), "children": items},
                back_button("TrophyScene"),
            ]},
            {"name": "TrophyScene", "components": [{"type": "TrophyScene", "fields": {
                "trophyCells": cells,
                "achievementTitles": [ref(f"{p}/Title") for p in paths],
                "achievementIcons": [ref(f"{p}/Icon") for p in paths],
                "achievementTexts": [ref(f"{p}/Title") for p in paths],
                "clickSnd": {"bundle": SOUNDS, "name": "click"},
            }}]},
        ],
    }


# The grown-ups' screens: white words on the corner's dark blue, panels a shade lighter.
CORNER = [0.12, 0.16, 0.3, 1]
PANEL = [0.18, 0.23, 0.4, 1]
WHITE = [1, 1, 1, 1]

# Each panel: name, size, centre, heading, and the area the controller fills
# (size, centre inside the panel). Canvas units from the centre, y up.
PROGRESS_PANELS = [
    ("Words", (1010, 830), (-435, -110), "The book's words", ((970, 730), (0, -35))),
    ("Map", (830, 200), (525, 250), "", ((800, 110), (0, -32))),
    ("Minutes", (830, 330), (525, -45), "Minutes played, the last 14 days", ((790, 250), (0, -30))),
    ("Missed", (520, 300), (370, -375), "Missed most often", ((490, 230), (0, -28))),
    ("Scores", (290, 300), (795, -375), "Best scores", ((260, 230), (0, -28))),
]
# The rings' legend: name, word, colour, where the ring sits right of the panel's centre.
LEGEND = [("Known", "known", [0.42, 0.796, 0.467, 1], -40),
          ("Learning", "learning", [1, 0.788, 0.235, 1], 102),
          ("NotYet", "not yet seen", [0.655, 0.706, 0.761, 1], 286)]


def white_text(value, size, alignment="MiddleLeft"):
    return {"type": "Text", "fields": {"text": value, "fontSize": size, "alignment": alignment,
                                       "color": WHITE, "raycastTarget": False}}


def panel(name, size, position, heading, area):
    area_size, area_position = area
    children = [{"name": "Heading", "rect": rect((size[0] - 40, 50), (0, size[1] / 2 - 38)),
                 "components": [white_text(heading, 34)]},
                {"name": "Area", "rect": rect(area_size, area_position)}]
    if name == "Words":
        # What the rings mean, beside the heading: a ring and a word each.
        for key, label, colour, x in LEGEND:
            children.append({"name": "Legend" + key, "rect": rect((40, 40), (x, size[1] / 2 - 38)),
                             "components": [image("ProgressRing", color=colour)]})
            children.append({"name": "Legend" + key + "Label",
                             "rect": rect((170, 44), (x + 113, size[1] / 2 - 38)),
                             "components": [white_text(label, 28)]})
    return {"name": name, "rect": rect(size, position),
            "components": [{"type": "Image", "fields": {"color": PANEL, "raycastTarget": False}}],
            "children": children}


def child_progress_scene():
    panels = [panel(*p) for p in PROGRESS_PANELS]
    return {
        "format": 2, "kind": "scene", "name": "ChildProgress",
        "objects": [
            {"name": "Main Camera", "components": [
                {"type": "Camera", "fields": {"backgroundColor": CORNER}},
                {"type": "CameraFitScreen"},
                {"type": "AudioManager"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Background", "rect": rect((1920, 1080)),
                 "components": [{"type": "Image", "fields": {"color": CORNER, "raycastTarget": False}}]},
                {"name": "Robot", "rect": rect((124, 124), (-616, 440))},
                {"name": "Title", "rect": rect((1300, 84), (130, 478)),
                 "components": [white_text("", 64)]},
                {"name": "Facts", "rect": rect((1300, 50), (130, 404)),
                 "components": [white_text("", 32)]},
                *panels,
                back_button("ChildProgress", "BackToCorner"),
            ]},
            {"name": "ChildProgress", "components": [{"type": "ChildProgress", "fields": {
                "titleText": ref("Canvas/Title"),
                "factsText": ref("Canvas/Facts"),
                "mapHeading": ref("Canvas/Map/Heading"),
                "robotArea": ref("Canvas/Robot"),
                "wordsArea": ref("Canvas/Words/Area"),
                "mapArea": ref("Canvas/Map/Area"),
                "minutesArea": ref("Canvas/Minutes/Area"),
                "missedArea": ref("Canvas/Missed/Area"),
                "scoresArea": ref("Canvas/Scores/Area"),
                "ringSprite": sprite("ProgressRing"),
                "discSprite": sprite("ProgressDisc"),
                "clickSnd": {"bundle": SOUNDS, "name": "click"},
            }}]},
        ],
    }


def outputs():
    return {
        PRACTICE_SCENE: practice_scene(),
        TROPHY_SCENE: trophy_scene(),
        PROGRESS_SCENE: child_progress_scene(),
        TEMPLATES / "PracticeLine.template.json": practice_line(),
        TEMPLATES / "GridHolder.template.json": grid_holder(),
        TEMPLATES / "PracticeCard.template.json": practice_card(),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed files instead of writing")
    args = parser.parse_args()
    status = 0
    for path, value in outputs().items():
        text_out = dump(value) + "\n"
        if args.check:
            if not path.exists() or path.read_text(encoding="utf-8") != text_out:
                print(f"{path}: differs from menuscenes.py's output; run tools/content/menuscenes.py",
                      file=sys.stderr)
                status = 1
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text_out, encoding="utf-8")
    return status


if __name__ == "__main__":
    sys.exit(main())
