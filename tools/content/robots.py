#!/usr/bin/env python3
"""Writes the five card-holding robots into content/animassets/Robots/: one
template per robot (<Name>Holder), the body and card controllers and their
clips. The robots share every part and movement and differ by the colour of
their body only (content/ART.md); edit the tables here and run it again.

    python3 tools/content/robots.py
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "content" / "animassets" / "Robots"
SPRITES = "commonsprites.hd"
SOUNDS = "commonassets"

# name, body picture, where it stands on the game canvas (its feet on a girder)
ROBOTS = [
    ("Pip", "RobotBody", (-470, -300)),
    ("Bolt", "RobotBodySky", (-155, -300)),
    ("Rosie", "RobotBodyTomato", (160, -300)),
    ("Sprout", "RobotBodyLeaf", (475, -300)),
    ("Buzz", "RobotBodySunny", (790, -300)),
]

SCALE = 0.9

# The rest pose, in the robot's own units (its feet at the origin, y up).
SHOULDER = (100, 252)
ARM_UP = 190  # degrees: the arms raised, holding the card's lower edge
HEAD = (0, 250)
GRIP = (0, 522)  # the card's centre
NOTE = [(85, 315), (-85, 325)]


def sprite(name):
    return {"bundle": SPRITES, "name": name}


def renderer(name, **fields):
    f = {"sprite": sprite(name)} if name else {}
    f.update(fields)
    return {"type": "SpriteRenderer", "fields": f}


def part(name, at, components=None, children=None, active=True, rotation=0):
    o = {"name": name, "transform": {"localPosition": [at[0], at[1], 0]}}
    if rotation:
        o["transform"]["localRotation"] = [0, 0, rotation]
    if not active:
        o["active"] = False
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def template(name, body, at):
    root = f"{name}Holder"
    arm = lambda side, x, rot: part(
        f"Arm{side}", (x, SHOULDER[1]), rotation=rot,
        children=[part("Sprite", (0, -58), [renderer("RobotArm")])])
    wheel = lambda side, x: part(f"Wheel{side}", (x, 48), [renderer("RobotWheel")])
    card = part("Card", (0, 0), [
        {"type": "Animator", "fields": {"controller": {"bundle": "animassets.hd", "name": "RobotCard"}}},
        {"type": "AudioSource", "fields": {"playOnAwake": False}},
    ], [
        part("Back", (0, 0), [renderer("CardBack")]),
        part("Face", (0, 0), [renderer("CardFace")], active=False, children=[
            part("Picture", (0, 4), [renderer(None)]),
        ]),
    ])
    rig = part("Rig", (0, 0), children=[
        arm("Left", -SHOULDER[0], ARM_UP),
        arm("Right", SHOULDER[0], 360 - ARM_UP),
        wheel("Left", -55),
        wheel("Right", 55),
        part("Torso", (0, 70), children=[part("Sprite", (0, 100), [renderer(body)])]),
        part("Head", HEAD, children=[
            part("Sprite", (0, 95), [renderer("RobotHead")]),
            part("HappyEyes", (0, 93), [renderer("RobotHappyEyes")], active=False),
            part("Grin", (0, 40), [renderer("RobotGrin")], active=False),
            part("Pucker", (0, 40), [renderer("RobotPucker")], active=False),
            part("SadEyes", (0, 93), [renderer("RobotSadEyes")], active=False),
            part("Frown", (0, 40), [renderer("RobotFrown")], active=False),
        ]),
        part("Grip", GRIP, children=[card]),
        part("Note1", NOTE[0], [renderer("RobotNote")], active=False),
        part("Note2", NOTE[1], [renderer("RobotNote")], active=False),
    ])
    body_object = part("Body", (0, 0), [
        {"type": "Animator", "fields": {"controller": {"bundle": "animassets.hd", "name": "RobotBody"}}},
        {"type": "AudioSource", "fields": {"playOnAwake": False}},
    ], [rig])
    card_path = f"{root}/Body/Rig/Grip/Card"
    return {
        "format": 2,
        "kind": "template",
        "name": root,
        "objects": [{
            "name": root,
            # A little under their drawn size, so robot and raised card fit
            # between the time bar at the bottom and the speaker's word at the top.
            "transform": {"localPosition": [at[0], at[1], 0], "localScale": [SCALE, SCALE, 1]},
            "components": [
                {"type": "ZB_AnimatedCharacter2020", "fields": {
                    "charAnimator": {"object": f"{root}/Body"},
                    "cardAnimator": {"object": card_path},
                    "picObj": {"object": f"{card_path}/Face/Picture"},
                    "animEndEventToDispatch": "OnCharacterAnimEnd",
                }},
                # The robot and its raised card, so a tap anywhere on either counts; no
                # wider than the card, so two neighbours never share a point.
                {"type": "BoxHitArea", "fields": {"size": [300, 700], "offset": [0, 340]}},
                {"type": "TouchDispatcher", "fields": {
                    "trackTapUp": True, "touchUpEventToDispatch": "OnCharacterTap"}},
            ],
            "children": [body_object],
        }],
    }


# ---- clips: every body clip keys every part it or any other body clip moves,
# so each state starts from the pose it expects and idle puts everything back.

def track(path, prop, channels, keys):
    t = {"path": path, "property": prop}
    if channels:
        t["channels"] = channels
    t["keys"] = [{"t": k, "value": v} for k, v in keys]
    return t


def pose(length, rig_y=None, rig_rot=None, rig_scale=None, arm=None, head_y=None, head_rot=None,
         grip=None, grip_rot=None, notes=None, happy=None, pucker=None, sad=None):
    """Each argument: a list of (t, value); none means the rest value all along."""
    rest = lambda v: [(0, v), (length, v)]
    tracks = [
        track("Rig", "localPosition", "y", rig_y or rest(0)),
        track("Rig", "localRotation", "z", rig_rot or rest(0)),
        track("Rig", "localScale", "xy", rig_scale or rest([1, 1])),
        track("Rig/ArmLeft", "localRotation", "z", arm or rest(ARM_UP)),
        track("Rig/ArmRight", "localRotation", "z",
              [(t, 360 - v) for t, v in (arm or rest(ARM_UP))]),
        track("Rig/Head", "localPosition", "y", head_y or rest(HEAD[1])),
        track("Rig/Head", "localRotation", "z", head_rot or rest(0)),
        track("Rig/Grip", "localPosition", "y", grip or rest(GRIP[1])),
        track("Rig/Grip", "localRotation", "z", grip_rot or rest(0)),
        track("Rig/Head/HappyEyes", "active", "", happy or rest(False)),
        track("Rig/Head/Grin", "active", "", happy or rest(False)),
        track("Rig/Head/Pucker", "active", "", pucker or rest(False)),
        track("Rig/Head/SadEyes", "active", "", sad or rest(False)),
        track("Rig/Head/Frown", "active", "", sad or rest(False)),
    ]
    for i, (x, y) in enumerate(NOTE):
        n = f"Rig/Note{i + 1}"
        shown = (notes or {}).get(i)
        if shown is None:
            tracks.append(track(n, "active", "", rest(False)))
            continue
        start, end = shown
        tracks += [
            track(n, "active", "", [(0, False), (start, True), (end, False)]),
            track(n, "localPosition", "xy",
                  [(0, [x, y]), (start, [x, y]), (end, [x + (25 if i == 0 else -25), y + 140])]),
            track(n, "alpha", "", [(0, 1), (start, 1), ((start + end) / 2, 1), (end, 0)]),
        ]
    return tracks


def clip(name, length, tracks, loop=False):
    return {"format": 2, "name": name, "length": length, "loop": loop, "tracks": tracks}


BODY_CLIPS = [
    # a gentle breath, so a waiting robot looks alive
    clip("RobotIdle", 2.0, pose(2.0, rig_y=[(0, 0), (1.0, 5), (2.0, 0)],
                                head_y=[(0, 250), (1.0, 253), (2.0, 250)],
                                grip=[(0, 522), (1.0, 527), (2.0, 522)]), loop=True),
    # a small dip and lift that goes with the card turning over
    clip("RobotTurn", 0.5, pose(0.5, rig_scale=[(0, [1, 1]), (0.2, [1.04, 0.94]), (0.5, [1, 1])],
                                arm=[(0, ARM_UP), (0.2, ARM_UP + 6), (0.5, ARM_UP)])),
    # happy: two hops, the card shaken high, the head wagging
    clip("RobotSmile", 1.2, pose(
        1.2,
        rig_y=[(0, 0), (0.2, 50), (0.4, 0), (0.6, 40), (0.8, 0), (1.2, 0)],
        rig_scale=[(0, [1, 1]), (0.4, [1.06, 0.94]), (0.5, [1, 1]), (0.8, [1.06, 0.94]), (0.9, [1, 1]),
                   (1.2, [1, 1])],
        arm=[(0, ARM_UP), (0.2, ARM_UP + 12), (0.4, ARM_UP), (0.6, ARM_UP + 12), (0.8, ARM_UP),
             (1.2, ARM_UP)],
        head_rot=[(0, 0), (0.2, 10), (0.4, -10), (0.6, 10), (0.8, -10), (1.0, 0), (1.2, 0)],
        grip=[(0, 522), (0.2, 560), (0.4, 522), (0.6, 555), (0.8, 522), (1.2, 522)],
        happy=[(0, True), (1.15, True), (1.2, False)])),
    # sad: the head sinks and turns down, the arms come in and the card droops
    clip("RobotGrimace", 1.2, pose(
        1.2,
        rig_scale=[(0, [1, 1]), (0.3, [0.97, 0.94]), (0.95, [0.97, 0.94]), (1.2, [1, 1])],
        arm=[(0, ARM_UP), (0.3, ARM_UP - 14), (0.95, ARM_UP - 14), (1.2, ARM_UP)],
        head_y=[(0, 250), (0.3, 232), (0.95, 232), (1.2, 250)],
        head_rot=[(0, 0), (0.3, -14), (0.6, -10), (0.95, -14), (1.2, 0)],
        grip=[(0, 522), (0.3, 514), (0.95, 514), (1.2, 522)],
        grip_rot=[(0, 0), (0.3, -6), (0.95, -6), (1.2, 0)],
        sad=[(0, True), (1.15, True), (1.2, False)])),
    # whistling to point out its card: it sways, holds the card high, notes float up
    clip("RobotWhistle", 1.6, pose(
        1.6,
        rig_rot=[(0, 0), (0.3, 6), (0.7, -6), (1.1, 6), (1.4, 0), (1.6, 0)],
        arm=[(0, ARM_UP), (0.3, ARM_UP + 10), (1.4, ARM_UP + 10), (1.6, ARM_UP)],
        head_rot=[(0, 0), (0.3, 12), (1.4, 12), (1.6, 0)],
        grip=[(0, 522), (0.3, 560), (1.4, 560), (1.6, 522)],
        notes={0: (0.1, 0.9), 1: (0.7, 1.5)},
        pucker=[(0, True), (1.5, True), (1.6, False)])),
]


def card_clip(name, length, keys):
    """keys: (t, x scale, face shown)."""
    return clip(name, length, [
        track("", "localScale", "xy", [(t, [x, 1]) for t, x, _ in keys]),
        track("Back", "active", "", [(t, not f) for t, _, f in keys]),
        track("Face", "active", "", [(t, f) for t, _, f in keys]),
    ])


CARD_CLIPS = [
    card_clip("CardBackUp", 0.1, [(0, 1, False), (0.1, 1, False)]),
    card_clip("CardFaceUp", 0.1, [(0, 1, True), (0.1, 1, True)]),
    card_clip("CardTurnUp", 0.5, [(0, 1, False), (0.25, 0, False), (0.25, 0, True), (0.5, 1, True)]),
    card_clip("CardTurnDown", 0.5, [(0, 1, True), (0.25, 0, True), (0.25, 0, False), (0.5, 1, False)]),
    card_clip("CardForceUp", 0.3, [(0, 0, True), (0.3, 1, True)]),
]


def cue(name, delay=0.0):
    fields = {"clip": {"bundle": SOUNDS, "name": name}, "condition": "OnEnter"}
    if delay:
        fields["delayer"] = {"delayType": "Time", "timer": {"time": delay}}
    return {"type": "PlayAudioClip", "fields": fields}


REPORT = {"type": "DispatchAnimEnd", "fields": {"animatorNotOnParent": False}}

BODY = {
    "format": 2,
    "name": "RobotBody",
    "parameters": [
        {"name": "flipOn", "type": "trigger"},
        {"name": "smileOn", "type": "trigger"},
        {"name": "grimaceOn", "type": "trigger"},
        {"name": "attractOn", "type": "trigger"},
        {"name": "isSoundEnabled", "type": "bool", "default": True},
    ],
    "defaultState": "idle",
    # Only body states report: each animation a game waits for ends once, here.
    "states": [
        {"name": "idle", "clip": "RobotIdle"},
        {"name": "turn", "clip": "RobotTurn", "behaviours": [REPORT]},
        {"name": "smile", "clip": "RobotSmile", "behaviours": [cue("correct"), REPORT]},
        {"name": "grimace", "clip": "RobotGrimace", "behaviours": [cue("wrong"), REPORT]},
        {"name": "whistle", "clip": "RobotWhistle", "behaviours": [cue("whistle"), REPORT]},
    ],
    # From idle only: a request during another movement waits for its end.
    "transitions": [
        {"from": "idle", "to": "turn", "conditions": [{"trigger": "flipOn"}]},
        {"from": "idle", "to": "smile", "conditions": [{"trigger": "smileOn"}]},
        {"from": "idle", "to": "grimace", "conditions": [{"trigger": "grimaceOn"}]},
        {"from": "idle", "to": "whistle", "conditions": [{"trigger": "attractOn"}]},
    ] + [{"from": s, "to": "idle", "hasExitTime": True, "exitTime": 1}
         for s in ("turn", "smile", "grimace", "whistle")],
}

CARD = {
    "format": 2,
    "name": "RobotCard",
    "parameters": [
        {"name": "flipOn", "type": "trigger"},
        {"name": "flipOff", "type": "trigger"},
        {"name": "forceOn", "type": "trigger"},
        {"name": "isSoundEnabled", "type": "bool", "default": True},
    ],
    "defaultState": "back",
    "states": [
        {"name": "back", "clip": "CardBackUp"},
        {"name": "turningUp", "clip": "CardTurnUp", "behaviours": [cue("card_flip")]},
        {"name": "up", "clip": "CardFaceUp"},
        {"name": "turningDown", "clip": "CardTurnDown", "behaviours": [cue("card_flip")]},
        {"name": "forcedUp", "clip": "CardForceUp", "behaviours": [cue("card_flip")]},
    ],
    # A trigger that means nothing where the card is (up already) is used up
    # there, so it cannot turn the card long after it was asked for.
    "transitions": [
        {"from": "back", "to": "turningUp", "conditions": [{"trigger": "flipOn"}]},
        {"from": "back", "to": "forcedUp", "conditions": [{"trigger": "forceOn"}]},
        {"from": "back", "to": "back", "conditions": [{"trigger": "flipOff"}]},
        {"from": "turningUp", "to": "up", "conditions": [{"trigger": "forceOn"}]},
        {"from": "turningUp", "to": "up", "hasExitTime": True, "exitTime": 1},
        {"from": "up", "to": "turningDown", "conditions": [{"trigger": "flipOff"}]},
        {"from": "up", "to": "up", "conditions": [{"trigger": "forceOn"}]},
        {"from": "up", "to": "up", "conditions": [{"trigger": "flipOn"}]},
        {"from": "turningDown", "to": "forcedUp", "conditions": [{"trigger": "forceOn"}]},
        {"from": "turningDown", "to": "back", "hasExitTime": True, "exitTime": 1},
        {"from": "forcedUp", "to": "up", "hasExitTime": True, "exitTime": 1},
    ],
}


def write(name, data):
    (OUT / name).write_text(json.dumps(data, indent=1) + "\n")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, body, at in ROBOTS:
        write(f"{name}Holder.template.json", template(name, body, at))
    for c in BODY_CLIPS + CARD_CLIPS:
        write(f"{c['name']}.clip.json", c)
    write("RobotBody.controller.json", BODY)
    write("RobotCard.controller.json", CARD)


if __name__ == "__main__":
    main()
