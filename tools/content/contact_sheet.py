#!/usr/bin/env python3
"""A contact sheet of a built picture bundle: every picture with its name under
it, in one PNG, for a person to check that each word's picture is right."""

import argparse
import base64
import html
import pathlib
import subprocess
import sys
import tempfile
import zipfile

CELL, PICTURE, COLUMNS = 200, 150, 10


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("bundle", type=pathlib.Path, help="a built sprites bundle, e.g. kx1sprites.hd")
    parser.add_argument("output", type=pathlib.Path, help="the PNG to write")
    args = parser.parse_args()
    try:
        with zipfile.ZipFile(args.bundle) as bundle:
            pictures = [(pathlib.PurePosixPath(n).stem, bundle.read(n))
                        for n in sorted(bundle.namelist()) if n.endswith(".png")]
    except (OSError, zipfile.BadZipFile) as error:
        sys.exit(f"error: {args.bundle}: {error}")
    if not pictures:
        sys.exit(f"error: {args.bundle}: no pictures")
    rows = (len(pictures) + COLUMNS - 1) // COLUMNS
    width, height = COLUMNS * CELL, rows * CELL
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
             f'width="{width}" height="{height}"><rect width="100%" height="100%" fill="#FFF8E7"/>']
    for i, (name, png) in enumerate(pictures):
        x, y = (i % COLUMNS) * CELL, (i // COLUMNS) * CELL
        data = base64.b64encode(png).decode()
        parts.append(f'<image x="{x + (CELL - PICTURE) / 2}" y="{y + 8}" width="{PICTURE}" '
                     f'height="{PICTURE}" xlink:href="data:image/png;base64,{data}"/>')
        parts.append(f'<text x="{x + CELL / 2}" y="{y + CELL - 14}" font-family="Andika, sans-serif" '
                     f'font-size="26" text-anchor="middle" fill="#3B2F2F">{html.escape(name)}</text>')
    parts.append("</svg>")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", encoding="utf-8") as sheet:
        sheet.write("".join(parts))
        sheet.flush()
        subprocess.run(["rsvg-convert", "--format", "png", "--output", str(args.output), sheet.name],
                       check=True)


if __name__ == "__main__":
    main()
