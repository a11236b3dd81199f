#!/usr/bin/env python3
"""The built demo content holds what the game asks for by name: a picture per
card key of kx1, its intro pictures and eleven achievements, and the sixteen
review badges and eleven achievement pictures in the shared pictures.

usage: built_content_test.py <StreamingAssets folder>"""

import pathlib
import sys
import unittest
import xml.etree.ElementTree as ET
import zipfile

ASSETS = None


def names(bundle, extension):
    with zipfile.ZipFile(ASSETS / bundle) as archive:
        return {pathlib.PurePosixPath(n).stem for n in archive.namelist() if n.endswith(extension)}


class BuiltContentTest(unittest.TestCase):
    def test_every_card_key_of_kx1_has_a_picture(self):
        with zipfile.ZipFile(ASSETS / "kx1") as archive:
            level = archive.read("zbLevel.txt").decode()
        keys = {k for line in level.split("\r\n")[1:] for k in line.split(",")[-1].split(";")}
        self.assertEqual(sorted(keys - names("kx1sprites.hd", ".png")), [])

    def test_the_intro_has_its_pictures(self):
        self.assertEqual(sorted({"logo", "P_Arm_01"} - names("kx1sprites.hd", ".png")), [])
        self.assertIn("intro_splash", names("commonsprites.hd", ".png"))

    def test_kx1_has_the_eleven_achievements_the_games_award(self):
        with zipfile.ZipFile(ASSETS / "kx1") as archive:
            root = ET.fromstring(archive.read("achievements.plist"))
        entries = root.find("array")
        self.assertEqual(len(entries), 11)
        for entry in entries:
            texts = [e.text for e in entry]
            self.assertTrue(texts[texts.index("description") + 1].strip())

    def test_badges_and_achievement_pictures_are_shared_pictures(self):
        wanted = {f"badge_{r}_{t}" for r in range(1, 5) for t in range(1, 5)}
        wanted |= {f"achievement_{i}" for i in range(11)}
        self.assertEqual(sorted(wanted - names("commonsprites.hd", ".png")), [])


if __name__ == "__main__":
    ASSETS = pathlib.Path(sys.argv.pop(1))
    unittest.main()
