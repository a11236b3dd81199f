#!/usr/bin/env python3
"""Spoken words of a book: one Ogg per card key and per special-word sound,
said by Festival's HTS voice at a young child's pace, trimmed and levelled.
A recording in the book's recordings folder named after the word is trimmed,
levelled to the same loudness and encoded in its place; one in the book's
main folder always wins and goes into the bundle as it is."""

import argparse
import concurrent.futures
import os
import pathlib
import shutil
import tempfile

import audio
from bookfiles import ContentError, card_keys, cards, fail, finish, special_words

VOICE = "voice_cmu_us_slt_arctic_hts"
# Slower than the voice's own pace, so a child of three hears every sound: most
# of it from the voice itself (its speech rate), the rest stretched by sox.
VOICE_RATE, TEMPO = 0.75, 0.9
LOUDNESS_DB, PEAK_DB = -15.0, -2.0  # one loudness for every word; peaks stay below full scale
RECORDING_EXTENSIONS = (".ogg", ".wav")  # what the game plays, dropped into main/ as it is
# What a recording for the build to level may be: anything sox reads, and Opus by opusdec.
LEVELLED_EXTENSIONS = (".wav", ".ogg", ".flac", ".mp3", ".opus")


def say(text, name, out, work):
    (work / "word.txt").write_text(f"{text}.\n", encoding="utf-8")
    rate = f'(set! hts_engine_params (append hts_engine_params (list (list "-r" {VOICE_RATE}))))'
    audio.run(["text2wave", "-eval", f"({VOICE})", "-eval", rate, "-o", str(work / "raw.wav"),
               str(work / "word.txt")])
    # Trim the silence at both ends, then leave a short breath around the word.
    audio.run(["sox", "-R", str(work / "raw.wav"), "-r", "44100", "-c", "1", "-b", "16",
               str(work / "slow.wav"), "highpass", "70", "tempo", "-s", str(TEMPO),
               "silence", "1", "0.003", "-62d", "reverse", "silence", "1", "0.003", "-62d", "reverse",
               "fade", "q", "0.01", "pad", "0.05", "0.25"])
    # A soft compressor evens out the voice's sharp peaks, so no word stays quiet
    # because one syllable is loud.
    audio.run(["sox", "-R", str(work / "slow.wav"), str(work / "even.wav"), "norm", "-6",
               "compand", "0.002,0.12", "6:-40,-40,-18,-18,0,-9", "0", "-90", "0.004"])
    audio.level(work / "even.wav", work / "level.wav", LOUDNESS_DB, PEAK_DB)
    audio.encode_ogg(work / "level.wav", out, name)


def is_opus(path):
    """An Ogg stream whose first packet is an Opus head (Opus shares .ogg with Vorbis)."""
    head = path.read_bytes()[:128]
    return head.startswith(b"OggS") and len(head) > 27 and \
        head[27 + head[26]:27 + head[26] + 8] == b"OpusHead"


def level_recording(source, name, out, work):
    """A publisher's recording, cut and levelled as the voice's words are."""
    if is_opus(source):
        if shutil.which("opusdec") is None:
            raise RuntimeError("opusdec is not installed (run scripts/bootstrap)")
        audio.run(["opusdec", "--quiet", "--rate", "48000", str(source), str(work / "decoded.wav")])
        source = work / "decoded.wav"
    # A recording's room hum sits higher than the voice's silence: trimmed at -48 dB.
    audio.run(["sox", "-R", str(source), "-r", "44100", "-c", "1", "-b", "16",
               str(work / "cut.wav"), "highpass", "70",
               "silence", "1", "0.01", "-48d", "reverse", "silence", "1", "0.01", "-48d", "reverse",
               "fade", "q", "0.01", "pad", "0.05", "0.25"])
    audio.level(work / "cut.wav", work / "level.wav", LOUDNESS_DB, PEAK_DB)
    audio.encode_ogg(work / "level.wav", out, name)


def recordings(book, words):
    """{word: file} of the book's recordings folder; a file that names no word stops the build."""
    folder = book / "recordings"
    found = {}
    for path in sorted(folder.iterdir()) if folder.is_dir() else []:
        if path.name.startswith("."):
            continue
        if path.suffix.lower() not in LEVELLED_EXTENSIONS:
            raise ContentError(f"{path}: not a recording the build reads (one of "
                               f"{', '.join(LEVELLED_EXTENSIONS)})")
        if path.stem not in words:
            raise ContentError(f"{path}: \"{path.stem}\" is no word of the book (a card key of "
                               f"main/zbLevel.txt or a special word's sound): rename it after its "
                               f"word")
        if path.stem in found:
            raise ContentError(f"{path}: a second recording of \"{path.stem}\", beside "
                               f"{found[path.stem].name}: keep one")
        for ext in RECORDING_EXTENSIONS:
            own = book / "main" / f"{path.stem}{ext}"
            if own.exists():
                raise ContentError(f"{path}: \"{path.stem}\" is also in {own}, which would win: "
                                   f"keep one")
        found[path.stem] = path
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--book", type=pathlib.Path, required=True)
    parser.add_argument("--resources", type=pathlib.Path, required=True)
    parser.add_argument("--out", type=pathlib.Path, required=True)
    parser.add_argument("--cache", type=pathlib.Path, required=True,
                        help="where the recipe of each made word is kept")
    parser.add_argument("--stamp", type=pathlib.Path, required=True)
    args = parser.parse_args()
    for tool in ("text2wave", "sox", "oggenc"):
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (run scripts/bootstrap)")
    try:
        keys = card_keys(args.book)
        card_list, _, _ = cards(args.book)
        specials = special_words(args.resources, args.book.name)
    except (ContentError, OSError, ValueError) as error:
        fail(str(error))

    words = {key: card_list.get(key, {}).get("say", key) for key in keys}
    for sound, spell in specials:
        words.setdefault(sound, spell)
    try:
        recorded = recordings(args.book, words)
    except (ContentError, OSError) as error:
        fail(str(error))
    own = args.book / "main"
    script = pathlib.Path(__file__).read_bytes() + pathlib.Path(audio.__file__).read_bytes()
    args.out.mkdir(parents=True, exist_ok=True)
    args.cache.mkdir(parents=True, exist_ok=True)
    todo = []
    for name, text in words.items():
        if any((own / f"{name}{ext}").exists() for ext in RECORDING_EXTENSIONS):
            continue
        if name in recorded:
            recipe = audio.recipe_hash("recording", recorded[name].read_bytes(), script)
        else:
            recipe = audio.recipe_hash(text, VOICE, VOICE_RATE, TEMPO, script)
        # An unchanged word is not said again: a clean build says each word once.
        kept = args.cache / f"{name}.recipe"
        if (args.out / f"{name}.ogg").exists() and kept.exists() and kept.read_text() == recipe:
            continue
        todo.append((name, text, recipe))

    def make(job):
        name, text, recipe = job
        with tempfile.TemporaryDirectory() as work:
            if name in recorded:
                level_recording(recorded[name], name, args.out / f"{name}.ogg.tmp",
                                pathlib.Path(work))
            else:
                say(text, name, args.out / f"{name}.ogg.tmp", pathlib.Path(work))
        (args.out / f"{name}.ogg.tmp").replace(args.out / f"{name}.ogg")
        (args.cache / f"{name}.recipe").write_text(recipe)

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        failures = [f"\"{job[0]}\": {future.exception()}"
                    for job, future in [(job, pool.submit(make, job)) for job in todo]
                    if future.exception()]
    if failures:
        fail(f"{args.book.name}: words not made: " + "; ".join(failures))
    # A word taken out of the book, or now in the publisher's main folder, goes.
    made = {f"{name}.ogg" for name in words
            if not any((own / f"{name}{ext}").exists() for ext in RECORDING_EXTENSIONS)}
    finish(args.out, made, args.stamp)


if __name__ == "__main__":
    main()
