#!/usr/bin/env python3
"""Review badges and achievement pictures, drawn in the workshop style (ART.md):
badge_<review>_<tier> for reviews 1 to 3 and the final review (4) at tiers 1
to 4, and achievement_<index> for the achievements 0 to 10. The emblems and
colours are the tables below; the shapes are built from a few plain parts."""

import argparse
import math
import pathlib

from bookfiles import write_if_changed

INK, CREAM = "#3B2F4A", "#FFF4E0"
# A badge's metal grows with its tier; its ribbon says which review it is.
TIER_METAL = {1: "#E08E45", 2: "#A7B4C2", 3: "#FFC93C", 4: "#2EC4B6"}
REVIEW_RIBBON = {1: "#4D96FF", 2: "#FF6B6B", 3: "#6BCB77", 4: "#FFC93C"}


def star(cx, cy, r, fill, width=5):
    points = []
    for i in range(10):
        radius = r if i % 2 == 0 else r * 0.48
        angle = math.pi / 2 + i * math.pi / 5
        points.append(f"{cx + radius * math.cos(angle):.1f},{cy - radius * math.sin(angle):.1f}")
    return (f'<polygon points="{" ".join(points)}" fill="{fill}" stroke="{INK}" '
            f'stroke-width="{width}" stroke-linejoin="round"/>')


def gear_rim(cx, cy, r, fill, teeth=12):
    path = []
    for i in range(teeth * 2):
        radius = r if i % 2 == 0 else r * 0.86
        for step in (-0.32, 0.32):
            angle = (i + step + 0.5) * math.pi / teeth
            path.append(f"{cx + radius * math.cos(angle):.1f} {cy + radius * math.sin(angle):.1f}")
    return (f'<path d="M{" L".join(path)} Z" fill="{fill}" stroke="{INK}" stroke-width="8" '
            f'stroke-linejoin="round"/>')


def ribbon(colour):
    return (f'<path d="M70 120 L40 236 L78 218 L98 250 L118 140 Z M186 120 L216 236 L178 218 '
            f'L158 250 L138 140 Z" fill="{colour}" stroke="{INK}" stroke-width="7" '
            f'stroke-linejoin="round"/>')


def badge(review, tier):
    stars = {1: [(128, 116)], 2: [(104, 116), (152, 116)],
             3: [(96, 126), (128, 98), (160, 126)],
             4: [(96, 100), (160, 100), (96, 146), (160, 146)]}[tier]
    size = 30 if tier < 3 else 24
    body = [ribbon(REVIEW_RIBBON[review]), gear_rim(128, 116, 100, TIER_METAL[tier]),
            f'<circle cx="128" cy="116" r="66" fill="{CREAM}" stroke="{INK}" stroke-width="6"/>']
    body += [star(x, y, size, TIER_METAL[tier] if tier > 1 else "#FFC93C") for x, y in stars]
    if review == 4:  # the final review's badge wears a crown of bolts
        body += [f'<circle cx="{x}" cy="22" r="11" fill="#FFC93C" stroke="{INK}" stroke-width="5"/>'
                 for x in (92, 128, 164)]
    return svg(256, 256, body)


# The emblem of each achievement, in the order of the achievements file.
EMBLEMS = [
    ("#FFC93C", [star(128, 122, 52, "#FFC93C")]),  # 0 bonus meter full three times
    ("#6BCB77", ['<path d="M86 124 L116 154 L172 94" fill="none" stroke="#6BCB77" '
                 'stroke-width="22" stroke-linecap="round" stroke-linejoin="round"/>']),  # 1
    ("#4D96FF", ['<path d="M98 176 V110 Q98 96 110 96 Q122 96 122 110 V86 Q122 74 134 74 '
                 'Q146 74 146 86 V104 Q146 94 158 94 Q170 94 170 106 V150 Q170 176 144 176 Z" '
                 f'fill="#FFC93C" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>']),  # 2
    ("#FF6B6B", [f'<path d="M138 66 L94 132 H126 L114 182 L164 110 H132 Z" fill="#FFC93C" '
                 f'stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>']),  # 3 quick
    ("#2EC4B6", [star(104, 124, 34, "#FFC93C"), star(154, 124, 34, "#FFC93C")]),  # 4 doubled
    ("#E08E45", [f'<path d="M{x} 90 L{x + 26} 122 L{x} 154" fill="none" stroke="{INK}" '
                 f'stroke-width="16" stroke-linecap="round" stroke-linejoin="round"/>'
                 for x in (84, 116, 148)]),  # 5 belt speed
]
for count in (1, 2, 3):  # 6 to 8: review scores, one to three notes
    notes = []
    for i in range(count):
        x = 128 + (i - (count - 1) / 2) * 40
        notes.append(f'<circle cx="{x - 8:.0f}" cy="150" r="15" fill="#4D96FF" stroke="{INK}" '
                     f'stroke-width="5"/><path d="M{x + 5:.0f} 150 V86" stroke="{INK}" '
                     f'stroke-width="7" stroke-linecap="round"/>')
    EMBLEMS.append(("#FF6B6B" if count == 1 else "#A7B4C2" if count == 2 else "#FFC93C", notes))
EMBLEMS.append(("#6BCB77", [gear_rim(x, y, 24, "#A7B4C2", teeth=8) for x, y in
                            ((100, 104), (156, 104), (128, 152))]))  # 9 three done
EMBLEMS.append(("#FFC93C", [f'<path d="M88 80 H168 V104 Q168 146 128 150 Q88 146 88 104 Z '
                            f'M112 150 H144 L150 176 H106 Z" fill="#FFC93C" stroke="{INK}" '
                            f'stroke-width="7" stroke-linejoin="round"/>'
                            f'<path d="M88 92 Q62 92 70 116 Q76 128 92 128 M168 92 Q194 92 186 '
                            f'116 Q180 128 164 128" fill="none" stroke="{INK}" stroke-width="7"/>']))


def achievement(index):
    rim, emblem = EMBLEMS[index]
    return svg(256, 256, [gear_rim(128, 124, 112, rim),
                          f'<circle cx="128" cy="124" r="80" fill="{CREAM}" stroke="{INK}" '
                          f'stroke-width="6"/>'] + emblem)


def svg(width, height, parts):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">' + "".join(parts) + "</svg>\n").encode()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", type=pathlib.Path, required=True)
    parser.add_argument("--stamp", type=pathlib.Path, required=True)
    args = parser.parse_args()
    for review in range(1, 5):
        for tier in range(1, 5):
            write_if_changed(args.out / f"badge_{review}_{tier}.svg", badge(review, tier))
    for index in range(len(EMBLEMS)):
        write_if_changed(args.out / f"achievement_{index}.svg", achievement(index))
    args.stamp.parent.mkdir(parents=True, exist_ok=True)
    args.stamp.touch()


if __name__ == "__main__":
    main()
