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


def read_json(path):
    """A JSON file's data; a file that is not JSON names itself and the place."""
    try:
        return json.loads(path.read_text(encoding="utf-8"))
    except json.JSONDecodeError as error:
        raise ContentError(f"{path}:{error.lineno}:{error.colno}: not JSON: {error.msg}") from None
    except UnicodeDecodeError as error:
        raise ContentError(f"{path}: not UTF-8 text ({error.reason} at byte {error.start})") from None


def cards(book):
    """cards.json: card key to {"icon": ..., "say": ...}; "say" defaults to the key."""
    path = book / "cards.json"
    if not path.exists():
        return {}, None, None
    data = read_json(path)
    if not isinstance(data, dict) or not isinstance(data.get("cards", {}), dict):
        raise ContentError(f'{path}: an object with "cards", an object of card key to icon, '
                           f'is needed')
    result = {}
    for key, value in data.get("cards", {}).items():
        if isinstance(value, str):
            entry = {"icon": value}
        elif isinstance(value, dict) and all(isinstance(value.get(k, ""), str)
                                             for k in ("icon", "say")):
            entry = dict(value)
        else:
            raise ContentError(f'{path}: card "{key}": give an icon name, or '
                               f'{{"icon": "...", "say": "..."}}')
        entry.setdefault("say", key)
        result[key] = entry
    for name in ("set", "fallback"):
        if not isinstance(data.get(name, ""), str):
            raise ContentError(f'{path}: "{name}" names an emoji set, such as "fluent-emoji-flat"')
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
