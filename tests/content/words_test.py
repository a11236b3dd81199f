#!/usr/bin/env python3
"""Spoken words of a small book: a word per card key and special-word sound,
the book's own recording wins, one in recordings/ comes out at the words'
loudness, and an unchanged word is not said again."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

TOOLS = pathlib.Path(__file__).resolve().parents[2] / "tools" / "content"
sys.path.insert(0, str(TOOLS))
import audio  # noqa: E402
import words  # noqa: E402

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

    def run_tool(self, out=None, status=0):
        out = out or self.out
        result = subprocess.run(
            [sys.executable, str(TOOLS / "words.py"), "--book", str(self.book), "--resources",
             str(self.resources), "--out", str(out), "--cache", str(out.parent / f"{out.name}.cache"),
             "--stamp", str(out.parent / f"{out.name}.stamp")], capture_output=True, text=True)
        self.assertEqual(result.returncode, status, result.stderr)
        return result

    def record(self, name, volume, encode=None):
        """A spoken-like recording in recordings/: a tone that swells and fades, at `volume`,
        after a second of quiet room hum, written as `name` (by opusenc for .opus)."""
        folder = self.book / "recordings"
        folder.mkdir(exist_ok=True)
        wav = folder / (name if not encode else "raw.wav")
        audio.run(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", str(wav), "synth", "1.0",
                   "brownnoise",
                   "vol", "0.002", ":", "synth", "0.5", "sine", "300-500", "vol", str(volume),
                   "fade", "q", "0.1", "0.5", "0.1"])
        if encode:
            audio.run([encode, "--quiet", str(wav), str(folder / name)])
            wav.unlink()
        return folder / name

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

    def test_recordings_for_levelling_come_out_at_the_words_loudness(self):
        self.recording.unlink()
        said = words.LOUDNESS_DB  # where the voice's words are levelled to
        # One whisper and one shout; the Opus one is read as Opus, not as Vorbis.
        cases = [("cat.wav", 0.02, None), ("dog.opus", 0.9, "opusenc"), ("kitty.flac", 0.3, None)]
        for name, volume, encode in cases:
            self.record(name, volume, encode)
        self.run_tool()
        self.assertEqual(sorted(p.name for p in self.out.iterdir()),
                         ["cat.ogg", "dog.ogg", "kitty.ogg"])
        for name, _, _ in cases:
            with self.subTest(name):
                peak, loudness = audio.measure(self.out / f"{pathlib.Path(name).stem}.ogg")
                self.assertLess(peak, -0.3)
                self.assertLess(abs(loudness - said), 2.5, f"{loudness:.1f} against {said:.1f}")
                # The room's quiet second before the word is cut away.
                seconds = float(subprocess.run(
                    ["soxi", "-D", str(self.out / f"{pathlib.Path(name).stem}.ogg")],
                    capture_output=True, text=True, check=True).stdout)
                self.assertLess(seconds, 1.0)

    def test_a_recording_that_names_no_word_or_a_word_twice_stops_the_build(self):
        cases = [
            ("dgo.wav", '"dgo" is no word of the book'),
            ("dog.wav", 'is also in'),  # main/dog.wav is there too
            ("notes.txt", "not a recording the build reads"),
        ]
        for name, message in cases:
            with self.subTest(name):
                path = self.book / "recordings" / name
                path.parent.mkdir(exist_ok=True)
                path.write_bytes(b"")
                result = self.run_tool(status=1)
                self.assertIn(str(path), result.stderr)
                self.assertIn(message, result.stderr)
                path.unlink()


if __name__ == "__main__":
    unittest.main()
