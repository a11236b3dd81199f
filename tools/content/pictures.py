#!/usr/bin/env python3
"""Card pictures of a book: an SVG per card key from the emoji sets, unless the
book's sprites folder has its own picture of that name, which always wins."""

import argparse
import pathlib

from bookfiles import ContentError, card_keys, cards, fail, finish, read_json, write_if_changed

SIZE = 320  # pixels of a card picture; cards are drawn at up to this size


def load_set(icons_dir, name):
    path = icons_dir / name / "icons.json"
    if not path.exists():
        fail(f"{path}: emoji set {name} is not installed (run scripts/bootstrap)")
    try:
        return read_json(path)
    except ContentError as error:
        fail(str(error))


def find_icon(icon_set, name):
    """The icon's SVG body and box, following aliases; None when the set lacks it."""
    icons, aliases = icon_set["icons"], icon_set.get("aliases", {})
    seen = set()
    while name in aliases and name not in seen:
        seen.add(name)
        name = aliases[name]["parent"]
    icon = icons.get(name)
    if icon is None:
        return None
    width = icon.get("width", icon_set.get("width", 16))
    height = icon.get("height", icon_set.get("height", 16))
    return icon["body"], icon.get("left", 0), icon.get("top", 0), width, height


def svg_of(body, left, top, width, height):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{SIZE}" height="{SIZE}" viewBox="{left} {top} {width} {height}">'
            f"{body}</svg>\n").encode()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--book", type=pathlib.Path, required=True)
    parser.add_argument("--icons", type=pathlib.Path, required=True, help="the @iconify-json folder")
    parser.add_argument("--out", type=pathlib.Path, required=True)
    parser.add_argument("--stamp", type=pathlib.Path, required=True)
    args = parser.parse_args()

    try:
        keys = card_keys(args.book)
        card_list, main_set, fallback = cards(args.book)
    except (ContentError, OSError, ValueError) as error:
        fail(str(error))
    own = args.book / "sprites"
    sets = [(name, load_set(args.icons, name)) for name in (main_set, fallback) if name]
    made = set()
    for key in keys:
        if (own / f"{key}.svg").exists() or (own / f"{key}.png").exists():
            continue
        icon = card_list.get(key, {}).get("icon")
        if not icon:
            fail(f"{args.book.name}: card key \"{key}\" has no picture: name an icon for it in "
                 f"cards.json or add sprites/{key}.svg")
        # "noto:foot" takes the icon from that one set, where the main set's looks wrong.
        chosen = sets
        if ":" in icon:
            set_name, icon = icon.split(":", 1)
            chosen = [(n, s) for n, s in sets if n == set_name]
            if not chosen:
                fail(f"{args.book.name}: card key \"{key}\": \"{set_name}\" is not one of the "
                     f"book's sets ({', '.join(n for n, _ in sets)})")
        found = next((find_icon(s, icon) for _, s in chosen if find_icon(s, icon)), None)
        if found is None:
            fail(f"{args.book.name}: card key \"{key}\": no icon \"{icon}\" in "
                 f"{' or '.join(n for n, _ in chosen)}")
        write_if_changed(args.out / f"{key}.svg", svg_of(*found))
        made.add(f"{key}.svg")
    # A word taken out of the book takes its picture with it.
    finish(args.out, made, args.stamp, pattern="*.svg")


if __name__ == "__main__":
    main()
