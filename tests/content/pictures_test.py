#!/usr/bin/env python3
"""Card pictures of a small book: icons from the set and its fallback, the
book's own picture wins, and a missing or unknown icon stops with the key named."""

import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

TOOLS = pathlib.Path(__file__).resolve().parents[2] / "tools" / "content"

ICON_SETS = {
    "main": {"width": 32, "height": 32, "icons": {"cat": {"body": "<circle r='9'/>"}},
             "aliases": {"kitty": {"parent": "cat"}}},
    "spare": {"width": 16, "height": 16, "icons": {"dog": {"body": "<rect width='4'/>"}}},
}


class PicturesTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.tmp.name)
        self.book, self.icons, self.out = root / "kx9", root / "icons", root / "out"
        for name, icon_set in ICON_SETS.items():
            (self.icons / name).mkdir(parents=True)
            (self.icons / name / "icons.json").write_text(json.dumps(icon_set))
        (self.book / "main").mkdir(parents=True)
        (self.book / "sprites").mkdir()
        self.level("cat;dog;owl")
        (self.book / "sprites" / "owl.svg").write_text("<svg/>")
        self.cards({"cat": "kitty", "dog": "spare:dog", "owl": "no-such-owl"})

    def tearDown(self):
        self.tmp.cleanup()

    def level(self, keys):
        (self.book / "main" / "zbLevel.txt").write_text(
            f"index,name,text,type,next,cards\r\n0,Final review,F,4,-1,{keys}", newline="")

    def cards(self, cards):
        (self.book / "cards.json").write_text(
            json.dumps({"format": 1, "set": "main", "fallback": "spare", "cards": cards}))

    def run_tool(self):
        return subprocess.run(
            [sys.executable, str(TOOLS / "pictures.py"), "--book", str(self.book), "--icons",
             str(self.icons), "--out", str(self.out), "--stamp", str(self.out / "stamp")],
            capture_output=True, text=True)

    def test_icons_come_from_the_set_or_its_fallback_and_own_pictures_win(self):
        result = self.run_tool()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(p.name for p in self.out.glob("*.svg")), ["cat.svg", "dog.svg"])
        self.assertIn("circle", (self.out / "cat.svg").read_text())  # through the alias
        self.assertIn('viewBox="0 0 16 16"', (self.out / "dog.svg").read_text())

    def test_a_word_taken_out_takes_its_picture_with_it(self):
        self.assertEqual(self.run_tool().returncode, 0)
        self.level("cat;owl")
        self.assertEqual(self.run_tool().returncode, 0)
        self.assertEqual([p.name for p in self.out.glob("*.svg")], ["cat.svg"])

    def test_bad_cards_stop_the_build_naming_the_key(self):
        cases = [
            ({"cat": "cat", "dog": "puppy"}, 'card key "dog": no icon "puppy" in main or spare'),
            ({"cat": "cat"}, 'card key "dog" has no picture'),
            ({"cat": "cat", "dog": "main:dog"}, 'card key "dog": no icon "dog" in main'),
            ({"cat": "cat", "dog": "other:dog"}, '"other" is not one of the book\'s sets'),
        ]
        for cards, message in cases:
            with self.subTest(message):
                self.cards(cards)
                result = self.run_tool()
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertFalse((self.out / "stamp").exists())

    def test_a_broken_card_list_stops_the_build_naming_the_file_and_place(self):
        path = self.book / "cards.json"
        cases = [
            ('{"format": 1,\n "cards": {\n  cat: "cat"}}', f"{path}:3:3: not JSON: Expecting "
                                                            f"property name enclosed in double quotes"),
            ('{"format": 1, "cards": ["cat"]}', f'{path}: an object with "cards"'),
            ('{"format": 1, "cards": {"cat": 7}}', f'{path}: card "cat": give an icon name'),
            ('{"format": 1, "set": 2, "cards": {}}', f'{path}: "set" names an emoji set'),
            (b'{"cards": {"caf\xe9": "cat"}}', f"{path}: not UTF-8 text"),
        ]
        for text, message in cases:
            with self.subTest(message):
                if isinstance(text, bytes):
                    path.write_bytes(text)
                else:
                    path.write_text(text)
                result = self.run_tool()
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertNotIn("Traceback", result.stderr)


if __name__ == "__main__":
    unittest.main()
