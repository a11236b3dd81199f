"""What the content generators read of a book: its card keys, card list and special words."""

import json
import pathlib
import sys
import xml.etree.ElementTree as ET


class ContentError(Exception):
    pass


def card_keys(book):
    """The card keys of the level list in order of first use."""
    level = book / "main" / "zbLevel.txt"
    keys = []
    lines = level.read_text(encoding="utf-8").split("\n")
    for number, line in enumerate(lines[1:], start=2):
        fields = line.rstrip("\r").split(",")
        if len(fields) < 6:
            raise ContentError(f"{level}:{number}: a level line needs six fields")
        for key in fields[-1].split(";"):
            if not key:
                raise ContentError(f"{level}:{number}: an empty card key")
            if key not in keys:
                keys.append(key)
    return keys


def cards(book):
    """cards.json: card key to {"icon": ..., "say": ...}; "say" defaults to the key."""
    path = book / "cards.json"
    if not path.exists():
        return {}, None, None
    data = json.loads(path.read_text(encoding="utf-8"))
    result = {}
    for key, value in data.get("cards", {}).items():
        entry = {"icon": value} if isinstance(value, str) else dict(value)
        entry.setdefault("say", key)
        result[key] = entry
    return result, data.get("set"), data.get("fallback")


def special_words(resources, book_id):
    """(sound name, spelling) of the special words of this book."""
    path = resources / "Data" / "specialword.plist"
    if not path.exists():
        return []
    words = []
    for entry in ET.parse(path).getroot().find("array"):
        items = list(entry)
        values = {items[i].text: items[i + 1].text for i in range(0, len(items) - 1, 2)}
        if (values.get("book") or "").lower() == book_id.lower():
            words.append((values["sound"], values["spell"]))
    return words


def write_if_changed(path, data):
    """Keeps a file's time stamp when its bytes are the same, so nothing after it rebuilds."""
    path = pathlib.Path(path)
    if path.exists() and path.read_bytes() == data:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    tmp = path.with_name(path.name + ".tmp")
    tmp.write_bytes(data)
    tmp.replace(path)


def fail(message):
    print(f"error: {message}", file=sys.stderr)
    sys.exit(1)


def finish(folder, keep, stamp, pattern="*", by_stem=False):
    """Removes what an earlier run made and this one did not, then marks the run done."""
    for stale in folder.glob(pattern):
        if (stale.stem if by_stem else stale.name) not in keep:
            stale.unlink()
    stamp.parent.mkdir(parents=True, exist_ok=True)
    stamp.touch()
