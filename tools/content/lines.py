#!/usr/bin/env python3
"""Spoken lines the games say to the child (how each game is played): each
line of a lines file said by the same voice, pace and loudness as the book's
words and encoded to Ogg, named after its key. An unchanged line is not said
again."""

import argparse
import concurrent.futures
import os
import pathlib
import shutil
import tempfile

import audio
import words
from bookfiles import ContentError, fail, finish, read_json


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--lines", type=pathlib.Path, required=True)
    parser.add_argument("--out", type=pathlib.Path, required=True)
    parser.add_argument("--cache", type=pathlib.Path, required=True,
                        help="where the recipe of each made line is kept")
    parser.add_argument("--stamp", type=pathlib.Path, required=True)
    args = parser.parse_args()
    for tool in ("text2wave", "sox", "oggenc"):
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (run scripts/bootstrap)")
    try:
        lines = read_json(args.lines)["lines"]
    except ContentError as error:
        fail(str(error))
    except (OSError, TypeError, KeyError) as error:
        fail(f"{args.lines}: {error}")
    for name, text in lines.items():
        if not name.replace("_", "").isalnum():
            fail(f"{args.lines}: \"{name}\" is no line name (letters, digits and _)")
        if not isinstance(text, str) or not text.strip():
            fail(f"{args.lines}: the line \"{name}\" must be a text to say")
    script = b"".join(pathlib.Path(m.__file__).read_bytes() for m in (words, audio)) + \
        pathlib.Path(__file__).read_bytes()
    args.out.mkdir(parents=True, exist_ok=True)
    args.cache.mkdir(parents=True, exist_ok=True)
    todo = []
    for name, text in lines.items():
        recipe = audio.recipe_hash(text, words.VOICE, words.VOICE_RATE, words.TEMPO, script)
        kept = args.cache / f"{name}.recipe"
        if (args.out / f"{name}.ogg").exists() and kept.exists() and kept.read_text() == recipe:
            continue
        todo.append((name, text, recipe))

    def make(job):
        name, text, recipe = job
        with tempfile.TemporaryDirectory() as work:
            words.say(text, name, args.out / f"{name}.ogg.tmp", pathlib.Path(work))
        (args.out / f"{name}.ogg.tmp").replace(args.out / f"{name}.ogg")
        (args.cache / f"{name}.recipe").write_text(recipe)

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        failures = [f"\"{job[0]}\": {future.exception()}"
                    for job, future in [(job, pool.submit(make, job)) for job in todo]
                    if future.exception()]
    if failures:
        fail(f"{args.lines}: lines not made: " + "; ".join(failures))
    finish(args.out, {f"{name}.ogg" for name in lines}, args.stamp)


if __name__ == "__main__":
    main()
