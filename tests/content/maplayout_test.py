#!/usr/bin/env python3
"""The level map's scene: the committed file is the generator's output, and
the layouts it lays are ones a small finger can use."""

import json
import math
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TOOL = ROOT / "tools" / "content" / "maplayout.py"
SCENE = ROOT / "content" / "common" / "LevelSelection.scene.json"
sys.path.insert(0, str(TOOL.parent))
import maplayout  # noqa: E402


def find(objects, path):
    head, _, rest = path.partition("/")
    for o in objects:
        if o["name"] == head:
            return find(o.get("children", []), rest) if rest else o
    raise KeyError(path)


def component(obj, kind):
    return next(c for c in obj.get("components", []) if c["type"] == kind)


class MapLayoutTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scene = json.loads(SCENE.read_text(encoding="utf-8"))
        cls.controller = component(find(cls.scene["objects"], "LevelScene"), "LevelScene")["fields"]

    def test_the_committed_scene_is_the_generators_output(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = pathlib.Path(tmp) / "LevelSelection.scene.json"
            result = subprocess.run([sys.executable, str(TOOL), "--out", str(out)],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(out.read_bytes(), SCENE.read_bytes(),
                             "run tools/content/maplayout.py and commit its output")

    def test_check_mode_tells_a_stale_file(self):
        result = subprocess.run([sys.executable, str(TOOL), "--check"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_layout_has_40_stops_or_more_in_course_order(self):
        for suffix in ("", "RV", "RVWelcome"):
            with self.subTest(layout=suffix or "KX"):
                all_nodes = [r["object"] for r in self.controller["allNodes" + suffix]]
                units = [r["object"] for r in self.controller["unitNodes" + suffix]]
                reviews = [r["object"] for r in self.controller["reviewNodes" + suffix]]
                self.assertGreaterEqual(len(all_nodes), 40)
                # The unit and review tables are the course's stops of each kind, in order.
                self.assertEqual(sorted(units + reviews), sorted(all_nodes))
                self.assertEqual(units, [p for p in all_nodes if p in units])
                self.assertEqual(reviews, [p for p in all_nodes if p in reviews])
                self.assertEqual(all_nodes[-1], reviews[-1], "the course ends in a review")
                for path in all_nodes:
                    node = find(self.scene["objects"], path)
                    kind = "ReviewNode" if path in reviews else "UnitNode"
                    fields = component(node, kind)["fields"]
                    self.assertEqual(len(fields["stateColors"]), 6, path)
                    self.assertEqual(component(node, "TouchDispatcher")["fields"],
                                     {"touchUpEventToDispatch": "OnUnitTap"})
                    for key in ("unitStateImg", "unitText", "prevPipeImg", "lockMark"):
                        find(self.scene["objects"], fields[key]["object"])  # resolves
                    self.assertEqual("handleImg" in fields, kind == "UnitNode", path)

    def test_stops_are_big_enough_and_never_touch(self):
        for name, _, count, period in maplayout.LAYOUTS:
            with self.subTest(layout=name):
                points = [maplayout.stop_position(i) for i in range(count)]
                for i in range(count):
                    self.assertGreaterEqual(maplayout.radius(i, period) * 2, 172)
                for i in range(1, count):
                    gap = math.dist(points[i - 1], points[i])
                    # Even the open stop, grown and breathing, leaves pipe between them.
                    self.assertGreater(gap, (maplayout.radius(i - 1, period) + maplayout.radius(i, period))
                                       * 1.15 * 1.05)
                for x, y in points:
                    # Clear of the top buttons' row and of the floor.
                    self.assertLess(y + maplayout.REVIEW_SIZE / 2, 290)
                    self.assertGreater(y - maplayout.REVIEW_SIZE / 2, -460)


if __name__ == "__main__":
    unittest.main()
