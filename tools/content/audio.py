"""Sound steps the content generators share: measuring, levelling and encoding with sox and oggenc."""

import array
import hashlib
import math
import subprocess

RATE = 44100
FRAME = RATE // 50  # 20 ms windows for the loudness
GATE_DB = 30.0  # windows this far below the loudest are pauses, not sound


def run_bytes(args):
    result = subprocess.run(args, capture_output=True)
    if result.returncode != 0:
        raise RuntimeError(f"{args[0]} failed: {result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def run(args):
    # sox dithers with random noise unless -R asks for the same numbers every run.
    if args[0] == "sox" and "-R" not in args:
        args = ["sox", "-R"] + args[1:]
    result = subprocess.run(args, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{args[0]} failed: {result.stderr.strip() or result.stdout.strip()}")
    return result


def samples(path):
    """The sound as mono 16-bit samples at 44.1 kHz, decoded by sox."""
    raw = run_bytes(["sox", "-R", str(path), "-t", "s16", "-e", "signed-integer", "-c", "1",
                     "-r", str(RATE), "-"])
    data = array.array("h")
    data.frombytes(raw[: len(raw) // 2 * 2])
    return data


def measure(path):
    """(peak, loudness) in dB below full scale; the loudness is the RMS of the
    windows that carry sound, so a word's breath of silence does not count."""
    data = samples(path)
    if not data:
        return (-120.0, -120.0)
    peak = max(abs(min(data)), max(data)) / 32768
    powers = []
    for start in range(0, len(data), FRAME):
        window = data[start:start + FRAME]
        powers.append(sum(v * v for v in window) / len(window) / 32768**2)
    loudest = max(powers)
    if loudest <= 0:
        return (-120.0, -120.0)
    gate = loudest * 10 ** (-GATE_DB / 10)
    kept = [p for p in powers if p >= gate]
    db = lambda power: 10 * math.log10(max(power, 1e-12))
    return (20 * math.log10(max(peak, 1e-6)), db(sum(kept) / len(kept)))


def level(source, target, loudness_db, peak_db):
    """Brings a sound to the loudness, but never past the peak level."""
    peak, loudness = measure(source)
    # A sharp click of a consonant is limited rather than pulling the whole sound down.
    limited = target.with_name(target.stem + ".limited.wav")
    run(["sox", "-R", str(source), str(limited), "gain", f"{loudness_db - loudness:.2f}",
         "compand", "0.001,0.05", f"-90,-90,{peak_db - 2:.1f},{peak_db - 2:.1f},0,{peak_db:.1f}"])
    peak, _ = measure(limited)
    run(["sox", "-R", str(limited), str(target), "gain", f"{min(0.0, peak_db - peak):.2f}"])


def serial(name):
    """A fixed Ogg stream serial per sound name, so the same sources give the same bytes."""
    return int.from_bytes(hashlib.sha256(name.encode()).digest()[:4], "big") & 0x7FFFFFFF


def encode_ogg(wav, ogg, name, quality=4):
    run(["oggenc", "--quiet", "--quality", str(quality), "--serial", str(serial(name)),
         "--output", str(ogg), str(wav)])


def recipe_hash(*parts):
    digest = hashlib.sha256()
    for part in parts:
        digest.update(part if isinstance(part, bytes) else str(part).encode())
        digest.update(b"\0")
    return digest.hexdigest()
