#!/usr/bin/env python3
"""Spoken words of a small book: a word per card key and special-word sound,
the book's own recording wins, and an unchanged word is not said again."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

TOOLS = pathlib.Path(__file__).resolve().parents[2] / "tools" / "content"
sys.path.insert(0, str(TOOLS))
import audio  # noqa: E402

SPECIAL = """<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
  <dict><key>key</key><string>cat</string><key>book</key><string>KX9</string>
        <key>spell</key><string>kitty</string><key>sound</key><string>kitty</string></dict>
  <dict><key>key</key><string>dog</string><key>book</key><string>other</string>
        <key>spell</key><string>doggy</string><key>sound</key><string>doggy</string></dict>
</array></plist>
"""


class WordsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.tmp.name)
        self.book, self.resources, self.out = root / "kx9", root / "resources", root / "out"
        (self.book / "main").mkdir(parents=True)
        (self.resources / "Data").mkdir(parents=True)
        (self.resources / "Data" / "specialword.plist").write_text(SPECIAL)
        (self.book / "main" / "zbLevel.txt").write_text(
            "index,name,text,type,next,cards\r\n0,Final review,F,4,-1,cat;dog", newline="")
        self.recording = self.book / "main" / "dog.wav"
        audio.run(["sox", "-n", "-r", "44100", "-c", "1", str(self.recording), "synth", "0.3",
                   "sine", "440"])

    def tearDown(self):
        self.tmp.cleanup()

    def run_tool(self, out=None):
        out = out or self.out
        result = subprocess.run(
            [sys.executable, str(TOOLS / "words.py"), "--book", str(self.book), "--resources",
             str(self.resources), "--out", str(out), "--cache", str(out.parent / f"{out.name}.cache"),
             "--stamp", str(out.parent / f"{out.name}.stamp")], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_words_special_sounds_and_recordings(self):
        self.run_tool()
        self.assertEqual(sorted(p.name for p in self.out.iterdir()), ["cat.ogg", "kitty.ogg"])
        peak, loudness = audio.measure(self.out / "cat.ogg")
        self.assertLess(peak, -0.3)
        self.assertGreater(loudness, -20)
        seconds = subprocess.run(["soxi", "-D", str(self.out / "cat.ogg")], capture_output=True,
                                 text=True, check=True).stdout
        self.assertGreater(float(seconds), 0.3)
        said = (self.out / "cat.ogg").stat().st_mtime_ns
        # The publisher takes the recording back: the voice says the word instead.
        self.recording.unlink()
        self.run_tool()
        self.assertEqual(sorted(p.name for p in self.out.iterdir()),
                         ["cat.ogg", "dog.ogg", "kitty.ogg"])
        self.assertEqual((self.out / "cat.ogg").stat().st_mtime_ns, said, "cat was said again")

    def test_the_same_word_comes_out_byte_for_byte_the_same(self):
        self.run_tool()
        again = self.out.parent / "again"
        self.run_tool(again)
        for name in ("cat.ogg", "kitty.ogg"):
            self.assertEqual((self.out / name).read_bytes(), (again / name).read_bytes(), name)


if __name__ == "__main__":
    unittest.main()
