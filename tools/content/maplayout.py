#!/usr/bin/env python3
"""Writes the level map's scene, content/common/LevelSelection.scene.json.

The map holds three node layouts, one per book line: the first line's
("kx" books), the second line's, and the welcome level rv1's. Each layout
lays its stops along one winding path from the boiler at the left: a gear
per stop, a pipe piece into each stop, and a valve beside each unit stop.
The three share the path, so the water inside the pipes (shown once a whole
course is done) is one row of pieces for all of them.

    maplayout.py [--out FILE]     write the scene (default: the committed file)
    maplayout.py --check          exit 1 when the committed file differs

The committed scene is what ships; tests/content/maplayout_test.py checks
that it is this script's output.
"""

import argparse
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENE = ROOT / "content" / "common" / "LevelSelection.scene.json"

SPRITES = "commonsprites.hd"
SOUNDS = "commonassets"
ANIM = "animassets.hd"

# name of the holder, the LevelScene field suffix, node count, review period.
# A review comes after every (period - 1) units, as the books of that line have them.
# The boot and `wwbundle check-book` refuse a course with more stops of a kind
# than its layout has, by the counts in core/MapLayout.cpp; the map's tests
# hold those counts against this scene.
LAYOUTS = [
    ("KX", "", 40, 4),
    ("RV", "RV", 42, 6),
    ("RVWelcome", "RVWelcome", 40, 5),
]

# The path: the first stop this far from the course's left edge, a stop every
# STEP units, winding up and down by AMPLITUDE around MID_Y, a wave every WAVE stops.
FIRST_X = 540
STEP = 320
MID_Y = -40
AMPLITUDE = 150
WAVE = 8
HANDLE_OFFSET = 205  # the valve's centre from its stop's, above or below
PIPE_TUCK = 60  # how far a pipe piece reaches under each gear
WATER_CLEAR = 118  # the water stripe stays this far from each stop's centre
END_MARGIN = 460  # the course goes on past the last stop (the water tank stands there)
BOILER_OUTLET = (330, -130)  # where the first pipe leaves the boiler

MOST_STOPS = max(count for _, _, count, _ in LAYOUTS)
COURSE_WIDTH = FIRST_X + STEP * (MOST_STOPS - 1) + END_MARGIN

UNIT_SIZE = 200
REVIEW_SIZE = 240

INK = "#3B2F4A"
COLOURS = {
    "steel": "#A7B4C2",
    "leaf": "#6BCB77",
    "sunny": "#FFC93C",
    "cream": "#FFF4E0",
    "ink": INK,
}


def rgba(name, alpha=1.0):
    h = COLOURS[name]
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (1, 3, 5)] + [alpha]


# [0] locked, [1] completed, [2] to [5] open of type 1 to 4: every open stop is sunny.
STATE_COLOURS = [rgba("steel"), rgba("leaf")] + [rgba("sunny")] * 4


def sprite(name):
    return {"bundle": SPRITES, "name": name}


def ref(path):
    return {"object": path}


def stop_position(i):
    return (FIRST_X + STEP * i, round(MID_Y + AMPLITUDE * math.sin(2 * math.pi * i / WAVE), 1))


def is_review(i, period):
    return (i + 1) % period == 0


def left_rect(x, y, w, h, rotation=0.0):
    rect = {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "sizeDelta": [w, h],
            "anchoredPosition": [x, y]}
    if rotation:
        rect["localRotation"] = [0, 0, rotation]
    return rect


def course_rect():
    """A layer of the course: as wide as the longest course, from its left edge.
    Not stretched: the map shortens the course to the book's, and what is
    placed in a layer must stay where it is."""
    return {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
            "sizeDelta": [COURSE_WIDTH, 1080], "anchoredPosition": [0, 0]}


def stretch():
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def image(name, raycast=False, colour=None):
    fields = {"sprite": sprite(name), "raycastTarget": raycast}
    if colour:
        fields["color"] = colour
    return {"type": "Image", "fields": fields}


def trimmed(a, b, trim_a, trim_b):
    """The piece from a to b less trim_a at a's end and trim_b at b's: its middle, length, angle."""
    (ax, ay), (bx, by) = a, b
    dist = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / dist, (by - ay) / dist
    sx, sy = ax + ux * trim_a, ay + uy * trim_a
    ex, ey = bx - ux * trim_b, by - uy * trim_b
    middle = (round((sx + ex) / 2, 1), round((sy + ey) / 2, 1))
    return middle, round(dist - trim_a - trim_b, 1), round(math.degrees(math.atan2(uy, ux)), 2)


def radius(i, period):
    return (REVIEW_SIZE if is_review(i, period) else UNIT_SIZE) / 2


def pipe_from(i):
    return BOILER_OUTLET if i == 0 else stop_position(i - 1)


def stop(holder, i, period):
    """One stop: its object, and its place in the LevelScene tables."""
    review = is_review(i, period)
    x, y = stop_position(i)
    size = REVIEW_SIZE if review else UNIT_SIZE
    path = f"{holder}/Nodes/Node{i:02d}"
    face = 136 if review else 112
    children = [
        {"name": "Halo", "active": False, "rect": {"sizeDelta": [size + 100, size + 100]},
         "components": [image("NodeHalo")]},
        {"name": "Gear", "rect": {"sizeDelta": [size, size]},
         "components": [image("ReviewGear" if review else "NodeGear", raycast=True,
                              colour=STATE_COLOURS[0])]},
        {"name": "Face", "rect": {"sizeDelta": [face, face]},
         "components": [image("NodeFace")],
         "children": [
             {"name": "Caption", "rect": {"sizeDelta": [face, 80], "anchoredPosition": [0, 2]},
              "components": [{"type": "Text", "fields": {
                  "text": "", "fontSize": 60, "alignment": "MiddleCenter",
                  "color": rgba("ink"), "raycastTarget": False}}]},
         ]},
        {"name": "Lock", "rect": {"sizeDelta": [120, 130], "anchoredPosition": [0, 6]},
         "components": [image("NodeLock")]},
        {"name": "Tick", "active": False,
         "rect": {"sizeDelta": [96, 96], "anchoredPosition": [size * 0.36, size * 0.36]},
         "components": [image("NodeTick")]},
    ]
    fields = {
        "unitStateImg": ref(f"{path}/Gear"),
        "unitText": ref(f"{path}/Face/Caption"),
        "stateColors": STATE_COLOURS,
        "prevPipeImg": ref(f"{holder}/Pipes/Pipe{i:02d}"),
        "filledPipe": sprite("PipeFull"),
        "lockMark": ref(f"{path}/Lock"),
        "doneMark": ref(f"{path}/Tick"),
        "openMark": ref(f"{path}/Halo"),
        "openScale": 1.15,
    }
    if review:
        # The review's caption ("R1") is its stage text; the unit text stays empty.
        children[2]["children"].append(
            {"name": "Stage", "rect": {"sizeDelta": [face, 80], "anchoredPosition": [0, 2]},
             "components": [{"type": "Text", "fields": {
                 "text": "", "fontSize": 56, "alignment": "MiddleCenter",
                 "color": rgba("ink"), "raycastTarget": False}}]})
        fields["stageText"] = ref(f"{path}/Face/Stage")
    else:
        fields["handleImg"] = ref(f"{holder}/Handles/Handle{i:02d}")
        fields["handles"] = [sprite("HandleOff"), sprite("HandleOn")]
    node = {
        "name": f"Node{i:02d}",
        "rect": left_rect(x, y, size, size),
        "components": [
            {"type": "ReviewNode" if review else "UnitNode", "fields": fields},
            {"type": "TouchDispatcher", "fields": {"touchUpEventToDispatch": "OnUnitTap"}},
        ],
        "children": children,
    }
    return node, path, review


def handle(i):
    x, y = stop_position(i)
    above = math.sin(2 * math.pi * i / WAVE) >= 0
    return {"name": f"Handle{i:02d}",
            "rect": left_rect(x, round(y + (HANDLE_OFFSET if above else -HANDLE_OFFSET), 1), 110, 112),
            "components": [image("HandleOff")]}


def pipe(i, period):
    # Each end reaches PIPE_TUCK under its gear; the first starts at the boiler's outlet.
    trim_a = radius(i - 1, period) - PIPE_TUCK if i else 0
    middle, length, angle = trimmed(pipe_from(i), stop_position(i), trim_a,
                                    radius(i, period) - PIPE_TUCK)
    return {"name": f"Pipe{i:02d}", "rect": left_rect(middle[0], middle[1], length, 64, angle),
            "components": [image("PipeEmpty")]}


def water(i):
    # Clear of the gears whatever their size, so one row serves every layout.
    middle, length, angle = trimmed(pipe_from(i), stop_position(i), WATER_CLEAR if i else 20,
                                    WATER_CLEAR)
    return {"name": f"Water{i:02d}", "rect": left_rect(middle[0], middle[1], length, 64, angle),
            "components": [image("WaterInside")]}


def layout(name, count, period):
    holder = f"Canvas/Map/Course/{name}"
    nodes, all_nodes, units, reviews = [], [], [], []
    for i in range(count):
        node, path, review = stop(holder, i, period)
        nodes.append(node)
        all_nodes.append(ref(path))
        (reviews if review else units).append(ref(path))
    obj = {
        "name": name,
        "rect": course_rect(),
        "children": [
            {"name": "Pipes", "rect": course_rect(), "children": [pipe(i, period) for i in range(count)]},
            {"name": "Handles", "rect": course_rect(),
             "children": [handle(i) for i in range(count) if not is_review(i, period)]},
            {"name": "Nodes", "rect": course_rect(), "children": nodes},
        ],
    }
    return obj, all_nodes, units, reviews


def works():
    """The boiler at the start of the course, its chimney and the smoke."""
    return {
        "name": "Works",
        "rect": left_rect(200, -190, 300, 400),
        "children": [
            {"name": "Chimney", "rect": {"sizeDelta": [120, 240], "anchoredPosition": [-60, 280]},
             "components": [image("Chimney")]},
            {"name": "Smoke", "rect": {"sizeDelta": [140, 110], "anchoredPosition": [-60, 430]},
             # A puff now and then is idle play: the window may slow it down.
             "components": [{"type": "Animator", "fields": {
                 "controller": {"bundle": ANIM, "name": "MapSmoke"}, "idleAnimation": True}}],
             "children": [
                 {"name": f"Puff{n}", "active": False, "rect": {"sizeDelta": [140, 110]},
                  "components": [image("SmokePuff")]} for n in (1, 2, 3)]},
            {"name": "Boiler", "rect": {"sizeDelta": [300, 400]}, "components": [image("Boiler")]},
        ],
    }


def water_flow(end_x):
    """The water running out at the end of a completed course, into a tank."""
    return {
        "name": "WaterFlow",
        "rect": left_rect(end_x, -150, 300, 460),
        "children": [
            {"name": "Spout", "rect": {"sizeDelta": [200, 110], "anchoredPosition": [-30, 175]},
             "components": [image("Spout")]},
            {"name": "Stream", "rect": {"sizeDelta": [80, 260], "anchoredPosition": [32, 0]},
             "components": [image("WaterStream")]},
            {"name": "Drops", "rect": {"sizeDelta": [10, 10], "anchoredPosition": [32, 80]},
             "components": [{"type": "Animator", "fields": {
                 "controller": {"bundle": ANIM, "name": "WaterRun"}}}],
             "children": [
                 {"name": f"Drop{n}", "rect": {"sizeDelta": [48, 64], "anchoredPosition": [dx, 0]},
                  "components": [image("WaterDrop")]} for n, dx in ((1, -4), (2, 4), (3, 0))]},
            {"name": "Tank", "rect": {"sizeDelta": [260, 150], "anchoredPosition": [32, -160]},
             "components": [image("Tank")],
             "children": [{"name": "TankWater", "rect": {"sizeDelta": [200, 84], "anchoredPosition": [0, -8]},
                           "components": [image("TankWater")]}]},
        ],
    }


def background():
    """The workshop in eight tiles of 480 x 540 (pictures the size of the screen
    overflow the software renderer's texture arithmetic)."""
    tiles = []
    for n in range(8):
        row, col = divmod(n, 4)
        tiles.append({"name": f"Tile{n}",
                      "rect": {"sizeDelta": [480, 540],
                               "anchoredPosition": [-720 + 480 * col, 270 - 540 * row]},
                      "components": [image(f"MapBackground{n}")]})
    return {"name": "Background", "rect": {"sizeDelta": [1920, 1080]}, "children": tiles}


def button(name, anchor, position, picture, operation):
    obj = {"name": name,
           "rect": {"anchorMin": anchor, "anchorMax": anchor, "sizeDelta": [200, 200],
                    "anchoredPosition": position},
           "components": [image(picture, raycast=True),
                          {"type": "Button", "fields": {"clickTarget": ref("LevelScene"),
                                                        "clickOperation": operation}}]}
    return obj


def scene():
    counts = max(count for _, _, count, _ in LAYOUTS)
    end_x = stop_position(counts - 1)[0] + 260
    width = COURSE_WIDTH
    holders, tables = [], {}
    for name, suffix, count, period in LAYOUTS:
        obj, all_nodes, units, reviews = layout(name, count, period)
        holders.append(obj)
        tables[f"allNodes{suffix}"] = all_nodes
        tables[f"unitNodes{suffix}"] = units
        tables[f"reviewNodes{suffix}"] = reviews
    course = {
        "name": "Course",
        "rect": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
                 "sizeDelta": [width, 1080], "anchoredPosition": [0, 0]},
        "children": [
            # A tap on the map between the stops puffs the smoke.
            {"name": "TapEnd", "rect": course_rect(),
             "components": [{"type": "Image", "fields": {"color": [1, 1, 1, 0]}},
                            {"type": "TouchDispatcher", "fields": {"touchUpEventToDispatch": "OnBaseTap"}}]},
            works(),
            *holders,
            {"name": "WaterInside", "rect": course_rect(), "children": [water(i) for i in range(counts)]},
            water_flow(end_x),
        ],
    }
    controller_fields = {
        **{key: tables[key] for key in (
            "allNodes", "unitNodes", "reviewNodes", "allNodesRV", "unitNodesRV", "reviewNodesRV",
            "allNodesRVWelcome", "unitNodesRVWelcome", "reviewNodesRVWelcome")},
        "smoke": ref("Canvas/Map/Course/Works/Smoke"),
        "waterFlow": ref("Canvas/Map/Course/WaterFlow"),
        "waterInside": ref("Canvas/Map/Course/WaterInside"),
        "transitionOut": ref("Canvas/Wipe"),
        "smokeAnimator": ref("Canvas/Map/Course/Works/Smoke"),
        "levelTapSnd": {"bundle": SOUNDS, "name": "tap"},
        "clickSnd": {"bundle": SOUNDS, "name": "click"},
        "settingsPopup": ref("Canvas/SettingsPopup"),
        "levelSeqHolderRV": ref("Canvas/Map/Course/RV"),
        "levelSeqHolderKX": ref("Canvas/Map/Course/KX"),
        "levelSeqHolderRVWelcome": ref("Canvas/Map/Course/RVWelcome"),
        "tapEndHolder": ref("Canvas/Map/Course/TapEnd"),
    }
    return {
        "format": 2,
        "kind": "scene",
        "name": "LevelSelection",
        "objects": [
            {"name": "Main Camera", "components": [
                {"type": "Camera", "fields": {"backgroundColor": rgba("cream")}},
                {"type": "CameraFitScreen"},
                {"type": "AudioManager"},
                {"type": "AudioSource", "fields": {
                    "clip": {"bundle": SOUNDS, "name": "music_map"}, "loop": True,
                    "playOnAwake": False}},
            ]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                background(),
                {"name": "Map", "rect": stretch(),
                 "components": [
                     {"type": "Image", "fields": {"color": [1, 1, 1, 0]}},
                     {"type": "ScrollRect", "fields": {
                         "content": ref("Canvas/Map/Course"), "horizontal": True,
                         "vertical": False, "movementType": "Clamped", "inertia": True}}],
                 "children": [course]},
                {"name": "Hud", "rect": stretch(), "children": [
                    button("SettingsButton", [1, 1], [-150, -150], "ButtonSettings", "ShowSettings"),
                    button("PracticeButton", [0, 1], [150, -150], "ButtonPractice", "LoadPractice"),
                    button("TrophyButton", [0, 1], [380, -150], "ButtonTrophy", "LoadTrophy"),
                ]},
                # Hidden by the map as it starts; the settings button opens it.
                {"name": "SettingsPopup",
                 "template": {"bundle": "animassets.hd", "name": "SettingsPopup"}},
                # The wipe into a game: a cream sheet waiting above the screen.
                {"name": "Wipe",
                 "rect": {"pivot": [0.5, 0], "sizeDelta": [2880, 3600], "anchoredPosition": [0, 1800]},
                 "components": [{"type": "Image", "fields": {"color": rgba("cream"),
                                                             "raycastTarget": False}}]},
            ]},
            {"name": "LevelScene", "components": [{"type": "LevelScene", "fields": controller_fields}]},
        ],
    }


def dump(value, indent=0, width=100):
    """JSON with anything short on one line, so the file reads as a table."""
    flat = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [f"{pad}{json.dumps(k)}: {dump(v, indent + 2, width)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dump(v, indent + 2, width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def render():
    return dump(scene()) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=pathlib.Path, default=SCENE)
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed scene instead of writing")
    args = parser.parse_args()
    text = render()
    if args.check:
        if SCENE.read_text(encoding="utf-8") != text:
            print(f"{SCENE}: differs from maplayout.py's output; run tools/content/maplayout.py",
                  file=sys.stderr)
            return 1
        return 0
    args.out.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
