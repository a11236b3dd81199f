#!/usr/bin/env python3
"""The built sounds sit in one band of loudness: every spoken word and effect
peaks near but below full scale at about the same loudness, and music plays
quieter under them. Measures the bundles the build made, for every demo book.

usage: loudness_test.py <StreamingAssets folder>"""

import pathlib
import statistics
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools" / "content"))
import audio  # noqa: E402  (the measuring the generators level with)

ASSETS = None
WORD_PEAK = (-6.0, -0.3)  # dBFS: near but below full scale, after Ogg decoding
WORD_SPREAD = 2.5  # dB from the median word: no word a child must strain to hear
EFFECT_BAND = 4.0  # dB around the words' median
# A soft tone peaks only a few dB over its loudness, so at the words' loudness
# its peak sits lower than a voice's; it must still never reach full scale.
EFFECT_PEAK = (-14.0, -0.3)
MUSIC_BELOW = (5.0, 14.0)  # dB under the words' median loudness
MUSIC_PEAK = -3.0
# The demo books, the worked example (two of its words recorded, levelled by
# the build), and the fewest words each course has.
BOOKS = {"kx1": 50, "rv1": 40, "rv2": 40, "zz1": 15}


def sounds(bundle, prefix=""):
    """{name: (peak, loudness)} of every Ogg in a bundle whose path starts with prefix."""
    measured = {}
    with zipfile.ZipFile(bundle) as archive, tempfile.TemporaryDirectory() as work:
        for name in archive.namelist():
            if name.endswith(".ogg") and name.startswith(prefix):
                target = pathlib.Path(work) / pathlib.PurePosixPath(name).name
                target.write_bytes(archive.read(name))
                measured[pathlib.PurePosixPath(name).stem] = audio.measure(target)
    return measured


class LoudnessTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.books = {book: sounds(ASSETS / book) for book in BOOKS}
        # One loudness for the whole game: a child moving on to the next book
        # does not turn the volume up.
        every = [l for words in cls.books.values() for _, l in words.values()]
        cls.median = statistics.median(every) if every else None

    def test_every_word_of_the_book_has_its_sound(self):
        for book, fewest in BOOKS.items():
            with self.subTest(book):
                level = zipfile.ZipFile(ASSETS / book).read("zbLevel.txt").decode()
                keys = {k for line in level.split("\r\n")[1:] for k in line.split(",")[-1].split(";")}
                self.assertGreaterEqual(len(keys), fewest)
                self.assertEqual(sorted(keys - set(self.books[book])), [])

    def test_words_peak_below_full_scale_at_one_loudness(self):
        for book, words in self.books.items():
            self.assertTrue(words, f"no words in {book}")
            for name, (peak, loudness) in sorted(words.items()):
                with self.subTest(f"{book}/{name}"):
                    self.assertTrue(WORD_PEAK[0] <= peak <= WORD_PEAK[1], f"peak {peak:.1f} dBFS")
                    self.assertLessEqual(abs(loudness - self.median), WORD_SPREAD,
                                         f"{loudness:.1f} dB against the median {self.median:.1f}")

    def test_effects_sit_with_the_words_and_music_under_them(self):
        common = sounds(ASSETS / "commonassets")
        effects = {n: v for n, v in common.items() if not n.startswith("music_")}
        music = {n: v for n, v in common.items() if n.startswith("music_")}
        if not common:
            self.skipTest("no effects or music built yet")
        for name, (peak, loudness) in sorted(effects.items()):
            with self.subTest(effect=name):
                self.assertTrue(EFFECT_PEAK[0] <= peak <= EFFECT_PEAK[1], f"peak {peak:.1f} dBFS")
                self.assertLessEqual(abs(loudness - self.median), EFFECT_BAND, f"{loudness:.1f} dB")
        for name, (peak, loudness) in sorted(music.items()):
            with self.subTest(music=name):
                self.assertLessEqual(peak, MUSIC_PEAK)
                below = self.median - loudness
                self.assertTrue(MUSIC_BELOW[0] <= below <= MUSIC_BELOW[1], f"{below:.1f} dB under")

    def test_music_loops_wrap_without_a_click(self):
        with zipfile.ZipFile(ASSETS / "commonassets") as archive, tempfile.TemporaryDirectory() as work:
            loops = [n for n in archive.namelist() if n.startswith("Music/music_") and
                     not n.endswith(("_won.ogg", "_lost.ogg"))]
            if not loops:
                self.skipTest("no music built yet")
            for name in loops:
                with self.subTest(name):
                    target = pathlib.Path(work) / "loop.ogg"
                    target.write_bytes(archive.read(name))
                    data = audio.samples(target)
                    steps = sorted(abs(data[i + 1] - data[i]) for i in range(len(data) - 1))
                    typical = steps[int(len(steps) * 0.99)]
                    # The jump from the last sample back to the first is no bigger than
                    # the music's own loud steps: no click where the scene loops it.
                    self.assertLessEqual(abs(data[-1] - data[0]), 3 * typical)


if __name__ == "__main__":
    ASSETS = pathlib.Path(sys.argv.pop(1))
    unittest.main()
