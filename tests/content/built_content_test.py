#!/usr/bin/env python3
"""The built demo content holds what the game asks for by name: a picture per
card key of each demo book, its intro pictures and eleven achievements, and the
sixteen review badges and eleven achievement pictures in the shared pictures.

usage: built_content_test.py <StreamingAssets folder>"""

import pathlib
import sys
import unittest
import xml.etree.ElementTree as ET
import zipfile

ASSETS = None
BOOKS = ("kx1", "rv1", "rv2")


def names(bundle, extension):
    with zipfile.ZipFile(ASSETS / bundle) as archive:
        return {pathlib.PurePosixPath(n).stem for n in archive.namelist() if n.endswith(extension)}


def plist_values(entry):
    """The key/value pairs of a plist dict element, integers as ints."""
    items = list(entry)
    return {items[i].text: int(items[i + 1].text) if items[i + 1].tag == "integer" else items[i + 1].text
            for i in range(0, len(items) - 1, 2)}


class BuiltContentTest(unittest.TestCase):
    def test_every_card_key_of_each_book_has_a_picture(self):
        for book in BOOKS:
            with self.subTest(book), zipfile.ZipFile(ASSETS / book) as archive:
                level = archive.read("zbLevel.txt").decode()
                keys = {k for line in level.split("\r\n")[1:] for k in line.split(",")[-1].split(";")}
                self.assertEqual(sorted(keys - names(f"{book}sprites.hd", ".png")), [])

    def test_the_intro_has_its_pictures(self):
        for book in BOOKS:
            with self.subTest(book):
                self.assertEqual(sorted({"logo", "P_Arm_01"} - names(f"{book}sprites.hd", ".png")), [])
        self.assertIn("intro_splash", names("commonsprites.hd", ".png"))

    def test_each_book_has_the_eleven_achievements_the_games_award(self):
        for book in BOOKS:
            with self.subTest(book), zipfile.ZipFile(ASSETS / book) as archive:
                root = ET.fromstring(archive.read("achievements.plist"))
                entries = root.find("array")
                self.assertEqual(len(entries), 11)
                for entry in entries:
                    texts = [e.text for e in entry]
                    self.assertTrue(texts[texts.index("description") + 1].strip())

    def test_the_whole_book_achievement_comes_with_the_last_place(self):
        # It is awarded when more places are done than its count: one less
        # than the map's places, so only the last one done earns it.
        for book in BOOKS:
            with self.subTest(book), zipfile.ZipFile(ASSETS / book) as archive:
                places = len(archive.read("zbLevel.txt").decode().split("\r\n")) - 1
                entries = ET.fromstring(archive.read("achievements.plist")).find("array")
                self.assertEqual(plist_values(entries[10])["complete"], places - 1)
                self.assertLess(plist_values(entries[9])["complete"], places)

    def test_badge_tiers_and_score_achievements_rise(self):
        # One fast answer scores 140: the first badge asks for more than that,
        # and each tier and each score achievement for more than the one before.
        for book in BOOKS:
            with self.subTest(book), zipfile.ZipFile(ASSETS / book) as archive:
                settings = plist_values(ET.fromstring(archive.read("settings.plist")).find("dict"))
                self.assertEqual(settings["Book"], book)
                tiers = [settings[f"review_score_tire{n}"] for n in range(1, 5)]
                self.assertGreater(tiers[0], 140, tiers)
                self.assertEqual(tiers, sorted(set(tiers)), tiers)
                entries = ET.fromstring(archive.read("achievements.plist")).find("array")
                points = [plist_values(entries[i])["points"] for i in (6, 7, 8)]
                self.assertEqual(points, sorted(set(points)), points)

    def test_badges_and_achievement_pictures_are_shared_pictures(self):
        wanted = {f"badge_{r}_{t}" for r in range(1, 5) for t in range(1, 5)}
        wanted |= {f"achievement_{i}" for i in range(11)}
        self.assertEqual(sorted(wanted - names("commonsprites.hd", ".png")), [])


if __name__ == "__main__":
    ASSETS = pathlib.Path(sys.argv.pop(1))
    unittest.main()
