#!/usr/bin/env python3
"""Sound effects: each recipe of content/effects/effects.json played by sox from
silence, mixed to one channel, levelled to the words' loudness and encoded to Ogg."""

import argparse
import concurrent.futures
import os
import pathlib
import tempfile

import audio
from bookfiles import ContentError, fail, finish, read_json

LOUDNESS_DB, PEAK_DB = -15.0, -2.0  # as loud as the spoken words


def make(name, recipe, out):
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        audio.run(["sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", str(work / "raw.wav")] +
                  recipe)
        audio.run(["sox", "-R", str(work / "raw.wav"), "-c", "1", str(work / "mono.wav")])
        audio.level(work / "mono.wav", work / "level.wav", LOUDNESS_DB, PEAK_DB)
        audio.encode_ogg(work / "level.wav", out.with_suffix(".ogg.tmp"), name)
    out.with_suffix(".ogg.tmp").replace(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--recipes", type=pathlib.Path, required=True)
    parser.add_argument("--out", type=pathlib.Path, required=True)
    parser.add_argument("--stamp", type=pathlib.Path, required=True)
    args = parser.parse_args()
    try:
        effects = read_json(args.recipes)["effects"]
    except ContentError as error:
        fail(str(error))
    except (OSError, TypeError, KeyError) as error:
        fail(f"{args.recipes}: {error}")
    for name, recipe in effects.items():
        if not name.replace("_", "").isalnum() or name.startswith("music_"):
            fail(f"{args.recipes}: \"{name}\" is no effect name (letters, digits and _)")
        if not isinstance(recipe, list) or not all(isinstance(a, str) for a in recipe):
            fail(f"{args.recipes}: effect \"{name}\" must be a list of sox arguments")
    args.out.mkdir(parents=True, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        jobs = {name: pool.submit(make, name, recipe, args.out / f"{name}.ogg")
                for name, recipe in effects.items()}
    failures = [f"\"{name}\": {job.exception()}" for name, job in jobs.items() if job.exception()]
    if failures:
        fail(f"{args.recipes}: effects not made: " + "; ".join(failures))
    finish(args.out, effects, args.stamp, by_stem=True)


if __name__ == "__main__":
    main()
