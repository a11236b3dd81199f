#!/usr/bin/env python3
"""Where the 1920 x 1080 picture sits in a window, and a check of a screenshot.

  letterbox.py point W H CANVAS_X CANVAS_Y   prints the window pixel "x y"
  letterbox.py check PNG W H                 checks the size, the black bars
                                             and a picture that is not black

Mirrors engine/render/Letterbox.cpp: the picture is scaled uniformly to fit,
rounded to whole pixels and centred; the rest of the window is bars.
Only the standard library, so it runs wherever python3 does.
"""
import math
import struct
import sys
import zlib

REFERENCE_W, REFERENCE_H = 1920.0, 1080.0


def fit(w, h):
    aspect = REFERENCE_W / REFERENCE_H
    cw, ch = float(w), w / aspect
    if ch > h:
        cw, ch = h * aspect, float(h)
    # The engine rounds half away from zero; Python's round() would not.
    cw, ch = math.floor(cw + 0.5), math.floor(ch + 0.5)
    x, y = math.floor((w - cw) / 2), math.floor((h - ch) / 2)
    scale = min(cw / REFERENCE_W, ch / REFERENCE_H)
    return x, y, cw, ch, scale


def canvas_to_window(w, h, cx, cy):
    x, y, cw, ch, scale = fit(w, h)
    return x + cw / 2 + cx * scale, y + ch / 2 - cy * scale


def read_png(path):
    """Returns (width, height, rows of RGB tuples) for 8-bit RGB or RGBA files."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"unsupported PNG (depth {depth}, colour type {colour}, interlace {interlace})")
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for r in range(height):
        start = r * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
            elif kind != 0:
                raise ValueError(f"bad filter {kind} on row {r}")
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, bpp)])
        previous = line
    return width, height, rows


def check(path, w, h):
    width, height, rows = read_png(path)
    problems = []
    if (width, height) != (w, h):
        return [f"the screenshot is {width}x{height}, the window {w}x{h}"]
    x, y, cw, ch, _ = fit(w, h)
    if x == 0 and y == 0:
        return [f"a {w}x{h} window has no bars to check; pick a size that is not 16:9"]
    # Bars on both sides, right up to the picture's edge, and across their length.
    if y > 0:
        bar_points = [(px, py) for px in (0, w // 2, w - 1) for py in (0, y - 1, y + ch, h - 1)]
        edge_inside = [(w // 2, y), (w // 2, y + ch - 1)]
    else:
        bar_points = [(px, py) for py in (0, h // 2, h - 1) for px in (0, x - 1, x + cw, w - 1)]
        edge_inside = [(x, h // 2), (x + cw - 1, h // 2)]
    for px, py in bar_points:
        if rows[py][px] != (0, 0, 0):
            problems.append(f"the bar pixel ({px}, {py}) is {rows[py][px]}, not black")
    # The picture reaches the bars exactly, and shows: an all-black screenshot
    # or a bar a pixel too deep must not pass.
    for px, py in edge_inside:
        if rows[py][px] == (0, 0, 0):
            problems.append(f"the picture pixel ({px}, {py}) is black")
    return problems


def main(argv):
    if len(argv) == 6 and argv[1] == "point":
        sx, sy = canvas_to_window(int(argv[2]), int(argv[3]), float(argv[4]), float(argv[5]))
        print(round(sx), round(sy))
        return 0
    if len(argv) == 5 and argv[1] == "check":
        try:
            problems = check(argv[2], int(argv[3]), int(argv[4]))
        except (OSError, ValueError, zlib.error) as e:
            problems = [f"cannot read {argv[2]}: {e}"]
        for p in problems:
            print(p)
        return 1 if problems else 0
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
