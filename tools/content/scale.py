#!/usr/bin/env python3
"""Writes the weighing scale of the drag-and-drop game into
content/animassets/Scale/: the template Weight_Prefab, its controller and
clips. The scale is built from the parts in commonsprites/Scale/ (ART.md):
a copper plinth with five lamps, a steel column with a dial, and a tray that
takes up to five cards. Each add animation grows the card of its place,
dips the tray a little lower, turns the needle one tick on and lights one
lamp; after the fifth the scale empties. Edit the tables and run it again;
it prints the drop positions the scene needs.

    python3 tools/content/scale.py
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "content" / "animassets" / "Scale"
SPRITES = "commonsprites.hd"
SOUNDS = "commonassets"
PLACES = 5

# Where the scale stands in its holder on the game canvas (the plinth's foot).
AT = (380, -360)
BASE = (0, 115)
COLUMN = (0, 350)
DIAL = (0, 340)
LAMPS = [(-180 + 90 * i, 115) for i in range(PLACES)]
TRAY_Y = 540
TRAY_SINK = 8  # the tray settles this much lower per card
# The places on the tray, from the tray's centre: three below, two on top.
PLACE_AT = [(-160, 105), (0, 105), (160, 105), (-80, 250), (80, 250)]
PLACE_SCALE = 0.4  # a 360-unit card frame lies 144 units wide on the tray
NEEDLE_EMPTY = 100  # degrees: the needle's turn with no card, one tick less per card
NEEDLE_STEP = 40
ADD_LENGTH = 1.0
EMPTY_LENGTH = 0.6


def sprite(name):
    return {"bundle": SPRITES, "name": name}


def renderer(name):
    return {"type": "SpriteRenderer", "fields": {"sprite": sprite(name)} if name else {}}


def part(name, at, components=None, children=None, active=True, scale=None, rotation=0):
    o = {"name": name, "transform": {"localPosition": [at[0], at[1], 0]}}
    if scale is not None:
        o["transform"]["localScale"] = [scale, scale, 1]
    if rotation:
        o["transform"]["localRotation"] = [0, 0, rotation]
    if not active:
        o["active"] = False
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def tray_y(cards):
    return TRAY_Y - TRAY_SINK * cards


def needle(cards):
    return NEEDLE_EMPTY - NEEDLE_STEP * cards


def template():
    root = "Weight_Prefab"
    places = [
        part(f"Place{i + 1}", PLACE_AT[i], scale=PLACE_SCALE, children=[
            part("Frame", (0, 0), [renderer("ScaleCardFrame")], active=False),
            part("Card", (0, 4), [renderer(None)], active=False),
        ]) for i in range(PLACES)
    ]
    lamps = [
        part(f"Lamp{i + 1}", LAMPS[i], [renderer("ScaleLampOff")], children=[
            part("On", (0, 0), [renderer("ScaleLampOn")], active=False),
        ]) for i in range(PLACES)
    ]
    fields = {"clip": {"object": root}, "animEndEventToDispatch": "OnWeightAnimEnd",
              "cardBrokenFrame": sprite("ScaleCardHint"), "cardFrame": sprite("ScaleCardFrame"),
              "tray": {"object": f"{root}/Tray/Sprite"}}
    for i in range(PLACES):
        fields[f"card{i + 1}Obj"] = {"object": f"{root}/Tray/Place{i + 1}/Card"}
        fields[f"card{i + 1}FrameObj"] = {"object": f"{root}/Tray/Place{i + 1}/Frame"}
    return {
        "format": 2,
        "kind": "template",
        "name": root,
        "objects": [{
            "name": root,
            "transform": {"localPosition": [AT[0], AT[1], 0]},
            "components": [
                {"type": "Animator", "fields": {
                    "controller": {"bundle": "animassets.hd", "name": "WeightScale"}}},
                {"type": "AudioSource", "fields": {"playOnAwake": False}},
                {"type": "WeightAnimation", "fields": fields},
            ],
            # Drawn in this order: the column behind the plinth, the dial on both.
            "children": [
                part("Column", COLUMN, [renderer("ScaleColumn")]),
                part("Base", BASE, [renderer("ScaleBase")]),
                part("Lamps", (0, 0), children=lamps),
                part("Dial", DIAL, [renderer("ScaleDial")], children=[
                    part("Needle", (0, 0), rotation=needle(0), children=[
                        part("Sprite", (0, 42), [renderer("ScaleNeedle")]),
                    ]),
                    part("Hub", (0, 0), [renderer("ScaleHub")]),
                ]),
                part("Tray", (0, tray_y(0)), children=[part("Sprite", (0, 0), [renderer("ScaleTray")])]
                     + places),
            ],
        }],
    }


def track(path, prop, channels, keys):
    t = {"path": path, "property": prop}
    if channels:
        t["channels"] = channels
    t["keys"] = [{"t": k, "value": v} for k, v in keys]
    return t


def clip(name, length, tracks, loop=False):
    return {"format": 2, "name": name, "length": length, "loop": loop, "tracks": tracks}


def lamps_at(lit_before, lit_at=None, when=0.0, length=ADD_LENGTH):
    """Lamps 1..lit_before on all along; lamp lit_at lights at `when`; the rest off."""
    tracks = []
    for i in range(1, PLACES + 1):
        if i <= lit_before:
            keys = [(0, True), (length, True)]
        elif i == lit_at:
            keys = [(0, False), (when, True), (length, True)]
        else:
            keys = [(0, False), (length, False)]
        tracks.append(track(f"Lamps/Lamp{i}/On", "active", "", keys))
    return tracks


def add_clip(place):
    before, after = place - 1, place
    grow = [(0, [0.01, 0.01]), (0.25, [1.15, 1.15]), (0.4, [1, 1]), (ADD_LENGTH, [1, 1])]
    p = f"Tray/Place{place}"
    tracks = [
        # the card lands: the tray dips, bounces and settles a little lower
        track("Tray", "localPosition", "y",
              [(0, tray_y(before)), (0.12, tray_y(before)), (0.3, tray_y(after) - 26),
               (0.5, tray_y(after) + 8), (0.68, tray_y(after)), (ADD_LENGTH, tray_y(after))]),
        track(f"{p}/Card", "localScale", "xy", grow),
        track(f"{p}/Frame", "localScale", "xy", grow),
        # the needle swings one tick on, past it and back
        track("Dial/Needle", "localRotation", "z",
              [(0, needle(before)), (0.3, needle(before)), (0.55, needle(after) - 10),
               (0.75, needle(after) + 4), (0.9, needle(after)), (ADD_LENGTH, needle(after))]),
    ]
    tracks += lamps_at(before, place, 0.55)
    return clip(f"WeightAdd{place}", ADD_LENGTH, tracks)


def empty_clip():
    tracks = [
        track("Tray", "localPosition", "y",
              [(0, tray_y(PLACES)), (0.3, tray_y(0) + 14), (0.45, tray_y(0)),
               (EMPTY_LENGTH, tray_y(0))]),
        track("Dial/Needle", "localRotation", "z",
              [(0, needle(PLACES)), (0.4, needle(0) + 6), (0.5, needle(0)),
               (EMPTY_LENGTH, needle(0))]),
    ]
    # the lamps blink off from the last to the first
    for i in range(1, PLACES + 1):
        off = 0.08 * (PLACES - i)
        tracks.append(track(f"Lamps/Lamp{i}/On", "active", "",
                            [(0, True), (off + 0.01, False), (EMPTY_LENGTH, False)]))
    return clip("WeightEmpty", EMPTY_LENGTH, tracks)


# Waiting: the hub's bolt keeps still; the clip keys only what no other clip moves.
IDLE = clip("WeightIdle", 1.0, [track("Dial/Hub", "localScale", "xy", [(0, [1, 1]), (1.0, [1, 1])])],
            loop=True)


def cue(name, delay=0.0):
    fields = {"clip": {"bundle": SOUNDS, "name": name}, "condition": "OnEnter"}
    if delay:
        fields["delayer"] = {"delayType": "Time", "timer": {"time": delay}}
    return {"type": "PlayAudioClip", "fields": fields}


# The scale's script sits on the animator's own object.
REPORT = {"type": "DispatchAnimEnd", "fields": {"animatorNotOnParent": True}}

CONTROLLER = {
    "format": 2,
    "name": "WeightScale",
    "parameters": [{"name": f"add{i}On", "type": "trigger"} for i in range(1, PLACES + 1)]
    + [{"name": "isSoundEnabled", "type": "bool", "default": True}],
    "defaultState": "idle",
    # Each add state reports once, when it is left; idle and empty never report.
    "states": [{"name": "idle", "clip": "WeightIdle"}]
    + [{"name": f"add{i}", "clip": f"WeightAdd{i}",
        "behaviours": [cue("scale_drop", 0.2), cue("scale_settle", 0.5), REPORT]}
       for i in range(1, PLACES + 1)]
    + [{"name": "empty", "clip": "WeightEmpty"}],
    "transitions": [{"from": "idle", "to": f"add{i}", "conditions": [{"trigger": f"add{i}On"}]}
                    for i in range(1, PLACES + 1)]
    + [{"from": f"add{i}", "to": "idle", "hasExitTime": True, "exitTime": 1}
       for i in range(1, PLACES)]
    + [{"from": f"add{PLACES}", "to": "empty", "hasExitTime": True, "exitTime": 1},
       {"from": "empty", "to": "idle", "hasExitTime": True, "exitTime": 1}],
}


def drop_positions():
    """Each place's centre in the scale's holder, while the card is asked for."""
    return [[AT[0] + x, AT[1] + tray_y(i) + y] for i, (x, y) in enumerate(PLACE_AT)]


def write(name, data):
    (OUT / name).write_text(json.dumps(data, indent=1) + "\n")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write("Weight_Prefab.template.json", template())
    for c in [IDLE, empty_clip()] + [add_clip(p) for p in range(1, PLACES + 1)]:
        write(f"{c['name']}.clip.json", c)
    write("WeightScale.controller.json", CONTROLLER)
    print("dropPositions:", json.dumps(drop_positions()))


if __name__ == "__main__":
    main()
