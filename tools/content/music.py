#!/usr/bin/env python3
"""Music: every tune of content/music (ABC notation) rendered by abc2midi and
FluidSynth with the General MIDI soundfont, levelled quieter than the words and
encoded to Ogg as music_<tune>. A tune marked "%%ww loop BARS" is cut to exactly
that many bars with its ringing tail laid over its start, so it loops without a
click; "%%ww levels N faster PERCENT" makes N loops, each PERCENT faster."""

import argparse
import concurrent.futures
import os
import pathlib
import re
import tempfile
from fractions import Fraction

import audio
from bookfiles import fail, finish

SOUNDFONT = pathlib.Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
LOUDNESS_DB, PEAK_DB = -25.0, -6.0  # well under the words and effects


class TuneError(Exception):
    pass


def header(text, field):
    found = re.search(rf"^{field}:\s*(.+)$", text, re.MULTILINE)
    if not found:
        raise TuneError(f"no {field}: line")
    return found.group(1).strip()


def bar_seconds(text):
    """Seconds of one bar from the metre (M:3/4) and the tempo (Q:1/4=120)."""
    metre = Fraction(header(text, "M"))
    tempo = re.fullmatch(r"(\d+/\d+)=(\d+)", header(text, "Q"))
    if not tempo:
        raise TuneError("Q: must read like 1/4=120")
    return float(metre * 60 / (Fraction(tempo.group(1)) * int(tempo.group(2))))


def variants(name, text):
    """(sound name, tune text, loop bars or None) for every sound a tune file makes."""
    loop = re.search(r"^%%ww loop (\d+)\s*$", text, re.MULTILINE)
    bars = int(loop.group(1)) if loop else None
    if bars:
        bar_seconds(text)  # a loop needs its metre and tempo: checked before anything plays
    levels = re.search(r"^%%ww levels (\d+) faster (\d+)\s*$", text, re.MULTILINE)
    if not levels:
        return [(f"music_{name}", text, bars)]
    tempo = re.search(r"^Q:\s*(\d+/\d+)=(\d+)\s*$", text, re.MULTILINE)
    if not tempo:
        raise TuneError("Q: must read like 1/4=120")
    made = []
    for level in range(1, int(levels.group(1)) + 1):
        bpm = round(int(tempo.group(2)) * (1 + (level - 1) * int(levels.group(2)) / 100))
        faster = text[: tempo.start()] + f"Q:{tempo.group(1)}={bpm}" + text[tempo.end():]
        made.append((f"music_{name}_{level:02d}", faster, bars))
    return made


def render(name, text, bars, out):
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        (work / "tune.abc").write_text(text, encoding="utf-8")
        result = audio.run(["abc2midi", str(work / "tune.abc"), "-o", str(work / "tune.mid")])
        if "Error" in result.stdout or not (work / "tune.mid").exists():
            raise TuneError(result.stdout.strip())
        audio.run(["fluidsynth", "-ni", "-q", "-F", str(work / "full.wav"), "-r", "44100",
                   "-g", "0.6", str(SOUNDFONT), str(work / "tune.mid")])
        mono = work / "mono.wav"
        if bars:
            length = f"{bars * bar_seconds(text):.6f}"
            audio.run(["sox", "-R", str(work / "full.wav"), "-c", "1", str(work / "body.wav"),
                       "trim", "0", length])
            audio.run(["sox", "-R", str(work / "full.wav"), "-c", "1", str(work / "tail.wav"),
                       "trim", length])
            # The notes still ringing at the end sound again over the start, as in a loop.
            audio.run(["sox", "-R", "-m", "-v", "1", str(work / "body.wav"), "-v", "1",
                       str(work / "tail.wav"), str(mono), "trim", "0", length])
        else:
            audio.run(["sox", "-R", str(work / "full.wav"), "-c", "1", str(work / "trim.wav"),
                       "silence", "1", "0.01", "-60d", "reverse", "silence", "1", "0.01", "-60d",
                       "reverse"])
            audio.run(["sox", "-R", str(work / "trim.wav"), str(mono), "fade", "q", "0", "-0",
                       "0.15"])
        audio.level(mono, work / "level.wav", LOUDNESS_DB, PEAK_DB)
        audio.encode_ogg(work / "level.wav", out.with_suffix(".ogg.tmp"), name, quality=5)
    out.with_suffix(".ogg.tmp").replace(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tunes", type=pathlib.Path, required=True, help="the folder of .abc files")
    parser.add_argument("--out", type=pathlib.Path, required=True)
    parser.add_argument("--stamp", type=pathlib.Path, required=True)
    args = parser.parse_args()
    if not SOUNDFONT.exists():
        fail(f"{SOUNDFONT}: the General MIDI soundfont is not installed (run scripts/bootstrap)")
    jobs = []
    for tune in sorted(args.tunes.glob("*.abc")):
        try:
            jobs += variants(tune.stem, tune.read_text(encoding="utf-8"))
        except (TuneError, OSError, ValueError) as error:
            fail(f"{tune}: {error}")
    args.out.mkdir(parents=True, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        running = {name: pool.submit(render, name, text, bars, args.out / f"{name}.ogg")
                   for name, text, bars in jobs}
    failures = [f"{name}: {job.exception()}" for name, job in running.items() if job.exception()]
    if failures:
        fail(f"{args.tunes}: tunes not made: " + "; ".join(failures))
    finish(args.out, running, args.stamp, by_stem=True)


if __name__ == "__main__":
    main()
