#!/usr/bin/env python3
"""The robots' head as a child's badge shows it: RobotBadgeHead<size> for each
size a badge is drawn at (RobotBadge::kSizes, canvas units on the 1920x1080
screen), drawn from Robot/RobotHead.svg at the pixel size the head takes in
the badge, so it is shown at its own size rather than scaled up and
pixelated."""

import argparse
import math
import pathlib
import re

from bookfiles import fail, write_if_changed

# The sides of the badges (RobotBadge::kSizes), and the head's share of them (RobotBadge.cpp).
BADGE_SIZES = (130, 300, 360)
HEAD_WIDTH, HEAD_HEIGHT = 0.84, 0.8

ROOT = re.compile(rb'<svg\b[^>]*>')
SIZE = re.compile(rb'\s(width|height)="([0-9.]+)"')


def badge_head(svg, badge):
    """The head's SVG at the pixels that fill its part of a badge of side `badge`."""
    root = ROOT.search(svg)
    if not root:
        fail("the robot's head is not an SVG")
    sizes = {name: float(value) for name, value in SIZE.findall(root.group(0))}
    if set(sizes) != {b"width", b"height"}:
        fail("the robot's head SVG has no width and height")
    scale = min(badge * HEAD_WIDTH / sizes[b"width"], badge * HEAD_HEIGHT / sizes[b"height"])
    # Rounded up: the badge draws it a little smaller, never larger.
    width = math.ceil(sizes[b"width"] * scale - 1e-6)
    height = math.ceil(sizes[b"height"] * scale - 1e-6)
    tag = SIZE.sub(lambda m: b' %s="%d"' % (m.group(1), width if m.group(1) == b"width" else height),
                   root.group(0))
    return svg[:root.start()] + tag + svg[root.end():]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--head", type=pathlib.Path, required=True)
    parser.add_argument("--out", type=pathlib.Path, required=True)
    parser.add_argument("--stamp", type=pathlib.Path, required=True)
    args = parser.parse_args()
    svg = args.head.read_bytes()
    for size in BADGE_SIZES:
        write_if_changed(args.out / f"RobotBadgeHead{size}.svg", badge_head(svg, size))
    args.stamp.parent.mkdir(parents=True, exist_ok=True)
    args.stamp.touch()


if __name__ == "__main__":
    main()
