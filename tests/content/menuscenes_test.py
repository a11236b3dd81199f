#!/usr/bin/env python3
"""The practice and trophy scenes and the practice templates: the committed
files are the generator's output, and what they lay out suits a small finger."""

import json
import pathlib
import subprocess
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TOOL = ROOT / "tools" / "content" / "menuscenes.py"
sys.path.insert(0, str(TOOL.parent))
import menuscenes  # noqa: E402


def objects(tree):
    for o in tree:
        yield o
        yield from objects(o.get("children", []))


def component(obj, kind):
    return next((c for c in obj.get("components", []) if c["type"] == kind), None)


class MenuScenes(unittest.TestCase):
    def test_committed_files_are_the_output(self):
        result = subprocess.run([sys.executable, str(TOOL), "--check"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_every_review_row_has_four_badge_pictures_and_images(self):
        scene = json.loads(menuscenes.TROPHY_SCENE.read_text(encoding="utf-8"))
        cells = [component(o, "TrophyCell") for o in objects(scene["objects"])]
        cells = [c for c in cells if c]
        self.assertEqual(len(cells), 4)
        for review, cell in enumerate(cells, 1):
            with self.subTest(review=review):
                self.assertEqual([s["name"] for s in cell["fields"]["trophies"]],
                                 [f"badge_{review}_{t}" for t in range(1, 5)])
                self.assertEqual(len(cell["fields"]["trophyImages"]), 4)

    def test_every_achievement_has_an_icon_and_a_title(self):
        scene = json.loads(menuscenes.TROPHY_SCENE.read_text(encoding="utf-8"))
        controller = next(component(o, "TrophyScene") for o in scene["objects"]
                          if component(o, "TrophyScene"))["fields"]
        count = len(menuscenes.ACHIEVEMENTS)
        for field in ("achievementIcons", "achievementTitles", "achievementTexts"):
            self.assertEqual(len(controller[field]), count, field)

    def test_buttons_and_cards_are_big_enough_to_tap(self):
        card = menuscenes.practice_card()["objects"][0]
        self.assertGreaterEqual(card["rect"]["sizeDelta"][0], 200)
        for scene in (menuscenes.practice_scene(), menuscenes.trophy_scene()):
            for o in objects(scene["objects"]):
                if component(o, "Button"):
                    with self.subTest(scene=scene["name"], button=o["name"]):
                        self.assertGreaterEqual(min(o["rect"]["sizeDelta"]), 172)


if __name__ == "__main__":
    unittest.main()
