#!/usr/bin/env python3
"""Effects and music from small sources: a good recipe and tune come out as Ogg
at their level, a loop lasts exactly its bars, and a bad recipe or tune stops
the build naming it."""

import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

TOOLS = pathlib.Path(__file__).resolve().parents[2] / "tools" / "content"
sys.path.insert(0, str(TOOLS))
import audio  # noqa: E402

TUNE = """%%ww loop 2
X:1
T:Test
M:4/4
L:1/8
Q:1/4=120
K:C
%%MIDI program 12
|: c2 e2 g2 e2 | c8 :|
"""


class SoundsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def run_tool(self, script, *args):
        return subprocess.run([sys.executable, str(TOOLS / script), *map(str, args),
                               "--stamp", str(self.root / "stamp")], capture_output=True, text=True)

    def effects(self, effects):
        recipes = self.root / "effects.json"
        recipes.write_text(json.dumps({"format": 1, "effects": effects}))
        return self.run_tool("effects.py", "--recipes", recipes, "--out", self.root / "fx")

    def test_an_effect_is_levelled_and_a_bad_one_is_named(self):
        result = self.effects({"ding": ["synth", "0.2", "sine", "880"]})
        self.assertEqual(result.returncode, 0, result.stderr)
        peak, loudness = audio.measure(self.root / "fx" / "ding.ogg")
        self.assertAlmostEqual(loudness, -15.0, delta=1.0)
        self.assertLess(peak, -1.0)
        for effects, message in [({"boom": ["synth", "0.2", "nosuchwave", "1"]}, '"boom"'),
                                 ({"bad name": ["synth", "0.1"]}, '"bad name" is no effect name'),
                                 ({"odd": "synth 0.1"}, 'effect "odd" must be a list')]:
            with self.subTest(message):
                result = self.effects(effects)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)

    def test_a_loop_lasts_its_bars_and_a_bad_tune_is_named(self):
        tunes = self.root / "music"
        tunes.mkdir()
        (tunes / "test.abc").write_text(TUNE)
        result = self.run_tool("music.py", "--tunes", tunes, "--out", self.root / "out")
        self.assertEqual(result.returncode, 0, result.stderr)
        made = self.root / "out" / "music_test.ogg"
        # Two bars of 4/4 at 120 crotchets a minute, repeated: exactly four seconds.
        seconds = subprocess.run(["soxi", "-D", str(made)], capture_output=True, text=True).stdout
        self.assertAlmostEqual(float(seconds), 4.0, delta=0.01)
        self.assertLess(audio.measure(made)[0], -6.0 + 0.5)
        (tunes / "broken.abc").write_text(TUNE.replace("Q:1/4=120", "Q:fast"))
        result = self.run_tool("music.py", "--tunes", tunes, "--out", self.root / "out")
        self.assertEqual(result.returncode, 1)
        self.assertIn("broken.abc: Q: must read like 1/4=120", result.stderr)


if __name__ == "__main__":
    unittest.main()
